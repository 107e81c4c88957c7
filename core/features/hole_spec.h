// The settings of a hole feature as the commands and project files give them, and their
// resolution against the thread table into the concrete sizes of the hole to cut.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/document/keyed_expressions.h"

namespace cad {

/// A hole feature's settings: a plain record, copied by value. Lengths in millimetres, angles
/// in degrees; a value of 0 for a counterbore or countersink size means "from the thread size".
struct HoleSpec {
    /// The sketch whose points get holes.
    std::string sketch;
    /// Names of the sketch's points or circles to drill; empty: every drawn point, else every
    /// drawn circle.
    std::vector<std::string> points;
    /// Drill along the sketch's normal instead of against it.
    bool flip = false;
    /// "simple", "counterbore" or "countersink".
    std::string kind = "simple";
    /// A thread designation ("M6", "1/4-20 UNC"); empty: use `diameter`.
    std::string size;
    /// "tapped", "close", "normal" or "loose"; only read with a size.
    std::string fit = "tapped";
    /// Drill diameter when there is no size.
    double diameter = 0.0;
    /// Depth of the full diameter from the sketch plane; ignored when `through`.
    double depth = 10.0;
    bool through = false;
    /// Included angle of the drill point; 0 or less: a flat bottom.
    double tipAngle = 118.0;
    double counterboreDiameter = 0.0;
    double counterboreDepth = 0.0;
    double countersinkDiameter = 0.0;
    /// Included angle; 0: from the size, else 90.
    double countersinkAngle = 0.0;
    /// Length of a tapped hole's thread; 0: the whole hole.
    double threadLength = 0.0;
    /// A tapped hole gets a real thread instead of a cosmetic one.
    bool modeled = false;
    /// The expressions that drive the lengths, by their keys in holeLengths().
    KeyedExpressions expressions{};

    bool operator==(const HoleSpec&) const = default;
};

/// A length of the hole settings that an expression can drive.
struct HoleLength {
    /// The command argument ("counterbore_diameter").
    std::string_view argument;
    /// The key in project files and among the expressions ("counterboreDiameter").
    std::string_view key;
    double HoleSpec::*field;
    /// Whether a value below 0 is refused (0 then means "none" or "from the size").
    bool notNegative;
};

/// The lengths of the hole settings in argument order: diameter, depth, counterbore diameter and
/// depth, countersink diameter, thread length.
const std::array<HoleLength, 6>& holeLengths();

/// The hole's profile kind.
enum class HoleKind : std::int32_t {
    Simple = 0,
    Counterbore = 1,
    Countersink = 2,
};

/// The sizes of the hole to cut, every default filled in. Millimetres and degrees.
struct ResolvedHole {
    HoleKind kind = HoleKind::Simple;
    /// Drill diameter: the tap drill, a clearance, the thread's minor diameter (modelled) or
    /// the given diameter.
    double diameter = 0.0;
    double depth = 0.0;
    bool through = false;
    double tipAngle = 0.0;
    double counterboreDiameter = 0.0;
    double counterboreDepth = 0.0;
    double countersinkDiameter = 0.0;
    double countersinkAngle = 90.0;
    /// A tapped hole of a known size.
    bool threaded = false;
    double threadDiameter = 0.0;  ///< 0 when not threaded
    double threadPitch = 0.0;     ///< 0 when not threaded
    double threadLength = 0.0;
    /// Threaded, and the settings ask for a modelled thread.
    bool modeled = false;

    bool operator==(const ResolvedHole&) const = default;
};

/// The hole the settings describe, or the first of these messages: an unknown kind, an unknown
/// size, an unknown fit, no diameter, a counterbore or a countersink without its sizes. Reads the
/// settings and the thread table only; sizes and angles of the geometry itself are checked when
/// the holes are cut.
Result<ResolvedHole> resolveHoleSpec(const HoleSpec& spec);

}  // namespace cad
