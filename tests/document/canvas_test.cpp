// Canvases: the picture size probe on hand-made headers and on files Qt's writers produce, its
// safety on cut-short and random bytes, and the mapping between 3D points and plane coordinates.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/document/canvas_object.h"
#include "core/document/picture_size.h"
#include "tests/support/test_pictures.h"

namespace cad {
namespace {

void appendBigEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int shift = 0; shift < 8 * bytes; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The signature and an IHDR chunk: 24 bytes and more.
std::string png(std::uint32_t width, std::uint32_t height)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    appendBigEndian(bytes, 13, 4);
    bytes += "IHDR";
    appendBigEndian(bytes, width, 4);
    appendBigEndian(bytes, height, 4);
    bytes += std::string("\x08\x02\x00\x00\x00", 5);
    return bytes;
}

// "BM", the file header and the start of the info header, heights negative for top-down rows.
std::string bmp(std::int32_t width, std::int32_t height)
{
    std::string bytes = "BM";
    bytes += std::string(16, '\0');
    appendLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    appendLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    bytes += std::string("\x01\x00\x18\x00", 4);
    return bytes;
}

// A segment: marker, big-endian length (which counts itself) and `payload` filler bytes.
std::string segment(std::uint8_t marker, std::size_t payload)
{
    std::string bytes{'\xFF', static_cast<char>(marker)};
    appendBigEndian(bytes, static_cast<std::uint32_t>(payload + 2), 2);
    bytes += std::string(payload, '\x11');
    return bytes;
}

// A start-of-frame segment: precision, height, width, one component.
std::string frame(std::uint8_t marker, std::uint32_t width, std::uint32_t height)
{
    std::string bytes{'\xFF', static_cast<char>(marker)};
    appendBigEndian(bytes, 11, 2);
    bytes += '\x08';
    appendBigEndian(bytes, height, 2);
    appendBigEndian(bytes, width, 2);
    bytes += std::string("\x01\x01\x11\x00", 4);
    return bytes;
}

std::string jpeg(std::initializer_list<std::string> parts)
{
    std::string bytes("\xFF\xD8", 2);
    for (const std::string& part : parts) {
        bytes += part;
    }
    bytes += std::string("\xFF\xD9", 2);
    return bytes;
}

// The probe on a heap buffer of exactly the bytes' size, so that AddressSanitizer catches any
// read past the end.
std::optional<PictureSize> probeExactly(const std::string& bytes)
{
    auto buffer = std::make_unique<char[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    return imageSize(std::string_view(buffer.get(), bytes.size()));
}

// GIF width and height after the six signature bytes.
std::string gifHeaderOnly(int width, int height)
{
    return test::gifHeader(width, height).substr(6);
}

struct ProbeCase {
    const char* name;
    std::string bytes;
    std::optional<PictureSize> size;
};

std::vector<ProbeCase> handMadeCases()
{
    const std::optional<PictureSize> none;
    return {
        {"png 640x480", png(640, 480), PictureSize{640, 480}},
        {"png 99999 wide", png(99999, 1), PictureSize{99999, 1}},
        {"png 100000 wide", png(100000, 480), none},
        {"png zero high", png(640, 0), none},
        {"png negative width", png(0x80000000u, 10), none},
        {"png cut to 23 bytes", png(640, 480).substr(0, 23), none},
        {"gif87a 320x200", "GIF87a" + gifHeaderOnly(320, 200), PictureSize{320, 200}},
        {"gif89a 65535x1", test::gifHeader(65535, 1), PictureSize{65535, 1}},
        {"gif89a zero wide", test::gifHeader(0, 200), none},
        {"gif88a", "GIF88a" + gifHeaderOnly(320, 200), none},
        {"gif cut to 9 bytes", test::gifHeader(320, 200).substr(0, 9), none},
        {"bmp top-down 400x300", bmp(400, -300), PictureSize{400, 300}},
        {"bmp bottom-up 400x300", bmp(400, 300), PictureSize{400, 300}},
        {"bmp most negative height", bmp(400, INT32_MIN), none},
        {"bmp most negative width", bmp(INT32_MIN, 300), none},
        {"bmp negative width", bmp(-400, 300), none},
        {"bmp 100000 high", bmp(400, 100000), none},
        {"bmp cut to 25 bytes", bmp(400, 300).substr(0, 25), none},
        {"jpeg app0 and dht before sof0",
         jpeg({segment(0xE0, 14), segment(0xDB, 65), segment(0xC4, 29), frame(0xC0, 640, 480)}),
         PictureSize{640, 480}},
        {"jpeg progressive", jpeg({segment(0xE1, 100), frame(0xC2, 1024, 768)}), PictureSize{1024, 768}},
        {"jpeg fill bytes", jpeg({std::string("\xFF\xFF\xFF", 3) + frame(0xC0, 64, 32).substr(1)}),
         PictureSize{64, 32}},
        {"jpeg restart marker without length", jpeg({std::string("\xFF\xD0", 2), frame(0xC1, 8, 9)}),
         PictureSize{8, 9}},
        {"jpeg c8 and cc are skipped", jpeg({segment(0xC8, 20), segment(0xCC, 4), frame(0xC3, 5, 6)}),
         PictureSize{5, 6}},
        {"jpeg zero width", jpeg({frame(0xC0, 0, 480)}), none},
        {"jpeg no frame", jpeg({segment(0xE0, 14), segment(0xC4, 29)}), none},
        {"jpeg segment past the end", std::string("\xFF\xD8\xFF\xE0\xFF\xF0", 6) + std::string(10, 'x'),
         none},
        {"jpeg garbage where a marker belongs", jpeg({segment(0xE0, 14), "xx", frame(0xC0, 4, 4)}), none},
        {"jpeg cut to 11 bytes", jpeg({frame(0xC0, 640, 480)}).substr(0, 11), none},
        {"empty", "", none},
        {"three bytes", "\x89PN", none},
        {"text", "This is not a picture at all.", none},
    };
}

TEST(ImageSize, HandMadeHeaders)
{
    for (const ProbeCase& c : handMadeCases()) {
        EXPECT_EQ(probeExactly(c.bytes), c.size) << c.name;
    }
}

TEST(ImageSize, FilesWrittenByQt)
{
    const struct {
        const char* format;
        int width;
        int height;
    } cases[] = {{"PNG", 37, 21}, {"JPEG", 960, 480}, {"JPEG", 3, 1000}, {"BMP", 250, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string bytes = test::encodedPicture(c.width, c.height, c.format);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(probeExactly(bytes), (PictureSize{c.width, c.height}));
    }
}

// Every cut-short copy of each sample, and random bytes behind every signature, are probed
// without reading past the end (AddressSanitizer watches) and give sizes in range only.
TEST(ImageSize, NeverReadsPastTheBytes)
{
    std::vector<std::string> samples;
    for (const ProbeCase& c : handMadeCases()) {
        samples.push_back(c.bytes);
    }
    samples.push_back(test::encodedPicture(16, 16, "JPEG"));
    for (const std::string& sample : samples) {
        for (std::size_t length = 0; length <= sample.size() && length < 700; ++length) {
            (void)probeExactly(sample.substr(0, length));
        }
    }
    const std::string signatures[] = {std::string("\x89PNG\r\n\x1a\n", 8), "GIF89a", "BM",
                                      std::string("\xFF\xD8", 2)};
    std::mt19937 random(18);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = signatures[round % 4];
        const std::size_t extra = random() % 48;
        for (std::size_t i = 0; i < extra; ++i) {
            // Mostly 0xFF and marker-like bytes, so that JPEG walks go on for a while.
            const std::uint32_t r = random();
            bytes += static_cast<char>(r % 3 == 0 ? 0xFF : (r % 3 == 1 ? 0xC0 + (r >> 8) % 32 : r >> 16));
        }
        const std::optional<PictureSize> size = probeExactly(bytes);
        if (size) {
            EXPECT_GE(size->width, 1);
            EXPECT_GE(size->height, 1);
        }
    }
}

TEST(CanvasObject, PlaneCoordinatesOnATiltedPlane)
{
    const gp_Ax3 plane(gp_Pnt(10.0, -5.0, 3.0), gp_Dir(1.0, 1.0, 1.0), gp_Dir(1.0, -1.0, 0.0));
    CanvasObject canvas("Canvas1", plane, std::make_shared<const std::string>("bytes"), "a.png", 960, 480);
    for (const gp_Pnt2d uv : {gp_Pnt2d(0.0, 0.0), gp_Pnt2d(12.5, -3.0), gp_Pnt2d(-1e4, 7e3)}) {
        const gp_Pnt point = canvas.mapFromPicture(uv);
        EXPECT_NEAR(gp_Vec(plane.Location(), point).Dot(gp_Vec(plane.Direction())), 0.0, 1e-9);
        EXPECT_TRUE(canvas.mapToPicture(point).IsEqual(uv, 1e-9));
        // A point off the plane maps to its foot on the plane.
        const gp_Pnt above = point.Translated(gp_Vec(plane.Direction()) * 42.0);
        EXPECT_TRUE(canvas.mapToPicture(above).IsEqual(uv, 1e-9));
    }
    EXPECT_EQ(canvas.placement, CanvasPlacement{});
    EXPECT_EQ(canvas.placement.width, 100.0);
    EXPECT_EQ(canvas.placement.opacity, 0.6);
    EXPECT_DOUBLE_EQ(canvas.height(), 50.0);
    canvas.pixelWidth = 0;
    EXPECT_EQ(canvas.height(), 0.0);
    EXPECT_EQ(canvas.typeName(), "Canvas");
    EXPECT_TRUE(canvas.dependencies().empty());
}

}  // namespace
}  // namespace cad
