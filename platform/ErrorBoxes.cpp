#include "ErrorBoxes.h"

#include "Dialogs.h"

void ShowErrorBox(const QString& text)
{
    // The caption of the program's text table; the platform sits below it.
    platform::MessageBox(text, QStringLiteral("Error"), platform::TMsgIcon::Error, platform::mbOK);
}
