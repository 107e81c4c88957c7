// The pattern kinds of parametric feature: features repeated in a row or grid, about an axis,
// along a path or mirrored inside one body, and the copy of a whole body at one position of a
// pattern; their registrar, inputs and builds, and the collection of the features' tools.
#pragma once

#include <string>
#include <vector>

#include <Bnd_Box.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/param_feature_kinds.h"
#include "core/features/pattern_transforms.h"

namespace cad {

class Document;
class ParamFeature;

/// Appends the RectangularPattern, CircularPattern, PathPattern, Mirror and PatternBody rows, in
/// that order.
void registerPatternKinds(std::vector<ParamFeatureKind>& kinds);

/// The objects of "direction", "direction2", "axis", "plane" and the "path" items (datums name none).
std::vector<std::string> featurePatternInputs(const Json& params);
/// The objects of "source", "set", "direction", "direction2", "axis" and the "path" items.
std::vector<std::string> patternBodyInputs(const Json& params);

/// What the chosen features of a pattern give to repeat.
struct PatternTools {
    /// The tools of extrudes and of kinds that make a tool, in the order of the list.
    std::vector<PatternTool> tools;
    /// Hole features, in the order of the list (owned by the document).
    std::vector<const ParamFeature*> holes;
    /// Every tool and every hole position; void when there is neither.
    Bnd_Box bounds;
};

/// The tools of the named features, built afresh from their own parameters; fails at the first
/// feature that is missing, fails to build, or cannot be repeated.
Result<PatternTools> patternTools(const Document& document, const std::vector<std::string>& names);

/// The body with the "features" repeated at each transform (the whole body when none are named).
/// Cut copies the kernel could not make are left out and noted on the feature being built.
Result<geometry::NamedShape> patternFeatures(const Document& document, const Json& params,
                                             const geometry::NamedShape& before, const std::string& name,
                                             const geometry::TransformList& transforms,
                                             const geometry::NameMemorySource& memories = {});

/// Where a path pattern starts from: the centre of the chosen features' tools, else of the body
/// so far, else the origin.
gp_Pnt patternAnchor(const Document& document, const Json& params, const geometry::NamedShape& before);

/// Pattern builds with the registry's signature; the parameters are those of patternTransforms
/// plus "features" (a reference list; empty: the whole body) and, for the mirror, "plane".
Result<geometry::NamedShape> buildRectangularPattern(const Document& document, const Json& params,
                                                     const geometry::NamedShape& before,
                                                     const std::string& featureName,
                                                     const geometry::NameMemorySource& memories);
Result<geometry::NamedShape> buildCircularPattern(const Document& document, const Json& params,
                                                  const geometry::NamedShape& before,
                                                  const std::string& featureName,
                                                  const geometry::NameMemorySource& memories);
Result<geometry::NamedShape> buildPathPattern(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories);
Result<geometry::NamedShape> buildMirrorFeatures(const Document& document, const Json& params,
                                                 const geometry::NamedShape& before,
                                                 const std::string& featureName,
                                                 const geometry::NameMemorySource& memories);

/// The copy numbered "index" (default 2) of "source" in the pattern the parameters describe
/// ("pattern" holds the kind word), about the centre of the source's bounding box; its faces
/// take the source's names followed by "@" and the feature's name.
Result<geometry::NamedShape> buildPatternBody(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories);

}  // namespace cad
