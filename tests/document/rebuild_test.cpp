// Rebuilding bodies from their feature history: the cached fast paths, failures, missing
// features, suppression, the body state at a feature, and the history questions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::BoxFeature;
using test::PassFeature;
using test::TestObject;
using test::TestParamFeature;

std::vector<std::string> faceNames(const geometry::NamedShape& state)
{
    std::vector<std::string> names;
    for (const auto& [name, face] : state.names.ofKind(TopAbs_FACE)) {
        names.push_back(name);
    }
    return names;
}

// Body1 with the boxes Box1, Box2 and Box3 side by side.
struct BoxHistory {
    BoxHistory()
    {
        box1 = add<BoxFeature>(document, "Box1", 10.0, 0.0);
        box2 = add<BoxFeature>(document, "Box2", 10.0, 20.0);
        box3 = add<BoxFeature>(document, "Box3", 10.0, 40.0);
        body = test::addBody(document, "Body1", {"Box1", "Box2", "Box3"});
    }
    int builds() const { return box1->builds() + box2->builds() + box3->builds(); }

    Document document;
    BoxFeature* box1;
    BoxFeature* box2;
    BoxFeature* box3;
    GeometryObject* body;
    /// An object taken out of the document, kept alive.
    std::unique_ptr<DocumentObject> taken;
};

struct ThreeBoxes : ::testing::Test, BoxHistory {};

TEST(BodyRebuild, ABodyWithoutFeaturesIsItsBaseShape)
{
    Document document;
    auto* body = test::addBody(document, "Body1", {}, BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    EXPECT_TRUE(body->shape().shape.IsSame(body->baseShape()));
    EXPECT_EQ(faceNames(body->shape()).size(), 6u);
    EXPECT_EQ(body->shape().names.element("Body1.top").ShapeType(), TopAbs_FACE);

    body->setShape({});
    EXPECT_TRUE(body->rebuild(document).ok());
    EXPECT_TRUE(body->shape().shape.IsSame(body->baseShape()));
    EXPECT_FALSE(body->shape().names.element("Body1.right").IsNull());

    GeometryObject empty("Body2");
    EXPECT_TRUE(empty.shape().shape.IsNull());
    EXPECT_TRUE(empty.shape().names.entries.empty());
}

TEST_F(ThreeBoxes, FullRebuildNamesEveryFeaturesFaces)
{
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(builds(), 3);
    const std::vector<std::string> faces = faceNames(body->shape());
    EXPECT_EQ(faces.size(), 18u);
    for (const char* name : {"Box1.top", "Box2.left", "Box3.right"}) {
        EXPECT_NE(std::find(faces.begin(), faces.end(), name), faces.end()) << name;
    }
    EXPECT_FALSE(box3->lastInput().shape.IsSame(box2->lastInput().shape));
}

TEST_F(ThreeBoxes, AppendedAndRemovedLastFeaturesUseTheCache)
{
    body->setFeatures({"Box1", "Box2"});
    ASSERT_TRUE(body->rebuild(document).ok());
    const TopoDS_Shape afterTwo = body->shape().shape;
    EXPECT_EQ(builds(), 2);

    body->setFeatures({"Box1", "Box2", "Box3"});
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(box1->builds(), 1);
    EXPECT_EQ(box2->builds(), 1);
    EXPECT_EQ(box3->builds(), 1);
    EXPECT_TRUE(box3->lastInput().shape.IsSame(afterTwo));

    body->setFeatures({"Box1", "Box2"});
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(builds(), 3);
    EXPECT_TRUE(body->shape().shape.IsSame(afterTwo));
    EXPECT_EQ(faceNames(body->shape()).size(), 12u);

    // Suppressing or rolling back the last feature takes the saved state too.
    body->setFeatures({"Box1", "Box2", "Box3"});
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(builds(), 4);
    box3->setSuppressed(true);
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(builds(), 4);
    EXPECT_TRUE(body->shape().shape.IsSame(afterTwo));
    box3->setSuppressed(false);
    ASSERT_TRUE(body->rebuild(document).ok());
    document.setRollback("Box3", false);
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(builds(), 5);
    EXPECT_TRUE(body->shape().shape.IsSame(afterTwo));

    // A change in the middle rebuilds in full.
    document.setRollback("", false);
    box2->setSuppressed(true);
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(box1->builds(), 2);
    EXPECT_EQ(box3->builds(), 4);
    EXPECT_EQ(faceNames(body->shape()).size(), 12u);
    // The suppressed feature passed the state through and still has its saved state.
    EXPECT_TRUE(box3->lastInput().shape.IsSame(featureStateAt(document, "Box2")->shape));
}

// Rebuilding from a changed feature runs it and the features after it on the state it was built
// on last time, when that rebuild is current and the features before it are the ones it ran;
// every other case rebuilds in full. Either way the body comes out as a full rebuild makes it.
TEST(BodyRebuild, ARebuildFromAChangedFeatureKeepsTheFeaturesBeforeIt)
{
    const struct {
        const char* what;
        std::function<void(BoxHistory&)> before;
        const char* from;
        bool reused;
    } cases[] = {
        {"the middle feature", nullptr, "Box2", true},
        {"the last feature", nullptr, "Box3", true},
        {"no feature named", nullptr, "", false},
        {"a name not in the history", nullptr, "Box9", false},
        {"after a failed rebuild",
         [](BoxHistory& t) {
             t.box3->failWith("Broken.");
             (void)t.body->rebuild(t.document);
             t.box3->failWith("");
         },
         "Box2", false},
        {"a feature before it suppressed since", [](BoxHistory& t) { t.box1->setSuppressed(true); }, "Box2",
         false},
        {"the changed feature suppressed", [](BoxHistory& t) { t.box2->setSuppressed(true); }, "Box2", false},
        {"a feature before it gone",
         [](BoxHistory& t) { t.taken = t.document.takeObject(t.box1->id()).object; }, "Box3", false},
        {"the history reordered",
         [](BoxHistory& t) {
             t.body->setFeatures({"Box2", "Box1", "Box3"});
         },
         "Box3", false},
        {"the body's shape replaced since",
         [](BoxHistory& t) { t.body->setShape(*featureStateAt(t.document, "Box3")); }, "Box3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxHistory t;
        ASSERT_TRUE(t.body->rebuild(t.document).ok());
        const TopoDS_Shape box2Input = t.box2->lastInput().shape;
        if (c.before) c.before(t);
        const int first = t.box1->builds();
        const int builds = t.builds();
        const Result<void> result = t.body->rebuildFrom(t.document, c.from);

        BoxHistory full;
        if (c.before) c.before(full);
        const Result<void> expected = full.body->rebuild(full.document);
        EXPECT_EQ(result.ok(), expected.ok());
        EXPECT_EQ(faceNames(t.body->shape()), faceNames(full.body->shape()));
        const bool box1Kept = t.document.objectNamed("Box1") != nullptr && !t.box1->suppressed();
        if (c.reused) {
            EXPECT_EQ(t.box1->builds(), first);
            EXPECT_EQ(t.builds() - builds, std::string(c.from) == "Box2" ? 2 : 1);
            if (std::string(c.from) == "Box2") {
                EXPECT_TRUE(t.box2->lastInput().shape.IsSame(box2Input));
            }
        } else if (box1Kept) {
            EXPECT_EQ(t.box1->builds(), first + 1);
        }
    }
}

TEST_F(ThreeBoxes, AFailingAppendedFeatureKeepsTheShapeAndDropsTheCache)
{
    body->setFeatures({"Box1", "Box2"});
    ASSERT_TRUE(body->rebuild(document).ok());
    const TopoDS_Shape afterTwo = body->shape().shape;

    box3->failWith("The box is too small.");
    body->setFeatures({"Box1", "Box2", "Box3"});
    const Result<void> result = body->rebuild(document);
    EXPECT_EQ(result.error(), "Box3: The box is too small.");
    EXPECT_EQ(box3->error(), "The box is too small.");
    EXPECT_TRUE(body->shape().shape.IsSame(afterTwo));
    EXPECT_EQ(builds(), 3);

    // Without a cache entry the next rebuild is a full one.
    box3->failWith("");
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(box1->builds(), 2);
    EXPECT_EQ(box3->error(), "");
}

TEST_F(ThreeBoxes, AMissingFeatureStopsTheHistory)
{
    (void)document.takeObject(box2->id());
    // An object whose label or letter case matches does not stand in for the missing one.
    add<PassFeature>(document, "box2");
    add<PassFeature>(document, "Step1")->setLabel("Box2");
    box1->setError("old");

    const Result<void> result = body->rebuild(document);
    EXPECT_EQ(result.error(), "Feature 'Box2' is missing.");
    EXPECT_EQ(box1->error(), "");
    EXPECT_EQ(box3->error(), "Not computed because an earlier feature failed.");
    EXPECT_EQ(box3->builds(), 0);
    EXPECT_EQ(faceNames(body->shape()).size(), 6u);
    EXPECT_EQ(featureStateAt(document, "Box3"), nullptr);
}

TEST_F(ThreeBoxes, OnlyTheFirstFailureIsReported)
{
    box1->failWith("First.");
    box2->setSuppressed(true);
    EXPECT_EQ(body->rebuild(document).error(), "Box1: First.");
    EXPECT_EQ(box2->error(), "Not computed because an earlier feature failed.");
    EXPECT_EQ(box3->error(), "Not computed because an earlier feature failed.");
    EXPECT_TRUE(body->shape().shape.IsNull());
}

TEST(BodyRebuild, BuildsSeeTheStateInProgressAndThrowingBuildsFail)
{
    Document document;
    auto* step = add<PassFeature>(document, "Step1");
    auto* body = test::addBody(document, "Body1", {"Step1"}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    bool sawState = false;
    step->onBuild = [&](const Document& d) {
        const geometry::NamedShape* state = d.stateInProgress("Body1");
        sawState = state != nullptr && state->shape.IsSame(body->baseShape());
        EXPECT_EQ(d.stateInProgress("Body2"), nullptr);
    };
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_TRUE(sawState);
    EXPECT_EQ(document.stateInProgress("Body1"), nullptr);

    step->onBuild = [](const Document&) { throw std::runtime_error("bad parameter"); };
    EXPECT_EQ(body->rebuild(document).error(), "Step1: The build failed: bad parameter");
    EXPECT_EQ(document.stateInProgress("Body1"), nullptr);
}

TEST(BodyRebuild, NotesGoToTheFeatureBeingBuiltAndLastOneBuild)
{
    Document document;
    auto* first = add<PassFeature>(document, "Step1");
    auto* second = add<PassFeature>(document, "Step2");
    auto* body = test::addBody(document, "Body1", {"Step1", "Step2"}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    first->onBuild = [](const Document& d) {
        d.noteOnBuild("Copy 3 is missing: Refused.");
        d.noteOnBuild("Copy 4 is too.");
    };
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(first->note(), "Copy 3 is missing: Refused. Copy 4 is too.");
    EXPECT_EQ(second->note(), "");
    document.noteOnBuild("Outside any build.");
    EXPECT_EQ(first->note(), "Copy 3 is missing: Refused. Copy 4 is too.");

    // The next build says afresh what it left out; a failed build leaves nothing out.
    first->onBuild = [](const Document& d) { d.noteOnBuild("Copy 2 is missing: Refused."); };
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(first->note(), "Copy 2 is missing: Refused.");
    first->failWith("Broken.");
    EXPECT_FALSE(body->rebuild(document).ok());
    EXPECT_EQ(first->note(), "");
    first->failWith({});
    first->onBuild = nullptr;
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_EQ(first->note(), "");
}

TEST(BodyRebuild, AFailedBuildLeavesTheNameMemoriesAsTheyWere)
{
    Document document;
    auto* step = add<PassFeature>(document, "Step1");
    auto* body = test::addBody(document, "Body1", {"Step1"}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    // Each build names one face in its memory first, as a builder would.
    const auto name = [&](const Document&) { (void)step->nameMemory("faces").assign({"A"}, {1}, {0}); };
    step->onBuild = name;
    ASSERT_TRUE(body->rebuild(document).ok());
    const std::shared_ptr<NameMemories> kept = step->sharedNameMemories();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->at("faces").runs(), 1u);

    const struct {
        const char* label;
        std::function<void(const Document&)> onBuild;
        const char* failure;
    } failures[] = {
        {"a failure", name, "Broken."},
        {"an exception",
         [&](const Document& d) {
             name(d);
             throw std::runtime_error("bad");
         },
         ""},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.label);
        step->onBuild = failure.onBuild;
        step->failWith(failure.failure);
        EXPECT_FALSE(body->rebuild(document).ok());
        EXPECT_EQ(step->sharedNameMemories(), kept);
        EXPECT_EQ(kept->at("faces").runs(), 1u);
    }
}

TEST(FeatureStateAt, ReplaysABodyThatWasNeverRebuilt)
{
    Document document;
    auto* box1 = add<BoxFeature>(document, "Box1");
    auto* box2 = add<BoxFeature>(document, "Box2", 5.0, 20.0);
    auto* body = test::addBody(document, "Body1", {"Box1", "Box2"}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());

    const geometry::NamedShape* first = featureStateAt(document, "Box1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->shape.IsSame(body->baseShape()));
    EXPECT_EQ(box1->builds(), 0);
    EXPECT_EQ(featureStateAt(document, "Box1"), first);  // the entry stays behind

    const geometry::NamedShape* second = featureStateAt(document, "Box2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(box1->builds(), 1);
    EXPECT_EQ(box2->builds(), 0);
    EXPECT_EQ(faceNames(*second).size(), 12u);
    EXPECT_TRUE(body->shape().shape.IsSame(body->baseShape()));  // the body is untouched

    EXPECT_EQ(featureStateAt(document, "Box9"), nullptr);
    EXPECT_EQ(featureStateAt(document, "box1"), nullptr);
}

TEST(History, HistoryStepsAndRollback)
{
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* extrude1 = add<PassFeature>(document, "Extrude1");
    auto* note = add<TestObject>(document, "Note1", "Note");
    auto* extrude3 = add<PassFeature>(document, "Extrude3");
    auto* plane = add<TestObject>(document, "Plane1", "Plane");
    auto* bare = test::addBody(document, "Body1", {"Extrude1", "Extrude3"});
    auto* imported = test::addBody(document, "Body2", {}, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    auto* patterned =
        add<TestParamFeature>(document, "Pattern1", "PatternBody", Json{{"set", "PatternSet1"}});
    auto* pattern = add<TestParamFeature>(document, "Pattern2", "PatternBody", Json::object());
    auto* lower = add<TestObject>(document, "Odd1", "sketch");
    auto* set = add<TestObject>(document, "PatternSet1", "PatternSet");

    const std::pair<const DocumentObject*, bool> steps[] = {
        {sketch, true},   {extrude1, true},   {note, false},   {extrude3, true}, {plane, true}, {bare, false},
        {imported, true}, {patterned, false}, {pattern, true}, {lower, false},   {set, true},
    };
    for (const auto& [object, step] : steps) {
        SCOPED_TRACE(object->name());
        EXPECT_EQ(isHistoryStep(*object), step);
        EXPECT_FALSE(document.isRolledBack(*object));
    }

    document.setRollback("Extrude3", false);
    for (const auto& [object, step] : steps) {
        SCOPED_TRACE(object->name());
        EXPECT_EQ(document.isRolledBack(*object), step && document.indexOf(object) >= 3);
    }
    EXPECT_TRUE(document.isFeatureActive(*extrude1));
    EXPECT_FALSE(document.isFeatureActive(*extrude3));
    EXPECT_FALSE(document.isFeatureActive(*sketch));
    extrude1->setSuppressed(true);
    EXPECT_FALSE(document.isFeatureActive(*extrude1));

    EXPECT_EQ(document.insertBeforeRollback({"Extrude1", "Extrude3"}, "Extrude4"),
              (std::vector<std::string>{"Extrude1", "Extrude4", "Extrude3"}));
    document.setRollback("", false);
    EXPECT_EQ(document.insertBeforeRollback({"Extrude1", "Extrude3"}, "Extrude4"),
              (std::vector<std::string>{"Extrude1", "Extrude3", "Extrude4"}));
}

TEST(History, NewFeaturesGoBeforeAnOpenFold)
{
    Document document;
    add<TestParamFeature>(document, "Fold1", "Fold", Json{{"open", false}});
    add<TestParamFeature>(document, "Fold2", "Fold", Json{{"open", true}});
    add<TestParamFeature>(document, "Fold3", "Fold", Json{{"open", "yes"}});
    EXPECT_EQ(document.insertBeforeRollback({"Fold1", "Fold2"}, "Flange1"),
              (std::vector<std::string>{"Fold1", "Flange1", "Fold2"}));
    EXPECT_EQ(document.insertBeforeRollback({"Fold1", "Fold3", "fold2"}, "Flange1"),
              (std::vector<std::string>{"Fold1", "Fold3", "fold2", "Flange1"}));
}

TEST(History, SetRollbackClearsUnknownNamesAndTellsAfterRecompute)
{
    Document document;
    add<TestObject>(document, "Sketch1");
    auto* step = add<PassFeature>(document, "Step1");
    test::addBody(document, "Body1", {"Step1"});
    test::RecordingObserver observer;
    document.addObserver(&observer);

    document.setRollback("Step1", false);
    document.setRollback("Step1", true);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(step->builds(), 0);

    document.setRollback("Nothing", true);
    EXPECT_EQ(document.rollback(), "");
    EXPECT_EQ(observer.changed(), (std::vector<std::string>{"Sketch1", "Step1", "Body1"}));
    EXPECT_EQ(step->builds(), 1);
    document.removeObserver(&observer);
}

TEST(History, BodiesUsedUpAsCombineTools)
{
    Document document;
    auto* body2 = test::addBody(document, "Body2", {});
    auto* body3 = test::addBody(document, "Body3", {});
    auto* body4 = test::addBody(document, "Body4", {});
    auto* body5 = test::addBody(document, "Body5", {});
    auto* sketch = add<TestObject>(document, "Sketch1");
    add<TestParamFeature>(document, "Combine1", "Combine", Json{{"tools", " Body2 ;; body3;Body3 "}});
    add<TestParamFeature>(document, "Combine2", "Combine", Json{{"tools", Json::array({"Body4", 5})}});
    add<TestParamFeature>(document, "Combine3", "Combine", Json{{"tools", "Body5"}, {"keep", true}});
    auto* suppressed = add<TestParamFeature>(document, "Combine4", "Combine", Json{{"tools", "Sketch1"}});
    suppressed->setSuppressed(true);

    EXPECT_TRUE(document.isConsumedTool(*body2, ""));
    EXPECT_TRUE(document.isConsumedTool(*body3, ""));
    EXPECT_FALSE(document.isConsumedTool(*body3, "Combine1"));
    EXPECT_TRUE(document.isConsumedTool(*body4, "Combine1"));
    EXPECT_FALSE(document.isConsumedTool(*body5, ""));
    EXPECT_FALSE(document.isConsumedTool(*sketch, ""));

    add<TestParamFeature>(document, "Combine5", "Combine", Json{{"tools", "Body5"}, {"keep", false}});
    EXPECT_TRUE(document.isConsumedTool(*body5, ""));
    document.setRollback("Combine5", false);
    EXPECT_FALSE(document.isConsumedTool(*body5, ""));
}

}  // namespace
}  // namespace cad
