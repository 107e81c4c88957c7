// The G-code reader: a program's text turned back into toolpaths, one block per tool or speed,
// so that a program can be drawn as the machine will read it, with a note for each line it can't.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/cam/cam_outputs.h"

namespace cad::cam {

/// The most notes one reading keeps; past it one last note says that more problems followed.
inline constexpr std::size_t kMaxReadingNotes = 1000;

/// A program read back.
struct GcodeReading {
    /// One block per tool change or speed change: tool number, speed, direction, coolant and the
    /// moves and drilling cycles read under them (millimetres, mm/min, work coordinates).
    std::vector<OperationOutput> blocks;
    /// "line N: ..." for each line, or word, that couldn't be drawn.
    std::vector<std::string> notes;
};

/// Reads a program (lines ended by a line feed, a carriage return before it allowed). Numbers
/// are G-code numbers only: an optional sign, digits, an optional point and digits, read
/// without the process locale. Never fails: an empty text gives no blocks and no notes.
GcodeReading readGcode(std::string_view program);

}  // namespace cad::cam
