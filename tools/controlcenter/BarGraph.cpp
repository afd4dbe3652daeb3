/*
 * Draws one value as a vertical bar and offers it to screen readers. UpdateDynData stores the
 * value, schedules a repaint and announces the change; paintEvent then works out the whole picture
 * anew from the stored value and the public fields. It computes the ticks first, because their
 * labels set the width of the scale, then the layout, and turns each value into a height through
 * Fraction. The geometry functions are static and keep no state between calls.
 */
#include "BarGraph.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What a screen reader gets of a bar graph: its caption as the name and its
// value as the value, like a progress bar.
class TBarGraphAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TBarGraphAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override
    {
        // The text that is also drawn, so a reader gets "-" for a value that is not finite. Other
        // texts, the name among them, come from the base class.
        if (t == QAccessible::Value)
            return Bar()->ValueText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller receives a bare void pointer, so the conversion to the second base class must
        // happen here; plain "this" would carry the wrong address.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return Bar()->Value(); }
    // Ignored, since a reader may not change what the bar shows.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Bar()->BarScaleMax; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The cast holds because the factory creates this class only for a TBarGraph or a class
    // derived from it.
    const TBarGraph* Bar() const { return static_cast<const TBarGraph*>(widget()); }
};

// Qt asks with the object's class name and then with those of its base classes. Null passes the
// question on, so other widgets keep their usual interface.
QAccessibleInterface* BarGraphAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TBarGraph") && object && object->isWidgetType())
        return new TBarGraphAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

bool Usable(double x)
{
    return std::isfinite(x);
}

} // namespace

TBarGraph::TBarGraph(const QString& Caption, QWidget* parent) : QWidget(parent), CaptionText(Caption)
{
    // A function-local static runs its initialiser once, so the first bar installs the factory and
    // later bars do not add it again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(BarGraphAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(Caption);
    setMinimumSize(60, 90);
}

void TBarGraph::UpdateGraph()
{
    update();
}

// A null pointer leaves the old value standing. The value is stored before the event goes out,
// because a reader may answer the event by asking for the value or its text.
void TBarGraph::UpdateDynData(const double* Value)
{
    if (!Value)
        return;
    Current = *Value;
    update();
    QAccessibleValueChangeEvent event(this, Current);
    QAccessible::updateAccessibility(&event);
}

QString TBarGraph::ValueText() const
{
    // QString::number keeps six significant digits: 1234.5678 shows as 1234.57.
    return Usable(Current) ? QString::number(Current) : QStringLiteral("-");
}

bool TBarGraph::InHighAlarm() const
{
    // A value equal to the mark is not yet an alarm, and a NaN value compares false, so it raises
    // none.
    return BarAlarmMarksEnable && Usable(BarHighAlarmValue) && Current > BarHighAlarmValue;
}

// Only a NaN value is turned away; infinite ones pass and are cut by the clamp. 75 on a scale of
// 50 gives 1.5 and is cut to 1, and -5 gives 0.
double TBarGraph::Fraction(double Value, double ScaleMax)
{
    if (!Usable(ScaleMax) || ScaleMax <= 0.0 || std::isnan(Value))
        return 0.0;
    return std::clamp(Value / ScaleMax, 0.0, 1.0);
}

QVector<double> TBarGraph::TickValues(double ScaleMax, double Space)
{
    QVector<double> ticks;
    if (!Usable(ScaleMax) || ScaleMax <= 0.0 || !Usable(Space) || Space <= 0.0)
        return ticks;
    // A spacing so fine that the marks would run together is widened to
    // whole multiples of itself; the count is then bounded.
    const double needed = ScaleMax / Space;
    // With 1000 and a spacing of 10, needed is 100; 100 / 49 rounds up to 3, so the spacing
    // becomes 30 and 34 ticks from 0 to 990 remain.
    if (needed > MaxTicks - 1)
        Space *= std::ceil(needed / (MaxTicks - 1));
    for (int k = 0; k < MaxTicks; ++k) {
        // Multiplying avoids the error that repeated adding would build up. 3 * 0.1 still comes
        // out just above 0.3, which the tolerance below lets through.
        const double value = k * Space;
        // A tick that lands on the top within rounding still counts.
        if (value > ScaleMax * (1.0 + 1e-9))
            break;
        ticks.append(value);
    }
    return ticks;
}

// Distances are measured from the last labelled tick, not from the last tick. With a text height
// of 15 and ticks at 100, 90, 80 and 70, those at 100 and 80 get their number. The first tick is
// labelled in any case.
QVector<bool> TBarGraph::LabelledTicks(const QVector<int>& TickYs, int TextHeight)
{
    QVector<bool> labelled(TickYs.size(), false);
    std::optional<int> last;
    for (qsizetype k = 0; k < TickYs.size(); ++k) {
        if (!last || std::abs(*last - TickYs[k]) >= TextHeight) {
            labelled[k] = true;
            last = TickYs[k];
        }
    }
    return labelled;
}

TBarGraph::TLayout TBarGraph::LayoutFor(const QSize& Size, const QFontMetrics& Metrics, bool AlarmMarks,
                                        const QStringList& TickLabels)
{
    TLayout layout;
    const int textHeight = Metrics.height();
    const int margin = 4;
    // The widest number, then 2 pixels of space and the 5 of the tick.
    int widest = Metrics.horizontalAdvance(QStringLiteral("0"));
    for (const QString& label : TickLabels)
        widest = std::max(widest, Metrics.horizontalAdvance(label));
    layout.ScaleWidth = widest + 7;
    // A mark is 6 pixels of line, then 2 of space and its label.
    const int marks = 8 + (AlarmMarks ? std::max(Metrics.horizontalAdvance(HighLabel()),
                                                  Metrics.horizontalAdvance(NormalLabel()))
                                      : 0);
    layout.ValueRect = QRect(margin, Size.height() - margin - textHeight, Size.width() - 2 * margin, textHeight);
    // Half a text height stays free above and below the bar, since the labels are centred on their
    // ticks and the end ones would be cut off.
    const int top = margin + textHeight / 2;
    const int bottom = layout.ValueRect.top() - margin - textHeight / 2;
    // A narrow widget still gets a bar 8 pixels wide. The height has no such floor and can be zero
    // or negative, which paintEvent checks. For 170 pixels and a text height of 16, the value
    // starts at 150 and the bar runs from 12 over 126 pixels.
    layout.BarArea = QRect(margin + layout.ScaleWidth, top,
                           std::max(8, Size.width() - 2 * margin - layout.ScaleWidth - marks), bottom - top);
    return layout;
}

void TBarGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The active palette on purpose: a disabled bar still shows its value.
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Window));

    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    const QVector<double> ticks = TickValues(BarScaleMax, TickSpace);
    QStringList tickLabels;
    for (const double tick : ticks)
        tickLabels << QString::number(tick);
    const TLayout layout = LayoutFor(size(), metrics, BarAlarmMarksEnable, tickLabels);
    const QRect& barArea = layout.BarArea;
    if (barArea.height() <= 0)
        return;
    // Heights count down from the bottom edge: with that edge at 137 and a height of 126, half the
    // scale lands at 137 - 63 = 74.
    const auto yOf = [&](double value) {
        return barArea.bottom() - int(std::lround(Fraction(value, BarScaleMax) * barArea.height()));
    };

    // Scale with its ticks.
    painter.setPen(pal.color(QPalette::Active, QPalette::WindowText));
    QVector<int> tickYs;
    for (const double tick : ticks)
        tickYs.append(yOf(tick));
    const QVector<bool> labelled = LabelledTicks(tickYs, textHeight);
    for (qsizetype k = 0; k < ticks.size(); ++k) {
        const int y = tickYs[k];
        painter.drawLine(barArea.left() - 5, y, barArea.left() - 1, y);
        if (labelled[k])
            painter.drawText(QRect(barArea.left() - layout.ScaleWidth, y - textHeight / 2, layout.ScaleWidth - 7,
                                   textHeight),
                             Qt::AlignRight | Qt::AlignVCenter, tickLabels[k]);
    }

    // The bar, clamped to the drawn range.
    painter.fillRect(barArea, pal.color(QPalette::Active, QPalette::Base));
    // An outline one pixel wide reaches one pixel beyond its rectangle, hence the smaller size.
    painter.drawRect(barArea.adjusted(0, 0, -1, -1));
    const int barTop = yOf(Current);
    const QColor barColour = InHighAlarm() ? QColor(Qt::red) : QColor(Qt::darkGreen);
    // An empty bar gets no fill at all; otherwise the fill stays inside the side and bottom lines
    // of the frame.
    if (barTop < barArea.bottom())
        painter.fillRect(QRect(QPoint(barArea.left() + 2, barTop), QPoint(barArea.right() - 2, barArea.bottom() - 1)),
                         barColour);

    // Set-point and alarm marks right of the bar.
    const auto mark = [&](double value, const QColor& colour, const QString& label) {
        // A mark that is not finite is left out, but one beyond the scale is drawn at its end,
        // because yOf clamps.
        if (!Usable(value))
            return;
        const int y = yOf(value);
        painter.setPen(colour);
        painter.drawLine(barArea.right() + 1, y, barArea.right() + 6, y);
        if (!label.isEmpty())
            painter.drawText(QPoint(barArea.right() + 8, y + metrics.ascent() / 2), label);
    };
    mark(BarSetpointValue, pal.color(QPalette::Active, QPalette::WindowText), QString());
    if (BarAlarmMarksEnable) {
        mark(BarLowAlarmValue, Qt::darkGreen, QString());
        mark(BarHighAlarmValue, Qt::red, InHighAlarm() ? HighLabel() : NormalLabel());
    }

    // The marks leave their own colour in the pen.
    painter.setPen(pal.color(QPalette::Active, QPalette::WindowText));
    painter.drawText(layout.ValueRect, Qt::AlignCenter, ValueText());
}
