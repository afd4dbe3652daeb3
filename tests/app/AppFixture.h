#pragma once
// A program folder in a temporary directory (pictures, the sample DPF files,
// a default registry) and the program's windows created on it, with every
// modal interaction answered by a scripted responder.
#include "ApplicationWindows.h"
#include "CommunicationInterface.h"
#include "DeviceType.h"
#include "ProgramFolder.h"
#include "ProgramInterface.h"
#include "ProjectDatabase.h"
#include "QuillonDeviceForm.h"
#include "QuillonMainForm.h"
#include "ScriptedResponder.h"
#include "SerialPort.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The program folder with all windows of the program, the main window shown
// and its first activation done.
class TAppFixture {
public:
    // port: the communication interface's serial line (null: the real one).
    explicit TAppFixture(std::unique_ptr<platform::TSerialLine> port = nullptr)
    {
        // Tests close the main window without an event loop to end.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        Responder = std::make_unique<TScriptedResponder>();
        Windows = std::make_unique<TApplicationWindows>(QSize(1024, 768), std::move(port));
        ProjectDB->RequestTerminate = [this] { ++TerminateRequests; };
        QuillonMainForm->show();
        if (!QTest::qWaitForWindowActive(QuillonMainForm))
            QuillonMainForm->FormActivate();
    }
    ~TAppFixture()
    {
        Windows.reset();
        Responder.reset();
    }

    // Ends the program as a user does: `close` runs from the event loop (the
    // main window's close box, File > Exit), the event loop ends, then the
    // program's windows are freed. False when the event loop did not end.
    bool EndProgram(std::function<void()> close)
    {
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, QuillonMainForm, std::move(close));
        // Only a guard against a program that never ends.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
        guard.start(10000);
        QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        Windows.reset();
        return guard.isActive();
    }

    // A drive window for the sample DPF file, stored and placed as a drive
    // added by hand is.
    TQuillonDeviceForm* AddDrive(const QString& name, qint16 node, const QString& dpf = QString())
    {
        TDeviceType drive;
        drive.Set(name, node, dpf.isEmpty() ? Folder.SampleDPF() : dpf, {});
        TQuillonDeviceForm* form = QuillonMainForm->CreateDeviceWindow(drive);
        const int slot = ProjectDB->AddDeviceForm(form);
        QuillonMainForm->PositionDeviceWindow(slot);
        return form;
    }

    TProgramFolder Folder;
    std::unique_ptr<TScriptedResponder> Responder;
    std::unique_ptr<TApplicationWindows> Windows;
    int TerminateRequests = 0;
};
