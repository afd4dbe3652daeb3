/*
 * Shows message boxes with an OK button; a registry failure gets two with the same text, one after
 * the other.
 */
#include "ErrorBoxes.h"

#include "Dialogs.h"
#include "TextConstants.h"

void ShowErrorBox(const QString& text)
{
    platform::MessageBox(text, txt::Error, platform::TMsgIcon::Error, platform::mbOK);
}

void ShowRegistryErrorBoxes()
{
    platform::MessageBox(txt::RegistryError, txt::ApplicationTitle, platform::TMsgIcon::None, platform::mbOK);
    ShowErrorBox(txt::RegistryError);
}
