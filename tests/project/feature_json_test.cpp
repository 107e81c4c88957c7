// Extrude, fillet, chamfer and shell features as JSON keys after an object's common keys: what is
// written when, the order of the keys and of "expressions", reading back with defaults, and the
// messages in reading order.
#include <gtest/gtest.h>

#include <limits>

#include "core/base/json_text.h"
#include "core/project/feature_json.h"
#include "tests/project/json_checks.h"

namespace cad {
namespace {

using test::readError;
using test::writeError;

ExtrudeParams params(const std::string& extent = "one_side")
{
    ExtrudeParams p;
    p.sketch = "Sketch1; Sketch2/Region(Line1+Arc1)";
    p.distance = 12.5;
    p.operation = FeatureOperation::Cut;
    p.extent = extent;
    return p;
}

/// The object as the document writer leaves it for the feature's keys, with them added.
Json written(const ExtrudeParams& p, const std::string& name = "E")
{
    Json object = {{"type", "Extrude"}, {"name", name}};
    writeExtrudeJson(*makeExtrudeFeature(name, p), object);
    return object;
}

std::vector<std::string> keys(const Json& object)
{
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) {
        out.push_back(key);
    }
    return out;
}

using Keys = std::vector<std::string>;

TEST(ExtrudeJson, KeysWrittenUnderTheirConditionsInOrder)
{
    ExtrudeParams twoSides = params("two_sides");
    twoSides.distance2 = 5;
    twoSides.distance2Expression = Expression{"d2"};
    EXPECT_EQ(keys(written(twoSides)), (Keys{"type", "name", "sketch", "distance", "operation", "extent",
                                             "distance2", "expressions"}));
    EXPECT_EQ(written(twoSides)["expressions"].dump(),
              R"({"distance2":{"text":"d2","unit":"mm","length":true}})");

    // "expressions" stands where its first entry is written.
    ExtrudeParams thin = twoSides;
    thin.thickness = 2;
    thin.thinSide = "center";
    thin.distanceExpression = Expression{"w / 2"};
    thin.thicknessExpression = Expression{"t", units::Length::Inches, true};
    const Json thinJson = written(thin);
    EXPECT_EQ(keys(thinJson), (Keys{"type", "name", "sketch", "distance", "operation", "thickness",
                                    "thin_side", "expressions", "extent", "distance2"}));
    EXPECT_EQ(keys(thinJson["expressions"]), (Keys{"distance", "thickness", "distance2"}));

    // Symmetric: no distance2 nor its expression; solid: neither thickness nor thin side.
    ExtrudeParams symmetric = twoSides;
    symmetric.extent = "symmetric";
    symmetric.thinSide = "outside";
    EXPECT_EQ(
        written(symmetric).dump(),
        R"x({"type":"Extrude","name":"E","sketch":"Sketch1; Sketch2/Region(Line1+Arc1)","distance":12.5,)x"
        R"x("operation":"cut","extent":"symmetric"})x");
    EXPECT_EQ(keys(written(params())), (Keys{"type", "name", "sketch", "distance", "operation"}));
}

TEST(ExtrudeJson, ReadsBackWhatWasWritten)
{
    ExtrudeParams p = params("two_sides");
    p.distance = -0.1;
    p.operation = FeatureOperation::Join;
    p.thickness = 1.0 / 3.0;
    p.thinSide = "outside";
    p.distanceExpression = Expression{"a + b"};
    p.thicknessExpression = Expression{"t", units::Length::Centimeters, true};
    p.distance2 = 0.1 + 0.2;
    p.distance2Expression = Expression{"n", units::Length::Millimeters, false};
    const Result<Json> text = parseJsonText(written(p, "Extrude7").dump());
    ASSERT_TRUE(text.ok()) << text.error();
    const std::unique_ptr<ParamFeature> feature = extrudeFromJson(*text, "Extrude7");
    EXPECT_EQ(feature->name(), "Extrude7");
    EXPECT_EQ(feature->kind(), "Extrude");
    EXPECT_EQ(extrudeParamsOf(feature->params()), p);
    EXPECT_TRUE(feature->error().empty());
    EXPECT_FALSE(feature->suppressed());

    // New-body and one-side are written and read too.
    const ExtrudeParams plain = [] {
        ExtrudeParams q = params();
        q.operation = FeatureOperation::NewBody;
        return q;
    }();
    EXPECT_EQ(extrudeParamsOf(extrudeFromJson(written(plain), "E")->params()), plain);
}

TEST(ExtrudeJson, WhatIsNotWrittenReadsAsTheDefault)
{
    ExtrudeParams p = params("symmetric");
    p.thinSide = "center";  // a solid extrusion's thin side is not kept
    p.distance2 = 4;        // nor a distance the other way it doesn't use
    const ExtrudeParams back = extrudeParamsOf(extrudeFromJson(written(p), "E")->params());
    EXPECT_EQ(back.thinSide, "inside");
    EXPECT_EQ(back.distance2, 0.0);
    EXPECT_EQ(back.extent, "symmetric");
    // A distance2 in a file is read whatever the extent.
    EXPECT_EQ(
        extrudeParamsOf(
            extrudeFromJson(
                Json::parse(R"({"sketch": "S", "distance": 1, "operation": "join", "distance2": 3})"), "E")
                ->params())
            .distance2,
        3.0);
    const ExtrudeParams minimal = extrudeParamsOf(
        extrudeFromJson(Json::parse(R"({"sketch": "S", "distance": 10, "operation": "new_body",
                                        "expressions": {"distance": {"length": true}, "thickness": "t"}})"),
                        "E")
            ->params());
    EXPECT_EQ(minimal.extent, "one_side");
    EXPECT_EQ(minimal.thickness, 0.0);
    EXPECT_FALSE(minimal.distanceExpression.has_value());
    EXPECT_FALSE(minimal.thicknessExpression.has_value());
}

TEST(ExtrudeJson, RefusalsInReadingOrder)
{
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"distance": 1, "operation": "join"})", R"(extrude E: missing "sketch")"},
        {R"({"sketch": ["S"], "distance": 1, "operation": "join"})",
         R"(extrude E: "sketch" must be a string)"},
        {R"({"sketch": "S", "distance": "1", "operation": "join"})",
         R"(extrude E: "distance" must be a number)"},
        {R"({"sketch": "S", "distance": 1, "operation": "intersect"})",
         R"(extrude E: unknown operation "intersect")"},
        {R"({"sketch": "S", "distance": 1, "operation": "Join"})", R"(extrude E: unknown operation "Join")"},
        {R"({"sketch": "S", "distance": 1, "operation": 2})", R"(extrude E: "operation" must be a string)"},
        {R"({"sketch": "S", "distance": 1})", R"(extrude E: missing "operation")"},
        {R"({"sketch": "S", "distance": 1, "operation": "join", "extent": "Symmetric"})",
         R"(extrude E: unknown extent "Symmetric")"},
        // The extent is judged before the operation.
        {R"({"sketch": "S", "distance": 1, "operation": "x", "extent": "both"})",
         R"(extrude E: unknown extent "both")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { extrudeFromJson(Json::parse(c.json), "E"); }), c.message) << c.json;
    }
    const struct {
        const char* member;
        const char* message;
    } mistyped[] = {
        {R"("thickness": "2")", R"(extrude E: "thickness" must be a number)"},
        {R"("thin_side": 1)", R"(extrude E: "thin_side" must be a string)"},
        {R"("extent": null)", R"(extrude E: "extent" must be a string)"},
        {R"("distance2": false)", R"(extrude E: "distance2" must be a number)"},
    };
    for (const auto& c : mistyped) {
        const std::string json =
            std::string(R"({"sketch": "S", "distance": 1, "operation": "join", )") + c.member + "}";
        EXPECT_EQ(readError([&] { extrudeFromJson(Json::parse(json), "E"); }), c.message) << json;
    }
}

TEST(ExtrudeJson, NumbersTheTextCannotHoldAreRefusedOnWriting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ExtrudeParams distance = params();
    distance.distance = nan;
    ExtrudeParams thickness = params();
    thickness.thickness = nan;
    ExtrudeParams distance2 = params("two_sides");
    distance2.distance2 = -inf;
    EXPECT_EQ(writeError([&] { written(distance); }), R"(extrude E: "distance" must be a finite number)");
    EXPECT_EQ(writeError([&] { written(thickness); }), R"(extrude E: "thickness" must be a finite number)");
    EXPECT_EQ(writeError([&] { written(distance2, "Extrude2"); }),
              R"(extrude Extrude2: "distance2" must be a finite number)");
    // A distance2 the extent doesn't use is not written, so it can't stop the save.
    ExtrudeParams unused = params("symmetric");
    unused.distance2 = nan;
    EXPECT_EQ(writeError([&] { written(unused); }), "(no error)");
}

/// A fillet's or chamfer's object as the document writer leaves it, its keys added.
Json writtenEdges(const std::string& kind, const EdgeFeatureParams& p, const std::string& name = "F")
{
    Json object = {{"type", kind}, {"name", name}};
    writeEdgeFeatureJson(ParamFeature(name, kind, edgeFeatureParamsJson(p, kind)), object);
    return object;
}

Json writtenShell(const ShellParams& p, const std::string& name = "S")
{
    Json object = {{"type", "Shell"}, {"name", name}};
    writeShellJson(ParamFeature(name, "Shell", shellParamsJson(p)), object);
    return object;
}

const EdgeFeatureParams kEdges{
    {"Edge(Box1.front, Box1.top)", "Fillet1.round(Edge(A, B))"}, 1.0 / 3.0, {}, true};

TEST(EdgeFeatureJson, KeysInOrderAndReadBack)
{
    EXPECT_EQ(
        writtenEdges("Fillet", kEdges).dump(),
        R"x({"type":"Fillet","name":"F","edges":["Edge(Box1.front, Box1.top)","Fillet1.round(Edge(A, B))"],)x"
        R"x("radius":0.3333333333333333})x");
    EdgeFeatureParams driven = kEdges;
    driven.size = -0.0;
    driven.sizeExpression = Expression{"r / 2", units::Length::Inches, true};
    driven.tangentChain = false;
    const Json chamfer = writtenEdges("Chamfer", driven, "Chamfer3");
    EXPECT_EQ(keys(chamfer), (Keys{"type", "name", "edges", "distance", "expressions", "tangent_chain"}));
    EXPECT_EQ(chamfer["distance"].dump(), "0.0");
    EXPECT_EQ(chamfer["expressions"].dump(), R"({"distance":{"text":"r / 2","unit":"in","length":true}})");
    EXPECT_EQ(chamfer["tangent_chain"], false);

    // Through the text and back: each kind reads its own size key, nothing else changes.
    for (const EdgeFeatureParams& p : {kEdges, driven}) {
        const Result<Json> fillet = parseJsonText(writtenEdges("Fillet", p).dump());
        ASSERT_TRUE(fillet.ok()) << fillet.error();
        const std::unique_ptr<ParamFeature> back = filletFromJson(*fillet, "Fillet7");
        EXPECT_EQ(back->name(), "Fillet7");
        EXPECT_EQ(back->kind(), "Fillet");
        EXPECT_EQ(edgeFeatureParamsOf(back->params(), "Fillet"), p);
        const std::unique_ptr<ParamFeature> bevel = chamferFromJson(writtenEdges("Chamfer", p), "C");
        EXPECT_EQ(bevel->kind(), "Chamfer");
        EXPECT_EQ(edgeFeatureParamsOf(bevel->params(), "Chamfer"), p);
        // What is read is written back as it was.
        Json again = {{"type", "Fillet"}, {"name", "F"}};
        writeEdgeFeatureJson(*back, again);
        EXPECT_EQ(again.dump(), writtenEdges("Fillet", p).dump());
    }
    // No "tangent_chain" reads as chaining on; empty edges are accepted here.
    const EdgeFeatureParams minimal = edgeFeatureParamsOf(
        filletFromJson(Json::parse(R"({"edges": [], "radius": 2})"), "F")->params(), "Fillet");
    EXPECT_TRUE(minimal.tangentChain);
    EXPECT_TRUE(minimal.edges.empty());
    EXPECT_FALSE(minimal.sizeExpression.has_value());
}

TEST(EdgeFeatureJson, RefusalsInReadingOrder)
{
    const struct {
        bool chamfer;
        const char* json;
        const char* message;
    } cases[] = {
        {false, R"({"radius": 1})", R"(fillet F: missing "edges")"},
        {false, R"({"edges": "Edge1", "radius": 1})", R"(fillet F: "edges" must be a list of names)"},
        {true, R"({"edges": ["E", 3], "distance": 1})", R"(chamfer F: names must be strings)"},
        {false, R"({"edges": ["E"]})", R"(fillet F: missing "radius")"},
        // A chamfer's size is its distance, not a radius.
        {true, R"({"edges": ["E"], "radius": 1})", R"(chamfer F: missing "distance")"},
        {false, R"({"edges": ["E"], "radius": "1"})", R"(fillet F: "radius" must be a number)"},
    };
    for (const auto& c : cases) {
        const auto read = [&] {
            if (c.chamfer) {
                chamferFromJson(Json::parse(c.json), "F");
            } else {
                filletFromJson(Json::parse(c.json), "F");
            }
        };
        EXPECT_EQ(readError(read), c.message) << c.json;
    }
    EXPECT_EQ(readError([] {
                  filletFromJson(Json::parse(R"({"edges": [], "radius": 1, "tangent_chain": "no"})"), "F");
              }),
              R"(fillet F: "tangent_chain" must be true or false)");
    EdgeFeatureParams infinite = kEdges;
    infinite.size = std::numeric_limits<double>::infinity();
    EXPECT_EQ(writeError([&] { writtenEdges("Fillet", infinite, "Fillet2"); }),
              R"(fillet Fillet2: "radius" must be a finite number)");
    infinite.size = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(writeError([&] { writtenEdges("Chamfer", infinite); }),
              R"(chamfer F: "distance" must be a finite number)");
}

TEST(ShellJson, KeysInOrderReadBackAndRefusals)
{
    ShellParams p{{"Box1.top", "Extrude1.end"}, 1.5, false, {}};
    EXPECT_EQ(writtenShell(p).dump(),
              R"({"type":"Shell","name":"S","faces":["Box1.top","Extrude1.end"],"thickness":1.5})");
    ShellParams outward = p;
    outward.outward = true;
    outward.thicknessExpression = Expression{"wall", units::Length::Millimeters, true};
    EXPECT_EQ(keys(writtenShell(outward)),
              (Keys{"type", "name", "faces", "thickness", "expressions", "outward"}));
    for (const ShellParams& q : {p, outward}) {
        const Result<Json> text = parseJsonText(writtenShell(q, "Shell2").dump());
        ASSERT_TRUE(text.ok()) << text.error();
        const std::unique_ptr<ParamFeature> read = shellFromJson(*text, "Shell2");
        EXPECT_EQ(read->kind(), "Shell");
        EXPECT_EQ(shellParamsOf(read->params()), q);
        // What is read is written back as it was.
        Json again = {{"type", "Shell"}, {"name", "Shell2"}};
        writeShellJson(*read, again);
        EXPECT_EQ(again.dump(), writtenShell(q, "Shell2").dump());
    }

    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"thickness": 1})", R"(shell S: missing "faces")"},
        {R"({"faces": ["F"], "thickness": null})", R"(shell S: "thickness" must be a number)"},
        {R"({"faces": ["F"]})", R"(shell S: missing "thickness")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readError([&] { shellFromJson(Json::parse(c.json), "S"); }), c.message) << c.json;
    }
    EXPECT_EQ(
        readError([] { shellFromJson(Json::parse(R"({"faces": [], "thickness": 1, "outward": 1})"), "S"); }),
        R"(shell S: "outward" must be true or false)");
    ShellParams bad = p;
    bad.thickness = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(writeError([&] { writtenShell(bad); }), R"(shell S: "thickness" must be a finite number)");
}

}  // namespace
}  // namespace cad
