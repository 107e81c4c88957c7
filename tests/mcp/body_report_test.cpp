// get_body and list_materials through the request handler: named elements with their geometry
// that other tools accept as they are written, masses from a material picked out of the list,
// paging of large element lists, document units, and refusals. No call changes the document.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/features/measurement.h"
#include "tests/mcp/reading_fixture.h"

namespace cad::test {
namespace {

class BodyReport : public ReadingFixture {
protected:
    /// The one body of a get_body answer.
    Json body(const Json& arguments)
    {
        const Json answer = read("get_body", arguments);
        EXPECT_EQ(answer["bodies"].size(), 1u) << answer.dump();
        return answer["bodies"].empty() ? Json() : answer["bodies"][0];
    }

    static const Json* named(const Json& list, const std::string& name)
    {
        for (const Json& item : list) {
            if (item["name"] == name || item.value("id", "") == name) {
                return &item;
            }
        }
        return nullptr;
    }
};

const double kPlateVolume = 4000.0 - 125.0 * std::numbers::pi;

TEST_F(BodyReport, ListsThePlateWithItsHoleAndHistory)
{
    makePlate();
    const Json plate = body({{"body", "Body1"}});
    EXPECT_EQ(plate["name"], "Body1");
    EXPECT_TRUE(plate["visible"].get<bool>());
    EXPECT_FALSE(plate.contains("error"));
    EXPECT_FALSE(plate.contains("material"));
    EXPECT_FALSE(plate.contains("mass"));
    EXPECT_NEAR(plate["volume"].get<double>(), kPlateVolume, 1e-6);
    EXPECT_NEAR(plate["area"].get<double>(), 2 * kPlateVolume / 5 + 120 * 5 + 10 * std::numbers::pi * 5,
                1e-6);
    EXPECT_EQ(plate["centerOfMass"], Json::array({20.0, 10.0, 2.5}));
    EXPECT_EQ(plate["box"], Json::parse(R"({"min":[0.0,0.0,0.0],"max":[40.0,20.0,5.0]})"));
    EXPECT_EQ(plate["features"], Json::parse(R"([{"name":"Extrude1","type":"Extrude","suppressed":false,
                                                  "rolledBack":false}])"));
    EXPECT_EQ(plate["counts"], Json::parse(R"({"solids":1,"faces":7,"edges":15,"vertices":10})"));
    EXPECT_EQ(plate["offset"], 0);
    EXPECT_FALSE(plate["more"].get<bool>());

    const Json* hole = named(plate["faces"], "Extrude1.side.Circle1");
    ASSERT_NE(hole, nullptr) << plate["faces"].dump();
    EXPECT_EQ((*hole)["kind"], "Face");
    EXPECT_EQ((*hole)["geometry"], "Cylinder");
    EXPECT_EQ((*hole)["radius"], 5.0);
    EXPECT_TRUE((*hole)["wholeCircle"].get<bool>());
    EXPECT_EQ((*hole)["center"][0], 20.0);
    EXPECT_EQ((*hole)["center"][1], 10.0);
    EXPECT_EQ(std::abs((*hole)["axis"]["direction"][2].get<double>()), 1.0);
    EXPECT_NEAR((*hole)["area"].get<double>(), 50 * std::numbers::pi, 1e-6);

    const Json* top = named(plate["faces"], "Extrude1.end");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ((*top)["plane"], Json::parse(R"({"origin":[20.0,10.0,5.0],"normal":[0.0,0.0,1.0]})"));
    const Json* rim = named(plate["edges"], "Edge(Extrude1.end, Extrude1.side.Circle1)");
    ASSERT_NE(rim, nullptr) << plate["edges"].dump();
    EXPECT_EQ((*rim)["geometry"], "Circle");
    EXPECT_NEAR((*rim)["length"].get<double>(), 10 * std::numbers::pi, 1e-9);
    const Json* corner = named(plate["vertices"],
                               "Vertex(Extrude1.end, Extrude1.side.Rectangle1.bottom, "
                               "Extrude1.side.Rectangle1.right)");
    ASSERT_NE(corner, nullptr) << plate["vertices"].dump();
    EXPECT_EQ((*corner)["position"], Json::array({40.0, 0.0, 5.0}));
}

// Every name, pasted after "Body1/", finds exactly the element listed at its place, which is
// also the element that "Body1.faceN" and the like count to.
TEST_F(BodyReport, EveryListedNameIsAReferenceToThatElement)
{
    makePlate();
    const Json plate = body({{"body", "Body1"}});
    const auto* shape = dynamic_cast<const GeometryObject*>(host.document().objectNamed("Body1"));
    ASSERT_NE(shape, nullptr);
    const struct {
        const char* list;
        TopAbs_ShapeEnum type;
    } kinds[] = {{"faces", TopAbs_FACE}, {"edges", TopAbs_EDGE}, {"vertices", TopAbs_VERTEX}};
    for (const auto& kind : kinds) {
        const Json& list = plate[kind.list];
        ASSERT_EQ(static_cast<std::int64_t>(list.size()), plate["counts"][kind.list].get<std::int64_t>());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string name = list[i]["name"];
            SCOPED_TRACE(name);
            const Result<ResolvedReference> resolved = resolveReference(host.document(), "Body1/" + name);
            ASSERT_TRUE(resolved.ok()) << resolved.error();
            EXPECT_TRUE(resolved->shape.IsSame(
                geometry::subShapeAt(shape->shape().shape, kind.type, static_cast<std::int32_t>(i + 1))));
        }
    }

    // A face name copied from the answer carries a new sketch; an edge name measures.
    const std::string end = named(plate["faces"], "Extrude1.end")->at("name");
    edit("create_sketch", {{"on", "Body1/" + end}});
    const std::string rim = named(plate["edges"], "Edge(Extrude1.end, Extrude1.side.Circle1)")->at("name");
    const Json measured = read("measure", {{"first", "Body1/" + rim}});
    EXPECT_EQ(measured["first"]["radius"], 5.0);
}

TEST_F(BodyReport, MaterialFromTheListGivesTheMassAndLook)
{
    makePlate();
    const Json list = read("list_materials");
    const Json* steel = named(list["materials"], "steel_1018");
    ASSERT_NE(steel, nullptr);
    edit("set_material", {{"objects", "Body1"}, {"material", (*steel)["id"]}});
    edit("set_appearance", {{"targets", "Body1/Extrude1.end"}, {"appearance", "#ff0000"}});

    const Json plate = body({{"body", "Body1"}, {"elements", "faces"}});
    EXPECT_EQ(plate["material"],
              Json::parse(R"j({"id":"steel_1018","name":"Steel 1018 (Mild)","density":7870.0})j"));
    EXPECT_NEAR(plate["mass"].get<double>(), (*steel)["density"].get<double>() * kPlateVolume * 1e-9, 1e-12);
    EXPECT_EQ(plate["appearance"]["key"], (*steel)["appearance"]);
    EXPECT_EQ(plate["appearance"]["finish"], "satin");
    EXPECT_EQ(named(plate["faces"], "Extrude1.end")->at("appearance"), "#ff0000");
    EXPECT_FALSE(named(plate["faces"], "Extrude1.start")->contains("appearance"));
}

// Mass properties are kept between calls only while the body keeps its shape; the material is
// looked up on every call.
TEST_F(BodyReport, MassFollowsEveryChangeOfShapeAndMaterial)
{
    makePlate();
    Json plate = body({{"body", "Body1"}, {"elements", "none"}});
    EXPECT_NEAR(plate["volume"].get<double>(), kPlateVolume, 1e-6);
    EXPECT_FALSE(plate.contains("mass"));

    edit("set_material", {{"objects", "Body1"}, {"material", "abs"}});
    plate = body({{"body", "Body1"}, {"elements", "none"}});
    EXPECT_NEAR(plate["mass"].get<double>(), 1050 * kPlateVolume * 1e-9, 1e-12);

    edit("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}});
    plate = body({{"body", "Body1"}, {"elements", "none"}});
    EXPECT_NEAR(plate["volume"].get<double>(), 4000.0, 1e-6);
    EXPECT_NEAR(plate["mass"].get<double>(), 1050 * 4000.0 * 1e-9, 1e-12);
    EXPECT_EQ(plate["counts"]["faces"], 6);

    host.document().setDefaultMaterial("steel_1018");
    edit("undo", {});  // the hole comes back
    edit("undo", {});  // and the body takes the document's material
    plate = body({{"body", "Body1"}, {"elements", "none"}});
    EXPECT_NEAR(plate["volume"].get<double>(), kPlateVolume, 1e-6);
    EXPECT_EQ(plate["material"]["id"], "steel_1018");
    EXPECT_NEAR(plate["mass"].get<double>(), 7870 * kPlateVolume * 1e-9, 1e-12);
}

TEST_F(BodyReport, ListsArePagedAndChosen)
{
    makePlate();
    const Json all = body({{"body", "Body1"}, {"limit", 100}});
    const struct {
        Json arguments;
        std::int64_t begin;
        std::int64_t end;  // of the faces list; edges and vertices are cut the same way
        bool more;
    } pages[] = {
        {{{"offset", 0}, {"limit", 2}}, 0, 2, true},
        {{{"offset", 5}, {"limit", 2.0}}, 5, 7, true},  // the edges and vertices go on
        {{{"offset", 6}, {"limit", 10}}, 6, 7, false},
        {{{"offset", 10}, {"limit", 10}}, 7, 7, false},
        {{{"offset", 2147483647}}, 7, 7, false},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.arguments.dump());
        Json arguments = page.arguments;
        arguments["body"] = "Body1";
        const Json cut = body(arguments);
        EXPECT_EQ(cut["more"].get<bool>(), page.more);
        EXPECT_EQ(cut["counts"], all["counts"]);
        const Json expected(all["faces"].begin() + page.begin, all["faces"].begin() + page.end);
        EXPECT_EQ(cut["faces"], expected);
        const std::int64_t offset = page.arguments.value("offset", 0);
        const std::int64_t limit = static_cast<std::int64_t>(page.arguments.value("limit", 500.0));
        for (const char* list : {"edges", "vertices"}) {
            const auto size = static_cast<std::int64_t>(all[list].size());
            const std::int64_t begin = std::min(offset, size);
            EXPECT_EQ(cut[list],
                      Json(all[list].begin() + begin, all[list].begin() + std::min(size, begin + limit)));
        }
    }

    const Json edgesOnly = body({{"body", "Body1"}, {"elements", "edges"}});
    EXPECT_TRUE(edgesOnly.contains("edges"));
    EXPECT_FALSE(edgesOnly.contains("faces") || edgesOnly.contains("vertices"));
    const Json bare = body({{"body", "Body1"}, {"elements", "none"}});
    EXPECT_FALSE(bare.contains("faces") || bare.contains("offset") || bare.contains("more"));
    EXPECT_EQ(bare["counts"], all["counts"]);
}

TEST_F(BodyReport, EveryBodyInDocumentOrderWithoutElementsUnlessAsked)
{
    edit("test_add_box", {{"size_x", 10}});
    makePlate();
    edit("test_add_box", {{"size_x", 20}});
    const Json answer = read("get_body");
    ASSERT_EQ(answer["bodies"].size(), 3u);
    EXPECT_EQ(answer["bodies"][0]["name"], "Box1");
    EXPECT_EQ(answer["bodies"][1]["name"], "Body1");
    EXPECT_EQ(answer["bodies"][2]["name"], "Box2");
    for (const Json& each : answer["bodies"]) {
        EXPECT_FALSE(each.contains("faces")) << each.dump();
    }
    const Json faces = read("get_body", {{"elements", "faces"}, {"limit", 1}});
    for (const Json& each : faces["bodies"]) {
        EXPECT_EQ(each["faces"].size(), 1u);
        EXPECT_TRUE(each["more"].get<bool>());
    }
    EXPECT_EQ(read("get_body", {{"body", "body1"}})["bodies"][0]["name"], "Body1");  // any letter case
}

TEST_F(BodyReport, NumbersAreMillimetresWhateverTheDisplayUnitAndLocale)
{
    makePlate();
    host.document().setLengthUnit(units::Length::Centimeters);
    // A comma-decimal locale, as Qt sets it, must not leak into the answer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const Json answer = read("get_body", {{"body", "Body1"}});
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(answer["units"], "mm");
    EXPECT_EQ(answer["displayUnit"], "cm");
    EXPECT_FALSE(answer.contains("unit"));
    const Json& plate = answer["bodies"][0];
    EXPECT_NEAR(plate["volume"].get<double>(), kPlateVolume, 1e-6);
    EXPECT_EQ(plate["centerOfMass"], Json::array({20.0, 10.0, 2.5}));
    const Json* hole = named(plate["faces"], "Extrude1.side.Circle1");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ((*hole)["radius"], 5.0);
    EXPECT_NEAR((*hole)["area"].get<double>(), 50 * std::numbers::pi, 1e-9);
}

TEST_F(BodyReport, AFailingFeatureIsTheBodysError)
{
    edit("create_sketch", {{"plane", "XY"}});
    edit("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 5}});
    edit("extrude", {{"sketch", "Sketch1"}, {"distance", 5}});
    edit("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}});
    const Json broken = body({{"body", "Body1"}});
    const std::string why = broken["features"][0]["error"];
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(broken["error"], "Extrude1: " + why);
    EXPECT_EQ(broken["volume"], 0.0);
    EXPECT_EQ(broken["counts"]["faces"], 0);
    EXPECT_TRUE(broken["faces"].empty());
}

TEST_F(BodyReport, BadArgumentsAreRefused)
{
    makePlate();
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"body", "Body7"}}, "get_body: No object named 'Body7' exists."},
        {{{"body", "Sketch1"}}, "get_body: 'Sketch1' is a Sketch, not a body."},
        {{{"body", 7}}, "get_body: 'body' must be a text."},
        {{{"body", std::string(300, 'x')}},
         "get_body: No object named '" + std::string(120, 'x') + "...' exists."},
        {{{"limit", 1e12}}, "get_body: 'limit' must be a whole number from 1 to 100000."},
        {{{"limit", 0}}, "get_body: 'limit' must be a whole number from 1 to 100000."},
        {{{"limit", 2.5}}, "get_body: 'limit' must be a whole number from 1 to 100000."},
        {{{"limit", "10"}}, "get_body: 'limit' must be a whole number from 1 to 100000."},
        {{{"offset", -1}}, "get_body: 'offset' must be a whole number from 0 to 2147483647."},
        {{{"offset", 1e300}}, "get_body: 'offset' must be a whole number from 0 to 2147483647."},
        {{{"elements", "solids"}}, "get_body: 'elements' must be one of all, faces, edges, vertices, none."},
        {{{"elements", true}}, "get_body: 'elements' must be a text."},
        {{{"colour", "red"}},
         "get_body: unknown argument 'colour'. Expected one of: body, elements, offset, limit."},
    };
    for (const auto& c : cases) {
        refused("get_body", c.arguments, c.message);
    }
    refused("list_materials", {{"group", "Metal"}},
            "list_materials: takes no arguments, but was given 'group'.");
}

TEST_F(BodyReport, MaterialListHoldsBothCataloguesWithTheirKnownValues)
{
    const Json list = read("list_materials");
    ASSERT_EQ(list["materials"].size(), 44u);
    ASSERT_EQ(list["appearances"].size(), 70u);
    EXPECT_EQ(list["materials"][0], Json::parse(R"({"id":"aluminum_6061","name":"Aluminum 6061-T6",
        "group":"Metal","density":2700.0,"appearance":"aluminum_satin","youngsModulus":68.9,
        "yieldStrength":276.0,"tensileStrength":310.0,"kFactor":0.45})"));
    // Values the catalogue does not give are left out, not written as 0.
    const Json* toolSteel = named(list["materials"], "tool_steel_o1");
    ASSERT_NE(toolSteel, nullptr);
    EXPECT_FALSE(toolSteel->contains("yieldStrength") || toolSteel->contains("tensileStrength"));
    EXPECT_EQ((*toolSteel)["kFactor"], 0.46);
    const Json* plywood = named(list["materials"], "plywood_birch");
    EXPECT_FALSE(plywood->contains("youngsModulus") || plywood->contains("kFactor"));
    const Json* castIron = named(list["materials"], "cast_iron_gray");
    EXPECT_FALSE(castIron->contains("kFactor"));
    int withKFactor = 0;
    for (const Json& material : list["materials"]) {
        withKFactor += material.contains("kFactor") ? 1 : 0;
    }
    EXPECT_EQ(withKFactor, 19);

    EXPECT_EQ(list["appearances"][0], Json::parse(R"({"key":"aluminum_satin","name":"Aluminum, Satin",
        "group":"Metal","color":"#ccd1d9","finish":"satin","opacity":1.0})"));
    EXPECT_EQ(list["appearances"][52]["key"], "acrylic_clear");
    EXPECT_EQ(list["appearances"][52]["opacity"], 0.3);
    EXPECT_EQ(list["appearances"][52]["finish"], "glass");
}

}  // namespace
}  // namespace cad::test
