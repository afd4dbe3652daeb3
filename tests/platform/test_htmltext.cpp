/*
 * Checks the two text functions against a table: each row gives an input, its expected
 * HtmlEscape() result and its expected HtmlCommentText() result. QtTest runs escape() once for
 * each row that escape_data() adds, and the columns are fetched by name.
 */
#include "HtmlText.h"

#include <QTest>

class TestHtmlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("comment");
        QTest::newRow("plain text unchanged") << "Accel Time 1 (s) 0.5" << "Accel Time 1 (s) 0.5"
                                              << "Accel Time 1 (s) 0.5";
        QTest::newRow("script drive name") << "<script>alert(1)</script>"
                                           << "&lt;script&gt;alert(1)&lt;/script&gt;"
                                           << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("quote in a unit") << "in\"" << "in&quot;" << "in&quot;";
        QTest::newRow("apostrophe and ampersand") << "R&D's" << "R&amp;D&#39;s" << "R&amp;D&#39;s";
        // The tab, the line break and the 0x01 byte go without a blank in their place.
        QTest::newRow("control characters dropped") << QString::fromUtf8("a\tb\r\nc\x01") << "abc" << "abc";
        QTest::newRow("comment end in a file name") << "x-->y.qps" << "x--&gt;y.qps" << "x- -&gt;y.qps";
        // Three dashes overlap: replacing just the first pair would give a- --b, which still holds
        // a double dash.
        QTest::newRow("three dashes") << "a---b" << "a---b" << "a- - -b";
        QTest::newRow("non-ascii kept") << QString::fromUtf8("F\u00f6rderband \u20ac") << QString::fromUtf8("F\u00f6rderband \u20ac")
                                        << QString::fromUtf8("F\u00f6rderband \u20ac");
    }
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QString, comment);
        QCOMPARE(platform::HtmlEscape(text), html);
        QCOMPARE(platform::HtmlCommentText(text), comment);
        // Checked apart from the expected column, since a double dash could help end an HTML
        // comment early.
        QVERIFY(!platform::HtmlCommentText(text).contains(QLatin1String("--")));
    }
};

QTEST_APPLESS_MAIN(TestHtmlText)
#include "test_htmltext.moc"
