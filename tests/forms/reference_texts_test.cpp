// Tests of the reference texts the picker reads and shows: scan triangle references, the display
// texts of datums, markers, bodies, instances and scan triangles in documents built by commands,
// bad input, and the screen distance to a segment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/forms/reference_picker.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/scan/scan_object.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui {
namespace {

struct TriangleCase {
    const char* text;
    std::optional<TriangleReference> expected;
};

TEST(ParseTriangleReference, ReadsDecimalIndicesAfterBlanks)
{
    const std::vector<TriangleCase> cases{
        {"Scan1/Triangle(12)", TriangleReference{"Scan1", 12}},
        {"Scan1/Triangle( 7)", TriangleReference{"Scan1", 7}},
        {"Scan1/Triangle(7a)", TriangleReference{"Scan1", 7}},
        {"Scan1/Triangle(\t\n 0042)", TriangleReference{"Scan1", 42}},
        {"Scan1/Triangle(4294967295)", TriangleReference{"Scan1", 4294967295u}},
        {"Part scan/Triangle(0)", TriangleReference{"Part scan", 0}},
        {"Scan1/Triangle()", std::nullopt},
        {"Scan1/Triangle(x)", std::nullopt},
        {"Scan1/Triangle(12", std::nullopt},
        {"Scan1/Triangle( )", std::nullopt},
        {"Scan1/Triangle(99999999999)", std::nullopt},
        {"Scan1/Triangle(4294967296)", std::nullopt},
        {"Scan1/Triangle(-1)", std::nullopt},
        {"Scan1/Triangle(+7)", std::nullopt},
        {"Scan1/Triangle( -7)", std::nullopt},
        {"Scan1/Triangle(-18446744073709551615)", std::nullopt},
        {"Scan1/triangle(3)", std::nullopt},
        {"Scan1/Triangle(3) ", std::nullopt},
        {"Scan1/Face/Triangle(3)", std::nullopt},
        {"Triangle(3)", std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const TriangleCase& c : cases) {
        const std::optional<TriangleReference> parsed = parseTriangleReference(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->object, c.expected->object) << c.text;
            EXPECT_EQ(parsed->index, c.expected->index) << c.text;
        }
    }
    // Why a sign is refused: the C library's reader wraps a negative number around, so this one
    // would name triangle 1 of the scan.
    EXPECT_EQ(std::strtoul("-18446744073709551615", nullptr, 10), 1ul);
}

TEST(DistanceToSegment, HandComputedDistances)
{
    struct Case {
        QPointF p, a, b;
        double distance;
    };
    const std::vector<Case> cases{
        {{3, 4}, {0, 0}, {10, 0}, 4.0},    // beside the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5.0},   // before the start: to the start
        {{13, -4}, {0, 0}, {10, 0}, 5.0},  // past the end: to the end
        {{4, 5}, {1, 1}, {1, 1}, 5.0},     // a segment of no length: to its point
        {{0, 0}, {-1, 1}, {1, -1}, 0.0},   // on it
        {{2, 0}, {0, 0}, {1, 1}, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(distanceToSegment(c.p, c.a, c.b), c.distance, 1e-12) << c.p.x() << ", " << c.p.y();
    }
}

/// A cube of side 10 at the origin, each side a grid of 4 x 4 squares, as a binary STL; the
/// triangles of the bottom side (z = 0) come first.
std::string cubeStl()
{
    std::vector<test::Facet> facets;
    const auto side = [&](auto corner) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const auto a = corner(i * 2.5f, j * 2.5f), b = corner((i + 1) * 2.5f, j * 2.5f);
                const auto c = corner((i + 1) * 2.5f, (j + 1) * 2.5f), d = corner(i * 2.5f, (j + 1) * 2.5f);
                facets.push_back({a, c, b});
                facets.push_back({a, d, c});
            }
        }
    };
    using P = std::array<float, 3>;
    side([](float u, float v) { return P{u, v, 0}; });
    side([](float u, float v) { return P{u, v, 10}; });
    side([](float u, float v) { return P{u, 0, v}; });
    side([](float u, float v) { return P{u, 10, v}; });
    side([](float u, float v) { return P{0, u, v}; });
    side([](float u, float v) { return P{10, u, v}; });
    return test::binaryStl(facets);
}

class DescribeReference : public ::testing::Test {
protected:
    DescribeReference() : registry_(registerCoreCommands()), stack_(document_, registry_) {}
    void run(const CommandRecord& record)
    {
        const CommandResult result = stack_.run(record);
        ASSERT_TRUE(result.ok) << record.name << ": " << result.message;
    }
    void importCube(const char* name)
    {
        const std::filesystem::path file = folder_ / (std::string(name) + ".stl");
        std::ofstream(file, std::ios::binary) << cubeStl();
        run(CommandRecord("import_scan").set("path", file.string()).set("name", std::string(name)));
    }
    QString describe(const std::string& reference) { return describeReference(document_, reference); }

    Document document_;
    CommandRegistry registry_;
    CommandStack stack_;
    test::TemporaryFolder folder_;
};

TEST_F(DescribeReference, DatumsMarkersAndNamesNotInTheDocument)
{
    const std::vector<std::pair<std::string, QString>> cases{
        {"XY", "XY plane"},
        {"YZ", "YZ plane"},
        {"Z", "Z axis"},
        {"Origin", "Origin"},
        {"xy", "xy"},
        {"@top_center_center", "Top center"},
        {"@left_edge", "Left edge"},
        {"@", ""},
        {"@nope", "Nope"},
        {"Body1/Face3", "Body1 \u203a Face3"},
        {"Body1", "Body1"},
        {"Nope/Triangle(4294967295)", "Nope \u203a surface"},
        {"", ""},
        {"/", " \u203a "},
        {";", ";"},
    };
    for (const auto& [reference, text] : cases) {
        EXPECT_EQ(describe(reference).toStdString(), text.toStdString()) << reference;
    }
}

TEST_F(DescribeReference, LabelsInstancesAndScanRegions)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    run(CommandRecord("rename_object").set("object", std::string("Box1")).set("name", std::string("Shaft")));
    run(CommandRecord("create_box").set("width", 5.0).set("depth", 5.0).set("height", 5.0).set("x", 30.0));
    run(CommandRecord("make_component").set("bodies", std::string("Box2")));
    ASSERT_NE(document_.objectNamed("Component1:1"), nullptr);
    run(CommandRecord("rename_object")
            .set("object", std::string("Component1"))
            .set("name", std::string("Bracket")));
    importCube("Scan1");
    run(CommandRecord("rename_object")
            .set("object", std::string("Scan1"))
            .set("name", std::string("Part scan")));
    importCube("Scan2");
    run(CommandRecord("scan_regions").set("scan", std::string("Scan2")));
    ASSERT_NE(document_.findAs<ScanObject>("Scan2")->regions(), nullptr);

    const std::vector<std::pair<std::string, QString>> cases{
        {"Box1", "Shaft"},
        {"Box1/Box1.top", "Shaft \u203a Box1.top"},
        {"Box1/..", "Shaft \u203a .."},
        {"Box1@Box1/Box1.top", "Box1@Box1 \u203a Box1.top"},
        {"Component1:1", "Bracket:1"},
        {"Component1:1/Box2/Box2.top", "Bracket:1 \u203a Box2/Box2.top"},
        {"Scan1/Triangle(3)", "Part scan \u203a surface"},
        {"Scan1/Triangle(400)", "Part scan \u203a surface"},
        // Triangle 3 lies on the cube's flat bottom, which the regions fit as a plane.
        {"Scan2/Triangle(3)", "Scan2 \u203a plane region"},
        {"Scan2/Triangle(191)", "Scan2 \u203a plane region"},
        {"Scan2/Triangle(192)", "Scan2 \u203a surface"},
        {"Scan2/Triangle(4294967295)", "Scan2 \u203a surface"},
    };
    for (const auto& [reference, text] : cases) {
        EXPECT_EQ(describe(reference).toStdString(), text.toStdString()) << reference;
    }
}

}  // namespace
}  // namespace cad::ui
