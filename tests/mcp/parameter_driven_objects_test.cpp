// End to end: an MCP client gives a value of a hole, a thread, a section, a connection, a canvas and
// a pattern set (of bodies or of instances) as an expression naming a parameter; changing the parameter moves
// the value, undo and redo give back exactly the states before and after, a saved and reopened project keeps
// following the parameter, the edit commands keep expressions too, and refusals change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <gp_Pnt.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/geometry_object.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class ParameterDrivenObjects;

/// One kind of object whose value follows the parameter d.
struct DrivenKind {
    const char* name;
    /// Makes the object with the value given as "d" (d is set before).
    std::function<void(ParameterDrivenObjects&)> make;
    /// What the value shows in the model.
    std::function<double(ParameterDrivenObjects&)> measure;
    /// What `measure` gives for a value of d.
    std::function<double(double)> expected;
    /// The edit command and its arguments with the value given as "2 * d".
    const char* editTool;
    Json editArguments;
    /// A value of d the object can't take and the refusal's text; none when every value fits.
    double badValue;
    const char* badMessage;
};

class ParameterDrivenObjects : public ModellingFixture, public ::testing::WithParamInterface<DrivenKind> {
public:
    using HandlerFixture::reportOf;
    using ModellingFixture::ok;
    using ModellingFixture::refused;

    void setD(const Json& value)
    {
        SCOPED_TRACE(value.dump());
        ok("set_parameter", {{"name", "d"}, {"expression", value}});
    }

    double volume(const std::string& body) { return reportOf(body)["volume"].get<double>(); }

    /// The lowest X of the body's bounding box, mm.
    double lowestX(const std::string& body)
    {
        const auto* found = host.document().findAs<GeometryObject>(body);
        if (found == nullptr) return NAN;
        Bnd_Box box;
        BRepBndLib::Add(found->shape().shape, box);
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        box.Get(x0, y0, z0, x1, y1, z1);
        return x0;
    }

    /// Where the point (10, 5, 0) of the instance's component is shown, as its height, mm.
    double placedHeight(const std::string& instance)
    {
        Result<gp_Trsf> placement =
            placementFromArray(reportOf(instance)["effectivePlacement"].get<std::vector<double>>());
        return placement.ok() ? gp_Pnt(10, 5, 0).Transformed(*placement).Z() : NAN;
    }

    ScratchFolder folder;
};

void makePlate(ParameterDrivenObjects& t)
{
    t.ok("create_sketch", {{"plane", "XY"}});
    t.ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 10}});
    t.ok("extrude", {{"sketch", "Sketch1"}, {"distance", 5}});
}

const double kPi = std::numbers::pi;

std::vector<DrivenKind> drivenKinds()
{
    return {
        {"Hole",
         [](ParameterDrivenObjects& t) {
             t.ok("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
             t.ok("create_sketch", {{"plane", "XY"}});
             t.ok("add_point", {{"sketch", "Sketch1"}, {"x", 20}, {"y", 20}});
             t.ok("hole", {{"sketch", "Sketch1"},
                           {"target", "Box1"},
                           {"diameter", "d"},
                           {"depth", 5},
                           {"tip_angle", 0},
                           {"flip", true}});
         },
         [](ParameterDrivenObjects& t) { return 40.0 * 40.0 * 20.0 - t.volume("Box1"); },
         [](double d) { return kPi * d * d / 4.0 * 5.0; },
         "edit_hole",
         {{"feature", "Hole1"}, {"diameter", "2 * d"}},
         -3.0,
         "That would break Hole1.diameter: -3 can't be negative."},
        {"Thread",
         [](ParameterDrivenObjects& t) {
             t.ok("create_sketch", {{"plane", "XY"}});
             t.ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 10}});
             t.ok("extrude", {{"sketch", "Sketch1"}, {"distance", 30}});
             t.ok("thread", {{"body", "Body1"}, {"face", "Extrude1.side.Circle1"}, {"length", "d"}});
         },
         [](ParameterDrivenObjects& t) {
             return t.reportOf("Thread1")["markings"][0]["length"].get<double>();
         },
         [](double d) { return d; },
         "edit_thread",
         {{"feature", "Thread1"}, {"length", "2 * d"}},
         -1.0,
         "That would break Thread1.length: -1 can't be negative."},
        {"Section",
         [](ParameterDrivenObjects& t) {
             t.ok("add_section", {{"references", "XY"}, {"distance", "d"}});
         },
         [](ParameterDrivenObjects& t) { return t.reportOf("Section1")["frame"]["origin"][2].get<double>(); },
         [](double d) { return d; },
         "edit_section",
         {{"section", "Section1"}, {"distance", "2 * d"}},
         NAN,
         ""},
        {"Connection",
         [](ParameterDrivenObjects& t) {
             makePlate(t);
             t.ok("make_component", {{"bodies", "Body1"}});
             t.ok("add_instance", {{"component", "Component1"}, {"x", 50}});
             t.ok("add_connection", {{"first", "Component1:1/Body1/Extrude1.end"},
                                     {"second", "Component1:2/Body1/Extrude1.start"},
                                     {"offset", "d"}});
         },
         [](ParameterDrivenObjects& t) { return t.placedHeight("Component1:2"); },
         [](double d) { return 5.0 + d; },
         "edit_connection",
         {{"connection", "Connection1"}, {"offset", "2 * d"}},
         NAN,
         ""},
        {"Canvas",
         [](ParameterDrivenObjects& t) {
             t.ok("insert_canvas",
                  {{"path", t.folder.write("drawing.png", encodedPicture(96, 48, "PNG"))}, {"width", "d"}});
         },
         [](ParameterDrivenObjects& t) { return t.reportOf("Canvas1")["canvas"]["width"].get<double>(); },
         [](double d) { return d; },
         "edit_canvas",
         {{"canvas", "Canvas1"}, {"width", "2 * d"}},
         -5.0,
         "That would break Canvas1.width: -5 must be greater than zero."},
        {"PatternSet",
         [](ParameterDrivenObjects& t) {
             t.ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
             t.ok("pattern_bodies", {{"bodies", "Box1"},
                                     {"pattern", "rectangular"},
                                     {"direction", "X"},
                                     {"count", 2},
                                     {"spacing", "d"}});
         },
         [](ParameterDrivenObjects& t) { return t.lowestX("Body1"); },
         [](double d) { return d; },
         "edit_pattern",
         {{"pattern_set", "PatternSet1"}, {"spacing", "2 * d"}},
         NAN,
         ""},
        {"InstancePattern",
         [](ParameterDrivenObjects& t) {
             makePlate(t);
             t.ok("make_component", {{"bodies", "Body1"}});
             t.ok("pattern_instances", {{"instances", "Component1:1"},
                                        {"pattern", "rectangular"},
                                        {"direction", "X"},
                                        {"count", 2},
                                        {"spacing", "d"}});
         },
         [](ParameterDrivenObjects& t) {
             return t.reportOf("Component1:2")["effectivePlacement"][3].get<double>();
         },
         [](double d) { return d; },
         "edit_pattern",
         {{"pattern_set", "PatternSet1"}, {"spacing", "2 * d"}},
         NAN,
         ""},
    };
}

TEST_P(ParameterDrivenObjects, FollowsItsParameterThroughUndoFilesAndEdits)
{
    const DrivenKind& kind = GetParam();
    const auto expectNear = [&](double d, const char* when) {
        EXPECT_NEAR(kind.measure(*this), kind.expected(d), 1e-6) << when;
    };

    setD(12);
    kind.make(*this);
    expectNear(12, "made");

    const DocumentSnapshot before = takeSnapshot(host.document());
    setD(18);
    expectNear(18, "after the change");
    const DocumentSnapshot after = takeSnapshot(host.document());
    EXPECT_EQ(text(call("undo")), "Undid set_parameter.");
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    expectNear(12, "undone");
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
    expectNear(18, "redone");

    // Refusals change nothing: a value the object can't take, an edit naming no parameter.
    if (!std::isnan(kind.badValue)) {
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call("set_parameter", {{"name", "d"}, {"expression", kind.badValue}});
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), kind.badMessage);
        EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }
    Json unknown = kind.editArguments;
    for (auto& [key, value] : unknown.items()) {
        if (value == "2 * d") value = "2 * nosuch";
    }
    EXPECT_NE(refused(kind.editTool, unknown).find("nosuch"), std::string::npos);
    EXPECT_EQ(refused("delete_parameter", {{"name", "d"}}).rfind("d is used by ", 0), 0u);

    // A saved project keeps the expression and goes on following the parameter.
    const std::string file = (folder.path() / "driven.ksd").string();
    ok("save_project", {{"path", file}});
    ok("open_project", {{"path", file}});
    expectNear(18, "reopened");
    setD(7);
    expectNear(7, "changed after opening");

    // The edit command keeps its expression too, and undoing the edit gives the old one back.
    ok(kind.editTool, kind.editArguments);
    expectNear(14, "edited");
    setD(9);
    expectNear(18, "changed after the edit");
    EXPECT_EQ(text(call("undo")), "Undid set_parameter.");
    EXPECT_EQ(text(call("undo")), "Undid " + std::string(kind.editTool) + ".");
    expectNear(7, "edit undone");
    setD(4);
    expectNear(4, "changed after undoing the edit");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParameterDrivenObjects, ::testing::ValuesIn(drivenKinds()),
                         [](const ::testing::TestParamInfo<DrivenKind>& kindInfo) {
                             return kindInfo.param.name;
                         });

}  // namespace
}  // namespace cad::test
