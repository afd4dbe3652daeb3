#pragma once
// The rows of a list box as a test reads and chooses them.
#include <QListWidget>
#include <QStringList>
#include <QTest>

inline QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// The text of the selected row, "" when none is.
inline QString Selected(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.constFirst()->text();
}

// Makes the row of text the current one, as a click on it does.
inline void Select(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.constFirst());
}
