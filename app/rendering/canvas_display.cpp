// Canvas display: the face a picture covers and the texture decoded from the picture file.
#include "app/rendering/canvas_display.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include "core/document/canvas_object.h"
#include "core/document/plane_objects.h"

namespace cad::ui {
namespace {

/// The size a picture of `size` is read at: itself, or scaled down to kMaxCanvasPixels.
QSize readSize(const QSize& size)
{
    const double pixels = static_cast<double>(size.width()) * size.height();
    if (!size.isValid() || pixels <= static_cast<double>(kMaxCanvasPixels)) {
        return size;
    }
    const double factor = std::sqrt(static_cast<double>(kMaxCanvasPixels) / pixels);
    // A hair over the exact product, so 9,000 px scaled by 5/9 gives 5,000, not 4,999.
    int width = std::max(1, static_cast<int>(std::floor(size.width() * factor + 1e-6)));
    int height = std::max(1, static_cast<int>(std::floor(size.height() * factor + 1e-6)));
    while (static_cast<std::int64_t>(width) * height > kMaxCanvasPixels) {
        (width >= height ? width : height) -= 1;
    }
    return {width, height};
}

/// A texture over a picture's own pixels, which it keeps: the picture is stored upside down, so
/// the pixmap reads it bottom-up.
class PicturePixMap : public Image_PixMap {
public:
    explicit PicturePixMap(QImage picture) : picture_(std::move(picture))
    {
        InitWrapper(Image_Format_RGBA, picture_.bits(), static_cast<Standard_Size>(picture_.width()),
                    static_cast<Standard_Size>(picture_.height()),
                    static_cast<Standard_Size>(picture_.bytesPerLine()));
        SetTopDown(false);
    }

private:
    QImage picture_;
};

}  // namespace

TopoDS_Shape canvasFace(const CanvasObject& canvas)
{
    const CanvasPlacement& placement = canvas.placement;
    if (!isFiniteFrame(canvas.plane) || !std::isfinite(placement.width) ||
        !std::isfinite(placement.centerX) || !std::isfinite(placement.centerY) ||
        !std::isfinite(placement.angle)) {
        return {};
    }
    const double width = placement.width;
    const double height = canvas.pixelWidth >= 1 ? canvas.pixelHeight * width / canvas.pixelWidth : 0.0;
    if (!(width / 2.0 > 0.0) || !(height / 2.0 > 0.0)) {
        return {};
    }
    const double angle = placement.angle * std::numbers::pi / 180.0;
    const gp_Vec turned = gp_Vec(canvas.plane.XDirection()) * std::cos(angle) +
                          gp_Vec(canvas.plane.YDirection()) * std::sin(angle);
    const gp_Pnt centre = canvas.mapFromPicture(gp_Pnt2d(placement.centerX, placement.centerY));
    // The X direction made perpendicular to the normal; the frame's Y is normal x X.
    const gp_Ax3 frame(centre, canvas.plane.Direction(), gp_Dir(turned));
    return BRepBuilderAPI_MakeFace(gp_Pln(frame), -width / 2.0, width / 2.0, -height / 2.0, height / 2.0)
        .Shape();
}

Handle(Image_PixMap)
    canvasTexture(std::string_view bytes, bool flipHorizontal, bool flipVertical, double opacity)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (const QSize wanted = readSize(size); wanted != size) {
        reader.setScaledSize(wanted);
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    // In place where Qt can: a second picture-sized buffer costs as much as decoding again.
    picture.convertTo(QImage::Format_RGBA8888);
    picture = std::move(picture).mirrored(flipHorizontal, !flipVertical);
    if (picture.format() != QImage::Format_RGBA8888) {
        return {};
    }
    const double fade = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (fade < 1.0) {
        std::array<uchar, 256> alpha{};
        for (std::size_t a = 0; a < alpha.size(); ++a) {
            alpha[a] = static_cast<uchar>(std::lround(static_cast<double>(a) * fade));
        }
        for (int row = 0; row < picture.height(); ++row) {
            uchar* texels = picture.scanLine(row);
            for (int x = 0; x < picture.width(); ++x) {
                texels[4 * x + 3] = alpha[texels[4 * x + 3]];
            }
        }
    }
    Handle(Image_PixMap) texture = new PicturePixMap(std::move(picture));
    if (texture->IsEmpty()) {
        return {};
    }
    return texture;
}

}  // namespace cad::ui
