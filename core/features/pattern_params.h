// The parameters every rectangular, circular and path pattern shares: reading them, resolving the
// directions, axis and path they name, the transforms they give and the number of copies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/features/pattern_transforms.h"

namespace cad {

class Document;
class InstanceObject;

/// The most copies one pattern makes, the source included.
inline constexpr std::int64_t kMaxPatternCopies = 10000;
/// The refusal of a pattern beyond kMaxPatternCopies.
inline constexpr const char* kTooManyCopies = "A pattern can make at most 10000 copies.";

/// The axis (location and unit direction) a reference carries: a datum axis, a straight edge or
/// sketch line, a circular edge or a cylindrical face. `word` names the parameter in the
/// messages ("Pick the <word>.").
Result<gp_Ax1> resolveAxis(const Document& document, std::string_view text, std::string_view word);

/// The transforms of a pattern of kind "rectangular", "circular" or "path" with these parameters
/// (lengths in mm, angles in degrees; absent keys take their defaults). `anchor` picks the end of
/// a path the copies start from; other kinds ignore it. Refuses more than kMaxPatternCopies
/// copies before anything is made, and a stored value of the wrong type with a message.
Result<geometry::TransformList> patternTransforms(const Document& document, std::string_view kind,
                                                  const Json& params, const gp_Pnt& anchor);

/// How many copies the pattern makes, the source included: count (truncated, at least 1) times,
/// for "rectangular" with a "direction2", count2 the same way. Values that are not numbers take
/// their defaults; very large counts are held below the 64-bit range.
std::int64_t patternCopyCount(std::string_view kind, const Json& params);

/// The placements of the source instance's copies, copy 2 first: each copy's transform applied
/// after the source's own placement, about the centre of the source's shape (the origin when it
/// has none).
Result<std::vector<gp_Trsf>> instancePatternTransforms(const Document& document, const InstanceObject& source,
                                                       const Json& params);

}  // namespace cad
