// Making a body from a scan: the scan's triangles, placed where the scan stands, sewn into a
// solid or an open surface.
#include "core/scan/scan_to_body.h"

#include <algorithm>
#include <cmath>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/mesh_to_solid.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"

namespace cad {
namespace {

/// Whether a solid's volume is below a billionth of its bounding box's (or the box is a point):
/// what is left of a closed mesh folded flat once rounding has had its say.
bool enclosesNoVolume(const TopoDS_Shape& solid)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(solid, properties);
    Bnd_Box box;
    BRepBndLib::Add(solid, box, false);
    if (box.IsVoid()) return true;
    double x0 = 0.0, y0 = 0.0, z0 = 0.0, x1 = 0.0, y1 = 0.0, z1 = 0.0;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double diagonal = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
    return !(std::abs(properties.Mass()) > 1e-9 * diagonal * diagonal * diagonal);
}

}  // namespace

Result<std::unique_ptr<DocumentObject>> makeBodyFromScan(Document& document, CommandRecord& record,
                                                         std::string& message)
{
    const std::string text = record.string("scan").value_or(std::string());
    const ScanObject* scanObject = findScan(document, text);
    if (scanObject == nullptr) return Error{"scan_to_body: no scan named '" + text::excerpt(text) + "'."};
    record.set("scan", scanObject->name());
    const std::string& label = scanObject->displayName();
    const scan::Mesh empty;
    const scan::Mesh& mesh = scanObject->mesh() ? *scanObject->mesh() : empty;
    if (mesh.triangles.empty()) return Error{"A point cloud has no surface to make a body from."};
    if (mesh.triangles.size() > kMostBodyTriangles) {
        return Error{label + " has " + std::to_string(mesh.triangles.size()) + " triangles; up to " +
                     std::to_string(kMostBodyTriangles) + " can be made into a body. Reduce it first."};
    }
    const std::string tooLong = "Making a solid of the mesh took too long " +
                                limitText(geometry::kCommandKernelLimit) + "; reduce the mesh first.";
    std::vector<MeshTriangle> triangles;
    triangles.reserve(mesh.triangles.size());
    const scan::RigidTransform& placement = scanObject->transform;
    Result<TopoDS_Shape> shape = Error{tooLong};
    try {
        for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
            scan::pollDeadline(i);
            const scan::Triangle& t = mesh.triangles[i];
            MeshTriangle placed;
            for (int c = 0; c < 3; ++c) {
                const scan::Vec3 p = placement.apply(scan::toDouble(mesh.vertices[t[c]]));
                placed[c] = gp_Pnt(p[0], p[1], p[2]);
            }
            triangles.push_back(placed);
        }
        const double tolerance = std::max(0.001 * mesh.typicalSpacing(), 0.000001);
        shape = meshToSolid(triangles, tolerance);
        // The kernel's sewing may finish a small mesh without asking: the command's limit holds.
        scan::stopPastDeadline();
    } catch (const scan::ScanTimeUp&) {
        return Error{tooLong};
    }
    if (!shape) return Error{shape.error()};
    // A closed mesh folded flat onto itself encloses nothing: its shell is kept as a surface, and
    // the reply says so instead of calling it a solid.
    bool flat = false;
    if (shape->ShapeType() == TopAbs_SOLID && enclosesNoVolume(*shape)) {
        TopExp_Explorer shells(*shape, TopAbs_SHELL);
        if (shells.More()) {
            shape = shells.Current();
            flat = true;
        }
    }
    Result<std::string> name = takeObjectName(document, record, "Body");
    if (!name) return Error{name.error()};
    auto body = std::make_unique<GeometryObject>(*name, *shape);
    body->setLabel(label);
    const bool solid = shape->ShapeType() == TopAbs_SOLID;
    message = "Made " + *name + " from " + label +
              (solid  ? " (a solid)."
               : flat ? " (closed but flat: it encloses no volume, so it is a surface)."
                      : " (open: a surface; fill its holes for a solid).");
    return std::unique_ptr<DocumentObject>(std::move(body));
}

}  // namespace cad
