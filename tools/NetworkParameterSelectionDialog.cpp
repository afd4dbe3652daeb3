/*
 * Gives the modal picker its object name; the global pointer is null until something assigns it.
 */
#include "NetworkParameterSelectionDialog.h"

TNetworkParameterSelectionDialog* NetworkParameterSelectionDialog = nullptr;

TNetworkParameterSelectionDialog::TNetworkParameterSelectionDialog(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("NetworkParameterSelectionDialog"));
}
