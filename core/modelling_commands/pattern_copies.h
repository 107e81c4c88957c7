// What the commands that pattern whole bodies and placed instances share: reading the pattern
// arguments of a record, writing resolved references back, picking the pattern keys out of a
// definition, the placements of instance copies, and making one copy of a body or an instance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/features/pattern_params.h"

namespace cad {

class Document;
class GeometryObject;
class InstanceObject;

/// The pattern parameter keys in the order they are picked, removed and listed.
inline constexpr std::array<std::string_view, 11> kPatternParameterKeys = {
    "pattern",  "direction", "count", "spacing", "direction2", "count2",
    "spacing2", "angle",     "axis",  "path",    "follow"};

/// The pattern arguments the record gives, in the order "pattern", "direction", "direction2",
/// "axis", "path", "count", "count2", "spacing", "spacing2", "angle", "follow": references in
/// canonical form, counts as floating-point numbers, lengths in mm, the angle in degrees; spacings
/// and the angle given as expressions naming parameters keep them under "expressions". Refuses
/// a kind other than the three words, a count that is not a number and a follow that is not a
/// boolean, with messages that begin with the record's name.
Result<Json> parsePatternArguments(const Document& document, const CommandRecord& record);

/// Takes the references that the kind under "pattern" does not read out of `params` and `record`:
/// "direction" and "direction2" unless rectangular, "axis" unless circular, "path" unless along a
/// path. Nothing unused (and never checked) is stored.
void dropUnusedPatternReferences(Json& params, CommandRecord& record);

/// Sets the record's "direction", "direction2", "axis" and "path" to the texts `params` holds.
void writePatternReferences(CommandRecord& record, const Json& params);

/// The reference texts `params` holds under "direction", "direction2", "axis" and "path".
std::vector<std::string> patternReferenceTexts(const Json& params);

/// The pattern parameter keys the definition holds, in key order, values copied, then the
/// expressions that drive them ("expressions").
Json patternParameters(const Json& definition);

/// Adds the copy numbered `index` of `source`: a PatternBody feature, then a body holding it
/// alone, labelled "<source's label> (<index>)" with the source's material and appearance; their
/// names are appended to `added`. The feature keeps to `pins` (the pattern set's). A copy whose
/// rebuild fails is taken out again and its message returned. Answers the copy's "copies" entry.
Result<Json> addPatternBodyCopy(Document& document, const GeometryObject& source, const Json& params,
                                std::int32_t index, const std::string& setName, const EntityPins& pins,
                                std::vector<std::string>& added);

/// Adds an instance of the source's component at `placement`, named after the component, and
/// appends its name to `added`. Answers the copy's "copies" entry.
Json addPatternInstanceCopy(Document& document, const InstanceObject& source, const gp_Trsf& placement,
                            std::int32_t index, std::vector<std::string>& added);

}  // namespace cad
