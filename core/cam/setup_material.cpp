// The setup's stock grid, and its bodies meshed and rasterised from above onto the same cells.
#include "core/cam/setup_material.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include "core/base/kernel_error.h"
#include "core/cam/cam_objects.h"
#include "core/document/definition_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/deadline.h"

namespace cad {
namespace {

using cam::Point3;

constexpr const char* kMeshFailed = "The part couldn't be meshed to check the program's rapids.";

/// The corners of the faces' triangles of `copy` (a copy of a body's topology), carried by
/// `toWork` (model to work coordinates).
bool appendCorners(const TopoDS_Shape& copy, const gp_Trsf& toWork, double deflection,
                   const Handle(geometry::Deadline) & deadline, std::vector<Point3>& corners)
{
    IMeshTools_Parameters parameters;
    parameters.Deflection = deflection;
    parameters.Angle = 0.3;
    parameters.Relative = Standard_False;
    parameters.InParallel = Standard_True;
    const BRepMesh_IncrementalMesh mesher(copy, parameters, deadline->Start());
    if (deadline->passed()) {
        return false;
    }
    for (TopExp_Explorer faces(copy, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) {
            continue;
        }
        const gp_Trsf moved = toWork * location.Transformation();
        for (Standard_Integer i = 1; i <= triangulation->NbTriangles(); ++i) {
            Standard_Integer a = 0;
            Standard_Integer b = 0;
            Standard_Integer c = 0;
            triangulation->Triangle(i).Get(a, b, c);
            for (const Standard_Integer node : {a, b, c}) {
                const gp_Pnt p = triangulation->Node(node).Transformed(moved);
                corners.push_back({p.X(), p.Y(), p.Z()});
            }
        }
    }
    return true;
}

}  // namespace

namespace cam {

std::vector<float> topsOverGrid(const StockGrid& grid, const std::vector<Point3>& corners)
{
    std::vector<float> tops(grid.heights.size(), -std::numeric_limits<float>::infinity());
    const double cell = grid.cell;
    const auto raise = [&](std::int64_t i, std::int64_t j, double z) {
        if (i < 0 || j < 0 || i >= grid.nx || j >= grid.ny || !std::isfinite(z)) {
            return;
        }
        float& top = tops[static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.nx) +
                          static_cast<std::size_t>(i)];
        top = std::max(top, static_cast<float>(z));
    };
    for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
        const Point3& a = corners[t];
        const Point3& b = corners[t + 1];
        const Point3& c = corners[t + 2];
        for (const Point3* p : {&a, &b, &c}) {
            raise(static_cast<std::int64_t>(std::floor((p->x - grid.x0) / cell)),
                  static_cast<std::int64_t>(std::floor((p->y - grid.y0) / cell)), p->z);
        }
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-12) {
            continue;
        }
        const double lowX = std::min({a.x, b.x, c.x});
        const double highX = std::max({a.x, b.x, c.x});
        const double lowY = std::min({a.y, b.y, c.y});
        const double highY = std::max({a.y, b.y, c.y});
        const auto i0 =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil((lowX - grid.x0) / cell - 0.5)));
        const auto i1 = std::min<std::int64_t>(
            grid.nx - 1, static_cast<std::int64_t>(std::floor((highX - grid.x0) / cell - 0.5)));
        const auto j0 =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil((lowY - grid.y0) / cell - 0.5)));
        const auto j1 = std::min<std::int64_t>(
            grid.ny - 1, static_cast<std::int64_t>(std::floor((highY - grid.y0) / cell - 0.5)));
        for (std::int64_t j = j0; j <= j1; ++j) {
            const double y = grid.y0 + (static_cast<double>(j) + 0.5) * cell;
            for (std::int64_t i = i0; i <= i1; ++i) {
                const double x = grid.x0 + (static_cast<double>(i) + 0.5) * cell;
                // Barycentric weights of the centre; inside (or on an edge) when none is negative.
                const double wa = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
                const double wb = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) {
                    continue;
                }
                raise(i, j, wa * a.z + wb * b.z + wc * c.z);
            }
        }
    }
    return tops;
}

}  // namespace cam

SetupPart setupPart(const Document& document, const CamSetup& setup)
{
    const cam::SetupOutput& out = setup.output;
    const Point3& zero = out.workZero;
    const Point3 low{out.stockMin.x - zero.x, out.stockMin.y - zero.y, out.stockMin.z - zero.z};
    const Point3 high{out.stockMax.x - zero.x, out.stockMax.y - zero.y, out.stockMax.z - zero.z};
    SetupPart part;
    part.model.stock = out.cylinder
                           ? cam::StockGrid::forCylinder((low.x + high.x) / 2.0, (low.y + high.y) / 2.0,
                                                         out.cylinderRadius, low.z, high.z, 0.0)
                           : cam::StockGrid::forBox(low, high, 0.0);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(-zero.x, -zero.y, -zero.z));
    part.toWork = shift * out.frame;
    part.deflection = std::max(0.01, part.model.stock.cell / 4.0);
    for (const std::string& name : definitionTexts(setup.params(), "bodies")) {
        const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed(name));
        if (body == nullptr || body->shape().shape.IsNull()) {
            continue;
        }
        // A copy, so that the body's own faces keep the triangles they are drawn with.
        const bool copied = geometry::withKernelGuard(
            [&] {
                part.bodies.push_back(
                    BRepBuilderAPI_Copy(body->shape().shape, Standard_False, Standard_False).Shape());
                return true;
            },
            [](const std::string&) { return false; });
        if (!copied) {
            part.failed = true;
            break;
        }
    }
    return part;
}

Result<cam::MaterialModel> setupMaterial(const SetupPart& part)
{
    if (part.failed) {
        return Error{kMeshFailed};
    }
    cam::MaterialModel model = part.model;
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(geometry::kKernelStepLimit);
    std::vector<Point3> corners;
    for (const TopoDS_Shape& copy : part.bodies) {
        const bool meshed = geometry::withKernelGuard(
            [&] { return appendCorners(copy, part.toWork, part.deflection, deadline, corners); },
            [](const std::string&) { return false; });
        if (!meshed) {
            return Error{kMeshFailed};
        }
    }
    model.part = cam::topsOverGrid(model.stock, corners);
    return model;
}

Result<cam::MaterialModel> setupMaterial(const Document& document, const CamSetup& setup)
{
    return setupMaterial(setupPart(document, setup));
}

}  // namespace cad
