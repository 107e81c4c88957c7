// Feature tool arguments made into parameter JSON by the kinds of the row's parameters, with every
// message; references rewritten into canonical form; and the default target body.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/sketch_object.h"
#include "core/modelling_commands/feature_arguments.h"
#include "core/sketch/sketch_plane.h"
#include "tests/sketch_commands/sketch_command_fixture.h"

namespace cad {
namespace {

using test::rec;

/// A document whose parameter `n` is 2.6 and `w` is 2.6e10, current for expressions.
class FeatureArguments : public ::testing::Test {
protected:
    FeatureArguments()
    {
        document.setParameters({{"n", {"2.6", units::Length::Millimeters, false}, ""},
                                {"w", {"2.6e10", units::Length::Millimeters, false}, ""},
                                {"a", {"30", units::Length::Millimeters, false}, ""}});
    }

    Result<Json> params(const CommandRecord& record)
    {
        const units::ScopedLookup scope(document.parameterLookup(), document.lengthUnit());
        return featureParamsFromRecord(record, *findFeatureSpec(record.name));
    }

    Document document;
};

TEST_F(FeatureArguments, EachKindIsStoredAsItsValue)
{
    const struct {
        CommandRecord record;
        Json expected;
    } cases[] = {
        // Arguments are stored in the order of the row's parameters, absent ones left out.
        {rec("revolve", {{"symmetric", true},
                         {"angle", std::int64_t{-90}},
                         {"sketch", " Sketch1 ; Sketch2/Region(A;B)"}}),
         {{"sketch", {"Sketch1", "Sketch2/Region(A;B)"}}, {"angle", -90.0}, {"symmetric", true}}},
        {rec("revolve", {{"angle", "45.5"}, {"operation", "intersect"}, {"target", "Body1"}}),
         {{"angle", 45.5}, {"operation", "intersect"}, {"target", "Body1"}}},
        {rec("revolve", {{"sketch", std::int64_t{4}}}), {{"sketch", Json::array()}}},
        {rec("pattern_rectangular", {{"count", 3.0}, {"count2", std::int64_t{-2147483648}}}),
         {{"count", 3}, {"count2", -2147483648}}},
        {rec("pattern_rectangular", {{"count", "4"}}), {{"count", 4}}},
        {rec("sheet_flange", {{"thickness", "0.5 in"}, {"k_factor", 0.4}, {"side", "right"}}),
         {{"thickness", 12.7}, {"k_factor", 0.4}, {"side", "right"}}},
        {rec("delete_faces", {{"faces", 7.0}}), {{"faces", Json::array()}}},
        {rec("split_body", {{"keep", "1,2,3"}, {"tool", "XY"}}), {{"tool", "XY"}, {"keep", "1,2,3"}}},
    };
    for (const auto& c : cases) {
        const Result<Json> read = params(c.record);
        ASSERT_TRUE(read.ok()) << c.record.toText() << ": " << read.error();
        EXPECT_EQ(*read, c.expected) << c.record.toText();
    }
    const Result<Json> whole = params(rec("pattern_rectangular", {{"count", 3.0}}));
    EXPECT_TRUE((*whole)["count"].is_number_integer());
}

TEST_F(FeatureArguments, ArgumentsNamingParametersKeepTheirExpressions)
{
    const Result<Json> read = params(
        rec("pattern_rectangular", {{"count", "n"}, {"spacing", "a * 2"}, {"count2", std::int64_t{2}}}));
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ((*read)["count"], 3);
    EXPECT_EQ((*read)["spacing"], 60.0);
    EXPECT_EQ((*read)["expressions"]["count"],
              (Json{{"text", "n"}, {"unit", "mm"}, {"length", false}, {"integer", true}}));
    EXPECT_EQ((*read)["expressions"]["spacing"], (Json{{"text", "a * 2"}, {"unit", "mm"}, {"length", true}}));
    EXPECT_FALSE((*read)["expressions"].contains("count2"));

    const Result<Json> angle = params(rec("revolve", {{"angle", "a + 1"}}));
    EXPECT_EQ(*angle,
              (Json{{"angle", 31.0},
                    {"expressions", {{"angle", {{"text", "a + 1"}, {"unit", "mm"}, {"length", false}}}}}}));
}

TEST_F(FeatureArguments, Messages)
{
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        {rec("pattern_rectangular", {{"count", 2.5}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count", "2.5"}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count", "three"}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count", true}}),
         "pattern_rectangular: 'count' must be a whole number."},
        // Beyond the 32-bit range a whole number is refused, given as a number or by a parameter.
        {rec("pattern_rectangular", {{"count", std::int64_t{1} << 40}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count", 2147483648.0}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count", 1e300}}),
         "pattern_rectangular: 'count' must be a whole number."},
        {rec("pattern_rectangular", {{"count2", "w"}}),
         "pattern_rectangular: 'count2' must be a whole number."},
        {rec("revolve", {{"symmetric", std::int64_t{1}}}), "revolve: 'symmetric' must be true or false."},
        {rec("revolve", {{"symmetric", "true"}}), "revolve: 'symmetric' must be true or false."},
        // A number's refusal is the subject, " must be a number: " and the record's own reading.
        {rec("revolve", {{"angle", true}}),
         "revolve: 'angle' must be a number: revolve: 'angle' must be a number."},
        {rec("revolve", {{"angle", "1 +"}}), nullptr},
        {rec("sheet_flange", {{"k_factor", "0.4mm"}}),
         "sheet_flange: 'k_factor' must be a number: sheet_flange: 'k_factor': Enter a plain number here (no "
         "units)."},
        {rec("sheet_rules", {{"k_factor", "0.4mm"}}),
         "sheet_rules: 'k_factor' must be a number: sheet_rules: 'k_factor': Enter a plain number here (no "
         "units)."},
        {rec("edge_flange", {{"angle", "90 mm"}}),
         "edge_flange: 'angle' must be a number: edge_flange: 'angle': Enter a plain number here (no "
         "units)."},
        {rec("revolve", {{"operation", "Cut"}}),
         "revolve: 'operation' must be one of new_body, join, cut, intersect."},
        {rec("edge_flange", {{"relief", "Round"}}),
         "edge_flange: 'relief' must be one of rectangular, round, none."},
        {rec("edge_flange", {{"relief", std::int64_t{1}}}),
         "edge_flange: 'relief' must be one of rectangular, round, none."},
        {rec("split_body", {{"keep", 3.0}}), "split_body: 'keep' must be text."},
        {rec("revolve", {{"axis", false}}), "revolve: 'axis' must be text."},
        {rec("revolve", {{"target", std::int64_t{1}}}), "revolve: 'target' must be text."},
        {rec("sheet_flange", {{"thickness", true}}), "sheet_flange: 'thickness' must be a length."},
    };
    for (const auto& c : cases) {
        const Result<Json> read = params(c.record);
        EXPECT_FALSE(read.ok()) << c.record.toText();
        if (c.message != nullptr) {
            EXPECT_EQ(read.error(), c.message);
        } else {
            EXPECT_EQ(read.error().rfind("revolve: 'angle' must be a number: ", 0), 0u) << read.error();
        }
    }
    // The first argument of the wrong form, in parameter order, is the one reported.
    EXPECT_EQ(params(rec("revolve", {{"symmetric", 1.0}, {"angle", false}})).error(),
              "revolve: 'angle' must be a number: revolve: 'angle' must be a number.");
}

/// Sketch1 on XY; Sketch2 on a face of Body1; Body1 holds Revolve1.
class FeatureReferences : public ::testing::Test {
protected:
    FeatureReferences()
    {
        document.addObject(std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), ""));
        document.addObject(std::make_unique<ParamFeature>("Revolve1", "Revolve", Json::object()));
        auto body = std::make_unique<GeometryObject>("Body1");
        body->setFeatures({"Revolve1"});
        document.addObject(std::move(body));
        document.addObject(std::make_unique<SketchObject>("Sketch2", *sketch::originPlane("XY"), "Body1"));
    }

    Document document;
};

TEST_F(FeatureReferences, NormalisedInParametersAndRecord)
{
    const FeatureSpec& revolve = *findFeatureSpec("revolve");
    CommandRecord record = rec("revolve", {{"sketch", "sketch1/Region(Line1+Line2) ;SKETCH1"},
                                           {"axis", " sketch1/Line1 "},
                                           {"target", "body1"}});
    Json params = featureParamsFromRecord(record, revolve).value();
    normalizeFeatureReferences(document, revolve, params, record);
    EXPECT_EQ(params["sketch"], (Json{"Sketch1/Region(Line1+Line2)", "Sketch1"}));
    EXPECT_EQ(params["axis"], "Sketch1/Line1");
    EXPECT_EQ(params["target"], "body1");  // not a reference: the registry canonicalises it
    EXPECT_EQ(record, rec("revolve", {{"sketch", "Sketch1/Region(Line1+Line2); Sketch1"},
                                      {"axis", "Sketch1/Line1"},
                                      {"target", "body1"}}));
}

TEST_F(FeatureReferences, DefaultTargetBody)
{
    const struct {
        Json params;
        const char* body;
    } cases[] = {
        {{{"sketch", Json::array({"Sketch2/Region(Line1)", "Sketch1"})}},
         "Body1"},  // the sketch sits on Body1
        {{{"sketch", "Sketch2"}}, "Body1"},
        {{{"sketch", Json::array({"Sketch1"})}, {"axis", "Body1/Edge3"}}, "Body1"},
        {{{"features", Json::array({"XY", "Revolve1"})}}, "Body1"},  // the body of a feature
        {{{"tools", "revolve1"}}, "Body1"},                          // found by name, then its body
        {{{"sketch", Json::array({"Sketch1"})}, {"axis", "Z"}}, ""},
        {{{"sketch", Json::array()}, {"angle", 4}}, ""},
        {Json::array({"Body1"}), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultTargetBody(document, c.params), c.body) << c.params.dump();
    }
}

}  // namespace
}  // namespace cad
