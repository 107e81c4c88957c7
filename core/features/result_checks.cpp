// Checks of boolean results at once, or held by the thread's deferred checks to run beside the
// next step's boolean.
#include "core/features/result_checks.h"

#include <optional>
#include <string>
#include <vector>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"

namespace cad::geometry {
namespace {

/// The faces of `shape` the check looks at; none when the kernel faults listing them.
std::optional<std::vector<FaceToCheck>> facesOf(const TopoDS_Shape& shape, const TopoDS_Shape& checkedBefore)
{
    return withKernelGuard([&] { return std::optional(changedFaces(shape, checkedBefore)); },
                           [](const std::string&) { return std::optional<std::vector<FaceToCheck>>(); });
}

}  // namespace

Validity checkResult(const TopoDS_Shape& shape, const Deadline& deadline, const TopoDS_Shape& checkedBefore)
{
    if (shape.IsNull()) return checkValidity(shape, deadline);
    if (DeferredChecks* later = DeferredChecks::innermost()) {
        // Checked beside the next boolean, which only reads the two shapes, like the check.
        later->hold([shape, checkedBefore, end = deadline.end()] {
            const Handle(Deadline) left = new Deadline(end - Deadline::Clock::now());
            const std::optional<std::vector<FaceToCheck>> faces = facesOf(shape, checkedBefore);
            return faces && checkValidity(shape, *left, *faces) == Validity::Valid;
        });
        return Validity::Valid;
    }
    const std::optional<std::vector<FaceToCheck>> faces = facesOf(shape, checkedBefore);
    if (!faces) return Validity::Invalid;  // kernel faults count as invalid, as in the check
    return checkValidity(shape, deadline, *faces);
}

}  // namespace cad::geometry
