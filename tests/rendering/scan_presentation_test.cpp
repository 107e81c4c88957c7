// Tests of scans in the 3D view: the arrays a scan is drawn from in each colouring (region copies,
// deviation colours, highlights, damaged triangles), recomputation only on a real change, the
// deviation colour scale, fitted primitives' shapes (numbers that make no primitive included),
// and the presenter's scans, fits and deviations made by commands, with screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/fit_display.h"
#include "app/rendering/looks.h"
#include "app/rendering/scan_presentation.h"
#include "core/scan/deviation_object.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_object.h"
#include "tests/rendering/support/presenter_fixture.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::ui {
namespace {

using gui_test::Step;

std::string hex(const Graphic3d_Vec4ub& c)
{
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r(), c.g(), c.b());
    return text;
}

std::string hexOf(const Quantity_Color& color)
{
    return hex(toVertexColor(color));
}

/// A strip of `count` triangles over count + 2 vertices.
std::shared_ptr<const scan::Mesh> strip(std::uint32_t count)
{
    auto mesh = std::make_shared<scan::Mesh>();
    for (std::uint32_t i = 0; i < count + 2; ++i)
        mesh->vertices.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0});
    for (std::uint32_t i = 0; i < count; ++i) mesh->triangles.push_back({i, i + 1, i + 2});
    return mesh;
}

std::shared_ptr<const scan::Segmentation> labels(std::vector<std::int32_t> regionOf,
                                                 std::vector<std::int32_t> kinds)
{
    auto regions = std::make_shared<scan::Segmentation>();
    regions->regionOf = std::move(regionOf);
    for (const std::int32_t kind : kinds) {
        scan::Fit fit;
        fit.kind = kind;
        regions->regions.push_back(fit);
    }
    return regions;
}

/// The colours of the array's vertices, in order.
std::vector<std::string> colours(const Handle(Graphic3d_ArrayOfPrimitives) & array)
{
    std::vector<std::string> out;
    for (int i = 1; i <= array->VertexNumber(); ++i) {
        Graphic3d_Vec4ub c;
        array->VertexColor(i, c);
        out.push_back(hex(c));
    }
    return out;
}

TEST(ScanArrays, ColouringsCopiesHighlightsAndDamagedTriangles)
{
    // Three triangles meeting only at vertex 0, each in a region of its own.
    auto fan = std::make_shared<scan::Mesh>();
    fan->vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, -1, 0}, {1, -1, 0}};
    fan->triangles = {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
    ScanPresentation::Data data;
    data.mesh = fan;
    data.mode = 1;
    data.regions = labels({0, 1, 2}, {0, 1, 3});
    Handle(Graphic3d_ArrayOfTriangles) surface = scanSurfaceArray(data);
    EXPECT_EQ(surface->VertexNumber(), 7 + 2);
    EXPECT_EQ(surface->EdgeNumber(), 9);
    EXPECT_EQ(colours(surface),
              (std::vector<std::string>{"#54A0FF", "#54A0FF", "#54A0FF", "#F06E50", "#F06E50", "#F06E50",
                                        "#BEE678", "#BEE678", "#BEE678"}));
    // Each corner takes its own region's copy: triangle 2 uses the copy of vertex 0 made last.
    EXPECT_EQ(surface->Edge(7), 7);

    // A label equal to the region count, and the no-region label, draw in the base colour; a
    // vertex that only region-less triangles use keeps one copy.
    data.regions = labels({1, -1, -1}, {0});
    surface = scanSurfaceArray(data);
    EXPECT_EQ(surface->VertexNumber(), 7 + 1);
    for (const std::string& colour : colours(surface)) EXPECT_EQ(colour, "#96ACC4");

    // Labels that do not match the triangle count, or deviations one short of the vertices, draw plain.
    data.regions = labels({0, 1}, {0, 0});
    EXPECT_EQ(scanColouring(data), 0);
    EXPECT_FALSE(scanSurfaceArray(data)->HasVertexColors());
    data.mode = 2;
    data.deviations = std::make_shared<const std::vector<float>>(6, 0.0f);
    EXPECT_EQ(scanColouring(data), 0);
    EXPECT_FALSE(scanSurfaceArray(data)->HasVertexColors());
    data.deviations = std::make_shared<const std::vector<float>>(
        std::vector<float>{0.0f, 0.3f, -0.3f, std::numeric_limits<float>::quiet_NaN(), 0.05f, 1.0f, -1.0f});
    EXPECT_EQ(scanColouring(data), 2);
    surface = scanSurfaceArray(data);
    EXPECT_EQ(surface->VertexNumber(), 7);
    EXPECT_EQ(colours(surface), (std::vector<std::string>{"#2ECC71", "#E74C3C", "#2962FF", "#787C82",
                                                          "#2ECC71", "#E74C3C", "#2962FF"}));

    // A point set is coloured only by deviation.
    auto cloud = std::make_shared<scan::Mesh>();
    cloud->vertices = fan->vertices;
    data.mesh = cloud;
    EXPECT_EQ(scanPointArray(data)->VertexNumber(), 7);
    EXPECT_TRUE(scanPointArray(data)->HasVertexColors());
    data.mode = 1;
    EXPECT_FALSE(scanPointArray(data)->HasVertexColors());
    EXPECT_TRUE(scanSurfaceArray(data).IsNull());

    // Highlights: indices past the triangles are skipped.
    const auto ten = strip(10);
    EXPECT_EQ(scanHighlightArray(*ten, {0, 5, 999999})->VertexNumber(), 6);
    EXPECT_TRUE(scanHighlightArray(*ten, {10, 999999}).IsNull());

    // A triangle with a corner past the vertices (only damaged data holds one) is left out of
    // every array; normals are used only when there is one per vertex.
    auto damaged = std::make_shared<scan::Mesh>(*ten);
    damaged->triangles[3] = {0, 1, 12};
    damaged->triangles[4] = {99, 1, 2};
    damaged->normals.assign(damaged->vertices.size(), {0, 0, 1});
    ScanPresentation::Data plain;
    plain.mesh = damaged;
    surface = scanSurfaceArray(plain);
    EXPECT_EQ(surface->EdgeNumber(), 3 * 8);
    EXPECT_TRUE(surface->HasVertexNormals());
    for (int i = 1; i <= surface->EdgeNumber(); ++i) EXPECT_LE(surface->Edge(i), surface->VertexNumber());
    plain.mode = 1;
    plain.regions = labels(std::vector<std::int32_t>(10, 0), {2});
    EXPECT_EQ(scanSurfaceArray(plain)->EdgeNumber(), 3 * 8);
    EXPECT_EQ(scanHighlightArray(*damaged, {3, 4, 5})->VertexNumber(), 3);
    damaged->normals.pop_back();
    EXPECT_FALSE(scanSurfaceArray(plain)->HasVertexNormals());
}

TEST(ScanArrays, DeviationAndRegionColours)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value, tolerance, range;
        const char* colour;
    } cases[] = {
        {0.1, 0.1, 0.3, "#2ECC71"},
        {-0.1, 0.1, 0.3, "#2ECC71"},
        {0.3, 0.1, 0.3, "#E74C3C"},
        {0.5, 0.1, 0.1, "#E74C3C"},
        {nan, 0.1, 0.3, "#787C82"},
        {-0.3, 0.1, 0.3, "#2962FF"},
        {0.1000001, 0.1, 0.3, "#F1C40F"},
        {-0.1000001, 0.1, 0.3, "#34C8E6"},
        {std::numeric_limits<double>::infinity(), 0.1, 0.3, "#E74C3C"},
        {-std::numeric_limits<double>::infinity(), 0.1, 0.3, "#2962FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(deviationColor(c.value, c.tolerance, c.range)), c.colour)
            << c.value << " " << c.range;
    }
    // Halfway is blended in linear light, not in sRGB bytes: brighter than the byte average.
    const Quantity_Color half = deviationColor(0.2, 0.1, 0.3);
    EXPECT_GT(toVertexColor(half).g(), (0xC4 + 0x4C) / 2);

    EXPECT_EQ(hexOf(scanBaseColor()), "#96ACC4");
    EXPECT_EQ(hexOf(regionColor(8, 0)), "#54A0FF");
    EXPECT_EQ(hexOf(regionColor(7, 0)), "#7896D2");
    EXPECT_EQ(hexOf(regionColor(6, 1)), "#F06E50");
    EXPECT_EQ(hexOf(regionColor(2, 2)), "#E696F0");
    EXPECT_EQ(hexOf(regionColor(4, 3)), "#5ABE6E");
    EXPECT_EQ(hexOf(regionColor(0, 4)), "#AAAAAA");
    EXPECT_EQ(hexOf(regionColor(0, -7)), "#AAAAAA");
}

/// The size of the shape's bounding box along x, y and z.
std::array<double, 6> boundsOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return {x0, y0, z0, x1, y1, z1};
}

TEST(FitShapes, PrimitivesAndNumbersThatMakeNone)
{
    scan::Fit plane;
    plane.origin = {1, 2, 3};
    plane.frame = {1, 0, 0};
    plane.half = {10, 20};
    plane.rms = 0.001;
    const std::array<double, 6> face = boundsOf(fitPrimitiveShape(plane));
    EXPECT_NEAR(face[3] - face[0], 21.6, 1e-7);
    EXPECT_NEAR(face[4] - face[1], 43.2, 1e-7);
    EXPECT_NEAR(face[2], 3.01, 1e-7);
    EXPECT_NEAR(face[5], 3.01, 1e-7);

    scan::Fit cylinder;
    cylinder.kind = static_cast<std::int32_t>(scan::FitKind::Cylinder);
    cylinder.radius = 4;
    cylinder.extent = {2.5, 2.5};
    const TopoDS_Shape tube = fitPrimitiveShape(cylinder);
    TopExp_Explorer faces(tube, TopAbs_FACE);
    ASSERT_TRUE(faces.More());
    const std::array<double, 6> side = boundsOf(faces.Current());
    EXPECT_NEAR(side[5] - side[2], 0.001, 1e-9);
    const std::array<double, 6> all = boundsOf(tube);
    EXPECT_NEAR(all[2], 2.5 - 2.00015, 1e-9);
    EXPECT_NEAR(all[5], 2.501 + 2.00015, 1e-9);

    scan::Fit sphere;
    sphere.kind = static_cast<std::int32_t>(scan::FitKind::Sphere);
    sphere.radius = 2;
    EXPECT_NEAR(boundsOf(fitPrimitiveShape(sphere))[3], 2.0, 1e-7);
    scan::Fit cone;
    cone.kind = static_cast<std::int32_t>(scan::FitKind::Cone);
    cone.angle = 0.5;
    cone.extent = {1, 5};
    EXPECT_FALSE(fitPrimitiveShape(cone).IsNull());

    // Numbers that make no primitive give no shape, and never an exception.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    scan::Fit freeform;
    freeform.kind = static_cast<std::int32_t>(scan::FitKind::Freeform);
    std::vector<scan::Fit> none = {freeform};
    for (const double radius : {0.0, -1.0, nan}) {
        for (scan::Fit fit : {cylinder, sphere}) {
            fit.radius = radius;
            none.push_back(fit);
        }
    }
    for (const double angle : {0.5 * M_PI, 2.0, 0.0, nan}) {
        scan::Fit fit = cone;
        fit.angle = angle;
        none.push_back(fit);
    }
    for (scan::Fit fit : {plane, cylinder, cone, sphere}) {
        fit.axis = {0, 0, 0};
        none.push_back(fit);
        fit.axis = {0, 0, 1};
        fit.origin[1] = std::numeric_limits<double>::infinity();
        none.push_back(fit);
    }
    for (const scan::Fit& fit : none) EXPECT_TRUE(fitPrimitiveShape(fit).IsNull()) << fit.kind;
    // A frame along the axis falls back to a world direction rather than failing.
    scan::Fit along = plane;
    along.frame = {0, 0, 1};
    EXPECT_FALSE(fitPrimitiveShape(along).IsNull());
}

/// A presentation that counts its computations.
class CountingScan : public ScanPresentation {
public:
    int computed = 0;

protected:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager,
                 const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode) override
    {
        ++computed;
        ScanPresentation::Compute(manager, presentation, mode);
    }
};

class ScanPresentations : public gui_test::PresenterTest {
public:
    std::string file(const char* name) { return QDir(folder_.path()).filePath(name).toStdString(); }

    const ScanPresentation::Data& dataOf(const char* scan)
    {
        return presenter().scanPresentation(idOf(scan))->data();
    }

private:
    QTemporaryDir folder_;
};

TEST_F(ScanPresentations, RecomputesOnlyWhenTheDataOrHighlightChange)
{
    Handle(CountingScan) shown = new CountingScan();
    ScanPresentation::Data data;
    data.mesh = strip(10);
    shown->setData(data);
    context()->Display(shown, 0, -1, Standard_False);
    EXPECT_EQ(shown->computed, 1);
    EXPECT_EQ(shown->DynamicType()->Name(), std::string("ScanPresentation"));
    EXPECT_FALSE(shown->AcceptDisplayMode(1));

    // The presenter updates what changes flagged, as here.
    const auto redisplay = [&] { context()->Update(shown, Standard_False); };
    ScanPresentation::Data same = data;
    shown->setData(same);
    redisplay();
    shown->setHighlightedTriangles({});
    redisplay();
    EXPECT_EQ(shown->computed, 1);
    same.tolerance = 0.1 + 1e-12;
    shown->setData(same);
    redisplay();
    EXPECT_EQ(shown->computed, 2);
    shown->setHighlightedTriangles({0, 5, 999999});
    redisplay();
    shown->setHighlightedTriangles({0, 5, 999999});
    redisplay();
    EXPECT_EQ(shown->computed, 3);
    // A tolerance that is not a number never equals the held one.
    same.tolerance = std::numeric_limits<double>::quiet_NaN();
    shown->setData(same);
    shown->setData(same);
    redisplay();
    EXPECT_EQ(shown->computed, 4);
    TColStd_ListOfInteger modes;
    context()->ActivatedModes(shown, modes);
    EXPECT_TRUE(modes.IsEmpty());
    context()->Remove(shown, Standard_False);
}

TEST_F(ScanPresentations, ScansFitsAndDeviationsFollowTheDocument)
{
    ASSERT_TRUE(scan::writeMeshFile(test::boxMesh({0, 0, 0}, {60, 40, 30}, 12), file("block.stl")).ok());
    run({{"import_scan", {{"path", file("block.stl")}}},
         {"move_scan", {{"scan", "Scan1"}, {"x", 120}, {"rotate_z", 10}}}});
    const Handle(ScanPresentation) scan = presenter().scanPresentation(idOf("Scan1"));
    ASSERT_FALSE(scan.IsNull());
    EXPECT_TRUE(context()->IsDisplayed(scan));
    EXPECT_EQ(dataOf("Scan1").mode, 0);
    EXPECT_TRUE(scan->LocalTransformation().TranslationPart().IsEqual(gp_XYZ(120, 0, 0), 1e-9));

    run({"scan_regions", {{"scan", "Scan1"}}});
    EXPECT_EQ(dataOf("Scan1").mode, 1);
    EXPECT_EQ(dataOf("Scan1").regions, document().findAs<ScanObject>("Scan1")->regions());
    viewport().fitAll();
    shot("scan-regions.png");

    run({{"extract_scan", {{"scan", "Scan1"}, {"kind", "plane"}, {"region", 0}}}});
    const Handle(AIS_Shape) fit = presenter().fitPresentation(idOf("Extract1"));
    ASSERT_FALSE(fit.IsNull());
    EXPECT_EQ(presenter().objectIdOf(fit), idOf("Extract1"));
    TopExp_Explorer fitFaces(fit->Shape(), TopAbs_FACE);
    EXPECT_TRUE(fitFaces.More());
    const ObjectId extract = idOf("Extract1");
    run({"delete_object", {{"object", "Extract1"}}});
    EXPECT_TRUE(presenter().fitPresentation(extract).IsNull());
    EXPECT_FALSE(context()->IsDisplayed(fit));

    // The scan's highlight goes to the one scan named, and nothing else.
    presenter().setScanColors(idOf("Scan1"), {0, 1, 2});
    EXPECT_EQ(scan->highlightedTriangles(), (std::vector<std::uint32_t>{0, 1, 2}));
    presenter().setScanColors(0, {});
    EXPECT_TRUE(scan->highlightedTriangles().empty());

    // A deviation colours the scan and makes the compared, slightly smaller body see-through.
    run({{"align_scan", {{"scan", "Scan1"}, {"reset", true}}},
         {"move_scan", {{"scan", "Scan1"}, {"rotate_z", 0.4}}},
         {"create_box",
          {{"width", 59.4}, {"depth", 39.4}, {"height", 29.4}, {"x", 0.3}, {"y", 0.3}, {"z", 0.3}}},
         {"add_deviation", {{"scan", "Scan1"}, {"body", "Box1"}}}});
    EXPECT_EQ(dataOf("Scan1").mode, 2);
    EXPECT_EQ(dataOf("Scan1").deviations, document().findAs<DeviationObject>("Deviation1")->deviations());
    const Handle(AIS_ColoredShape) body = presenter().bodyPresentation(idOf("Box1"));
    EXPECT_NEAR(body->Transparency(), 0.85, 1e-6);
    viewport().fitAll();
    shot("scan-deviation.png");

    // Hiding the deviation gives the regions back; deleting it too, and the body's own look.
    run({"set_visibility", {{"object", "Deviation1"}, {"visible", false}}});
    EXPECT_EQ(dataOf("Scan1").mode, 1);
    EXPECT_NEAR(body->Transparency(), 0.0, 1e-6);
    run({"set_visibility", {{"object", "Deviation1"}, {"visible", true}}});
    EXPECT_EQ(dataOf("Scan1").mode, 2);
    run({"delete_object", {{"object", "Deviation1"}}});
    EXPECT_EQ(dataOf("Scan1").mode, 1);
    EXPECT_NEAR(body->Transparency(), 0.0, 1e-6);
    shot("scan-after-delete.png");
    run(Step{"undo", {}});
    EXPECT_EQ(dataOf("Scan1").mode, 2);
    EXPECT_NEAR(body->Transparency(), 0.85, 1e-6);

    // Compared with another body, the first one gets its own look back; so does the other once
    // the deviation is deleted.
    run({{"create_box", {{"width", 20}, {"depth", 20}, {"height", 20}, {"x", 10}, {"y", 10}}},
         {"edit_deviation", {{"deviation", "Deviation1"}, {"body", "Box2"}}}});
    const Handle(AIS_ColoredShape) other = presenter().bodyPresentation(idOf("Box2"));
    EXPECT_EQ(dataOf("Scan1").mode, 2);
    EXPECT_NEAR(body->Transparency(), 0.0, 1e-6);
    EXPECT_NEAR(other->Transparency(), 0.85, 1e-6);
    run(Step{"undo", {}});
    EXPECT_NEAR(body->Transparency(), 0.85, 1e-6);
    EXPECT_NEAR(other->Transparency(), 0.0, 1e-6);
    run(Step{"redo", {}});
    EXPECT_NEAR(body->Transparency(), 0.0, 1e-6);

    // Hidden regions draw plain; a removed scan leaves the view.
    run({{"delete_object", {{"object", "Deviation1"}}},
         {"scan_regions", {{"scan", "Scan1"}, {"show", false}}}});
    EXPECT_NEAR(other->Transparency(), 0.0, 1e-6);
    EXPECT_EQ(dataOf("Scan1").mode, 0);
    const ObjectId scanId = idOf("Scan1");
    run({"delete_object", {{"object", "Scan1"}}});
    EXPECT_FALSE(context()->IsDisplayed(scan));
    EXPECT_TRUE(presenter().scanPresentation(scanId).IsNull());
}

}  // namespace
}  // namespace cad::ui
