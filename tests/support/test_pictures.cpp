// Test pictures through QImage and QBuffer, and the scratch folder.
#include "tests/support/test_pictures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace cad::test {

std::string encodedPicture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format)) {
        return {};
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string gifHeader(int width, int height)
{
    std::string bytes = "GIF89a";
    for (const int value : {width, height}) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    // Flags, background colour and aspect ratio, then the trailer.
    bytes += std::string("\x00\x00\x00\x3b", 4);
    return bytes;
}

std::string ScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    const std::filesystem::path file = path() / name;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file.string();
}

}  // namespace cad::test
