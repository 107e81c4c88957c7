// The tool library the CAM tests machine with: a shop's 6 mm and 3 mm flat end mills, written into
// a data folder's "tools" as "Shop.json".
#pragma once

#include <string>
#include <utility>

#include "core/cam/tool_library.h"

namespace cad::test {

/// Shop: T5, a 6 mm flat end mill cutting at 8000 rpm and 800 mm/min; T7, a 3 mm one.
inline cam::ToolLibrary shopLibrary()
{
    cam::ToolLibrary library;
    library.name = "Shop";
    for (const auto& [number, diameter] : {std::pair{5, 6.0}, std::pair{7, 3.0}}) {
        cam::Tool tool;
        tool.id = "t" + std::to_string(number);
        tool.number = number;
        tool.description = std::to_string(static_cast<int>(diameter)) + " mm flat end mill";
        tool.diameter = diameter;
        tool.flutes = 3;
        cam::ToolPreset preset;
        preset.name = "Aluminium";
        preset.rpm = 8000;
        preset.feed = 800;
        tool.presets = {preset};
        library.tools.push_back(tool);
    }
    return library;
}

}  // namespace cad::test
