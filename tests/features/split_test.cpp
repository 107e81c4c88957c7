// Splits: the tool from its reference and grown across the body or past its edges, the pieces
// and their face names, which piece a split keeps, pieces of a split made into bodies, the point
// readers and the piece listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include "core/features/body_operation_kinds.h"
#include "core/features/shape_info.h"
#include "core/features/split_body.h"
#include "tests/features/body_operation_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::volumeOf;

TEST(SplitPoints, ReadersSkipWhatTheyCannotRead)
{
    const Json params = {{"a", "1,2,3"}, {"b", " -1.5e1 ; +2 ;3 trailing"}, {"c", "1,2"},      {"d", "x,1,2"},
                         {"e", 5},       {"f", "1 2 3; 4,5; a,b,c;7,8,9;"}, {"g", "1e999,0,0"}};
    const auto same = [](const std::optional<gp_Pnt>& p, double x, double y, double z) {
        return p.has_value() && p->Distance(gp_Pnt(x, y, z)) < 1e-12;
    };
    EXPECT_TRUE(same(jsonPoint(params, "a"), 1, 2, 3));
    EXPECT_TRUE(same(jsonPoint(params, "b"), -15, 2, 3));
    for (const char* key : {"c", "d", "e", "g", "absent"}) {
        EXPECT_FALSE(jsonPoint(params, key).has_value()) << key;
    }
    const std::vector<gp_Pnt> list = jsonPointList(params, "f");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(same(list[0], 1, 2, 3));
    EXPECT_TRUE(same(list[1], 7, 8, 9));
    EXPECT_TRUE(jsonPointList(params, "e").empty());
    EXPECT_EQ(jsonPointList(params, "a").size(), 1u);
}

class Split : public BodyOperationTest {
protected:
    void SetUp() override { block = addBox("Block1", 10, 10, 20, 0, 0, -5); }

    Result<geometry::NamedShape> split(const Json& params)
    {
        return build("SplitBody", params, block->shape(), "Split1");
    }

    GeometryObject* block = nullptr;
};

TEST_F(Split, KeepsTheLargestThePieceNearKeepOrThePiecesAtTheFirstPlace)
{
    addBox("Cutter1", 10, 10, 1, 0, 0, -1);  // its top face just covers the block at z = 0
    const struct {
        const char* label;
        Json params;
        double volume;
    } cases[] = {
        {"largest", {{"tool", "XY"}}, 1500.0},
        {"keep", {{"tool", "xy"}, {"keep", "5;5;-3"}}, 500.0},
        {"one place is not used", {{"tool", "XY"}, {"pieces", "5,5,-3"}}, 1500.0},
        {"first place", {{"tool", "XY"}, {"pieces", "5,5,-3; 5,5,10"}, {"keep", "5,5,10"}}, 500.0},
        {"grown 0.5 past a face", {{"tool", "Cutter1/Cutter1.top"}, {"extend_by", 0.5}}, 1500.0},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = split(c.params);
        ASSERT_TRUE(built.ok()) << c.label << ": " << built.error();
        EXPECT_NEAR(volumeOf(built->shape), c.volume, 1e-6) << c.label;
        EXPECT_TRUE(hasFace(*built, "Split1.split")) << c.label;
        EXPECT_TRUE(hasFace(*built, "Block1.left")) << c.label;
    }
}

TEST_F(Split, ToolsAndTheirMessages)
{
    addBox("Far1", 10, 10, 10, 0, 0, 100);
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {Json::object(), "Pick what splits the body: a plane or a face."},
        {{{"tool", "Block1/Edge1"}}, ""},
        {{{"tool", "Z"}}, "'Z' isn't a plane or a face."},
        {{{"tool", "Far1/Far1.top"}}, "The tool doesn't cut the body in two."},
        {{{"tool", "XY"}, {"extend", false}}, "The tool doesn't cut the body in two."},
        {{{"tool", "XY"}, {"pieces", "100,100,100; 5,5,5"}},
         "No piece of the split is where this one should be."},
        {{{"tool", "Nothing1"}}, nullptr},
    };
    const std::string edge = block->shape().names.ofKind(TopAbs_EDGE).front().first;
    for (const auto& c : cases) {
        Json params = c.params;
        std::string message = c.message == nullptr ? "" : c.message;
        if (params.contains("tool") && params["tool"] == "Block1/Edge1") {
            params["tool"] = "Block1/" + edge;
            message = "'Block1/" + edge + "' isn't a plane or a face.";
        }
        const Result<geometry::NamedShape> built = split(params);
        EXPECT_FALSE(built.ok()) << params.dump();
        if (c.message != nullptr) {
            EXPECT_EQ(built.error(), message);
        }
    }
    EXPECT_EQ(geometry::splitBody({}, block->shape().shape, true, "S", 0).error(),
              "There's no body to split.");
    EXPECT_EQ(geometry::splitBody(block->shape(), {}, true, "S", 0).error(),
              "There's nothing to split it with.");
}

TEST_F(Split, GrownToolsReachAcrossTheBody)
{
    const Result<TopoDS_Shape> square = resolveSplitTool(document, {{"tool", "XY"}});
    ASSERT_TRUE(square.ok());
    geometry::BoundingBox bounds = geometry::boundingBox(*square);
    EXPECT_NEAR(bounds.xmin, -1.0, 1e-9);
    EXPECT_NEAR(bounds.ymax, 1.0, 1e-9);

    // Grown all the way: a square of half-size 2 x diagonal + 10 about the face's centre.
    const TopoDS_Shape grown = geometry::enlargeFace(*square, block->shape().shape);
    bounds = geometry::boundingBox(grown);
    const double half = 2.0 * std::sqrt(11.0 * 11.0 + 11.0 * 11.0 + 20.0 * 20.0) + 10.0;
    EXPECT_NEAR(bounds.xmax, half, 0.1);
    EXPECT_NEAR(bounds.xmin, -half, 0.1);

    const TopoDS_Shape extended = geometry::extendFace(*square, 5.0);
    bounds = geometry::boundingBox(extended);
    EXPECT_NEAR(bounds.xmin, -6.0, 1e-9);
    EXPECT_NEAR(bounds.ymax, 6.0, 1e-9);

    // A cylindrical face grows round by 5 / radius and never past one turn.
    addCylinder("Pin1", 2, 10);
    const TopoDS_Shape side = document.findAs<GeometryObject>("Pin1")->shape().names.element("Pin1.face");
    ASSERT_FALSE(side.IsNull());
    const double area = geometry::shapeKind(geometry::extendFace(side, 1.0)).measure;
    EXPECT_NEAR(area, 2.0 * std::numbers::pi * 2.0 * 12.0, 1e-6);
    EXPECT_TRUE(geometry::extendFace(block->shape().shape, 1.0).IsSame(block->shape().shape));
}

TEST_F(Split, AUShapeCutTwiceGivesThreePieces)
{
    // A U: two posts on a bar, cut across both posts by z = 8.
    GeometryObject* u = addBox("U1", 30, 10, 5, 0, 0, 0);
    const TopoDS_Shape posts = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 5), 5, 10, 10).Shape(),
                                                BRepPrimAPI_MakeBox(gp_Pnt(25, 0, 5), 5, 10, 10).Shape())
                                   .Shape();
    addBody("Posts1", posts);
    ASSERT_TRUE(addFeature(*u, "Combine1", "Combine", {{"tools", "Posts1"}}).ok());
    ASSERT_NEAR(volumeOf(u->shape().shape), 1500.0 + 1000.0, 1e-6);

    const geometry::NamedShape plane{
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 8), gp_Dir(0, 0, 1)), -100, 100, -100, 100).Face(), {}};
    const Result<std::vector<geometry::NamedShape>> pieces =
        geometry::splitBody(u->shape(), plane.shape, false, "Cut1", 0.0);
    ASSERT_TRUE(pieces.ok()) << pieces.error();
    ASSERT_EQ(pieces->size(), 3u);
    // The two post tops are nearest the first place and are joined.
    const std::vector<gp_Pnt> places = {gp_Pnt(15, 5, 20), gp_Pnt(15, 5, 0)};
    const Result<geometry::NamedShape> tops = choosePieces(*pieces, places, 0, std::nullopt);
    ASSERT_TRUE(tops.ok()) << tops.error();
    EXPECT_NEAR(volumeOf(tops->shape), 2 * 5 * 10 * 7, 1e-6);
    const Result<geometry::NamedShape> rest = choosePieces(*pieces, places, 1, std::nullopt);
    ASSERT_TRUE(rest.ok());
    EXPECT_NEAR(volumeOf(rest->shape), 2500.0 - 700.0, 1e-6);
    // A face cut in two gives its name to both parts.
    for (const char* name : {"U1.left", "Posts1.right"}) {
        EXPECT_TRUE(hasFace(*rest, name)) << name;
        EXPECT_TRUE(hasFace(*tops, name)) << name;
    }
    EXPECT_TRUE(hasFace(*tops, "Cut1.split[2]"));
}

TEST_F(Split, PiecesOfASplitBecomeBodiesAndAreListed)
{
    ASSERT_TRUE(
        addFeature(*block, "Split1", "SplitBody", {{"tool", "XY"}, {"pieces", "5,5,5; 5,5,-2.5"}}).ok());
    EXPECT_NEAR(volumeOf(block->shape().shape), 1500.0, 1e-6);

    const struct {
        Json params;
        double volume;
    } pieces[] = {
        {{{"source", "split1"}, {"at", "5,5,-4"}}, 500.0},
        {{{"source", "Split1"}, {"at", "5,5,20"}}, 1500.0},
        {{{"source", "Split1"}}, 1500.0},
    };
    for (const auto& piece : pieces) {
        const Result<geometry::NamedShape> built = build("SplitPiece", piece.params, {}, "Piece1");
        ASSERT_TRUE(built.ok()) << built.error();
        EXPECT_NEAR(volumeOf(built->shape), piece.volume, 1e-6) << piece.params.dump();
        EXPECT_TRUE(hasFace(*built, "Split1.split"));
    }
    EXPECT_EQ(build("SplitPiece", {{"source", "Block1"}}).error(), "There's no split named 'Block1'.");
    EXPECT_EQ(build("SplitPiece", Json::object()).error(), "There's no split named ''.");
    document.addObject(std::make_unique<ParamFeature>("Split9", "SplitBody", Json{{"tool", "XY"}}));
    EXPECT_EQ(build("SplitPiece", {{"source", "Split9"}}).error(), "Split9 hasn't been worked out yet.");

    GeometryObject* other = addBox("Block2", 10, 10, 10, 0, 0, -2);
    const Result<std::vector<PieceInfo>> listed = splitPieces(document, {{"tool", "XY"}}, other->shape());
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_NEAR((*listed)[0].volume, 800.0, 1e-6);
    EXPECT_NEAR((*listed)[1].volume, 200.0, 1e-6);
    EXPECT_NEAR((*listed)[1].centre.Z(), -1.0, 1e-9);
    EXPECT_FALSE(splitPieces(document, {{"tool", 3}}, other->shape()).ok());
}

}  // namespace
}  // namespace cad::testing
