// Reading JSON texts that come from outside (MCP lines, and project files through
// parseJsonText): bounded in nesting and in the number of values, in time close to linear in the
// text, and never throwing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/json.h"

namespace cad {

/// Bounds on a JSON text read from outside.
struct JsonLimits {
    std::size_t maxDepth = 64;          ///< deepest nesting of arrays and objects
    std::size_t maxValues = 1'000'000;  ///< values of every kind, arrays and objects included
};

/// Why a JSON text was refused.
enum class JsonFailure {
    None,
    Syntax,         ///< not JSON: bad grammar, a NUL byte, invalid UTF-8, a number beyond a double
    TooDeep,        ///< arrays and objects nest deeper than the limit
    TooManyValues,  ///< more values than the limit
};

/// A parsed value, or why there is none.
struct JsonReadResult {
    Json value;
    JsonFailure failure = JsonFailure::None;
    /// For a syntax error, where and what: "at line 1, column 23: the number 1e400 is too large
    /// for a double." Valid UTF-8, a few hundred characters at most. Empty otherwise.
    std::string message;

    bool ok() const { return failure == JsonFailure::None; }
};

/// A JSON kind as messages name it, from the JSON library's type names (Json::type_name):
/// "string" -> "a string", "number" -> "a number", "object" -> "an object", "array" -> "an array",
/// "null" -> "null"; "boolean" -> "true or false" for a kind `wanted`, "a boolean" for one found.
std::string jsonKindText(std::string_view kind, bool wanted = true);

/// What a type error of the JSON library (a value read as a kind it is not) means, in the
/// program's words and without the library's own text: "a string was expected where there is a
/// number". A reader that knows the member names it itself; this is for what slips past.
std::string jsonFaultText(const Json::exception& error);

/// Parses one JSON text (RFC 8259, no comments). Objects keep their members in the order of the
/// text; a key given twice keeps its first place and takes its last value. A NUL byte anywhere
/// and a number too large for a double are syntax errors. Parsing stops at the first value past
/// `limits`, so the time and memory a hostile text can take stay bounded.
JsonReadResult readJson(std::string_view text, const JsonLimits& limits = {});

}  // namespace cad
