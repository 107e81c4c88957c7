// The one boolean step every feature ends in: a tool joined to, cut from or intersected with the
// body so far, under a time limit, with the faces' names carried onto the result.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/deadline.h"

namespace cad::geometry {

/// How the tool meets the body.
enum class CombineOperation : std::int32_t {
    Join = 0,       ///< the tool added to the body
    Cut = 1,        ///< the tool taken from the body; also any value other than Join and Intersect
    Intersect = 2,  ///< only what the body and the tool share
};

/// How long one kernel run may take before it is abandoned.
inline constexpr std::chrono::nanoseconds kBooleanRunLimit = kKernelStepLimit;

/// The body combined with the tool (join, cut or intersect), faces merged where they lie on one
/// surface and named after the faces they came from (the body's names first). A failed run is
/// retried once with a fuzzy tolerance of 1e-5 mm; each run is abandoned after 30 s. A result the
/// kernel's check rejects, or a join whose pieces only touch at edges or points, is a failure.
/// With a memory (the feature's, for this step), pieces of a face split by the boolean keep their
/// names from one build to the next, and a new piece never takes a name an earlier piece had
/// (see NameMemory); only a result that succeeds is recorded. The inputs are read only; the
/// caller checks that the body has a shape.
Result<NamedShape> combineWithBody(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                                   NameMemory* memory = nullptr);

/// The same with other time limits for the first and the fuzzy run.
Result<NamedShape> combineWithBody(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                                   std::chrono::nanoseconds firstRunLimit,
                                   std::chrono::nanoseconds retryLimit, NameMemory* memory = nullptr);

/// Why a combination failed, for callers that treat failures apart.
enum class CombineFailure {
    None,
    /// The kernel could not combine the shapes, raised an exception, or gave an unusable result.
    Kernel,
    /// Nothing solid is left (a cut that removes the entire body, an intersection of nothing).
    NoSolid,
    /// A run passed its time limit.
    TooLong,
};

/// A combination's result and, when it failed, why.
struct Combination {
    Result<NamedShape> shape;
    CombineFailure failure = CombineFailure::None;
};

/// combineWithBody with the reason of a failure.
Combination combineChecked(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                           std::chrono::nanoseconds firstRunLimit, std::chrono::nanoseconds retryLimit,
                           NameMemory* memory = nullptr);

}  // namespace cad::geometry
