// The displayed object of a scan in the 3D view: its mesh, or its points, plain, in region colours
// or in deviation colours, with chosen triangles drawn on top in the highlight colour. Never picked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <AIS_InteractiveObject.hxx>
#include <Graphic3d_ArrayOfPoints.hxx>
#include <Graphic3d_ArrayOfTriangles.hxx>
#include <Graphic3d_AspectFillArea3d.hxx>
#include <Graphic3d_Vec4.hxx>
#include <Quantity_Color.hxx>

#include "core/scan/mesh.h"
#include "core/scan/segmentation.h"

namespace cad::ui {

/// A scan's own colour, #96ACC4.
const Quantity_Color& scanBaseColor();
/// The colour triangles are highlighted in, #FF8C28.
const Quantity_Color& scanHighlightColor();
/// The solid, satin-shaded surface aspect of a scan in `color`, edges not drawn, pushed back by a
/// polygon offset (fill mode, factor 2, units 4).
Handle(Graphic3d_AspectFillArea3d) scanFillAspect(const Quantity_Color& color);
/// The colour of region `index` of fitted kind `kind` (planes blue-green, cylinders orange, cones
/// violet, spheres green, freeform and others grey), by the index's place in its kind's palette.
const Quantity_Color& regionColor(std::size_t index, std::int32_t kind);
/// The colour as four sRGB bytes (held to 0..1, times 255, rounded), alpha 255.
Graphic3d_Vec4ub toVertexColor(const Quantity_Color& color);

class ScanPresentation : public AIS_InteractiveObject {
    DEFINE_STANDARD_RTTIEXT(ScanPresentation, AIS_InteractiveObject)
public:
    /// What the scan is drawn from; the pointers keep their data alive while it is shown.
    struct Data {
        /// Null: nothing is drawn.
        std::shared_ptr<const scan::Mesh> mesh;
        /// 0 plain, 1 region colours, 2 deviation colours.
        std::int32_t mode = 0;
        std::shared_ptr<const scan::Segmentation> regions;
        /// One signed distance (mm) per mesh vertex; NaN is drawn grey.
        std::shared_ptr<const std::vector<float>> deviations;
        /// Millimetres.
        double tolerance = 0.1;
        /// Half width of the deviation colour scale, millimetres.
        double range = 0.3;

        /// The same pointers and mode, and numerically equal tolerance and range.
        bool operator==(const Data& other) const;
    };

    ScanPresentation();

    const Data& data() const { return data_; }
    /// Takes `data` and marks the presentation for recomputation, unless it equals the held data.
    void setData(const Data& data);
    const std::vector<std::uint32_t>& highlightedTriangles() const { return highlighted_; }
    /// Takes the list of triangles to highlight and marks the presentation for recomputation,
    /// unless it equals the held list.
    void setHighlightedTriangles(std::vector<std::uint32_t> triangles);

    /// Only display mode 0.
    Standard_Boolean AcceptDisplayMode(const Standard_Integer mode) const override { return mode == 0; }

protected:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager,
                 const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode) override;
    /// Adds nothing: a scan is never picked.
    void ComputeSelection(const Handle(SelectMgr_Selection) & selection,
                          const Standard_Integer mode) override;

private:
    Data data_;
    std::vector<std::uint32_t> highlighted_;
};

DEFINE_STANDARD_HANDLE(ScanPresentation, AIS_InteractiveObject)

/// The colouring the data can be drawn in: 2 when asked for and there is one deviation per
/// vertex, 1 when asked for and there is one region label per triangle, else 0 (plain).
std::int32_t scanColouring(const ScanPresentation::Data& data);
/// The points of a mesh without triangles, coloured by deviation under colouring 2; null without
/// a mesh.
Handle(Graphic3d_ArrayOfPoints) scanPointArray(const ScanPresentation::Data& data);
/// The surface of a mesh with triangles: in region colouring a copy of each vertex per region
/// that uses it, else one array vertex per mesh vertex (deviation colours under colouring 2).
/// Triangles with a corner not below the vertex count are left out. Null without triangles.
Handle(Graphic3d_ArrayOfTriangles) scanSurfaceArray(const ScanPresentation::Data& data);
/// Three vertices for each listed triangle below the triangle count (with normals when the mesh
/// has one per vertex); null when none is listed.
Handle(Graphic3d_ArrayOfTriangles)
    scanHighlightArray(const scan::Mesh& mesh, const std::vector<std::uint32_t>& triangles);

}  // namespace cad::ui
