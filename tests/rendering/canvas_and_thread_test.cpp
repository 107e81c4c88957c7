// Tests of canvases and thread outlines on a real view, made by commands: a canvas's face,
// texture, transparency and flips, pictures that don't decode or are too large to decode whole;
// the dashed outline of a tapped hole's cosmetic thread, hidden with its body unless in focus,
// clipped by sections and gone with the hole, back with a reopened project and drawn on every
// placed copy of a component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TColStd_ListOfInteger.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <V3d_TypeOfOrientation.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/thread_outlines.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/project/project_archive.h"
#include "tests/rendering/support/presenter_fixture.h"

namespace cad::ui {
namespace {

using gui_test::Step;

class CanvasesAndThreads : public gui_test::PresenterTest {
public:
    /// A file in the test's folder.
    std::string file(const char* name) { return QDir(folder_.path()).filePath(name).toStdString(); }

    /// The RGBA texel at `index` in the canvas texture's storage order.
    std::vector<int> texel(const Handle(AIS_TexturedShape) & shown, std::size_t index)
    {
        const Standard_Byte* at = shown->TexturePixMap()->Data() + index * 4;
        return {at[0], at[1], at[2], at[3]};
    }

    bool pickable(const Handle(AIS_InteractiveObject) & shown)
    {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(shown, modes);
        return !modes.IsEmpty();
    }

private:
    QTemporaryDir folder_;
};

double faceArea(const TopoDS_Shape& shape)
{
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area);
    return area.Mass();
}

Step insertCanvas(const std::string& path)
{
    return {"insert_canvas",
            {{"path", path}, {"plane", std::string("XY")}, {"width", 100.0}, {"opacity", 0.6}}};
}

// At opacity 0.6: the kernel draws the unmodulated texture with the texture's own alpha.
const std::vector<int> kRed{255, 0, 0, 153};
const std::vector<int> kBlue{0, 0, 255, 153};

TEST_F(CanvasesAndThreads, CanvasShowsItsPictureOnItsFace)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(file("halves.png"))));
    run(insertCanvas(file("halves.png")));
    const Handle(AIS_TexturedShape) shown = presenter().canvasPresentation(idOf("Canvas1"));
    ASSERT_FALSE(shown.IsNull());
    EXPECT_NEAR(faceArea(shown->Shape()), 5000.0, 1e-6);
    EXPECT_NEAR(shown->Transparency(), 0.4, 1e-6);
    EXPECT_TRUE(context()->IsDisplayed(shown));
    EXPECT_TRUE(context()->MainPrsMgr()->IsDisplayed(shown, 3)) << "textured";
    EXPECT_FALSE(pickable(shown));
    ASSERT_FALSE(shown->TexturePixMap().IsNull());
    EXPECT_EQ(shown->TexturePixMap()->SizeX(), 200u);
    EXPECT_EQ(shown->TexturePixMap()->SizeY(), 100u);
    EXPECT_EQ(texel(shown, 0), kRed) << "the first stored row is the picture's last";
    EXPECT_EQ(texel(shown, 199), kBlue);
    EXPECT_EQ(shown->Attributes()->ShadingAspect()->Aspect()->ShadingModel(),
              Graphic3d_TypeOfShadingModel_Unlit);

    // Drawn from above: red on the left, blue on the right, 0.6 of each over the background.
    viewport().setStandardView(V3d_Zpos);
    QImage view = render();
    const QPoint left = viewport().projectToWidget(gp_Pnt(-25, 0, 0)).toPoint();
    const QPoint right = viewport().projectToWidget(gp_Pnt(25, 0, 0)).toPoint();
    const QPoint outside = viewport().projectToWidget(gp_Pnt(-25, 40, 0)).toPoint();
    // Blended in linear light; the kernel applies the display's gamma of 2.2 afterwards.
    const double blended =
        255.0 * std::pow(0.6 + 0.4 * std::pow(qRed(view.pixel(outside)) / 255.0, 2.2), 1 / 2.2);
    EXPECT_NEAR(qRed(view.pixel(left)), blended, 12) << "red at opacity 0.6";
    EXPECT_GT(qRed(view.pixel(left)), qBlue(view.pixel(left)) + 60);
    EXPECT_GT(qBlue(view.pixel(right)), qRed(view.pixel(right)) + 60);

    // The picture's top is drawn towards the plane's +Y.
    QImage upright(100, 100, QImage::Format_RGB32);
    upright.fill(Qt::black);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            upright.setPixel(x, y, qRgb(0, 255, 0));
        }
    }
    ASSERT_TRUE(upright.save(QString::fromStdString(file("upright.png"))));
    run(Step{"insert_canvas",
             {{"path", file("upright.png")}, {"width", 40.0}, {"x", 80.0}, {"opacity", 1.0}}});
    viewport().fitAll();
    view = render();
    const QRgb top = view.pixel(viewport().projectToWidget(gp_Pnt(80, 10, 0)).toPoint());
    const QRgb bottom = view.pixel(viewport().projectToWidget(gp_Pnt(80, -10, 0)).toPoint());
    EXPECT_GT(qGreen(top), 200) << "green above";
    EXPECT_LT(qGreen(bottom), 40) << "black below";
    run(Step{"undo", {}});
    viewport().setStandardView(V3d_Zpos);

    run(Step{"edit_canvas", {{"canvas", std::string("Canvas1")}, {"flip_horizontal", true}}});
    EXPECT_EQ(presenter().canvasPresentation(idOf("Canvas1")), shown) << "updated in place";
    EXPECT_EQ(texel(shown, 0), kBlue);
    view = render();
    EXPECT_GT(qBlue(view.pixel(left)), qRed(view.pixel(left)) + 60);

    run(Step{"set_visibility", {{"object", std::string("Canvas1")}, {"visible", false}}});
    EXPECT_FALSE(context()->IsDisplayed(shown));
    run(Step{"undo", {}});
    EXPECT_TRUE(context()->IsDisplayed(shown));
    presenter().setHighlighted({idOf("Canvas1")});
    EXPECT_TRUE(context()->IsHilighted(shown));
    presenter().setHighlighted({});
    const ObjectId id = idOf("Canvas1");
    run(Step{"delete_object", {{"object", std::string("Canvas1")}}});
    EXPECT_TRUE(presenter().canvasPresentation(id).IsNull());
    EXPECT_TRUE(shown->GetContext().IsNull()) << "removed from the view";
}

TEST_F(CanvasesAndThreads, PicturesThatDoNotDecodeOrAreHugeStillGiveTheirFace)
{
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::green);
    ASSERT_TRUE(small.save(QString::fromStdString(file("whole.png"))));
    QFile whole(QString::fromStdString(file("whole.png")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(QString::fromStdString(file("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(33));  // the signature and the header chunk
    cut.close();
    run(insertCanvas(file("cut.png")));
    const Handle(AIS_TexturedShape) untextured = presenter().canvasPresentation(idOf("Canvas1"));
    EXPECT_NEAR(faceArea(untextured->Shape()), 5000.0, 1e-6);
    EXPECT_TRUE(untextured->TexturePixMap().IsNull());
    render();

    // Python's imaging library writes the large picture: nothing of ours reads its own output.
    const QString huge = QString::fromStdString(file("huge.png"));
    ASSERT_EQ(QProcess::execute("/usr/bin/python3",
                                {"-c",
                                 "import sys; from PIL import Image; "
                                 "Image.new('RGB', (9000, 9000), (30, 160, 90)).save(sys.argv[1])",
                                 huge}),
              0);
    run(insertCanvas(huge.toStdString()));
    const Handle(AIS_TexturedShape) scaled = presenter().canvasPresentation(idOf("Canvas2"));
    ASSERT_FALSE(scaled->TexturePixMap().IsNull());
    EXPECT_EQ(scaled->TexturePixMap()->SizeX(), 5000u);
    EXPECT_EQ(scaled->TexturePixMap()->SizeY(), 5000u);
    EXPECT_NEAR(faceArea(scaled->Shape()), 10000.0, 1e-6) << "proportions from the file's own size";
}

TEST_F(CanvasesAndThreads, CanvasWithBrokenPlacementShowsNothingAndFailsNothing)
{
    auto made = std::make_unique<CanvasObject>("Broken", gp_Ax3(), std::make_shared<const std::string>("x"),
                                               "x.png", 10, 10);
    made->placement.width = std::numeric_limits<double>::quiet_NaN();
    made->placement.opacity = std::numeric_limits<double>::infinity();
    CanvasObject* broken = nullptr;
    EXPECT_NO_THROW(broken = static_cast<CanvasObject*>(document().addObject(std::move(made))));
    ASSERT_NE(broken, nullptr);
    const Handle(AIS_TexturedShape) shown = presenter().canvasPresentation(broken->id());
    TopExp_Explorer faces(shown->Shape(), TopAbs_FACE);
    EXPECT_FALSE(faces.More());
    broken->placement.centerX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NO_THROW(document().notifyChanged(*broken));
    render();
}

/// Box1 40 x 40 x 20 under the XY plane and a tapped M6 hole 10 deep at its middle.
const std::vector<Step> kTappedHole{
    {"create_box", {{"width", 40.0}, {"depth", 40.0}, {"height", 20.0}, {"z", -20.0}}},
    {"create_sketch", {{"plane", std::string("XY")}}},
    {"add_point", {{"sketch", std::string("Sketch1")}, {"x", 20.0}, {"y", 20.0}}},
    {"hole",
     {{"sketch", std::string("Sketch1")}, {"target", std::string("Box1")}, {"size", std::string("M6")}}},
};

TEST_F(CanvasesAndThreads, TappedHoleGetsADashedThreadOutlineOverItsBody)
{
    run(kTappedHole);
    const Handle(AIS_Shape) outline = presenter().threadOutline(idOf("Box1"));
    ASSERT_FALSE(outline.IsNull());
    std::vector<double> radii;
    std::vector<double> lengths;
    for (TopExp_Explorer it(outline->Shape(), TopAbs_EDGE); it.More(); it.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        (curve.GetType() == GeomAbs_Circle ? radii : lengths)
            .push_back(curve.GetType() == GeomAbs_Circle ? curve.Circle().Radius()
                                                         : GCPnts_AbscissaPoint::Length(curve));
    }
    EXPECT_EQ(radii, (std::vector<double>{3.0, 3.0}));
    ASSERT_EQ(lengths.size(), 4u);
    for (const double length : lengths) {
        EXPECT_NEAR(length, 10.0, 1e-9);
    }
    EXPECT_EQ(outline->ZLayer(), Graphic3d_ZLayerId_Topmost);
    EXPECT_TRUE(context()->MainPrsMgr()->IsDisplayed(outline, 0)) << "wireframe";
    EXPECT_FALSE(pickable(outline));
    const Handle(Prs3d_LineAspect)& line = outline->Attributes()->WireAspect();
    EXPECT_EQ(line->Aspect()->Type(), Aspect_TOL_DASH);
    EXPECT_NEAR(line->Aspect()->Width(), 1.4, 1e-6);
    const Quantity_Color orange(224 / 255.0, 150 / 255.0, 60 / 255.0, Quantity_TOC_sRGB);
    EXPECT_TRUE(line->Aspect()->Color().IsEqual(orange));
    EXPECT_TRUE(context()->IsDisplayed(outline));
    render();

    // Hidden with its body, unless the body is the focus.
    run(Step{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}});
    EXPECT_FALSE(context()->IsDisplayed(outline));
    presenter().setFocusObject(idOf("Box1"));
    EXPECT_TRUE(context()->IsDisplayed(outline));
    run(Step{"edit_hole", {{"feature", std::string("Hole1")}, {"thread_length", 6.0}}});
    EXPECT_EQ(presenter().threadOutline(idOf("Box1")), outline) << "updated in place";
    EXPECT_TRUE(context()->IsDisplayed(outline));
    presenter().setFocusObject(0);
    EXPECT_FALSE(context()->IsDisplayed(outline));
    run(Step{"undo", {}});
    run(Step{"undo", {}});
    EXPECT_TRUE(context()->IsDisplayed(outline));

    // Clipped with the bodies.
    run(Step{"add_section", {{"references", std::string("YZ")}, {"distance", 20.0}}});
    EXPECT_EQ(outline->ClipPlanes(), presenter().bodyPresentation(idOf("Box1"))->ClipPlanes());
    EXPECT_FALSE(outline->ClipPlanes().IsNull());
    run(Step{"undo", {}});

    // Gone with the hole's thread, and with the hole.
    run(Step{"edit_hole", {{"feature", std::string("Hole1")}, {"modeled", true}}});
    EXPECT_TRUE(presenter().threadOutline(idOf("Box1")).IsNull());
    EXPECT_TRUE(outline->GetContext().IsNull());
    run(Step{"undo", {}});
    ASSERT_FALSE(presenter().threadOutline(idOf("Box1")).IsNull());
    run(Step{"suppress_feature", {{"feature", std::string("Hole1")}}});
    EXPECT_TRUE(presenter().threadOutline(idOf("Box1")).IsNull()) << "a suppressed hole marks nothing";
    run(Step{"undo", {}});
    run(Step{"undo", {}});
    EXPECT_TRUE(presenter().threadOutline(idOf("Box1")).IsNull());
}

/// The circles' radii and the lines' lengths of a thread outline, and its edges' mean centre.
struct OutlineMeasures {
    std::vector<double> radii;
    std::vector<double> lengths;
    gp_XYZ centre;
};

OutlineMeasures measure(const TopoDS_Shape& outline, const gp_Trsf& placement = gp_Trsf())
{
    OutlineMeasures out;
    int edges = 0;
    for (TopExp_Explorer it(outline.Moved(TopLoc_Location(placement)), TopAbs_EDGE); it.More(); it.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        if (curve.GetType() == GeomAbs_Circle) {
            out.radii.push_back(curve.Circle().Radius());
        } else {
            out.lengths.push_back(GCPnts_AbscissaPoint::Length(curve));
        }
        out.centre += curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())).XYZ();
        ++edges;
    }
    if (edges > 0) {
        out.centre /= edges;
    }
    return out;
}

TEST_F(CanvasesAndThreads, AReopenedProjectShowsItsThreadOutline)
{
    run(kTappedHole);
    const OutlineMeasures made = measure(presenter().threadOutline(idOf("Box1"))->Shape());
    ASSERT_TRUE(saveProject(document(), file("tapped.ksd"), "test").ok());
    // Opened as the window opens a project: the whole document replaced by the one read.
    startAgain();
    EXPECT_TRUE(document().objects().empty());
    Result<std::unique_ptr<Document>> opened = loadProject(file("tapped.ksd"));
    ASSERT_TRUE(opened.ok()) << opened.error();
    document().adopt(*opened.value());
    const Handle(AIS_Shape) outline = presenter().threadOutline(idOf("Box1"));
    ASSERT_FALSE(outline.IsNull());
    EXPECT_TRUE(context()->IsDisplayed(outline));
    const OutlineMeasures reopened = measure(outline->Shape());
    EXPECT_EQ(reopened.radii, made.radii);
    EXPECT_EQ(reopened.lengths.size(), 4u);
    EXPECT_TRUE(reopened.centre.IsEqual(made.centre, 1e-9));
    viewport().fitAll();
    shot("thread-reopened.png");
}

TEST_F(CanvasesAndThreads, EveryPlacedCopyOfAComponentShowsItsThreads)
{
    run(kTappedHole);
    // The component's first copy stays where the body was; a second one goes 100 mm along X.
    run({{"make_component", {{"bodies", std::string("Box1")}}},
         {"add_instance", {{"component", std::string("Component1")}, {"x", 100.0}}}});
    const OutlineMeasures own = measure(threadOutlineShape(
        bodyThreads(document(), static_cast<const GeometryObject&>(*document().findByNameExact("Box1")))));
    std::vector<double> offsets;
    for (const DocumentPresenter::InstanceEntry& entry : presenter().instanceEntries()) {
        SCOPED_TRACE(entry.path);
        ASSERT_FALSE(entry.threads.IsNull());
        EXPECT_TRUE(context()->IsDisplayed(entry.threads));
        EXPECT_EQ(entry.threads->ZLayer(), Graphic3d_ZLayerId_Topmost);
        EXPECT_FALSE(pickable(entry.threads));
        // Where its copy of the body is.
        const gp_Trsf placement = entry.presentation->LocalTransformation();
        EXPECT_TRUE(entry.threads->LocalTransformation().TranslationPart().IsEqual(
            placement.TranslationPart(), 1e-9));
        const OutlineMeasures drawn = measure(entry.threads->Shape(), entry.threads->LocalTransformation());
        EXPECT_EQ(drawn.radii, own.radii);
        offsets.push_back(drawn.centre.X() - own.centre.X());
        EXPECT_NEAR(drawn.centre.Y(), own.centre.Y(), 1e-9);
    }
    std::sort(offsets.begin(), offsets.end());
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_NEAR(offsets[0], 0.0, 1e-9);
    EXPECT_NEAR(offsets[1], 100.0, 1e-9);
    viewport().fitAll();
    shot("thread-instances.png");

    // A shorter thread redraws both copies' outlines; hidden copies take theirs along.
    run(Step{"edit_hole", {{"feature", std::string("Hole1")}, {"thread_length", 6.0}}});
    for (const DocumentPresenter::InstanceEntry& entry : presenter().instanceEntries()) {
        ASSERT_FALSE(entry.threads.IsNull());
        for (const double length : measure(entry.threads->Shape()).lengths) {
            EXPECT_NEAR(length, 6.0, 1e-9);
        }
    }
    const Handle(AIS_Shape) first = presenter().instanceEntries().front().threads;
    run(Step{"set_visibility", {{"object", std::string("Box1")}, {"visible", false}}});
    EXPECT_TRUE(presenter().instanceEntries().empty());
    EXPECT_TRUE(first->GetContext().IsNull() || !context()->IsDisplayed(first));
}

}  // namespace
}  // namespace cad::ui
