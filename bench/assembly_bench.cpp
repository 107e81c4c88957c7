// Assemblies: make_component of 50 bodies among 2,000 objects (run and undone), and moving the
// root of 200 instances chained by 199 connections. Baselines in the same process: the change
// notifications make_component must send for its members, and the bare updates of the chain
// (each connection, then the instance it places, once, in chain order) without propagation.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"

namespace {

using namespace cad;
using namespace cad::bench;

constexpr int kPlates = 500;  // each a plane, a sketch, an extrude and a body: 2,000 objects
constexpr int kComponentBodies = 50;
constexpr int kChain = 200;

/// A plate: a plane `height` above XY, a sketch on it holding a 20 x 10 rectangle, extruded 5.
void addPlate(CommandStack& stack, int index)
{
    const std::string n = std::to_string(index + 1);
    mustRun(stack, record("add_plane", {{"references", "XY"}, {"distance", 10.0 * index}}));
    mustRun(stack, record("create_sketch", {{"on", "Plane" + n}}));
    mustRun(stack, record("add_rectangle",
                          {{"sketch", "Sketch" + n}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 10.0}}));
    mustRun(stack, record("extrude", {{"sketch", "Sketch" + n}, {"distance", 5.0}}));
}

struct PlateDocument : CommandDocument {
    PlateDocument()
    {
        for (int i = 0; i < kPlates; ++i) {
            addPlate(stack, i);
        }
        for (int i = 0; i < kComponentBodies; ++i) {
            bodies += (i == 0 ? "" : "; ") + std::string("Body") + std::to_string(10 * i + 1);
        }
    }

    std::string bodies;
};

PlateDocument& plates()
{
    static PlateDocument shared;
    return shared;
}

void BM_MakeComponent(benchmark::State& state)
{
    PlateDocument& d = plates();
    const CommandRecord make = record("make_component", {{"bodies", d.bodies}, {"name", "Rack"}});
    for (auto _ : state) {
        mustRun(d.stack, make);
        state.PauseTiming();
        d.stack.undo();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(d.document.objects().size());
}
BENCHMARK(BM_MakeComponent)->Unit(benchmark::kMillisecond);

void BM_NotifyMembersBaseline(benchmark::State& state)
{
    PlateDocument& d = plates();
    std::vector<const DocumentObject*> members;
    for (int i = 0; i < kComponentBodies; ++i) {
        const std::string n = std::to_string(10 * i + 1);
        for (const std::string& name : {"Body" + n, "Extrude" + n, "Sketch" + n, "Plane" + n}) {
            members.push_back(d.document.objectNamed(name));
        }
    }
    for (auto _ : state) {
        for (const DocumentObject* member : members) {
            d.document.notifyChanged(*member);
        }
    }
}
BENCHMARK(BM_NotifyMembersBaseline)->Unit(benchmark::kMillisecond);

/// A plate made into Component1; Component1:2 ... Component1:200 each held on top of the one
/// before by a fixed connection.
struct Chain : CommandDocument {
    Chain()
    {
        mustRun(stack, record("create_sketch", {{"plane", "XY"}}));
        mustRun(stack, record("add_rectangle",
                              {{"sketch", "Sketch1"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 10.0}}));
        mustRun(stack, record("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));
        mustRun(stack, record("make_component", {{"bodies", "Body1"}}));
        for (int i = 2; i <= kChain; ++i) {
            mustRun(stack, record("add_instance", {{"component", "Component1"}, {"x", 30.0 * i}}));
        }
        for (int i = 2; i <= kChain; ++i) {
            mustRun(stack, record("add_connection",
                                  {{"first", "Component1:" + std::to_string(i - 1) + "/Body1/Extrude1.end"},
                                   {"second", "Component1:" + std::to_string(i) + "/Body1/Extrude1.start"}}));
        }
    }
};

Chain& chain()
{
    static Chain shared;
    return shared;
}

void BM_MoveChainRoot(benchmark::State& state)
{
    Chain& c = chain();
    double step = 1.0;
    for (auto _ : state) {
        mustRun(c.stack, record("move_instance", {{"instance", "Component1:1"}, {"x", step}}));
        step = -step;
    }
    const auto* last = c.document.findAs<InstanceObject>("Component1:" + std::to_string(kChain));
    state.counters["top_z"] = last->effectivePlacement.TranslationPart().Z();
}
BENCHMARK(BM_MoveChainRoot)->Unit(benchmark::kMillisecond);

void BM_ChainUpdatesBaseline(benchmark::State& state)
{
    Chain& c = chain();
    std::vector<std::pair<ConnectionObject*, InstanceObject*>> links;
    for (int i = 2; i <= kChain; ++i) {
        links.emplace_back(c.document.findAs<ConnectionObject>("Connection" + std::to_string(i - 1)),
                           c.document.findAs<InstanceObject>("Component1:" + std::to_string(i)));
    }
    auto* root = c.document.findAs<InstanceObject>("Component1:1");
    double step = 1.0;
    for (auto _ : state) {
        gp_Trsf moved = root->placement;
        moved.SetTranslationPart(moved.TranslationPart() + gp_XYZ(step, 0.0, 0.0));
        root->placement = moved;
        root->update(c.document);
        for (auto& [connection, instance] : links) {
            connection->update(c.document);
            instance->update(c.document);
        }
        step = -step;
    }
}
BENCHMARK(BM_ChainUpdatesBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
