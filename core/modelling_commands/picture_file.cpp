// Reading picture files for canvases through the one bounded reader of whole files, so a FIFO, a
// device or a directory named as a picture is refused instead of blocking or filling memory.
#include "core/modelling_commands/picture_file.h"

#include "core/base/text_utils.h"
#include "core/document/regular_file.h"

namespace cad {
namespace {

// A size in whole mebibytes for the message.
std::string mebibytes(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20);
}

}  // namespace

Result<std::string> readPictureFile(const std::string& path, std::uint64_t maxBytes)
{
    const std::string shown = text::excerpt(path);
    FileRead read = readRegularFile(path, maxBytes);
    switch (read.status) {
        case FileReadStatus::Read:
            return std::move(read.bytes);
        case FileReadStatus::CannotOpen:
            break;
        case FileReadStatus::NotAFile:
            return Error{shown + " isn't a file (a folder, device or pipe can't be a picture)."};
        case FileReadStatus::TooLarge:
            return Error{shown + " is larger than " + mebibytes(maxBytes) +
                         " MB; a picture for a canvas can be " + mebibytes(maxBytes) + " MB at most."};
        case FileReadStatus::CannotRead:
            return Error{"Couldn't read " + shown + "."};
    }
    return Error{"Couldn't open " + shown + "."};
}

}  // namespace cad
