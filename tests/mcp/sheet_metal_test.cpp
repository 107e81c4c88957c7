// End to end: an MCP client builds sheet-metal parts (a bent L, a plate with rules and an edge
// flange), lays one flat with open_flat_pattern, drills it flat and folds it back, with undo and
// redo, and sees bad input refused with the document left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/sheetmetal/edge_flange.h"
#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/sheet_rules.h"
#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

class SheetMetal : public ModellingFixture {
protected:
    double volume(const std::string& body) { return reportOf(body)["volume"].get<double>(); }

    const GeometryObject& body(const std::string& name)
    {
        const GeometryObject* found = host.document().findAs<GeometryObject>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    /// Sketch1 on XY with the open L of lines (0,50)-(0,0)-(30,0).
    void drawL()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 50}, {"x2", 0}, {"y2", 0}});
        ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
    }

    /// Body1: a 100 x 50 x 2 plate on XY.
    void drawPlate()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 50}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 2}});
    }

    /// The name of the body's straight edge from `a` to `b` (either way).
    std::string edgeBetween(const std::string& bodyName, const gp_Pnt& a, const gp_Pnt& b)
    {
        for (const auto& [name, shape] : body(bodyName).shape().names.ofKind(TopAbs_EDGE)) {
            const TopoDS_Edge edge = TopoDS::Edge(shape);
            if (BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line) continue;
            const gp_Pnt p = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
            const gp_Pnt q = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            if ((p.Distance(a) < 1e-6 && q.Distance(b) < 1e-6) ||
                (p.Distance(b) < 1e-6 && q.Distance(a) < 1e-6)) {
                return bodyName + "/" + name;
            }
        }
        ADD_FAILURE() << "no edge";
        return {};
    }
};

TEST_F(SheetMetal, BentLLaidFlatDrilledAndFoldedBack)
{
    drawL();
    EXPECT_EQ(
        ok("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}}),
        "Created Body1 with Flange1.");
    const double bent = 40.0 * (2.0 * (46.0 + 26.0) + 3.0 * std::numbers::pi);
    EXPECT_NEAR(volume("Body1"), bent, 1e-6 * bent);
    EXPECT_NEAR(volume("Body1"), 6136.99, 0.005);

    const std::optional<SheetRules> rules = sheetRulesOfBody(host.document(), body("Body1"));
    ASSERT_TRUE(rules.has_value());
    EXPECT_DOUBLE_EQ(rules->kFactor, 0.44);
    const Result<geometry::FlatPattern> pattern = geometry::flatPattern(
        body("Body1").shape().shape, rules->kFactor, rules->thickness, {}, 0.01, rules->bendTable);
    ASSERT_TRUE(pattern.ok()) << pattern.error();
    EXPECT_NEAR(pattern->width, 76.524, 0.0005);
    EXPECT_NEAR(pattern->height, 40.0, 1e-6);
    EXPECT_EQ(pattern->bends.size(), 1u);

    // Laid flat in one undo step.
    const std::size_t steps = host.commandStack().undoSteps().size();
    ok("open_flat_pattern", {{"body", "Body1"}});
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps + 1);
    const double flat = 40.0 * 2.0 * (72.0 + std::numbers::pi / 2.0 * 2.88);
    EXPECT_NEAR(volume("Body1"), flat, 1e-6 * flat);
    EXPECT_NEAR(volume("Body1"), 6121.91, 0.005);
    EXPECT_EQ(reportOf("Unfold1")["type"], "Unfold");
    EXPECT_EQ(reportOf("Fold1")["type"], "Fold");
    // Asked again while open: nothing runs, no empty undo step.
    EXPECT_EQ(ok("open_flat_pattern", {{"body", "Body1"}}),
              "Body1's flat pattern is already open (Fold1): features made now go in before Fold1.");
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps + 1);

    // A hole of 6 through the 46 mm flat while flat goes in before the open fold.
    ok("create_sketch", {{"plane", "YZ"}});
    ok("add_point", {{"sketch", "Sketch2"}, {"x", 25}, {"y", 20}});
    ok("hole",
       {{"sketch", "Sketch2"}, {"target", "Body1"}, {"diameter", 6}, {"through", true}, {"flip", true}});
    EXPECT_NEAR(volume("Body1"), flat - 18.0 * std::numbers::pi, 1e-6 * flat);
    const std::vector<std::string> history = body("Body1").features();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[2], "Hole1");
    EXPECT_EQ(history[3], "Fold1");

    EXPECT_EQ(ok("edit_fold", {{"feature", "Fold1"}, {"open", false}}), "Changed Fold1.");
    const double drilled = bent - 18.0 * std::numbers::pi;
    EXPECT_NEAR(volume("Body1"), drilled, 1e-6 * bent);
    EXPECT_TRUE(reportOf("Body1")["valid"].get<bool>());
    ok("undo", {});
    EXPECT_NEAR(volume("Body1"), flat - 18.0 * std::numbers::pi, 1e-6 * flat);
    ok("redo", {});
    EXPECT_NEAR(volume("Body1"), drilled, 1e-6 * bent);

    // Opened again: only the fold changes, in one step.
    ok("open_flat_pattern", {{"body", "Body1"}});
    EXPECT_EQ(body("Body1").features().size(), 4u);
    EXPECT_NEAR(volume("Body1"), flat - 18.0 * std::numbers::pi, 1e-6 * flat);
    ok("undo", {});
    EXPECT_NEAR(volume("Body1"), drilled, 1e-6 * bent);
}

TEST_F(SheetMetal, HoleAcrossTheBendIsWrappedRoundIt)
{
    drawL();
    ok("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
    ok("open_flat_pattern", {{"body", "Body1"}, {"face", "Flange1.side.Line1"}});
    // Flat, the bend's strip runs from y = 4 - 4.524 to 4; a hole of 2 in its middle.
    ok("create_sketch", {{"plane", "YZ"}});
    ok("add_point", {{"sketch", "Sketch2"}, {"x", 4.0 - std::numbers::pi / 4.0 * 2.88}, {"y", 20}});
    ok("hole",
       {{"sketch", "Sketch2"}, {"target", "Body1"}, {"diameter", 2}, {"through", true}, {"flip", true}});
    ok("edit_fold", {{"feature", "Fold1"}, {"open", false}});
    // Wrapped, the hole widens with the radius: pi r^2 x (radius / neutral radius) through the bend.
    const double bent = 40.0 * (2.0 * (46.0 + 26.0) + 3.0 * std::numbers::pi);
    const double wrapped = std::numbers::pi * 1.0 / 2.88 * (4.0 * 4.0 - 2.0 * 2.0) / 2.0;
    EXPECT_NEAR(bent - volume("Body1"), wrapped, 0.02 * wrapped);
    EXPECT_TRUE(reportOf("Body1")["valid"].get<bool>());
    // Undoing the open step gives back the part as it was bent, with no unfold or fold.
    ok("undo", {});
    ok("undo", {});
    ok("undo", {});
    ok("undo", {});
    ok("undo", {});
    EXPECT_NEAR(volume("Body1"), bent, 1e-6 * bent);
    EXPECT_EQ(body("Body1").features(), std::vector<std::string>{"Flange1"});
}

TEST_F(SheetMetal, PlateWithRulesTakesAnEdgeFlange)
{
    drawPlate();
    EXPECT_EQ(ok("sheet_rules", {{"target", "Body1"}}), "Added SheetMetal1 to Body1.");
    EXPECT_NEAR(volume("Body1"), 10000.0, 1e-6);
    const std::string edge = edgeBetween("Body1", gp_Pnt(0, 0, 2), gp_Pnt(100, 0, 2));

    const Json params = {{"edge", edge}};
    const Result<ReliefSizes> flange =
        sheetReliefDefaults(host.document(), params, body("Body1").shape(), false);
    ASSERT_TRUE(flange.ok()) << flange.error();
    EXPECT_DOUBLE_EQ(flange->width, 2.0);
    EXPECT_DOUBLE_EQ(flange->depth, 5.0);
    const Result<ReliefSizes> hem = sheetReliefDefaults(host.document(), params, body("Body1").shape(), true);
    ASSERT_TRUE(hem.ok()) << hem.error();
    EXPECT_NEAR(hem->depth, 3.01, 1e-12);

    const Result<LengthHandle> handle =
        edgeFlangeLengthHandle(host.document(), params, body("Body1").shape());
    ASSERT_TRUE(handle.ok()) << handle.error();
    EXPECT_TRUE(handle->direction.IsEqual(gp_Dir(0, 0, 1), 1e-9));
    EXPECT_NEAR(handle->point.X(), 50.0, 1e-9);
    EXPECT_NEAR(handle->point.Z(), 2.0 + 2.0 + 20.0, 1e-9);

    EXPECT_EQ(ok("edge_flange", {{"edge", edge}}), "Added EdgeFlange1 to Body1.");
    const double flanged = 10000.0 + 100.0 * (3.0 * std::numbers::pi + 40.0);
    EXPECT_NEAR(volume("Body1"), flanged, 1e-6 * flanged);
    EXPECT_NEAR(volume("Body1"), 14942.48, 0.005);
    EXPECT_TRUE(reportOf("Body1")["valid"].get<bool>());

    // Pulled in 10 mm at each end with rectangular reliefs 2 wide and 5 deep beside it.
    EXPECT_EQ(ok("edit_edge_flange", {{"feature", "EdgeFlange1"}, {"offset_start", 10}, {"offset_end", 10}}),
              "Changed EdgeFlange1.");
    const double pulledIn = 10000.0 + 80.0 * (3.0 * std::numbers::pi + 40.0) - 2.0 * (2.0 * 5.0 * 2.0);
    EXPECT_NEAR(volume("Body1"), pulledIn, 1e-6 * pulledIn);
}

TEST_F(SheetMetal, BadInputIsRefusedAndChangesNothing)
{
    drawL();
    std::string rows;
    for (int i = 0; i < 1001; ++i) rows += "90, 2, 3\n";
    const struct {
        const char* tool;
        Json arguments;
    } cases[] = {
        {"sheet_flange", {{"sketch", "Sketch1"}, {"k_factor", "abc"}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"thickness", "nan"}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"thickness", -2}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"thickness", "1e999"}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"k_factor", 3}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"bend_table", rows}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"name", "a/b"}}},
        {"sheet_flange", {{"sketch", "Sketch1"}, {"body", "a/b"}}},
        {"open_flat_pattern", {{"body", "Sketch1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump().substr(0, 80));
        refused(c.tool, c.arguments);
    }

    ok("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_circle", {{"sketch", "Sketch2"}, {"cx", 100}, {"cy", 0}, {"diameter", 20}});
    ok("extrude", {{"sketch", "Sketch2"}, {"distance", 2}});
    std::string curved;
    for (const auto& [name, shape] : body("Body2").shape().names.ofKind(TopAbs_EDGE)) {
        if (BRepAdaptor_Curve(TopoDS::Edge(shape)).GetType() == GeomAbs_Circle) curved = "Body2/" + name;
    }
    ASSERT_FALSE(curved.empty());
    EXPECT_EQ(refused("edge_flange", {{"edge", curved}}),
              "EdgeFlange1: '" + curved + "' isn't a straight edge.");
    EXPECT_EQ(
        refused("open_flat_pattern", {{"body", "Body2"}}),
        "Body2 isn't sheet metal: give it rules with sheet_rules (or start it with sheet_flange) first.");
    EXPECT_EQ(refused("sheet_rules", {{"target", "Body2"}, {"bend_table", rows}}),
              "SheetMetal1: The bend table has more than 1000 rows.");
    EXPECT_EQ(refused("sheet_rules", {{"target", "Body2"}, {"bend_radius", -1}}),
              "SheetMetal1: The bend radius can't be negative.");
}

}  // namespace
}  // namespace cad::test
