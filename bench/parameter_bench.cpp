// set_parameter on a document whose parameters drive 50 sketches of 10 dimensions each and 200
// extrudes in 10 bodies, stage by stage: the whole command, the recompute alone (the baseline run
// in the same process), the re-evaluation walk (values written in, sketches solved again), and
// the saving of what a refusal or an undo puts back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/expression_holders.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/extrude_feature.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;

constexpr int kDimensionedSketches = 50;
constexpr int kDimensionsPerSketch = 10;
constexpr int kBodies = 10;
constexpr int kExtrudesPerBody = 20;

Expression expression(const std::string& text)
{
    return Expression{text, units::Length::Millimeters, true};
}

sketch::Constraint made(sketch::ConstraintKind kind, std::vector<sketch::Reference> refs,
                        std::optional<double> value, const std::vector<sketch::Entity>& entities,
                        std::string id)
{
    Result<sketch::Constraint> constraint = sketch::makeConstraint(kind, std::move(refs), value, entities);
    if (!constraint) {
        std::abort();
    }
    constraint->id = std::move(id);
    return std::move(*constraint);
}

/// Ten separate lines, each with its start fixed, held horizontal and its length "len + i".
void addDimensionedSketch(Document& document, const std::string& name)
{
    std::vector<sketch::Entity> entities;
    for (int i = 0; i < kDimensionsPerSketch; ++i) {
        const double y = 10.0 * i;
        entities.push_back({"Line" + std::to_string(i + 1), sketch::Line{{0.0, y}, {20.0 + i, y}}});
    }
    std::vector<sketch::Constraint> constraints;
    for (int i = 0; i < kDimensionsPerSketch; ++i) {
        const std::string line = "Line" + std::to_string(i + 1);
        const std::string n = std::to_string(i + 1);
        constraints.push_back(made(sketch::ConstraintKind::Fix, {{line, "start"}}, {}, entities, "Fix" + n));
        constraints.push_back(
            made(sketch::ConstraintKind::Horizontal, {{line, ""}}, {}, entities, "Horizontal" + n));
        sketch::Constraint length =
            made(sketch::ConstraintKind::Length, {{line, ""}}, 20.0 + i, entities, "Length" + n);
        length.expression = expression("len + " + std::to_string(i));
        constraints.push_back(std::move(length));
    }
    auto sketch = std::make_unique<SketchObject>(name, *sketch::originPlane("XY"), "");
    sketch->setEntities(std::move(entities));
    sketch->setConstraints(std::move(constraints));
    document.addObject(std::move(sketch));
}

void addProfileSketch(Document& document, const std::string& name, sketch::Geometry geometry)
{
    auto sketch = std::make_unique<SketchObject>(name, *sketch::originPlane("XY"), "");
    sketch->setEntities({{"Outline", std::move(geometry)}});
    document.addObject(std::move(sketch));
}

/// Per body a 40 x 40 plate of thickness "plate", then 19 pegs of height "peg" joined on it.
void addBodies(Document& document)
{
    for (int b = 0; b < kBodies; ++b) {
        const std::string body = "Body" + std::to_string(b + 1);
        const double x0 = 100.0 * b;
        std::vector<std::string> features;
        for (int e = 0; e < kExtrudesPerBody; ++e) {
            const std::string tag = std::to_string(b * kExtrudesPerBody + e + 1);
            ExtrudeParams params;
            params.sketch = "Profile" + tag;
            if (e == 0) {
                addProfileSketch(document, params.sketch, sketch::Rectangle{x0, 0.0, 40.0, 40.0});
                params.distance = 4.0;
                params.distanceExpression = expression("plate");
            } else {
                const gp_Pnt2d centre(x0 + 4.0 + 8.0 * ((e - 1) % 5), 4.0 + 8.0 * ((e - 1) / 5));
                addProfileSketch(document, params.sketch, sketch::Circle{centre, 2.0});
                params.distance = 6.0;
                params.distanceExpression = expression("peg");
                params.operation = FeatureOperation::Join;
            }
            const std::string feature = "Extrude" + tag;
            document.addObject(makeExtrudeFeature(feature, params));
            features.push_back(feature);
        }
        auto geometry = std::make_unique<GeometryObject>(body);
        geometry->setFeatures(std::move(features));
        document.addObject(std::move(geometry));
    }
}

void buildDocument(Document& document, bool withBodies = true)
{
    document.setParameters(
        {{"len", expression("20"), ""}, {"plate", expression("4"), ""}, {"peg", expression("6"), ""}});
    for (int i = 0; i < kDimensionedSketches; ++i) {
        addDimensionedSketch(document, "Sketch" + std::to_string(i + 1));
    }
    if (withBodies) {
        addBodies(document);
    }
    document.recomputeAll();
}

/// The set_parameter record that gives `name` the other of two values each time.
CommandRecord nextRecord(const std::string& name, bool& high, const char* low, const char* higher)
{
    high = !high;
    CommandRecord record("set_parameter");
    record.set("name", name).set("expression", high ? higher : low);
    return record;
}

void runCommand(benchmark::State& state, const CommandRegistry& registry, Document& document,
                const CommandRecord& record)
{
    const units::ScopedLookup scope(document.parameterLookup(), document.lengthUnit());
    Result<std::unique_ptr<Command>> command = registry.create(record);
    if (!command) {
        state.SkipWithError(command.error().c_str());
        return;
    }
    const CommandResult result = (*command)->execute(document);
    if (!result.ok) {
        state.SkipWithError(result.message.c_str());
    }
}

// The whole command: the dimensions change, all 50 sketches are solved again, and every body is
// rebuilt by the recompute.
void BM_SetParameterDrivingDimensionsAndExtrudes(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    const CommandRegistry registry = registerCoreCommands();
    bool high = false;
    for (auto _ : state) {
        runCommand(state, registry, document,
                   nextRecord(state.range(0) == 0 ? "len" : "peg", high, "20", "25"));
    }
    state.SetLabel(state.range(0) == 0 ? "len: 50 sketches solved again" : "peg: 190 extrude heights");
}
BENCHMARK(BM_SetParameterDrivingDimensionsAndExtrudes)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same command on the 50 dimensioned sketches without the bodies: everything the command does
// besides rebuilding bodies.
void BM_SetParameterWithoutBodies(benchmark::State& state)
{
    Document document;
    buildDocument(document, false);
    const CommandRegistry registry = registerCoreCommands();
    bool high = false;
    for (auto _ : state) {
        runCommand(state, registry, document, nextRecord("len", high, "20", "25"));
    }
}
BENCHMARK(BM_SetParameterWithoutBodies)->Unit(benchmark::kMillisecond);

// The baseline: the recompute the command ends with, alone.
void BM_RecomputeAlone(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    for (auto _ : state) {
        document.recomputeAll();
    }
}
BENCHMARK(BM_RecomputeAlone)->Iterations(3)->Unit(benchmark::kMillisecond);

// The re-evaluation walk alone: every stored expression evaluated and written in, and the 50
// sketches solved again (their values alternate).
void BM_ReevaluationWalk(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    bool high = false;
    std::vector<std::string> warnings;
    for (auto _ : state) {
        high = !high;
        document.setParameters({{"len", expression(high ? "25" : "20"), ""},
                                {"plate", expression("4"), ""},
                                {"peg", expression("6"), ""}});
        const units::ScopedLookup scope(document.parameterLookup(), units::Length::Millimeters);
        for (const auto& object : document.objects()) {
            if (const ExpressionHolder* holder = expressionHolderOf(*object)) {
                holder->refresh(document, *object, warnings);
            }
        }
    }
    if (!warnings.empty()) {
        state.SkipWithError(warnings.front().c_str());
    }
}
BENCHMARK(BM_ReevaluationWalk)->Unit(benchmark::kMillisecond);

// Saving the parameters and every value the walk can rewrite, as each run of the command does.
void BM_SaveExpressionValues(benchmark::State& state)
{
    Document document;
    buildDocument(document);
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.saveExpressionValues());
    }
}
BENCHMARK(BM_SaveExpressionValues)->Unit(benchmark::kMillisecond);

}  // namespace
