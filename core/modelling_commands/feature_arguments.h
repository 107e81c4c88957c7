// What the generic feature tools make of their arguments: the feature's parameter JSON read by the
// row's parameter kinds, references rewritten into their canonical form, and the body a feature
// changes when no target is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {

class Document;

/// The parameter JSON of the record's arguments, in the order of the row's parameter list, each
/// read by its kind: lengths in millimetres and angles in degrees as numbers (with the expression
/// of a text that names parameters under "expressions"), whole numbers as 32-bit integers, flags,
/// choices and texts as given, reference lists as arrays. Absent arguments stay absent. The first
/// argument of the wrong form gives its message ("<command>: '<name>' must be ...").
Result<Json> featureParamsFromRecord(const CommandRecord& record, const FeatureSpec& spec);

/// Rewrites the row's own reference and reference list parameters into their canonical form (object
/// parts as exact names), in `params` and in `record` (lists joined by "; ").
void normalizeFeatureReferences(const Document& document, const FeatureSpec& spec, Json& params,
                                CommandRecord& record);

/// The texts of the row's own reference and reference list parameters present in `params`, in
/// parameter order.
std::vector<std::string> featureReferenceTexts(const FeatureSpec& spec, const Json& params);

/// Takes the references that the feature's mode does not read out of `params` and `record`, so
/// that nothing unused (and never checked) is stored: a Combine's "axis" unless it cuts.
void dropIgnoredReferences(std::string_view type, Json& params, CommandRecord& record);

/// The body a feature changes when no target is given: the body the profile's sketch sits on,
/// else the first body that a parameter's reference leads to (a body, a feature of a body, a
/// sketch on a body); empty when none does.
std::string defaultTargetBody(const Document& document, const Json& params);

}  // namespace cad
