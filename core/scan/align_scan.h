// Placing a scan in the model's axes: from its own features (align_scan) or by hand (move_scan).
// Only the placement changes; the mesh never does, so fits and sketches follow the scan.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/scan/mesh.h"

namespace cad {

class Document;
class ScanObject;

/// What one alignment reference gives, in model coordinates (millimetres).
struct AlignElement {
    enum class Kind { Plane = 0, Axis = 1, Point = 2 };
    Kind kind = Kind::Point;
    /// A point on the plane, a point of the axis, or the point itself.
    gp_Pnt point;
    /// The plane's normal or the axis direction; (0, 0, 1) for a point.
    gp_Dir direction{0.0, 0.0, 1.0};
};

/// The direction a target text names, exactly and case-sensitively: "XY" (0, 0, 1), "XZ"
/// (0, -1, 0), "YZ" (1, 0, 0), "X", "Y", "Z" and "-X", "-Y", "-Z"; nothing for anything else.
std::optional<gp_Dir> parseAlignDirection(std::string_view text);

/// The plane, else the axis, else the point a reference carries; the resolver's message, or
/// "'<text>' isn't a plane, axis or point.".
Result<AlignElement> resolveAlignElement(const Document& document, std::string_view text);

/// The change align_scan applies after the scan's current placement: the primary turned onto its
/// target, the secondary about it, the shift that brings the references through the origin
/// (weighted: origin over primary over secondary), and with `rest` the drop onto the primary's
/// plane. Messages begin "align_scan: " or are the resolver's.
Result<scan::RigidTransform> alignScan(const Document& document, const CommandRecord& record);

/// The change move_scan applies after the scan's current placement: `rotate_x`, `rotate_y`,
/// `rotate_z` degrees about the model's fixed axes through the origin, then `x`, `y`, `z`. A bad
/// value gives the readers' last message.
Result<scan::RigidTransform> moveScan(const CommandRecord& record);

}  // namespace cad
