// Chains of lines and arcs that meet end to end: the whole outline through one curve, and chosen
// curves put in order of travel, each with the direction the chain runs through it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/sketch/entity.h"

namespace cad::sketch {

/// One curve of a chain. A chain is a list of links in order of travel: each link's oriented end
/// meets the next link's oriented start.
struct ChainLink {
    std::string name;       ///< a line's or an arc's name
    bool reversed = false;  ///< the chain runs through the curve from its end to its start

    bool operator==(const ChainLink&) const = default;
};

/// A chosen run of curves in order of travel, and whether its two ends meet.
struct OrderedChain {
    std::vector<ChainLink> links;
    bool closed = false;
};

/// The two end points of a line or arc in the order of travel (swapped when reversed); (0, 0)
/// twice for any other entity or none.
std::pair<gp_Pnt2d, gp_Pnt2d> linkEnds(const Entity* entity, bool reversed);

/// The names of the chain through the named curve, in order of travel: from it, the walk goes on
/// through every end met by exactly one other line or arc (end points closer than 1e-6 mm) of the
/// same construction flag and not projected, first forward, then backward, and stops at a dead
/// end, a fork, or back at a curve already in the chain. The name alone when it names no line or
/// arc.
std::vector<std::string> connectedChain(const std::vector<Entity>& entities, const std::string& name);

/// The chosen lines and arcs as one chain: grown from the first name at its end, then at its
/// start, each time through the first chosen curve (in the order given) with an end there.
/// Nothing when a name is not a line or arc or the curves do not form one connected run; a name
/// given twice is two links.
std::optional<OrderedChain> orderChain(const std::vector<Entity>& entities,
                                       const std::vector<std::string>& names);

}  // namespace cad::sketch
