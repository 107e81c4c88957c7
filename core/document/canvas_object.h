// Canvases: reference pictures laid on a plane of the model to trace over. The picture file's
// bytes are shared, never copied, between the canvas and whoever else keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "core/document/document_object.h"
#include "core/document/keyed_expressions.h"

namespace cad {

/// The unchanged bytes of a picture file; shared, so copies of a canvas and undo keep one buffer.
using PictureBytes = std::shared_ptr<const std::string>;

/// Where and how a picture lies on its plane.
struct CanvasPlacement {
    /// Width on the plane, mm; the height follows the picture's proportions.
    double width = 100.0;
    /// Centre along the plane's X direction from its origin, mm.
    double centerX = 0.0;
    /// Centre along the plane's Y direction, mm.
    double centerY = 0.0;
    /// Turn about the plane's normal, degrees, counter-clockwise.
    double angle = 0.0;
    /// 0 clear to 1 solid.
    double opacity = 0.6;
    /// Mirrored left to right.
    bool flipHorizontal = false;
    /// Mirrored top to bottom.
    bool flipVertical = false;
    /// The expressions that drive "width", "x", "y", "angle" and "opacity".
    KeyedExpressions expressions{};

    bool operator==(const CanvasPlacement&) const = default;
};

/// A reference picture on a plane (kind word "Canvas"). It depends on nothing and never
/// recomputes: the plane is copied when the canvas is placed.
class CanvasObject : public DocumentObject {
public:
    CanvasObject(std::string name, const gp_Ax3& plane, PictureBytes picture, std::string pictureFile,
                 std::int32_t pixelWidth, std::int32_t pixelHeight)
        : DocumentObject(std::move(name)),
          plane(plane),
          picture(std::move(picture)),
          pictureFile(std::move(pictureFile)),
          pixelWidth(pixelWidth),
          pixelHeight(pixelHeight)
    {
    }
    std::string_view typeName() const override { return "Canvas"; }

    /// The plane coordinates (u, v) of a point: its distances from the plane's origin along the
    /// plane's X and Y directions, mm; a point off the plane is projected along the normal.
    gp_Pnt2d mapToPicture(const gp_Pnt& point) const;
    /// The 3D point at plane coordinates (u, v), mm.
    gp_Pnt mapFromPicture(const gp_Pnt2d& uv) const;
    /// The picture's height on the plane, mm: width × pixelHeight / pixelWidth (0 without pixels).
    double height() const;

    /// The plane the picture lies on: origin, normal, X and Y directions.
    gp_Ax3 plane;
    /// The picture file's bytes; never null for a placed canvas.
    PictureBytes picture;
    /// The picture's file name, without its folder.
    std::string pictureFile;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    CanvasPlacement placement;
};

}  // namespace cad
