// Catalogue entries of set_material, set_appearance and the canvas commands: their order,
// descriptions and parameter lists as clients see them in the tool schema.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/core_commands.h"

namespace cad {
namespace {

TEST(LookCatalogue, EntriesFollowOneAnother)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* first = registry.find("set_material");
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> expected = {"set_material", "set_appearance", "insert_canvas",
                                               "edit_canvas", "calibrate_canvas"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first[i].name, expected[i]);
    }
}

TEST(LookCatalogue, MaterialAndAppearanceEntries)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* material = registry.find("set_material");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(
        material->description,
        "Set what bodies or components are made of: a physical material (list_materials), which gives them a "
        "mass (get_body) and a look unless an appearance is painted over it. A component's material covers "
        "all its bodies.");
    EXPECT_EQ(material->params,
              (std::vector<ParamSpec>{
                  ParamSpec("objects", ParamKind::Text, true,
                            "Bodies or components separated by ';', e.g. \"Body1; Component2\"."),
                  ParamSpec("material", ParamKind::Text, true,
                            "A material id from list_materials, e.g. \"aluminum_6061\"; empty takes it off."),
              }));
    const CommandRegistry::Entry* appearance = registry.find("set_appearance");
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(
        appearance->description,
        "Paint faces, whole bodies or components with an appearance (list_materials), or a custom color. A "
        "body or component gets it on every face (face appearances it had are cleared); faces keep theirs "
        "through later edits.");
    EXPECT_EQ(
        appearance->params,
        (std::vector<ParamSpec>{
            ParamSpec("targets", ParamKind::Text, true,
                      "Separated by ';': faces (\"Body1/Extrude1.end\", as get_body names them), bodies "
                      "(\"Body1\") or components (\"Component1\")."),
            ParamSpec("appearance", ParamKind::Text, true,
                      "An appearance id (\"anodized_black\"), or a color \"#rrggbb\" with an optional finish "
                      "(\"#3a7bd5/glossy\": polished, satin, glossy, matte, rubber, glass); empty takes "
                      "appearances off."),
        }));
}

TEST(LookCatalogue, CanvasEntries)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* insert = registry.find("insert_canvas");
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(
        insert->description,
        "Place a picture (PNG, JPEG, GIF or BMP) on a plane to trace over: a photo of a part, a scanned "
        "drawing. It goes into the project. It starts at 96 pixels per inch; calibrate_canvas sets its true "
        "scale.");
    EXPECT_EQ(
        insert->params,
        (std::vector<ParamSpec>{
            ParamSpec("path", ParamKind::Text, true, "The picture's file."),
            ParamSpec("plane", ParamKind::Text, false, "Default XY.", {"XY", "XZ", "YZ"}),
            modelRefParam("on", false, "Instead of plane: a reference plane or flat face."),
            ParamSpec("width", ParamKind::Length, false,
                      "Its width (the height keeps the picture's proportions)."),
            ParamSpec("x", ParamKind::Length, false, "Its center on the plane (default 0)."),
            ParamSpec("y", ParamKind::Length, false),
            ParamSpec("angle", ParamKind::Angle, false, "A turn about the plane's normal, counterclockwise."),
            ParamSpec("opacity", ParamKind::Number, false, "0 clear to 1 solid (default 0.6)."),
            ParamSpec("name", ParamKind::Text, false, "Default CanvasN."),
        }));
    const ParamSpec canvas("canvas", ParamKind::Text, true, "e.g. \"Canvas1\".", {}, "canvas");
    const CommandRegistry::Entry* edit = registry.find("edit_canvas");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->description, "Move, size, turn, fade or flip a canvas.");
    EXPECT_EQ(edit->params,
              (std::vector<ParamSpec>{
                  canvas,
                  ParamSpec("width", ParamKind::Length, false, "Its width (the height follows)."),
                  ParamSpec("x", ParamKind::Length, false, "Its center on the plane."),
                  ParamSpec("y", ParamKind::Length, false),
                  ParamSpec("angle", ParamKind::Angle, false),
                  ParamSpec("opacity", ParamKind::Number, false, "0 clear to 1 solid."),
                  ParamSpec("flip_horizontal", ParamKind::Boolean, false, "Mirrored left to right."),
                  ParamSpec("flip_vertical", ParamKind::Boolean, false, "Mirrored top to bottom."),
              }));
    const CommandRegistry::Entry* calibrate = registry.find("calibrate_canvas");
    ASSERT_NE(calibrate, nullptr);
    EXPECT_EQ(
        calibrate->description,
        "Set a canvas's scale from two points on it that are a known distance apart (e.g. the ends of a "
        "dimension in a scanned drawing). It is scaled about the first point.");
    EXPECT_EQ(calibrate->params,
              (std::vector<ParamSpec>{
                  canvas,
                  ParamSpec("x1", ParamKind::Length, true,
                            "First point, in the plane's coordinates as the canvas is now."),
                  ParamSpec("y1", ParamKind::Length, true),
                  ParamSpec("x2", ParamKind::Length, true, "Second point."),
                  ParamSpec("y2", ParamKind::Length, true),
                  ParamSpec("distance", ParamKind::Length, true, "How far apart they really are."),
              }));
}

}  // namespace
}  // namespace cad
