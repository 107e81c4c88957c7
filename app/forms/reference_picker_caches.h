// Private to the reference picker's sources: what it keeps between mouse moves so that a move costs
// little (the sketches' points and curves in model space, the regions' boxes and areas, the edges'
// faces per body shape, the scans' ray indexes, the origin's size boxes).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QLoggingCategory>

#include <Bnd_Box.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "app/forms/reference_picker.h"
#include "app/panels/origin_planes.h"
#include "core/document/document_object.h"
#include "core/scan/triangle_ray_index.h"

Q_DECLARE_LOGGING_CATEGORY(pickerLog)

namespace cad::ui {

/// Where the origin-plane squares start, as a share of their size: they leave the axes free.
inline constexpr double kAxisStrip = 0.05;

struct ReferencePicker::Caches {
    /// A named point of a sketch entity in model space ("Line1.start").
    struct SketchPoint {
        std::string name;
        gp_Pnt point;
    };
    /// A curve of a sketch as polylines in model space.
    struct SketchCurve {
        std::string entity;
        std::vector<std::vector<gp_Pnt>> polylines;
    };
    struct SketchData {
        std::vector<SketchPoint> points;
        std::vector<SketchCurve> curves;
    };
    /// Parallel to a sketch's entry of the region cache.
    struct RegionShape {
        Bnd_Box box;
        double area = -1.0;  ///< mm², measured when first needed
    };
    /// The faces of each edge of a body's shape.
    struct EdgeFaces {
        TopoDS_Shape shape;
        TopTools_IndexedDataMapOfShapeListOfShape faces;
    };
    /// A scan mesh's ray index; meshes never change once made, so the mesh's address names it
    /// while the mesh lives.
    struct ScanIndex {
        std::weak_ptr<const scan::Mesh> mesh;
        std::shared_ptr<const scan::TriangleRayIndex> index;
    };

    std::map<std::string, SketchData> sketches;
    std::map<std::string, std::vector<RegionShape>> regionShapes;
    std::map<ObjectId, EdgeFaces> edgeFaces;
    std::map<const scan::Mesh*, ScanIndex> scans;
    OriginSizeCache originSizes;

    /// The sketch's named points and curves in model space, made once until the sketch changes.
    const SketchData& sketchOf(const SketchObject& object);

    /// What is kept of the sketch of that name is built again when next needed.
    void forgetSketch(const std::string& name)
    {
        sketches.erase(name);
        regionShapes.erase(name);
    }
};

}  // namespace cad::ui
