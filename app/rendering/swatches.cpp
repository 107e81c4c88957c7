// Look swatches: balls shaded like the look's finish, and the "no look" swatch.
#include "app/rendering/swatches.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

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

/// A swatch drawn the first time anything draws it or asks for a pixmap, a size or its sizes: a
/// list of the whole catalogue in a hidden card costs no drawing. Every answer is the one the
/// drawn icon gives.
class DeferredSwatchEngine : public QIconEngine {
public:
    explicit DeferredSwatchEngine(std::function<QPixmap()> draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is already aligned to the actual size, so centring it again keeps it.
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A pixmap icon's actual size is the size of the pixmap it gives for that size.
        return pixmap(size, mode, state).size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, 1.0, mode, state);
    }

    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().addPixmap(pixmap, mode, state);
    }

    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().addFile(fileName, size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }

    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("cad::ui::DeferredSwatchEngine"); }

    QIconEngine* clone() const override { return new DeferredSwatchEngine(*this); }

private:
    DeferredSwatchEngine(const DeferredSwatchEngine& other) = default;

    QIcon& drawn()
    {
        if (!drawn_) drawn_ = QIcon(draw_());
        return *drawn_;
    }

    std::function<QPixmap()> draw_;
    std::optional<QIcon> drawn_;
};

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
    return QIcon(new DeferredSwatchEngine([look, size] { return swatchPixmap(look, size); }));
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
