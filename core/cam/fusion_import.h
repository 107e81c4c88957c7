// Converting the tool-library exports of the outside CAM program users bring their tools from (a
// JSON file with a top-level "data" list of tools and holders) into our own tool library: lengths
// in millimetres, presets, holders, and warnings about anything odd.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/json_members.h"
#include "core/base/result.h"
#include "core/cam/tool_library.h"

namespace cad::cam {

/// Parses `text` and converts it. Fails with "That isn't a tool library (JSON): " + the parser's
/// text, with "That isn't a Fusion tool library (no \"data\" list of tools).", or with the fault
/// of a member of the wrong JSON type or out of range.
Result<ToolLibrary> importFusionToolLibrary(std::string_view text, std::string name);

/// Converts a parsed export into a library called `name`; a member of the wrong JSON type or out
/// of range ends it with the fault of `reader` (`reader.ok()` tells it from the no-data message).
Result<ToolLibrary> importFusionToolLibrary(const Json& value, std::string name, MemberReader& reader);

/// Whether the UTF-8 bytes look encoded twice (0xC2 or 0xC3, a continuation byte, then 0xC2 or
/// 0xC3 again) or hold the start of U+FFC0 and above (0xEF 0xBF, the replacement character
/// among them). Texts shorter than two bytes never do.
bool textLooksMisencoded(std::string_view text);

}  // namespace cad::cam
