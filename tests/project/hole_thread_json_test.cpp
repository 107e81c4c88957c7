// Hole and thread features as JSON keys after an object's common keys: which keys are written
// when and in what order, reading back with defaults (including what the writer leaves out), and
// the refusals in reading order, the hole's settings checked as they are read.
#include <gtest/gtest.h>

#include <limits>

#include "core/base/json_text.h"
#include "core/project/feature_json.h"
#include "tests/project/json_checks.h"

namespace cad {
namespace {

using test::readError;
using test::writeError;

Json writtenHole(const HoleSpec& s, const std::string& name = "H")
{
    Json object = {{"type", "Hole"}, {"name", name}};
    writeHoleJson(*makeHoleFeature(name, s), object);
    return object;
}

Json writtenThread(const ThreadSpec& s, const std::string& name = "T")
{
    Json object = {{"type", "Thread"}, {"name", name}};
    writeThreadJson(*makeThreadFeature(name, s), object);
    return object;
}

/// The settings after writing, printing as text, parsing and reading back.
HoleSpec throughText(const HoleSpec& s)
{
    const Result<Json> text = parseJsonText(writtenHole(s).dump());
    EXPECT_TRUE(text.ok()) << text.error();
    const std::unique_ptr<ParamFeature> back = holeFromJson(*text, "Hole4");
    EXPECT_EQ(back->name(), "Hole4");
    EXPECT_EQ(back->typeName(), "Hole");
    // What is read is written back as it was.
    Json again = {{"type", "Hole"}, {"name", "H"}};
    writeHoleJson(*back, again);
    EXPECT_EQ(again.dump(), writtenHole(s).dump());
    return holeSpecOf(back->params());
}

HoleSpec sized()
{
    HoleSpec s;
    s.sketch = "Sketch1";
    s.size = "M6";
    s.fit = "normal";
    return s;
}

HoleSpec everything()
{
    HoleSpec s;
    s.sketch = "Sketch2";
    s.points = {"Point1", "Circle3"};
    s.flip = true;
    s.kind = "counterbore";
    s.diameter = 5.5;
    s.through = true;
    s.tipAngle = 0;
    s.counterboreDiameter = 10;
    s.counterboreDepth = 5.4;
    s.countersinkDiameter = 12;
    s.countersinkAngle = 82;
    s.threadLength = 8;
    s.modeled = true;
    return s;
}

TEST(HoleJson, KeysWrittenUnderTheirConditionsInOrder)
{
    // A size writes its fit right after it and no diameter; a blind hole its depth.
    EXPECT_EQ(writtenHole(sized()).dump(),
              R"({"type":"Hole","name":"H","sketch":"Sketch1","kind":"simple","size":"M6","fit":"normal",)"
              R"("depth":10.0,"tipAngle":118.0})");
    // Every optional key: a through hole writes no depth, sizes above 0 are written.
    EXPECT_EQ(writtenHole(everything()).dump(),
              R"({"type":"Hole","name":"H","sketch":"Sketch2","points":["Point1","Circle3"],"flip":true,)"
              R"("kind":"counterbore","diameter":5.5,"through":true,"tipAngle":0.0,)"
              R"("counterboreDiameter":10.0,"counterboreDepth":5.4,"countersinkDiameter":12.0,)"
              R"("countersinkAngle":82.0,"threadLength":8.0,"modeled":true})");
}

TEST(HoleJson, ReadsBackWhatWasWrittenAndDefaultsTheRest)
{
    for (const HoleSpec& s : {sized(), everything()}) {
        EXPECT_EQ(throughText(s), s) << writtenHole(s).dump();
    }

    // What the writer leaves out reads back as the default.
    HoleSpec lossy = sized();
    lossy.diameter = 7;           // not written beside a size
    lossy.counterboreDepth = -2;  // not written when not above 0
    HoleSpec through = everything();
    through.depth = 3;  // not written for a through hole
    HoleSpec expected = lossy;
    expected.diameter = 0;
    expected.counterboreDepth = 0;
    EXPECT_EQ(throughText(lossy), expected);
    expected = through;
    expected.depth = 10;
    EXPECT_EQ(throughText(through), expected);

    // Only the required keys: the hole defaults.
    const HoleSpec minimal = holeSpecOf(
        holeFromJson(Json::parse(R"({"sketch": "S", "kind": "simple", "size": "M8"})"), "H")->params());
    HoleSpec defaults;
    defaults.sketch = "S";
    defaults.size = "M8";
    EXPECT_EQ(minimal, defaults);
    EXPECT_EQ(minimal.depth, 10.0);
    EXPECT_EQ(minimal.tipAngle, 118.0);
    EXPECT_EQ(minimal.fit, "tapped");
}

TEST(HoleJson, RefusalsInReadingOrder)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"kind": "pocket"})", R"(hole H: missing "sketch")"},
        {R"({"sketch": 1, "kind": "pocket"})", R"(hole H: "sketch" must be a string)"},
        {R"({"sketch": "S", "points": "Point1", "kind": "simple"})",
         R"(hole H: "points" must be a list of names)"},
        {R"({"sketch": "S", "points": ["Point1", null]})", R"(hole H: names must be strings)"},
        {R"({"sketch": "S", "diameter": 5})", R"(hole H: missing "kind")"},
        // The settings are checked once read, with the resolution's own messages.
        {R"({"sketch": "S", "kind": "pocket", "diameter": 5})",
         "hole H: The hole type must be simple, counterbore or countersink."},
        {R"({"sketch": "S", "kind": "simple"})",
         "hole H: Give a hole diameter, or a thread size such as M6."},
        {R"({"sketch": "S", "kind": "simple", "size": "M6x0.8"})",
         "hole H: 'M6x0.8' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC, #10-32 UNF)."},
        {R"({"sketch": "S", "kind": "simple", "size": "M6", "fit": "snug"})",
         "hole H: The fit must be tapped, close, normal or loose."},
        {R"({"sketch": "S", "kind": "counterbore", "diameter": 5, "counterboreDiameter": 9})",
         "hole H: Give the counterbore's diameter and depth (or a thread size to take them from)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { holeFromJson(Json::parse(c.json), "H"); }), c.message) << c.json;
    }
    const struct {
        const char* json;
        const char* message;
    } mistyped[] = {
        {R"({"sketch": "S", "kind": "simple", "diameter": 5, "through": 1})",
         R"(hole H: "through" must be true or false)"},
        {R"({"sketch": "S", "kind": "simple", "diameter": 5, "depth": "10"})",
         R"(hole H: "depth" must be a number)"},
        {R"({"sketch": "S", "kind": "simple", "size": 6})", R"(hole H: "size" must be a string)"},
    };
    for (const auto& c : mistyped) {
        EXPECT_EQ(readError([&] { holeFromJson(Json::parse(c.json), "H"); }), c.message) << c.json;
    }
}

TEST(HoleJson, NumbersThatAreNotFiniteAreNotWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double HoleSpec::*field;
        double value;
        const char* message;
    } cases[] = {
        {&HoleSpec::diameter, inf, R"(hole H: "diameter" must be a finite number)"},
        {&HoleSpec::depth, nan, R"(hole H: "depth" must be a finite number)"},
        {&HoleSpec::tipAngle, -inf, R"(hole H: "tipAngle" must be a finite number)"},
        // Written only above 0, yet a NaN is refused rather than dropped.
        {&HoleSpec::counterboreDepth, nan, R"(hole H: "counterboreDepth" must be a finite number)"},
        {&HoleSpec::threadLength, inf, R"(hole H: "threadLength" must be a finite number)"},
    };
    for (const auto& c : cases) {
        HoleSpec s;
        s.sketch = "S";
        s.diameter = 5;
        s.*c.field = c.value;
        EXPECT_EQ(writeError([&] { writtenHole(s); }), c.message);
    }
    // A number the settings don't use is not written, so it can't stop the save.
    HoleSpec unused = sized();
    unused.diameter = nan;
    unused.through = true;
    unused.depth = inf;
    EXPECT_EQ(writeError([&] { writtenHole(unused); }), "(no error)");
}

TEST(ThreadJson, KeysReadBackAndRefusals)
{
    const ThreadSpec plain{"Extrude1.side.Circle1", "", 0.0, false};
    EXPECT_EQ(writtenThread(plain).dump(), R"({"type":"Thread","name":"T","face":"Extrude1.side.Circle1"})");
    const ThreadSpec full{"Face3", "1/4-20 UNC", 12.5, true};
    EXPECT_EQ(
        writtenThread(full).dump(),
        R"({"type":"Thread","name":"T","face":"Face3","size":"1/4-20 UNC","length":12.5,"modeled":true})");
    for (const ThreadSpec& s : {plain, full}) {
        const Result<Json> text = parseJsonText(writtenThread(s).dump());
        ASSERT_TRUE(text.ok()) << text.error();
        const std::unique_ptr<ParamFeature> back = threadFromJson(*text, "Thread2");
        EXPECT_EQ(back->name(), "Thread2");
        EXPECT_EQ(back->typeName(), "Thread");
        EXPECT_EQ(threadSpecOf(back->params()), s);
        // What is read is written back as it was.
        Json again = {{"type", "Thread"}, {"name", "T"}};
        writeThreadJson(*back, again);
        EXPECT_EQ(again.dump(), writtenThread(s).dump());
    }
    // The size is resolved when the feature is built: an unknown one reads.
    EXPECT_EQ(threadFromJson(Json::parse(R"({"face": "F", "size": "M7x9"})"), "T")->params()["size"], "M7x9");
    // A length not above 0 is not written and reads back as 0.
    EXPECT_EQ(threadSpecOf(threadFromJson(writtenThread({"F", "M6", -3.0, false}), "T")->params()).length,
              0.0);

    EXPECT_EQ(readError([] { threadFromJson(Json::parse(R"({"size": "M6"})"), "T"); }),
              R"(thread T: missing "face")");
    EXPECT_EQ(readError([] { threadFromJson(Json::parse(R"({"face": ["F"]})"), "T"); }),
              R"(thread T: "face" must be a string)");
    EXPECT_EQ(readError([] { threadFromJson(Json::parse(R"({"face": "F", "length": "5"})"), "T"); }),
              R"(thread T: "length" must be a number)");
    EXPECT_EQ(writeError([] {
                  writtenThread({"F", "", std::numeric_limits<double>::quiet_NaN(), false});
              }),
              R"(thread T: "length" must be a finite number)");
}

}  // namespace
}  // namespace cad
