// The deviation legend's drawing: panel, title, colour bar, ticks and summary.
#include "app/scan_workspace/deviation_legend.h"

#include <QPainter>

#include "app/rendering/looks.h"

namespace cad::ui {

DeviationLegend::DeviationLegend(QWidget* parent) : QWidget(parent) {}

QRect DeviationLegend::barRect() const
{
    return QRect(14, 26, width() - 28, 14);
}

int DeviationLegend::tickX(const QRect& bar, double value, double range)
{
    // Truncated toward zero: for values within the range this is the floor of the bar position.
    return bar.x() - static_cast<int>(bar.width() * ((range + value) / (range * -2.0)));
}

void DeviationLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(22, 27, 34, 225));
    painter.drawRoundedRect(rect(), 8, 8, Qt::AbsoluteSize);

    QFont font = painter.font();
    font.setPointSizeF(8.5);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QColor(201, 209, 217));
    painter.drawText(QRect(10, 6, width() - 20, 16), Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QRect bar = barRect();
    // Columns of one colour are filled together: the bar's colours change only at the tolerance
    // and along the two blends.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int columns = bar.width();
    int runStart = 0;
    QColor runColour;
    for (int i = 0; i <= columns; ++i) {
        QColor colour;
        if (i < columns) {
            const double value = range_ * 2.0 * (i + 0.5) / columns - range_;
            const Quantity_Color shown = deviationColor(value, tolerance_, range_);
            double r = 0.0;
            double g = 0.0;
            double b = 0.0;
            shown.Values(r, g, b, Quantity_TOC_sRGB);
            colour =
                QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
        }
        if (i == columns || colour != runColour) {
            if (i > runStart) {
                painter.fillRect(QRect(bar.x() + runStart, bar.y(), i - runStart, bar.height()), runColour);
            }
            runStart = i;
            runColour = colour;
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);

    font.setWeight(QFont::Normal);
    font.setPointSizeF(7.5);
    painter.setFont(font);
    painter.setPen(QColor(160, 170, 180));
    if (range_ > 0.0) {
        drawTick(painter, bar, -range_);
        drawTick(painter, bar, range_);
        if (tolerance_ / range_ * bar.width() > 70.0) {
            drawTick(painter, bar, -tolerance_);
            drawTick(painter, bar, tolerance_);
        } else {
            painter.drawText(QRect(bar.center().x() - 40, bar.bottom() + 4, 80, 12), Qt::AlignCenter,
                             QStringLiteral("\u00b1") + QString::number(tolerance_, 'f', 2));
        }
    }

    painter.setPen(QColor(201, 209, 217));
    painter.drawText(QRect(10, bar.bottom() + 18, width() - 20, height() - bar.bottom() - 20),
                     Qt::AlignLeft | Qt::TextWordWrap, summary_);
}

void DeviationLegend::drawTick(QPainter& painter, const QRect& bar, double value) const
{
    const int x = tickX(bar, value, range_);
    painter.drawLine(x, bar.bottom() + 1, x, bar.bottom() + 4);
    QString label = QString::number(value, 'f', value == 0.0 ? 0 : 2);
    if (value > 0.0) {
        label.prepend(QLatin1Char('+'));
    }
    painter.drawText(QRect(x - 30, bar.bottom() + 4, 60, 12), Qt::AlignCenter, label);
}

}  // namespace cad::ui
