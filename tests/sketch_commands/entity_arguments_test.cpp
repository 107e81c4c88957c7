// Entity values written as command arguments: the keys, their order and their value kinds.
#include <gtest/gtest.h>

#include "core/sketch_commands/entity_arguments.h"

namespace cad {
namespace {

std::string argumentsOf(const sketch::Geometry& geometry)
{
    CommandRecord record("add");
    writeEntityArguments(record, geometry);
    return record.toText();
}

TEST(EntityArguments, EachKindWritesItsAddCommandsWords)
{
    struct Case {
        const char* label;
        sketch::Geometry geometry;
        const char* text;
    };
    sketch::Spline open{{{0, 0}, {12.5, -3}, {20, 1e-05}}, false};
    sketch::Spline closed = open;
    closed.closed = true;
    const Case cases[] = {
        {"point", sketch::Point{{1.5, -2}}, "add(x=1.5, y=-2)"},
        {"arc", sketch::Arc{{1, 2}, 10, 0, -90},
         "add(cx=1, cy=2, radius=10, start_angle=0, sweep_angle=-90)"},
        {"polygon", sketch::Polygon{{0, 0}, 5.5, 6, 90}, "add(cx=0, cy=0, sides=6, radius=5.5, rotation=90)"},
        {"open spline", open, R"(add(points="0,0; 12.5,-3; 20,1e-05"))"},
        {"closed spline", closed, R"(add(points="0,0; 12.5,-3; 20,1e-05", closed=true))"},
        {"slot", sketch::Slot{{0, 0}, {30, 0}, 8}, "add(x1=0, y1=0, x2=30, y2=0, width=8)"},
        {"line", sketch::Line{{0, 0}, {1, 1}}, "add()"},
        {"circle", sketch::Circle{{0, 0}, 1}, "add()"},
        {"rectangle", sketch::Rectangle{0, 0, 1, 1}, "add()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(argumentsOf(c.geometry), c.text);
    }

    // Numbers are doubles except the polygon's side count.
    CommandRecord polygon("add_polygon");
    writeEntityArguments(polygon, sketch::Polygon{{0, 0}, 5, 6, 90});
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*polygon.find("sides")));
    EXPECT_TRUE(std::holds_alternative<double>(*polygon.find("cx")));
}

TEST(EntityArguments, TextWritesOnlyWhatDiffersFromANewText)
{
    sketch::Text text;
    text.text = "Hi";
    text.position = gp_Pnt2d(10, 20);
    EXPECT_EQ(argumentsOf(text), R"(add(x=10, y=20, text="Hi", height=5, font="Arial"))");

    CommandRecord plain("add_text");
    writeTextArguments(plain, sketch::Text{});
    EXPECT_EQ(plain.toText(), R"(add_text(text="", height=5, font="Arial"))");

    sketch::Text styled;
    styled.text = "A";
    styled.angle = 30;
    styled.align = sketch::TextAlign::Justify;
    styled.bold = true;
    styled.italic = true;
    styled.valign = sketch::TextVAlign::Middle;
    styled.sizeIs = true;
    styled.lineSpacing = 1.5;
    styled.tracking = 50;
    styled.kerning = false;
    styled.widthScale = 0.8;
    styled.heightScale = 1.25;
    styled.baselineShift = 0.5;
    styled.charRotation = 15;
    styled.vertical = true;
    styled.allCaps = true;
    styled.path = "Arc1";
    styled.pathOffset = 2;
    styled.pathFlip = true;
    styled.sizeUnit = "pt";
    CommandRecord record("add_text");
    writeTextArguments(record, styled);
    EXPECT_EQ(
        record.toText(),
        R"(add_text(text="A", height=5, font="Arial", angle=30, align="justify", bold=true, italic=true, )"
        R"(valign="middle", size_is="font_size", line_spacing=150, tracking=50, kerning=false, )"
        R"(width_scale=80, height_scale=125, baseline_shift=0.5, char_rotation=15, vertical=true, )"
        R"(all_caps=true, path="Arc1", path_offset=2, path_flip=true, size_unit="pt"))");
}

}  // namespace
}  // namespace cad
