// The surface of a kernel shape as a scan mesh, for measuring scans against bodies.
#include <algorithm>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshData_Status.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "core/base/kernel_error.h"
#include "core/scan/deviation_object.h"

namespace cad::scan {
namespace {

void appendFace(const TopoDS_Face& face, Mesh& mesh)
{
    TopLoc_Location location;
    const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) return;
    const gp_Trsf& moved = location.Transformation();
    const auto offset = static_cast<std::uint32_t>(mesh.vertices.size());
    for (Standard_Integer i = 1; i <= triangulation->NbNodes(); ++i) {
        const gp_Pnt p = triangulation->Node(i).Transformed(moved);
        mesh.vertices.push_back(
            {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    }
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    for (Standard_Integer i = 1; i <= triangulation->NbTriangles(); ++i) {
        Standard_Integer a = 0;
        Standard_Integer b = 0;
        Standard_Integer c = 0;
        triangulation->Triangle(i).Get(a, b, c);
        const auto at = [offset](Standard_Integer node) {
            return offset + static_cast<std::uint32_t>(node - 1);
        };
        mesh.triangles.push_back(reversed ? Triangle{at(a), at(c), at(b)} : Triangle{at(a), at(b), at(c)});
    }
}

bool everyFaceMeshed(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        if (BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location).IsNull()) return false;
    }
    return true;
}

}  // namespace

Result<Mesh> shapeToMesh(const TopoDS_Shape& shape, double deflection, std::chrono::nanoseconds limit)
{
    if (shape.IsNull()) return Mesh{};
    const std::string failed = "Its body couldn't be meshed.";
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    Result<Mesh> meshed = geometry::withKernelGuard(
        [&]() -> Result<Mesh> {
            // The faces' plane triangulation by the faster of the kernel's two Delaunay builders;
            // where it fails on a face, the whole shape again by the other. Both refine to the
            // same deflection.
            for (const IMeshTools_MeshAlgoType algorithm :
                 {IMeshTools_MeshAlgoType_Delabella, IMeshTools_MeshAlgoType_Watson}) {
                // The body's own faces keep the triangles they are drawn with.
                const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape, Standard_False, Standard_False).Shape();
                IMeshTools_Parameters parameters;
                parameters.MeshAlgo = algorithm;
                parameters.Deflection = deflection;
                parameters.Angle = 0.2;
                parameters.Relative = Standard_False;
                parameters.InParallel = Standard_True;
                const BRepMesh_IncrementalMesh mesher(copy, parameters, deadline->Start());
                if (deadline->passed()) return Error{failed};
                if (algorithm != IMeshTools_MeshAlgoType_Watson &&
                    ((mesher.GetStatusFlags() & IMeshData_Failure) != 0 || !everyFaceMeshed(copy))) {
                    continue;
                }
                Mesh mesh;
                for (TopExp_Explorer faces(copy, TopAbs_FACE); faces.More(); faces.Next()) {
                    appendFace(TopoDS::Face(faces.Current()), mesh);
                }
                return mesh;
            }
            return Error{failed};
        },
        [&](const std::string&) -> Result<Mesh> { return Error{failed}; });
    if (!meshed) return meshed;
    Mesh& mesh = meshed.value();
    mesh.weldVertices(std::max(1e-9 * mesh.bounds().diagonal(), 1e-7));
    mesh.normals.clear();
    return meshed;
}

}  // namespace cad::scan
