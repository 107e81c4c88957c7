// Sketch text layout: the font scan, a 100-character line and 2,000 characters in 40 lines laid out
// cold (a font whose glyphs were never rendered), warm (glyphs rendered, a new layout) and from the
// layout cache, against the kernel's own text builder on a fresh font in the same process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include <Font_FontMgr.hxx>
#include <NCollection_String.hxx>
#include <StdPrs_BRepFont.hxx>
#include <StdPrs_BRepTextBuilder.hxx>

#include "core/sketch/fonts.h"
#include "core/sketch/text_outlines.h"

namespace {

using namespace cad;

const std::string kLine =
    "The quick brown fox jumps over the lazy dog, while 12 wizards box jackdaws; sphinx of black quartz!!";

std::string block()
{
    std::string out;
    for (int k = 0; k < 40; ++k) {
        if (k > 0) {
            out += '\n';
        }
        out += kLine.substr(static_cast<std::size_t>(k) % 40, 50);
    }
    return out;
}

struct Style {
    std::string family;
    bool bold;
    bool italic;
};

/// Family and style pairs not loaded yet: each cold run takes the next one.
std::vector<Style>& freshStyles()
{
    static std::vector<Style> styles = [] {
        std::vector<Style> out;
        for (const std::string& family : geometry::installedFontFamilies()) {
            if (family.rfind("DejaVu", 0) == 0 || family.rfind("Liberation", 0) == 0) {
                for (int style = 0; style < 4; ++style) {
                    out.push_back({family, (style & 1) != 0, (style & 2) != 0});
                }
            }
        }
        return out;
    }();
    return styles;
}

sketch::Text textOf(const std::string& words, const Style& style)
{
    sketch::Text t;
    t.text = words;
    t.font = style.family;
    t.bold = style.bold;
    t.italic = style.italic;
    return t;
}

// The first call of the process: the kernel's system font scan, the alias and the user folders.
void BM_FontScanFirstCall(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(geometry::fontManager());
    }
}
BENCHMARK(BM_FontScanFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same scan again: system fonts, then the user font folders.
void BM_FontScanAgain(benchmark::State& state)
{
    Font_FontMgr& manager = *geometry::fontManager();
    for (auto _ : state) {
        const std::lock_guard<std::mutex> lock(geometry::fontMutex);
        manager.InitFontDataBase();
        geometry::UserFontScan scan(geometry::userFontFolders());
        benchmark::DoNotOptimize(scan.run(manager));
    }
}
BENCHMARK(BM_FontScanAgain)->Unit(benchmark::kMillisecond);

void layOutCold(benchmark::State& state, const std::string& words)
{
    std::vector<Style>& styles = freshStyles();
    for (auto _ : state) {
        if (styles.empty()) {
            state.SkipWithError("no fresh font left");
            break;
        }
        const Style style = styles.back();
        styles.pop_back();
        const auto edges = geometry::textOutlines(textOf(words, style));
        if (!edges.ok()) {
            state.SkipWithError(edges.error().c_str());
            break;
        }
        state.counters["edges"] = static_cast<double>(edges->size());
    }
}

// The kernel's own builder on a font object of its own, so that its glyphs are never cached.
void kernelCold(benchmark::State& state, const std::string& words)
{
    for (auto _ : state) {
        StdPrs_BRepFont font;
        font.FindAndInit("DejaVu Sans", Font_FontAspect_Regular, 100.0, Font_StrictLevel_Aliases);
        StdPrs_BRepTextBuilder builder;
        benchmark::DoNotOptimize(builder.Perform(font, NCollection_String(words.c_str())));
    }
}

void BM_Line100Cold(benchmark::State& state)
{
    layOutCold(state, kLine);
}
BENCHMARK(BM_Line100Cold)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_Line100KernelBuilderCold(benchmark::State& state)
{
    kernelCold(state, kLine);
}
BENCHMARK(BM_Line100KernelBuilderCold)->Unit(benchmark::kMillisecond);

void BM_Block2000Cold(benchmark::State& state)
{
    layOutCold(state, block());
}
BENCHMARK(BM_Block2000Cold)->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_Block2000KernelBuilderCold(benchmark::State& state)
{
    kernelCold(state, block());
}
BENCHMARK(BM_Block2000KernelBuilderCold)->Unit(benchmark::kMillisecond);

// Glyphs rendered before, but each layout new (the text moves): scaling, placing and copying.
void layOutWarm(benchmark::State& state, const std::string& words)
{
    sketch::Text t = textOf(words, {"DejaVu Sans", false, false});
    benchmark::DoNotOptimize(geometry::textOutlines(t));
    static double x = 0.0;  // never the same position twice, also across repetitions
    for (auto _ : state) {
        t.position = gp_Pnt2d(x += 1.0, 0.0);
        benchmark::DoNotOptimize(geometry::textOutlines(t));
    }
}

void BM_Line100Warm(benchmark::State& state)
{
    layOutWarm(state, kLine);
}
BENCHMARK(BM_Line100Warm)->Unit(benchmark::kMillisecond);

void BM_Block2000Warm(benchmark::State& state)
{
    layOutWarm(state, block());
}
BENCHMARK(BM_Block2000Warm)->Unit(benchmark::kMillisecond);

// The same layout again: a copy of the cached edge list.
void BM_Line100Cached(benchmark::State& state)
{
    const sketch::Text t = textOf(kLine, {"DejaVu Sans", false, false});
    benchmark::DoNotOptimize(geometry::textOutlines(t));
    for (auto _ : state) {
        benchmark::DoNotOptimize(geometry::textOutlines(t));
    }
}
BENCHMARK(BM_Line100Cached)->Unit(benchmark::kMicrosecond);

}  // namespace
