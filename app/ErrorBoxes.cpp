#include "RegistryErrorBoxes.h"

#include "Dialogs.h"
#include "TextConstants.h"

void ShowRegistryErrorBoxes()
{
    platform::MessageBox(txt::RegistryError, txt::ApplicationTitle, platform::TMsgIcon::None, platform::mbOK);
    platform::MessageBox(txt::RegistryError, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
}
