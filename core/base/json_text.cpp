// Parsing JSON texts from files: the size bound, then the one reader of outside JSON (which
// bounds nesting, appends members without the library's linear search of the object for each new
// key, and refuses NUL bytes), with its failures worded as files report them.
#include "core/base/json_text.h"

#include <string>

#include "core/base/json_reader.h"

namespace cad {

Result<Json> parseJsonText(std::string_view text, const JsonTextLimits& limits)
{
    if (text.size() > limits.maxBytes) {
        return Error{"The JSON text is larger than " + std::to_string(limits.maxBytes) + " bytes."};
    }
    JsonReadResult read = readJson(text, {limits.maxDepth, limits.maxValues});
    switch (read.failure) {
        case JsonFailure::None:
            return std::move(read.value);
        case JsonFailure::TooDeep:
            return Error{"The JSON text is nested more than " + std::to_string(limits.maxDepth) +
                         " levels deep."};
        case JsonFailure::TooManyValues:
            return Error{"The JSON text holds more than " + std::to_string(limits.maxValues) + " values."};
        case JsonFailure::Syntax:
            break;
    }
    return Error{"The JSON text could not be read: " + read.message};
}

}  // namespace cad
