// The sheet-metal rows of the feature kind registry: SheetFlange, EdgeFlange, SheetRules, Hem,
// Unfold and Fold, with what their parameters refer to and their builds.
#pragma once

#include <vector>

#include "core/features/param_feature_kinds.h"

namespace cad {

/// Appends the six sheet-metal rows, in their fixed order.
void registerSheetMetalKinds(std::vector<ParamFeatureKind>& kinds);

/// The Unfold kind's build: the body laid flat about its fixed face.
Result<geometry::NamedShape> buildUnfold(const Document& document, const Json& params,
                                         const geometry::NamedShape& before, const std::string& featureName,
                                         const geometry::NameMemorySource& memories);

/// The Fold kind's build: the flat body folded back, carrying what was done to it flat.
Result<geometry::NamedShape> buildFold(const Document& document, const Json& params,
                                       const geometry::NamedShape& before, const std::string& featureName,
                                       const geometry::NameMemorySource& memories);

}  // namespace cad
