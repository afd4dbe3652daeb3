/*
 * Wraps event delivery so that what a handler throws ends in a message box instead of unwinding
 * through Qt's event loop.
 */
#include "GuardedApplication.h"

#include "Dialogs.h"

namespace platform {

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
    // The handler did not finish, so the event counts as not handled.
    return false;
}

void ShowException(const std::exception& error)
{
    MessageBox(QString::fromLocal8Bit(error.what()), QStringLiteral("Error"), TMsgIcon::Error, mbOK);
}

} // namespace platform
