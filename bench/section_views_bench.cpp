// Section views and canvases in the 3D view. Frame time of a body of about 200,000 triangles with
// 0 (the baseline), 1 and 2 capped, hatched sections; the clipping planes gathered and given to
// 200 bodies; and a canvas of a 6,000 x 4,000 JPEG updated (decoded, flipped, made a texture)
// against a bare decode of the same file in the same process.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_section_views
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QTest>

#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "bench/bench_support.h"
#include "bench/gui_bench_support.h"
#include "core/document/canvas_object.h"
#include "core/document/geometry_object.h"

namespace {

using namespace cad;
using namespace cad::bench;

/// The view, drawing a whole frame on request and waiting for it to be finished.
class FrameViewport : public rendering::Viewport {
public:
    /// Draws one whole frame now; answers its time in milliseconds.
    double drawFrame()
    {
        requestRedraw();
        makeCurrent();
        QElapsedTimer timer;
        timer.start();
        paintGL();
        QOpenGLWidget::context()->functions()->glFinish();
        const double ms = timer.nsecsElapsed() / 1e6;
        doneCurrent();
        return ms;
    }
};

/// 20 spheres of radius 4 in a 5 x 4 grid, as one body: each is meshed to about 10,000 triangles
/// (the 5-degree angle of the view's meshing decides).
TopoDS_Shape spheres()
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 0; i < 20; ++i) {
        builder.Add(compound,
                    BRepPrimAPI_MakeSphere(gp_Pnt(10.0 * (i % 5), 10.0 * (i / 5), 0.0), 4.0).Shape());
    }
    return compound;
}

int triangleCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        if (const Handle(Poly_Triangulation) mesh =
                BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
            !mesh.IsNull()) {
            count += mesh->NbTriangles();
        }
    }
    return count;
}

struct Scene {
    CommandDocument doc;
    std::unique_ptr<FrameViewport> viewport;
    std::unique_ptr<ui::DocumentPresenter> presenter;
    int triangles = 0;
};

/// A view of 1600 x 1000 showing the document.
void open(Scene& s)
{
    s.viewport = std::make_unique<FrameViewport>();
    s.viewport->setGeometry(0, 0, 1600, 1000);
    s.viewport->show();
    if (!QTest::qWaitForWindowExposed(s.viewport.get())) std::fprintf(stderr, "the view was not shown\n");
    s.presenter = std::make_unique<ui::DocumentPresenter>(s.doc.document, *s.viewport);
}

Scene& denseScene()
{
    static Scene s;
    if (!s.viewport) {
        open(s);
        auto body = std::make_unique<GeometryObject>("Spheres", spheres());
        (void)body->rebuild(s.doc.document);
        const GeometryObject* added = static_cast<GeometryObject*>(s.doc.document.addObject(std::move(body)));
        s.viewport->setStandardView(V3d_XposYnegZpos);
        s.viewport->grabFramebuffer();
        s.triangles = triangleCount(added->shape().shape);
    }
    return s;
}

void BM_FrameWithSections(benchmark::State& state)
{
    Scene& s = denseScene();
    const auto sections = static_cast<int>(state.range(0));
    const std::vector<CommandRecord> cuts{
        record("add_section", {{"references", std::string("YZ")}, {"distance", 20.0}}),
        record("add_section", {{"references", std::string("XZ")}, {"distance", 15.0}})};
    for (int i = 0; i < sections; ++i) {
        mustRun(s.doc.stack, cuts[static_cast<std::size_t>(i)]);
    }
    s.viewport->drawFrame();
    for (auto _ : state) {
        const double ms = s.viewport->drawFrame();
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["triangles"] = s.triangles;
    state.counters["planes"] = s.presenter->clipPlanes().IsNull() ? 0 : s.presenter->clipPlanes()->Size();
    for (int i = 0; i < sections; ++i) {
        if (!s.doc.stack.undo()) state.SkipWithError("undo failed");
    }
}
BENCHMARK(BM_FrameWithSections)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

Scene& boxesScene()
{
    static Scene s;
    if (!s.viewport) {
        open(s);
        for (int i = 0; i < 200; ++i) {
            mustRun(s.doc.stack, record("create_box", {{"width", 8.0},
                                                       {"depth", 8.0},
                                                       {"height", 8.0},
                                                       {"x", 10.0 * (i % 20)},
                                                       {"y", 10.0 * (i / 20)}}));
        }
        mustRun(s.doc.stack, record("add_section", {{"references", std::string("YZ")}, {"distance", 55.0}}));
        s.viewport->fitAll();
        s.viewport->grabFramebuffer();
    }
    return s;
}

/// The section form's preview moved: every plane gathered again and given to 200 bodies.
void BM_UpdateClipPlanesOf200Bodies(benchmark::State& state)
{
    Scene& s = boxesScene();
    double y = 0.0;
    for (auto _ : state) {
        y = y > 90.0 ? 0.0 : y + 1.0;
        s.presenter->setSectionPlane(gp_Pln(gp_Pnt(0, y, 0), gp_Dir(0, 1, 0)), 0);
    }
    state.counters["planes"] = s.presenter->clipPlanes()->Size();
    int carrying = 0;
    for (const auto& object : s.doc.document.objects()) {
        const Handle(AIS_ColoredShape) shown = s.presenter->bodyPresentation(object->id());
        carrying += !shown.IsNull() && shown->ClipPlanes() == s.presenter->clipPlanes() ? 1 : 0;
    }
    state.counters["bodies_clipped"] = carrying;
    s.presenter->setSectionPlane(std::nullopt, 0);
}
BENCHMARK(BM_UpdateClipPlanesOf200Bodies)->Unit(benchmark::kMillisecond);

/// A 6,000 x 4,000 JPEG of a smooth colour field with a few shapes on it.
const std::string& photo()
{
    static const std::string bytes = [] {
        QImage picture(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                row[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x + y) % 256);
            }
        }
        QPainter painter(&picture);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(1000, 800, 2400, 1600));
        painter.end();
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG", 90);
        return data.toStdString();
    }();
    return bytes;
}

Scene& canvasScene()
{
    static Scene s;
    if (!s.viewport) {
        open(s);
        s.doc.document.addObject(std::make_unique<CanvasObject>(
            "Canvas1", gp_Ax3(), std::make_shared<const std::string>(photo()), "photo.jpg", 6000, 4000));
        s.viewport->fitAll();
        s.viewport->grabFramebuffer();
    }
    return s;
}

/// The canvas changed (flipped back and forth): its picture decoded and made a texture again.
void BM_UpdateCanvasOfAJpeg(benchmark::State& state)
{
    Scene& s = canvasScene();
    auto& canvas = static_cast<CanvasObject&>(*s.doc.document.findByNameExact("Canvas1"));
    for (auto _ : state) {
        canvas.placement.flipHorizontal = !canvas.placement.flipHorizontal;
        s.doc.document.notifyChanged(canvas);
    }
    const Handle(AIS_TexturedShape) shown = s.presenter->canvasPresentation(canvas.id());
    state.counters["texture_px"] =
        shown->TexturePixMap().IsNull()
            ? 0.0
            : static_cast<double>(shown->TexturePixMap()->SizeX() * shown->TexturePixMap()->SizeY());
    state.counters["jpeg_bytes"] = static_cast<double>(photo().size());
}
BENCHMARK(BM_UpdateCanvasOfAJpeg)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The same file decoded by Qt and nothing more.
void BM_DecodeTheJpeg_Baseline(benchmark::State& state)
{
    const std::string& bytes = photo();
    for (auto _ : state) {
        const QImage picture =
            QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(picture.constBits());
        if (picture.isNull()) state.SkipWithError("the picture did not decode");
    }
}
BENCHMARK(BM_DecodeTheJpeg_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    if (!prepareDisplay("bench_section_views")) {
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Scene* s : {&denseScene(), &boxesScene(), &canvasScene()}) {
        s->presenter.reset();
        s->viewport.reset();
    }
    return 0;
}
