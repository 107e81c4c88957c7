// The facing strategy: flattens the top of the stock with an inward spiral of rounded rings and a
// middle pass, or with parallel passes (zigzag or one way), at every depth level.
#pragma once

#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The facing toolpath over `options.boundary` grown by the edge allowance, or the reason there is
/// none. `tolerance` (mm) is the arc tolerance of the round offsets and of the arc fitting.
Result<Toolpath> facing(const Tool& tool, const FacingOptions& options, const Heights& heights,
                        const Feeds& feeds, double tolerance);

}  // namespace cad::cam
