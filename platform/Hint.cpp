#include "Hint.h"

#include <QAction>
#include <QWidget>

namespace platform {

namespace {

QString ShortHint(const QString& hint)
{
    return hint.section(QLatin1Char('|'), 0, 0);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

} // namespace

void SetHint(QWidget* control, const QString& hint)
{
    control->setToolTip(ShortHint(hint));
    control->setStatusTip(LongHint(hint));
    // A picture button has no text of its own to be read by.
    control->setAccessibleName(ShortHint(hint).trimmed());
    control->setAccessibleDescription(LongHint(hint).trimmed());
}

void SetHint(QAction* item, const QString& hint)
{
    item->setToolTip(ShortHint(hint));
    item->setStatusTip(LongHint(hint));
}

} // namespace platform
