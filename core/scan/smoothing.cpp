// Smoothing without shrinking, facing pieces outwards, turning a mesh inside out, and the
// sentence that reports a repair.
#include <algorithm>
#include <unordered_map>

#include "core/scan/adjacency.h"
#include "core/scan/repair.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

std::uint64_t smoothingEdgeKey(std::uint32_t a, std::uint32_t b)
{
    return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
}

void appendPart(std::string& out, std::uint64_t count, const char* one, const char* many)
{
    if (count == 0) return;
    if (!out.empty()) out += ", ";
    out += std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string RepairSummary::text() const
{
    std::string out;
    appendPart(out, trianglesRemoved, "triangles removed", "triangles removed");
    appendPart(out, pointsRemoved, "points removed", "points removed");
    appendPart(out, holesFilled, "hole filled", "holes filled");
    appendPart(out, trianglesAdded, "triangles added", "triangles added");
    appendPart(out, holesLeftOpen, "hole left open", "holes left open");
    return out.empty() ? "Nothing to change." : out + ".";
}

PointNeighbours pointNeighbours(const Mesh& mesh)
{
    PointNeighbours out;
    const std::size_t n = mesh.vertices.size();
    std::unordered_map<std::uint64_t, std::uint32_t> uses;
    uses.reserve(mesh.triangles.size() * 2);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        pollDeadline(t);
        for (int e = 0; e < 3; ++e)
            ++uses[smoothingEdgeKey(mesh.triangles[t][e], mesh.triangles[t][(e + 1) % 3])];
    }
    out.fixed.assign(n, 0);
    std::vector<std::uint32_t> counts(n, 0);
    for (const auto& [key, count] : uses) {
        const auto a = static_cast<std::uint32_t>(key >> 32);
        const auto b = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        ++counts[a];
        ++counts[b];
        if (count != 2) out.fixed[a] = out.fixed[b] = 1;
    }
    out.offsets.assign(n + 1, 0);
    for (std::size_t v = 0; v < n; ++v) out.offsets[v + 1] = out.offsets[v] + counts[v];
    out.neighbours.resize(out.offsets[n]);
    std::vector<std::uint32_t> fill(out.offsets.begin(), out.offsets.end() - 1);
    for (const auto& [key, count] : uses) {
        const auto a = static_cast<std::uint32_t>(key >> 32);
        const auto b = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
        out.neighbours[fill[a]++] = b;
        out.neighbours[fill[b]++] = a;
    }
    return out;
}

void smoothPass(Mesh& mesh, double weight, const PointNeighbours& neighbours,
                const std::vector<std::uint8_t>& flags, std::vector<Vec3>& scratch)
{
    const std::size_t n = mesh.vertices.size();
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        pollDeadline(i);
        const Vec3 p = toDouble(mesh.vertices[i]);
        scratch[i] = p;
        if (neighbours.fixed[i] != 0) continue;
        Vec3 sum{0.0, 0.0, 0.0};
        std::size_t k = 0;
        for (std::uint32_t e = neighbours.offsets[i]; e < neighbours.offsets[i + 1]; ++e) {
            if (flags[e] == 0) continue;
            sum = plus(sum, toDouble(mesh.vertices[neighbours.neighbours[e]]));
            ++k;
        }
        if (k < 2) continue;
        const Vec3 mean = scaled(sum, 1.0 / static_cast<double>(k));
        scratch[i] = plus(p, scaled(minus(mean, p), weight));
    }
    for (std::size_t i = 0; i < n; ++i) {
        mesh.vertices[i] = {static_cast<float>(scratch[i][0]), static_cast<float>(scratch[i][1]),
                            static_cast<float>(scratch[i][2])};
    }
}

void Mesh::smooth(int iterations, double strength)
{
    if (triangles.empty() || iterations <= 0) return;
    const PointNeighbours around = pointNeighbours(*this);
    const double s = std::clamp(std::isnan(strength) ? 0.0 : strength, 0.0, 1.0);
    computeNormals();
    std::vector<std::uint8_t> flags(around.neighbours.size(), 0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        pollDeadline(i);
        const Vec3 ni = toDouble(normals[i]);
        for (std::uint32_t e = around.offsets[i]; e < around.offsets[i + 1]; ++e) {
            flags[e] = dot(toDouble(normals[around.neighbours[e]]), ni) >= kSmoothingCosine ? 1 : 0;
        }
    }
    const double lambda = 0.25 + 0.5 * s;
    const double mu = -lambda / (1.0 - 0.1 * lambda);
    std::vector<Vec3> scratch(vertices.size());
    for (int pass = 0; pass < iterations; ++pass) {
        smoothPass(*this, lambda, around, flags, scratch);
        smoothPass(*this, mu, around, flags, scratch);
    }
    computeNormals();
}

void Mesh::flipNormals()
{
    for (Triangle& t : triangles) std::swap(t[1], t[2]);
    for (Point3f& n : normals) n = {-n[0], -n[1], -n[2]};
}

RepairSummary fixNormals(Mesh& mesh)
{
    if (mesh.triangles.empty()) return {};
    const Adjacency adjacency = buildAdjacency(mesh);
    const std::size_t count = mesh.triangles.size();
    std::vector<std::uint8_t> visited(count, 0);
    // The adjacency's edge slots follow each triangle's first winding; a turned triangle's slot e
    // is its first slot 2 - e (slot 1 stays).
    std::vector<std::uint8_t> turned(count, 0);
    std::vector<std::uint32_t> stack;
    std::vector<std::uint32_t> piece;
    std::uint64_t steps = 0;
    for (std::size_t seed = 0; seed < count; ++seed) {
        if (visited[seed] != 0) continue;
        piece.clear();
        visited[seed] = 1;
        stack.push_back(static_cast<std::uint32_t>(seed));
        while (!stack.empty()) {
            pollDeadline(steps++);
            const std::uint32_t t = stack.back();
            stack.pop_back();
            piece.push_back(t);
            for (int e = 0; e < 3; ++e) {
                const std::uint32_t u = adjacency.neighbours[t][turned[t] != 0 ? 2 - e : e];
                if (u == noAdjacentTriangle || visited[u] != 0) continue;
                const std::uint32_t c = mesh.triangles[t][e];
                const std::uint32_t d = mesh.triangles[t][(e + 1) % 3];
                Triangle& other = mesh.triangles[u];
                for (int k = 0; k < 3; ++k) {
                    if (other[k] == c && other[(k + 1) % 3] == d) {
                        std::swap(other[1], other[2]);
                        turned[u] = 1;
                        break;
                    }
                }
                visited[u] = 1;
                stack.push_back(u);
            }
        }
        double area = 0.0;
        Vec3 weighted{0.0, 0.0, 0.0};
        for (const std::uint32_t t : piece) {
            const double a = 0.5 * length(mesh.triangleNormal(t));
            area += a;
            weighted = plus(weighted, scaled(mesh.triangleCentroid(t), a));
        }
        if (!(area > 0.0)) continue;
        const Vec3 c = scaled(weighted, 1.0 / area);
        double volume = 0.0;
        double facing = 0.0;
        for (const std::uint32_t t : piece) {
            const Triangle& tri = mesh.triangles[t];
            const Vec3 p0 = minus(toDouble(mesh.vertices[tri[0]]), c);
            const Vec3 p1 = minus(toDouble(mesh.vertices[tri[1]]), c);
            const Vec3 p2 = minus(toDouble(mesh.vertices[tri[2]]), c);
            volume += dot(p0, cross(p1, p2));
            facing += dot(minus(mesh.triangleCentroid(t), c), mesh.triangleNormal(t));
        }
        if (volume < 0.0 || (std::abs(volume) < 1e-12 && facing < 0.0)) {
            for (const std::uint32_t t : piece) std::swap(mesh.triangles[t][1], mesh.triangles[t][2]);
        }
    }
    mesh.computeNormals();
    return {};
}

}  // namespace cad::scan
