#pragma once
// An edit as a user makes it: the value editor's answer that types the entry
// and presses OK.
#include "ParameterModificationDialog.h"
#include "ScriptedResponder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

inline TScriptedResponder::TDialogScript Enter(const QString& entry)
{
    return [entry](QDialog* dialog) {
        auto* editor = static_cast<TParameterModificationDialog*>(dialog);
        editor->ParameterModEditBox->setText(entry);
        QTest::mouseClick(editor->OKBtn, Qt::LeftButton);
    };
}
