// STEP model exchange through the kernel's XCAF document layer: the bodies to export, writing
// them as one STEP file with a name on each, and reading a file's parts with names and colours.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/exchange/exchange_body.h"
#include "core/features/deadline.h"

namespace cad {

class Document;

/// With no names: every visible body outside components that has a shape, in document order.
/// With names: those bodies in that order (looked up as a client's text; hidden bodies and bodies
/// in components too; a name given twice gives the body twice). Each is named after its label,
/// else its object name, and carries the colour of its look and those of its faces' own looks
/// that differ from it. Fails "There are no visible bodies to export.", the
/// document's lookup message for a name, or "<name> has no shape.".
Result<std::vector<ExchangeBody>> collectExportBodies(const Document& document,
                                                      const std::vector<std::string>& names);

/// Writes the bodies with a shape as the top-level parts of one STEP file at `path` (UTF-8), each
/// named after its body and with its colour and its faces' colours; lengths in millimetres. The
/// file is written beside `path` and moved over it once complete. Fails "Nothing to export.", "The
/// shapes couldn't be written as STEP.", "Couldn't write <path>." or, past the time limit,
/// "Writing the STEP file took too long (more than 30 s).".
Result<bool> writeStepFile(const std::vector<ExchangeBody>& bodies, const std::string& path,
                           std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

/// The largest STEP file that is read, bytes: the kernel's reader, which cannot be stopped part-way,
/// holds about fifteen times the file's size.
inline constexpr std::uint64_t kMaxStepFileBytes = std::uint64_t{64} << 20;

/// The bodies of the STEP file at `path` (UTF-8), assemblies flattened into placed parts, named
/// after their parts (else after the file's stem), with the colours the file gives them, in
/// millimetres. Fails "No file at <path>.", "<path> is larger than 64 MB; ...", "<path> has a
/// number that isn't finite (<number> on line <n>), so it can't be imported.", "Couldn't read
/// <path> as STEP.", "<path>: nothing in it could be turned into shapes.", "<path> has no solids
/// or surfaces.", "<path>: " and the assembly walk's message, or "<path> took too long to read
/// (more than 30 s)." when reading the text, transferring it or healing the shapes passes the
/// limit (or the running command's deadline).
Result<std::vector<ExchangeBody>> readStepFile(const std::string& path,
                                               std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

}  // namespace cad
