// Change propagation and recompute: dependency order, what gets re-run and told, re-entry,
// settling, cycles, and chains far longer than any call stack would allow.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include <Standard_Failure.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::PassFeature;
using test::RecordingObserver;
using test::TestObject;

using Names = std::vector<std::string>;

TEST(NotifyChanged, RebuildsDependentBodiesInDependencyOrder)
{
    // Body3 comes first in the document but uses Body2, which uses the sketch like Body1 does.
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* extrude3 = add<PassFeature>(document, "Extrude3", Names{"Body2"});
    test::addBody(document, "Body3", {"Extrude3"});
    auto* extrude1 = add<PassFeature>(document, "Extrude1", Names{"Sketch1"});
    test::addBody(document, "Body1", {"Extrude1"});
    auto* extrude2 = add<PassFeature>(document, "Extrude2", Names{"Sketch1", "Body2"});
    test::addBody(document, "Body2", {"Extrude2"});
    auto* unrelated = add<TestObject>(document, "Sketch2");

    RecordingObserver observer;
    document.addObserver(&observer);
    document.notifyChanged(*sketch);
    EXPECT_EQ(observer.changed(),
              (Names{"Sketch1", "Body2", "Extrude2", "Body3", "Extrude3", "Body1", "Extrude1"}));
    EXPECT_EQ(extrude1->builds(), 1);
    EXPECT_EQ(extrude2->builds(), 1);
    EXPECT_EQ(extrude3->builds(), 1);
    EXPECT_EQ(sketch->updates(), 0);
    EXPECT_EQ(unrelated->updates(), 0);
    document.removeObserver(&observer);
}

// A body reached by a change is rebuilt from the first feature that reads a changed object (the
// sketch, or the plane that follows it), or that names an object other than by its exact name
// and so may read one; the features before it keep their results.
TEST(NotifyChanged, ABodyRebuildsFromTheFirstFeatureReadingAChange)
{
    const struct {
        const char* what;
        const char* thirdReads;
        std::vector<int> rebuilt;  // builds per step
    } cases[] = {
        {"the plane that follows the sketch", "Plane1", {0, 0, 1, 1, 1}},
        {"the plane in other letter case", "plane1", {0, 0, 1, 1, 1}},
        {"an unchanged sketch", "Sketch2", {0, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        auto* sketch = add<TestObject>(document, "Sketch1");
        add<TestObject>(document, "Sketch2");
        add<TestObject>(document, "Plane1", "Plane", Names{"Sketch1"});
        std::vector<PassFeature*> steps{
            add<PassFeature>(document, "Step1"), add<PassFeature>(document, "Step2", Names{"Sketch2"}),
            add<PassFeature>(document, "Step3", Names{c.thirdReads}),
            add<PassFeature>(document, "Step4", Names{"Sketch1"}), add<PassFeature>(document, "Step5")};
        auto* body = test::addBody(document, "Body1", {"Step1", "Step2", "Step3", "Step4", "Step5"});
        ASSERT_TRUE(body->rebuild(document).ok());
        std::vector<int> before;
        for (const PassFeature* step : steps) before.push_back(step->builds());

        document.notifyChanged(*sketch);
        std::vector<int> rebuilt;
        for (std::size_t i = 0; i < steps.size(); ++i) rebuilt.push_back(steps[i]->builds() - before[i]);
        EXPECT_EQ(rebuilt, c.rebuilt);
    }
}

/// A feature whose inputs cannot be read while `failure` is set.
class UnreadableInputs : public PassFeature {
public:
    using PassFeature::PassFeature;
    std::vector<std::string> inputs() const override
    {
        if (failure) failure();
        return PassFeature::inputs();
    }
    std::function<void()> failure;
};

TEST(NotifyChanged, AFeatureWhoseInputsCannotBeReadSaysSo)
{
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* feature = add<UnreadableInputs>(document, "Extrude1", Names{"Sketch1"});
    auto* body = test::addBody(document, "Body1", {"Extrude1"});
    ASSERT_TRUE(body->rebuild(document).ok());

    const struct {
        const char* label;
        std::function<void()> failure;
        const char* error;
    } cases[] = {
        {"a library exception", [] { throw std::runtime_error("bad profile text"); },
         "Its inputs could not be read: bad profile text"},
        {"a kernel exception", [] { throw Standard_Failure("no such shape"); },
         "Its inputs could not be read: no such shape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        feature->failure = c.failure;
        // It drops out of propagation, and the reason stays on the feature, successful builds
        // notwithstanding.
        const int builds = feature->builds();
        document.notifyChanged(*sketch);
        EXPECT_EQ(feature->builds(), builds);
        EXPECT_EQ(feature->error(), c.error);
        EXPECT_TRUE(document.dependentsOf("Sketch1").empty());
        body->setFeatures({});
        ASSERT_TRUE(body->rebuild(document).ok());
        body->setFeatures({"Extrude1"});
        ASSERT_TRUE(body->rebuild(document).ok());
        EXPECT_EQ(feature->builds(), builds + 1);
        EXPECT_EQ(feature->error(), c.error);

        feature->failure = nullptr;
        EXPECT_EQ(document.dependentsOf("Sketch1"), Names{"Extrude1"});
        EXPECT_EQ(feature->error(), "");
        document.notifyChanged(*sketch);
        EXPECT_EQ(feature->builds(), builds + 2);
    }
}

TEST(NotifyChanged, AnUnchangedObjectStopsThePropagationAlongItsPath)
{
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* plane1 = add<TestObject>(document, "Plane1", "Plane", Names{"Sketch1"});
    auto* plane2 = add<TestObject>(document, "Plane2", "Plane", Names{"Plane1"});
    auto* plane3 = add<TestObject>(document, "Plane3", "Plane", Names{"Plane1", "Sketch1"});
    plane1->changes = false;

    RecordingObserver observer;
    document.addObserver(&observer);
    document.notifyChanged(*sketch);
    EXPECT_EQ(plane1->updates(), 1);
    EXPECT_EQ(plane2->updates(), 0);
    EXPECT_EQ(plane3->updates(), 1);
    EXPECT_EQ(observer.changed(), (Names{"Sketch1", "Plane3"}));
    document.removeObserver(&observer);
}

TEST(NotifyChanged, ANestedCallOnlyTellsTheObservers)
{
    Document document;
    auto* sketch1 = add<TestObject>(document, "Sketch1");
    add<TestObject>(document, "Plane1", "Plane", Names{"Sketch1"});
    auto* sketch2 = add<TestObject>(document, "Sketch2");
    auto* plane2 = add<TestObject>(document, "Plane2", "Plane", Names{"Sketch2"});

    struct Reacting : RecordingObserver {
        Document* document = nullptr;
        const DocumentObject* other = nullptr;
        void objectChanged(const DocumentObject& object) override
        {
            RecordingObserver::objectChanged(object);
            if (object.name() == "Plane1") {
                document->notifyChanged(*other);
            }
        }
    } observer;
    observer.document = &document;
    observer.other = sketch2;
    document.addObserver(&observer);
    document.notifyChanged(*sketch1);
    EXPECT_EQ(observer.changed(), (Names{"Sketch1", "Plane1", "Sketch2"}));
    EXPECT_EQ(plane2->updates(), 0);

    // Back at the top level, a change propagates again.
    document.notifyChanged(*sketch2);
    EXPECT_EQ(plane2->updates(), 1);
    document.removeObserver(&observer);
}

TEST(NotifyChanged, CyclesEnd)
{
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* a = add<TestObject>(document, "A", "Plane", Names{"Sketch1", "B"});
    auto* b = add<TestObject>(document, "B", "Plane", Names{"A"});
    document.notifyChanged(*sketch);
    // B is ordered first (A waits for it); when B's turn comes nothing it reads has changed yet.
    EXPECT_EQ(a->updates(), 1);
    EXPECT_EQ(b->updates(), 0);

    document.notifyChanged(*a);
    EXPECT_EQ(a->updates(), 1);  // the changed object itself is not re-run
    EXPECT_EQ(b->updates(), 1);

    document.recomputeAll();
    EXPECT_EQ(a->updates(), 2 + 8);
    EXPECT_EQ(b->updates(), 2 + 8);
}

TEST(RecomputeAll, RunsEverythingInOrderThenSettles)
{
    Document document;
    Names order;
    auto* late = add<TestObject>(document, "Plane1", "Plane", Names{"Body1"});
    auto* extrude = add<PassFeature>(document, "Extrude1", Names{"Sketch1"});
    test::addBody(document, "Body1", {"Extrude1"});
    auto* sketch = add<TestObject>(document, "Sketch1");
    // Reads Sketch1 without listing it: it settles over the passes.
    auto* reader = add<TestObject>(document, "Reader1", "Note");
    late->onUpdate = [&](const Document&) {
        order.push_back("Plane1");
        return false;
    };
    sketch->onUpdate = [&](const Document&) {
        order.push_back("Sketch1");
        return false;
    };
    extrude->onBuild = [&](const Document&) { order.push_back("Extrude1"); };
    reader->onUpdate = [&](const Document&) { return reader->updates() < 3; };

    RecordingObserver observer;
    document.addObserver(&observer);
    document.recomputeAll();
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(Names(order.begin(), order.begin() + 3), (Names{"Sketch1", "Extrude1", "Plane1"}));
    // One run in order, then passes until one in which nothing changed.
    EXPECT_EQ(reader->updates(), 3);
    EXPECT_EQ(extrude->builds(), 1);
    document.removeObserver(&observer);
}

TEST(Propagation, ChainsOfTenThousandObjectsNeedNoDeepStack)
{
    // Each object reads the one added after it, so the document order is the reverse of the
    // dependency order and every walk has to go the whole length of the chain.
    constexpr int kLength = 10000;
    Document document;
    std::vector<TestObject*> chain(kLength);
    Names order;
    for (int i = kLength - 1; i >= 0; --i) {
        Names dependencies;
        if (i > 0) {
            dependencies.push_back("Link" + std::to_string(i - 1));
        }
        chain[i] = add<TestObject>(document, "Link" + std::to_string(i), "Plane", dependencies);
        chain[i]->onUpdate = [&order, i](const Document&) {
            order.push_back("Link" + std::to_string(i));
            return true;
        };
    }

    document.notifyChanged(*chain[0]);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kLength - 1));
    EXPECT_EQ(order.front(), "Link1");
    EXPECT_EQ(order.back(), "Link" + std::to_string(kLength - 1));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(4)) < std::stoi(b.substr(4));
    }));

    order.clear();
    for (TestObject* link : chain) {
        link->onUpdate = nullptr;
        link->changes = false;
    }
    chain[0]->onUpdate = [&order](const Document&) {
        order.push_back("Link0");
        return false;
    };
    chain[kLength - 1]->onUpdate = [&order](const Document&) {
        order.push_back("Last");
        return false;
    };
    document.recomputeAll();
    // The ordered run goes along the chain; the settle pass goes in document order.
    EXPECT_EQ(order, (Names{"Link0", "Last", "Last", "Link0"}));
}

TEST(Propagation, ChainsOfBodies)
{
    constexpr int kLength = 10000;
    Document document;
    auto* sketch = add<TestObject>(document, "Sketch0");
    std::vector<PassFeature*> features;
    for (int i = kLength; i >= 1; --i) {
        const std::string n = std::to_string(i);
        features.push_back(add<PassFeature>(document, "Step" + n,
                                            Names{i == 1 ? "Sketch0" : "Body" + std::to_string(i - 1)}));
        test::addBody(document, "Body" + n, {"Step" + n});
    }
    RecordingObserver observer;
    document.addObserver(&observer);
    document.notifyChanged(*sketch);
    const Names changed = observer.changed();
    ASSERT_EQ(changed.size(), static_cast<std::size_t>(1 + 2 * kLength));
    EXPECT_EQ(changed[1], "Body1");
    EXPECT_EQ(changed[2], "Step1");
    EXPECT_EQ(changed.back(), "Step" + std::to_string(kLength));
    for (const PassFeature* feature : features) {
        EXPECT_EQ(feature->builds(), 1);
    }
    document.recomputeAll();
    for (const PassFeature* feature : features) {
        EXPECT_EQ(feature->builds(), 2);
    }
    document.removeObserver(&observer);
}

}  // namespace
}  // namespace cad
