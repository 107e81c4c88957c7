// The typed key readers of project JSON: what each accepts, the one message for each refusal, the
// expression lookup that never fails, and numbers written so that they read back bit for bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>

#include "core/base/json_text.h"
#include "core/project/json_values.h"
#include "tests/project/json_checks.h"

namespace cad {
namespace {

using test::readError;
using test::writeError;

Json parsedJson(const char* text)
{
    return Json::parse(text);
}

struct RefusalCase {
    const char* name;
    const char* object;
    std::function<void(const Json&)> read;
    const char* message;
};

TEST(JsonValueReaders, EachRefusalHasItsMessage)
{
    const auto number = [](const Json& o) { (void)readNumber(o, "k", "ctx"); };
    const auto point2 = [](const Json& o) { (void)readPoint2(o, "k", "ctx"); };
    const auto point3 = [](const Json& o) { (void)readPoint3(o, "k", "ctx"); };
    const auto string = [](const Json& o) { (void)readString(o, "k", "ctx"); };
    const auto names = [](const Json& o) { (void)readNames(o, "k", "ctx"); };
    const auto numbers4 = [](const Json& o) { (void)readNumbers(o, "k", 4, "ctx"); };
    const std::vector<RefusalCase> cases = {
        {"number missing", R"({"K": 1})", number, R"(ctx: missing "k")"},
        {"number in an array", R"([{"k": 1}])", number, R"(ctx: missing "k")"},
        {"number null", R"({"k": null})", number, R"(ctx: "k" must be a number)"},
        {"number as text", R"({"k": "10"})", number, R"(ctx: "k" must be a number)"},
        {"number as boolean", R"({"k": true})", number, R"(ctx: "k" must be a number)"},
        {"point of three", R"({"k": [1, 2, 3]})", point2, R"(ctx: "k" must be 2 numbers)"},
        {"point with a text", R"({"k": [1, "a"]})", point2, R"(ctx: "k" must be 2 numbers)"},
        {"point as object", R"({"k": {}})", point2, R"(ctx: "k" must be 2 numbers)"},
        {"point as object of two", R"({"k": {"x": 1, "y": 2}})", point2, R"(ctx: "k" must be 2 numbers)"},
        {"point missing", R"({})", point2, R"(ctx: missing "k")"},
        {"3D point of two", R"({"k": [1, 2]})", point3, R"(ctx: "k" must be 3 numbers)"},
        {"four numbers with null", R"({"k": [1, 2, null, 4]})", numbers4, R"(ctx: "k" must be 4 numbers)"},
        {"string null", R"({"k": null})", string, R"(ctx: "k" must be a string)"},
        {"string as number", R"({"k": 5})", string, R"(ctx: "k" must be a string)"},
        {"names as one text", R"({"k": "x"})", names, R"(ctx: "k" must be a list of names)"},
        {"names as object", R"({"k": {"a": "b"}})", names, R"(ctx: "k" must be a list of names)"},
        {"names with a number", R"({"k": ["a", 1]})", names, "ctx: names must be strings"},
        {"names missing", R"(5)", names, R"(ctx: missing "k")"},
    };
    for (const RefusalCase& c : cases) {
        const Json object = parsedJson(c.object);
        EXPECT_EQ(readError([&] { c.read(object); }), c.message) << c.name;
    }
}

TEST(JsonValueReaders, AcceptEveryNumberKindAndExactKeysOnly)
{
    const Json o = parsedJson(R"({"int": 10, "neg": -3, "big": 18446744073709551615, "float": 2.5,
                              "p": [1, -2.5], "q": [1, 2, 3], "s": "text", "none": [], "names": ["a", "b"],
                              "radius": 4})");
    EXPECT_EQ(readNumber(o, "int", "c"), 10.0);
    EXPECT_EQ(readNumber(o, "neg", "c"), -3.0);
    EXPECT_EQ(readNumber(o, "big", "c"), 18446744073709551615.0);
    EXPECT_EQ(readNumber(o, "float", "c"), 2.5);
    const gp_Pnt2d p = readPoint2(o, "p", "c");
    EXPECT_EQ(p.X(), 1.0);
    EXPECT_EQ(p.Y(), -2.5);
    const gp_Pnt q = readPoint3(o, "q", "c");
    EXPECT_EQ(q.Z(), 3.0);
    EXPECT_EQ(readString(o, "s", "c"), "text");
    EXPECT_TRUE(readNames(o, "none", "c").empty());
    EXPECT_EQ(readNames(o, "names", "c"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(readError([&] { (void)readNumber(o, "Radius", "c"); }), R"(c: missing "Radius")");
    // requireKey hands back the member itself, not a copy.
    EXPECT_EQ(&requireKey(o, "s", "c"), &o["s"]);
}

TEST(JsonValueReaders, ExpressionsNeverFail)
{
    const struct {
        const char* object;
        bool found;
    } cases[] = {
        {R"({})", false},
        {R"({"expressions": []})", false},
        {R"({"expressions": ["distance"]})", false},
        {R"({"expressions": {"other": {"text": "w"}}})", false},
        {R"({"expressions": {"distance": {"unit": "mm"}}})", false},
        {R"({"expressions": {"distance": "w * 2"}})", false},
        {R"({"expressions": {"distance": {"text": "w * 2", "unit": "in", "length": true}}})", true},
    };
    for (const auto& c : cases) {
        const std::optional<Expression> e = readExpression(parsedJson(c.object), "distance");
        EXPECT_EQ(e.has_value(), c.found) << c.object;
    }
    const std::optional<Expression> e = readExpression(
        parsedJson(R"({"expressions": {"distance": {"text": "w * 2", "unit": "in"}}})"), "distance");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->text, "w * 2");
    EXPECT_EQ(e->unit, units::Length::Inches);
    EXPECT_TRUE(e->length);
    EXPECT_FALSE(readExpression(parsedJson("[1]"), "distance").has_value());
}

TEST(JsonValueWriters, DoublesReadBackBitForBit)
{
    const double values[] = {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 1e-7, -2.5e-300, 123456789.125};
    for (const double v : values) {
        const Json written = {{"k", writePoint2(gp_Pnt2d(v, -v))}, {"n", writableNumber(v, "ctx", "n")}};
        const Result<Json> back = parseJsonText(written.dump());
        ASSERT_TRUE(back.ok()) << back.error();
        const gp_Pnt2d p = readPoint2(*back, "k", "ctx");
        const double n = readNumber(*back, "n", "ctx");
        const double x = p.X();
        const double y = p.Y();
        const double minus = -v;
        EXPECT_EQ(std::memcmp(&x, &v, sizeof v), 0) << written.dump();
        EXPECT_EQ(std::memcmp(&y, &minus, sizeof v), 0) << written.dump();
        EXPECT_EQ(std::memcmp(&n, &v, sizeof v), 0) << written.dump();
    }
}

TEST(JsonValueWriters, NegativeZeroIsWrittenAsZero)
{
    EXPECT_EQ(writePoint2(gp_Pnt2d(-0.0, 5)).dump(), "[0.0,5.0]");
    EXPECT_EQ(writePoint3(gp_Pnt(-0.0, -0.0, -1)).dump(), "[0.0,0.0,-1.0]");
    EXPECT_FALSE(std::signbit(cleanNumber(-0.0)));
    EXPECT_EQ(cleanNumber(-3.5), -3.5);
    EXPECT_EQ(Json(writableNumber(-0.0, "ctx", "k")).dump(), "0.0");
}

TEST(JsonValueWriters, NumbersTheTextCannotHoldAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(writeError([&] { (void)writableNumber(nan, "extrude E", "distance"); }),
              R"(extrude E: "distance" must be a finite number)");
    EXPECT_EQ(writeError([&] { (void)writableNumber(-inf, "ctx", "k"); }),
              R"(ctx: "k" must be a finite number)");
    EXPECT_EQ(writeError([&] { (void)writablePoint2(gp_Pnt2d(1, inf), "ctx", "start"); }),
              R"(ctx: "start" must be a finite number)");
    EXPECT_EQ(writeError([&] { (void)writablePoint3(gp_Pnt(1, 2, nan), "ctx", "origin"); }),
              R"(ctx: "origin" must be a finite number)");
    EXPECT_EQ(writablePoint3(gp_Pnt(1, -0.0, 3), "ctx", "origin").dump(), "[1.0,0.0,3.0]");
}

}  // namespace
}  // namespace cad
