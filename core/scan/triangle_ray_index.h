// Finding the triangle of a scan mesh that a ray meets first without trying every triangle: a
// bounding-volume hierarchy over the triangles, built once per mesh (meshes never change once
// made), answering exactly as `pickTriangle` does.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// The ray parameter (in units of the direction's length) where the ray from `origin` along
/// `direction` meets triangle `t` of the mesh in front of the origin; nothing when it misses, runs
/// in the triangle's plane or meets it behind the origin. The test `pickTriangle` makes of each
/// triangle.
std::optional<double> rayTriangleHit(const Mesh& mesh, std::size_t t, const Vec3& origin,
                                     const Vec3& direction);

class TriangleRayIndex {
public:
    /// Indexes the triangles of `mesh`, which must outlive the index and stay unchanged. Triangles
    /// with a corner that is not a finite point are left out (no ray meets them).
    explicit TriangleRayIndex(const Mesh& mesh);

    /// The nearest triangle in front of `origin` along `direction` and the ray parameter of the
    /// hit; the lower index among equal hits; nothing when none is hit. The same answer as
    /// `pickTriangle` over the indexed mesh.
    std::optional<std::pair<std::uint32_t, double>> pick(const Vec3& origin, const Vec3& direction) const;

    /// The number of triangles in the index.
    std::size_t size() const { return order_.size(); }

private:
    struct Node {
        float min[3];
        float max[3];
        /// A leaf's first entry in `order_`, or an inner node's second child (the first follows it).
        std::uint32_t first = 0;
        /// The leaf's triangle count; 0 for an inner node.
        std::uint32_t count = 0;
    };

    const Mesh* mesh_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> order_;
};

}  // namespace cad::scan
