// What the window's Delete takes and in which order, and the question about dependents, over
// documents built by hand: pattern sets with body, feature and instance copies, entries that
// are broken or empty, unknown ids, labels and dependents the document does not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/object_deletion.h"
#include "core/document/document.h"
#include "core/document/pattern_set_object.h"
#include "tests/support/test_features.h"

namespace cad::ui {
namespace {

using Names = std::vector<std::string>;

TEST(ObjectDeletion, APatternSetsCopiesComeBeforeItInTheGivenOrder)
{
    Document document;
    const auto add = [&document](std::unique_ptr<DocumentObject> object) {
        return document.addObject(std::move(object))->id();
    };
    const ObjectId sketch = add(std::make_unique<test::TestObject>("Sketch1"));
    const ObjectId bodies = add(std::make_unique<PatternSetObject>(
        "PatternSet1",
        Json{{"what", "bodies"},
             {"copies", Json::array({Json{{"source", "Body1"}, {"feature", "Pattern1"}, {"body", "Body2"}},
                                     Json{{"feature", "Pattern2"}, {"body", "Body3"}}})}}));
    const ObjectId instances = add(std::make_unique<PatternSetObject>(
        "PatternSet2", Json{{"what", "instances"},
                            {"copies", Json::array({Json{{"instance", "Component1:2"}}, "stray text",
                                                    Json{{"instance", ""}}, Json{{"body", 7}},
                                                    Json{{"instance", "Component1:3"}, {"extra", "x"}}})}}));
    const ObjectId empty = add(std::make_unique<PatternSetObject>("PatternSet3", Json{{"copies", "none"}}));
    const ObjectId bare = add(std::make_unique<PatternSetObject>("PatternSet4", Json::array()));

    EXPECT_EQ(deletionNames(document, {bodies}),
              (Names{"Body2", "Pattern1", "Body3", "Pattern2", "PatternSet1"}))
        << "each copy's body, then its feature";
    EXPECT_EQ(deletionNames(document, {instances, sketch}),
              (Names{"Component1:2", "Component1:3", "PatternSet2", "Sketch1"}));
    EXPECT_EQ(deletionNames(document, {empty, bare}), (Names{"PatternSet3", "PatternSet4"}));
    EXPECT_EQ(deletionNames(document, {9999, sketch, 9998}), Names{"Sketch1"})
        << "unknown ids are passed over";
    EXPECT_TRUE(deletionNames(document, {}).empty());
}

TEST(ObjectDeletion, TheQuestionNamesObjectsByTheirDisplayNames)
{
    Document document;
    DocumentObject* sketch = document.addObject(std::make_unique<test::TestObject>("Sketch1"));
    document.addObject(std::make_unique<test::TestObject>("Extrude1", "Extrude"))->setLabel("Base <plate>");
    document.addObject(std::make_unique<test::TestObject>("Fillet1", "Fillet"));
    EXPECT_EQ(dependentsQuestion(document, *sketch, {"Extrude1", "Fillet1", "Gone1"}),
              "Sketch1 is used by Base <plate>, Fillet1, Gone1.\n\nDelete those too?");
    sketch->setLabel("Profile");
    EXPECT_EQ(dependentsQuestion(document, *sketch, {"Fillet1"}),
              "Profile is used by Fillet1.\n\nDelete those too?");
}

}  // namespace
}  // namespace cad::ui
