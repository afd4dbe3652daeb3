// The control center's bar graph: where the bar and the ticks go for usable
// and unusable scales, that it draws its value also while disabled, and what
// a screen reader gets of it.
#include "BarGraph.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>

// Tests TBarGraph from two sides: its static functions get numbers from data tables, and real
// widgets are rendered to an image whose pixels are searched for bar colours. Each slot ending in
// _data fills the rows with which Qt Test runs its namesake, so column names and types must match
// the QFETCH lines there. FilledShare turns a rendered graph into one number that the drawing test
// compares between states. Every widget is local to its test, so no state passes from one test to
// the next.
class TestBarGraph : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fraction_data();
    void fraction();
    void ticks_data();
    void ticks();
    void drawsOddScalesAndItsValueWhenDisabled();
    void labelledTicks_data();
    void labelledTicks();
    void smallGraphShowsItsTextsWhole_data();
    void smallGraphShowsItsTextsWhole();
    void accessibleNameAndValue();
};

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Share of bar pixels (dark green or red) in the middle column of the bar.
double FilledShare(TBarGraph& bar)
{
    // grab() renders the widget without showing a window. All counts below use the image's own
    // size, so the share does not depend on the screen's pixel ratio.
    const QImage image = bar.grab().toImage();
    int filled = 0;
    // 0 also means "not found"; the search starts at half the width, so it cannot find a bar at
    // column 0 in an image two or more pixels wide.
    int column = 0;
    // The first column from the right half that holds bar colour anywhere.
    for (int x = image.width() / 2; x < image.width() && !column; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == QColor(Qt::darkGreen) || image.pixelColor(x, y) == QColor(Qt::red)) {
                // Setting column also ends the outer loop through its !column condition; the break
                // leaves only the inner one.
                column = x;
                break;
            }
    if (!column)
        return 0.0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(column, y) == QColor(Qt::darkGreen) || image.pixelColor(column, y) == QColor(Qt::red))
            ++filled;
    // The divisor is the height of the whole widget, not of the bar area, so callers compare
    // shares with each other instead of expecting 1.0 for a full bar.
    return double(filled) / image.height();
}
} // namespace

void TestBarGraph::fraction_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("fraction");
    QTest::newRow("half of 60") << 30.0 << 60.0 << 0.5;
    QTest::newRow("full") << 60.0 << 60.0 << 1.0;
    QTest::newRow("above the scale is cut to the top") << 75.0 << 60.0 << 1.0;
    QTest::newRow("below zero is cut to the bottom") << -5.0 << 60.0 << 0.0;
    QTest::newRow("scale 0 draws an empty bar") << 5.0 << 0.0 << 0.0;
    QTest::newRow("negative scale draws an empty bar") << 5.0 << -10.0 << 0.0;
    QTest::newRow("scale NaN") << 5.0 << NaN << 0.0;
    QTest::newRow("scale infinite") << 5.0 << Inf << 0.0;
    QTest::newRow("value NaN") << NaN << 60.0 << 0.0;
    // Infinity lies above any usable scale and is cut to the top like 75 of 60, while NaN has no
    // place on the scale and leaves the bar empty.
    QTest::newRow("value infinite") << Inf << 60.0 << 1.0;
}

void TestBarGraph::fraction()
{
    QFETCH(double, value);
    QFETCH(double, scale);
    QFETCH(double, fraction);
    QCOMPARE(TBarGraph::Fraction(value, scale), fraction);
}

void TestBarGraph::ticks_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("space");
    QTest::addColumn<QVector<double>>("ticks");
    QTest::newRow("60 by 10") << 60.0 << 10.0 << QVector<double>{0, 10, 20, 30, 40, 50, 60};
    // 14.6 / 3.6 is about 4.06, so four whole steps follow the 0 and the last tick is 14.4; the
    // top of the scale gets none of its own.
    QTest::newRow("14.6 by 3.6") << 14.6 << 3.6 << QVector<double>{0, 3.6, 7.2, 10.8, 14.4};
    QTest::newRow("tick 0") << 60.0 << 0.0 << QVector<double>{};
    QTest::newRow("negative tick") << 60.0 << -10.0 << QVector<double>{};
    QTest::newRow("tick NaN") << 60.0 << NaN << QVector<double>{};
    QTest::newRow("scale 0") << 0.0 << 10.0 << QVector<double>{};
    QTest::newRow("negative scale") << -100.0 << 25.0 << QVector<double>{};
    QTest::newRow("scale NaN") << NaN << 10.0 << QVector<double>{};
}

void TestBarGraph::ticks()
{
    QFETCH(double, scale);
    QFETCH(double, space);
    QFETCH(QVector<double>, ticks);
    const QVector<double> got = TBarGraph::TickValues(scale, space);
    // A failing QCOMPARE leaves the test, so the loop never reads past the end of the expected
    // list.
    QCOMPARE(got.size(), ticks.size());
    for (qsizetype k = 0; k < got.size(); ++k)
        QVERIFY2(std::abs(got[k] - ticks[k]) < 1e-9, qPrintable(QString::number(got[k])));
}

void TestBarGraph::drawsOddScalesAndItsValueWhenDisabled()
{
    // A tiny spacing on a huge scale stays within the cap and still reaches the top.
    const QVector<double> many = TBarGraph::TickValues(1e9, 1e-6);
    // Unlimited, this would be 1e9 / 1e-6 = 1e15 ticks.
    QVERIFY(many.size() <= TBarGraph::MaxTicks);
    QVERIFY(many.size() > 10);
    QVERIFY(many.last() <= 1e9 * (1 + 1e-9));

    TBarGraph bar(QStringLiteral("Output Freq (Hz)"));
    bar.resize(110, 200);
    bar.BarScaleMax = 60.0;
    bar.SetBarTickSpace(10.0);
    const double half = 30.0;
    bar.UpdateDynData(&half);
    const double enabledShare = FilledShare(bar);
    // Proves that a bar was found; otherwise the comparison after disabling could pass as 0 equal
    // to 0.
    QVERIFY(enabledShare > 0.2);
    bar.setEnabled(false);
    QCOMPARE(FilledShare(bar), enabledShare);

    const double over = 100.0;
    bar.UpdateDynData(&over);
    const double full = FilledShare(bar);
    // From half to full the share should about double; 1.7 leaves room for rows lost to rounding.
    QVERIFY(full > enabledShare * 1.7);
    const double wayOver = 1e12;
    bar.UpdateDynData(&wayOver);
    QCOMPARE(FilledShare(bar), full);

    // Unusable scales and values draw without a bar and without trouble.
    for (const double scale : {0.0, -50.0, NaN}) {
        // The value is still 1e12 from above, which would fill a usable scale, so the empty bar
        // comes from the scale in all twelve passes.
        for (const double space : {0.0, -1.0, NaN, 1e-300}) {
            bar.BarScaleMax = scale;
            bar.SetBarTickSpace(space);
            bar.UpdateGraph();
            QCOMPARE(FilledShare(bar), 0.0);
        }
    }
    // A usable scale again, so that only the NaN value can empty the bar.
    bar.BarScaleMax = 60.0;
    const double notANumber = NaN;
    bar.UpdateDynData(&notANumber);
    QCOMPARE(FilledShare(bar), 0.0);
    QCOMPARE(bar.ValueText(), QStringLiteral("-"));

    // Above the high alarm mark the bar turns red.
    bar.BarAlarmMarksEnable = true;
    bar.BarHighAlarmValue = 20.0;
    bar.UpdateDynData(&half);
    QVERIFY(bar.InHighAlarm());
    // The value stays 30, above the mark of 20: with the marks off there is no alarm whatever the
    // value.
    bar.BarAlarmMarksEnable = false;
    QVERIFY(!bar.InHighAlarm());
}

void TestBarGraph::labelledTicks_data()
{
    QTest::addColumn<QVector<int>>("ys");
    QTest::addColumn<QVector<bool>>("labelled");
    QTest::newRow("room for every number") << QVector<int>{100, 80, 60, 40} << QVector<bool>{true, true, true, true};
    // The distance counts from the last labelled tick, not from the tick before: 52 is only 8 from
    // 60 and is skipped, 44 is exactly 16 away and is labelled.
    QTest::newRow("seven ticks in 48 pixels")
        << QVector<int>{60, 52, 44, 36, 28, 20, 12} << QVector<bool>{true, false, true, false, true, false, true};
    // 40 - 25 = 15, one pixel short of the 16 needed.
    QTest::newRow("a top tick too close to the last number")
        << QVector<int>{60, 40, 25} << QVector<bool>{true, true, false};
    QTest::newRow("none") << QVector<int>{} << QVector<bool>{};
}

void TestBarGraph::labelledTicks()
{
    QFETCH(QVector<int>, ys);
    QFETCH(QVector<bool>, labelled);
    QCOMPARE(TBarGraph::LabelledTicks(ys, 16), labelled);
}

// The control center's graphs are small: the alarm label and the numbers of
// the scale show whole, never cut at the widget's edge.
void TestBarGraph::smallGraphShowsItsTextsWhole_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("space");
    QTest::addColumn<double>("value");
    QTest::newRow("current, normal") << 14.4 << 3.6 << 2.0;
    QTest::newRow("current, high") << 14.4 << 3.6 << 12.0;
    QTest::newRow("frequency, normal") << 60.0 << 10.0 << 0.0;
}

void TestBarGraph::smallGraphShowsItsTextsWhole()
{
    QFETCH(double, scale);
    QFETCH(double, space);
    QFETCH(double, value);
    TBarGraph bar(QStringLiteral("Output Current (A)"));
    bar.resize(110, 90);
    bar.BarScaleMax = scale;
    bar.SetBarTickSpace(space);
    bar.BarAlarmMarksEnable = true;
    // Half the scale puts the mark at 7.2 for the current rows, so 2.0 is normal and 12.0 high.
    bar.BarHighAlarmValue = scale / 2;
    bar.UpdateDynData(&value);
    const QImage image = bar.grab().toImage();
    const QFontMetrics metrics(bar.font());
    const QString label = bar.InHighAlarm() ? TBarGraph::HighLabel() : TBarGraph::NormalLabel();
    // The label is drawn in red right of the bar: all of it lies inside.
    int right = -1;
    const TBarGraph::TLayout layout =
        TBarGraph::LayoutFor(bar.size(), metrics, true, {QString::number(scale)});
    // Starting 8 pixels past the bar keeps a red bar out of the search; the loose colour limits
    // also catch the blended edges of the letters.
    for (int x = layout.BarArea.right() + 8; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (const QColor c = image.pixelColor(x, y); c.red() > 150 && c.green() < 100 && c.blue() < 100)
                right = x;
    QVERIFY(right > layout.BarArea.right() + 8);
    // A label cut at the edge could leave red in the last column. The width check below also
    // catches a cut that falls between two letters.
    QVERIFY(right < image.width() - 1);
    QVERIFY(layout.BarArea.right() + 8 + metrics.horizontalAdvance(label) <= image.width());
    QVERIFY(layout.BarArea.width() >= 16);
}

void TestBarGraph::accessibleNameAndValue()
{
    TBarGraph bar(QStringLiteral("Output Freq (Hz)"));
    const double value = 42.5;
    bar.UpdateDynData(&value);
    // Qt owns the interface it returns, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name) + QLatin1Char(' ') + accessible->text(QAccessible::Value),
             QStringLiteral("Output Freq (Hz) 42.5"));
    QAccessibleValueInterface* valueInterface = accessible->valueInterface();
    QVERIFY(valueInterface);
    QCOMPARE(valueInterface->currentValue().toDouble(), 42.5);
}

QTEST_MAIN(TestBarGraph)
#include "test_bargraph.moc"
