// The single entry through which sketches are solved: the constraints made to hold, with chosen
// entities held still and optionally one point dragged towards a target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// A point to pull towards a position in sketch coordinates (millimetres).
struct DragTarget {
    Reference point;
    double x = 0.0;
    double y = 0.0;
};

/// What a caller asks of a solve besides the constraints; the default is a plain solve.
struct SolveOptions {
    std::vector<std::string> hold;   ///< names of entities that keep their current values
    std::optional<DragTarget> drag;  ///< a point dragged towards a target
    /// Reuse this thread's solver work buffers from the last solve of the same structure; false
    /// allocates this solve's own (the old way, kept as a baseline to measure against).
    bool reuseBuffers = true;
};

/// The refusal of a sketch whose constraints tie so much geometry together that its step system
/// would take more memory than a sketch may (thousands of constraints on one entity).
inline constexpr const char* kSketchTooLargeMessage =
    "The sketch is too large to solve: too many constraints depend on the same geometry.";

/// Moves the entities until the constraints hold. Projected entities (a non-empty source) and the
/// entities named in `hold` stay where they are; with a drag the point is pulled to its target and
/// the rest follows. Only the geometry of entities that moved changes; on failure nothing changes.
/// A solve without a drag whose result would leave entities invalid that were valid before it (a
/// line folded to a point) is tried again with those entities turned about their centres first,
/// and fails only when every such retry fails too.
Result<void> solve(std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                   const SolveOptions& options = {});

}  // namespace cad::sketch
