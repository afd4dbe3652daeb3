// What a screen reader finds: every control of the main window (with a drive
// window), of the workspace chooser, of the communication properties, of the
// DPF registration and of the parameter view has a name.
#include "AppFixture.h"
#include "CommunicationProperties.h"
#include "DPFRegistryForm.h"
#include "ParameterConfigForm.h"
#include "ProjectSelectionForm.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

namespace {

// The controls of a window a user can reach (by keyboard or pointer) that a
// screen reader cannot name, as "objectName (class)".
QStringList UnnamedControls(QWidget* window)
{
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget))
            continue;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        if (!reader || reader->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->objectName() + QStringLiteral(" (") + QLatin1String(widget->metaObject()->className())
                           + u')';
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyControlHasAName();
};

void TestAccessibility::everyControlHasAName()
{
    TAppFixture app;
    TQuillonDeviceForm* drive = app.AddDrive(QStringLiteral("Drive1"), 5);
    const QStringList main = UnnamedControls(QuillonMainForm);
    QVERIFY2(main.isEmpty(), qPrintable(main.join(QStringLiteral(", "))));

    // The chooser and the two dialogs with lists.
    for (platform::TModalForm* form : std::initializer_list<platform::TModalForm*>{
             ProjectSelectionForm, CommunicationProperties, DPFRegistryForm}) {
        QStringList unnamed{QStringLiteral("not shown")};
        app.Responder->AnswerDialog([&unnamed](QDialog* dialog) {
            unnamed = UnnamedControls(dialog);
            dialog->close();
        });
        form->ShowModal();
        QVERIFY2(unnamed.isEmpty(), qPrintable(form->objectName() + u' ' + unnamed.join(QStringLiteral(", "))));
    }

    ParameterConfigForm->ShowFor(drive, false);
    QVERIFY(ParameterConfigForm->isVisible());
    const QStringList view = UnnamedControls(ParameterConfigForm);
    QVERIFY2(view.isEmpty(), qPrintable(view.join(QStringLiteral(", "))));
    ProjectDB->Online = true;   // no question on closing
    ParameterConfigForm->done(platform::mrCancel);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
