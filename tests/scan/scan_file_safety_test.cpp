// Hostile scan files fail at once with a message and without a large allocation: declared counts
// the body cannot back, pipes and devices named as scans, oversized files, and coordinates that
// are not numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "core/features/deadline.h"
#include "core/scan/mesh_readers.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

namespace fs = std::filesystem;
using test::rawBytes;

std::string padded(std::string text, std::size_t size)
{
    text.resize(size, '\0');
    return text;
}

TEST(ScanFileSafety, DeclaredCountsTheBodyCannotHoldFailAtOnce)
{
    const std::string binaryHeader =
        "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\n"
        "property float x\nproperty float y\nproperty float z\nend_header\n";
    EXPECT_EQ(readPly(padded(binaryHeader, 200)).error(), "The PLY file ends early.");
    const std::string asciiHeader =
        "ply\nformat ascii 1.0\nelement vertex 4000000000\nproperty float x\nproperty float y\nproperty "
        "float z\n"
        "end_header\n1 2 3\n";
    EXPECT_EQ(readPly(asciiHeader).error(), "The PLY file ends early.");

    // A list that declares more values than the rest of the file holds.
    const std::string longList =
        "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
        "property float z\nelement face 1\nproperty list uint uchar vertex_indices\nend_header\n" +
        rawBytes(std::array<float, 3>{0, 0, 0}) + rawBytes(std::uint32_t{4000000000u}) + "abc";
    EXPECT_EQ(readPly(longList).error(), "The PLY file ends early.");

    // Items without properties read nothing, however many are declared.
    const std::string empty =
        "ply\nformat ascii 1.0\nelement nothing 18446744073709551615\nelement vertex 1\nproperty float x\n"
        "property float y\nproperty float z\nend_header\n1 2 3\n";
    const Result<Mesh> read = readPly(empty);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->vertices, (std::vector<Point3f>{{1, 2, 3}}));
}

TEST(ScanFileSafety, OnlyRegularFilesAreOpened)
{
    const test::ScratchFolder folder;
    fs::create_symlink("/dev/zero", folder.path() / "zero.xyz");
    EXPECT_EQ(readMeshFile(folder.path() / "zero.xyz").error(), "Couldn't open zero.xyz.");
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.stl").c_str(), 0600), 0);
    EXPECT_EQ(readMeshFile(folder.path() / "pipe.stl").error(), "Couldn't open pipe.stl.");
    fs::create_directory(folder.path() / "folder.obj");
    EXPECT_EQ(readMeshFile(folder.path() / "folder.obj").error(), "Couldn't open folder.obj.");
    EXPECT_EQ(readMeshFile(folder.path() / "missing" / "m.ply").error(), "Couldn't open m.ply.");
    // A NUL would cut the path short and open another file ("a").
    folder.write("a", "1 2 3\n");
    EXPECT_EQ(readMeshFile(folder.path().string() + std::string("/a\0b.xyz", 8)).error(),
              std::string("Couldn't open a\0b.xyz.", 22));

    // A file one byte above 4 GiB (sparse: nothing is written) is refused without being read.
    const fs::path big = folder.path() / "big.stl";
    folder.write("big.stl", "");
    fs::resize_file(big, kMaxScanFileBytes + 1);
    EXPECT_EQ(readMeshFile(big).error(), "big.stl is larger than 1 GB; a scan file can be 1 GB at most.");
}

TEST(ScanFileSafety, CoordinatesThatAreNotNumbersAreRefused)
{
    const char* const asciiStl = "solid\nouter loop\nvertex nan 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n";
    EXPECT_EQ(readStl(asciiStl).error(), "The STL file has an unreadable vertex.");
    EXPECT_EQ(readStl("vertex 1e39 0 0\n").error(), "The STL file has an unreadable vertex.");
    EXPECT_EQ(readObj("v 0 inf 0\n").error(), "The OBJ file has an unreadable vertex.");

    std::vector<test::Facet> facets = test::twoFacets();
    facets[1][2][1] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(readStl(test::binaryStl(facets)).error(), "The scan has a point that isn't a number.");

    const std::string ply =
        "ply\nformat binary_little_endian 1.0\nelement vertex 1\nproperty double x\n"
        "property double y\nproperty double z\nend_header\n" +
        rawBytes(std::array<double, 3>{0, std::nan(""), 0});
    EXPECT_EQ(readPly(ply).error(), "The scan has a point that isn't a number.");
    EXPECT_EQ(readPly("ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                      "property float z\nend_header\n1 -inf 2\n")
                  .error(),
              "The scan has a point that isn't a number.");

    // Point text passes such lines over.
    const Result<Mesh> points = readPointText("nan 1 2\n1 2 3\n1 2 1e300\n4 5 6 0 nan 1\n");
    ASSERT_TRUE(points.ok());
    EXPECT_EQ(points->vertices, (std::vector<Point3f>{{1, 2, 3}}));

    // Face corners that are no index name no vertex.
    for (const char* corner : {"-1", "1e30", "nan"}) {
        const std::string faces =
            std::string("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n") +
            "property float y\nproperty float z\nelement face 1\n"
            "property list uchar float vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 " +
            corner + "\n";
        EXPECT_EQ(readPly(faces).error(), "The PLY file has a face with a corner it doesn't define.")
            << corner;
    }
}

TEST(ScanFileSafety, EveryReaderStopsAtTheCommandsDeadline)
{
    // A file of many lines or facets once held the window for seconds with no deadline; past the
    // command's time limit each reader stops (a limit of 0 has passed at once).
    const test::ScratchFolder folder;
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += std::to_string(i) + " 0 0\n";
    std::vector<test::Facet> facets(1000, test::twoFacets()[0]);
    const std::string files[] = {
        folder.write("points.xyz", lines),
        folder.write("points.obj", "v " + lines),
        folder.write("facets.stl", test::binaryStl(facets)),
        folder.write("points.ply",
                     "ply\nformat ascii 1.0\nelement vertex 10000\nproperty float x\nproperty float "
                     "y\nproperty float z\nend_header\n" +
                         lines),
    };
    for (const std::string& file : files) {
        EXPECT_TRUE(readMeshFile(file).ok()) << file;
        const geometry::CommandDeadline limit(std::chrono::nanoseconds(0));
        const Result<Mesh> late = readMeshFile(file);
        ASSERT_FALSE(late.ok()) << file;
        EXPECT_EQ(late.error(), "Reading the scan took too long (more than 60 s); reduce it first.");
    }
}

TEST(ScanFileSafety, BinaryStlReadInPiecesIsTheWholeFileRead)
{
    // More facets than one piece holds, so that the reading crosses pieces.
    std::vector<test::Facet> facets;
    for (int i = 0; i < 70000; ++i) {
        const float x = static_cast<float>(i % 300);
        const float y = static_cast<float>(i / 300);
        facets.push_back(test::Facet{{{x, y, 0}, {x + 1, y, 0}, {x, y + 1, (i % 2) ? 1.0f : 0.0f}}});
    }
    const test::ScratchFolder folder;
    const std::string bytes = test::binaryStl(facets);
    const Result<Mesh> streamed = readMeshFile(folder.write("many.stl", bytes));
    const Result<Mesh> whole = readMeshData(bytes, ".stl");
    ASSERT_TRUE(streamed.ok()) << streamed.error();
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(streamed->vertices, whole->vertices);
    EXPECT_EQ(streamed->triangles, whole->triangles);
    EXPECT_EQ(streamed->triangles.size(), 70000u);
}

}  // namespace
}  // namespace cad::scan
