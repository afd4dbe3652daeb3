#pragma once
// The single-instance windows of the program, created in a fixed order into
// their global variables and freed in the reverse order, the main window last.
#include "SerialPort.h"

#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

class TApplicationWindows {
public:
    // screenSize: as for TQuillonMainForm. port: the serial line of the
    // communication interface (null: the real serial component).
    explicit TApplicationWindows(std::optional<QSize> screenSize = std::nullopt,
                                 std::unique_ptr<platform::TSerialLine> port = nullptr);
    ~TApplicationWindows();
    TApplicationWindows(const TApplicationWindows&) = delete;
    TApplicationWindows& operator=(const TApplicationWindows&) = delete;

    // The class names of the windows in creation order.
    QStringList CreationOrder() const;

private:
    template <typename T, typename... Args> T* Create(T*& global, Args&&... args);

    struct TWindow {
        std::unique_ptr<QObject> Window;
        std::function<void()> ClearGlobal;
    };
    std::vector<TWindow> Windows;
};
