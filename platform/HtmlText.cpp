/*
 * Prepares text for HTML reports: single texts are escaped first, then the assembled HTML is
 * turned into bytes. HtmlToAnsi leaves "&" alone, so the order matters: escaping its output would
 * turn "&#8364;" into "&amp;#8364;".
 */
#include "HtmlText.h"

#include "Codec.h"

#include <QList>

namespace platform {

QString HtmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': escaped += QStringLiteral("&amp;"); break;
        case '<': escaped += QStringLiteral("&lt;"); break;
        case '>': escaped += QStringLiteral("&gt;"); break;
        case '"': escaped += QStringLiteral("&quot;"); break;
        case '\'': escaped += QStringLiteral("&#39;"); break;
        default:
            // Tabs and line breaks are dropped as well, with no blank in their place.
            if (c.unicode() >= 0x20)
                escaped += c;
            break;
        }
    }
    return escaped;
}

QByteArray HtmlToAnsi(const QString& html)
{
    QString text;
    text.reserve(html.size());
    // Going by code points keeps a surrogate pair together: U+1F600 becomes the single reference
    // "&#128512;".
    for (const char32_t u : html.toUcs4()) {
        if (IsAnsi(u))
            text += QString::fromUcs4(&u, 1);
        else
            text += QStringLiteral("&#") + QString::number(quint32(u)) + u';';
    }
    return ToAnsi(text);
}

QString HtmlCommentText(const QString& text)
{
    QString escaped = HtmlEscape(text);
    // "---" needs two passes: each pass splits the pairs it finds.
    while (escaped.contains(QLatin1String("--")))
        escaped.replace(QLatin1String("--"), QLatin1String("- -"));
    return escaped;
}

} // namespace platform
