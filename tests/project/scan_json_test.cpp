// Scans, fitted primitives and deviations in project files: what hand-made files with damaged or
// misfitting scan entries load as, and which rows the writer gives them.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/project/project_archive.h"
#include "core/scan/fit_object.h"
#include "core/scan/mesh_blob.h"
#include "core/scan/scan_object.h"
#include "tests/project/archive_test_support.h"

namespace cad {
namespace {

using test::TemporaryFolder;

/// A 1 mm square in two triangles.
scan::Mesh squareMesh()
{
    scan::Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

std::string littleEndianIndices(std::initializer_list<std::uint32_t> indices)
{
    std::string bytes;
    for (const std::uint32_t index : indices) {
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((index >> (8 * b)) & 0xFFu));
    }
    return bytes;
}

/// The document of one scan object with `extra` keys after "mesh" and "file".
std::string scanDocument(const std::string& extra)
{
    return R"({"objects": [{"type": "Scan", "name": "Scan1", "mesh": "scans/Scan1.mesh", "file": "square.stl")" +
           extra + "}]}";
}

TEST(ScanJson, HandMadeFilesLoadOrFailWithTheScansName)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "x.ksd";
    const std::string blob = scan::writeMeshBlob(squareMesh());
    const std::string regions =
        R"(, "regions": {"of": "scans/Scan1.regions", "list": [{"kind": "plane"}], "show": false})";
    const struct {
        const char* what;
        std::string document;
        std::vector<std::pair<std::string, std::string>> extraEntries;
        std::string message;                   // empty: the file loads
        std::vector<std::int32_t> regionOf{};  // what the loaded scan's regions hold (none when empty)
    } cases[] = {
        {"no mesh entry", scanDocument(""), {}, "x.ksd: scan Scan1: its mesh is missing from the file"},
        {"mesh one byte short",
         scanDocument(""),
         {{"scans/Scan1.mesh", blob.substr(0, blob.size() - 1)}},
         "x.ksd: scan Scan1: The scan's data is damaged."},
        {"11 placement numbers",
         scanDocument(R"(, "placement": [1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6])"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: \"placement\" must be 12 numbers"},
        {"placement not a list",
         scanDocument(R"(, "placement": {"x": 1})"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: \"placement\" must be 12 numbers"},
        {"skewed placement",
         scanDocument(R"(, "placement": [1, 0.5, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7])"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: its placement is damaged: it is not a rotation and a move"},
        {"scaled placement",
         scanDocument(R"(, "placement": [2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0])"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: its placement is damaged: it is not a rotation and a move"},
        {"mirrored placement",
         scanDocument(R"(, "placement": [-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0])"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: its placement is damaged: it is not a rotation and a move"},
        {"placement text",
         scanDocument(R"(, "placement": [1, 0, 0, 0, 1, 0, 0, 0, 1, "5", 0, 0])"),
         {{"scans/Scan1.mesh", blob}},
         "x.ksd: scan Scan1: \"placement\" must be 12 numbers"},
        {"regions one byte short",
         scanDocument(regions),
         {{"scans/Scan1.mesh", blob}, {"scans/Scan1.regions", littleEndianIndices({0, 0}).substr(1)}},
         ""},
        {"regions one byte long",
         scanDocument(regions),
         {{"scans/Scan1.mesh", blob}, {"scans/Scan1.regions", littleEndianIndices({0, 0}) + "x"}},
         ""},
        {"regions entry missing", scanDocument(regions), {{"scans/Scan1.mesh", blob}}, ""},
        {"regions not an object", scanDocument(R"(, "regions": [1])"), {{"scans/Scan1.mesh", blob}}, ""},
        {"region past the list",
         scanDocument(regions),
         {{"scans/Scan1.mesh", blob}, {"scans/Scan1.regions", littleEndianIndices({1, 0})}},
         "",
         {-1, 0}},
        {"no region",
         scanDocument(regions),
         {{"scans/Scan1.mesh", blob}, {"scans/Scan1.regions", littleEndianIndices({0xFFFFFFFFu, 0})}},
         "",
         {-1, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> entries = {{"manifest.json", test::manifestText()},
                                                                    {"document.json", c.document}};
        entries.insert(entries.end(), c.extraEntries.begin(), c.extraEntries.end());
        test::writeZip(file, entries);
        const Result<std::unique_ptr<Document>> loaded = loadProject(file);
        if (!c.message.empty()) {
            ASSERT_FALSE(loaded.ok()) << c.what;
            EXPECT_EQ(loaded.error().substr(0, c.message.size()), c.message)
                << c.what << ": " << loaded.error();
            continue;
        }
        ASSERT_TRUE(loaded.ok()) << c.what << ": " << loaded.error();
        const auto* scan = loaded.value()->findAs<ScanObject>("Scan1");
        ASSERT_NE(scan, nullptr) << c.what;
        EXPECT_EQ(scan->mesh()->triangles, squareMesh().triangles) << c.what;
        EXPECT_EQ(scan->source(), "square.stl");
        if (c.regionOf.empty()) {
            EXPECT_EQ(scan->regions(), nullptr) << c.what;
            continue;
        }
        ASSERT_NE(scan->regions(), nullptr) << c.what;
        EXPECT_EQ(scan->regions()->regionOf, c.regionOf) << c.what;
        EXPECT_EQ(scan->regions()->regions.size(), 1u);
        EXPECT_FALSE(scan->showRegions);
    }
}

TEST(ScanJson, SavedScansKeepPlacementBitsRegionsAndTheirAnalyses)
{
    TemporaryFolder folder;
    Document document;
    auto scan =
        std::make_unique<ScanObject>("Scan1", std::make_shared<const scan::Mesh>(squareMesh()), "square.stl");
    // A quarter turn about Z written with a negative zero and a translation that no decimal
    // text of fewer than 17 digits holds.
    scan->transform.rotation = {0.0, -1.0, -0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    scan->transform.translation = {0.1 + 0.2, -1.0 / 3.0, 1e-300};
    auto regions = std::make_shared<scan::Segmentation>();
    regions->regionOf = {1, -1};
    regions->regions.resize(2);
    regions->regions[1].kind = static_cast<std::int32_t>(scan::FitKind::Cylinder);
    regions->regions[1].radius = 2.5;
    scan->setSegmentation(regions);
    scan->showRegions = false;
    document.addObject(std::move(scan));
    document.addObject(
        std::make_unique<ScanObject>("Scan2", std::make_shared<const scan::Mesh>(squareMesh()), "b.stl"));
    document.addObject(
        std::make_unique<FitObject>("Extract1", Json{{"scan", "Scan1"}, {"kind", "plane"}, {"rms", 0.01}}));
    ASSERT_TRUE(saveProject(document, folder / "s.ksd", "").ok());

    const Json written = Json::parse(documentToJsonText(document));
    const Json& first = written["objects"][0];
    EXPECT_EQ(first["mesh"], "scans/Scan1.mesh");
    EXPECT_EQ(first["size"], "2 triangles");
    EXPECT_EQ(first["regions"]["of"], "scans/Scan1.regions");
    EXPECT_EQ(first["regions"]["show"], false);
    EXPECT_EQ(first["regions"]["list"][1]["kind"], "cylinder");
    EXPECT_EQ(first["regions"]["list"][1]["scan"], "");
    EXPECT_FALSE(written["objects"][1].contains("placement"));
    EXPECT_FALSE(written["objects"][1].contains("regions"));
    EXPECT_EQ(written["objects"][2]["type"], "Extract");
    EXPECT_TRUE(written["objects"][2]["summary"].is_string());

    const Result<std::unique_ptr<Document>> loaded = loadProject(folder / "s.ksd");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const auto* back = loaded.value()->findAs<ScanObject>("Scan1");
    ASSERT_NE(back, nullptr);
    const auto* original = document.findAs<ScanObject>("Scan1");
    EXPECT_EQ(std::memcmp(&back->transform, &original->transform, sizeof(scan::RigidTransform)), 0);
    EXPECT_TRUE(std::signbit(back->transform.rotation[2]));
    ASSERT_NE(back->regions(), nullptr);
    EXPECT_EQ(back->regions()->regionOf, regions->regionOf);
    EXPECT_EQ(back->regions()->regions[1].radius, 2.5);
    EXPECT_FALSE(back->showRegions);
    EXPECT_TRUE(loaded.value()->findAs<ScanObject>("Scan2")->transform.isIdentity());
    EXPECT_EQ(documentToJsonText(*loaded.value()), documentToJsonText(document));

    // A fit written as "Fit" by hand loads as an Extract and is saved as one.
    test::writeZip(folder / "f.ksd",
                   {{"manifest.json", test::manifestText()},
                    {"document.json",
                     R"({"objects": [{"type": "Fit", "name": "Fit1", "params": {"kind": "sphere"}}]})"}});
    const Result<std::unique_ptr<Document>> fit = loadProject(folder / "f.ksd");
    ASSERT_TRUE(fit.ok()) << fit.error();
    ASSERT_NE(fit.value()->findAs<FitObject>("Fit1"), nullptr);
    EXPECT_EQ(Json::parse(documentToJsonText(*fit.value()))["objects"][0]["type"], "Extract");
}

}  // namespace
}  // namespace cad
