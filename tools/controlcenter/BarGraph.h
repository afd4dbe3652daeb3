#pragma once
// A vertical bar graph of one value on a scale from 0 to BarScaleMax, with
// tick marks, a set-point mark and optional low and high alarm marks. It is
// drawn only in paintEvent; property changes show after UpdateGraph, a new
// value at once (UpdateDynData). The value is drawn also while the widget is
// disabled, and screen readers get the caption and the value.
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class TBarGraph : public QWidget {
    Q_OBJECT
public:
    explicit TBarGraph(const QString& Caption, QWidget* parent = nullptr);

    double BarScaleMax = 100.0;
    double BarSetpointValue = 0.0;
    double BarLowAlarmValue = 0.0;
    double BarHighAlarmValue = 0.0;
    bool BarAlarmMarksEnable = false;

    double BarTickSpace() const { return TickSpace; }
    void SetBarTickSpace(double Space) { TickSpace = Space; }

    // Redraw after property changes.
    void UpdateGraph();
    // The bar's new value.
    void UpdateDynData(const double* Value);

    double Value() const { return Current; }
    QString Caption() const { return CaptionText; }
    // The value as drawn and as read by screen readers ("42.5").
    QString ValueText() const;
    // Above the high alarm mark (while the marks are enabled).
    bool InHighAlarm() const;

    // --- Geometry, pure so that odd scales can be checked ---------------
    // Share of the scale that Value fills, 0..1: a scale that is not above
    // 0 or not a number draws an empty bar, values outside the scale are cut.
    static double Fraction(double Value, double ScaleMax);
    // The tick values from 0 up to ScaleMax; none without a usable scale or
    // spacing, and never more than MaxTicks (the spacing is widened instead).
    static QVector<double> TickValues(double ScaleMax, double Space);
    static constexpr int MaxTicks = 50;
    // Which ticks, at these heights from the bottom tick up, carry their
    // number: a label closer than a text height to the last one drawn is
    // left out, so that small graphs stay readable.
    static QVector<bool> LabelledTicks(const QVector<int>& TickYs, int TextHeight);

    // Where the parts go in a widget of this size: the scale's numbers
    // (TickLabels) left, the bar, the marks and their labels right (room for
    // the alarm labels when AlarmMarks), the value below.
    struct TLayout {
        QRect BarArea;
        QRect ValueRect;
        int ScaleWidth = 0;
    };
    static TLayout LayoutFor(const QSize& Size, const QFontMetrics& Metrics, bool AlarmMarks,
                             const QStringList& TickLabels);
    static QString HighLabel() { return QStringLiteral("High"); }
    static QString NormalLabel() { return QStringLiteral("Normal"); }

    QSize sizeHint() const override { return QSize(110, 170); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString CaptionText;
    double TickSpace = 10.0;
    double Current = 0.0;
};
