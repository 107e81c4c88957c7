// The object browser and the plane picker, each beside bare Qt or the bare kernel in the same
// process:
// - opening a document of 3,000 objects (1,000 bodies, 100 Combines, 1,900 sketches and planes)
//   into a browser that observes it, beside filling a bare QTreeWidget with the same rows (root,
//   folders, icon, text, tooltip and eye), and the same adopt with no browser (the document's own
//   part, which the browser's is measured apart from); one objectChanged of a body in it;
// - selecting a plate of 2,000 faces in the window's browser (the view's highlight and the
//   readout), beside the kernel's bare BRepGProp volume of the plate;
// - the plane picker's start over 500 boxes (a picker new each time, so no box is remembered).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_object_browser
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "app/chrome/icon.h"
#include "app/chrome/object_browser.h"
#include "app/panels/plane_picker.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/features/shape_info.h"

namespace {

using namespace cad;
using namespace cad::ui;

/// 1,000 bodies, 100 Combines (each using up two bodies), 950 sketches and 950 planes.
std::unique_ptr<Document> threeThousandObjects()
{
    auto document = std::make_unique<Document>();
    for (int i = 1; i <= 950; ++i) {
        document->addObject(std::make_unique<SketchObject>("Sketch" + std::to_string(i), gp_Ax3(), ""));
        document->addObject(std::make_unique<PlaneObject>(
            "Plane" + std::to_string(i), Json{{"kind", "offset"}, {"references", "XY"}, {"distance", i}}));
    }
    for (int i = 1; i <= 1000; ++i) {
        document->addObject(std::make_unique<GeometryObject>("Body" + std::to_string(i)));
    }
    for (int i = 1; i <= 100; ++i) {
        const std::string tools = "Body" + std::to_string(2 * i) + "; Body" + std::to_string(2 * i + 1);
        document->addObject(std::make_unique<ParamFeature>("Combine" + std::to_string(i), "Combine",
                                                           Json{{"target", "Body1"}, {"tools", tools}}));
    }
    return document;
}

void BM_ObjectBrowserOpens3000Objects(benchmark::State& state)
{
    Document document;
    QWidget host;
    host.resize(300, 900);
    auto* browser = new ObjectBrowser(document, &host);
    browser->setGeometry(10, 10, 260, 880);
    host.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Document> opened = threeThousandObjects();
        state.ResumeTiming();
        document.adopt(*opened);
        QApplication::processEvents();
        state.PauseTiming();
        Document empty;
        document.adopt(empty);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ObjectBrowserOpens3000Objects)->Unit(benchmark::kMillisecond)->Iterations(10);

/// The document's own part of the opening above: the same adopt with no browser observing, so
/// that the browser's part is the difference.
void BM_DocumentAdopts3000Objects_Part(benchmark::State& state)
{
    Document document;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Document> opened = threeThousandObjects();
        state.ResumeTiming();
        document.adopt(*opened);
        QApplication::processEvents();
        state.PauseTiming();
        Document empty;
        document.adopt(empty);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DocumentAdopts3000Objects_Part)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QTreeWidgetFill3000Rows_Baseline(benchmark::State& state)
{
    const std::unique_ptr<Document> document = threeThousandObjects();
    struct Row {
        int folder;
        QString text;
        QString tip;
    };
    std::vector<Row> rows;
    for (const auto& object : document->objects()) {
        const std::string_view type = object->typeName();
        const int folder = type == "Body" ? 2 : type == "Sketch" ? 1 : type == "Plane" ? 0 : -1;
        if (folder >= 0) {
            rows.push_back({folder, QString::fromStdString(object->name()),
                            QString::fromUtf8(type.data(), type.size())});
        }
    }
    const QIcon folderIcon = flatIcon("folder");
    const QIcon icons[3] = {flatIcon("plane"), flatIcon("sketch"), flatIcon("body")};
    const QIcon eye = flatIcon("eye");
    QWidget host;
    host.resize(300, 900);
    auto* tree = new QTreeWidget(&host);
    tree->setHeaderHidden(true);
    tree->setColumnCount(2);
    tree->setUniformRowHeights(true);
    tree->setGeometry(10, 10, 260, 880);
    host.show();
    QApplication::processEvents();
    for (auto _ : state) {
        tree->clear();
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Untitled")});
        QTreeWidgetItem* folders[3];
        for (int i = 0; i < 3; ++i) {
            folders[i] = new QTreeWidgetItem(root, {QStringLiteral("Folder")});
            folders[i]->setIcon(0, folderIcon);
            folders[i]->setIcon(1, eye);
        }
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(folders[row.folder], {row.text});
            item->setIcon(0, icons[row.folder]);
            item->setToolTip(0, row.tip);
            item->setIcon(1, eye);
            item->setToolTip(1, QStringLiteral("Hide"));
        }
        tree->expandAll();
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_QTreeWidgetFill3000Rows_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ObjectBrowserObjectChanged(benchmark::State& state)
{
    const std::unique_ptr<Document> document = threeThousandObjects();
    QWidget host;
    host.resize(300, 900);
    auto* browser = new ObjectBrowser(*document, &host);
    browser->setGeometry(10, 10, 260, 880);
    host.show();
    QApplication::processEvents();
    DocumentObject* body = document->objectNamed("Body500");
    bool visible = true;
    for (auto _ : state) {
        // A change the row shows: the eye.
        visible = !visible;
        body->setVisible(visible);
        browser->objectChanged(*body);
    }
}
BENCHMARK(BM_ObjectBrowserObjectChanged)->Unit(benchmark::kMicrosecond);

/// A 250 x 200 x 10 mm plate with 1,000 holes of 3 mm, made with one cut.
TopoDS_Shape plateOfHoles()
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(250.0, 200.0, 10.0).Shape();
    TopTools_ListOfShape tools;
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 25; ++j) {
            const gp_Ax2 axis(gp_Pnt(5.0 + 6.0 * i, 5.0 + 7.5 * j, -1.0), gp_Dir(0, 0, 1));
            tools.Append(BRepPrimAPI_MakeCylinder(axis, 1.5, 12.0).Shape());
        }
    }
    TopTools_ListOfShape arguments;
    arguments.Append(plate);
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

void BM_BrowserSelectsPlateOf2000Faces(benchmark::State& state)
{
    const std::unique_ptr<MainWindow> window = cad::bench::shownWindow();
    auto plate = std::make_unique<GeometryObject>("Plate");
    geometry::NamedShape shape;
    shape.shape = plateOfHoles();
    plate->setShape(shape);
    const ObjectId id = window->document().addObject(std::move(plate))->id();
    QApplication::processEvents();
    ObjectBrowser* browser = window->browser();
    QTreeWidgetItem* row = browser->rowOf(id);
    for (auto _ : state) {
        row->setSelected(true);
        QApplication::processEvents();
        state.PauseTiming();
        browser->clearSelection();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["faces"] = geometry::countSubShapes(shape.shape, TopAbs_FACE);
}
BENCHMARK(BM_BrowserSelectsPlateOf2000Faces)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BRepGPropVolumeOfPlate_Baseline(benchmark::State& state)
{
    const TopoDS_Shape plate = plateOfHoles();
    for (auto _ : state) {
        GProp_GProps properties;
        BRepGProp::VolumeProperties(plate, properties, Standard_False, Standard_False, Standard_False);
        benchmark::DoNotOptimize(properties.Mass());
    }
}
BENCHMARK(BM_BRepGPropVolumeOfPlate_Baseline)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlanePickerStartOver500Bodies(benchmark::State& state)
{
    const std::unique_ptr<MainWindow> window = cad::bench::shownWindow();
    cad::bench::add500Boxes(*window);
    QApplication::processEvents();
    for (auto _ : state) {
        PlanePicker picker(window->document(), *window->viewport(), *window->presenter());
        picker.start();
        state.PauseTiming();
        picker.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlanePickerStartOver500Bodies)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_object_browser");
}
