// The body operation rows of the kind registry and what their parameters refer to; face names
// carried through a kernel history; mirrored bodies and their references; frozen shapes read
// from B-rep text, including texts that are broken, cut short or claim huge tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <BRepTools.hxx>
#include <TopoDS_Face.hxx>

#include "core/features/body_operation_kinds.h"
#include "core/features/brep_text.h"
#include "core/features/mirror_frozen.h"
#include "core/features/remove_faces.h"
#include "core/features/shape_info.h"
#include "tests/features/body_operation_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::volumeOf;

std::string brepText(const TopoDS_Shape& shape)
{
    std::ostringstream out;
    BRepTools::Write(shape, out);
    return out.str();
}

TEST(BodyOperationKinds, RegistryHoldsTheSevenRowsInOrder)
{
    const std::vector<ParamFeatureKind>& kinds = paramFeatureKinds();
    ASSERT_GE(kinds.size(), 7u);
    const struct {
        const char* type;
        const char* label;
        FeatureKindInputs inputs;
        FeatureKindBuild build;
        bool combineByOperation;
    } expected[] = {
        {"SplitBody", "Split", splitBodyDependencies, buildSplitBody, false},
        {"SplitPiece", "Piece", splitPieceDependencies, buildSplitPiece, true},
        {"Combine", "Combine", combineDependencies, buildCombine, false},
        {"DeleteFaces", "DeleteFace", nullptr, buildDeleteFaces, false},
        {"Frozen", "Frozen", nullptr, buildFrozen, false},
        {"FrozenBody", "Frozen", nullptr, buildFrozen, true},
        {"MirrorBody", "Mirror", mirrorBodyDependencies, buildMirrorBody, true},
    };
    // They follow the other registrars' rows, in their own order.
    const std::size_t first = static_cast<std::size_t>(findFeatureKind("SplitBody") - kinds.data());
    ASSERT_LE(first + std::size(expected), kinds.size());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ParamFeatureKind& kind = kinds[first + i];
        EXPECT_EQ(kind.type, expected[i].type);
        EXPECT_EQ(kind.label, expected[i].label);
        EXPECT_EQ(kind.dependencies, expected[i].inputs) << kind.type;
        EXPECT_EQ(kind.build, expected[i].build) << kind.type;
        EXPECT_EQ(kind.combineByOperation, expected[i].combineByOperation) << kind.type;
        EXPECT_EQ(findFeatureKind(expected[i].type), &kind);
    }
    EXPECT_EQ(findFeatureKind("Split"), nullptr);
    EXPECT_EQ(findFeatureKind("Piece"), nullptr);
}

TEST(BodyOperationKinds, DependenciesNameTheObjectsReferredTo)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(splitBodyDependencies({{"tool", "  xyplane "}}), Names{});
    EXPECT_EQ(splitBodyDependencies({{"tool", " Body2@Extrude1/Face3"}}), Names{"Body2"});
    EXPECT_EQ(splitBodyDependencies({{"tool", ""}}), Names{});
    EXPECT_EQ(splitPieceDependencies({{"source", "Split1"}, {"source_body", "Box1"}}),
              (Names{"Split1", "Box1"}));
    EXPECT_EQ(splitPieceDependencies({{"source_body", "Box1"}}), Names{"Box1"});
    EXPECT_EQ(combineDependencies({{"tools", "Body1; Body2"}, {"axis", "Body3/Edge5"}}),
              (Names{"Body1", "Body2", "Body3"}));
    EXPECT_EQ(combineDependencies({{"tools", Json::array({"Body1", "Body2"})}, {"axis", "Z"}}),
              (Names{"Body1", "Body2"}));
    EXPECT_EQ(mirrorBodyDependencies({{"source", "Body1"}, {"plane", "Body1/Box1.top"}}), Names{"Body1"});
    EXPECT_EQ(mirrorBodyDependencies({{"source", "Component1:1"}, {"plane", "YZ"}}), Names{"Component1:1"});
    EXPECT_EQ(ParamFeature("DeleteFace1", "DeleteFaces", {{"faces", "Body2/Face1"}}).inputs(), Names{});
}

class BodyOperationNames : public BodyOperationTest {};

TEST_F(BodyOperationNames, NamesFollowTheSameFacesWithoutAHistory)
{
    const GeometryObject* box = addBox("Box1", 10, 10, 10);
    // The box's own faces keep their names; a face the old shape doesn't hold takes the base name.
    const geometry::NamedShape kept =
        geometry::nameThroughHistory(box->shape(), box->shape().shape, nullptr, "New1.face");
    EXPECT_EQ(faceNames(kept), faceNames(box->shape()));

    const geometry::NamedShape other = addBox("Box2", 5, 5, 5)->shape();
    const geometry::NamedShape renamed =
        geometry::nameThroughHistory(box->shape(), other.shape, nullptr, "New1");
    EXPECT_EQ(faceNames(renamed),
              (std::vector<std::string>{"New1", "New1[2]", "New1[3]", "New1[4]", "New1[5]", "New1[6]"}));
}

class MirrorBody : public BodyOperationTest {};

TEST_F(MirrorBody, MirrorsAcrossPlanesAndFlatFacesWithTheSourceNames)
{
    GeometryObject* box = addBox("Box1", 10, 20, 30, 5, 0, 0);
    addCylinder("Pin1", 2, 10, 0, 0, 40);
    addBox("Wall1", 2, 2, 2, 40, 0, 0);

    Result<geometry::NamedShape> mirrored =
        build("MirrorBody", {{"source", "Box1"}, {"plane", "YZ"}}, {}, "Mirror1");
    ASSERT_TRUE(mirrored.ok()) << mirrored.error();
    geometry::BoundingBox bounds = geometry::boundingBox(mirrored->shape);
    EXPECT_NEAR(bounds.xmin, -15.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, -5.0, 1e-9);
    EXPECT_NEAR(volumeOf(mirrored->shape), 6000.0, 1e-6);
    EXPECT_TRUE(hasFace(*mirrored, "Mirror1.Box1.left"));
    EXPECT_TRUE(geometry::isValidShape(mirrored->shape));

    // Across the right face of another body (x = 42); new body, then joined to Box1's.
    mirrored = build("MirrorBody", {{"source", "box1"}, {"plane", "Wall1/Wall1.right"}}, {}, "Mirror2");
    ASSERT_TRUE(mirrored.ok()) << mirrored.error();
    bounds = geometry::boundingBox(mirrored->shape);
    EXPECT_NEAR(bounds.xmin, 69.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, 79.0, 1e-9);
    mirrored =
        build("MirrorBody", {{"source", "Box1"}, {"plane", "XZ"}, {"operation", "join"}}, box->shape());
    ASSERT_TRUE(mirrored.ok()) << mirrored.error();
    EXPECT_NEAR(volumeOf(mirrored->shape), 12000.0, 1e-6);

    // A face, a curve or a point would make a body without volume.
    mirrored = build("MirrorBody", {{"source", "Box1/Box1.top"}, {"plane", "XY"}}, {}, "Mirror3");
    EXPECT_EQ(mirrored.error(), "'Box1/Box1.top' has no solid to mirror.");

    const struct {
        Json params;
        const char* message;
    } refusals[] = {
        {{{"source", ""}, {"plane", ""}}, "Pick the body to mirror."},
        {{{"source", "Box1"}}, "Pick the mirror plane."},
        {{{"source", "Box1"}, {"plane", "Pin1/Pin1.face"}}, "'Pin1/Pin1.face' isn't a plane or flat face."},
        {{{"source", "Box1"}, {"plane", "Z"}}, "'Z' isn't a plane or flat face."},
        {{{"source", "Box1"}, {"plane", "Pin1"}}, "'Pin1' isn't a plane or flat face."},
        {{{"source", "XY"}, {"plane", "YZ"}}, "'XY' has no shape to mirror."},
    };
    for (const auto& refusal : refusals) {
        const Result<geometry::NamedShape> refused = build("MirrorBody", refusal.params);
        EXPECT_FALSE(refused.ok()) << refusal.params.dump();
        EXPECT_EQ(refused.error(), refusal.message);
    }
    EXPECT_FALSE(build("MirrorBody", {{"source", "Nobody"}, {"plane", "YZ"}}).ok());
    EXPECT_EQ(geometry::mirrorShape({}, gp_Ax2(), "Mirror1").error(), "There's nothing to mirror.");
}

class FrozenShape : public BodyOperationTest {};

TEST_F(FrozenShape, StepAndBodyGiveTheSameShapeOnlyTheBodyIsCombined)
{
    const std::string brep = brepText(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    GeometryObject* box = addBox("Box1", 5, 5, 5, 0, 0, -2);

    const Result<geometry::NamedShape> step =
        build("Frozen", {{"brep", brep}, {"note", "from a file"}}, box->shape(), "Frozen1");
    ASSERT_TRUE(step.ok()) << step.error();
    EXPECT_NEAR(volumeOf(step->shape), 6000.0, 1e-6);
    EXPECT_EQ(faceNames(*step), (std::vector<std::string>{"Frozen1.back", "Frozen1.bottom", "Frozen1.front",
                                                          "Frozen1.left", "Frozen1.right", "Frozen1.top"}));

    const Result<geometry::NamedShape> cut =
        build("FrozenBody", {{"brep", brep}, {"operation", "cut"}}, box->shape(), "Frozen2");
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_NEAR(volumeOf(cut->shape), 125.0 - 75.0, 1e-6);

    // A frozen step hides any change made before it.
    ASSERT_TRUE(addFeature(*box, "Frozen3", "Frozen", {{"brep", brep}}).ok());
    EXPECT_NEAR(volumeOf(box->shape().shape), 6000.0, 1e-6);
}

TEST_F(FrozenShape, BrokenTextsAreRefusedWithoutThrowing)
{
    const std::string brep = brepText(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    const auto withCount = [&](const std::string& table, const std::string& count = "2000000000") {
        std::string text = brep;
        const std::size_t at = text.find(table + " ");
        const std::size_t end = text.find('\n', at);
        return text.replace(at, end - at, table + " " + count);
    };
    const std::string unreadable = "The frozen shape couldn't be read.";
    const struct {
        std::string text;
        std::string message;  // empty: any message starting with the read failure's lead-in
    } cases[] = {
        {"garbage", unreadable},
        {withCount("Curves"), unreadable},
        {withCount("Curve2ds"), unreadable},
        {withCount("Surfaces"), unreadable},
        {withCount("TShapes"), unreadable},
        {withCount("Locations"), unreadable},
        {withCount("Curves", "99999999999999999999"), unreadable},
        {brep.substr(0, brep.size() / 2), ""},
        {brep.substr(0, brep.size() - 40), ""},
        {std::string(geometry::kMaxBrepText + 1, ' '), unreadable},
    };
    for (const auto& c : cases) {
        Result<geometry::NamedShape> built(Error{"not run"});
        EXPECT_NO_THROW(built = build("Frozen", {{"brep", c.text}}));
        ASSERT_FALSE(built.ok()) << c.text.substr(0, 40);
        if (c.message.empty()) {
            EXPECT_EQ(built.error().rfind("The frozen shape couldn't be read", 0), 0u) << built.error();
        } else {
            EXPECT_EQ(built.error(), c.message);
        }
    }
    EXPECT_EQ(build("Frozen", Json::object()).error(), "This frozen step has no shape.");
    EXPECT_EQ(build("FrozenBody", {{"brep", ""}}).error(), "This frozen step has no shape.");
    EXPECT_EQ(build("Frozen", {{"brep", 5}}).error(), "a string was expected where there is a number");
}

}  // namespace
}  // namespace cad::testing
