// Combine: tools joined, cut or intersected in turn, clearances on a cut's tools (one offset, or
// sides and ends apart along an axis), and every refusal; deleting faces of a body.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <TopoDS.hxx>

#include "core/features/body_operation_kinds.h"
#include "core/features/shape_info.h"
#include "core/features/tool_clearance.h"
#include "tests/features/body_operation_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::volumeOf;

class Combine : public BodyOperationTest {
protected:
    void SetUp() override
    {
        block = addBox("Block1", 20, 20, 10, -10, -10, 0);
        addCylinder("Pin1", 2, 5, 0, 0, 5);  // a blind pin in the top half
        addBox("Cube1", 4, 4, 4, -2, -2, 3);
    }
    GeometryObject* block = nullptr;
};

TEST_F(Combine, ClearancesGrowTheToolsOfACutOnly)
{
    const double blockVolume = 4000.0;
    const struct {
        const char* label;
        Json params;
        double removed;
    } cases[] = {
        {"plain cut", {{"tools", "Pin1"}, {"operation", "cut"}}, 20.0 * std::numbers::pi},
        // 0.1 everywhere: radius 2.1, and the pin's lower end 0.1 deeper.
        {"one clearance",
         {{"tools", "Pin1"}, {"operation", "cut"}, {"clearance", 0.1}},
         2.1 * 2.1 * 5.1 * std::numbers::pi},
        // The ends square to the pin's own axis stay put.
        {"no axial",
         {{"tools", "Pin1"}, {"operation", "cut"}, {"clearance", 0.1}, {"axial_clearance", 0}},
         2.1 * 2.1 * 5.0 * std::numbers::pi},
        {"axial as text",
         {{"tools", "Pin1"}, {"operation", "cut"}, {"clearance", 0.1}, {"axial_clearance", "2"}},
         2.1 * 2.1 * 5.0 * std::numbers::pi},
        // A box has no axis of its own: Z; its top and bottom move 1, its sides 0.2.
        {"box tool",
         {{"tools", "Cube1"}, {"operation", "cut"}, {"clearance", 0.2}, {"axial_clearance", 1}},
         4.4 * 4.4 * 6.0},
        // Along X: the faces square to X move 1.
        {"axis X",
         {{"tools", "Cube1"},
          {"operation", "cut"},
          {"clearance", 0.2},
          {"axial_clearance", 1},
          {"axis", "X"}},
         6.0 * 4.4 * 4.4},
        {"join ignores clearance", {{"tools", "Pin1"}, {"clearance", 0.5}}, 0.0},
        {"intersect",
         {{"tools", "Cube1"}, {"operation", "intersect"}, {"clearance", 0.5}},
         blockVolume - 64.0},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = build("Combine", c.params, block->shape(), "Combine1");
        ASSERT_TRUE(built.ok()) << c.label << ": " << built.error();
        EXPECT_NEAR(volumeOf(built->shape), blockVolume - c.removed, 1e-4) << c.label;
    }
}

TEST_F(Combine, RefusalsLeaveTheBodyAsItWas)
{
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {{{"tools", ";;"}}, "Pick the bodies to combine with this one."},
        {Json::object(), "Pick the bodies to combine with this one."},
        {{{"tools", "Pin1; Body9"}, {"operation", "cut"}}, "There's no body named 'Body9'."},
        {{{"tools", "Pin1"}, {"operation", "Cut"}}, "Unknown operation 'Cut' (join, cut or intersect)."},
        {{{"tools", "Pin1"}, {"operation", 1}}, "a string was expected where there is a number"},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = build("Combine", c.params, block->shape());
        EXPECT_FALSE(built.ok()) << c.params.dump();
        EXPECT_EQ(built.error(), c.message);
    }
    const std::string vertex =
        "Pin1/" + document.findAs<GeometryObject>("Pin1")->shape().names.ofKind(TopAbs_VERTEX).front().first;
    for (const double clearance : {0.0, 0.1}) {
        const Result<geometry::NamedShape> built = build(
            "Combine", {{"tools", "Pin1"}, {"operation", "cut"}, {"axis", vertex}, {"clearance", clearance}},
            block->shape());
        EXPECT_EQ(built.error(), "'" + vertex + "' doesn't give a direction.");
    }
    // An axis that does not resolve matters only to a cut.
    EXPECT_TRUE(build("Combine", {{"tools", "Pin1"}, {"axis", "Nowhere/Edge1"}}, block->shape()).ok());
    EXPECT_FALSE(
        build("Combine", {{"tools", "Pin1"}, {"operation", "cut"}, {"axis", "Nowhere/Edge1"}}, block->shape())
            .ok());

    // The feature's own body as a tool would read this feature's own result.
    const Result<void> added = addFeature(*block, "Combine1", "Combine", {{"tools", "block1"}});
    EXPECT_EQ(added.error(), "Combine1: A body can't be combined with itself.");
    EXPECT_NEAR(volumeOf(block->shape().shape), 4000.0, 1e-6);
}

TEST_F(Combine, MainAxisIsTheLargestCurvedFace)
{
    EXPECT_FALSE(geometry::mainAxisDirection(block->shape().shape).has_value());
    const std::optional<gp_Dir> axis =
        geometry::mainAxisDirection(document.findAs<GeometryObject>("Pin1")->shape().shape);
    ASSERT_TRUE(axis.has_value());
    EXPECT_NEAR(std::abs(axis->Z()), 1.0, 1e-12);
    const Result<TopoDS_Shape> same = geometry::growTool(block->shape().shape, 1e-12, 0.0, gp_Dir(0, 0, 1));
    ASSERT_TRUE(same.ok());
    EXPECT_TRUE(same->IsSame(block->shape().shape));
}

class DeleteFaces : public BodyOperationTest {
protected:
    /// A 40 x 40 x 10 plate with a through hole of diameter 10 (a cut combined from a cylinder).
    GeometryObject* plateWithHole()
    {
        GeometryObject* plate = addBox("Plate1", 40, 40, 10, -20, -20, 0);
        plate->setLabel("Base plate");
        addCylinder("Drill1", 5, 20, 0, 0, -5);
        EXPECT_TRUE(
            addFeature(*plate, "Combine1", "Combine", {{"tools", "Drill1"}, {"operation", "cut"}}).ok());
        return plate;
    }
};

TEST_F(DeleteFaces, ClosesAHoleAndKeepsTheOtherNames)
{
    GeometryObject* plate = plateWithHole();
    ASSERT_NEAR(volumeOf(plate->shape().shape), 16000.0 - 250.0 * std::numbers::pi, 1e-6 * 16000.0);
    ASSERT_TRUE(hasFace(plate->shape(), "Drill1.face"));
    // The own body's label and no object part both work.
    for (const char* faces : {"Drill1.face", "base plate/Drill1.face", "Plate1 / Drill1.face"}) {
        ASSERT_TRUE(addFeature(*plate, "DeleteFace1", "DeleteFaces", {{"faces", faces}}).ok()) << faces;
        plate->setFeatures({"Combine1"});
        document.takeObject(document.objectNamed("DeleteFace1")->id());
    }
    ASSERT_TRUE(addFeature(*plate, "DeleteFace1", "DeleteFaces", {{"faces", "Base Plate/Drill1.face"}}).ok());
    EXPECT_NEAR(volumeOf(plate->shape().shape), 16000.0, 1e-6 * 16000.0);
    EXPECT_FALSE(hasFace(plate->shape(), "Drill1.face"));
    for (const char* name : {"Plate1.top", "Plate1.bottom", "Plate1.left", "Plate1.front"}) {
        EXPECT_TRUE(hasFace(plate->shape(), name)) << name;
    }
}

TEST_F(DeleteFaces, RefusesFacesItCannotFind)
{
    GeometryObject* plate = plateWithHole();
    addBox("Body2", 1, 1, 1, 50, 0, 0);
    const geometry::NamedShape before = plate->shape();
    const struct {
        Json faces;
        const char* message;
    } cases[] = {
        {";;", "Pick the faces to delete."},
        {"", "Pick the faces to delete."},
        {nullptr, "Pick the faces to delete."},
        {"Face999", "The body has no face 'Face999' now."},
        {"Plate1.top; Edge1; Nope", "The body has no face 'Edge1' now."},
        {"Body2/Plate1.top", "'Body2/Plate1.top' isn't a face of this body."},
        {"Nobody/Plate1.top", "'Nobody/Plate1.top' isn't a face of this body."},
    };
    const std::string edge = plate->shape().names.ofKind(TopAbs_EDGE).front().first;
    for (const auto& c : cases) {
        Json params = Json::object();
        if (!c.faces.is_null()) {
            std::string text = c.faces.get<std::string>();
            if (const auto at = text.find("Edge1"); at != std::string::npos) text.replace(at, 5, edge);
            params["faces"] = text;
        }
        const Result<void> added = addFeature(*plate, "DeleteFace1", "DeleteFaces", params);
        std::string message = c.message;
        if (const auto at = message.find("Edge1"); at != std::string::npos) message.replace(at, 5, edge);
        EXPECT_EQ(added.error(), "DeleteFace1: " + message);
        EXPECT_NEAR(volumeOf(plate->shape().shape), volumeOf(before.shape), 1e-9);
        plate->setFeatures({"Combine1"});
        document.takeObject(document.objectNamed("DeleteFace1")->id());
    }
}

}  // namespace
}  // namespace cad::testing
