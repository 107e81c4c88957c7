// The speed of the window's chrome, each beside a bare Qt baseline in the same process:
// - the whole icon set in both variants at first use, beside bare QSvgRenderer drawing the same
//   documents (every mode and size, and only the distinct ones the set draws);
// - the whole set first drawn idle, as the window's first frame draws its buttons, beside the
//   same draws rendering every colour of each icon;
// - a cached icon, beside a QHash lookup of a ready key;
// - the command palette's filter over 400 actions, one keystroke at a time;
// - laying out a tool strip of 30 items for a new width, beside a QHBoxLayout of the same widgets,
//   with all of them fitting and with a third hidden.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_chrome
// (first use is measured once per process: run the program a few times).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>

#include "app/chrome/command_palette.h"
#include "app/chrome/icon.h"
#include "app/chrome/tool_strip.h"
#include "bench/shell_bench_support.h"

namespace {

using namespace cad::ui;

constexpr std::array<int, 3> kSizes{16, 18, 20};
// The colours of the eight mode and state pairs of each variant.
const std::array<QColor, 8> kNormalColours{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#05aa3d"),
                                           QColor("#05aa3d"), QColor("#05aa3d"), QColor("#05aa3d"),
                                           QColor("#4b5563"), QColor("#4b5563")};
const std::array<QColor, 8> kFlatColours{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#b8c2cc"),
                                         QColor("#e6edf3"), QColor("#e6edf3"), QColor("#e6edf3"),
                                         QColor("#4b5563"), QColor("#4b5563")};

/// One document drawn by a fresh QSvgRenderer into a transparent pixmap at ratio 2.
QPixmap bareRender(const QString& document, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(document.toUtf8());
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size * 2, size * 2));
    painter.end();
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

/// Loads the SVG module and warms the painter before anything is timed.
void warmUp()
{
    bareRender(iconDocument(QStringLiteral("<path d=\"M1 1h2\"/>"), Qt::white), 16);
}

void BM_IconSetFirstUse(benchmark::State& state)
{
    warmUp();
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            benchmark::DoNotOptimize(icon(name));
            benchmark::DoNotOptimize(flatIcon(name));
        }
    }
    state.counters["icons"] = static_cast<double>(cachedIconCount());
}
BENCHMARK(BM_IconSetFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Draws every document of the set once, so that both benchmarks below find the heap grown and the
/// reader's and painter's code loaded, whichever runs first.
void warmUpEveryDocument()
{
    warmUp();
    for (const QString& name : iconNames()) {
        benchmark::DoNotOptimize(iconSvg(iconTable().value(name), Qt::white, 16, 2.0));
    }
}

/// Every icon of the set in both variants drawn for the first time as an idle toolbar button
/// draws it (normal mode, off, 18 logical pixels): only the idle colour is rendered, at each size.
void BM_IconSetFirstDrawnIdle(benchmark::State& state)
{
    warmUpEveryDocument();
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            for (const QIcon& shown : {icon(name), flatIcon(name)}) {
                benchmark::DoNotOptimize(shown.pixmap(QSize(18, 18), 1.0, QIcon::Normal, QIcon::Off));
            }
        }
    }
    state.counters["renders"] = static_cast<double>(renderedIconCount());
}
BENCHMARK(BM_IconSetFirstDrawnIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The same first draws when drawing an icon rendered every distinct colour of its variant at
/// each size, each from a fresh reader of its document.
void BM_IconSetFirstDrawnIdleEveryColour_Baseline(benchmark::State& state)
{
    // The mode and state of each of the eight colours above.
    const std::array<std::pair<QIcon::Mode, QIcon::State>, 8> modes{{{QIcon::Normal, QIcon::Off},
                                                                     {QIcon::Active, QIcon::Off},
                                                                     {QIcon::Normal, QIcon::On},
                                                                     {QIcon::Active, QIcon::On},
                                                                     {QIcon::Selected, QIcon::Off},
                                                                     {QIcon::Selected, QIcon::On},
                                                                     {QIcon::Disabled, QIcon::Off},
                                                                     {QIcon::Disabled, QIcon::On}}};
    warmUpEveryDocument();
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            const QString fragment = iconTable().value(name);
            for (const auto* colours : {&kNormalColours, &kFlatColours}) {
                QIcon whole;
                for (const int size : kSizes) {
                    QHash<QRgb, QPixmap> rendered;
                    for (std::size_t i = 0; i < colours->size(); ++i) {
                        const QColor& colour = (*colours)[i];
                        auto pixmap = rendered.find(colour.rgb());
                        if (pixmap == rendered.end()) {
                            pixmap = rendered.insert(colour.rgb(), iconSvg(fragment, colour, size, 2.0));
                        }
                        whole.addPixmap(pixmap.value(), modes[i].first, modes[i].second);
                    }
                }
                benchmark::DoNotOptimize(whole.pixmap(QSize(18, 18), 1.0, QIcon::Normal, QIcon::Off));
            }
        }
    }
}
BENCHMARK(BM_IconSetFirstDrawnIdleEveryColour_Baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Every mode and state of every size: 48 documents a name.
void BM_IconSetBareSvgEveryMode_Baseline(benchmark::State& state)
{
    warmUp();
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            const QString fragment = iconTable().value(name);
            for (const auto* colours : {&kNormalColours, &kFlatColours}) {
                for (const int size : kSizes) {
                    for (const QColor& colour : *colours) {
                        benchmark::DoNotOptimize(bareRender(iconDocument(fragment, colour), size));
                    }
                }
            }
        }
    }
}
BENCHMARK(BM_IconSetBareSvgEveryMode_Baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Only the distinct documents the set draws: four colours of the normal variant and three of
/// the flat one, at each size.
void BM_IconSetBareSvgDistinct_Baseline(benchmark::State& state)
{
    const std::array<QColor, 4> normal{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#05aa3d"),
                                       QColor("#4b5563")};
    const std::array<QColor, 3> flat{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#4b5563")};
    warmUp();
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            const QString fragment = iconTable().value(name);
            for (const int size : kSizes) {
                for (const QColor& colour : normal) {
                    benchmark::DoNotOptimize(bareRender(iconDocument(fragment, colour), size));
                }
                for (const QColor& colour : flat) {
                    benchmark::DoNotOptimize(bareRender(iconDocument(fragment, colour), size));
                }
            }
        }
    }
}
BENCHMARK(BM_IconSetBareSvgDistinct_Baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The distinct documents again, each pixmap kept as the cache keeps it.
void BM_IconSetBareSvgDistinctKept_Baseline(benchmark::State& state)
{
    const std::array<QColor, 4> normal{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#05aa3d"),
                                       QColor("#4b5563")};
    const std::array<QColor, 3> flat{QColor("#b8c2cc"), QColor("#e6edf3"), QColor("#4b5563")};
    warmUp();
    std::vector<QPixmap> kept;
    for (auto _ : state) {
        for (const QString& name : iconNames()) {
            const QString fragment = iconTable().value(name);
            for (const int size : kSizes) {
                for (const QColor& colour : normal) {
                    kept.push_back(bareRender(iconDocument(fragment, colour), size));
                }
                for (const QColor& colour : flat) {
                    kept.push_back(bareRender(iconDocument(fragment, colour), size));
                }
            }
        }
    }
    state.counters["pixmaps"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_IconSetBareSvgDistinctKept_Baseline)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CachedIcon(benchmark::State& state)
{
    const QString name = QStringLiteral("extrude");
    icon(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(icon(name));
    }
}
BENCHMARK(BM_CachedIcon);

void BM_CachedIconQHash_Baseline(benchmark::State& state)
{
    QHash<QString, QIcon> hash;
    for (const QString& name : iconNames()) {
        hash.insert(name + QStringLiteral("|on"), QIcon());
    }
    const QString key = QStringLiteral("extrude|on");
    for (auto _ : state) {
        benchmark::DoNotOptimize(hash.value(key));
    }
}
BENCHMARK(BM_CachedIconQHash_Baseline);

/// 400 actions titled from a few words each, like the window's.
std::vector<std::unique_ptr<QAction>> paletteActions()
{
    const std::array<const char*, 20> words{"Sketch",  "Extrude", "Revolve", "Pattern",     "Fillet",
                                            "Chamfer", "Mirror",  "Hole",    "Thread",      "Plane",
                                            "Flange",  "Export",  "Import",  "Scan",        "Fit",
                                            "Measure", "Section", "Body",    "Rectangular", "Circular"};
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 400; ++i) {
        const QString title =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(words[i % 20]), QString::fromLatin1(words[(i / 20) % 20]))
                .arg(i);
        actions.push_back(std::make_unique<QAction>(icon(QStringLiteral("extrude")), title));
    }
    return actions;
}

void BM_PaletteFilterKeystroke400(benchmark::State& state)
{
    QWidget window;
    window.resize(1000, 700);
    auto* palette = new CommandPalette(&window);
    const std::vector<std::unique_ptr<QAction>> actions = paletteActions();
    QList<QAction*> list;
    for (const auto& action : actions) {
        list.append(action.get());
    }
    window.show();
    palette->popup(list);
    // What a user types, one keystroke after another, and deletes again.
    const QStringList typed{"",       "e",       "ex", "ext", "ext ", "ext p",
                            "ext pa", "ext pat", "r",  "re",  "rec",  "s"};
    for (auto _ : state) {
        for (const QString& text : typed) {
            palette->filter(text);
        }
    }
    state.counters["per_keystroke"] =
        benchmark::Counter(static_cast<double>(typed.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaletteFilterKeystroke400)->Unit(benchmark::kMillisecond);

std::vector<QWidget*> thirtyButtons(QWidget* parent)
{
    std::vector<QWidget*> buttons;
    for (int i = 0; i < 30; ++i) {
        auto* button = new QToolButton(parent);
        button->setIcon(icon(QStringLiteral("box")));
        button->setFixedSize(32, 32);
        buttons.push_back(button);
    }
    return buttons;
}

// The widths a strip is given in turn: both hold all 30 items (Arg 0), or the second hides a
// third of them (Arg 1).
int benchWidth(int step, bool overflow)
{
    return step % 2 == 0 ? 1100 : (overflow ? 700 : 1050);
}

void BM_ToolStripRelayout30(benchmark::State& state)
{
    QWidget window;
    auto* strip = new ToolStrip(&window);
    for (QWidget* button : thirtyButtons(nullptr)) {
        strip->addGroup(button);
    }
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        strip->resize(benchWidth(step++, state.range(0) != 0), 40);
    }
}
BENCHMARK(BM_ToolStripRelayout30)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HBoxLayout30_Baseline(benchmark::State& state)
{
    QWidget window;
    auto* row = new QWidget(&window);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget* button : thirtyButtons(row)) {
        layout->addWidget(button);
    }
    layout->addStretch(1);
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        row->resize(benchWidth(step++, state.range(0) != 0), 40);
    }
}
BENCHMARK(BM_HBoxLayout30_Baseline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_chrome");
}
