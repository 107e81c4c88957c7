// 100,000 sketch entities and constraints written as JSON text and read back, against the JSON
// library's bare dump and parse and against a reference check that walks the entity list per
// constraint; one wide object parsed by the bounded parse and by the library.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/json_text.h"
#include "core/project/sketch_json.h"

namespace {

using namespace cad::sketch;
using cad::Json;

/// `count` entities, the nine kinds in turn, each group of nine laid out apart.
std::vector<Entity> entities(int count)
{
    std::vector<Entity> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = (i / 9 % 300) * 40.0 + 0.1;
        const double y = (i / 2700) * 40.0 + 1.0 / 3.0;
        const gp_Pnt2d at(x, y);
        const std::string n = std::to_string(i);
        switch (i % 9) {
            case 0:
                out.push_back({"Line" + n, Line{at, gp_Pnt2d(x + 10.25, y)}});
                break;
            case 1:
                out.push_back({"Circle" + n, Circle{gp_Pnt2d(x + 20, y + 5), 2.5}});
                break;
            case 2:
                out.push_back({"Rectangle" + n, Rectangle{x, y + 10, 6.5, 3.125}});
                break;
            case 3:
                out.push_back({"Point" + n, Point{gp_Pnt2d(x + 1.5, y + 7.75)}});
                break;
            case 4:
                out.push_back({"Arc" + n, Arc{gp_Pnt2d(x + 20, y + 5), 4.0, 12.5, 145.0}});
                break;
            case 5:
                out.push_back({"Polygon" + n, Polygon{gp_Pnt2d(x + 30, y + 20), 3.0, 6, 15.0}});
                break;
            case 6: {
                Spline spline;
                for (int k = 0; k < 5; ++k) {
                    spline.points.emplace_back(x + k * 2.5, y + 25 + 3.0 * std::sin(k * 1.3 + i));
                }
                out.push_back({"Spline" + n, spline});
                break;
            }
            case 7:
                out.push_back({"Slot" + n, Slot{gp_Pnt2d(x, y + 30), gp_Pnt2d(x + 8, y + 30), 2.0}});
                break;
            default: {
                Text text;
                text.text = "T" + n;
                text.height = 2.5;
                text.position = gp_Pnt2d(x, y + 35);
                text.bold = i % 2 == 0;
                out.push_back({"Text" + n, text});
            }
        }
        out.back().construction = i % 13 == 0;
    }
    return out;
}

Reference ref(const std::string& entity, const std::string& part = {})
{
    return {entity, part};
}

/// `count` constraints over the entities of `entities(count)`, eleven kinds with values, labels,
/// expressions and data, each referring to its own group of nine.
std::vector<Constraint> constraints(int count)
{
    std::vector<Constraint> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int g = i / 11 * 9 % (count / 9 * 9);
        const std::string line = "Line" + std::to_string(g);
        const std::string circle = "Circle" + std::to_string(g + 1);
        const std::string point = "Point" + std::to_string(g + 3);
        const std::string arc = "Arc" + std::to_string(g + 4);
        Constraint c;
        c.id = "C" + std::to_string(i);
        switch (i % 11) {
            case 0:
                c.kind = ConstraintKind::Horizontal;
                c.refs = {ref(line)};
                break;
            case 1:
                c.kind = ConstraintKind::Coincident;
                c.refs = {ref(line, "end"), ref(point)};
                break;
            case 2:
                c.kind = ConstraintKind::Concentric;
                c.refs = {ref(circle), ref(arc)};
                break;
            case 3:
                c.kind = ConstraintKind::Tangent;
                c.refs = {ref(line), ref(circle)};
                c.data = {1.0};
                break;
            case 4:
                c.kind = ConstraintKind::Radius;
                c.refs = {ref(circle)};
                c.value = 2.5;
                break;
            case 5:
                c.kind = ConstraintKind::Distance;
                c.refs = {ref(line, "start"), ref(point)};
                c.value = 7.9;
                c.label = gp_Pnt2d(1.5, -2.25);
                c.expression = cad::Expression{"gap * 2"};
                break;
            case 6:
                c.kind = ConstraintKind::Length;
                c.refs = {ref(line)};
                c.value = 10.25;
                break;
            case 7:
                c.kind = ConstraintKind::Equal;
                c.refs = {ref(circle), ref(arc)};
                break;
            case 8:
                c.kind = ConstraintKind::Fix;
                c.refs = {ref(point)};
                c.data = {1.5, 7.75};
                break;
            case 9:
                c.kind = ConstraintKind::Midpoint;
                c.refs = {ref(point), ref(line)};
                break;
            default:
                c.kind = ConstraintKind::HorizontalDistance;
                c.refs = {ref(line, "start"), ref(arc, "center")};
                c.value = 20.0;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::string writeEntities(const std::vector<Entity>& list)
{
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(list.size());
    for (const Entity& e : list) {
        array.push_back(cad::entityToJson(e, "sketch S"));
    }
    return array.dump();
}

std::string writeConstraints(const std::vector<Constraint>& list)
{
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(list.size());
    for (const Constraint& c : list) {
        array.push_back(cad::constraintToJson(c, "sketch S"));
    }
    return array.dump();
}

std::vector<Entity> readEntities(const std::string& text)
{
    cad::Result<Json> parsed = cad::parseJsonText(text);
    std::vector<Entity> out;
    out.reserve(parsed->size());
    for (const Json& e : *parsed) {
        out.push_back(cad::entityFromJson(e, "sketch S"));
    }
    return out;
}

void BM_WriteEntities(benchmark::State& state)
{
    const std::vector<Entity> list = entities(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeEntities(list));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadEntities(benchmark::State& state)
{
    const std::string text = writeEntities(entities(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEntities(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_WriteConstraints(benchmark::State& state)
{
    const std::vector<Constraint> list = constraints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeConstraints(list));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Reads the constraints as a sketch reader does: one entity index for the whole list.
void BM_ReadConstraints(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Entity> list = entities(count);
    const std::string text = writeConstraints(constraints(count));
    for (auto _ : state) {
        const cad::Result<Json> parsed = cad::parseJsonText(text);
        const EntityNames names(list);
        std::vector<Constraint> out;
        out.reserve(parsed->size());
        for (const Json& c : *parsed) {
            out.push_back(cad::constraintFromJson(c, "sketch S", list, names));
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// The path to avoid: every constraint goes over the whole entity list (here to index it).
void BM_ReadConstraintsWalkingEntities(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<Entity> list = entities(count);
    const std::string text = writeConstraints(constraints(count));
    for (auto _ : state) {
        const cad::Result<Json> parsed = cad::parseJsonText(text);
        std::vector<Constraint> out;
        out.reserve(parsed->size());
        for (const Json& c : *parsed) {
            out.push_back(cad::constraintFromJson(c, "sketch S", list));
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

/// Baselines: the JSON library alone on the same text.
void BM_LibraryParseEntities(benchmark::State& state)
{
    const std::string text = writeEntities(entities(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// The bounded parse alone on that text, to set against the library's.
void BM_BoundedParseEntities(benchmark::State& state)
{
    const std::string text = writeEntities(entities(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::parseJsonText(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LibraryDumpEntities(benchmark::State& state)
{
    const Json json = Json::parse(writeEntities(entities(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(json.dump());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string wideObject(int members)
{
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

/// One object of many members: the bounded parse appends each, the library searches the object first.
void BM_BoundedParseWideObject(benchmark::State& state)
{
    const std::string text = wideObject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::parseJsonText(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LibraryParseWideObject(benchmark::State& state)
{
    const std::string text = wideObject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Json::parse(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_WriteEntities)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntities)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDumpEntities)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParseEntities)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedParseEntities)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteConstraints)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConstraints)->Arg(1000)->Arg(4000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadConstraintsWalkingEntities)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedParseWideObject)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParseWideObject)->Arg(20000)->Unit(benchmark::kMillisecond);
