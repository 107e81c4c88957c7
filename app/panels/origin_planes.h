// The origin of model space as displayed objects (the three origin-plane squares, the axes and
// the origin point), sized to the model: the plane picker, the window's origin display and the
// reference picker all show the same ones.
#pragma once

#include <unordered_map>
#include <vector>

#include <AIS_InteractiveContext.hxx>
#include <AIS_InteractiveObject.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include "core/document/document_object.h"

namespace cad {
class Document;
}

namespace cad::ui {

/// The bounding boxes of the bodies' shapes as `originPlaneSize` last took them, so that a body
/// whose shape did not change is not bounded again.
struct OriginSizeCache {
    struct Entry {
        TopoDS_Shape shape;  ///< the shape the box was taken of
        Bnd_Box box;
    };
    std::unordered_map<ObjectId, Entry> boxes;
};

/// Side of the origin-plane squares and length of the axes, mm: 100 when no visible body has a
/// shape, else max(100, 0.8 × the largest side of the bounding box, triangulation included, of
/// the shapes of all visible bodies). With a cache, the boxes of unchanged shapes come from it,
/// and it is left holding the boxes of exactly the bodies counted.
double originPlaneSize(const Document& document, OriginSizeCache* cache = nullptr);

/// The origin's presentations for `size` (mm), in this order: with `withPlanes` the XY, XZ and
/// YZ squares, then the X, Y and Z axes and the origin point; none for a size that is not a
/// positive finite number. Nothing is displayed.
std::vector<Handle(AIS_InteractiveObject)> makeOriginPlanePresentations(double size, bool withPlanes);

/// Displays each presentation without redrawing the view, shaded when it shows a face and in
/// wireframe otherwise, with no selection mode: none of them can be picked.
void displayOriginPlanes(const Handle(AIS_InteractiveContext) & context,
                         const std::vector<Handle(AIS_InteractiveObject)>& presentations);

}  // namespace cad::ui
