// Scan file readers: a table of small files the test writes, each with what reading it gives,
// the line and number helpers, and the weld that finishes STL facets.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/scan/mesh_parsers.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/scan_text.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

using test::binaryStl;
using test::rawBytes;

// A file and what reading it gives: the message, or the counts of the mesh.
struct ReaderCase {
    const char* name;
    std::string bytes;
    std::string error;
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    std::size_t normals = 0;
};

ReaderCase fails(const char* name, std::string bytes, std::string error)
{
    return {name, std::move(bytes), std::move(error)};
}

ReaderCase reads(const char* name, std::string bytes, std::size_t vertices, std::size_t triangles,
                 std::size_t normals)
{
    return {name, std::move(bytes), {}, vertices, triangles, normals};
}

const char* const kThreeVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// A binary little-endian PLY header of three float vertices and one face.
std::string plyTriangleHeader(const char* format, const char* extraVertexProperty = "")
{
    return std::string("ply\nformat ") + format +
           " 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n" +
           extraVertexProperty + "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
}

std::string plyTriangleBody()
{
    return rawBytes(std::array<float, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}) + '\3' +
           rawBytes(std::array<std::int32_t, 3>{0, 1, 2});
}

std::string asciiPly(const std::string& elements, const std::string& body)
{
    return "ply\nformat ascii 1.0\n" + elements + "end_header\n" + body;
}

const char* const kAsciiVertices = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
const char* const kFaces = "property list uchar int vertex_indices\n";

std::vector<ReaderCase> readerCases()
{
    return {
        fails("v.obj", "v 1 2\n", "The OBJ file has an unreadable vertex."),
        fails("zero.obj", std::string(kThreeVertices) + "f 0 1 2\n",
              "The OBJ file has a face with a corner it doesn't define."),
        fails("four.obj", std::string(kThreeVertices) + "f 1 2 4\n",
              "The OBJ file has a face with a corner it doesn't define."),
        fails("above.obj", "f 1 2 3\n" + std::string(kThreeVertices),
              "The OBJ file has a face with a corner it doesn't define."),
        fails("huge.obj", std::string(kThreeVertices) + "f 1 2 3000000000\n",
              "The OBJ file has a face with a corner it doesn't define."),
        reads("negative.obj", std::string(kThreeVertices) + "f -3 -2 -1\n", 3, 1, 3),
        reads("slashes.obj", std::string(kThreeVertices) + "f 1/1/1 2/2/2\t3//3\r\n# comment\nvn 0 0 1\n", 3,
              1, 3),
        reads("quad.obj", std::string(kThreeVertices) + "v 1 1 0\nf 1 2 4 3\n", 4, 2, 4),
        reads("points.obj", std::string(kThreeVertices) + "v 5 5 5 1\nf 1 2\n", 4, 0, 0),
        fails("nothing.obj", "# just a comment\n", "The OBJ file has no points."),
        fails("count0.stl", binaryStl({}), "The scan is empty."),
        fails("empty.stl", "", "The STL file has no triangles."),
        fails("short.stl", "solid x\nendsolid x\n", "The STL file has no triangles."),
        fails("vertex.stl", "solid\nfacet normal 0 0 1\nouter loop\nvertex 1 2\n",
              "The STL file has an unreadable vertex."),
        reads("commas.stl", "solid\n  vertex 1,2,3\n\tvertex 4 5 6\nvertex 7 8 10\nendloop\n", 3, 1, 3),
        reads("loop4.STL", "vertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nvertex 5 5 5\n",
              4, 2, 4),
        reads("binary.Stl", binaryStl(test::twoFacets()), 4, 2, 4),
        fails("upper.ply", "PLY\nformat ascii 1.0\n", "Not a PLY file."),
        fails("blank.ply", "ply \nformat ascii 1.0\n", "Not a PLY file."),
        fails("noformat.ply", "ply\nend_header\n", "The PLY file's format isn't one KestravaCAD reads."),
        fails("binary.ply", "ply\nformat binary 1.0\nend_header\n",
              "The PLY file's format isn't one KestravaCAD reads."),
        fails("a.foo", "1 2 3\n", "KestravaCAD doesn't read .foo scans."),
        fails("noextension", "1 2 3\n", "KestravaCAD doesn't read  scans."),
        fails(".xyz", "1 2 3\n", "KestravaCAD doesn't read  scans."),
        reads("triangle.ply", plyTriangleHeader("binary_little_endian") + plyTriangleBody(), 3, 1, 3),
        reads("crlf.ply",
              "ply\r\nformat binary_little_endian 1.1\r\n" +
                  plyTriangleHeader("binary_little_endian").substr(36) + plyTriangleBody(),
              3, 1, 3),
        fails("shortbody.ply", plyTriangleHeader("binary_little_endian") + plyTriangleBody().substr(0, 48),
              "The PLY file ends early."),
        fails("int64.ply",
              plyTriangleHeader("binary_little_endian", "property int64 id\n") + plyTriangleBody() +
                  std::string(24, '\0'),
              "The PLY file ends early."),
        reads("int64ascii.ply",
              asciiPly(std::string(kAsciiVertices) + "property int64 id\n", "0 0 0 7\n1 0 0 8\n0 1 0 9\n"), 3,
              0, 0),
        fails("noz.ply", asciiPly("element vertex 1\nproperty float x\nproperty float y\n", "1 2\n"),
              "The PLY file's points have no x, y and z."),
        fails("nopoints.ply",
              asciiPly("element vertex 0\nproperty float x\nproperty float y\nproperty float z\n", ""),
              "The PLY file has no points."),
        reads("quad.ply",
              asciiPly(std::string(kAsciiVertices) +
                           "element vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
                           "element face 2\n" +
                           kFaces,
                       "0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n2 0 1\n"),
              4, 2, 4),
        fails("cornerV.ply",
              asciiPly(std::string(kAsciiVertices) + "element face 1\n" + kFaces,
                       "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"),
              "The PLY file has a face with a corner it doesn't define."),
        fails("faceFirst.ply",
              asciiPly(std::string("element face 1\n") + kFaces + kAsciiVertices,
                       "3 0 1 2\n0 0 0\n1 0 0\n0 1 0\n"),
              "The PLY file has a face with a corner it doesn't define."),
        fails("twoOnALine.ply", asciiPly(kAsciiVertices, "0 0 0 1 0 0\n0 1 0\n"), "The PLY file ends early."),
        reads(
            "extras.ply",
            asciiPly(
                "element vertex 3\nproperty float x\nproperty uchar red\nproperty float y\nproperty float z\n"
                "property list uchar float texcoord\nelement face 1\n" +
                    std::string(kFaces) + "element camera 1\nproperty float view\n",
                "0 9 0 0 2 0.5 0.5\n1 9 0 0 0\n0 9 1 0 1 7\n3 0 1 2\n5\n"),
            3, 1, 3),
        reads("cloud.ply",
              asciiPly("element vertex 2\nproperty float x\nproperty float y\nproperty float z\n"
                       "property float nx\nproperty float ny\nproperty float nz\n",
                       "0 0 0 0 0 2\n1 0 0 0 0 0\n"),
              2, 0, 2),
        reads("plus.csv", "+1.5,-2e3,7\n", 1, 0, 0),
        reads("header.xyz", "x y z\n1 2 3\n4;5;6\n", 2, 0, 0),
        reads("normals.xyz", "1 2 3 0 0 2\n4 5 6 0 3 0\n", 2, 0, 2),
        reads("mixed.xyz", "1 2 3 0 0 2\n4 5 6 0 3 0\n7 8 9\n1 1 1 0 0 1 5 5\n", 4, 0, 0),
        reads("ply.txt", asciiPly(kAsciiVertices, "0 0 0\n1 0 0\n0 1 0\n"), 3, 0, 0),
        fails("words.pts", "x y z\n1 2\n", "The file has no points (a line each, x y z)."),
    };
}

TEST(ScanReaders, EachFileGivesItsResult)
{
    const test::ScratchFolder folder;
    for (const ReaderCase& c : readerCases()) {
        const Result<Mesh> read = readMeshFile(folder.write(c.name, c.bytes));
        if (!c.error.empty()) {
            EXPECT_FALSE(read.ok()) << c.name;
            EXPECT_EQ(read.error(), c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
        EXPECT_EQ(read->vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(read->triangles.size(), c.triangles) << c.name;
        EXPECT_EQ(read->normals.size(), c.normals) << c.name;
    }
}

TEST(ScanReaders, WhatTheSmallFilesHold)
{
    const Result<Mesh> csv = readMeshData("+1.5,-2e3,7\n", ".csv");
    ASSERT_TRUE(csv.ok());
    EXPECT_EQ(csv->vertices, (std::vector<Point3f>{{1.5f, -2000.0f, 7.0f}}));

    const Result<Mesh> normals = readMeshData("1 2 3 0 0 2\n4 5 6 0 3 0\n", ".XYZ");
    ASSERT_TRUE(normals.ok());
    EXPECT_EQ(normals->normals, (std::vector<Point3f>{{0, 0, 1}, {0, 1, 0}}));

    const Result<Mesh> quad = readObj(std::string(kThreeVertices) + "v 1 1 0\nf 1 2 4 3\n");
    ASSERT_TRUE(quad.ok());
    EXPECT_EQ(quad->triangles, (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));
    const Result<Mesh> slashes = readObj(std::string(kThreeVertices) + "f 1/1/1 2/2/2 3/3/3\n");
    const Result<Mesh> negative = readObj(std::string(kThreeVertices) + "f -3 -2 -1\n");
    ASSERT_TRUE(slashes.ok() && negative.ok());
    EXPECT_EQ(slashes->triangles, negative->triangles);

    // A PLY point cloud keeps its unit normals; with a face its normals come from the triangle.
    const Result<Mesh> cloud =
        readPly(asciiPly("element vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
                         "property float nx\nproperty float ny\nproperty float nz\n",
                         "0 0 0 0 3 4\n"));
    ASSERT_TRUE(cloud.ok());
    EXPECT_EQ(cloud->normals, (std::vector<Point3f>{{0, 0.6f, 0.8f}}));
    const Result<Mesh> faced =
        readPly(asciiPly("element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                         "property float nx\nproperty float ny\nproperty float nz\nelement face 1\n" +
                             std::string(kFaces),
                         "0 0 0 1 0 0\n1 0 0 1 0 0\n0 1 0 1 0 0\n3 0 1 2\n"));
    ASSERT_TRUE(faced.ok());
    EXPECT_EQ(faced->normals, (std::vector<Point3f>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));

    // More than 64 numbers on an ASCII PLY line: the rest are lost, so the list ends early.
    std::string longList = "70";
    for (int i = 0; i < 70; ++i) longList += " 0";
    EXPECT_EQ(readPly(asciiPly(std::string(kAsciiVertices) + "element face 1\n" + kFaces,
                               "0 0 0\n1 0 0\n0 1 0\n" + longList + "\n"))
                  .error(),
              "The PLY file ends early.");
    EXPECT_EQ(plyTypeSize("uchar"), 1u);
    EXPECT_EQ(plyTypeSize("float64"), 8u);
    EXPECT_EQ(plyTypeSize("int64"), 0u);
}

TEST(ScanReaders, TwoFacetsSharingAnEdgeWeldToFourCorners)
{
    std::string file = binaryStl(test::twoFacets());
    // The file's facet normals point anywhere; they play no part.
    const std::string sideways = rawBytes(std::array<float, 3>{1, 0, 0});
    file.replace(84, 12, sideways);
    file.replace(134, 12, sideways);

    const Result<Mesh> corners = parseStl(file);
    ASSERT_TRUE(corners.ok());
    EXPECT_EQ(corners->vertices.size(), 6u);

    const Result<Mesh> mesh = readStl(file);
    ASSERT_TRUE(mesh.ok());
    EXPECT_EQ(mesh->vertices, (std::vector<Point3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(mesh->triangles, (std::vector<Triangle>{{0, 1, 2}, {1, 3, 2}}));
    EXPECT_EQ(mesh->normals, (std::vector<Point3f>(4, {0, 0, 1})));
}

TEST(ScanReaders, BigEndianPlyReadsLikeLittleEndian)
{
    const auto bigEndian = [](auto value) {
        std::string bytes = rawBytes(value);
        return std::string(bytes.rbegin(), bytes.rend());
    };
    std::string body;
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) body += bigEndian(v);
    body += '\3';
    for (const std::int32_t i : {0, 1, 2}) body += bigEndian(i);
    const Result<Mesh> big = readPly(plyTriangleHeader("binary_big_endian") + body);
    const Result<Mesh> little = readPly(plyTriangleHeader("binary_little_endian") + plyTriangleBody());
    ASSERT_TRUE(big.ok()) << big.error();
    ASSERT_TRUE(little.ok());
    EXPECT_EQ(big->vertices, little->vertices);
    EXPECT_EQ(big->triangles, little->triangles);
    EXPECT_EQ(big->normals, little->normals);
}

TEST(ScanText, LinesAndNumbers)
{
    LineReader lines("a\r\n\nb\r\r\nlast");
    std::vector<std::string> got;
    while (const auto line = lines.next()) got.emplace_back(*line);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "", "b\r", "last"}));
    LineReader ending("x\n");
    EXPECT_EQ(ending.next(), std::optional<std::string_view>("x"));
    EXPECT_EQ(ending.next(), std::nullopt);

    const std::pair<const char*, std::vector<double>> cases[] = {
        {"1 2 x 4", {1, 2}},
        {"  1;2,3\t4  ", {1, 2, 3, 4}},
        {"+1.5,-2e3,7", {1.5, -2000, 7}},
        {"0x10 1", {}},
        {"1e400 1", {}},
        {"1e 2", {}},
        {"- 2", {}},
        {"++1", {}},
        {"1,,;  2", {1, 2}},
        {".5 5. 1E+2", {0.5, 5, 100}},
    };
    for (const auto& [line, expected] : cases) {
        double out[8];
        const std::size_t count = parseNumbers(line, out, 8);
        EXPECT_EQ(std::vector<double>(out, out + count), expected) << line;
    }
    double out[3];
    EXPECT_EQ(parseNumbers("1 2 3 4", out, 3), 3u);
    ASSERT_EQ(parseNumbers("inf -Infinity NaN", out, 3), 3u);
    EXPECT_TRUE(std::isinf(out[0]) && std::isinf(out[1]) && std::isnan(out[2]));
}

TEST(ScanReaders, ExtensionsInAnyCase)
{
    for (const char* name :
         {"a.stl", "b/c.STL", "x.Obj", "y.ply", "z.xyz", "s.asc", "t.TXT", "u.csv", "v.pts"}) {
        EXPECT_TRUE(isScanFileExtension(name)) << name;
    }
    for (const char* name : {"a.step", "stl", ".stl", "a.stl.bak", "a.", "folder.stl/"}) {
        EXPECT_FALSE(isScanFileExtension(name)) << name;
    }
}

}  // namespace
}  // namespace cad::scan
