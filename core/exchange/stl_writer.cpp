// STL export: one compound of the bodies, scaled and meshed, its triangles written as STL through a
// temporary file.
#include "core/exchange/stl_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Trsf.hxx>

#include "core/base/atomic_file.h"
#include "core/base/text_utils.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/stl_records.h"

namespace cad {
namespace {

/// The smallest linear deflection the mesher is given, in the file's unit.
constexpr double kSmallestDeflection = 0.0001;
/// The binary header's text of a model file.
constexpr std::string_view kModelTitle = "STL Exported by OpenCASCADE [www.opencascade.com]";

}  // namespace

std::string meshedShapeStlBytes(const TopoDS_Shape& shape, bool binary)
{
    std::vector<gp_Pnt> nodes;
    std::vector<std::array<std::size_t, 3>> triangles;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
        if (mesh.IsNull()) continue;
        const std::size_t offset = nodes.size();
        const gp_Trsf placement = location.Transformation();
        for (int i = 1; i <= mesh->NbNodes(); ++i) {
            gp_Pnt node = mesh->Node(i);
            if (!location.IsIdentity()) node.Transform(placement);
            nodes.push_back(node);
        }
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= mesh->NbTriangles(); ++i) {
            int corner[3] = {0, 0, 0};
            mesh->Triangle(i).Get(corner[0], corner[1], corner[2]);
            if (reversed) std::swap(corner[1], corner[2]);
            triangles.push_back({offset + static_cast<std::size_t>(corner[0] - 1),
                                 offset + static_cast<std::size_t>(corner[1] - 1),
                                 offset + static_cast<std::size_t>(corner[2] - 1)});
        }
    }
    if (triangles.empty()) return {};
    const auto facetAt = [&](std::size_t t) {
        const gp_Pnt& a = nodes[triangles[t][0]];
        const gp_Pnt& b = nodes[triangles[t][1]];
        const gp_Pnt& c = nodes[triangles[t][2]];
        gp_Vec normal = gp_Vec(a, b).Crossed(gp_Vec(a, c));
        if (normal.SquareMagnitude() > gp::Resolution()) {
            normal.Normalize();
        } else {
            normal.SetCoord(0.0, 0.0, 0.0);
        }
        StlFacet facet;
        facet.normal = {normal.X(), normal.Y(), normal.Z()};
        facet.corners = {{{a.X(), a.Y(), a.Z()}, {b.X(), b.Y(), b.Z()}, {c.X(), c.Y(), c.Z()}}};
        return facet;
    };
    return stlFileBytes(triangles.size(), facetAt, {binary, binary ? kModelTitle : std::string_view()});
}

Result<bool> writeStlFile(const std::vector<ExchangeBody>& bodies, const std::string& path,
                          const StlExportOptions& options, std::chrono::nanoseconds limit)
{
    if (bodies.empty()) return Error{"Nothing to export."};
    const std::string notMeshed = "The shapes couldn't be meshed.";
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    const double scale = 1.0 / units::toMillimeters(options.unit);

    // The mesh goes on a copy: the bodies' own faces keep the triangles they are drawn with.
    const Result<TopoDS_Shape> meshed =
        callTranslator<TopoDS_Shape>(notMeshed, [&]() -> Result<TopoDS_Shape> {
            BRep_Builder builder;
            TopoDS_Compound compound;
            builder.MakeCompound(compound);
            for (const ExchangeBody& body : bodies) {
                if (!body.shape.IsNull()) builder.Add(compound, body.shape);
            }
            TopoDS_Shape shape;
            if (std::abs(scale - 1.0) > 1e-12) {
                gp_Trsf scaling;
                scaling.SetScale(gp_Pnt(0.0, 0.0, 0.0), scale);
                shape = BRepBuilderAPI_Transform(compound, scaling, Standard_True).Shape();
            } else {
                shape = BRepBuilderAPI_Copy(compound, Standard_False, Standard_False).Shape();
            }
            IMeshTools_Parameters parameters;
            parameters.Deflection = std::max(scale * options.deflection, kSmallestDeflection);
            parameters.Angle = options.angularDeflection;
            parameters.Relative = Standard_False;
            parameters.InParallel = Standard_True;
            const BRepMesh_IncrementalMesh mesher(shape, parameters, deadline->Start());
            if (deadline->passed()) {
                return Error{"Meshing the shapes took too long " + limitText(limit) +
                             "; give a larger deflection."};
            }
            if (!mesher.IsDone()) return Error{notMeshed};
            return shape;
        });
    if (!meshed) return Error{meshed.error()};

    const std::string failure = "Couldn't write " + text::excerpt(path) + ".";
    const Result<std::string> bytes = callTranslator<std::string>(
        notMeshed, [&]() -> Result<std::string> { return meshedShapeStlBytes(*meshed, options.binary); });
    if (!bytes) return Error{bytes.error()};
    // A shape without a single triangle makes no file.
    if (bytes->empty() || !isUsablePath(path) ||
        writeFileAtomically(std::filesystem::path(path), *bytes) != AtomicWriteStatus::Written) {
        return Error{failure};
    }
    return true;
}

}  // namespace cad
