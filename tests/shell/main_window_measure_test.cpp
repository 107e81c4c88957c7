// The measure tool and its panel in the real window, the panel in a card over the view as measure
// mode hosts it: clicks on the facing faces of two 100 mm cubes give their 10 mm gap with its
// components, the dashed line and its label; bodies give volume, area, mass and centre of mass; a
// full circle gives its diameter; a body's label shows as text, never as markup.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopoDS.hxx>

#include "app/chrome/history_panel.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/measure_panel.h"
#include "app/panels/measure_tool.h"
#include "core/document/geometry_object.h"
#include "core/features/measurement.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/text_list_printing.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

struct Row {
    QString name;
    QString value;
    bool strong = false;
};

class MainWindowMeasure : public MainWindowTest {
protected:
    MainWindowMeasure() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        tool_ = std::make_unique<MeasureTool>(window().document(), view(), *window().presenter());
        panel_ = new MeasurePanel();
        card_ = new OverlayPanel(QStringLiteral("Measure"), QStringLiteral("measure"), panel_, &view());
        // The wiring measure mode gives them.
        QObject::connect(tool_.get(), &MeasureTool::changed, card_, [this] {
            panel_->showResults(window().document(), *tool_);
            place();
        });
        QObject::connect(tool_.get(), &MeasureTool::hoverTextChanged, &window(), &MainWindow::showHoverText);
        QObject::connect(panel_, &MeasurePanel::modeChanged, tool_.get(), &MeasureTool::setMode);
        QObject::connect(panel_, &MeasurePanel::decimalsChanged, tool_.get(), &MeasureTool::setDecimals);
        card_->show();
        tool_->start();
        render();
    }
    void TearDown() override
    {
        tool_->stop();
        tool_.reset();
        MainWindowTest::TearDown();
    }

    void place()
    {
        panel_->adjustSize();
        const int height = card_->sizeHint().height() - 20;
        // Right of the cards, left of the history along the view's edge, as the window lays them.
        const QWidget* history = window().historyPanel();
        const int right =
            history != nullptr && history->isVisible() ? history->x() - 10 : view().width() - 12;
        card_->setCardGeometry(QRect(right - 300, 140, 300, height));
        card_->raise();
    }
    /// The value rows as the panel shows them, in order.
    std::vector<Row> rows() const
    {
        std::vector<Row> out;
        for (QLabel* label : panel_->findChildren<QLabel*>()) {
            if (label->objectName() == "measureName") {
                out.push_back(Row{label->text(), {}, false});
            } else if (label->objectName().startsWith("measureValue") && !out.empty()) {
                out.back().value = label->text();
                out.back().strong = label->objectName() == "measureValueStrong";
            }
        }
        return out;
    }
    QString value(const QString& name) const
    {
        for (const Row& row : rows()) {
            if (row.name == name) {
                return row.value;
            }
        }
        return QStringLiteral("(no row)");
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (const Row& row : rows()) {
            names << row.name;
        }
        return names;
    }
    /// The pick headers as a person reads them.
    QStringList headers() const
    {
        QStringList out;
        for (QLabel* label : panel_->findChildren<QLabel*>("measurePick")) {
            QTextDocument text;
            text.setHtml(label->text());
            out << text.toPlainText().replace(QChar::Nbsp, ' ');
        }
        return out;
    }
    QString hint() const
    {
        const auto* label = panel_->findChild<QLabel*>("measureHint");
        return label != nullptr ? label->text() : QStringLiteral("(no hint)");
    }
    QComboBox* combo(const char* name) const { return panel_->findChild<QComboBox*>(name); }
    /// Looks from the corner the orientation names, fitted, and clicks the model point.
    void clickFrom(V3d_TypeOfOrientation orientation, const gp_Pnt& point)
    {
        view().setStandardView(orientation);
        fit();
        click(at(point));
    }
    const GeometryObject& body(const char* name)
    {
        const auto* found = dynamic_cast<const GeometryObject*>(window().document().objectNamed(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::unique_ptr<MeasureTool> tool_;
    MeasurePanel* panel_ = nullptr;
    OverlayPanel* card_ = nullptr;
};

TEST_F(MainWindowMeasure, FacingFacesOfTwoCubesMeasureTheirGap)
{
    ASSERT_FALSE(callTool("create_box", {{"width", 100}, {"depth", 100}, {"height", 100}}).isError);
    ASSERT_FALSE(
        callTool("create_box", {{"width", 100}, {"depth", 100}, {"height", 100}, {"x", 110}}).isError);
    EXPECT_EQ(hint(), "Click a face, edge or vertex.");

    // The x = 100 face of the first cube from the front right, the x = 110 face of the second
    // from the front left: each seen past the other cube's front edge.
    clickFrom(V3d_XposYnegZpos, gp_Pnt(100, 5, 50));
    ASSERT_EQ(tool_->picks().size(), 1u);
    EXPECT_EQ(hint(), "Click another to measure between them.");
    clickFrom(V3d_XnegYnegZpos, gp_Pnt(110, 5, 50));
    ASSERT_EQ(tool_->picks().size(), 2u);
    ASSERT_TRUE(tool_->measurement().has_value());
    const QStringList picked = headers();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_TRUE(picked[0].startsWith("\u25CF  Box1 \u203a ")) << picked[0].toStdString();
    EXPECT_TRUE(picked[0].endsWith(" \u00B7 Plane")) << picked[0].toStdString();
    EXPECT_TRUE(picked[1].startsWith("\u25CF  Box2 \u203a ")) << picked[1].toStdString();

    EXPECT_EQ(value("Distance"), "10 mm");
    EXPECT_EQ(value("\u0394X"), "10 mm");
    EXPECT_EQ(value("\u0394Y"), "0 mm");
    EXPECT_EQ(value("\u0394Z"), "0 mm");
    EXPECT_EQ(value("Angle"), "0\u00B0") << "two parallel planes";
    const std::vector<Row> shown = rows();
    const auto distance =
        std::find_if(shown.begin(), shown.end(), [](const Row& r) { return r.name == "Distance"; });
    ASSERT_NE(distance, shown.end());
    EXPECT_TRUE(distance->strong);
    // With two picks a face shows no area or perimeter of its own.
    EXPECT_EQ(rowNames(), (QStringList{"Distance", "\u0394X", "\u0394Y", "\u0394Z", "Angle"}));
    EXPECT_EQ(hint(), "Click again to start over  \u00B7  Esc clears");
    EXPECT_EQ(panel_->findChildren<QFrame*>("measureRule").size(), 1);

    // The dashed line and its label, from above: light pixels at the gap's middle.
    view().setStandardView(V3d_Zpos);
    fit();
    EXPECT_EQ(tool_->labelText(), "10 mm");
    ASSERT_FALSE(tool_->line().IsNull());
    ASSERT_EQ(tool_->line()->Shape().ShapeType(), TopAbs_EDGE);
    EXPECT_NEAR(GCPnts_AbscissaPoint::Length(BRepAdaptor_Curve(TopoDS::Edge(tool_->line()->Shape()))), 10.0,
                1e-9);
    const geometry::MeasureResult& measured = *tool_->measurement();
    const gp_Pnt middle((measured.pointOnFirst.XYZ() + measured.pointOnSecond.XYZ()) / 2.0);
    const QImage frame = render();
    const double ratio = frame.devicePixelRatio();
    const QPointF centre = at(middle) * ratio;
    int light = 0;
    for (int dy = -40 * ratio; dy <= 4 * ratio; ++dy) {
        for (int dx = -30 * ratio; dx <= 30 * ratio; ++dx) {
            const QColor pixel = frame.pixelColor(int(centre.x()) + dx, int(centre.y()) + dy);
            light += pixel.red() > 225 && pixel.green() > 225 && pixel.blue() > 225 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 20) << "the label's and the line's light pixels by the gap";
    screenshot("measure_two_cubes");

    // A third click starts over with itself; clearPicks empties, and answers false when empty.
    QSignalSpy changes(tool_.get(), &MeasureTool::changed);
    click(at(gp_Pnt(50, 50, 100)));
    EXPECT_EQ(tool_->picks().size(), 1u);
    EXPECT_FALSE(tool_->measurement().has_value());
    EXPECT_EQ(hint(), "Click another to measure between them.");
    EXPECT_EQ(tool_->labelText(), "");
    EXPECT_TRUE(tool_->clearPicks());
    EXPECT_TRUE(tool_->picks().empty());
    EXPECT_FALSE(tool_->clearPicks());
    EXPECT_EQ(changes.count(), 2) << "the click and the one clearing that had picks";

    // A click on empty space picks nothing and is still the tool's.
    click(QPointF(30, view().height() - 30));
    EXPECT_TRUE(tool_->picks().empty());

    // The hover names the face under the pointer as the window's tooltip; leaving clears it.
    ASSERT_TRUE(movePointer(&view(), at(gp_Pnt(50, 50, 100)).toPoint()));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), cad::test::kStateWaitMs);
    EXPECT_EQ(QToolTip::text(), "Box1 \u203a Box1.top");
    tool_->leave();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), cad::test::kStateWaitMs);

    // Stopping takes everything away and leaves the view free.
    tool_->stop();
    EXPECT_EQ(view().tool(), nullptr);
    EXPECT_TRUE(tool_->line().IsNull());
}

TEST_F(MainWindowMeasure, BodiesShowVolumeAreaMassAndCentre)
{
    ASSERT_FALSE(callTool("create_box", {{"width", 100}, {"depth", 100}, {"height", 100}}).isError);
    ASSERT_FALSE(
        callTool("create_box", {{"width", 100}, {"depth", 100}, {"height", 100}, {"x", 110}}).isError);
    ASSERT_FALSE(callTool("set_material", {{"objects", "Box1"}, {"material", "aluminum_6061"}}).isError);

    QComboBox* select = combo("measureSelect");
    ASSERT_NE(select, nullptr);
    QSignalSpy modes(panel_, &MeasurePanel::modeChanged);
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Down);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(tool_->mode(), MeasureTool::Bodies);
    EXPECT_EQ(hint(), "Click a body.");

    clickFrom(V3d_XposYnegZpos, gp_Pnt(50, 50, 100));
    ASSERT_EQ(tool_->picks().size(), 1u);
    EXPECT_TRUE(isWholeBody(window().document(), tool_->picks()[0]));
    EXPECT_EQ(headers(), QStringList{"\u25CF  Box1"});
    EXPECT_EQ(rowNames(), (QStringList{"Volume", "Area", "Mass", "Center of mass"}));
    EXPECT_EQ(value("Volume"), "1000000 mm\u00B3");
    EXPECT_EQ(value("Area"), "60000 mm\u00B2");
    // 2700 kg/m³ × 0.001 m³ = 2.7 kg = 5.952 lb.
    EXPECT_EQ(value("Mass"), "2.700 kg  \u00B7  5.952 lb");
    EXPECT_EQ(value("Center of mass"), "50 mm, 50 mm, 50 mm");
    EXPECT_TRUE(rows()[0].strong);
    ASSERT_FALSE(tool_->centres().IsNull());
    EXPECT_EQ(tool_->centres()->Shape().NbChildren(), 1) << "one centre-of-mass dot";

    // The precision list, and 0.1 reformatting every value while the pick stays.
    QComboBox* precision = combo("measurePrecision");
    ASSERT_NE(precision, nullptr);
    QStringList items;
    for (int i = 0; i < precision->count(); ++i) {
        items << precision->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"Auto", "0", "0.1", "0.01", "0.001", "0.0001", "0.00001", "0.000001"}));
    EXPECT_EQ(precision->toolTip(), "Precision");
    QSignalSpy decimals(panel_, &MeasurePanel::decimalsChanged);
    precision->setFocus();
    QTest::keyClick(precision, Qt::Key_Down);
    QTest::keyClick(precision, Qt::Key_Down);
    ASSERT_EQ(decimals.count(), 2);
    EXPECT_EQ(decimals.last().at(0).toInt(), 1);
    EXPECT_EQ(tool_->picks().size(), 1u);
    EXPECT_EQ(value("Volume"), "1000000.0 mm\u00B3");
    EXPECT_EQ(value("Mass"), "2.7 kg  \u00B7  6.0 lb");
    EXPECT_EQ(precision->currentText(), "0.1");
    screenshot("measure_body");

    // The second cube has no material: no Mass row; with two bodies only their volumes, the
    // distance and two centre dots.
    click(at(gp_Pnt(160, 50, 100)));
    ASSERT_EQ(tool_->picks().size(), 2u);
    EXPECT_EQ(rowNames(),
              (QStringList{"Volume", "Mass", "Volume", "Distance", "\u0394X", "\u0394Y", "\u0394Z"}));
    EXPECT_EQ(value("Distance"), "10.0 mm");
    EXPECT_EQ(tool_->labelText(), "10.0 mm") << "the view's label follows the precision";
    EXPECT_EQ(tool_->centres()->Shape().NbChildren(), 2);
    ASSERT_TRUE(tool_->clearPicks());
    click(at(gp_Pnt(160, 50, 100)));
    EXPECT_EQ(rowNames(), (QStringList{"Volume", "Area", "Center of mass"}));

    // Another choice of what a click picks forgets the picks.
    QTest::keyClick(select, Qt::Key_Up);
    EXPECT_EQ(tool_->mode(), MeasureTool::Elements);
    EXPECT_TRUE(tool_->picks().empty());
}

TEST_F(MainWindowMeasure, AFullCircleShowsItsDiameterAndALabelStaysText)
{
    // A cylinder of radius 20 mm and height 30 mm at x = 300.
    ASSERT_FALSE(callTool("create_sketch", {{"plane", "XY"}}).isError);
    ASSERT_FALSE(
        callTool("add_circle", {{"sketch", "Sketch1"}, {"cx", 300}, {"cy", 0}, {"radius", 20}}).isError);
    const ToolReply extruded = callTool("extrude", {{"sketch", "Sketch1"}, {"distance", 30}});
    ASSERT_FALSE(extruded.isError) << extruded.text;
    const GeometryObject* cylinder = nullptr;
    for (const auto& object : window().document().objects()) {
        if (const auto* found = dynamic_cast<const GeometryObject*>(object.get())) {
            cylinder = found;
        }
    }
    ASSERT_NE(cylinder, nullptr);

    // The top rim, from above at an angle, clicked on its far side from the view.
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    click(at(gp_Pnt(300 - 20 / std::sqrt(2.0), 20 / std::sqrt(2.0), 30)));
    ASSERT_EQ(tool_->picks().size(), 1u);
    ASSERT_EQ(tool_->picks()[0].shape.ShapeType(), TopAbs_EDGE) << "the rim, not the top face";
    EXPECT_EQ(rowNames(), (QStringList{"Diameter", "Radius", "Circumference", "Center"}));
    EXPECT_EQ(value("Diameter"), "40 mm");
    EXPECT_TRUE(rows()[0].strong);
    EXPECT_EQ(value("Radius"), "20 mm");
    EXPECT_EQ(value("Circumference"), "125.664 mm") << "2π × 20";
    EXPECT_EQ(value("Center"), "300 mm, 0 mm, 30 mm");
    screenshot("measure_circle");

    // The same rim as the second pick shows only its diameter.
    click(at(gp_Pnt(300, 0, 30)));
    ASSERT_EQ(tool_->picks()[1].shape.ShapeType(), TopAbs_FACE);
    ASSERT_TRUE(tool_->clearPicks());
    click(at(gp_Pnt(300, 0, 30)));
    click(at(gp_Pnt(300 - 20 / std::sqrt(2.0), 20 / std::sqrt(2.0), 30)));
    ASSERT_EQ(tool_->picks().size(), 2u);
    ASSERT_EQ(tool_->picks()[1].shape.ShapeType(), TopAbs_EDGE);
    EXPECT_EQ(rowNames().mid(0, 2), (QStringList{"Diameter", "Distance"}))
        << "the top face (no radius, two picks) shows no row, the rim only its diameter";

    // A label a client sets is shown as those characters, not read as markup.
    ASSERT_FALSE(callTool("rename_object", {{"object", cylinder->name()}, {"name", "<b>x"}}).isError);
    ASSERT_TRUE(tool_->clearPicks());
    click(at(gp_Pnt(300, 0, 30)));
    ASSERT_EQ(headers().size(), 1);
    EXPECT_TRUE(headers()[0].startsWith("\u25CF  <b>x \u203a ")) << headers()[0].toStdString();
    const auto* header = panel_->findChild<QLabel*>("measurePick");
    EXPECT_TRUE(header->text().contains("&lt;b&gt;x")) << header->text().toStdString();

    // A pick whose body is gone is named "?" and measured from the shape it keeps.
    ASSERT_FALSE(callTool("delete_object", {{"object", cylinder->name()}}).isError);
    panel_->showResults(window().document(), *tool_);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers()[0], "\u25CF  ? \u00B7 Plane");
    EXPECT_EQ(value("Area"), "1256.637 mm\u00B2") << "\u03C0 \u00D7 20\u00B2";
}

TEST_F(MainWindowMeasure, ACylindricalFaceOfAnImportedScrewShowsTheDiameterMeasureGives)
{
    const ToolReply imported =
        callTool("import_model", {{"path", "/usr/share/opencascade/data/step/screw.step"}});
    ASSERT_FALSE(imported.isError) << imported.text;
    const GeometryObject* screw = nullptr;
    for (const auto& object : window().document().objects()) {
        if (const auto* found = dynamic_cast<const GeometryObject*>(object.get())) {
            screw = found;
        }
    }
    ASSERT_NE(screw, nullptr);
    const TopoDS_Shape& shape = screw->shape().shape;

    // Each cylindrical face in turn, looked at along its normal at a middle point, until a click
    // there picks it (others may hide it).
    int picked = 0;
    for (int index = 1; picked == 0; ++index) {
        const TopoDS_Shape face = geometry::subShapeAt(shape, TopAbs_FACE, index);
        ASSERT_FALSE(face.IsNull()) << "no cylindrical face could be clicked";
        if (geometry::describeShape(face).geometry != "Cylinder") {
            continue;
        }
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(TopoDS::Face(face), u0, u1, v0, v1);
        gp_Pnt point;
        gp_Vec normal;
        BRepGProp_Face(TopoDS::Face(face)).Normal((u0 + u1) / 2, (v0 + v1) / 2, point, normal);
        if (normal.Magnitude() < 1e-9) {
            continue;
        }
        view().view()->SetProj(normal.X(), normal.Y(), normal.Z());
        fit();
        ASSERT_TRUE(tool_->clearPicks() || tool_->picks().empty());
        click(at(point));
        if (tool_->picks().size() == 1 && tool_->picks()[0].shape.IsSame(face)) {
            picked = index;
        }
    }
    const ToolReply measured =
        callTool("measure", {{"first", screw->name() + ".face" + std::to_string(picked)}});
    ASSERT_FALSE(measured.isError) << measured.text;
    const Json report = Json::parse(measured.text, nullptr, false);
    ASSERT_TRUE(report["first"].contains("radius")) << measured.text;
    const double radius = report["first"]["radius"].get<double>();
    EXPECT_EQ(value("Diameter"),
              QString::fromStdString(units::formatLength(2 * radius, units::Length::Millimeters)))
        << measured.text;
    EXPECT_TRUE(headers()[0].endsWith(" \u00B7 Cylinder")) << headers()[0].toStdString();
    screenshot("measure_screw");
}

}  // namespace
}  // namespace cad::ui::test
