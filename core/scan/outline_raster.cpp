// The outline a scan casts on a plane: its triangles projected and filled into a byte raster,
// small gaps closed, and the raster's edges traced by marching squares into closed loops.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/scan/plane_section.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

/// The covered cells, row by row; cell (i, j) covers x0 + j c .. x0 + (j + 1) c, and so on in y.
struct Raster {
    std::size_t width = 0;
    std::size_t height = 0;
    double x0 = 0.0;
    double y0 = 0.0;
    double cell = 1.0;
    std::vector<std::uint8_t> cells;

    std::uint8_t& at(std::size_t row, std::size_t column) { return cells[row * width + column]; }
    std::uint8_t at(std::size_t row, std::size_t column) const { return cells[row * width + column]; }

    /// trunc((value - start) / cell) held to 0 .. count - 1.
    std::size_t index(double value, double start, std::size_t count) const
    {
        const double q = std::trunc((value - start) / cell);
        if (!(q > 0.0)) return 0;
        return std::min(static_cast<std::size_t>(std::min(q, 1e15)), count - 1);
    }
    std::size_t rowOf(double y) const { return index(y, y0, height); }
    std::size_t columnOf(double x) const { return index(x, x0, width); }
};

double edgeValue(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b)
{
    return (p[1] - a[1]) * (b[0] - a[0]) - (p[0] - a[0]) * (b[1] - a[1]);
}

void fillTriangle(Raster& raster, const PlanePoint& a, const PlanePoint& b, const PlanePoint& c)
{
    for (const PlanePoint* p : {&a, &b, &c}) raster.at(raster.rowOf((*p)[1]), raster.columnOf((*p)[0])) = 1;
    if (std::abs(edgeValue(c, a, b)) < 1e-18) return;
    const std::size_t rowLow = raster.rowOf(std::min({a[1], b[1], c[1]}));
    const std::size_t rowHigh = raster.rowOf(std::max({a[1], b[1], c[1]}));
    const std::size_t columnLow = raster.columnOf(std::min({a[0], b[0], c[0]}));
    const std::size_t columnHigh = raster.columnOf(std::max({a[0], b[0], c[0]}));
    for (std::size_t i = rowLow; i <= rowHigh; ++i) {
        const double y = raster.y0 + (static_cast<double>(i) + 0.5) * raster.cell;
        for (std::size_t j = columnLow; j <= columnHigh; ++j) {
            const PlanePoint centre{raster.x0 + (static_cast<double>(j) + 0.5) * raster.cell, y};
            const double e0 = edgeValue(centre, a, b);
            const double e1 = edgeValue(centre, b, c);
            const double e2 = edgeValue(centre, c, a);
            if ((e0 >= 0.0 && e1 >= 0.0 && e2 >= 0.0) || (e0 <= 0.0 && e1 <= 0.0 && e2 <= 0.0))
                raster.at(i, j) = 1;
        }
    }
}

/// One dilation then one erosion with the four edge neighbours, the outer ring left as it is.
void closeGaps(Raster& raster)
{
    const std::size_t w = raster.width;
    const std::size_t h = raster.height;
    if (w < 3 || h < 3) return;
    std::vector<std::uint8_t> dilated(raster.cells.size(), 0);
    const std::uint8_t* g = raster.cells.data();
    for (std::size_t i = 1; i + 1 < h; ++i) {
        for (std::size_t j = 1; j + 1 < w; ++j) {
            const std::size_t k = i * w + j;
            dilated[k] = (g[k] | g[k - 1] | g[k + 1] | g[k - w] | g[k + w]) != 0 ? 1 : 0;
        }
    }
    const std::uint8_t* d = dilated.data();
    for (std::size_t i = 1; i + 1 < h; ++i) {
        for (std::size_t j = 1; j + 1 < w; ++j) {
            const std::size_t k = i * w + j;
            raster.cells[k] = (d[k] & d[k - 1] & d[k + 1] & d[k - w] & d[k + w]) != 0 ? 1 : 0;
        }
    }
}

/// Marching-squares segments between links, and the segments ending on each link.
struct Contours {
    std::vector<std::array<std::uint64_t, 2>> segments;
    std::unordered_map<std::uint64_t, std::array<std::uint32_t, 2>> ends;
    /// Links on more than two segments never occur on a raster; kept for safety all the same.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> moreEnds;

    void add(std::uint64_t from, std::uint64_t to)
    {
        const auto s = static_cast<std::uint32_t>(segments.size());
        segments.push_back({from, to});
        for (const std::uint64_t link : {from, to}) {
            auto [entry, added] = ends.try_emplace(link, std::array<std::uint32_t, 2>{s, kNone});
            if (added) continue;
            if (entry->second[1] == kNone) {
                entry->second[1] = s;
            } else {
                moreEnds[link].push_back(s);
            }
        }
    }

    std::uint32_t takeSegment(std::uint64_t link, std::vector<char>& visited) const
    {
        const auto found = ends.find(link);
        if (found == ends.end()) return kNone;
        for (const std::uint32_t s : found->second) {
            if (s != kNone && !visited[s]) {
                visited[s] = 1;
                return s;
            }
        }
        if (const auto extra = moreEnds.find(link); extra != moreEnds.end()) {
            for (const std::uint32_t s : extra->second) {
                if (!visited[s]) {
                    visited[s] = 1;
                    return s;
                }
            }
        }
        return kNone;
    }
};

Contours traceContours(const Raster& raster)
{
    Contours contours;
    const std::uint64_t w = raster.width;
    for (std::size_t m = 0; m + 1 < raster.height; ++m) {
        for (std::size_t j = 0; j + 1 < raster.width; ++j) {
            const int code = raster.at(m, j) + 2 * raster.at(m, j + 1) + 4 * raster.at(m + 1, j + 1) +
                             8 * raster.at(m + 1, j);
            if (code == 0 || code == 15) continue;
            const std::uint64_t bottom = 2 * (m * w + j);
            const std::uint64_t left = 2 * (m * w + j) + 1;
            const std::uint64_t right = 2 * (m * w + j + 1) + 1;
            const std::uint64_t top = 2 * ((m + 1) * w + j);
            switch (code) {
                case 1:
                case 14:
                    contours.add(left, bottom);
                    break;
                case 2:
                case 13:
                    contours.add(bottom, right);
                    break;
                case 3:
                case 12:
                    contours.add(left, right);
                    break;
                case 4:
                case 11:
                    contours.add(right, top);
                    break;
                case 5:
                    contours.add(left, bottom);
                    contours.add(right, top);
                    break;
                case 6:
                case 9:
                    contours.add(bottom, top);
                    break;
                case 7:
                case 8:
                    contours.add(left, top);
                    break;
                case 10:
                    contours.add(bottom, right);
                    contours.add(top, left);
                    break;
                default:
                    break;
            }
        }
    }
    return contours;
}

PlanePoint linkPoint(const Raster& raster, std::uint64_t link)
{
    const std::uint64_t node = link / 2;
    const auto row = static_cast<double>(node / raster.width);
    const auto column = static_cast<double>(node % raster.width);
    if (link % 2 == 0)
        return {raster.x0 + (column + 1.0) * raster.cell, raster.y0 + (row + 0.5) * raster.cell};
    return {raster.x0 + (column + 0.5) * raster.cell, raster.y0 + (row + 1.0) * raster.cell};
}

}  // namespace

std::vector<std::vector<PlanePoint>> outlineOnPlane(const Mesh& mesh, const RigidTransform& placement,
                                                    const Vec3& origin, const Vec3& xDirection,
                                                    const Vec3& yDirection, double cellSize)
{
    std::vector<std::vector<PlanePoint>> loops;
    if (mesh.triangles.empty()) return loops;
    std::vector<PlanePoint> projected(mesh.vertices.size());
    double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const Vec3 w = minus(placement.apply(toDouble(mesh.vertices[v])), origin);
        const PlanePoint p{dot(w, xDirection), dot(w, yDirection)};
        projected[v] = p;
        minU = std::min(minU, p[0]);
        maxU = std::max(maxU, p[0]);
        minV = std::min(minV, p[1]);
        maxV = std::max(maxV, p[1]);
    }
    const double rangeU = maxU - minU;
    const double rangeV = maxV - minV;
    const double extent = std::max(rangeU, rangeV);
    if (!(extent > 0.0) || !std::isfinite(extent)) return loops;
    double cell = cellSize;
    if (!(cell > 0.0)) cell = std::max(extent / 4000.0, 0.5 * mesh.typicalSpacing());
    cell = std::max(extent / 6000.0, cell);

    Raster raster;
    raster.cell = cell;
    raster.width = static_cast<std::size_t>(std::ceil(rangeU / cell)) + 4;
    raster.height = static_cast<std::size_t>(std::ceil(rangeV / cell)) + 4;
    raster.x0 = minU - 2.0 * cell;
    raster.y0 = minV - 2.0 * cell;
    raster.cells.assign(raster.width * raster.height, 0);
    for (const Triangle& t : mesh.triangles)
        fillTriangle(raster, projected[t[0]], projected[t[1]], projected[t[2]]);
    closeGaps(raster);

    const Contours contours = traceContours(raster);
    std::vector<char> visited(contours.segments.size(), 0);
    std::vector<std::uint64_t> chain;
    for (std::uint32_t first = 0; first < contours.segments.size(); ++first) {
        if (visited[first]) continue;
        visited[first] = 1;
        chain.assign(contours.segments[first].begin(), contours.segments[first].end());
        for (;;) {
            const std::uint64_t last = chain.back();
            const std::uint32_t s = contours.takeSegment(last, visited);
            if (s == kNone) break;
            const auto& ends = contours.segments[s];
            const std::uint64_t next = ends[0] == last ? ends[1] : ends[0];
            if (next == chain.front()) break;
            chain.push_back(next);
        }
        if (chain.size() < 4) continue;
        std::vector<PlanePoint> loop;
        loop.reserve(chain.size());
        for (const std::uint64_t link : chain) loop.push_back(linkPoint(raster, link));
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace cad::scan
