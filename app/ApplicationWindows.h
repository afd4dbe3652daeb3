#pragma once
// The single-instance windows of the program, created in a fixed order into
// their global variables and freed in the reverse order, the main window last.
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

class TApplicationWindows {
public:
    // screenSize: as for TQuillonMainForm.
    explicit TApplicationWindows(std::optional<QSize> screenSize = std::nullopt);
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
