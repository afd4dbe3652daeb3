/*
 * Shows two settings of ProjectDB as check boxes and writes them back when OK is clicked. FormShow
 * loads the boxes at a show started by the program, so ticks left over from a cancelled visit do
 * not come back. Cancel is bound to a result without a handler and therefore changes nothing. The
 * controls belong to the dialog through their Qt parents and need no deletion of their own.
 */
#include "AdvancedOptionsDialog.h"

#include "ProjectDatabase.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TAdvancedOptionsDialog* AdvancedOptionsDialog = nullptr;

TAdvancedOptionsDialog::TAdvancedOptionsDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("AdvancedOptionsDialog"));
    setWindowTitle(QStringLiteral("Advanced Options"));

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    EnableAdvancedParameterSetStoreCheckbox =
        new QCheckBox(QStringLiteral("Enable Advanced Parameter Set Store"), Bevel1);
    EnableAdvancedParameterSetStoreCheckbox->setObjectName(QStringLiteral("EnableAdvancedParameterSetStoreCheckbox"));
    DisableNetworkCheckCheckbox = new QCheckBox(QStringLiteral("Disable Communication Check when going Online"), Bevel1);
    DisableNetworkCheckCheckbox->setObjectName(QStringLiteral("DisableNetworkCheckCheckbox"));
    auto* options = new QVBoxLayout(Bevel1);
    options->addWidget(EnableAdvancedParameterSetStoreCheckbox);
    options->addWidget(DisableNetworkCheckCheckbox);

    AdvancedOptionsOKBtn = new QPushButton(QStringLiteral("OK"), this);
    AdvancedOptionsOKBtn->setObjectName(QStringLiteral("AdvancedOptionsOKBtn"));
    AdvancedOptionsOKBtn->setDefault(true);
    AdvancedOptionsCancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    AdvancedOptionsCancelBtn->setObjectName(QStringLiteral("AdvancedOptionsCancelBtn"));
    BindButton(AdvancedOptionsOKBtn, platform::mrOk, [this] { AdvancedOptionsOKBtnClick(); });
    BindButton(AdvancedOptionsCancelBtn, platform::mrCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AdvancedOptionsOKBtn);
    buttons->addWidget(AdvancedOptionsCancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
}

void TAdvancedOptionsDialog::showEvent(QShowEvent* event)
{
    // FormShow runs before the base class handles the event, so the boxes are set by then. A show
    // that ShownByProgram does not accept leaves the user's unsaved ticks alone.
    if (ShownByProgram(event))
        FormShow();
    platform::TModalForm::showEvent(event);
}

void TAdvancedOptionsDialog::FormShow()
{
    CentreOnScreen();
    // Without a store the boxes keep the state they had.
    if (!ProjectDB)
        return;
    EnableAdvancedParameterSetStoreCheckbox->setChecked(ProjectDB->AdvancedParameterStore);
    DisableNetworkCheckCheckbox->setChecked(ProjectDB->DisableNetworkCheck);
}

void TAdvancedOptionsDialog::AdvancedOptionsOKBtnClick()
{
    // Without a store there is nowhere to keep the ticks: OK then changes nothing and shows no
    // message.
    if (!ProjectDB)
        return;
    ProjectDB->AdvancedParameterStore = EnableAdvancedParameterSetStoreCheckbox->isChecked();
    ProjectDB->DisableNetworkCheck = DisableNetworkCheckCheckbox->isChecked();
}
