// Setup evaluation and selection geometry on bodies a client modelled: the stock, work zero and
// axes a setup's definition gives, and the areas and holes an operation's picks give.
#include <string>

#include <gtest/gtest.h>

#include "core/cam/machine.h"
#include "core/cam/selection.h"
#include "core/cam/setup_evaluation.h"
#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

Json machineCopy(const std::string& id)
{
    const std::vector<cam::Machine> machines = cam::builtInMachines();
    return cam::machineToJson(*cam::findMachine(machines, id));
}

Json point(double x, double y, double z)
{
    return Json::array({x, y, z});
}

Json corner(const cam::Point3& p)
{
    return point(p.x, p.y, p.z);
}

class CamSetups : public ModellingFixture {
protected:
    CamSetups()
    {
        // Box1: 30 x 40 x 10 at the origin. Body1: a round boss of diameter 8 at (60, 0), 10 high.
        ok("create_box", {{"width", 30}, {"depth", 40}, {"height", 10}});
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 60}, {"cy", 0}, {"diameter", 8}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
    }

    Result<cam::SetupOutput> evaluate(Json extra)
    {
        Json definition = {{"machine", machineCopy("generic-linuxcnc-mill")},
                           {"bodies", Json::array({"Box1"})}};
        if (extra.is_object()) {
            definition.update(extra);
        }
        if (definition["machine"].is_null()) {  // a test leaving the machine out
            definition.erase("machine");
        }
        return evaluateCamSetup(host.document(), definition);
    }
};

TEST_F(CamSetups, StockAndWorkZeroFromTheDefinition)
{
    struct Case {
        const char* what;
        Json extra;
        Json stockMin;
        Json stockMax;
        Json workZero;
    };
    const Case cases[] = {
        {"plain box, older default origin", {}, point(0, 0, 0), point(30, 40, 10), point(0, 0, 10)},
        {"allowances",
         {{"stock_side", 1}, {"stock_top", 2}, {"stock_bottom", 3}},
         point(-1, -1, -3),
         point(31, 41, 12),
         point(-1, -1, 12)},
        {"cylinder of radius 26",
         {{"stock", "cylinder"}, {"stock_side", 1}},
         point(-11, -6, 0),
         point(41, 46, 10),
         point(-11, -6, 10)},
        {"fixed box the model's size",
         {{"stock", "fixed_box"}, {"stock_x", 30}, {"stock_y", 40}, {"stock_z", 12}, {"stock_top", 2}},
         point(0, 0, 0),
         point(30, 40, 12),
         point(0, 0, 12)},
        {"origin_point alone: the stock's box",
         {{"stock_side", 1}, {"origin_point", "middle_center_center"}},
         point(-1, -1, 0),
         point(31, 41, 10),
         point(15, 20, 5)},
        {"three centers",
         {{"origin_point", "center_center_center"}},
         point(0, 0, 0),
         point(30, 40, 10),
         point(15, 20, 5)},
        {"the model's box, its top front left",
         {{"stock_side", 1}, {"origin_box", "model"}},
         point(-1, -1, 0),
         point(31, 41, 10),
         point(0, 0, 10)},
        {"older form ignored beside the newer",
         {{"origin", "stock_bottom_center"}, {"origin_point", "bottom_back_right"}},
         point(0, 0, 0),
         point(30, 40, 10),
         point(30, 40, 0)},
        {"older form",
         {{"origin", "model_top_center"}, {"stock_top", 1}},
         point(0, 0, 0),
         point(30, 40, 11),
         point(15, 20, 10)},
        {"flip_z keeps X, turns Y and Z",
         {{"flip_z", true}},
         point(0, -40, -10),
         point(30, 0, 0),
         point(0, -40, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<cam::SetupOutput> output = evaluate(c.extra);
        ASSERT_TRUE(output.ok()) << output.error();
        EXPECT_EQ(corner(output->stockMin), c.stockMin);
        EXPECT_EQ(corner(output->stockMax), c.stockMax);
        EXPECT_EQ(corner(output->workZero), c.workZero);
    }
    EXPECT_EQ(evaluate({{"stock", "cylinder"}, {"stock_side", 1}})->cylinderRadius, 26.0);
}

TEST_F(CamSetups, DefinitionsThatGiveNoSetup)
{
    Json damaged = machineCopy("generic-linuxcnc-mill");
    damaged["toolPockets"] = "12";
    const struct {
        Json definition;
        std::string message;
    } cases[] = {
        {{{"machine", nullptr}}, "The setup has no machine."},
        {{{"machine", machineCopy("tormach-8l")}, {"bodies", Json::array({"Box1"})}},
         cam::builtInMachines()[2].name + " is a lathe; turning setups aren't available yet."},
        {{{"bodies", "Box1"}}, "Pick the bodies to machine."},
        {{{"bodies", Json::array({"Sketch1"})}}, "No body named 'Sketch1'."},
        {{{"stock", "fixed_box"}, {"stock_side", -1}}, "Stock allowances can't be negative."},
        {{{"stock", "fixed_box"}, {"stock_x", 30}, {"stock_y", 39.9}, {"stock_z", 10}},
         "The stock is smaller than the model."},
        {{{"stock", "fixed_box"}, {"stock_x", 30}}, "A fixed stock box needs stock_x, stock_y and stock_z."},
        {{{"stock", "Box"}}, "'stock' must be box, cylinder or fixed_box."},
        {{{"origin_box", "part"}}, "'origin_box' must be stock or model."},
        {{{"origin_point", "top_front"}}, "Unknown work zero point 'top_front'."},
        {{{"origin_point", "top_front_left_x"}}, "Unknown work zero point 'top_front_left_x'."},
        {{{"origin", "nonsense"}}, "Unknown work zero 'nonsense'."},
        {{{"orientation", "Body1/Extrude1.side.Circle1"}}, "The orientation must be a flat face or a plane."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition.dump());
        const Result<cam::SetupOutput> output = evaluate(c.definition);
        ASSERT_FALSE(output.ok());
        EXPECT_EQ(output.error(), c.message);
    }
    const Result<cam::SetupOutput> broken = evaluate({{"machine", damaged}});
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().rfind("The setup's machine can't be read: ", 0), 0u) << broken.error();
}

TEST_F(CamSetups, PicksBecomeAreasAndHoles)
{
    ok("create_sketch", {{"plane", "XY"}});
    // Sketch2: an open square (a 0.002 gap at its last corner) and a closed one (0.0005 gap).
    const auto square = [this](double x, double gap) {
        ok("add_line", {{"sketch", "Sketch2"}, {"x1", x}, {"y1", 0}, {"x2", x + 10}, {"y2", 0}});
        ok("add_line", {{"sketch", "Sketch2"}, {"x1", x + 10}, {"y1", 0}, {"x2", x + 10}, {"y2", 10}});
        ok("add_line", {{"sketch", "Sketch2"}, {"x1", x + 10}, {"y1", 10}, {"x2", x}, {"y2", 10}});
        ok("add_line", {{"sketch", "Sketch2"}, {"x1", x}, {"y1", 10}, {"x2", x}, {"y2", gap}});
    };
    square(100, 0.002);
    square(200, 0.0005);
    const Result<cam::SetupOutput> setup = evaluate({{"stock_top", 1}, {"origin_point", "top_front_left"}});
    ASSERT_TRUE(setup.ok());

    cam::HeightRange range;
    Result<cam::RingList> areas = cam::selectAreas(
        host.document(), {"Sketch2/Line1", "Sketch2/Line2", "Sketch2/Line3", "Sketch2/Line4"}, "pocket",
        *setup, range);
    ASSERT_FALSE(areas.ok());
    EXPECT_EQ(areas.error(), "Pocket: the outline isn't closed; pick edges all the way round.");
    range = {};
    areas = cam::selectAreas(host.document(),
                             {"Sketch2/Line7", "Sketch2/Line5", "Sketch2/Line8", "Sketch2/Line6"}, "pocket",
                             *setup, range);
    ASSERT_TRUE(areas.ok()) << areas.error();
    ASSERT_EQ(areas->size(), 1u);
    EXPECT_EQ(areas->front().size(), 4u);
    EXPECT_EQ(range.lowest, -11.0);

    range = {};
    areas = cam::selectAreas(host.document(), {}, "vcarve", *setup, range);
    EXPECT_EQ(areas.error(), "Pick the region to carve (lettering, a sketch region or a flat face).");

    // The boss's wall and its top circle are one hole: the wall's bottom, the circle's top.
    range = {};
    Result<std::vector<cam::DrillHole>> holes = cam::selectHoles(
        host.document(), {"Body1/Extrude1.side.Circle1", "Body1/Edge(Extrude1.end, Extrude1.side.Circle1)"},
        "drilling", *setup, range);
    ASSERT_TRUE(holes.ok()) << holes.error();
    ASSERT_EQ(holes->size(), 1u);
    EXPECT_NEAR(holes->front().x, 60.0, 1e-9);
    EXPECT_NEAR(holes->front().y, 0.0, 1e-9);
    EXPECT_NEAR(holes->front().top, -1.0, 1e-9);
    EXPECT_NEAR(holes->front().bottom, -11.0, 1e-9);
    EXPECT_NEAR(holes->front().diameter, 8.0, 1e-9);
    EXPECT_NEAR(range.highest, -1.0, 1e-9);
    EXPECT_NEAR(range.lowest, -11.0, 1e-9);
    holes = cam::selectHoles(host.document(), {"Box1"}, "drilling", *setup, range);
    EXPECT_EQ(holes.error(), "Drilling: Box1 isn't a hole, circle or point.");
}

}  // namespace
}  // namespace cad::test
