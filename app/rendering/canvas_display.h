// How a canvas is drawn: the rectangle its picture covers on the canvas plane, and the picture
// decoded into a texture for the kernel.
#pragma once

#include <cstdint>
#include <string_view>

#include <Image_PixMap.hxx>
#include <TopoDS_Shape.hxx>

namespace cad {
class CanvasObject;
}

namespace cad::ui {

/// The most pixels a canvas texture holds: a larger picture is read scaled down to this many,
/// its proportions kept (Qt refuses to decode images over 128 MB).
constexpr std::int64_t kMaxCanvasPixels = 25'000'000;

/// The face the canvas's picture covers: its width (mm) by the height its proportions give,
/// centred on the canvas's centre and turned by its angle about the plane's normal; null when
/// the width or height is not above 0 or a placement number is not finite.
TopoDS_Shape canvasFace(const CanvasObject& canvas);

/// The picture in `bytes` (PNG, JPEG, ...) as an 8-bit RGBA texture laid out bottom-up (its first
/// stored row is the picture's last), mirrored by the flips, its alpha times `opacity` (0 to 1:
/// the kernel draws an unmodulated texture with the texture's own alpha); scaled down to
/// kMaxCanvasPixels when larger. Null when the picture does not decode.
Handle(Image_PixMap)
    canvasTexture(std::string_view bytes, bool flipHorizontal, bool flipVertical, double opacity = 1.0);

}  // namespace cad::ui
