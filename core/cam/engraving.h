// Work with pointed tools and along curves: chamfering edges, tracing curves (engraving a groove of
// a given width), and V-carving regions by offset rings at the depth the bit's cone reaches.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

struct MaterialBefore;

/// Bevels the picked outlines with the tool's cone: a contour run at the depth that cuts a chamfer
/// `chamferWidth` mm wide, then one on the inner loops with the side turned over. The tool never
/// runs along `risingEdges`. With `material`, it runs only where its cone and body keep off the part
/// beyond the chamfer's own band (see chamferStretches): what it leaves out is noted in `notes`
/// (when given), and nothing left to cut is refused; its rapids keep above the stock the earlier
/// operations leave and the part (keepRapidsAboveMaterial).
Result<Toolpath> chamfer(const Tool& tool, const ChamferOptions& options, const Heights& heights,
                         const Feeds& feeds, const Linking& linking, double tolerance,
                         const MaterialBefore* material = nullptr, std::vector<std::string>* notes = nullptr);

/// Follows the curves exactly at depth levels down to the bottom (or, with a line width, to the
/// depth at which the tool's cone is that wide), ramping along them when asked. With `material`
/// its rapids keep above the stock and the part.
Result<Toolpath> trace(const Tool& tool, const TraceOptions& options, const Heights& heights,
                       const Feeds& feeds, const Linking& linking, double tolerance,
                       const MaterialBefore* material = nullptr);

/// Carves the region with a V-bit along inward offset rings, each at the depth at which the cone
/// touches the outline, no deeper than `maxDepth` when that is above 0. With `material` its rapids
/// keep above the stock and the part.
Result<Toolpath> vcarve(const Tool& tool, const VCarveOptions& options, const Heights& heights,
                        const Feeds& feeds, double tolerance, const MaterialBefore* material = nullptr);

}  // namespace cad::cam
