#pragma once
// A list whose items a screen reader hears with every state they have,
// "disabled" among them: Qt describes list items without it, so an item the
// user cannot tick would read as one that can be.
class QListWidget;

namespace platform {

// From now on the list describes its items itself: name, check state,
// selection, focus and whether they are enabled.
void ReportItemStates(QListWidget* list);

} // namespace platform
