// The Revolve, Sweep and Loft kinds of parametric feature: their registrar, the objects their
// parameters refer to, and their builds from the parameters.
#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/param_feature_kinds.h"
#include "core/features/profile_regions.h"

namespace cad {

class Document;

/// Appends the Revolve, Sweep and Loft rows, in that order.
void registerSweepKinds(std::vector<ParamFeatureKind>& kinds);

/// Revolve parameters: "sketch" (reference list: the profile), "axis" (a reference to a straight
/// line or axis), "angle" (degrees, default 360; the sign turns the other way), "symmetric" (true:
/// half the angle each side of the profile). The objects of the profile, then of the axis.
std::vector<std::string> revolveInputs(const Json& params);
/// The revolved tool with its face names; the body so far is not used.
Result<geometry::NamedShape> buildRevolve(const Document& document, const Json& params,
                                          const geometry::NamedShape& before, const std::string& featureName,
                                          const geometry::NameMemorySource& memories);

/// Sweep parameters: "sketch" (the profile), "path" (reference list of curves in any order),
/// "follow" (default true: the profile turns with the path). The objects of the profile, then of
/// the path.
std::vector<std::string> sweepInputs(const Json& params);
/// The swept tool with its face names; the body so far is not used.
Result<geometry::NamedShape> buildSweep(const Document& document, const Json& params,
                                        const geometry::NamedShape& before, const std::string& featureName,
                                        const geometry::NameMemorySource& memories);

/// Loft parameters: "sections" (reference list in lofting order: sketches of one closed region,
/// regions, faces, a point at either end), "ruled" (default false). The objects of the sections.
std::vector<std::string> loftInputs(const Json& params);
/// The lofted tool with its face names; the body so far is not used.
Result<geometry::NamedShape> buildLoft(const Document& document, const Json& params,
                                       const geometry::NamedShape& before, const std::string& featureName,
                                       const geometry::NameMemorySource& memories);

/// The material regions of the sketch found under `name` (holes left out), or why there are none.
Result<geometry::ProfileRegions> sketchSectionRegions(const Document& document, const std::string& name);

}  // namespace cad
