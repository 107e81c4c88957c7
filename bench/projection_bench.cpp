// Projection at scale: the project command on a whole sketch of 1,000 lines, and the update of a
// sketch holding 1,000 projected lines whose sources did not move (nothing is rewritten). Each has
// a baseline in the same process: the kernel edges of the source sketch made and projected in one
// pass, and the 1,000 source references resolved alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/project_edge.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch_commands/project_command.h"

namespace {

using namespace cad;

constexpr int kLines = 1000;

/// Sketch2, 10 mm above XY, holds 1,000 separate lines; Sketch1 lies on XY.
void buildDocument(Document& document)
{
    std::vector<sketch::Entity> lines;
    for (int i = 0; i < kLines; ++i) {
        const double x = (i % 40) * 3.0;
        const double y = (i / 40) * 3.0;
        lines.push_back({"Line" + std::to_string(i + 1), sketch::Line{{x, y}, {x + 2.0, y + 1.0}}});
    }
    auto source = std::make_unique<SketchObject>("Sketch2", gp_Ax3(gp_Pnt(0, 0, 10), gp::DZ(), gp::DX()), "");
    source->setEntities(std::move(lines));
    document.addObject(std::move(source));
    document.addObject(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
}

// The command's first execute (expansion, resolution, projection, naming, the sketch's update)
// and its undo.
void BM_ProjectAWholeSketch(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    CommandRecord record("project");
    record.set("sketch", "Sketch1").set("references", "Sketch2");
    for (auto _ : state) {
        Result<std::unique_ptr<Command>> command = makeProjectCommand(record);
        const CommandResult result = (*command)->execute(document);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        (*command)->undo(document);
    }
    state.counters["entities"] = kLines;
}
BENCHMARK(BM_ProjectAWholeSketch)->Unit(benchmark::kMillisecond);

// Baseline: the source sketch's kernel edges made at once and each projected.
void BM_ProjectKernelEdgesOnly(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    const auto& source = static_cast<const SketchObject&>(*document.objectNamed("Sketch2"));
    for (auto _ : state) {
        int projected = 0;
        for (const sketch::EntityEdge& edge : sketch::entityEdges(source.frame(), source.entities(), true)) {
            projected += geometry::projectEdge(gp_Ax3(), edge.edge).ok() ? 1 : 0;
        }
        benchmark::DoNotOptimize(projected);
    }
}
BENCHMARK(BM_ProjectKernelEdgesOnly)->Unit(benchmark::kMillisecond);

// A sketch of 1,000 projected lines updated while nothing moved: each source is resolved,
// projected and compared, and nothing is rewritten.
void BM_UpdateUnmovedProjections(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    CommandRecord record("project");
    record.set("sketch", "Sketch1").set("references", "Sketch2");
    Result<std::unique_ptr<Command>> command = makeProjectCommand(record);
    if (!(*command)->execute(document).ok) {
        state.SkipWithError("project failed");
        return;
    }
    auto& sketch = static_cast<SketchObject&>(*document.objectNamed("Sketch1"));
    for (auto _ : state) {
        if (sketch.update(document)) {
            state.SkipWithError("an unmoved projection was rewritten");
            break;
        }
    }
    state.counters["entities"] = static_cast<double>(sketch.entities().size());
}
BENCHMARK(BM_UpdateUnmovedProjections)->Unit(benchmark::kMillisecond);

// Baseline: the 1,000 sources resolved alone.
void BM_ResolveTheSourcesOnly(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    std::vector<std::string> sources;
    for (int i = 0; i < kLines; ++i) {
        sources.push_back("Sketch2/Line" + std::to_string(i + 1));
    }
    for (auto _ : state) {
        int resolved = 0;
        for (const std::string& source : sources) {
            resolved += resolveReference(document, source).ok() ? 1 : 0;
        }
        benchmark::DoNotOptimize(resolved);
    }
}
BENCHMARK(BM_ResolveTheSourcesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
