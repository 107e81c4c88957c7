// Sphere meshes and clouds, the open-bottomed drilled plate, a bored strip, volumes and STL bytes for the
// repair tests.
#include "tests/scan/repair_fixtures.h"

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/scan/repair.h"
#include "core/scan/vec3.h"
#include "tests/scan/scan_test_support.h"

namespace cad::test {

scan::Mesh uvSphere(const scan::Vec3& centre, double radius, int around, int rings)
{
    scan::Mesh mesh;
    const auto point = [&](double theta, double phi) {
        return scan::Point3f{static_cast<float>(centre[0] + radius * std::sin(theta) * std::cos(phi)),
                             static_cast<float>(centre[1] + radius * std::sin(theta) * std::sin(phi)),
                             static_cast<float>(centre[2] + radius * std::cos(theta))};
    };
    mesh.vertices.push_back(point(0.0, 0.0));
    for (int r = 1; r < rings; ++r) {
        for (int a = 0; a < around; ++a) {
            mesh.vertices.push_back(point(std::numbers::pi * r / rings, 2.0 * std::numbers::pi * a / around));
        }
    }
    mesh.vertices.push_back(point(std::numbers::pi, 0.0));
    const auto at = [&](int ring, int a) {
        return static_cast<std::uint32_t>(1 + (ring - 1) * around + a % around);
    };
    const auto south = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    for (int a = 0; a < around; ++a) {
        mesh.triangles.push_back({0, at(1, a), at(1, a + 1)});
        for (int r = 1; r + 1 < rings; ++r) {
            mesh.triangles.push_back({at(r, a), at(r + 1, a), at(r + 1, a + 1)});
            mesh.triangles.push_back({at(r, a), at(r + 1, a + 1), at(r, a + 1)});
        }
        mesh.triangles.push_back({at(rings - 1, a), south, at(rings - 1, a + 1)});
    }
    mesh.computeNormals();
    return mesh;
}

scan::Mesh sphereCloud(std::size_t count, double radius)
{
    scan::Mesh cloud;
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (std::size_t i = 0; i < count; ++i) {
        const double z = 1.0 - 2.0 * (static_cast<double>(i) + 0.5) / static_cast<double>(count);
        const double r = std::sqrt(1.0 - z * z);
        const double phi = golden * static_cast<double>(i);
        cloud.vertices.push_back({static_cast<float>(radius * r * std::cos(phi)),
                                  static_cast<float>(radius * r * std::sin(phi)),
                                  static_cast<float>(radius * z)});
    }
    return cloud;
}

scan::Mesh drilledPlateOpenBelow()
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 5).Shape();
    for (const double x : {12.0, 28.0}) {
        plate = BRepAlgoAPI_Cut(plate,
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 15, -1), gp::DZ()), 4, 7).Shape())
                    .Shape();
    }
    BRepMesh_IncrementalMesh(plate, 0.05);
    scan::Mesh mesh;
    std::map<std::array<float, 3>, std::uint32_t> corners;
    for (TopExp_Explorer faces(plate, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) continue;
        std::vector<std::uint32_t> nodes(static_cast<std::size_t>(triangulation->NbNodes()) + 1);
        bool bottom = true;
        for (int n = 1; n <= triangulation->NbNodes(); ++n) {
            const gp_Pnt p = triangulation->Node(n).Transformed(location.Transformation());
            const std::array<float, 3> key{static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                           static_cast<float>(p.Z())};
            bottom = bottom && std::abs(p.Z()) < 1e-9;
            const auto [found, added] =
                corners.emplace(key, static_cast<std::uint32_t>(mesh.vertices.size()));
            if (added) mesh.vertices.push_back(key);
            nodes[static_cast<std::size_t>(n)] = found->second;
        }
        if (bottom) continue;
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a = 0;
            int b = 0;
            int c = 0;
            triangulation->Triangle(t).Get(a, b, c);
            if (face.Orientation() == TopAbs_REVERSED) std::swap(b, c);
            mesh.triangles.push_back({nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)],
                                      nodes[static_cast<std::size_t>(c)]});
        }
    }
    mesh.removeUnreferencedVertices();
    mesh.computeNormals();
    return mesh;
}

namespace {

/// A wall of `rows` rows of 0.1 mm standing on the closed outline `outline` (z = 0), one quad
/// per side and row.
void addWall(scan::Mesh& mesh, const std::vector<std::array<double, 2>>& outline, int rows)
{
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const auto n = static_cast<std::uint32_t>(outline.size());
    for (int row = 0; row <= rows; ++row) {
        for (const auto& p : outline) {
            mesh.vertices.push_back(
                {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(0.1 * row)});
        }
    }
    for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(rows); ++row) {
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t a = base + row * n + k;
            const std::uint32_t b = base + row * n + (k + 1) % n;
            mesh.triangles.push_back({a, b, b + n});
            mesh.triangles.push_back({a, b + n, a + n});
        }
    }
}

}  // namespace

BoredStrip stripWithBores(int side, int rows)
{
    std::vector<std::array<double, 2>> strip;
    const double length = 0.1 * side;
    for (int i = 0; i < side; ++i) strip.push_back({0.1 * i, 0.0});
    for (int i = 0; i < 20; ++i) strip.push_back({length, 0.1 * i});
    for (int i = side; i > 0; --i) strip.push_back({0.1 * i, 2.0});
    for (int i = 20; i > 0; --i) strip.push_back({0.0, 0.1 * i});
    BoredStrip out;
    addWall(out.mesh, strip, rows);
    for (int b = 0; b < 10; ++b) {
        std::vector<std::array<double, 2>> bore;
        for (int k = 0; k < 32; ++k) {
            const double a = -2.0 * std::numbers::pi * k / 32.0;
            bore.push_back({length * (b + 0.5) / 10.0 + 0.5 * std::cos(a), 1.0 + 0.5 * std::sin(a)});
        }
        addWall(out.mesh, bore, rows);
    }
    out.mesh.computeNormals();
    const auto loops = scan::boundaryLoops(out.mesh);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].size() != strip.size()) continue;
        (out.mesh.vertices[loops[i][0]][2] == 0.0f ? out.bottom : out.top) = i;
    }
    return out;
}

double signedVolume(const scan::Mesh& mesh)
{
    double sum = 0.0;
    for (const scan::Triangle& t : mesh.triangles) {
        const scan::Vec3 a = scan::toDouble(mesh.vertices[t[0]]);
        const scan::Vec3 b = scan::toDouble(mesh.vertices[t[1]]);
        const scan::Vec3 c = scan::toDouble(mesh.vertices[t[2]]);
        sum += scan::dot(a, scan::cross(b, c));
    }
    return sum / 6.0;
}

std::string stlBytes(const scan::Mesh& mesh)
{
    std::vector<Facet> facets;
    facets.reserve(mesh.triangles.size());
    for (const scan::Triangle& t : mesh.triangles) {
        facets.push_back(Facet{mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]});
    }
    return binaryStl(facets);
}

std::string open3dClosure(const std::filesystem::path& folder, const scan::Mesh& mesh)
{
    const std::filesystem::path path = folder / "closure.stl";
    std::ofstream(path, std::ios::binary) << stlBytes(mesh);
    const ToolRun open3d = runPython(folder, R"(
import sys
import open3d as o3d
mesh = o3d.io.read_triangle_mesh(sys.argv[1])
mesh.merge_close_vertices(1e-6)
print(mesh.is_watertight(), mesh.is_orientable())
)",
                                     {path.string()});
    const std::string last = open3d.output.substr(open3d.output.rfind('\n', open3d.output.size() - 2) + 1);
    return last == "True True\n" ? "True True" : open3d.output;
}

}  // namespace cad::test
