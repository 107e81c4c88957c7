// Flat caps over holes: each chosen hole closed by one face in its best-fitting plane, with the
// holes that lie inside it in that plane kept open as openings, triangulated by the kernel's
// constrained Delaunay triangulation (ear clipping after bridging where that fails).
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include <BRepMesh_DataStructureOfDelaun.hxx>
#include <BRepMesh_Delaun.hxx>
#include <BRepMesh_Edge.hxx>
#include <BRepMesh_Triangle.hxx>
#include <BRepMesh_Vertex.hxx>
#include <BRepMesh_VertexTool.hxx>
#include <Eigen/Eigenvalues>
#include <NCollection_IncAllocator.hxx>
#include <Standard_Failure.hxx>

#include "core/scan/repair.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

using Uv = std::array<double, 2>;

double crossAt(const Uv& o, const Uv& a, const Uv& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

/// The plane of a hole: centre, unit normal and in-plane axes.
struct CapFrame {
    Vec3 centre{0.0, 0.0, 0.0};
    Vec3 normal{0.0, 0.0, 0.0};
    Vec3 e1{0.0, 0.0, 0.0};
    Vec3 e2{0.0, 0.0, 0.0};

    Uv map(const Vec3& p) const
    {
        const Vec3 d = minus(p, centre);
        return {dot(e1, d), dot(e2, d)};
    }
    double offset(const Vec3& p) const { return std::abs(dot(normal, minus(p, centre))); }
};

CapFrame frameOf(const Mesh& mesh, const std::vector<std::uint32_t>& loop)
{
    CapFrame frame;
    Vec3 sum{0.0, 0.0, 0.0};
    for (const std::uint32_t v : loop) sum = plus(sum, toDouble(mesh.vertices[v]));
    frame.centre = scaled(sum, 1.0 / static_cast<double>(loop.size()));
    Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
    for (const std::uint32_t v : loop) {
        const Vec3 d = minus(toDouble(mesh.vertices[v]), frame.centre);
        const Eigen::Vector3d e(d[0], d[1], d[2]);
        scatter += e * e.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
    const Eigen::Vector3d smallest = solver.eigenvectors().col(0);
    frame.normal = unitOrZero({smallest.x(), smallest.y(), smallest.z()});
    const Vec3 axis = std::abs(frame.normal[0]) > 0.9 ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
    frame.e1 = unitOrZero(cross(axis, frame.normal));
    frame.e2 = cross(frame.normal, frame.e1);
    return frame;
}

double perimeter(const Mesh& mesh, const std::vector<std::uint32_t>& loop)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        sum += length(
            minus(toDouble(mesh.vertices[loop[(k + 1) % loop.size()]]), toDouble(mesh.vertices[loop[k]])));
    }
    return sum;
}

std::vector<Uv> shapeOf(const std::vector<std::uint32_t>& polygon, const PositionMap& positions)
{
    std::vector<Uv> out;
    out.reserve(polygon.size());
    for (const std::uint32_t v : polygon) out.push_back(positions.at(v));
    return out;
}

/// Whether the direction from W[k] to `m` points into the polygon's interior at corner k (the
/// outline runs counter-clockwise).
bool opensTowards(const std::vector<Uv>& at, std::size_t k, const Uv& m)
{
    const std::size_t size = at.size();
    const Uv& corner = at[k];
    const Uv& next = at[(k + 1) % size];
    const Uv& prev = at[(k + size - 1) % size];
    const double toPrev = crossAt(corner, m, prev);
    const double fromNext = crossAt(corner, next, m);
    if (crossAt(corner, next, prev) >= 0.0) return fromNext >= 0.0 && toPrev >= 0.0;
    return fromNext >= 0.0 || toPrev >= 0.0;
}

/// A vertex that earlier bridges put into the outline twice is joined at the copy whose corner
/// opens towards `m`; joining at the other copy would lay triangles over one another.
std::size_t bestCopy(const std::vector<std::uint32_t>& w, const std::vector<Uv>& at, std::size_t chosen,
                     const Uv& m)
{
    if (opensTowards(at, chosen, m)) return chosen;
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (k != chosen && w[k] == w[chosen] && opensTowards(at, k, m)) return k;
    }
    return chosen;
}

/// Bridges `opening` into the working outline; false when no outline edge lies to its right.
bool bridge(std::vector<std::uint32_t>& w, std::vector<Uv>& at, const std::vector<std::uint32_t>& opening,
            const PositionMap& positions)
{
    std::size_t m = 0;
    const std::vector<Uv> o = shapeOf(opening, positions);
    if (o.size() >= 2) {
        for (std::size_t k = 1; k < o.size(); ++k) {
            if (o[k][0] > o[m][0]) m = k;
        }
    }
    const Uv mPoint = o.empty() ? Uv{0.0, 0.0} : o[m];
    const std::size_t size = w.size();
    double bestT = 0.0;
    std::size_t edge = size;
    for (std::size_t i = 0; i < size; ++i) {
        const Uv& a = at[i];
        const Uv& b = at[(i + 1) % size];
        if ((mPoint[1] < a[1]) == (mPoint[1] < b[1])) continue;
        const double t = a[0] + (mPoint[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
        if (t >= mPoint[0] && (edge == size || t < bestT)) {
            bestT = t;
            edge = i;
        }
    }
    if (edge == size || o.empty()) return false;
    std::size_t p = at[(edge + 1) % size][0] >= at[edge][0] ? (edge + 1) % size : edge;
    const Uv hit{bestT, mPoint[1]};
    const Uv pPoint = at[p];
    double bestAngle = 0.0;
    bool replaced = false;
    std::size_t chosen = p;
    for (std::size_t j = 0; j < size; ++j) {
        if (j == p || w[j] == w[p]) continue;
        const Uv& prev = at[(j + size - 1) % size];
        const Uv& next = at[(j + 1) % size];
        if (crossAt(prev, at[j], next) > 0.0) continue;
        const double c1 = crossAt(mPoint, hit, at[j]);
        const double c2 = crossAt(hit, pPoint, at[j]);
        const double c3 = crossAt(pPoint, mPoint, at[j]);
        if (!((c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0))) continue;
        const double angle = std::atan2(std::abs(at[j][1] - mPoint[1]), at[j][0] - mPoint[0]);
        if (!replaced || angle < bestAngle) {
            bestAngle = angle;
            chosen = j;
            replaced = true;
        }
    }
    p = bestCopy(w, at, chosen, mPoint);
    std::vector<std::uint32_t> spliced(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(p) + 1);
    std::vector<Uv> splicedAt(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(p) + 1);
    for (std::size_t k = 0; k <= opening.size(); ++k) {
        spliced.push_back(opening[(m + k) % opening.size()]);
        splicedAt.push_back(o[(m + k) % opening.size()]);
    }
    spliced.push_back(w[p]);
    splicedAt.push_back(at[p]);
    spliced.insert(spliced.end(), w.begin() + static_cast<std::ptrdiff_t>(p) + 1, w.end());
    splicedAt.insert(splicedAt.end(), at.begin() + static_cast<std::ptrdiff_t>(p) + 1, at.end());
    w = std::move(spliced);
    at = std::move(splicedAt);
    return true;
}

bool strictlyInside(const Uv& a, const Uv& b, const Uv& c, const Uv& p)
{
    return crossAt(a, b, p) > 0.0 && crossAt(b, c, p) > 0.0 && crossAt(c, a, p) > 0.0;
}

}  // namespace

bool pointInPolygon(double x, double y, const std::vector<std::array<double, 2>>& polygon)
{
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& pi = polygon[i];
        const auto& pj = polygon[i == 0 ? n - 1 : i - 1];
        if ((y < pi[1]) != (y < pj[1]) && x < (y - pi[1]) * (pj[0] - pi[0]) / (pj[1] - pi[1]) + pi[0])
            inside = !inside;
    }
    return inside;
}

double polygonArea(const std::vector<std::uint32_t>& polygon, const PositionMap& positions)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const Uv& a = positions.at(polygon[k]);
        const Uv& b = positions.at(polygon[(k + 1) % polygon.size()]);
        sum += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * sum;
}

namespace {

/// Ear clipping of the outline less the openings, each opening bridged into the outline first.
std::vector<Triangle> earClipping(const std::vector<std::uint32_t>& outline,
                                  const std::vector<std::vector<std::uint32_t>>& openings,
                                  const PositionMap& positions)
{
    std::vector<std::uint32_t> w = outline;
    std::vector<Uv> at = shapeOf(outline, positions);
    auto greatestU = [&](const std::vector<std::uint32_t>& o) {
        double best = -1e300;
        for (const std::uint32_t v : o) best = std::max(best, positions.at(v)[0]);
        return best;
    };
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < openings.size(); ++i) order.emplace_back(greatestU(openings[i]), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& entry : order) bridge(w, at, openings[entry.second], positions);

    std::vector<Triangle> out;
    std::size_t count = w.size();
    if (count < 3) return out;
    if (count == 3) {
        out.push_back({w[2], w[0], w[1]});
    } else {
        std::vector<std::size_t> next(count);
        std::vector<std::size_t> prev(count);
        for (std::size_t i = 0; i < count; ++i) {
            next[i] = (i + 1) % count;
            prev[i] = (i + count - 1) % count;
        }
        std::size_t x = 0;
        std::size_t failures = 0;
        std::uint64_t steps = 0;
        while (true) {
            pollDeadline(steps++);
            const std::size_t p = prev[x];
            const std::size_t q = next[x];
            bool ear = crossAt(at[p], at[x], at[q]) > 1e-12;
            if (ear) {
                const double minU = std::min({at[p][0], at[x][0], at[q][0]});
                const double maxU = std::max({at[p][0], at[x][0], at[q][0]});
                const double minV = std::min({at[p][1], at[x][1], at[q][1]});
                const double maxV = std::max({at[p][1], at[x][1], at[q][1]});
                for (std::size_t r = next[q]; r != p; r = next[r]) {
                    if (w[r] == w[p] || w[r] == w[x] || w[r] == w[q]) continue;
                    const Uv& pt = at[r];
                    if (pt[0] <= minU || pt[0] >= maxU || pt[1] <= minV || pt[1] >= maxV) continue;
                    if (strictlyInside(at[p], at[x], at[q], pt)) {
                        ear = false;
                        break;
                    }
                }
            }
            if (ear || failures > count) {
                out.push_back({w[p], w[x], w[q]});
                next[p] = q;
                prev[q] = p;
                --count;
                failures = 0;
            } else {
                ++failures;
            }
            if (count > 3) {
                x = q;
                continue;
            }
            out.push_back({w[prev[q]], w[q], w[next[q]]});
            break;
        }
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Triangle& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }),
              out.end());
    return out;
}

double signedArea(const Triangle& t, const PositionMap& positions)
{
    return 0.5 * crossAt(positions.at(t[0]), positions.at(t[1]), positions.at(t[2]));
}

/// The constrained Delaunay triangulation of the outline less the openings, every triangle
/// counter-clockwise; nothing when the kernel cannot make one that covers the region exactly
/// once (rings that cross or touch).
std::optional<std::vector<Triangle>> constrainedTriangles(
    const std::vector<std::uint32_t>& outline, const std::vector<std::vector<std::uint32_t>>& openings,
    const PositionMap& positions)
{
    std::vector<const std::vector<std::uint32_t>*> rings{&outline};
    double region = polygonArea(outline, positions);
    std::size_t count = outline.size();
    for (const auto& opening : openings) {
        if (opening.size() < 3) continue;
        rings.push_back(&opening);
        region += polygonArea(opening, positions);
        count += opening.size();
    }
    double low[2] = {1e300, 1e300};
    double high[2] = {-1e300, -1e300};
    for (const auto* ring : rings) {
        for (const std::uint32_t v : *ring) {
            const Uv& p = positions.at(v);
            for (int k = 0; k < 2; ++k) {
                low[k] = std::min(low[k], p[k]);
                high[k] = std::max(high[k], p[k]);
            }
        }
    }
    const double extent = std::max(high[0] - low[0], high[1] - low[1]);
    if (!(extent > 0.0) || !(region > 0.0)) return std::nullopt;
    try {
        Handle(NCollection_IncAllocator) allocator =
            new NCollection_IncAllocator(IMeshData::MEMORY_BLOCK_SIZE_HUGE);
        Handle(BRepMesh_DataStructureOfDelaun) data =
            new BRepMesh_DataStructureOfDelaun(allocator, static_cast<Standard_Integer>(count));
        // Nodes closer than this are one node; cells of the node filter hold a few nodes each.
        const double tolerance = 1e-9 * extent;
        data->Data()->SetCellSize(std::max(extent / std::sqrt(static_cast<double>(count)), 1e3 * tolerance));
        data->Data()->SetTolerance(tolerance);
        std::vector<std::uint32_t> numberOf(1, 0);
        IMeshData::VectorOfInteger nodes(static_cast<Standard_Integer>(count), allocator);
        for (const auto* ring : rings) {
            std::vector<Standard_Integer> ids;
            ids.reserve(ring->size());
            for (const std::uint32_t v : *ring) {
                const Uv& p = positions.at(v);
                const Standard_Integer id =
                    data->AddNode(BRepMesh_Vertex(gp_XY(p[0], p[1]), 0, BRepMesh_Frontier));
                if (static_cast<std::size_t>(id) >= numberOf.size()) {
                    numberOf.resize(static_cast<std::size_t>(id) + 1, 0);
                    numberOf[static_cast<std::size_t>(id)] = v;
                    nodes.Append(id);
                }
                ids.push_back(id);
            }
            // The region lies to the left of every ring: the outline runs counter-clockwise and
            // the openings clockwise.
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const Standard_Integer a = ids[k];
                const Standard_Integer b = ids[(k + 1) % ids.size()];
                if (a != b) data->AddLink(BRepMesh_Edge(a, b, BRepMesh_Frontier));
            }
        }
        const BRepMesh_Delaun triangulation(data, nodes);
        std::vector<Triangle> out;
        double covered = 0.0;
        for (IMeshData::IteratorOfMapOfInteger it(data->ElementsOfDomain()); it.More(); it.Next()) {
            Standard_Integer corner[3];
            data->ElementNodes(data->GetElement(it.Key()), corner);
            Triangle t{};
            for (int c = 0; c < 3; ++c) {
                const auto id = static_cast<std::size_t>(corner[c]);
                if (id == 0 || id >= numberOf.size()) return std::nullopt;
                t[c] = numberOf[id];
            }
            const double area = signedArea(t, positions);
            if (area < 0.0) std::swap(t[1], t[2]);
            covered += std::abs(area);
            out.push_back(t);
        }
        // Exactly the region, once: a gap or a triangle laid over another changes the sum.
        if (!(std::abs(covered - region) <= 1e-7 * region)) return std::nullopt;
        return out;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<Triangle> triangulatePolygon(const std::vector<std::uint32_t>& outline,
                                         const std::vector<std::vector<std::uint32_t>>& openings,
                                         const PositionMap& positions)
{
    if (outline.size() < 3) return {};
    if (std::optional<std::vector<Triangle>> triangles = constrainedTriangles(outline, openings, positions)) {
        return std::move(*triangles);
    }
    return earClipping(outline, openings, positions);
}

RepairSummary fillHolesFlat(Mesh& mesh, const std::vector<std::uint64_t>& holeNumbers)
{
    RepairSummary summary;
    if (mesh.triangles.empty()) return summary;
    const std::vector<std::vector<std::uint32_t>> holes = boundaryLoops(mesh);
    const double s = mesh.typicalSpacing();
    std::set<std::pair<std::uint32_t, std::uint32_t>> borderEdges;
    for (const auto& loop : holes) {
        for (std::size_t k = 0; k < loop.size(); ++k)
            borderEdges.emplace(loop[k], loop[(k + 1) % loop.size()]);
    }
    std::vector<std::size_t> wanted;
    for (const std::uint64_t number : holeNumbers) {
        if (number < holes.size() && std::find(wanted.begin(), wanted.end(), number) == wanted.end()) {
            wanted.push_back(static_cast<std::size_t>(number));
        }
    }
    std::vector<double> perimeters(holes.size());
    for (std::size_t h = 0; h < holes.size(); ++h) perimeters[h] = perimeter(mesh, holes[h]);
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](std::size_t a, std::size_t b) { return perimeters[a] > perimeters[b]; });
    std::vector<std::uint8_t> consumed(holes.size(), 0);
    std::vector<Triangle> caps;
    for (const std::size_t h : wanted) {
        stopPastDeadline();
        if (consumed[h] != 0) continue;
        const std::vector<std::uint32_t>& loop = holes[h];
        const CapFrame frame = frameOf(mesh, loop);
        double flatness = 0.0;
        for (const std::uint32_t v : loop)
            flatness = std::max(flatness, frame.offset(toDouble(mesh.vertices[v])));
        const double tolerance = std::max({3.0 * s, 2.0 * flatness, 0.002 * perimeters[h]});
        PositionMap positions;
        std::vector<Uv> outlineShape;
        for (const std::uint32_t v : loop) {
            const Uv uv = frame.map(toDouble(mesh.vertices[v]));
            positions[v] = uv;
            outlineShape.push_back(uv);
        }
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            if (i == h) continue;
            const bool inPlane = std::all_of(holes[i].begin(), holes[i].end(), [&](std::uint32_t v) {
                return frame.offset(toDouble(mesh.vertices[v])) <= tolerance;
            });
            if (!inPlane) continue;
            const Uv first = frame.map(toDouble(mesh.vertices[holes[i][0]]));
            if (pointInPolygon(first[0], first[1], outlineShape)) candidates.push_back(i);
        }
        std::vector<std::vector<Uv>> candidateShapes;
        for (const std::size_t i : candidates) {
            std::vector<Uv> shape;
            for (const std::uint32_t v : holes[i]) {
                const Uv uv = frame.map(toDouble(mesh.vertices[v]));
                positions[v] = uv;
                shape.push_back(uv);
            }
            candidateShapes.push_back(std::move(shape));
        }
        std::vector<std::vector<std::uint32_t>> openings;
        std::vector<std::size_t> used;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const Uv& first = candidateShapes[c][0];
            bool island = false;
            for (std::size_t o = 0; o < candidates.size() && !island; ++o) {
                island = o != c && pointInPolygon(first[0], first[1], candidateShapes[o]);
            }
            if (island) continue;
            openings.push_back(holes[candidates[c]]);
            used.push_back(candidates[c]);
        }
        std::vector<std::uint32_t> outline = loop;
        if (polygonArea(outline, positions) < 0.0) std::reverse(outline.begin(), outline.end());
        for (auto& opening : openings) {
            if (polygonArea(opening, positions) > 0.0) std::reverse(opening.begin(), opening.end());
        }
        std::vector<Triangle> cap = triangulatePolygon(outline, openings, positions);
        if (cap.empty()) continue;
        for (const std::size_t i : used) consumed[i] = 1;
        const bool against = std::any_of(cap.begin(), cap.end(), [&](const Triangle& t) {
            return borderEdges.count({t[0], t[1]}) != 0 || borderEdges.count({t[1], t[2]}) != 0 ||
                   borderEdges.count({t[2], t[0]}) != 0;
        });
        if (against) {
            for (Triangle& t : cap) std::swap(t[1], t[2]);
        }
        consumed[h] = 1;
        ++summary.holesFilled;
        caps.insert(caps.end(), cap.begin(), cap.end());
    }
    summary.holesLeftOpen = holes.size() - summary.holesFilled;
    const std::size_t before = mesh.triangles.size();
    mesh.triangles.insert(mesh.triangles.end(), caps.begin(), caps.end());
    if (!caps.empty()) {
        // Caps are split to about the scan's own size, but to no more than about 2,000,000
        // triangles of that size: splitting long thin triangles at their longest edges makes
        // several times more, and a big opening in a finely scanned part must not exhaust memory.
        double capArea = 0.0;
        for (std::size_t t = before; t < mesh.triangles.size(); ++t)
            capArea += 0.5 * length(mesh.triangleNormal(t));
        const double size = std::max(1.5 * s, std::sqrt(capArea / (0.43 * 2e6)));
        refine(mesh, size, before);
    }
    summary.trianglesAdded = mesh.triangles.size() - before;
    mesh.computeNormals();
    return summary;
}

}  // namespace cad::scan
