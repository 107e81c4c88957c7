// Adaptive clearing measured by Shapely against the part: on pockets with sharp-cornered islands
// and slots barely wider than the tool, every move the tool makes at depth (entry, plunge, cut,
// link) keeps its centre the tool's radius plus the allowance from the walls, less the path
// tolerance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "core/cam/adaptive.h"
#include "core/cam/polygon_clipping.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/shapely_check.h"
#include "tests/support/program_folder.h"

namespace cad::cam {
namespace {

using test::kTestFeeds;
using test::millingHeights;
using test::rectangle;
using test::toolOf;

/// Numbers from a seeded generator whose output the standard fixes, the same on every machine.
class Numbers {
public:
    explicit Numbers(std::uint32_t seed) : engine_(seed) {}
    double between(double low, double high)
    {
        return low + (high - low) * static_cast<double>(engine_()) / 4294967296.0;
    }

private:
    std::mt19937 engine_;
};

Ring turned(const Ring& ring, Point2 centre, double angle)
{
    Ring out;
    for (const Point2& p : ring) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        out.push_back({centre.x + dx * std::cos(angle) - dy * std::sin(angle),
                       centre.y + dx * std::sin(angle) + dy * std::cos(angle)});
    }
    return out;
}

/// A sharp-cornered island about `size` mm across around `centre`: a thin triangle, a star or a
/// turned rectangle.
Ring island(Numbers& numbers, Point2 centre, double size)
{
    const int shape = static_cast<int>(numbers.between(0, 3));
    const double angle = numbers.between(0, 2 * std::numbers::pi);
    if (shape == 0) {
        const Ring triangle{{centre.x - size / 2, centre.y - size / 5},
                            {centre.x + size / 2, centre.y - numbers.between(0, size / 4)},
                            {centre.x + numbers.between(-size / 4, size / 4), centre.y + size / 3}};
        return turned(triangle, centre, angle);
    }
    if (shape == 1) {
        Ring star;
        const int points = 4 + static_cast<int>(numbers.between(0, 3));
        const double inner = numbers.between(0.2, 0.45) * size / 2;
        for (int k = 0; k < 2 * points; ++k) {
            const double a = angle + std::numbers::pi * k / points;
            const double r = k % 2 == 0 ? size / 2 : inner;
            star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        }
        return star;
    }
    const double w = numbers.between(0.3, 0.6) * size;
    return turned(rectangle(centre.x - size / 2, centre.y - w / 2, centre.x + size / 2, centre.y + w / 2),
                  centre, angle);
}

/// A slot `width` wide from `from` to `to` with square ends.
Ring slot(Point2 from, Point2 to, double width)
{
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double nx = -(to.y - from.y) / length * width / 2;
    const double ny = (to.x - from.x) / length * width / 2;
    return {{from.x - nx, from.y - ny},
            {to.x - nx, to.y - ny},
            {to.x + nx, to.y + ny},
            {from.x + nx, from.y + ny}};
}

struct ClearanceCase {
    std::string name;
    RingList boundaries;
    double diameter = 0.0;
    double allowance = 0.0;
    double load = 0.0;
};

std::vector<ClearanceCase> clearanceCases()
{
    std::vector<ClearanceCase> cases;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Numbers numbers(seed);
        ClearanceCase c;
        c.name = "islands " + std::to_string(seed);
        c.diameter = std::array{6.0, 8.0, 10.0}[seed % 3];
        c.allowance = std::array{0.0, 0.3, 0.5, 0.15}[seed % 4];
        c.boundaries.push_back(rectangle(0, 0, 72, 48));
        for (int k = 0; k < 3; ++k) {
            const Point2 centre{14 + 22 * k + numbers.between(-2, 2), 24 + numbers.between(-4, 4)};
            c.boundaries.push_back(island(numbers, centre, numbers.between(8, 14)));
        }
        cases.push_back(std::move(c));
    }
    for (std::uint32_t seed = 11; seed <= 15; ++seed) {
        Numbers numbers(seed);
        ClearanceCase c;
        c.name = "slots " + std::to_string(seed);
        c.diameter = std::array{6.0, 8.0, 10.0}[seed % 3];
        c.allowance = std::array{0.0, 0.3, 0.5, 0.15}[seed % 4];
        c.load = seed % 2 == 0 ? 0.0 : 0.3 * c.diameter;
        // Slots a little wider than the tool and its allowance, off a square pocket, one of them at
        // an angle, and a slot on its own.
        const double room = c.diameter + 2 * c.allowance;
        RingList outline{
            rectangle(0, 0, 36, 36), slot({30, 18}, {62, 18}, room + numbers.between(0.02, 0.6)),
            slot({18, 30}, {18 + numbers.between(-14, 14), 60}, room + numbers.between(0.02, 0.6))};
        c.boundaries = uniteRings(outline, FillRule::NonZero);
        c.boundaries.push_back(slot({0, -20}, {40, -12}, room + numbers.between(0.02, 0.6)));
        c.boundaries.push_back(island(numbers, {18, 18}, numbers.between(6, 10)));
        cases.push_back(std::move(c));
    }
    // A ring-shaped pocket round an island and a bent slot: areas whose middle lies outside them.
    ClearanceCase ring{"ring", {test::circle(0, 0, 20, 360), test::circle(0, 0, 13, 180)}, 6, 0.2, 0};
    cases.push_back(ring);
    ClearanceCase bent{
        "bent slot",
        uniteRings({slot({0, 0}, {30, 0}, 6.4), slot({30, 0}, {30, 24}, 6.4)}, FillRule::NonZero), 6, 0.0, 0};
    cases.push_back(bent);
    return cases;
}

/// The straight pieces the tool centre travels along a move in the plane: the line itself, or an
/// arc as chords that stray less than half a micron from it (worked out here, not by the program).
std::vector<std::array<double, 4>> piecesOf(const test::PlacedMove& placed)
{
    const Point3& s = placed.start;
    const Move& m = placed.move;
    if (m.kind != MoveKind::ClockwiseArc && m.kind != MoveKind::CounterClockwiseArc) {
        return {{s.x, s.y, m.x, m.y}};
    }
    const double radius = std::hypot(s.x - m.cx, s.y - m.cy);
    const double a0 = std::atan2(s.y - m.cy, s.x - m.cx);
    const double a1 = std::atan2(m.y - m.cy, m.x - m.cx);
    double sweep = m.kind == MoveKind::CounterClockwiseArc ? a1 - a0 : a0 - a1;
    while (sweep <= 1e-12) {
        sweep += 2 * std::numbers::pi;
    }
    const double step = 2 * std::acos(std::max(0.0, 1 - 0.0005 / std::max(radius, 1e-3)));
    const int count = std::max(1, static_cast<int>(std::ceil(sweep / std::max(step, 1e-4))));
    const double sign = m.kind == MoveKind::CounterClockwiseArc ? 1.0 : -1.0;
    std::vector<std::array<double, 4>> out;
    double x = s.x;
    double y = s.y;
    for (int k = 1; k <= count; ++k) {
        const double a = a0 + sign * sweep * k / count;
        const double nx = k == count ? m.x : m.cx + radius * std::cos(a);
        const double ny = k == count ? m.y : m.cy + radius * std::sin(a);
        out.push_back({x, y, nx, ny});
        x = nx;
        y = ny;
    }
    return out;
}

/// Runs tool_clearance.py; the answers by "case name": (nearest distance, pieces outside, where).
std::map<std::string, std::string> clearances(const Json& cases)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("kcad-tool-clearance-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << Json{{"cases", cases}}.dump();
    const std::string command = "/usr/bin/python3 " + cad::test::besideProgram(KCAD_CAM_TEST_SCRIPTS) +
                                "/tool_clearance.py '" + file.string() + "' 2>&1";
    std::map<std::string, std::string> answers;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::istringstream words{std::string(line)};
            std::string index;
            std::string name;
            std::string rest;
            words >> index >> name;
            std::getline(words, rest);
            answers[index + " " + name] = rest;
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(file);
    return answers;
}

TEST(AdaptiveClearance, EveryMoveAtDepthKeepsTheAllowanceFromSharpIslandsAndSlotEnds)
{
    constexpr double kTolerance = 0.005;
    const std::vector<ClearanceCase> cases = clearanceCases();
    Json measured = Json::array();
    for (const ClearanceCase& c : cases) {
        AdaptiveOptions options;
        options.boundaries = c.boundaries;
        options.allowance = c.allowance;
        options.optimalLoad = c.load;
        const auto path =
            adaptive(toolOf(c.diameter), options, millingHeights(-3), kTestFeeds, Linking{}, kTolerance);
        ASSERT_TRUE(path.ok()) << c.name << ": " << path.error();
        std::map<std::string, Json> pieces;
        for (const auto& placed : test::placedMoves(*path, {0, 0, 30})) {
            // Every feed move below the top is in the material's reach; rapids run above it.
            if (placed.move.kind == MoveKind::Rapid || std::min(placed.start.z, placed.move.z) >= 0) {
                continue;
            }
            const std::string role =
                std::array{"rapid", "plunge", "entry", "lead", "cut", "link", "retract"}[static_cast<int>(
                    placed.move.role)];
            Json& list = pieces.try_emplace(role, Json::array()).first->second;
            for (const auto& piece : piecesOf(placed)) {
                list.push_back(Json::array({piece[0], piece[1], piece[2], piece[3]}));
            }
        }
        EXPECT_TRUE(pieces.contains("cut") && pieces.contains("entry") || pieces.contains("plunge"))
            << c.name;
        measured.push_back(Json{{"region", test::ringsJson(c.boundaries)}, {"pieces", pieces}});
    }
    const auto answers = clearances(measured);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ClearanceCase& c = cases[i];
        const double wanted = c.diameter / 2 + c.allowance - kTolerance;
        for (const char* role : {"plunge", "entry", "cut", "link"}) {
            const auto answer = answers.find(std::to_string(i) + " " + role);
            if (role == std::string("cut")) {
                ASSERT_NE(answer, answers.end()) << c.name << " has no cuts measured";
            }
            if (answer == answers.end()) {
                continue;
            }
            std::istringstream words{answer->second};
            double nearest = 0;
            int outside = -1;
            double x = 0;
            double y = 0;
            words >> nearest >> outside >> x >> y;
            EXPECT_EQ(outside, 0) << c.name << ", " << role;
            EXPECT_GE(nearest, wanted) << c.name << ", " << role << ": " << wanted - nearest
                                       << " mm too near the part at " << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace cad::cam
