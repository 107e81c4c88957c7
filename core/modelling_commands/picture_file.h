// Reading a picture file for a canvas: a regular file below a size cap, read once into one buffer.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"
#include "core/document/picture_size.h"

namespace cad {

/// The whole content of the file at `path` (UTF-8). Only a regular file of at most `maxBytes`
/// bytes is read, in one pass into a buffer of its size; opening never waits on a pipe or device.
/// Messages name the path as given: "Couldn't open <path>.", "<path> isn't a file (...)",
/// "<path> is larger than 256 MB; ...", "Couldn't read <path>.".
Result<std::string> readPictureFile(const std::string& path, std::uint64_t maxBytes = kMaxPictureFileBytes);

}  // namespace cad
