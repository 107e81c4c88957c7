// The one parse function for JSON texts that come from files (project documents, footprints), over
// the reader of all outside JSON (core/base/json_reader.h): bounded in size and nesting depth,
// linear in the number of members of any object, and never throwing.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/base/json.h"
#include "core/base/result.h"

namespace cad {

/// How large a JSON text from a file may be.
struct JsonTextLimits {
    /// Bytes of text; a longer text is refused before it is parsed.
    std::size_t maxBytes = std::size_t{256} << 20;
    /// Arrays and objects nested inside one another; the outermost counts as 1.
    std::size_t maxDepth = 256;
    /// Values of every kind, arrays and objects included: what the parsed value costs in memory
    /// (some tens of bytes each) stays bounded however the text is padded or compressed.
    std::size_t maxValues = 3'000'000;
};

/// The JSON value of `text` (strict: one value, nothing but white space after it), objects keeping
/// their members in text order; a key given twice keeps its first place and its last value. On
/// failure the message: "The JSON text could not be read: at line <l>, column <c>: <what>" for a
/// syntax error, a number beyond a double or a NUL byte (which the library would take for the end
/// of the text), "The JSON text is larger than <n> bytes.", "The JSON text is nested more than <n>
/// levels deep." or "The JSON text holds more than <n> values.".
Result<Json> parseJsonText(std::string_view text, const JsonTextLimits& limits = {});

}  // namespace cad
