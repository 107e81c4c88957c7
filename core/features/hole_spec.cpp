// Resolving hole settings: the kind, the drill from a thread size and fit or a plain diameter,
// and the counterbore and countersink sizes taken from the size unless given.
#include "core/features/hole_spec.h"

#include <optional>

#include "core/base/text_utils.h"
#include "core/features/thread_table.h"

namespace cad {
namespace {

/// Minor diameter of an internal thread: D - this factor x P.
constexpr double kInternalMinorFactor = 1.082532;

double givenOr(double given, double fallback)
{
    return given > 0.0 ? given : fallback;
}

}  // namespace

const std::array<HoleLength, 6>& holeLengths()
{
    static const std::array<HoleLength, 6> lengths = {{
        {"diameter", "diameter", &HoleSpec::diameter, true},
        {"depth", "depth", &HoleSpec::depth, false},
        {"counterbore_diameter", "counterboreDiameter", &HoleSpec::counterboreDiameter, true},
        {"counterbore_depth", "counterboreDepth", &HoleSpec::counterboreDepth, true},
        {"countersink_diameter", "countersinkDiameter", &HoleSpec::countersinkDiameter, true},
        {"thread_length", "threadLength", &HoleSpec::threadLength, true},
    }};
    return lengths;
}

Result<ResolvedHole> resolveHoleSpec(const HoleSpec& spec)
{
    ResolvedHole hole;
    if (spec.kind == "simple") {
        hole.kind = HoleKind::Simple;
    } else if (spec.kind == "counterbore") {
        hole.kind = HoleKind::Counterbore;
    } else if (spec.kind == "countersink") {
        hole.kind = HoleKind::Countersink;
    } else {
        return Error{"The hole type must be simple, counterbore or countersink."};
    }

    double counterboreDiameter = 0.0;
    double counterboreDepth = 0.0;
    double countersinkDiameter = 0.0;
    double countersinkAngle = 90.0;
    if (!spec.size.empty()) {
        const std::optional<geometry::ThreadSize> size = geometry::findThreadSize(spec.size);
        if (!size) {
            return Error{"'" + text::excerpt(spec.size) +
                         "' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC, #10-32 UNF)."};
        }
        if (spec.fit == "tapped") {
            hole.threaded = true;
            hole.threadDiameter = size->diameter;
            hole.threadPitch = size->pitch;
            hole.modeled = spec.modeled;
            hole.diameter =
                spec.modeled ? size->diameter - kInternalMinorFactor * size->pitch : size->tapDrill;
        } else if (spec.fit == "close") {
            hole.diameter = size->closeClearance;
        } else if (spec.fit == "normal") {
            hole.diameter = size->normalClearance;
        } else if (spec.fit == "loose") {
            hole.diameter = size->looseClearance;
        } else {
            return Error{"The fit must be tapped, close, normal or loose."};
        }
        counterboreDiameter = size->counterboreDiameter;
        counterboreDepth = size->counterboreDepth;
        countersinkDiameter = size->countersinkDiameter;
        countersinkAngle = size->countersinkAngle;
    } else {
        hole.diameter = spec.diameter;
        if (!(hole.diameter > 0.0)) {
            return Error{"Give a hole diameter, or a thread size such as M6."};
        }
    }

    hole.counterboreDiameter = givenOr(spec.counterboreDiameter, counterboreDiameter);
    hole.counterboreDepth = givenOr(spec.counterboreDepth, counterboreDepth);
    hole.countersinkDiameter = givenOr(spec.countersinkDiameter, countersinkDiameter);
    hole.countersinkAngle = givenOr(spec.countersinkAngle, countersinkAngle);
    if (hole.kind == HoleKind::Counterbore &&
        (!(hole.counterboreDiameter > 0.0) || !(hole.counterboreDepth > 0.0))) {
        return Error{"Give the counterbore's diameter and depth (or a thread size to take them from)."};
    }
    if (hole.kind == HoleKind::Countersink && !(hole.countersinkDiameter > 0.0)) {
        return Error{"Give the countersink's diameter (or a thread size to take it from)."};
    }

    hole.depth = spec.depth;
    hole.through = spec.through;
    hole.tipAngle = spec.tipAngle;
    hole.threadLength = spec.threadLength;
    return hole;
}

}  // namespace cad
