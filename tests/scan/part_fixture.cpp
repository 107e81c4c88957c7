// A kernel part tessellated into a scan mesh, with the face each triangle came from.
#include <map>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "tests/scan/fit_fixtures.h"

namespace cad::test {

namespace {

TopoDS_Shape drilledBlock()
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 20).Shape();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 20, -1), gp::DZ()), 5, 22).Shape();
    TopoDS_Shape part = BRepAlgoAPI_Cut(block, drill).Shape();
    BRepFilletAPI_MakeChamfer chamfer(part);
    for (TopExp_Explorer edges(part, TopAbs_EDGE); edges.More(); edges.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(edges.Current()));
        if (curve.GetType() == GeomAbs_Circle && curve.Value(curve.FirstParameter()).Z() > 19.9) {
            chamfer.Add(3.0, TopoDS::Edge(edges.Current()));
        }
    }
    part = chamfer.Shape();
    const TopoDS_Shape cap = BRepPrimAPI_MakeSphere(gp_Pnt(42, 20, 14), 12).Shape();
    return BRepAlgoAPI_Fuse(part, cap).Shape();
}

scan::FitKind kindOf(const TopoDS_Face& face)
{
    switch (BRepAdaptor_Surface(face).GetType()) {
        case GeomAbs_Plane:
            return scan::FitKind::Plane;
        case GeomAbs_Cylinder:
            return scan::FitKind::Cylinder;
        case GeomAbs_Cone:
            return scan::FitKind::Cone;
        case GeomAbs_Sphere:
            return scan::FitKind::Sphere;
        default:
            return scan::FitKind::Freeform;
    }
}

// Splits every edge longer than `maxEdge` at its middle, in rounds, each triangle into two,
// three or four by how many of its edges split; the face of a triangle goes to its parts.
void refine(TessellatedPart& part, double maxEdge)
{
    scan::Mesh& mesh = part.mesh;
    const auto edgeLength = [&mesh](std::uint32_t a, std::uint32_t b) {
        const scan::Point3f& p = mesh.vertices[a];
        const scan::Point3f& q = mesh.vertices[b];
        return std::hypot(double{p[0]} - q[0], double{p[1]} - q[1], double{p[2]} - q[2]);
    };
    while (true) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        for (const scan::Triangle& tri : mesh.triangles) {
            for (int e = 0; e < 3; ++e) {
                const std::uint32_t a = tri[e];
                const std::uint32_t b = tri[(e + 1) % 3];
                const auto key = std::minmax(a, b);
                if (middles.count(key) != 0 || edgeLength(a, b) <= maxEdge) continue;
                const scan::Point3f& p = mesh.vertices[a];
                const scan::Point3f& q = mesh.vertices[b];
                middles[key] = static_cast<std::uint32_t>(mesh.vertices.size());
                mesh.vertices.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
            }
        }
        if (middles.empty()) break;
        std::vector<scan::Triangle> triangles;
        std::vector<int> faces;
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            scan::Triangle v = mesh.triangles[t];
            const auto middle = [&](int e) {
                const auto found = middles.find(std::minmax(v[e], v[(e + 1) % 3]));
                return found == middles.end() ? std::optional<std::uint32_t>() : found->second;
            };
            // Turn the corners so that the split edges come first.
            int split = 0;
            for (int e = 0; e < 3; ++e) split += middle(e) ? 1 : 0;
            for (int turn = 0; turn < 3; ++turn) {
                const bool first = middle(0).has_value();
                const bool second = middle(1).has_value();
                if ((split == 1 && first) || (split == 2 && first && second) || split == 0 || split == 3)
                    break;
                v = {v[1], v[2], v[0]};
            }
            std::vector<scan::Triangle> parts;
            if (split == 0) {
                parts = {v};
            } else if (split == 1) {
                const std::uint32_t m = *middle(0);
                parts = {{v[0], m, v[2]}, {m, v[1], v[2]}};
            } else if (split == 2) {
                const std::uint32_t m0 = *middle(0);
                const std::uint32_t m1 = *middle(1);
                parts = {{m0, v[1], m1}, {v[0], m0, m1}, {v[0], m1, v[2]}};
            } else {
                const std::uint32_t m0 = *middle(0);
                const std::uint32_t m1 = *middle(1);
                const std::uint32_t m2 = *middle(2);
                parts = {{v[0], m0, m2}, {m0, v[1], m1}, {m2, m1, v[2]}, {m0, m1, m2}};
            }
            for (const scan::Triangle& piece : parts) {
                triangles.push_back(piece);
                faces.push_back(part.faceOf[t]);
            }
        }
        mesh.triangles = std::move(triangles);
        part.faceOf = std::move(faces);
    }
}

}  // namespace

TessellatedPart drilledBlockWithCap(double maxEdge)
{
    const TopoDS_Shape shape = drilledBlock();
    BRepMesh_IncrementalMesh(shape, 0.05);
    TessellatedPart part;
    std::map<std::array<float, 3>, std::uint32_t> corners;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) continue;
        const int index = static_cast<int>(part.faceKind.size());
        part.faceKind.push_back(kindOf(face));
        std::vector<std::uint32_t> nodes(static_cast<std::size_t>(triangulation->NbNodes()) + 1);
        for (int n = 1; n <= triangulation->NbNodes(); ++n) {
            const gp_Pnt p = triangulation->Node(n).Transformed(location.Transformation());
            const std::array<float, 3> key{static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                           static_cast<float>(p.Z())};
            const auto [at, added] =
                corners.emplace(key, static_cast<std::uint32_t>(part.mesh.vertices.size()));
            if (added) part.mesh.vertices.push_back(key);
            nodes[static_cast<std::size_t>(n)] = at->second;
        }
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a = 0;
            int b = 0;
            int c = 0;
            triangulation->Triangle(t).Get(a, b, c);
            if (face.Orientation() == TopAbs_REVERSED) std::swap(b, c);
            const scan::Triangle tri{nodes[static_cast<std::size_t>(a)], nodes[static_cast<std::size_t>(b)],
                                     nodes[static_cast<std::size_t>(c)]};
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
            part.mesh.triangles.push_back(tri);
            part.faceOf.push_back(index);
        }
    }
    refine(part, maxEdge);
    part.mesh.computeNormals();
    return part;
}

}  // namespace cad::test
