/*
 * Describes a marked QListWidget to screen readers row by row, with check state, selection and
 * focus, and lets them toggle a row. ReportItemStates marks the list and installs ListFactory,
 * which builds a TListAccessible for marked lists. That object makes a TItemAccessible when a row
 * is first asked for and keeps its id until it is destroyed itself. A row object holds only the
 * list and a row number and looks its item up at each call.
 */
#include "ItemListAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QListWidget>
#include <QPointer>
#include <vector>

namespace platform {

namespace {

const char* const ReportsItemStates = "quillonReportsItemStates";

// One row of the list, read when asked: it stays right while items are added,
// sorted or removed, and is invalid once its row is gone.
class TItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The row is a position, not an item: after a sort the same object describes whatever item now
    // stands there.
    TItemAccessible(QListWidget* list, int row) : List(list), Row(row) {}

    bool isValid() const override { return Item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return List ? List->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(List.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const QListWidgetItem* item = Item();
        if (!item)
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = item->data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? item->text() : name;
        }
        case QAccessible::Description: return item->data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }

    QRect rect() const override
    {
        const QListWidgetItem* item = Item();
        if (!item)
            return {};
        const QRect r = List->visualItemRect(item);
        // visualItemRect counts from the viewport's corner, while accessibility clients expect
        // screen coordinates.
        return QRect(List->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        const QListWidgetItem* item = Item();
        if (!item)
            return st;
        const Qt::ItemFlags flags = item->flags();
        st.disabled = !flags.testFlag(Qt::ItemIsEnabled) || !List->isEnabled();
        // A row scrolled out of the viewport counts as invisible even though the list itself is
        // shown.
        st.invisible = !List->isVisible() || !List->viewport()->rect().intersects(List->visualItemRect(item));
        st.checkable = flags.testFlag(Qt::ItemIsUserCheckable);
        // An item without a check state yields 0, which is Unchecked; a partly checked one is not
        // reported as checked either.
        st.checked = item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
        st.selectable = flags.testFlag(Qt::ItemIsSelectable);
        st.focusable = st.selectable;
        st.selected = item->isSelected();
        st.focused = List->hasFocus() && List->currentRow() == Row;
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt finds the toggle action through this cast; without it the action methods below would
        // not be reached.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Only an item the user may tick can be toggled.
    QStringList actionNames() const override
    {
        const QListWidgetItem* item = Item();
        if (item && item->flags().testFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable) && List->isEnabled())
            return {toggleAction()};
        return {};
    }

    void doAction(const QString& name) override
    {
        // A non-empty actionNames also proves that the item exists, so Item() needs no null check
        // after this.
        if (name != toggleAction() || actionNames().isEmpty())
            return;
        QListWidgetItem* item = Item();
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Null once the list is destroyed or has shrunk to this row or fewer; the other methods rely
    // on this test before they touch List.
    QListWidgetItem* Item() const { return List && Row < List->count() ? List->item(Row) : nullptr; }

    QPointer<QListWidget> List;
    int Row;
};

class TListAccessible : public QAccessibleWidget {
public:
    explicit TListAccessible(QListWidget* list) : QAccessibleWidget(list, QAccessible::List) {}

    // The rows' descriptions belong to the accessibility cache; they go with the list's.
    ~TListAccessible() override
    {
        // An id of 0 belongs to a row that was never asked for, so there is nothing to delete.
        for (const QAccessible::Id id : Rows) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    // The children are the list's rows, not its child widgets such as the viewport.
    int childCount() const override { return List()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Asking for row 4 first grows Rows to five ids, the first four still 0. Rows never
        // shrinks, so a row that is removed and later added again gets its old object back.
        if (size_t(index) >= Rows.size())
            Rows.resize(size_t(index) + 1, 0);
        QAccessible::Id& id = Rows[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TItemAccessible(List(), index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < Rows.size(); ++i) {
            // Rows may still hold an object for a row past the end of a shortened list; that one
            // is no child any more.
            if (Rows[i] && QAccessible::accessibleInterface(Rows[i]) == child)
                return int(i) < childCount() ? int(i) : -1;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QListWidgetItem* item = List()->itemAt(List()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item ? child(List()->row(item)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        // Without a current item currentRow is -1, which child turns into null.
        return List()->hasFocus() ? child(List()->currentRow()) : nullptr;
    }

private:
    QListWidget* List() const { return static_cast<QListWidget*>(widget()); }

    // Indexed by row and filled on demand by child, which is const; hence mutable.
    mutable std::vector<QAccessible::Id> Rows;
};

QAccessibleInterface* ListFactory(const QString&, QObject* object)
{
    auto* list = qobject_cast<QListWidget*>(object);
    if (list && list->property(ReportsItemStates).toBool())
        return new TListAccessible(list);
    // Null passes the object on to Qt's other factories, so unmarked lists keep their usual
    // description.
    return nullptr;
}

} // namespace

void ReportItemStates(QListWidget* list)
{
    static const bool installed = [] {
        // The static initialiser runs once, with the first list marked.
        QAccessible::installFactory(ListFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The mark must be set before the query below, which may call ListFactory at once and would
    // get null from it for an unmarked list.
    list->setProperty(ReportsItemStates, true);
    // A description Qt made already (setting the list's name asks for one
    // while a screen reader listens) gives way to this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(list);
    // Marking a list twice keeps the description it already has. After a deletion the next query
    // builds a TListAccessible.
    if (made && !dynamic_cast<TListAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace platform
