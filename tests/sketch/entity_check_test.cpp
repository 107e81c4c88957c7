// Validation of sketch entities: every kind's rules and messages, in their order.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/sketch/entity.h"

namespace cad::sketch {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kSweepMessage =
    "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn).";
const char* const kTextFinite = "Text needs finite values.";
const char* const kTextScales = "The text's scales and line spacing must be greater than zero.";

Text text(const char* content)
{
    Text t;
    t.text = content;
    return t;
}

template <class F>
Text textWith(F change)
{
    Text t = text("Hello");
    change(t);
    return t;
}

struct Case {
    const char* label;
    Geometry geometry;
    const char* message;  // empty: valid
};

TEST(SketchEntityCheck, EveryRuleAnswersItsMessage)
{
    const Case cases[] = {
        {"line", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}, ""},
        {"line nan", Line{gp_Pnt2d(0, kNan), gp_Pnt2d(0, 0)}, "A line needs finite coordinates."},
        {"line inf end", Line{gp_Pnt2d(0, 0), gp_Pnt2d(kInf, 0)}, "A line needs finite coordinates."},
        {"line zero", Line{gp_Pnt2d(0, 1), gp_Pnt2d(1e-7, 1)}, "A line needs two distinct end points."},
        {"line just long enough", Line{gp_Pnt2d(0, 0), gp_Pnt2d(2e-7, 0)}, ""},

        {"circle", Circle{gp_Pnt2d(0, 0), 1}, ""},
        {"circle inf radius", Circle{gp_Pnt2d(0, 0), kInf}, "A circle needs finite values."},
        {"circle nan centre", Circle{gp_Pnt2d(kNan, 0), 1}, "A circle needs finite values."},
        {"circle tiny", Circle{gp_Pnt2d(0, 0), 1e-7}, "A circle's radius must be greater than zero."},
        {"circle negative", Circle{gp_Pnt2d(0, 0), -2}, "A circle's radius must be greater than zero."},

        {"rectangle", Rectangle{0, 0, 1, 1}, ""},
        {"rectangle nan", Rectangle{0, kNan, 1, 1}, "A rectangle needs finite values."},
        {"rectangle inf width", Rectangle{0, 0, kInf, 1}, "A rectangle needs finite values."},
        {"rectangle flat", Rectangle{0, 0, 5, 0}, "A rectangle needs a non-zero width and height."},
        {"rectangle negative", Rectangle{0, 0, -5, 2}, "A rectangle needs a non-zero width and height."},

        {"point", Point{gp_Pnt2d(-3, 4)}, ""},
        {"point inf", Point{gp_Pnt2d(kInf, 4)}, "A point needs finite coordinates."},

        {"arc", Arc{gp_Pnt2d(0, 0), 10, 0, 90}, ""},
        {"arc nan start", Arc{gp_Pnt2d(0, 0), 10, kNan, 90}, "An arc needs finite values."},
        {"arc inf sweep", Arc{gp_Pnt2d(0, 0), 10, 0, kInf}, "An arc needs finite values."},
        {"arc zero radius", Arc{gp_Pnt2d(0, 0), 0, 0, 90}, "An arc's radius must be greater than zero."},
        {"arc sweep -10", Arc{gp_Pnt2d(0, 0), 10, 0, -10}, ""},
        {"arc sweep 359.9999", Arc{gp_Pnt2d(0, 0), 10, 0, 359.9999}, ""},
        {"arc sweep 1e-6", Arc{gp_Pnt2d(0, 0), 10, 0, 1e-6}, ""},
        {"arc sweep 0", Arc{gp_Pnt2d(0, 0), 10, 0, 0}, kSweepMessage},
        {"arc sweep 5e-7", Arc{gp_Pnt2d(0, 0), 10, 0, 5e-7}, kSweepMessage},
        {"arc sweep 359.999999", Arc{gp_Pnt2d(0, 0), 10, 0, 359.999999}, kSweepMessage},
        {"arc sweep -360", Arc{gp_Pnt2d(0, 0), 10, 0, -360}, kSweepMessage},
        {"arc sweep 720", Arc{gp_Pnt2d(0, 0), 10, 0, 720}, kSweepMessage},

        {"polygon 3", Polygon{gp_Pnt2d(0, 0), 1, 3, 0}, ""},
        {"polygon 1000", Polygon{gp_Pnt2d(0, 0), 1, 1000, 0}, ""},
        {"polygon 2", Polygon{gp_Pnt2d(0, 0), 1, 2, 0}, "A polygon needs between 3 and 1000 sides."},
        {"polygon 1001", Polygon{gp_Pnt2d(0, 0), 1, 1001, 0}, "A polygon needs between 3 and 1000 sides."},
        {"polygon inf rotation", Polygon{gp_Pnt2d(0, 0), 1, 6, kInf}, "A polygon needs finite values."},
        {"polygon nan before sides", Polygon{gp_Pnt2d(0, 0), kNan, 2, 0}, "A polygon needs finite values."},
        {"polygon sides before size", Polygon{gp_Pnt2d(0, 0), 0, 2, 0}, "A polygon needs between 3 and 1000 sides."},
        {"polygon zero size", Polygon{gp_Pnt2d(0, 0), 0, 6, 0}, "A polygon's size must be greater than zero."},

        {"spline open", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}, false}, ""},
        {"spline one point", Spline{{gp_Pnt2d(0, 0)}, false}, "A spline needs at least 2 points."},
        {"spline closed two", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}, true},
         "A closed spline needs at least 3 points."},
        {"spline closed with duplicate", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(0, 0)}, true},
         "A closed spline needs at least 3 points."},
        {"spline open there and back", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(0, 0)}, false}, ""},
        {"spline closed loop", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(5, 8), gp_Pnt2d(0, 0)}, true},
         ""},
        {"spline nan before repeat",
         Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(kNan, 1), gp_Pnt2d(2, 2), gp_Pnt2d(2, 2)}, false},
         "A spline needs finite coordinates."},
        {"spline repeat before inf",
         Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(0, 0), gp_Pnt2d(kInf, 2)}, false},
         "A spline's consecutive points must be distinct."},
        {"spline closed near duplicate kept",
         Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(5, 8), gp_Pnt2d(0, 2e-7)}, true}, ""},

        // Points the kernel could not interpolate (1e300) are beyond the model's range first.
        {"spline far out", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1e300, 0), gp_Pnt2d(5, 5)}, false},
         "A spline is out of range: sketch coordinates and sizes must stay within \u00B11e7 mm (10 km), angles "
         "within \u00B11e7 degrees."},

        {"slot", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), 4}, ""},
        {"slot nan width", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), kNan}, "A slot needs finite values."},
        {"slot same ends", Slot{gp_Pnt2d(3, 3), gp_Pnt2d(3, 3), 4},
         "A slot needs distinct center points (use a circle for a round hole)."},
        {"slot zero width", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), 0}, "A slot's width must be greater than zero."},

        {"text", text("Hi"), ""},
        {"text nan angle", textWith([](Text& t) { t.angle = kNan; }), kTextFinite},
        {"text inf position", textWith([](Text& t) { t.position.SetX(kInf); }), kTextFinite},
        {"text zero height blank", [] { Text t = text("  "); t.height = 0; return t; }(),
         "The text height must be greater than zero."},
        {"text blank zero scale", [] { Text t = text(" "); t.widthScale = 0; return t; }(), kTextScales},
        {"text negative height scale", textWith([](Text& t) { t.heightScale = -1; }), kTextScales},
        {"text zero line spacing", textWith([](Text& t) { t.lineSpacing = 0; }), kTextScales},
        {"text blanks tabs and breaks", text(" \t\r\n \n"), "The text is empty."},
        {"text empty", text(""), "The text is empty."},
        {"text other white space counts", text("\v"), ""},
        // Every number of a text must be finite, not only its placement.
        {"text inf width scale", textWith([](Text& t) { t.widthScale = kInf; }), kTextFinite},
        {"text inf height scale", textWith([](Text& t) { t.heightScale = kInf; }), kTextFinite},
        {"text inf line spacing", textWith([](Text& t) { t.lineSpacing = kInf; }), kTextFinite},
        {"text nan tracking", textWith([](Text& t) { t.tracking = kNan; }), kTextFinite},
        {"text inf baseline shift", textWith([](Text& t) { t.baselineShift = -kInf; }), kTextFinite},
        {"text nan char rotation", textWith([](Text& t) { t.charRotation = kNan; }), kTextFinite},
        {"text inf path offset", textWith([](Text& t) { t.pathOffset = kInf; }), kTextFinite},
        {"text nan path point",
         textWith([](Text& t) { t.pathPoints = {gp_Pnt2d(0, 0), gp_Pnt2d(kNan, 1)}; }), kTextFinite},
        {"text inf height", textWith([](Text& t) { t.height = kInf; }), kTextFinite},
        {"text font is not examined", textWith([](Text& t) { t.font = "No Such Font"; }), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<void> r = checkEntity(c.geometry);
        if (*c.message == '\0') {
            EXPECT_TRUE(r.ok()) << r.error();
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.message);
        }
    }
}

std::string outOfRange(const char* entity)
{
    return std::string(entity) +
           " is out of range: sketch coordinates and sizes must stay within \u00B11e7 mm (10 km), angles "
           "within "
           "\u00B11e7 degrees.";
}

// Finite values far beyond any model overflow later arithmetic (midpoints, the solver's scale,
// kernel curves) or lose the kernel's precision: every kind refuses them, right after the
// finiteness test and before its own size tests.
TEST(SketchEntityCheck, ValuesBeyondTheModelsRangeAreRefused)
{
    constexpr double kEdge = 1e7;
    constexpr double kBeyond = 1.0000001e7;
    Spline manyPoints;
    for (std::size_t i = 0; i <= kMaxSplinePoints; ++i) {
        manyPoints.points.emplace_back(static_cast<double>(i), static_cast<double>(i % 2));
    }
    Spline closedAtTheLimit = manyPoints;
    closedAtTheLimit.closed = true;
    closedAtTheLimit.points.back() = closedAtTheLimit.points.front();  // the closing duplicate is not counted
    const Case cases[] = {
        {"line at the edge", Line{gp_Pnt2d(-kEdge, kEdge), gp_Pnt2d(kEdge, -kEdge)}, ""},
        {"line beyond", Line{gp_Pnt2d(0, 0), gp_Pnt2d(kBeyond, 0)}, nullptr},
        {"line beyond and degenerate", Line{gp_Pnt2d(-kBeyond, 0), gp_Pnt2d(-kBeyond, 0)}, nullptr},
        {"circle radius", Circle{gp_Pnt2d(0, 0), 1e8}, nullptr},
        {"circle centre", Circle{gp_Pnt2d(0, -1e300), 1}, nullptr},
        {"rectangle width", Rectangle{0, 0, 2e7, 1}, nullptr},
        {"point", Point{gp_Pnt2d(1e308, 0)}, nullptr},
        {"arc start angle", Arc{gp_Pnt2d(0, 0), 5, 1e308, 90}, nullptr},
        {"arc radius beats the sweep", Arc{gp_Pnt2d(0, 0), 1e9, 0, 0}, nullptr},
        {"polygon rotation", Polygon{gp_Pnt2d(0, 0), 5, 6, -1e308}, nullptr},
        {"polygon rotation at the edge", Polygon{gp_Pnt2d(0, 0), 5, 6, -kEdge}, ""},
        {"slot width", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0), 1e10}, nullptr},
        {"text tracking", textWith([](Text& t) { t.tracking = 1e12; }), nullptr},
        {"text path point", textWith([](Text& t) {
             t.pathPoints = {gp_Pnt2d(0, 0), gp_Pnt2d(0, 1e9)};
         }),
         nullptr},
        {"NaN is told as not finite", Line{gp_Pnt2d(kNan, 0), gp_Pnt2d(1e300, 0)},
         "A line needs finite coordinates."},
        {"spline of too many points", manyPoints, "A spline takes at most 10000 points."},
        {"closed spline at the limit", closedAtTheLimit, ""},
    };
    const std::pair<const char*, const char*> kinds[] = {
        {"line", "A line"}, {"circle", "A circle"},   {"rectangle", "A rectangle"}, {"point", "A point"},
        {"arc", "An arc"},  {"polygon", "A polygon"}, {"slot", "A slot"},           {"text", "Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string expected = c.message != nullptr ? c.message : "";
        if (c.message == nullptr) {
            for (const auto& [word, entity] : kinds) {
                if (std::string_view(c.label).starts_with(word)) {
                    expected = outOfRange(entity);
                }
            }
        }
        const Result<void> r = checkEntity(c.geometry);
        if (expected.empty()) {
            EXPECT_TRUE(r.ok()) << r.error();
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), expected);
        }
    }
}

}  // namespace
}  // namespace cad::sketch
