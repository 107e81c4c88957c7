// Picture files for tests: real PNG, JPEG and BMP files written by Qt's image writers, hand-made
// GIF headers, and a scratch folder that removes itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temporary_folder.h"

namespace cad::test {

/// A picture of the given pixel size encoded by Qt's writer for `format` ("PNG", "JPEG", "BMP").
/// Empty when Qt cannot write that format.
std::string encodedPicture(int width, int height, const char* format);

/// The first bytes of a GIF file ("GIF89a", then width and height, little-endian 16-bit).
std::string gifHeader(int width, int height);

/// A new empty folder under the system's temporary folder, removed with everything in it when
/// the object dies, that tests write their input files to.
class ScratchFolder : public TemporaryFolder {
public:
    ScratchFolder() = default;

    /// Writes `bytes` to the file `name` in the folder and answers its full path as UTF-8 text.
    std::string write(const std::string& name, std::string_view bytes) const;
};

}  // namespace cad::test
