// The plain records that operation evaluation fills and hands to a strategy's toolpath generator:
// heights, feeds, linking, resolved cutting data, one option record per strategy, and the holes
// of drilling, boring and thread milling. Each default constructor sets exactly the defaults that
// apply when the operation's definition leaves a value out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cam/ring.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// Heights: absolute z values in the setup's work coordinates, millimetres.
struct Heights {
    double clearance = 25.0;  ///< safe height for rapids anywhere over the part
    double retract = 5.0;     ///< height for rapids between cuts
    double feedHeight = 2.0;  ///< height at which feeding starts
    double top = 0.0;         ///< top of the material to cut
    double bottom = -5.0;     ///< lowest height to cut to
};

/// Feed rates, millimetres per minute.
struct Feeds {
    double feed = 0.0;         ///< cutting feed
    double plungeFeed = 0.0;   ///< straight-down feed
    double rampFeed = 0.0;     ///< feed of ramps and helices
    double leadInFeed = 0.0;   ///< feed of lead-in moves
    double leadOutFeed = 0.0;  ///< feed of lead-out moves
};

/// How passes are entered and joined.
struct Linking {
    double leadRadius = 0.0;   ///< radius of the arcs onto and off the wall, mm
    double rampAngle = 2.0;    ///< descent angle of ramps and helices, degrees
    double helixRadius = 0.0;  ///< radius of entry helices, mm; 0 leaves it to the generator
    bool stayDown = true;      ///< link at depth where it is safe instead of retracting
};

/// A tool's cutting preset resolved on the setup's machine.
struct CuttingData {
    double rpm = 0.0;          ///< spindle speed, revolutions per minute
    double feed = 0.0;         ///< cutting feed, mm/min
    double plungeFeed = 0.0;   ///< mm/min
    double rampFeed = 0.0;     ///< mm/min
    double leadInFeed = 0.0;   ///< mm/min
    double leadOutFeed = 0.0;  ///< mm/min
    double retractFeed = 0.0;  ///< mm/min (not used by evaluation)
    double stepover = 0.0;     ///< the preset's stepover, mm
    double stepdown = 0.0;     ///< the preset's stepdown, mm
    Coolant coolant = Coolant::Off;
    std::int32_t spindleRange = 0;   ///< index of the machine's spindle range that holds `rpm`
    std::vector<std::string> notes;  ///< remarks made while resolving
};

/// Facing pass patterns ("zigzag", "one_way", "spiral").
enum class FacingPattern : std::int32_t { Zigzag = 0, OneWay = 1, Spiral = 2 };

/// How a pocket's tool enters the material ("helix", "ramp", "plunge").
enum class EntryKind : std::int32_t { Helix = 0, Ramp = 1, Plunge = 2 };

/// Which side of an outline the tool runs ("outside", "inside", "on").
enum class CutSide : std::int32_t { Outside = 0, Inside = 1, On = 2 };

/// Who offsets the tool from the wall ("computer", "control", "wear").
enum class CompensationMode : std::int32_t { Computer = 0, Control = 1, Wear = 2 };

/// The option words, compared exactly; none for any other word.
std::optional<FacingPattern> facingPatternFromWord(std::string_view word);
std::optional<EntryKind> entryKindFromWord(std::string_view word);
std::optional<CutSide> cutSideFromWord(std::string_view word);
std::optional<CompensationMode> compensationModeFromWord(std::string_view word);
/// "drill", "dwell", "peck", "chip_break", "tap", "bore", "bore_dwell".
std::optional<CycleKind> cycleKindFromWord(std::string_view word);

/// Strategy "facing". Lengths in mm, angles in degrees.
struct FacingOptions {
    RingList boundary;  ///< the area to face: the stock's outline
    FacingPattern pattern = FacingPattern::Spiral;
    double stepover = 0.0;   ///< across between passes; 0 leaves it to the generator
    double stepdown = 0.0;   ///< down per pass; 0 leaves it to the generator
    double pastEdge = -1.0;  ///< tool centre past the stock's edge; negative leaves it to the generator
    double angle = 0.0;      ///< zigzag and one-way pass direction from X, degrees
    bool climb = true;
    bool fromCenter = false;     ///< spiral: start in the middle and work out
    double cornerRadius = -1.0;  ///< spiral: smallest corner radius; negative leaves it to the generator
};

/// Strategy "pocket". Lengths in mm.
struct PocketOptions {
    RingList boundaries;          ///< the floors' and regions' loops (outer loops and holes together)
    double stepover = 0.0;        ///< across between rings; 0 leaves it to the generator
    double stepdown = 0.0;        ///< down per level; 0 leaves it to the generator
    double allowance = 0.0;       ///< stock left on the walls
    double floorAllowance = 0.0;  ///< stock left on the floor
    bool climb = true;
    EntryKind entry = EntryKind::Helix;
    bool finishWalls = true;    ///< a last pass around the walls at full depth
    double restDiameter = 0.0;  ///< rest machining: diameter of the tool that cut before; 0 for none
};

/// Strategy "adaptive". Lengths in mm.
struct AdaptiveOptions {
    RingList boundaries;
    double optimalLoad = 0.0;  ///< new material across the tool's path; 0 leaves it to the generator
    double stepdown = 0.0;
    double allowance = 0.0;
    double floorAllowance = 0.0;
    bool climb = true;
};

/// Strategy "contour". Lengths in mm.
struct ContourOptions {
    RingList loops;                ///< closed outlines to follow
    std::vector<Polyline> chains;  ///< open curves to follow
    CutSide side = CutSide::Outside;
    double stepdown = 0.0;
    double allowance = 0.0;
    double finishStock = 0.0;  ///< roughing leaves this much more, then finishing passes take it
    std::int32_t finishPasses = 1;
    bool springPass = false;
    bool rampEntry = false;   ///< ramp down along the wall (true) or plunge (false)
    double leadLength = 0.0;  ///< straight lead onto and off the wall
    CompensationMode compensation = CompensationMode::Computer;
    bool climb = true;
    std::int32_t tabs = 0;      ///< holding tabs on the last passes
    double tabSpacing = 0.0;    ///< one tab every this far around each loop (instead of a count)
    double tabWidth = 5.0;      ///< tab length along the wall
    double tabHeight = 1.5;     ///< tab height above the bottom
    bool triangleTabs = false;  ///< tabs ramp up and down (true) or are square steps (false)
    /// Material standing inside the loops (the inner loops of picked faces): inside contours keep
    /// the tool clear of it, going round what stands closer to the wall than the tool fits.
    RingList islands;
};

/// Strategy "chamfer". Lengths in mm.
struct ChamferOptions {
    RingList loops;
    std::vector<Polyline> chains;
    RingList innerLoops;  ///< the inner loops (holes) of picked faces
    /// Edges of the picked faces' loops where a wall rises from the face: never chamfered.
    std::vector<Polyline> risingEdges;
    CutSide side = CutSide::Outside;
    double chamferWidth = 0.5;  ///< width across the top face
    double tipOffset = 0.2;     ///< how far the tool's point goes below the chamfer
    double stepdown = 0.0;
    bool climb = true;
};

/// Strategy "trace". Lengths in mm.
struct TraceOptions {
    RingList loops;
    std::vector<Polyline> chains;
    double stepdown = 0.0;
    bool ramp = true;        ///< reach each depth along the curve at the ramp angle
    double lineWidth = 0.0;  ///< pointed tool: the groove's width at the top; 0 for none
    bool climb = true;
};

/// Strategy "vcarve". Lengths in mm.
struct VCarveOptions {
    RingList boundaries;
    double maxDepth = 0.0;  ///< no deeper than this; 0: as deep as the shape is wide
    double stepover = 0.0;
    bool climb = true;
};

/// One hole to drill, work coordinates, mm.
struct DrillHole {
    double x = 0.0;
    double y = 0.0;
    double top = 0.0;       ///< height of the hole's top
    double bottom = -10.0;  ///< height of the hole's bottom
    double diameter = 0.0;  ///< 0 for a point
};

/// Strategy "drilling". Lengths in mm, times in seconds, feeds in mm/min.
struct DrillingOptions {
    std::vector<DrillHole> holes;  ///< their top and bottom already final
    CycleKind cycle = CycleKind::Drill;
    double peck = 0.0;
    double dwell = 0.0;
    bool fullDiameter = false;  ///< drill deeper by the point's length
    double spotDiameter = 0.0;  ///< drill as deep as makes this diameter at the top
    double peckDecrease = 0.0;
    double minPeck = 0.0;
    double breakthroughDepth = 0.0;
    double breakthroughFeed = 0.0;
};

/// One hole or boss to bore or thread, work coordinates, mm. Note the order: radius third.
struct HelixHole {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

/// Strategy "bore". Lengths in mm.
struct BoreOptions {
    std::vector<HelixHole> holes;
    bool outside = false;     ///< machine around a boss instead of inside a hole
    double pitch = 0.0;       ///< down per helix turn; 0 leaves it to the generator
    double stepover = 0.0;    ///< distance between rings
    std::int32_t passes = 1;  ///< outside: number of rings
    double allowance = 0.0;   ///< stock left on the wall
    bool springPass = false;
    bool climb = true;
};

/// Strategy "thread_mill". Lengths in mm.
struct ThreadMillOptions {
    std::vector<HelixHole> holes;  ///< radius = half the thread's major diameter
    bool inside = true;            ///< thread inside a hole (true) or on a boss (false)
    double pitch = 0.0;
    bool rightHand = true;
    std::int32_t passes = 1;   ///< radial passes
    double threadDepth = 0.0;  ///< across; 0 leaves it to the generator
    bool springPass = false;
    bool climb = true;
};

}  // namespace cad::cam
