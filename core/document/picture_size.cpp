// The picture size probe: the formats in a fixed order, each decided by its signature.
#include "core/document/picture_size.h"

#include <cstddef>

namespace cad {
namespace {

std::uint32_t byteAt(std::string_view bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t be16(std::string_view bytes, std::size_t at)
{
    return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

std::uint32_t le16(std::string_view bytes, std::size_t at)
{
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

// Four bytes as a two's complement 32-bit number, widened so that its magnitude always fits.
std::int64_t signed32(std::uint32_t value)
{
    return value >= 0x80000000u ? static_cast<std::int64_t>(value) - 0x100000000ll
                                : static_cast<std::int64_t>(value);
}

std::int64_t be32(std::string_view bytes, std::size_t at)
{
    return signed32(be16(bytes, at) << 16 | be16(bytes, at + 2));
}

std::int64_t le32(std::string_view bytes, std::size_t at)
{
    return signed32(le16(bytes, at) | le16(bytes, at + 2) << 16);
}

// Both sides from 1 to 99999 pixels.
std::optional<PictureSize> sizeInRange(std::int64_t width, std::int64_t height)
{
    if (width < 1 || width >= 100000 || height < 1 || height >= 100000) {
        return std::nullopt;
    }
    return PictureSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

std::optional<PictureSize> jpegSize(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    std::size_t i = 2;
    while (true) {
        if (i >= n || byteAt(bytes, i) != 0xFF) {
            return std::nullopt;
        }
        const std::uint32_t marker = byteAt(bytes, i + 1);
        if (marker == 0xFF) {
            i += 1;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const std::uint32_t height = be16(bytes, i + 5);
            const std::uint32_t width = be16(bytes, i + 7);
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return PictureSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
        } else if (marker >= 0xD0 && marker <= 0xD8) {
            i += 2;
        } else {
            i += 2 + be16(bytes, i + 2);
        }
        // Every read above stays below i + 9 of the position it started from, which the loop
        // keeps inside the bytes.
        if (i + 9 >= n) {
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<PictureSize> imageSize(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    if (n >= 24 && bytes.substr(0, 8) == kPng) {
        return sizeInRange(be32(bytes, 16), be32(bytes, 20));
    }
    if (n >= 10 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")) {
        const std::uint32_t width = le16(bytes, 6);
        const std::uint32_t height = le16(bytes, 8);
        if (width == 0 || height == 0) {
            return std::nullopt;
        }
        return PictureSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    }
    if (n >= 26 && bytes.substr(0, 2) == "BM") {
        // Rows stored top-down have a negative height. Its magnitude is taken in 64 bits, so the
        // most negative 32-bit height is simply out of range.
        const std::int64_t height = le32(bytes, 22);
        return sizeInRange(le32(bytes, 18), height < 0 ? -height : height);
    }
    if (n >= 12 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8) {
        return jpegSize(bytes);
    }
    return std::nullopt;
}

}  // namespace cad
