// Reusable test doubles for document-level tests: a box feature that names its faces, a
// pass-through feature, a generic object with dependencies, and an observer that records what
// it is told. Each can be told to fail and counts its builds or updates.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"

namespace cad::test {

/// Adds a box of `size` millimetres at `corner` to the body state; its faces are named
/// "<name>.top", ".bottom", ".front", ".back", ".left", ".right", and the faces of the state
/// before keep their names. The result is a compound of the earlier shape and the new box.
class BoxFeature : public FeatureObject {
public:
    explicit BoxFeature(std::string name, double size = 10.0, double cornerX = 0.0,
                        std::vector<std::string> inputs = {});

    std::string_view typeName() const override { return "TestBox"; }
    std::vector<std::string> inputs() const override { return inputs_; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    /// Makes every later build fail with `message`; an empty message builds again.
    void failWith(std::string message) { failure_ = std::move(message); }
    void setInputs(std::vector<std::string> inputs) { inputs_ = std::move(inputs); }
    /// Builds run so far (failed ones included).
    int builds() const { return builds_; }
    /// The body state the last build received.
    const geometry::NamedShape& lastInput() const { return lastInput_; }

private:
    double size_;
    double cornerX_;
    std::vector<std::string> inputs_;
    std::string failure_;
    mutable int builds_ = 0;
    mutable geometry::NamedShape lastInput_;
};

/// Hands the body state through unchanged: no kernel work, for tests and benchmarks of the
/// bookkeeping around builds.
class PassFeature : public FeatureObject {
public:
    explicit PassFeature(std::string name, std::vector<std::string> inputs = {})
        : FeatureObject(std::move(name)), inputs_(std::move(inputs))
    {
    }
    std::string_view typeName() const override { return "TestStep"; }
    std::vector<std::string> inputs() const override { return inputs_; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    void failWith(std::string message) { failure_ = std::move(message); }
    void setInputs(std::vector<std::string> inputs) { inputs_ = std::move(inputs); }
    int builds() const { return builds_; }
    /// Called during each build, with the document, before the result is made.
    std::function<void(const Document&)> onBuild;

private:
    std::vector<std::string> inputs_;
    std::string failure_;
    mutable int builds_ = 0;
};

/// A parametric feature of any kind that reads `inputs` and hands the state through.
class TestParamFeature : public ParamFeature {
public:
    TestParamFeature(std::string name, std::string kind, Json params, std::vector<std::string> inputs = {})
        : ParamFeature(std::move(name), std::move(kind), std::move(params)), inputs_(std::move(inputs))
    {
    }
    std::vector<std::string> inputs() const override { return inputs_; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override
    {
        return before;
    }

private:
    std::vector<std::string> inputs_;
};

/// Any other object (a sketch, a plane...): the kind word, the dependencies and what `update`
/// answers are set by the test; it counts its updates.
class TestObject : public DocumentObject {
public:
    explicit TestObject(std::string name, std::string kind = "Sketch",
                        std::vector<std::string> dependencies = {})
        : DocumentObject(std::move(name)), kind_(std::move(kind)), dependencies_(std::move(dependencies))
    {
    }
    std::string_view typeName() const override { return kind_; }
    std::vector<std::string> dependencies() const override { return dependencies_; }
    bool update(const Document& document) override;

    void setDependencies(std::vector<std::string> dependencies) { dependencies_ = std::move(dependencies); }
    /// What update answers when no `onUpdate` is set.
    bool changes = true;
    /// Replaces the default answer when set.
    std::function<bool(const Document&)> onUpdate;
    int updates() const { return updates_; }

private:
    std::string kind_;
    std::vector<std::string> dependencies_;
    int updates_ = 0;
};

/// Records every notification as a line: "added Body1", "removed Body1", "changed Body1",
/// "settings".
class RecordingObserver : public DocumentObserver {
public:
    void objectAdded(const DocumentObject& object) override { events.push_back("added " + object.name()); }
    void objectRemoved(const DocumentObject& object) override
    {
        events.push_back("removed " + object.name());
    }
    void objectChanged(const DocumentObject& object) override
    {
        events.push_back("changed " + object.name());
    }
    void settingsChanged() override { events.push_back("settings"); }

    /// The names of the "changed" events, in order.
    std::vector<std::string> changed() const;

    std::vector<std::string> events;
};

/// Adds an object of type T made from `args` and answers it with its own type.
template <class T, class... Args>
T* add(Document& document, Args&&... args)
{
    return static_cast<T*>(document.addObject(std::make_unique<T>(std::forward<Args>(args)...)));
}

/// Adds a body named `name` with those feature names (the features themselves are added
/// separately) and answers it without rebuilding.
GeometryObject* addBody(Document& document, const std::string& name, std::vector<std::string> features,
                        TopoDS_Shape baseShape = {});

}  // namespace cad::test
