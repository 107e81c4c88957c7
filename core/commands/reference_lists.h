// List arguments of the modelling commands: several references carried in one text, items
// separated by ";", read into element names and written back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cad {

/// The items of a list argument in input order: cut at every ";" (parentheses do not protect
/// one), blanks and tabs trimmed at both ends, an object prefix ending in a "/" that comes
/// before any "(" removed, empty items dropped, repeats folded into their first place.
/// "Body1/Extrude1.end" gives "Extrude1.end".
std::vector<std::string> splitReferenceArgument(std::string_view text);

/// The items in order separated by "; ". An empty item adds no separator while nothing has been
/// written yet; items are written as they are.
std::string joinReferences(const std::vector<std::string>& items);

}  // namespace cad
