/*
 * Builds the modal parameter-set form with its object name; its global pointer starts null.
 */
#include "ParameterSetStoreRecallInterface.h"

TParameterSetStoreRecallInterface* ParameterSetStoreRecallInterface = nullptr;

TParameterSetStoreRecallInterface::TParameterSetStoreRecallInterface(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("ParameterSetStoreRecallInterface"));
}
