#pragma once
#include <QString>

// A tool tip that shows a text from a file or a drive as it is: Qt would take
// a text that looks like markup for rich text. Empty text gives no tool tip.
inline QString PlainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
