// The small file helpers model and drawing exchange share: the one extension rule and the file
// stem (core/document/file_names.h, shared with the scan files), the regular-file test, and
// writing a file through a temporary file beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/document/file_names.h"

namespace cad {

/// Whether the path (UTF-8) names an existing regular file, links followed. A folder, a pipe, a
/// device, nothing, or a path holding a NUL or another control character gives false.
bool isRegularFile(std::string_view path);

/// Whether fileExtensionLower of the path is ".step", ".stp" or ".stl".
bool isModelFileExtension(std::string_view path);

/// Whether a path (UTF-8) may be handed to the file system: not empty, no NUL and no other ASCII
/// control character.
bool isUsablePath(std::string_view path);

/// Writes the file at `path` through "<path>.saving" beside it: `write` fills the temporary file
/// through the path it is handed and answers whether it succeeded (it must not throw); only then
/// is the temporary file moved over `path`, so a failure leaves an existing file as it was.
/// Fails "Couldn't write <path>." (the path as given, cut short when long).
Result<void> writeThroughTemporaryFile(const std::string& path,
                                       const std::function<bool(const std::string& temporary)>& write);

}  // namespace cad
