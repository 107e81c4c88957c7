// The pixel size of a picture file read from its first bytes, for PNG, GIF, BMP and JPEG, without
// decoding the picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cad {

/// The largest picture file a canvas takes, bytes (256 MiB), from a file or from a project.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{256} << 20;

/// A picture's width and height in pixels.
struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

/// The pixel size from the header of a PNG, GIF, BMP or JPEG file's bytes; nothing when the
/// format is not recognised, the header is cut short or the size is out of range. Never reads
/// past the bytes given.
std::optional<PictureSize> imageSize(std::string_view bytes);

}  // namespace cad
