/*
 * Reports a registry failure in two boxes, leaving what happens next to the caller.
 */
#include "RegistryErrorBoxes.h"

#include "Dialogs.h"
#include "ErrorBoxes.h"
#include "TextConstants.h"

void ShowRegistryErrorBoxes()
{
    platform::MessageBox(txt::RegistryError, txt::ApplicationTitle, platform::TMsgIcon::None, platform::mbOK);
    ShowErrorBox(txt::RegistryError);
}
