// Where a contour's leads and links may go without cutting the part, and what a control that
// offsets the tool itself makes of a path: the material a pass keeps clear of, lead placement and
// shortening, and the check of a compensated loop.
#pragma once

#include <optional>
#include <vector>

#include "core/cam/ring.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/wall_index.h"

namespace cad::cam {

/// The unit direction from `a` to `b`; (1, 0) when they lie within 1e-12 mm.
Point2 unitFrom(Point2 a, Point2 b);

/// The part's material one contour pass keeps clear of, as walls and an open side. Moved, never
/// copied: the crossing tests keep pointers to the walls.
struct ContourMaterial {
    RingList walls;          ///< the picked loop and its islands (inside), or every picked loop (outside)
    bool openInside = true;  ///< the tool works inside the loop and outside its islands, else outside all
    double clearance = 0.0;  ///< the least distance from the walls for the tool's centre, mm
    WallIndex index;
    std::vector<RingBands> bands;  ///< one per wall

    ContourMaterial() = default;
    ContourMaterial(ContourMaterial&&) = default;
    ContourMaterial& operator=(ContourMaterial&&) = default;
    ContourMaterial(const ContourMaterial&) = delete;
    ContourMaterial& operator=(const ContourMaterial&) = delete;

    /// True when `point` lies on the open side.
    bool open(Point2 point) const;
    /// True when the polyline keeps at least `clearance` from every wall (and so stays on the
    /// side it starts on).
    bool keepsClearOfWalls(const Polyline& points) const;
    /// True when the polyline starts on the open side and keeps clear of the walls.
    bool keepsClear(const Polyline& points) const;
};

/// The material of a pass: `walls` with the open side, `clearance` mm from them.
ContourMaterial contourMaterial(RingList walls, bool openInside, double clearance);

/// A lead's size, mm: the quarter arc's radius and the straight lead's length.
struct LeadSizes {
    double radius = 0.0;
    double length = 0.0;

    bool operator==(const LeadSizes&) const = default;
};

/// How the leads of one pass are fitted.
struct LeadRules {
    const ContourMaterial* material = nullptr;  ///< null: leads are kept as asked, unchecked
    bool climb = true;
    bool control = false;     ///< the path lies on the wall and the control offsets the tool's radius
    double toolRadius = 0.0;  ///< mm
    double minLength = 0.0;   ///< the shortest straight lead (the control's move to switch compensation)
};

/// A loop started where its leads fit, with the leads it gets.
struct LeadPlacement {
    Ring loop;  ///< rotated to start at the lead's point (a vertex added when that lies on an edge)
    LeadSizes sizes;
};

/// The loop started at its vertex nearest `near` when the leads asked for fit there (in and out),
/// else at the place nearest `near` where they do, else with both leads shortened until they fit
/// somewhere. Nothing when no lead the rules allow fits anywhere.
std::optional<LeadPlacement> placeLeads(const Ring& loop, Point2 near, LeadSizes wanted,
                                        const LeadRules& rules);

/// The lead-out at `end`, where the path arrived along the unit `direction`: as asked when it
/// fits, else shortened; nothing when no lead the rules allow fits.
std::optional<LeadSizes> fitLeadOut(Point2 end, Point2 direction, LeadSizes wanted, const LeadRules& rules);

/// True when a straight move at depth from `from` to `to` keeps clear of the material.
bool linkFits(Point2 from, Point2 to, const LeadRules& rules);

/// Where a control that offsets the tool by its radius to the open side of the closed `loop` (the
/// left when climbing) would stop on a corner it can't reach or run the tool into the material: a
/// point of the loop near the trouble, or nothing when it follows the loop cleanly.
std::optional<Point2> controlTrouble(const Ring& loop, const LeadRules& rules);

}  // namespace cad::cam
