// End to end: an MCP client paints a box, gives it a material and reads its mass back; places a
// picture, calibrates it, is refused bad edits and files, and undoes and redoes the placement
// after the file is gone. Every refusal and undo is checked against document snapshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/document/canvas_object.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class LooksAndCanvases : public HandlerFixture {
protected:
    /// Calls the tool, which must fail with `message` and change nothing.
    void refused(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const DocumentSnapshot before = takeSnapshot(host.document());
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call(tool, arguments);
        EXPECT_TRUE(isError(result));
        if (!message.empty()) {
            EXPECT_EQ(text(result), message);
        }
        EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }

    /// Calls the tool, which must succeed with `message`; then undo must give back the state
    /// before and redo the state after. Answers the object's report after the call.
    Json succeeds(const std::string& tool, const Json& arguments, const std::string& message,
                  const std::string& object)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const DocumentSnapshot before = takeSnapshot(host.document());
        const Json result = call(tool, arguments);
        EXPECT_FALSE(isError(result));
        EXPECT_EQ(text(result), message);
        const DocumentSnapshot after = takeSnapshot(host.document());
        EXPECT_EQ(text(call("undo")), "Undid " + tool + ".");
        EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
        EXPECT_FALSE(isError(call("redo")));
        EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
        return reportOf(object);
    }
};

TEST_F(LooksAndCanvases, PaintsABoxAndWeighsIt)
{
    EXPECT_EQ(text(call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}})), "Created Box1.");

    Json box =
        succeeds("set_appearance", {{"targets", "Box1/Box1.top; Box1/Box1.front"}, {"appearance", "#3A7BD5"}},
                 "Painted 2 faces Custom #3a7bd5.", "Box1");
    EXPECT_EQ(box["faceAppearances"], Json::parse(R"({"Box1.front":"#3a7bd5","Box1.top":"#3a7bd5"})"));
    EXPECT_FALSE(box.contains("shownAppearance"));

    refused("set_appearance", {{"targets", "Box1"}, {"appearance", "#3a7bd5/Glossy"}},
            "No appearance '#3a7bd5/Glossy': use one list_materials shows, or a color such as \"#3a7bd5\".");
    refused("set_appearance", {{"targets", "Box1; Box9"}, {"appearance", "anodized_red"}},
            "No object named 'Box9' exists.");
    refused("set_appearance", {{"targets", 12}, {"appearance", "anodized_red"}},
            "set_appearance: give the faces, bodies or components ('targets').");
    refused("set_appearance", {{"targets", "Box1/Box1.top"}, {"appearance", Json::array({"#3a7bd5"})}}, "");

    box = succeeds("set_material", {{"objects", "Box1"}, {"material", "steel_1018"}},
                   "Made of Steel 1018 (Mild).", "Box1");
    EXPECT_EQ(box["material"], "steel_1018");
    EXPECT_EQ(box["shownAppearance"], "steel_satin");
    EXPECT_NEAR(box["mass"].get<double>(), 0.00787, 1e-12);
    EXPECT_NEAR(box["area"].get<double>(), 600.0, 1e-9);
    refused("set_material", {{"objects", "Box1"}, {"material", "steel"}},
            "No physical material 'steel'. list_materials shows them.");

    box = succeeds("set_appearance", {{"targets", "Box1"}, {"appearance", ""}},
                   "Took the appearance off 1 body or component.", "Box1");
    EXPECT_FALSE(box.contains("faceAppearances"));
    EXPECT_FALSE(box.contains("appearance"));
    EXPECT_EQ(box["madeOf"], "steel_1018");
}

TEST_F(LooksAndCanvases, PlacesAndCalibratesAPicture)
{
    ScratchFolder folder;
    const std::string picture = folder.write("drawing.png", encodedPicture(960, 480, "PNG"));
    const std::string notAPicture = folder.write("x.png", "Just some text.\n");

    Json canvas = succeeds(
        "insert_canvas", {{"path", picture}},
        "Placed Canvas1. Calibrate it (two points a known distance apart) to set its scale.", "Canvas1");
    EXPECT_EQ(canvas["type"], "Canvas");
    EXPECT_EQ(canvas["canvas"]["pictureFile"], "drawing.png");
    EXPECT_EQ(canvas["canvas"]["pixelWidth"], 960);
    EXPECT_EQ(canvas["canvas"]["pixelHeight"], 480);
    EXPECT_NEAR(canvas["canvas"]["width"].get<double>(), 254.0, 1e-12);
    EXPECT_NEAR(canvas["canvas"]["height"].get<double>(), 127.0, 1e-12);

    canvas = succeeds("calibrate_canvas",
                      {{"canvas", "canvas1"}, {"x1", 10}, {"y1", 0}, {"x2", 20}, {"y2", 0}, {"distance", 25}},
                      "Calibrated Canvas1.", "Canvas1");
    EXPECT_NEAR(canvas["canvas"]["width"].get<double>(), 635.0, 1e-9);
    EXPECT_NEAR(canvas["canvas"]["centerX"].get<double>(), -15.0, 1e-9);

    refused("calibrate_canvas",
            {{"canvas", "Canvas1"}, {"x1", 3}, {"y1", 4}, {"x2", 3}, {"y2", 4}, {"distance", 25}},
            "Pick two different points.");
    refused(
        "calibrate_canvas",
        {{"canvas", "Canvas1"}, {"x1", 0}, {"y1", 0}, {"x2", 1e-5}, {"y2", 0}, {"distance", 1e308}},
        "calibrate_canvas: 'distance' is out of range: lengths and coordinates must stay within \u00B11e7 mm "
        "(10 km), where the model keeps its precision.");
    refused("edit_canvas", {{"canvas", "Canvas1"}, {"opacity", 1.5}},
            "The opacity is from 0 (clear) to 1 (solid).");
    refused("edit_canvas", {{"canvas", "Canvas1"}, {"flip_vertical", "true"}},
            "edit_canvas: 'flip_vertical' must be true or false.");
    refused("insert_canvas", {{"path", notAPicture}},
            notAPicture + " isn't a PNG, JPEG, GIF or BMP picture.");
    refused("insert_canvas", {{"path", picture}, {"name", "Canvas1/Top"}}, "");
    refused("insert_canvas", {{"path", picture}, {"name", "a;b"}}, "");
    refused("insert_canvas", {{"path", picture}, {"name", 5}}, "insert_canvas: 'name' must be a text.");
    refused("insert_canvas", {{"path", folder.path().string()}}, "");
    refused("insert_canvas", {{"path", picture}, {"width", 1e308}, {"x", -1e308}, {"opacity", "0.5 mm"}}, "");
    refused("edit_canvas", {{"canvas", "Canvas1"}, {"width", "1e999 mm"}}, "");
    EXPECT_NEAR(reportOf("Canvas1")["canvas"]["width"].get<double>(), 635.0, 1e-9);

    // Undo the calibration and the placement, remove the file, and redo both: the same canvas,
    // holding the very same bytes, comes back.
    const DocumentSnapshot placed = takeSnapshot(host.document());
    const auto* before = host.document().findAs<CanvasObject>("Canvas1");
    const std::string* bytes = before->picture.get();
    EXPECT_EQ(text(call("undo")), "Undid calibrate_canvas.");
    EXPECT_EQ(text(call("undo")), "Undid insert_canvas.");
    EXPECT_EQ(reportOf("Canvas1"), nullptr);
    std::filesystem::remove(picture);
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_TRUE(untouched(placed, takeSnapshot(host.document())));
    const auto* after = host.document().findAs<CanvasObject>("Canvas1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->picture.get(), bytes);
    EXPECT_EQ(*after->picture, encodedPicture(960, 480, "PNG"));
}

}  // namespace
}  // namespace cad::test
