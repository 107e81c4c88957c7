// Holes and bosses milled along helices: boring to size ring by ring, thread milling in radial
// passes, and the helix of arcs both are made of.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// Appends a helix about (`centreX`, `centreY`) starting from the end of the toolpath's last move
/// ((0, 0, 0) without one), at that point's radius: `turns` turns, z changing by `zPerTurn` mm per
/// turn, as arcs of at most half a turn, the last one shorter when the turns are not a multiple of a
/// half. `feed` in mm/min. No turns (0 or less) append nothing.
void helixArcs(Toolpath& toolpath, double centreX, double centreY, double turns, double zPerTurn,
               bool counterClockwise, double feed, MoveRole role);

/// A hole's diameter in refusals: the first six characters of twice `radius` in fixed notation
/// ("6.0000", "20.000").
std::string diameterText(double radius);

struct MaterialBefore;

/// Bores each hole (or turns each boss) to size: rings from the middle out (holes) or from the
/// outside in (bosses), each reached by a helix down to the bottom and finished by a full circle.
/// The path tolerance is not used. With `material`, a helix starts the feed height above the stock
/// the earlier operations leave over the hole where that stands above the hole's top, and the
/// rapids keep above the stock and the part (keepRapidsAboveMaterial).
Result<Toolpath> bore(const Tool& tool, const BoreOptions& options, const Heights& heights,
                      const Feeds& feeds, const Linking& linking, double tolerance,
                      const MaterialBefore* material = nullptr);

/// Mills each thread along a helix of the thread's pitch, entered and left along half-circle leads,
/// in radial passes that reach the full thread depth on the last. The path tolerance is not used.
/// With `material`, the rapids keep above the stock the earlier operations leave and the part.
Result<Toolpath> threadMill(const Tool& tool, const ThreadMillOptions& options, const Heights& heights,
                            const Feeds& feeds, double tolerance, const MaterialBefore* material = nullptr);

}  // namespace cad::cam
