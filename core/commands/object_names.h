// The one check that every name a client gives a new object passes: the name becomes the object
// part of references ("Sketch1/Line1.end", "Body1@Extrude2", "A; B") and of entry paths in
// project files, and is shown in lists and messages, so it must survive all three.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {

/// The longest name, in bytes of UTF-8, a client may give a new object.
inline constexpr std::size_t kMaxObjectNameBytes = 255;

/// Checks a name a client asked for. Refuses names longer than kMaxObjectNameBytes, text that is
/// not UTF-8, '/', '@', ';', control characters (C0, DEL, C1, the line and paragraph
/// separators and the bidirectional controls, which make a name read other than it is), blanks
/// at either end, names made only of dots and the datums' names. Every message begins
/// "<command>: '<argument>' ..." or quotes the name cut short. An empty name passes (the
/// command then makes one up).
Result<void> checkNewObjectName(std::string_view command, std::string_view argument, std::string_view name);

/// The new object's name a record gives under `argument`: empty when absent, else the text
/// passed through checkNewObjectName; a value that is not text is refused with
/// "<command>: '<argument>' must be text.".
Result<std::string> readNewObjectName(const CommandRecord& record, std::string_view argument = "name");

/// Checks a label (a display name) a client gave, after trimming: refuses '/', line feeds,
/// carriage returns and tabs with "Names can't contain '/' or line breaks.".
Result<void> checkLabel(std::string_view label);

/// The text without white space (blank, tab, line feed, vertical tab, form feed, carriage
/// return) at either end.
std::string trimWhitespace(std::string_view text);

}  // namespace cad
