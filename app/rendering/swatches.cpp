// Look swatches: balls shaded like the look's finish, and the "no look" swatch.
#include "app/rendering/swatches.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "app/rendering/deferred_icon.h"
#include "app/rendering/looks.h"

namespace cad::ui {
namespace {

/// A transparent pixmap of 2 x `size` device pixels square at ratio 2.
QPixmap blankSwatch(int size)
{
    QPixmap pixmap(2 * size, 2 * size);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

/// A colour component held to 0..1 (not-a-number counts as 0).
double unit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

/// The ball of `look`, `size` logical pixels square at ratio 2.
QPixmap swatchPixmap(const Appearance& look, int size)
{
    QPixmap pixmap = blankSwatch(size);
    const double a = size;
    const FinishShading shading = finishShading(look.finish);
    const double r = unit(look.color[0]);
    const double g = unit(look.color[1]);
    const double b = unit(look.color[2]);
    const QColor base = QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
    const auto highlight = [&](double c) {
        return static_cast<float>(std::min(
            1.0, shading.specular * (shading.tint * c + 1.0 - shading.tint) + (1.0 - shading.specular) * c));
    };
    QRadialGradient gradient(QPointF(0.36 * a, 0.32 * a), 0.62 * a);
    gradient.setColorAt(0.0, QColor::fromRgbF(highlight(r), highlight(g), highlight(b)));
    gradient.setColorAt(std::clamp(0.25 - 0.15 * shading.shininess, 0.05, 0.3), base);
    gradient.setColorAt(1.0, base.darker(240));

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setOpacity(look.finish == Finish::Glass ? 0.65 : 1.0);
    painter.drawEllipse(QRectF(2.0, 2.0, a - 4.0, a - 4.0));
    painter.end();
    return pixmap;
}

}  // namespace

QIcon swatchIcon(const Appearance& look, int size)
{
    // Drawn the first time anything draws it: a list of the whole catalogue in a hidden card costs
    // no drawing.
    return deferredIcon([look, size] { return QIcon(swatchPixmap(look, size)); });
}

QIcon noneSwatchIcon(int size)
{
    QPixmap pixmap = blankSwatch(size);
    const double a = size;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 160, 172, 255), 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3.0, 3.0, a - 6.0, a - 6.0));
    painter.drawLine(QPointF(0.28 * a, 0.72 * a), QPointF(0.72 * a, 0.28 * a));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace cad::ui
