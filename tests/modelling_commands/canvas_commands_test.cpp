// insert_canvas, edit_canvas and calibrate_canvas: placing real picture files on origin planes and
// faces, the files refused (missing, not pictures, folders, pipes, too large), names, records,
// redo without the file, and edits and calibrations with their refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "core/document/canvas_object.h"
#include "core/modelling_commands/canvas_commands.h"
#include "core/modelling_commands/picture_file.h"
#include "core/sketch/sketch_plane.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class CanvasCommands : public ModellingCommandTest {
protected:
    void SetUp() override
    {
        picture = folder.write("photo.png", encodedPicture(960, 480, "PNG"));
        ASSERT_FALSE(picture.empty());
    }

    CommandRecord insert(std::vector<CommandRecord::Argument> extra = {})
    {
        CommandRecord record = rec("insert_canvas", {{"path", picture}});
        for (auto& [key, value] : extra) {
            record.set(key, value);
        }
        return record;
    }

    CanvasObject* canvas(const std::string& name) { return document.findAs<CanvasObject>(name); }

    ScratchFolder folder;
    std::string picture;
};

bool sameFrame(const gp_Ax3& a, const gp_Ax3& b)
{
    return a.Location().IsEqual(b.Location(), 1e-9) && a.Direction().IsEqual(b.Direction(), 1e-12) &&
           a.XDirection().IsEqual(b.XDirection(), 1e-12);
}

TEST_F(CanvasCommands, PlacesAPictureAtNinetySixPixelsPerInch)
{
    ASSERT_TRUE(runUndoRedo(stack, insert()));
    const CanvasObject* placed = canvas("Canvas1");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->pictureFile, "photo.png");
    EXPECT_EQ(placed->pixelWidth, 960);
    EXPECT_EQ(placed->pixelHeight, 480);
    EXPECT_EQ(*placed->picture, encodedPicture(960, 480, "PNG"));
    EXPECT_TRUE(sameFrame(placed->plane, *sketch::originPlane("XY")));
    EXPECT_DOUBLE_EQ(placed->placement.width, 254.0);
    EXPECT_DOUBLE_EQ(placed->height(), 127.0);
    EXPECT_EQ(placed->placement.opacity, 0.6);
    EXPECT_EQ(placed->placement.centerX, 0.0);
    // The automatic name is not written back: a replay names its canvas afresh.
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("insert_canvas", {{"path", picture}, {"plane", "XY"}}));
    // Names count on: an undone Canvas1 is not named again.
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(stack.run(insert()).message,
              "Placed Canvas2. Calibrate it (two points a known distance apart) to set its scale.");
    EXPECT_EQ(stack.run(insert()).message,
              "Placed Canvas3. Calibrate it (two points a known distance apart) to set its scale.");
}

// The path is UTF-8 text; the file name kept is what follows its last "\\" or "/".
TEST_F(CanvasCommands, FileNamesAfterTheLastSeparator)
{
    const std::string path = folder.write("plan\\zeichnung-\u00fc.gif", gifHeader(8, 8));
    run(insert({{"path", path}}));
    EXPECT_EQ(canvas("Canvas1")->pictureFile, "zeichnung-\u00fc.gif");
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("insert_canvas", {{"path", path}, {"plane", "XY"}}));
}

TEST_F(CanvasCommands, PlacementArgumentsAndTheirRecord)
{
    const CommandRecord given = insert({{"plane", "XZ"},
                                        {"width", "5 cm"},
                                        {"x", std::int64_t{12}},
                                        {"y", -4.5},
                                        {"angle", 30.0},
                                        {"opacity", std::int64_t{1}},
                                        {"name", "Photo"}});
    ASSERT_TRUE(runUndoRedo(stack, given));
    const CanvasObject* placed = canvas("Photo");
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(sameFrame(placed->plane, *sketch::originPlane("XZ")));
    EXPECT_EQ(placed->placement, (CanvasPlacement{50.0, 12.0, -4.5, 30.0, 1.0, false, false}));
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("insert_canvas", {{"path", picture},
                                                                              {"plane", "XZ"},
                                                                              {"width", 50.0},
                                                                              {"x", 12.0},
                                                                              {"y", -4.5},
                                                                              {"angle", 30.0},
                                                                              {"opacity", 1.0},
                                                                              {"name", "Photo"}}));
}

TEST_F(CanvasCommands, OnAFlatFaceInsteadOfAPlane)
{
    run(rec("create_box", {{"width", 10.0}, {"depth", 20.0}, {"height", 30.0}}));
    ASSERT_TRUE(runUndoRedo(stack, insert({{"plane", "YZ"}, {"on", "box1/Box1.top"}})));
    const CanvasObject* placed = canvas("Canvas1");
    ASSERT_NE(placed, nullptr);
    EXPECT_NEAR(placed->plane.Location().Z(), 30.0, 1e-9);
    EXPECT_TRUE(placed->plane.Direction().IsEqual(gp_Dir(0.0, 0.0, 1.0), 1e-12));
    // `on` decides; the record holds it and no plane.
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("insert_canvas", {{"path", picture}, {"on", "box1/Box1.top"}}));
}

// Undo takes the canvas out; redo puts the very same canvas and bytes back, with the file gone.
TEST_F(CanvasCommands, RedoNeedsNoFile)
{
    run(insert());
    const DocumentSnapshot after = takeSnapshot(document);
    const std::string* bytes = canvas("Canvas1")->picture.get();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(canvas("Canvas1"), nullptr);
    std::filesystem::remove(picture);
    const CommandResult redone = stack.redo();
    EXPECT_TRUE(redone.ok);
    EXPECT_EQ(redone.message, "");
    EXPECT_TRUE(untouched(after, takeSnapshot(document)));
    EXPECT_EQ(canvas("Canvas1")->picture.get(), bytes);
    // A fresh run of the record reads the file again, which is gone now.
    EXPECT_TRUE(failsWithoutChange(stack, insert({{"name", "Again"}}), "Couldn't open " + picture + "."));
}

TEST_F(CanvasCommands, PicturesOfEveryKindAndFilesThatAreNot)
{
    const char* const notAPicture = " isn't a PNG, JPEG, GIF or BMP picture.";
    const struct {
        std::string name;
        std::string bytes;
        const char* refusal;  // null: placed
    } cases[] = {
        {"scan.jpg", encodedPicture(30, 40, "JPEG"), nullptr},
        {"scan.bmp", encodedPicture(30, 40, "BMP"), nullptr},
        {"scan.gif", gifHeader(30, 40), nullptr},
        {"x.png", "This is a text file.\n", notAPicture},
        {"empty.png", "", notAPicture},
        {"wide.png", encodedPicture(4, 4, "PNG").replace(16, 4, std::string("\x00\x01\x86\xa0", 4)),
         notAPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(c.name, c.bytes);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(runUndoRedo(stack, insert({{"path", path}})));
            const auto* placed = dynamic_cast<const CanvasObject*>(document.objects().back().get());
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->pixelWidth, 30);
            EXPECT_EQ(placed->pixelHeight, 40);
            EXPECT_EQ(placed->pictureFile, c.name);
        } else {
            EXPECT_TRUE(failsWithoutChange(stack, insert({{"path", path}}), path + c.refusal));
        }
    }

    // Files that are not read at all: missing, a folder, a FIFO (which must not block), one over
    // the size cap, and a path with a NUL inside that would otherwise open another file.
    const std::string pipe = (folder.path() / "pipe.png").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string big = folder.write("big.png", encodedPicture(4, 4, "PNG"));
    std::filesystem::resize_file(big, kMaxPictureFileBytes + 1);  // sparse: no disk used
    const std::string missing = (folder.path() / "missing.png").string();
    const std::string notAFile = " isn't a file (a folder, device or pipe can't be a picture).";
    const std::string refused[][2] = {
        {missing, "Couldn't open " + missing + "."},
        {folder.path().string(), folder.path().string() + notAFile},
        {pipe, pipe + notAFile},
        {big, big + " is larger than 256 MB; a picture for a canvas can be 256 MB at most."},
    };
    for (const auto& [path, message] : refused) {
        EXPECT_TRUE(failsWithoutChange(stack, insert({{"path", path}}), message));
    }
    const std::size_t objects = document.objects().size();
    const CommandResult result = stack.run(insert({{"path", picture + std::string(1, '\0') + "x"}}));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "insert_canvas: 'path' can't contain control characters.");
    EXPECT_EQ(document.objects().size(), objects);
}

TEST_F(CanvasCommands, RefusalsChangeNothing)
{
    run(rec("create_box", {{"width", 10.0}, {"depth", 10.0}, {"height", 10.0}}));
    run(rec("create_sketch", {{"plane", "XY"}}));
    run(rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0.0}, {"cy", 0.0}, {"radius", 5.0}}));
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {insert({{"scale", 2.0}}),
         "insert_canvas: unknown argument 'scale'. Expected one of: path, plane, on, width, x, y, angle, "
         "opacity, "
         "name."},
        {rec("insert_canvas", {{"plane", "XY"}}), "insert_canvas: give the picture's file ('path')."},
        {rec("insert_canvas", {{"path", ""}}), "insert_canvas: give the picture's file ('path')."},
        {rec("insert_canvas", {{"path", 3.0}}), "insert_canvas: give the picture's file ('path')."},
        {insert({{"plane", "xy"}}), "insert_canvas: 'plane' must be \"XY\", \"XZ\" or \"YZ\"."},
        {insert({{"plane", true}}), "insert_canvas: 'plane' must be \"XY\", \"XZ\" or \"YZ\"."},
        {insert({{"on", ""}}), "insert_canvas: 'on' must name a reference plane or a flat face."},
        {insert({{"on", std::int64_t{1}}}),
         "insert_canvas: 'on' must name a reference plane or a flat face."},
        {insert({{"on", "Sketch1/Circle1"}}), "'Sketch1/Circle1' isn't a plane or a flat face."},
        {insert({{"on", "Box9/Box9.top"}}), ""},
        {insert({{"width", 0.0}}), "The width must be greater than zero."},
        {insert({{"width", -3.0}}), "The width must be greater than zero."},
        {insert({{"width", "wide"}}), ""},
        {insert({{"width", inf}}), "insert_canvas: 'width' must be a finite number."},
        {insert({{"x", -inf}}), "insert_canvas: 'x' must be a finite number."},
        {insert({{"y", true}}), "insert_canvas: 'y' must be a length."},
        {insert({{"angle", "ninety"}}), ""},
        {insert({{"opacity", 1.5}}), "The opacity is from 0 (clear) to 1 (solid)."},
        {insert({{"opacity", -0.01}}), "The opacity is from 0 (clear) to 1 (solid)."},
        {insert({{"opacity", std::numeric_limits<double>::quiet_NaN()}}),
         "insert_canvas: 'opacity' must be a finite number."},
        {insert({{"name", "a/b"}}), ""},
        {insert({{"name", "a;b"}}), ""},
        {insert({{"name", "../evil"}}), ""},
        {insert({{"name", std::string("tab\there")}}), ""},
        {insert({{"name", " padded"}}), ""},
        {insert({{"name", "XY"}}), ""},
        {insert({{"name", 7.0}}), "insert_canvas: 'name' must be a text."},
        {insert({{"name", "BOX1"}}), "An object named 'BOX1' already exists."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
    // Refusals use up no name.
    EXPECT_EQ(run(insert()),
              "Placed Canvas1. Calibrate it (two points a known distance apart) to set its scale.");
}

TEST_F(CanvasCommands, EditsChangeOnlyWhatIsGiven)
{
    run(insert({{"x", 5.0}, {"angle", 10.0}}));
    canvas("Canvas1")->setLabel("Drawing");
    ASSERT_TRUE(runUndoRedo(stack, rec("edit_canvas", {{"canvas", "drawing"},
                                                       {"width", 100.0},
                                                       {"y", "2 cm"},
                                                       {"opacity", 0.0},
                                                       {"flip_horizontal", true}})));
    EXPECT_EQ(canvas("Canvas1")->placement, (CanvasPlacement{100.0, 5.0, 20.0, 10.0, 0.0, true, false}));
    // The registry writes the exact name into the record, which is kept as it is.
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("edit_canvas", {{"canvas", "Canvas1"},
                                                                            {"width", 100.0},
                                                                            {"y", "2 cm"},
                                                                            {"opacity", 0.0},
                                                                            {"flip_horizontal", true}}));
    EXPECT_EQ(
        run(rec("edit_canvas", {{"canvas", "Canvas1"}, {"flip_horizontal", false}, {"flip_vertical", true}})),
        "Changed Drawing.");
    EXPECT_EQ(canvas("Canvas1")->placement, (CanvasPlacement{100.0, 5.0, 20.0, 10.0, 0.0, false, true}));
    const CanvasPlacement before = canvas("Canvas1")->placement;
    ASSERT_TRUE(runUndoRedo(stack, rec("edit_canvas", {{"canvas", "Canvas1"}})));
    EXPECT_EQ(canvas("Canvas1")->placement, before);
}

TEST_F(CanvasCommands, CalibrationScalesAboutTheFirstPoint)
{
    run(insert());
    ASSERT_TRUE(runUndoRedo(stack, rec("calibrate_canvas", {{"canvas", "Canvas1"},
                                                            {"x1", 10.0},
                                                            {"y1", 0.0},
                                                            {"x2", 20.0},
                                                            {"y2", 0.0},
                                                            {"distance", 25.0}})));
    const CanvasPlacement& placement = canvas("Canvas1")->placement;
    EXPECT_DOUBLE_EQ(placement.width, 635.0);
    EXPECT_DOUBLE_EQ(placement.centerX, -15.0);
    EXPECT_DOUBLE_EQ(placement.centerY, 0.0);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(
        run(rec(
            "calibrate_canvas",
            {{"canvas", "canvas1"}, {"x1", 0.0}, {"y1", 3.0}, {"x2", 3.0}, {"y2", 7.0}, {"distance", 10.0}})),
        "Calibrated Canvas1.");
    EXPECT_DOUBLE_EQ(canvas("Canvas1")->placement.width, 508.0);
    EXPECT_DOUBLE_EQ(canvas("Canvas1")->placement.centerY, 3.0 - 3.0 * 2.0);
}

TEST_F(CanvasCommands, EditAndCalibrationRefusalsChangeNothing)
{
    run(insert());
    run(rec("create_box", {{"width", 1.0}, {"depth", 1.0}, {"height", 1.0}}));
    const auto calibrate = [](std::vector<CommandRecord::Argument> values) {
        CommandRecord record = rec(
            "calibrate_canvas",
            {{"canvas", "Canvas1"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 10.0}, {"y2", 0.0}, {"distance", 20.0}});
        for (auto& [key, value] : values) {
            record.set(key, value);
        }
        return record;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {rec("edit_canvas", {{"canvas", "Canvas1"}, {"plane", "XZ"}}),
         "edit_canvas: unknown argument 'plane'. Expected one of: canvas, width, x, y, angle, opacity, "
         "flip_horizontal, flip_vertical."},
        {rec("edit_canvas", {{"width", 3.0}}), "edit_canvas: give the canvas ('canvas')."},
        {rec("edit_canvas", {{"canvas", ""}}), "edit_canvas: give the canvas ('canvas')."},
        {rec("edit_canvas", {{"canvas", "Canvas1"}, {"opacity", 1.5}}),
         "The opacity is from 0 (clear) to 1 (solid)."},
        {rec("edit_canvas", {{"canvas", "Canvas1"}, {"width", 0.0}}), "The width must be greater than zero."},
        {rec("edit_canvas", {{"canvas", "Canvas1"}, {"angle", inf}}),
         "edit_canvas: 'angle' must be a finite number."},
        {rec("edit_canvas", {{"canvas", "Canvas1"}, {"flip_vertical", "yes"}}),
         "edit_canvas: 'flip_vertical' must be true or false."},
        {rec("edit_canvas", {{"canvas", "Box1"}, {"x", 1.0}}), "No canvas named 'Box1'."},
        {rec("edit_canvas", {{"canvas", "Canvas7"}}), "No canvas named 'Canvas7'."},
        {calibrate({{"x2", 0.0}}), "Pick two different points."},
        {calibrate({{"x2", 1e-7}}), "Pick two different points."},
        {calibrate({{"distance", 0.0}}), "The distance must be greater than zero."},
        {calibrate({{"distance", -2.0}}), "The distance must be greater than zero."},
        {calibrate({{"distance", 1e308}, {"x2", 1e-5}}),
         "calibrate_canvas: 'distance' is out of range: lengths and coordinates must stay within \u00B11e7 "
         "mm "
         "(10 km), where the model keeps its precision."},
        {calibrate({{"distance", 1e-320}}),
         "That calibration would make the canvas too large or too small; nothing changed."},
        {calibrate({{"y1", inf}}), "calibrate_canvas: 'y1' must be a finite number."},
        {calibrate({{"x1", "far"}}), ""},
        {rec("calibrate_canvas", {{"canvas", "Canvas1"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 0.0}}),
         "calibrate_canvas: give x1, y1, x2, y2 (two points on the canvas) and the distance between them."},
        {rec("calibrate_canvas", {{"x1", 0.0}}), "calibrate_canvas: give the canvas ('canvas')."},
        {calibrate({{"canvas", "Nope"}}), "No canvas named 'Nope'."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

}  // namespace
}  // namespace cad::test
