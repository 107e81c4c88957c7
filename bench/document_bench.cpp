// Change propagation in a large document: a sketch used by one body among 500 bodies of three
// features each. The features hand the state through, so the figures leave out geometry builds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/named_shape.h"

namespace {

class StandInSketch : public cad::DocumentObject {
public:
    using DocumentObject::DocumentObject;
    std::string_view typeName() const override { return "Sketch"; }
};

class StandInFeature : public cad::FeatureObject {
public:
    StandInFeature(std::string name, std::vector<std::string> inputs)
        : FeatureObject(std::move(name)), inputs_(std::move(inputs))
    {
    }
    std::string_view typeName() const override { return "Extrude"; }
    std::vector<std::string> inputs() const override { return inputs_; }
    cad::Result<cad::geometry::NamedShape> build(const cad::Document&,
                                                 const cad::geometry::NamedShape& before) const override
    {
        return before;
    }

private:
    std::vector<std::string> inputs_;
};

// Bodies of three features; the later features of a body read the body itself. The body in the
// middle of the document starts from "Sketch1"; the others name sketches of their own, which
// the benchmark leaves out, so the document holds 2,001 objects for 500 bodies.
void fillDocument(cad::Document& document, int bodies)
{
    document.addObject(std::make_unique<StandInSketch>("Sketch1"));
    for (int b = 1; b <= bodies; ++b) {
        const std::string n = std::to_string(b);
        const std::string sketch = b == bodies / 2 ? "Sketch1" : "Sketch" + std::to_string(b + 1);
        std::vector<std::string> features;
        for (int f = 1; f <= 3; ++f) {
            const std::string name = "Extrude" + n + "_" + std::to_string(f);
            std::vector<std::string> inputs{f == 1 ? sketch : "Body" + n};
            document.addObject(std::make_unique<StandInFeature>(name, std::move(inputs)));
            features.push_back(name);
        }
        auto body = std::make_unique<cad::GeometryObject>("Body" + n);
        body->setFeatures(std::move(features));
        document.addObject(std::move(body));
    }
}

void BM_NotifyChangedSketchOfOneBody(benchmark::State& state)
{
    cad::Document document;
    fillDocument(document, static_cast<int>(state.range(0)));
    const cad::DocumentObject* sketch = document.objectNamed("Sketch1");
    for (auto _ : state) {
        document.notifyChanged(*sketch);
    }
    state.counters["objects"] = static_cast<double>(document.objects().size());
}
BENCHMARK(BM_NotifyChangedSketchOfOneBody)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_RecomputeAll(benchmark::State& state)
{
    cad::Document document;
    fillDocument(document, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        document.recomputeAll();
    }
    state.counters["objects"] = static_cast<double>(document.objects().size());
}
BENCHMARK(BM_RecomputeAll)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_UniqueName(benchmark::State& state)
{
    cad::Document document;
    fillDocument(document, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.uniqueName("Body"));
    }
}
BENCHMARK(BM_UniqueName)->Arg(500);

}  // namespace
