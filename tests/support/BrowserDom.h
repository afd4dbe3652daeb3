#pragma once
// What a real browser makes of an HTML file: headless Chromium's DOM, and the
// rows of its tables as cell texts, so tests see markup a browser mis-parses.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

// The DOM Chromium builds from the file, or an empty text (with *error set)
// when Chromium is missing or fails.
inline QString BrowserDom(const QString& htmlPath, QString* error)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        *error = QStringLiteral("chromium is not installed (scripts/setup.sh installs it)");
        return {};
    }
    QTemporaryDir profile;
    QProcess browser;
    // No network: the background services would only knock on closed doors.
    browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--dump-dom"),
                             QUrl::fromLocalFile(htmlPath).toString()});
    if (!browser.waitForFinished(60000) || browser.exitCode() != 0) {
        *error = QStringLiteral("chromium failed: ") + QString::fromLocal8Bit(browser.readAllStandardError());
        browser.kill();
        return {};
    }
    return QString::fromUtf8(browser.readAllStandardOutput());
}

// The text of a cell's markup: tags left out, the references a report uses
// resolved, blanks at both ends trimmed.
inline QString CellText(QString markup)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    markup.remove(tags);
    markup.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    markup.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    markup.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    markup.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    markup.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    markup.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return markup.trimmed();
}

// Every table row of the DOM that holds no table of its own, as its cells'
// texts joined by " | ".
inline QStringList BrowserTableRows(const QString& dom)
{
    static const QRegularExpression row(QStringLiteral("<tr>((?:(?!<tr>|<table).)*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList rows;
    for (auto r = row.globalMatch(dom); r.hasNext();) {
        QStringList cells;
        for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();)
            cells << CellText(c.next().captured(1));
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// The file as a browser reads it: its DOM and its table rows. A test failure
// (see QTest::currentTestFailed) when Chromium is missing or fails.
inline void ReadInBrowser(const QString& htmlPath, QString* dom, QStringList* rows)
{
    QString error;
    *dom = BrowserDom(htmlPath, &error);
    QVERIFY2(!dom->isEmpty(), qPrintable(error));
    *rows = BrowserTableRows(*dom);
}
