// The one check that every name a client gives a new object passes: the name becomes the object
// part of references ("Sketch1/Line1.end", "Body1@Extrude2", "A; B"), so it must survive their
// syntax.
#pragma once

#include <string>
#include <string_view>

#include "core/document/result.h"

namespace cad {

/// Checks a name a client asked for. Refuses '/', '@', ';' and control characters, blanks at either
/// end and the datums' names; every message begins "<command>: '<argument>' ...". An empty name
/// passes (the command then makes one up).
Result<void> checkNewObjectName(std::string_view command, std::string_view argument, std::string_view name);

/// Checks a label (a display name) a client gave, after trimming: refuses '/', line feeds,
/// carriage returns and tabs with "Names can't contain '/' or line breaks.".
Result<void> checkLabel(std::string_view label);

/// The text without white space (blank, tab, line feed, vertical tab, form feed, carriage
/// return) at either end.
std::string trimWhitespace(std::string_view text);

}  // namespace cad
