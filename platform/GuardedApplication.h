#pragma once
#include <QApplication>
#include <exception>

namespace platform {

// No C++ exception crosses the event loop: an exception thrown by a handler
// is shown in an "Error" box and the program goes on.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The box the guard shows for an exception that reached it.
void ShowException(const std::exception& error);

} // namespace platform
