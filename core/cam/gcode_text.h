// The texts every G-code line is made of: numbers without the process locale, comments made safe
// for the controller, template lines with their placeholders, and lengths for notes.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cad::cam {

/// The most decimals a number is written with; a post asking for more gets this many.
inline constexpr int kMaxDecimals = 12;

/// Template variables: placeholder key to text, applied in ascending key order.
using TemplateVariables = std::map<std::string, std::string, std::less<>>;

/// The value in fixed notation with `decimals` decimals (negative counts as 0, more than
/// kMaxDecimals as kMaxDecimals), rounded as printf's "%.*f" rounds in the C locale, trailing zeros
/// and a trailing point removed; "-0" and an empty text become "0". A value that is not finite
/// gives "0" (writers leave such steps out before they get here).
std::string formatNumber(double value, int decimals);

/// The text made safe for a comment, byte by byte: "(" -> "[", ")" -> "]", ";" and "%" and other
/// control bytes (below 32, 127) -> blank, bytes above 127 dropped.
std::string commentText(std::string_view text);

/// Every "{key}" of the template replaced by its value, key by key in ascending order, scanning
/// left to right and resuming after each inserted value; unknown placeholders stay as written.
std::string expandTemplate(std::string_view text, const TemplateVariables& variables);

/// A length for a note: formatNumber(mm / 25.4, 4) + " in" when `inches`, else
/// formatNumber(mm, 3) + " mm".
std::string lengthText(double millimetres, bool inches);

}  // namespace cad::cam
