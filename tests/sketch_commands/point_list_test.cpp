// The points text of spline arguments: its exact form, its errors and exact round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/sketch_commands/point_list.h"

namespace cad::sketch {
namespace {

TEST(PointList, FormatsShortestExactNumbers)
{
    EXPECT_EQ(formatPointList({}), "");
    EXPECT_EQ(formatPointList({{0, 0}, {12.5, -3}, {20, 1e-05}}), "0,0; 12.5,-3; 20,1e-05");
    EXPECT_EQ(formatPointList({{-0.0, 100}, {0.1, 1e300}}), "0,100; 0.1,1e+300");
}

TEST(PointList, ParsesItemsAndSkipsBlankOnes)
{
    Result<std::vector<gp_Pnt2d>> points = parsePointList("0,0;;1, 1 ;\t;");
    ASSERT_TRUE(points.ok()) << points.error();
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ((*points)[1].X(), 1.0);
    EXPECT_EQ((*points)[1].Y(), 1.0);
    EXPECT_TRUE(parsePointList("")->empty());

    // Units and arithmetic reach the unit-expression parser.
    points = parsePointList("1in, 2 cm; 10/4,-(1+1)");
    ASSERT_TRUE(points.ok()) << points.error();
    EXPECT_DOUBLE_EQ((*points)[0].X(), 25.4);
    EXPECT_DOUBLE_EQ((*points)[0].Y(), 20.0);
    EXPECT_DOUBLE_EQ((*points)[1].X(), 2.5);
    EXPECT_DOUBLE_EQ((*points)[1].Y(), -2.0);
}

TEST(PointList, RefusesItemsWithoutExactlyOneComma)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0,0; 10", "points: expected \"x,y; x,y; ...\" but found \" 10\"."},
        {"0,0,1; 2,2", "points: expected \"x,y; x,y; ...\" but found \"0,0,1\"."},
        {"1,2;  3 4 ", "points: expected \"x,y; x,y; ...\" but found \"  3 4 \"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsePointList(c.text).error(), c.message);
    }
    // A coordinate the parser refuses gives its message behind "points: ".
    Result<std::vector<gp_Pnt2d>> bad = parsePointList("0,0; wobble,1");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().rfind("points: ", 0), 0u);
    EXPECT_FALSE(parsePointList("nan,0").ok());
    EXPECT_FALSE(parsePointList("0,inf").ok());
    EXPECT_FALSE(parsePointList("0,").ok());
}

TEST(PointList, RoundTripsEveryFiniteDoubleExactly)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-320, 300);
    std::vector<gp_Pnt2d> points = {
        {0.1, 0.2},
        {1.0 / 3.0, -2.0 / 3.0},
        {1e-05, 123456789.123},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()},
        {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min()}};
    for (int i = 0; i < 2000; ++i) {
        points.emplace_back(std::ldexp(mantissa(random), exponent(random)), mantissa(random) * 1000.0);
    }
    const std::string text = formatPointList(points);
    Result<std::vector<gp_Pnt2d>> back = parsePointList(text);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ((*back)[i].X(), points[i].X()) << i;
        ASSERT_EQ((*back)[i].Y(), points[i].Y()) << i;
    }
}

}  // namespace
}  // namespace cad::sketch
