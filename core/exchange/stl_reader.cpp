// Reading an STL model: the count before anything is built, the kernel's reader, the scaling to
// millimetres and meshToSolid.
#include "core/exchange/stl_reader.h"

#include <algorithm>
#include <cmath>

#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>

#include "core/base/text_utils.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/mesh_to_solid.h"

namespace cad {
namespace {

/// The kernel's reader merges nodes at the same point whatever the angle between their triangles.
constexpr double kNodeMergeAngle = M_PI / 2.0;  // radians
/// meshToSolid's tolerance, in the file's unit.
constexpr double kToleranceInFileUnit = 0.0001;

std::string capMessage(const std::string& shown, std::int64_t count, std::int64_t maxTriangles)
{
    return shown + " has " + std::to_string(count) + " triangles; up to " + std::to_string(maxTriangles) +
           " can be made into a solid. Reduce the mesh first.";
}

}  // namespace

Result<std::vector<ExchangeBody>> readStlFile(const std::string& path, units::Length unit,
                                              std::int64_t maxTriangles, std::chrono::nanoseconds limit)
{
    const auto started = geometry::Deadline::Clock::now();
    const std::string shown = text::excerpt(path);
    if (!isRegularFile(path)) return Error{"No file at " + shown + "."};
    const std::string unreadable = "Couldn't read " + shown + " as STL.";

    // The count decides before the kernel builds anything: a file over the cap is refused at the
    // speed of reading it, and a part that declares more records than it holds never reaches the
    // kernel's reader, which would size its tables by that number.
    const StlTriangleCount count = countStlTriangles(path);
    if (!count.readable || count.triangles == 0) return Error{unreadable};
    if (count.triangles > maxTriangles) return Error{capMessage(shown, count.triangles, maxTriangles)};

    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    const Result<Handle(Poly_Triangulation)> read =
        callTranslator<Handle(Poly_Triangulation)>(unreadable, [&]() -> Result<Handle(Poly_Triangulation)> {
            return RWStl::ReadFile(path.c_str(), kNodeMergeAngle, deadline->Start());
        });
    if (!read) return Error{read.error()};
    if (deadline->passed()) return Error{shown + " took too long to read " + limitText(limit) + "."};
    const Handle(Poly_Triangulation)& mesh = *read;
    if (mesh.IsNull() || mesh->NbTriangles() == 0) return Error{unreadable};
    if (mesh->NbTriangles() > maxTriangles)
        return Error{capMessage(shown, mesh->NbTriangles(), maxTriangles)};

    const double factor = units::toMillimeters(unit);
    std::vector<MeshTriangle> triangles;
    triangles.reserve(static_cast<std::size_t>(mesh->NbTriangles()));
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int nodes[3] = {0, 0, 0};
        mesh->Triangle(i).Get(nodes[0], nodes[1], nodes[2]);
        MeshTriangle corners;
        for (int k = 0; k < 3; ++k)
            corners[static_cast<std::size_t>(k)] = gp_Pnt(mesh->Node(nodes[k]).XYZ() * factor);
        triangles.push_back(corners);
    }

    const auto spent = geometry::Deadline::Clock::now() - started;
    Result<TopoDS_Shape> shape = meshToSolid(triangles, kToleranceInFileUnit * factor,
                                             std::max(limit - spent, std::chrono::nanoseconds(0)));
    if (!shape) return Error{shown + ": " + shape.error()};
    std::vector<ExchangeBody> bodies;
    bodies.push_back({fileStem(path), std::move(shape).value(), {}, {}});
    return bodies;
}

}  // namespace cad
