// The vocabulary of text entity options as command arguments, shared by add_text and
// edit_sketch_entity: the 22 option names, the check against them, and the reader that applies
// the options given to a text entity.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/entity.h"

namespace cad {

/// The 22 option names: text, font, height, angle, align, bold, italic, valign, size_is,
/// line_spacing, tracking, kerning, width_scale, height_scale, baseline_shift, char_rotation,
/// vertical, all_caps, path, path_offset, path_flip, size_unit.
std::span<const std::string_view> textArgumentNames();

/// Every argument of the record is one of `extras` or an option name; the message lists the extras
/// and then the option names.
Result<void> checkTextArgumentNames(const CommandRecord& record,
                                    std::initializer_list<std::string_view> extras);

/// The most characters (code points) a text argument may hold.
inline constexpr std::size_t kMaxTextCharacters = 10000;

/// A height given in points ("12pt", "12PT", " 1.5e1pt"): the millimetres, or nothing when the text
/// is not a number above zero followed directly by "pt" or "PT".
std::optional<double> pointSizeMillimetres(std::string_view text);

/// Applies the options the record holds to `text`; the others keep their values. Percent options
/// are stored as fractions. Messages begin with the record's name. On failure some fields may
/// already have changed: apply to a copy.
Result<void> applyTextArguments(const CommandRecord& record, sketch::Text& text);

}  // namespace cad
