// The command log and the history panel, each beside bare Qt in the same process:
// - 5,000 command events appended to the log as the window appends them, beside
//   QPlainTextEdit::appendHtml of the same paragraphs, ready made, in an editor of the same font
//   and block limit;
// - a history of 1,500 steps in 100 bodies: one burst of notifications (one per object) and the
//   one rebuild it causes, beside filling a QListWidget with the same rows (icon, text, tooltip).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_log_history
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <gp_Ax3.hxx>

#include "app/chrome/command_log.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/history_steps.h"
#include "app/chrome/icon.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"

namespace {

using namespace cad;
using namespace cad::ui;

constexpr int kLogEntries = 5000;
constexpr int kBodies = 100;
constexpr int kFeaturesPerBody = 14;  // and one sketch: 15 steps a body, 1,500 in all

/// The events of a working session: boxes made, undone, redone, and now and then refused.
std::vector<CommandEvent> sessionEvents()
{
    std::vector<CommandEvent> events;
    events.reserve(kLogEntries);
    for (int i = 0; i < kLogEntries; ++i) {
        CommandRecord record("create_box");
        record.set("width", 10.0 + i * 0.25)
            .set("depth", 20)
            .set("height", 5.5)
            .set("name", "Body" + std::to_string(i));
        CommandEvent event{CommandEvent::Kind::Executed, record, {}};
        switch (i % 10) {
            case 7:
                event.kind = CommandEvent::Kind::Undone;
                break;
            case 8:
                event.kind = CommandEvent::Kind::Redone;
                break;
            case 9:
                event.kind = CommandEvent::Kind::Failed;
                event.message = "\"width\" must be greater than 0 <mm>.";
                break;
            default:
                break;
        }
        events.push_back(std::move(event));
    }
    return events;
}

void BM_CommandLog5000Entries(benchmark::State& state)
{
    const std::vector<CommandEvent> events = sessionEvents();
    for (auto _ : state) {
        state.PauseTiming();
        auto log = std::make_unique<CommandLog>();
        log->resize(620, 166);
        log->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const CommandEvent& event : events) {
            log->appendEntry(event);
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(log->document()->blockCount());
    }
}
BENCHMARK(BM_CommandLog5000Entries)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainTextEditAppendHtml5000_Baseline(benchmark::State& state)
{
    QStringList paragraphs;
    for (const CommandEvent& event : sessionEvents()) {
        paragraphs.append(commandLogEntryHtml(event));
    }
    const QFont font = CommandLog().font();
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<QPlainTextEdit>();
        edit->setReadOnly(true);
        edit->setFont(font);
        edit->setMaximumBlockCount(CommandLog::kMaximumEntries);
        edit->document()->setDocumentMargin(10);
        edit->resize(620, 166);
        edit->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (const QString& paragraph : paragraphs) {
            edit->appendHtml(paragraph);
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(edit->document()->blockCount());
    }
}
BENCHMARK(BM_PlainTextEditAppendHtml5000_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

/// A feature that hands the body through: the panel's work without kernel work.
class PassStep : public FeatureObject {
public:
    using FeatureObject::FeatureObject;
    std::string_view typeName() const override { return "Step"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document&, const geometry::NamedShape& before) const override
    {
        return before;
    }
};

/// 100 bodies of a sketch and 14 features each, the features of all bodies interleaved in the
/// document and listed by each body in the opposite order, so every rebuild reorders them.
std::unique_ptr<Document> longHistory()
{
    auto document = std::make_unique<Document>();
    for (int body = 0; body < kBodies; ++body) {
        document->addObject(
            std::make_unique<SketchObject>("Sketch" + std::to_string(body + 1), gp_Ax3(), ""));
    }
    for (int feature = 0; feature < kFeaturesPerBody; ++feature) {
        for (int body = 0; body < kBodies; ++body) {
            document->addObject(std::make_unique<PassStep>("Step" + std::to_string(body + 1) + "_" +
                                                           std::to_string(feature + 1)));
        }
    }
    for (int body = 0; body < kBodies; ++body) {
        std::vector<std::string> features;
        for (int feature = kFeaturesPerBody; feature >= 1; --feature) {
            features.push_back("Step" + std::to_string(body + 1) + "_" + std::to_string(feature));
        }
        auto object = std::make_unique<GeometryObject>("Body" + std::to_string(body + 1));
        object->setFeatures(features);
        document->addObject(std::move(object));
    }
    return document;
}

void BM_HistoryPanelBurst1500Steps(benchmark::State& state)
{
    const std::unique_ptr<Document> document = longHistory();
    QWidget host;
    host.resize(260, 900);
    auto* panel = new HistoryPanel(*document, &host);
    panel->setExpanded(true);
    panel->setGeometry(20, 10, 214, 880);
    host.show();
    QApplication::processEvents();
    int rebuilds = 0;
    QObject::connect(panel->list()->model(), &QAbstractItemModel::modelReset, [&rebuilds] { ++rebuilds; });
    for (auto _ : state) {
        for (const auto& object : document->objects()) {
            panel->objectChanged(*object);
        }
        QApplication::processEvents();
    }
    state.counters["rows"] = panel->list()->count();
    state.counters["rebuildsPerBurst"] =
        static_cast<double>(rebuilds) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HistoryPanelBurst1500Steps)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_QListWidgetFill1500Rows_Baseline(benchmark::State& state)
{
    const std::unique_ptr<Document> document = longHistory();
    struct Row {
        QIcon icon;
        QString text;
        QString tip;
    };
    std::vector<Row> rows;
    for (const DocumentObject* step : historySteps(*document)) {
        const QString name = QString::fromStdString(step->name());
        rows.push_back({icon(historyIconName(*step)), name, QStringLiteral("<b>%1</b>").arg(name)});
    }
    QWidget host;
    host.resize(260, 900);
    auto* list = new QListWidget(&host);
    list->setIconSize(QSize(18, 18));
    list->setGeometry(20, 10, 214, 880);
    host.show();
    QApplication::processEvents();
    for (auto _ : state) {
        list->clear();
        for (const Row& row : rows) {
            auto* item = new QListWidgetItem(row.icon, row.text);
            item->setToolTip(row.tip);
            list->addItem(item);
        }
        list->addItem(new QListWidgetItem());
        QApplication::processEvents();
    }
    state.counters["rows"] = list->count();
}
BENCHMARK(BM_QListWidgetFill1500Rows_Baseline)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_log_history");
}
