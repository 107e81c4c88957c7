// The deviation legend: a small panel over the 3D view that explains a deviation analysis's
// colours: its title, the colour scale with its tick values and the analysis's summary.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace cad::ui {

class DeviationLegend : public QWidget {
public:
    /// Empty texts, tolerance 0.1 mm and range 0.3 mm.
    explicit DeviationLegend(QWidget* parent = nullptr);

    /// The analysis, its scan and its body: the first line.
    void setTitle(const QString& title) { title_ = title; }
    /// The analysis's report, drawn word-wrapped under the scale.
    void setSummary(const QString& summary) { summary_ = summary; }
    /// Deviations within plus or minus this are green (millimetres).
    void setTolerance(double tolerance) { tolerance_ = tolerance; }
    /// Half the width of the scale: the bar runs from minus to plus this (millimetres).
    void setRange(double range) { range_ = range; }
    const QString& title() const { return title_; }
    const QString& summary() const { return summary_; }
    double tolerance() const { return tolerance_; }
    double range() const { return range_; }

    /// The colour bar's rectangle in the widget: 14 px in from each side, 26 px down, 14 px high.
    QRect barRect() const;
    /// The column of the bar's rectangle where `value` (mm) stands: the left edge for minus the
    /// range, one past the last column for plus the range.
    static int tickX(const QRect& bar, double value, double range);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// One tick under the bar at `value` (mm): a short line and its label.
    void drawTick(QPainter& painter, const QRect& bar, double value) const;

    QString title_;
    QString summary_;
    double tolerance_ = 0.1;
    double range_ = 0.3;
};

}  // namespace cad::ui
