// History edits without kernel work: the transitive dependents of a sketch that 1,000 extrudes in
// 500 bodies use, delete_object of that sketch with its dependents and its undo, and move_step of
// a feature within its body (and back) in a 5,000-object history. Baselines in the same process:
// the document's one-walk list of direct users, the deletion rules read literally (a scan of the
// document per listed name), taking the same objects out and putting them back with no command
// around it, and moving the same object there and back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gp_Ax3.hxx>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/extrude_feature.h"
#include "core/modelling_commands/deletion.h"
#include "core/modelling_commands/history_commands.h"

namespace {

using namespace cad;
using namespace cad::bench;

constexpr int kBodies = 500;   // two extrudes of Sketch1 each: 1,501 objects and Sketch1
constexpr int kGroups = 1000;  // a sketch, three features and a body each: 5,000 objects

/// A feature that hands the body through: the bookkeeping around builds without kernel work.
class PassStep : public FeatureObject {
public:
    PassStep(std::string name, std::vector<std::string> inputs)
        : FeatureObject(std::move(name)), inputs_(std::move(inputs))
    {
    }
    std::string_view typeName() const override { return "Step"; }
    std::vector<std::string> inputs() const override { return inputs_; }
    Result<geometry::NamedShape> build(const Document&, const geometry::NamedShape& before) const override
    {
        return before;
    }

private:
    std::vector<std::string> inputs_;
};

/// Sketch1, then per body two extrudes of Sketch1 (never built) and the body listing them.
struct SharedSketch : CommandDocument {
    SharedSketch()
    {
        document.addObject(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
        for (int i = 0; i < kBodies; ++i) {
            const std::string first = "Extrude" + std::to_string(2 * i + 1);
            const std::string second = "Extrude" + std::to_string(2 * i + 2);
            ExtrudeParams params;
            params.sketch = "Sketch1";
            params.distance = 5.0;
            document.addObject(makeExtrudeFeature(first, params));
            params.operation = FeatureOperation::Join;
            document.addObject(makeExtrudeFeature(second, params));
            auto body = std::make_unique<GeometryObject>("Body" + std::to_string(i + 1));
            body->setFeatures({first, second});
            document.addObject(std::move(body));
        }
    }
};

SharedSketch& shared()
{
    static SharedSketch document;
    return document;
}

void BM_TransitiveDependents(benchmark::State& state)
{
    const Document& document = shared().document;
    std::size_t found = 0;
    for (auto _ : state) {
        found = dependentsOf(document, "Sketch1").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["dependents"] = static_cast<double>(found);
}
BENCHMARK(BM_TransitiveDependents)->Unit(benchmark::kMillisecond);

void BM_DirectUsersBaseline(benchmark::State& state)
{
    const Document& document = shared().document;
    std::size_t found = 0;
    for (auto _ : state) {
        found = document.dependentsOf("Sketch1").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["users"] = static_cast<double>(found);
}
BENCHMARK(BM_DirectUsersBaseline)->Unit(benchmark::kMillisecond);

// The deletion rules read literally: every walk starts from the first name again, and the users
// of each name come from a scan of the whole document.
bool listed(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

void literalCollect(const Document& document, const std::string& name, std::vector<std::string>& list)
{
    const DocumentObject* object = document.objectNamed(name);
    if (object == nullptr) {
        return;
    }
    const auto append = [&](const std::string& item) {
        if (!listed(list, item)) {
            list.push_back(item);
        }
    };
    append(object->name());
    if (const auto* body = dynamic_cast<const GeometryObject*>(object)) {
        for (const std::string& feature : body->features()) {
            append(feature);
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (dynamic_cast<const InstanceObject*>(document.objectNamed(list[i])) == nullptr) {
            continue;
        }
        for (const auto& candidate : document.objects()) {
            const auto* connection = dynamic_cast<const ConnectionObject*>(candidate.get());
            if (connection != nullptr &&
                (connection->firstInstance() == list[i] || connection->secondInstance() == list[i])) {
                append(connection->name());
            }
        }
    }
}

void literalEmptied(std::vector<std::string>& list, const Document& document)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (dynamic_cast<const FeatureObject*>(document.objectNamed(list[i])) == nullptr) {
            continue;
        }
        const GeometryObject* body = document.bodyOfFeature(list[i]);
        if (body != nullptr && !body->hasBaseShape() && !listed(list, body->name()) &&
            std::all_of(body->features().begin(), body->features().end(),
                        [&](const std::string& feature) { return listed(list, feature); })) {
            literalCollect(document, body->name(), list);
        }
    }
}

std::vector<std::string> literalUsersOutside(const Document& document, const std::vector<std::string>& list)
{
    std::vector<std::string> outside;
    for (const std::string& member : list) {
        for (const std::string& user : document.dependentsOf(member)) {
            const GeometryObject* body = document.bodyOfFeature(user);
            if (!listed(list, user) && !listed(outside, user) &&
                (body == nullptr || body->name() != member)) {
                outside.push_back(user);
            }
        }
    }
    return outside;
}

void BM_LiteralRulesBaseline(benchmark::State& state)
{
    const Document& document = shared().document;
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<std::string> list;
        literalCollect(document, "Sketch1", list);
        literalEmptied(list, document);
        std::vector<std::string> dependents;
        for (auto frontier = literalUsersOutside(document, list); !frontier.empty();
             frontier = literalUsersOutside(document, list)) {
            for (const std::string& user : frontier) {
                dependents.push_back(user);
                literalCollect(document, user, list);
            }
            literalEmptied(list, document);
        }
        found = dependents.size();
    }
    state.counters["dependents"] = static_cast<double>(found);
}
BENCHMARK(BM_LiteralRulesBaseline)->Unit(benchmark::kMillisecond);

void BM_DeleteWithDependentsAndUndo(benchmark::State& state)
{
    SharedSketch& d = shared();
    const CommandRecord remove = record("delete_object", {{"object", "Sketch1"}, {"with_dependents", true}});
    for (auto _ : state) {
        mustRun(d.stack, remove);
        d.stack.undo();
    }
    state.counters["objects"] = static_cast<double>(d.document.objects().size());
}
BENCHMARK(BM_DeleteWithDependentsAndUndo)->Unit(benchmark::kMillisecond);

void BM_TakeOutAndPutBackBaseline(benchmark::State& state)
{
    Document& document = shared().document;
    for (auto _ : state) {
        std::vector<TakenObject> taken;
        while (!document.objects().empty()) {
            taken.push_back(document.takeObject(document.objects().front()->id()));
        }
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            document.addObject(std::move(it->object), it->position);
        }
    }
}
BENCHMARK(BM_TakeOutAndPutBackBaseline)->Unit(benchmark::kMillisecond);

/// Per group: SketchN, its three features (two read the sketch) and the body listing them.
struct LongHistory : CommandDocument {
    LongHistory()
    {
        for (int i = 1; i <= kGroups; ++i) {
            const std::string n = std::to_string(i);
            document.addObject(std::make_unique<SketchObject>("Sketch" + n, gp_Ax3(), ""));
            const std::vector<std::string> features = {"Base" + n, "Rib" + n, "Cap" + n};
            document.addObject(
                std::make_unique<PassStep>(features[0], std::vector<std::string>{"Sketch" + n}));
            document.addObject(
                std::make_unique<PassStep>(features[1], std::vector<std::string>{"Sketch" + n}));
            document.addObject(std::make_unique<PassStep>(features[2], std::vector<std::string>{}));
            auto body = std::make_unique<GeometryObject>("Body" + n);
            body->setFeatures(features);
            document.addObject(std::move(body));
        }
        document.recomputeAll();
    }
};

LongHistory& history()
{
    static LongHistory document;
    return document;
}

void BM_MoveStepAndUndo(benchmark::State& state)
{
    LongHistory& h = history();
    const CommandRecord move = record("move_step", {{"step", "Cap500"}, {"before", "Rib500"}});
    for (auto _ : state) {
        mustRun(h.stack, move);
        h.stack.undo();
    }
    state.counters["objects"] = static_cast<double>(h.document.objects().size());
}
BENCHMARK(BM_MoveStepAndUndo)->Unit(benchmark::kMillisecond);

void BM_MoveObjectBaseline(benchmark::State& state)
{
    Document& document = history().document;
    const DocumentObject* cap = document.objectNamed("Cap500");
    const DocumentObject* rib = document.objectNamed("Rib500");
    for (auto _ : state) {
        const std::ptrdiff_t from = document.indexOf(cap);
        document.moveObject(cap->id(), document.indexOf(rib));
        document.moveObject(cap->id(), from);
    }
}
BENCHMARK(BM_MoveObjectBaseline)->Unit(benchmark::kMillisecond);

void BM_CheckWholeOrder(benchmark::State& state)
{
    const Document& document = history().document;
    // Cap1 to the end is allowed, so every step of the new order is checked.
    for (auto _ : state) {
        benchmark::DoNotOptimize(checkStepMove(document, "Cap1", ""));
    }
}
BENCHMARK(BM_CheckWholeOrder)->Unit(benchmark::kMillisecond);

}  // namespace
