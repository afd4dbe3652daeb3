#pragma once
#include <QString>

class QAction;
class QWidget;

namespace platform {

// Hints are "short text|long text": the short one is the tool tip and what a
// screen reader names the control, the long one what the status bar shows
// while the control is pointed at. A hint without "|" is its own long text.
void SetHint(QWidget* control, const QString& hint);
void SetHint(QAction* item, const QString& hint);

} // namespace platform
