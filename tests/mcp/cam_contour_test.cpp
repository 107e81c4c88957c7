// Contours posted as a client posts them and read back by LinuxCNC's rs274: every tool position
// the interpreter gives below the part's top keeps the tool's radius and the allowance from the
// part's walls and islands, on the open side, leads included; with compensation in the control
// the interpreter offsets the path itself, and what it can't follow is refused beforehand.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cam/outside_reader.h"
#include "tests/mcp/cam_gouge_cases.h"
#include "tests/support/temporary_folder.h"

namespace cad::test::gouge {
namespace {

using cam::Point3;
using cam::test::Motion;

/// Distance from (x, y) to the polygon's edges, and whether the crossing test puts it inside.
std::pair<double, bool> polygonDistance(const std::vector<std::array<double, 2>>& polygon, double x, double y)
{
    double nearest = std::numeric_limits<double>::infinity();
    bool inside = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const auto& [ax, ay] = polygon[i];
        const auto& [bx, by] = polygon[(i + 1) % polygon.size()];
        const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        const double t =
            length2 > 0 ? std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))));
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) {
            inside = !inside;
        }
    }
    return {nearest, inside};
}

/// The part as the checks see it, in plan: the plate's outline, and one pocket with round islands.
struct PartPlan {
    std::vector<std::array<double, 2>> outline;
    std::array<double, 4> pocket{};  ///< x0, y0, x1, y1; all zero for none
    std::vector<std::array<double, 3>> islands;
    double top = 0.0;  ///< the part's top, mm
    double floor = 0.0;

    /// How far the tool's centre at (x, y, z) keeps from the material beside it, mm: negative when
    /// it stands in the material. Positions in the pocket above its floor see the pocket's walls
    /// and islands; elsewhere, the plate's outline.
    double clearance(double x, double y, double z) const
    {
        const double inPocket = std::min({x - pocket[0], pocket[2] - x, y - pocket[1], pocket[3] - y});
        if (pocket[2] > pocket[0] && inPocket > -1e-9 && z > floor - 1e-9) {
            double nearest = inPocket;
            for (const auto& [cx, cy, radius] : islands) {
                nearest = std::min(nearest, std::hypot(x - cx, y - cy) - radius);
            }
            return nearest;
        }
        const auto [distance, inside] = polygonDistance(outline, x, y);
        return inside ? -distance : distance;
    }
};

/// Every position along the feed motions, at most 0.05 mm apart: straight moves and arcs walked as
/// the interpreter describes them. (Rapids, the tool changes' moves in machine coordinates among
/// them, are left to the gouge checker.)
std::vector<Point3> positions(const std::vector<Motion>& motions)
{
    std::vector<Point3> out;
    for (std::size_t i = 1; i < motions.size(); ++i) {
        const Point3& from = motions[i - 1].end;
        const Motion& motion = motions[i];
        if (motion.rapid) {
            continue;
        }
        if (!motion.arc || motion.rotation == 0) {
            const double length =
                std::hypot(motion.end.x - from.x, motion.end.y - from.y, motion.end.z - from.z);
            const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05)));
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                out.push_back({from.x + t * (motion.end.x - from.x), from.y + t * (motion.end.y - from.y),
                               from.z + t * (motion.end.z - from.z)});
            }
            continue;
        }
        const double radius = std::hypot(from.x - motion.cx, from.y - motion.cy);
        const double a0 = std::atan2(from.y - motion.cy, from.x - motion.cx);
        double a1 = std::atan2(motion.end.y - motion.cy, motion.end.x - motion.cx);
        constexpr double kTurn = 2.0 * std::numbers::pi;
        if (motion.rotation > 0) {
            while (a1 <= a0) a1 += kTurn;
            a1 += (motion.rotation - 1) * kTurn;
        } else {
            while (a1 >= a0) a1 -= kTurn;
            a1 -= (-motion.rotation - 1) * kTurn;
        }
        const int steps = std::max(4, static_cast<int>(std::ceil(std::abs(a1 - a0) * radius / 0.05)));
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            const double a = a0 + t * (a1 - a0);
            out.push_back({motion.cx + radius * std::cos(a), motion.cy + radius * std::sin(a),
                           from.z + t * (motion.end.z - from.z)});
        }
    }
    return out;
}

/// What posting one contour gave.
struct Posted {
    std::string reply;    ///< add_operation's
    std::string program;  ///< empty when the operation was refused
    Json notes;
};

class CamContour : public ::testing::Test {
protected:
    /// Models `plate`, adds Setup1 without stock beyond it (work coordinates are the model's) and
    /// the contour, and posts the setup.
    Posted post(const Plate& plate, Json contour)
    {
        Workbench bench;
        modelPlate(bench, plate);
        addSetup(bench, plate, "generic-linuxcnc-mill", 0, 0, 0);
        contour["strategy"] = "contour";
        contour["library"] = shop_.library;
        Posted out;
        out.reply = bench.call("add_operation", contour);
        if (!bench.problem().empty()) {
            return out;
        }
        const Json report = Json::parse(bench.call("post_setup", {{"setup", "Setup1"}}), nullptr, false);
        EXPECT_TRUE(report.is_object() && report.contains("program")) << report.dump();
        if (report.is_object() && report.contains("program")) {
            out.program = report["program"].get<std::string>();
            out.notes = report["notes"];
        }
        return out;
    }

    /// The program read by rs274 (which must accept it, offsetting compensated paths by the
    /// tool's table radius), and the least clearance of its positions below the part's top
    /// beyond the tool's radius: at least the allowance, less 0.01 mm.
    void expectClear(const Posted& posted, const PartPlan& part, double diameter, double allowance)
    {
        ASSERT_FALSE(posted.program.empty()) << "reply: " << posted.reply;
        if (!cam::test::haveInterpreter()) {
            GTEST_SKIP() << "rs274 is not installed (scripts/setup.sh installs it)";
        }
        const cam::test::Interpretation run = cam::test::runInterpreter(scratch_, posted.program, diameter);
        ASSERT_EQ(run.status, 0) << run.log << "\n" << posted.program;
        double least = std::numeric_limits<double>::infinity();
        Point3 where;
        int below = 0;
        for (const Point3& p : positions(run.motions)) {
            if (p.z >= part.top - 1e-6) {
                continue;
            }
            ++below;
            const double clearance = part.clearance(p.x, p.y, p.z) - diameter / 2.0;
            if (clearance < least) {
                least = clearance;
                where = p;
            }
        }
        EXPECT_GT(below, 0);
        EXPECT_GE(least, allowance - 0.01) << "at X" << where.x << " Y" << where.y << " Z" << where.z << "\n"
                                           << posted.program;
    }

    /// A 80 x 60 x 20 plate with a 60 x 40 pocket 10 deep (walls at x 10 and 70, y 10 and 50).
    static Plate pocketPlate(std::vector<std::array<double, 3>> islands = {})
    {
        Plate plate;
        plate.size = {80, 60, 20};
        plate.pockets = {{{10, 10, 70, 50}, 10, std::move(islands), {}}};
        return plate;
    }

    static PartPlan planOf(const Plate& plate)
    {
        PartPlan part;
        part.outline = {{0, 0}, {plate.size[0], 0}, {plate.size[0], plate.size[1]}, {0, plate.size[1]}};
        part.top = plate.size[2];
        if (!plate.pockets.empty()) {
            part.pocket = plate.pockets[0].box;
            part.islands = plate.pockets[0].circles;
            part.floor = plate.size[2] - plate.pockets[0].depth;
        }
        return part;
    }

    static Json insideFloor(double tool)
    {
        return {
            {"tool", tool}, {"geometry", pocketFloor(0)}, {"side", "inside"}, {"bottom_from", "selection"}};
    }

    TemporaryFolder folder_{"kcad-contour"};
    Shop shop_ = openShop(folder_.path());
    ScratchFolder scratch_;
};

TEST_F(CamContour, InsideLeadsStayInThePocketWhateverTheirRadius)
{
    // A 4 mm lead at the pocket's corner would come down 4 mm inside the wall; one of 15 mm would
    // leave the part; one of 30 mm fits nowhere whole and is shortened, with a note.
    const Plate plate = pocketPlate();
    for (const double radius : {4.0, 15.0, 30.0}) {
        SCOPED_TRACE(radius);
        Json contour = insideFloor(6);
        contour["lead_radius"] = radius;
        contour["allowance"] = 0.2;
        const Posted posted = post(plate, contour);
        expectClear(posted, planOf(plate), 6, 0.2);
        const bool shortened = radius > 20;
        EXPECT_EQ(posted.reply.find("A lead didn't fit beside the part and was shortened: lead radius "
                                    "15.000000 mm, lead length 0.000000 mm.") != std::string::npos,
                  shortened)
            << posted.reply;
    }
}

TEST_F(CamContour, InsideContourGoesRoundAnIslandTooCloseToTheWall)
{
    // An island 8 across, 6 from the wall: an 8 mm tool along the wall would cut 2 mm into it.
    const Plate plate = pocketPlate({{20, 30, 4}});
    for (const bool leads : {false, true}) {
        SCOPED_TRACE(leads);
        Json contour = insideFloor(8);
        contour["stepdown"] = 5;
        if (leads) {
            contour["lead_radius"] = 6;
            contour["lead_length"] = 2;
            contour["entry"] = "ramp";
        }
        expectClear(post(plate, contour), planOf(plate), 8, 0.0);
    }
    // The island far from the wall (20 mm) is left alone: the path follows the wall.
    const Plate apart = pocketPlate({{34, 30, 4}});
    const Posted posted = post(apart, insideFloor(8));
    expectClear(posted, planOf(apart), 8, 0.0);
    EXPECT_EQ(posted.program.find("\nG2 X"), std::string::npos) << posted.program;
}

TEST_F(CamContour, CompensationInTheControlGivesProgramsTheControlFollows)
{
    // The outline offset by an allowance has corner arcs far smaller than the tool's radius: the
    // control switches compensation on along a straight edge, never on one of them.
    const Plate plate = pocketPlate();
    const Json outside = {{"geometry", "Body1/Extrude1.end"}, {"compensation", "control"}};
    Json small = outside;
    small.update({{"tool", 3}, {"allowance", 0.24}});
    expectClear(post(plate, small), planOf(plate), 3, 0.24);
    // Lead arcs larger than the radius are offset by the control; inside the pocket too.
    Json arcs = outside;
    arcs.update({{"tool", 6}, {"lead_radius", 5}});
    expectClear(post(plate, arcs), planOf(plate), 6, 0.0);
    Json inside = insideFloor(6);
    inside.update({{"compensation", "control"}, {"lead_radius", 8}, {"allowance", 0.1}});
    expectClear(post(plate, inside), planOf(plate), 6, 0.1);
}

TEST_F(CamContour, CompensationInTheControlIsRefusedWhereTheControlCantFollow)
{
    Plate notch;
    notch.size = {60, 40, 10};
    notch.pockets = {{{20, 36, 24, 40}, 10, {}, {}}};  // a 4 mm notch in the top edge, through
    const std::string cantFollow = "Compensation in the control can't follow the wall near (";
    const struct {
        const char* name;
        Plate plate;
        Json contour;
        std::string message;
    } cases[] = {
        {"notch narrower than the tool",
         notch,
         {{"tool", 6}, {"geometry", "Body1/Extrude1.end"}, {"compensation", "control"}},
         cantFollow},
        {"island closer to the wall than the tool",
         pocketPlate({{20, 30, 4}}),
         {{"tool", 8},
          {"geometry", pocketFloor(0)},
          {"side", "inside"},
          {"bottom_from", "selection"},
          {"compensation", "control"}},
         cantFollow},
        {"lead arc smaller than the tool's radius",
         pocketPlate(),
         {{"tool", 6}, {"geometry", "Body1/Extrude1.end"}, {"compensation", "control"}, {"lead_radius", 2}},
         "With compensation in the control a lead arc must be larger than the tool's radius (3.000000 mm): "
         "the control can't offset a smaller arc. Give a larger lead_radius, or 0 for straight leads."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Posted posted = post(c.plate, c.contour);
        EXPECT_TRUE(posted.program.empty());
        EXPECT_EQ(posted.reply.rfind(c.message, 0), 0u) << posted.reply;
    }
    // The same notch cut with the computer's compensation passes it by.
    const Posted computed = post(notch, {{"tool", 6}, {"geometry", "Body1/Extrude1.end"}});
    PartPlan part = planOf(notch);
    part.pocket = {};
    part.outline = {{0, 0}, {60, 0}, {60, 40}, {24, 40}, {24, 36}, {20, 36}, {20, 40}, {0, 40}};
    expectClear(computed, part, 6, 0.0);
}

TEST_F(CamContour, TheGougeCheckerPassesContoursWithLeadsIslandsAndCompensation)
{
    // The same kinds of contour under stock 2 mm beyond the part, read by the independent checker
    // (rs274 offsets the compensated ones by its tool table's radius).
    const Plate plate = pocketPlate();
    const Plate island = pocketPlate({{20, 30, 4}});
    const Json floor = {{"geometry", pocketFloor(0)}, {"side", "inside"}, {"bottom_from", "selection"}};
    const Json outline = {{"geometry", "Body1/Extrude1.end"}};
    const auto with = [](Json base, const Json& more) {
        base.update(more);
        return base;
    };
    const struct {
        const char* name;
        const Plate& plate;
        Json contour;
    } cases[] = {
        {"lead4", plate, with(floor, {{"tool", 6}, {"lead_radius", 4}})},
        {"lead15", plate, with(floor, {{"tool", 6}, {"lead_radius", 15}})},
        {"lead30_ramp", plate,
         with(floor, {{"tool", 6}, {"lead_radius", 30}, {"lead_length", 3}, {"entry", "ramp"}})},
        {"island", island, with(floor, {{"tool", 8}, {"lead_radius", 5}, {"spring_pass", true}})},
        {"outside_tabs", plate,
         with(outline, {{"tool", 6}, {"lead_radius", 5}, {"lead_length", 2}, {"tabs", 3}})},
        {"control_outside", plate,
         with(outline, {{"tool", 3}, {"compensation", "control"}, {"allowance", 0.24}})},
        {"control_inside", plate,
         with(floor, {{"tool", 6}, {"compensation", "control"}, {"lead_radius", 8}})},
    };
    std::map<std::string, std::string> answers;
    {
        Checker checker(folder_.path());
        for (const auto& c : cases) {
            CheckCase one;
            one.name = c.name;
            one.tools = {c.contour["tool"].get<int>()};
            one.layout = c.contour;
            Workbench bench;
            modelPlate(bench, c.plate);
            one.stock = addSetup(bench, c.plate, "generic-linuxcnc-mill", 2, 2, 0);
            Json contour = c.contour;
            contour["strategy"] = "contour";
            contour["library"] = shop_.library;
            bench.call("add_operation", contour);
            postAndExport(bench, shop_, one);
            EXPECT_EQ(one.problem, "") << c.name;
            checker.add(one);
        }
        answers = checker.finish();
    }
    for (const auto& c : cases) {
        EXPECT_EQ(answers[c.name].rfind("ok ", 0), 0u) << c.name << ": " << answers[c.name];
    }
}

}  // namespace
}  // namespace cad::test::gouge
