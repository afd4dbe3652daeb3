#pragma once
#include <QString>

// The text in the "Error" box with the error icon.
void ShowErrorBox(const QString& text);
