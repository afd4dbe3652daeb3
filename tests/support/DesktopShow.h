#pragma once
// The desktop showing a window again, as it does when the main window comes
// back from the task bar: a spontaneous show event, not the program's own.
#include <QCoreApplication>
#include <QShowEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>

inline void ShowAgainByDesktop(QWidget* window)
{
    QShowEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // As the test library sends its spontaneous events: sendEvent() would
    // take the mark off again.
    QCoreApplication::instance()->notify(window, &event);
}
