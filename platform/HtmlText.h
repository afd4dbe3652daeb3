#pragma once
// Texts from outside the program (files, drives, the user) written into HTML
// reports: they must never become markup.
#include <QByteArray>
#include <QString>

namespace platform {

// & < > " ' as character references; characters below 0x20 are dropped (a
// report line never breaks inside a text). A plain text comes back as it is.
QString HtmlEscape(const QString& text);

// An HTML text as Windows-1252 bytes: every character the code page cannot
// hold becomes a numeric character reference ("&#8364;" style, by code
// point), so nothing is lost and no "?" stands in for a character.
QByteArray HtmlToAnsi(const QString& html);

// HtmlEscape for the inside of an HTML comment, where "--" would end it early.
QString HtmlCommentText(const QString& text);

} // namespace platform
