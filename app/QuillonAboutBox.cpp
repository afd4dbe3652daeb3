#include "QuillonAboutBox.h"

TQuillonAboutBox* QuillonAboutBox = nullptr;

TQuillonAboutBox::TQuillonAboutBox(QWidget* parent) : platform::TModalForm(parent)
{
    setObjectName(QStringLiteral("QuillonAboutBox"));
}
