// The mesh blob of project files: its exact layout, bit-for-bit round trips, and every way a
// damaged blob is refused before anything is copied.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/scan/mesh_blob.h"
#include "tests/scan/scan_test_support.h"

namespace cad::scan {
namespace {

using test::rawBytes;

// Whether two arrays hold the same bits (so -0 and 0, or two NaNs, are told apart correctly).
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A blob header with these fields.
std::string header(std::uint64_t vertices, std::uint64_t triangles, std::uint64_t normals,
                   std::uint32_t version = 1)
{
    return "TQWB" + rawBytes(version) + rawBytes(vertices) + rawBytes(triangles) + rawBytes(normals);
}

Mesh randomMesh(unsigned seed, std::size_t vertexCount, std::size_t triangleCount)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    Mesh mesh;
    for (std::size_t v = 0; v < vertexCount; ++v) {
        mesh.vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
    }
    std::uniform_int_distribution<std::uint32_t> corner(0, static_cast<std::uint32_t>(vertexCount - 1));
    for (std::size_t t = 0; t < triangleCount; ++t)
        mesh.triangles.push_back({corner(random), corner(random), corner(random)});
    return mesh;
}

TEST(MeshBlob, APointCloudWithNormalsIsStoredWhole)
{
    Mesh cloud = randomMesh(3, 5, 0);
    cloud.vertices[1] = {-0.0f, 1e-40f, 3.0e38f};  // a negative zero and a subnormal keep their bits
    cloud.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.6f, 0.8f, 0}, {0, 0, 0}};
    const std::string blob = writeMeshBlob(cloud);
    ASSERT_EQ(blob.size(), 152u);
    EXPECT_EQ(blob.substr(0, 32), header(5, 0, 5));

    const Result<Mesh> read = readMeshBlob(blob);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(sameBits(read->vertices, cloud.vertices));
    EXPECT_TRUE(sameBits(read->normals, cloud.normals));
    EXPECT_TRUE(read->triangles.empty());
}

TEST(MeshBlob, AnyMeshRoundTripsBitForBit)
{
    for (const auto& [vertices, triangles] : {std::pair{1, 0}, {3, 1}, {500, 2000}, {20000, 1}}) {
        const Mesh mesh = randomMesh(static_cast<unsigned>(vertices), static_cast<std::size_t>(vertices),
                                     static_cast<std::size_t>(triangles));
        const std::string blob = writeMeshBlob(mesh);
        EXPECT_EQ(blob.size(), 32u + 12u * static_cast<std::size_t>(vertices + triangles));
        const Result<Mesh> read = readMeshBlob(blob);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_TRUE(sameBits(read->vertices, mesh.vertices));
        EXPECT_TRUE(sameBits(read->triangles, mesh.triangles));
        EXPECT_EQ(writeMeshBlob(*read), blob);
    }
}

TEST(MeshBlob, TriangleMeshesGetTheirNormalsFromTheTriangles)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}};
    mesh.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    const std::string blob = writeMeshBlob(mesh);
    EXPECT_EQ(blob.substr(0, 32), header(3, 1, 0));
    const Result<Mesh> read = readMeshBlob(blob);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->normals, (std::vector<Point3f>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));

    // A cloud whose normals don't number one per vertex stores none.
    Mesh cloud;
    cloud.vertices = {{0, 0, 0}, {1, 0, 0}};
    cloud.normals = {{0, 0, 1}};
    EXPECT_EQ(writeMeshBlob(cloud).size(), 32u + 24u);
}

TEST(MeshBlob, EmptyAndOtherVersionsRead)
{
    const Result<Mesh> empty = readMeshBlob(header(0, 0, 0));
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->vertices.empty());

    const std::string point = rawBytes(std::array<float, 3>{1, 2, 3});
    const Result<Mesh> seven = readMeshBlob(header(1, 0, 0, 7) + point);
    ASSERT_TRUE(seven.ok());
    EXPECT_EQ(seven->vertices, (std::vector<Point3f>{{1, 2, 3}}));
}

TEST(MeshBlob, NormalsThatBelongToNoVertexAreDropped)
{
    // Two points and one normal: the length matches the counts, the normal fits no vertex.
    const std::string blob = header(2, 0, 1) + rawBytes(std::array<float, 6>{0, 0, 0, 1, 1, 1}) +
                             rawBytes(std::array<float, 3>{0, 0, 1});
    const Result<Mesh> read = readMeshBlob(blob);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->vertices.size(), 2u);
    EXPECT_TRUE(read->normals.empty());
}

TEST(MeshBlob, DamageIsFoundBeforeAnyCopy)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}};
    const std::string good = writeMeshBlob(mesh);
    std::string cornerAtV = good;
    const std::uint32_t three = 3;
    std::memcpy(cornerAtV.data() + 32 + 36 + 8, &three, 4);
    std::string badMagic = good;
    badMagic[0] = 'X';

    const std::pair<const char*, std::string> cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte more", good + '\0'},
        {"a corner equal to V", cornerAtV},
        {"shorter than the header", good.substr(0, 31)},
        {"another magic", badMagic},
        {"V above 2^32", header((std::uint64_t{1} << 32) + 1, 0, 0)},
        {"T above 2^32", header(0, (std::uint64_t{1} << 32) + 1, 0)},
        // 32 + 12 N wraps round to 44 bytes.
        {"counts that overflow", header(0, 0, (std::uint64_t{1} << 62) + 1) + std::string(12, '\0')},
        {"counts beyond the length",
         header(std::uint64_t{1} << 32, std::uint64_t{1} << 32, 0) + std::string(12, '\0')},
        {"triangles without vertices", header(0, 1, 0) + std::string(12, '\0')},
    };
    for (const auto& [what, blob] : cases) {
        const Result<Mesh> read = readMeshBlob(blob);
        EXPECT_FALSE(read.ok()) << what;
        EXPECT_EQ(read.error(), "The scan's data is damaged.") << what;
    }
}

}  // namespace
}  // namespace cad::scan
