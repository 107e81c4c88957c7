// The JSON text form of project and footprint files: two-space indentation, non-ASCII kept as
// UTF-8, and every bracketed list of plain numbers on one line ("[0, 0, 1]").
#pragma once

#include <string>

#include "core/base/json.h"

namespace cad {

/// The value dumped with an indent of two blanks, where each array holding only numbers that the
/// dump spread over lines is joined onto one line with ", " between its numbers. Throws the JSON
/// library's type error for a text that is not valid UTF-8. Linear in the text's length.
std::string formatJsonText(const Json& value);

}  // namespace cad
