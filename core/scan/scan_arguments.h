// What every scan command reads the same way: optional lengths and numbers, the name of a new
// object, and the scan a command names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {

class Document;
class ScanObject;

/// The argument `key` in millimetres: numbers as they are, texts as lengths whose bare numbers
/// are in the document's unit. Nothing when absent (message untouched); nothing with `message`
/// set to "<command>: '<key>' must be a length: <the record's own error>" when unreadable.
std::optional<double> readOptionalLength(const CommandRecord& record, std::string_view key,
                                         std::string& message);

/// The argument `key` as a plain number (a number, or a text holding one). Nothing when absent
/// (message untouched); nothing with `message` set to "<command>: '<key>' must be a number."
/// when unreadable.
std::optional<double> readOptionalNumber(const CommandRecord& record, std::string_view key,
                                         std::string& message);

/// The new object's name: the record's `name` text when not empty, after the shared new-object
/// name check and refused with "An object named '<name>' already exists." when any object has it
/// in any letter case; else the document's next free name for `base`, written into the record's
/// `name` so that redo and the command log make the same object.
Result<std::string> takeObjectName(const Document& document, CommandRecord& record, std::string_view base);

/// The scan named exactly `text`, else the one the lenient lookup (other letter case, label,
/// component prefix) finds, else the one scan among the objects that lookup matches (a body
/// made from a scan shares its label); null when there is none.
ScanObject* findScan(Document& document, std::string_view text);
const ScanObject* findScan(const Document& document, std::string_view text);

}  // namespace cad
