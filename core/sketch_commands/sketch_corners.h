// The geometry of rounding or bevelling a sketch corner where exactly two lines meet: which corner
// a point reference means, and where the trimmed ends and the new arc or line go.
#pragma once

#include <optional>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// Two line ends meeting at one point.
struct Corner {
    Reference first;    ///< a line and its end at the corner ("start" or "end")
    Reference second;   ///< the other line and its end at the corner
    gp_Pnt2d position;  ///< the corner: where the given point reference is (mm)
};

/// Where a rounded or bevelled corner goes.
struct RoundedCorner {
    gp_Pnt2d firstEnd;   ///< the first line's new corner end (mm)
    gp_Pnt2d secondEnd;  ///< the second line's new corner end (mm)
    Geometry geometry;   ///< an Arc (fillet) or a Line (chamfer) from firstEnd to secondEnd
};

/// The corner at the point `reference` names (any point reference): exactly two line ends of two
/// different lines (construction lines too) within 1e-7 mm of it. The named line end, when it is
/// one of them, is `first`; otherwise they come in list order. Nothing for any other point.
std::optional<Corner> findCorner(const Reference& reference, const std::vector<Entity>& entities);

/// Where the lines of `corner` are cut back to and the arc (`fillet`, radius `size`) or bevel line
/// (chamfer: `size` along the first line, `distance2` or else `size` along the second) that joins
/// the cuts; millimetres. Reads the entities only. Errors: "The corner must join two lines.", the
/// in-line message, the zero-size messages, "That radius is too large for these lines (the largest
/// that fits is about <r> mm)." and "That chamfer is longer than the lines it cuts.".
Result<RoundedCorner> roundCorner(const Corner& corner, const std::vector<Entity>& entities, bool fillet,
                                  double size, std::optional<double> distance2);

}  // namespace cad::sketch
