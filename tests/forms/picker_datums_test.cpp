// The reference picker in the main window's view: the origin planes found by geometry under the
// cursor with the hover tip, the datums and markers following the filter, the markers' reach, the
// view given back exactly after deactivation, picked markers that move without the other picks
// drawn again, and Escape.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <AIS_InteractiveContext.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "tests/forms/picker_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using PickerDatums = PickerTest;

TEST_F(PickerDatums, OriginPlaneUnderTheCursorWithItsTip)
{
    picker().activate(filterOf({"originPlanes"}));
    call("set_view", {{"name", "top"}});
    EXPECT_DOUBLE_EQ(picker().planeSize(), 100.0);
    ASSERT_EQ(picker().datumPresentations().size(), 3u) << "the three squares, no axes, no origin";

    // u = 2 lies in the strip the squares leave free along the axes.
    move(at(gp_Pnt(2, 50, 0)));
    EXPECT_TRUE(hoverTexts.empty());
    EXPECT_TRUE(picker().hoverKey().empty());
    EXPECT_EQ(pickAtClick(at(gp_Pnt(2, 50, 0))), "nothing");
    EXPECT_EQ(pickAtClick(at(gp_Pnt(-50, 50, 0))), "nothing") << "outside the square";

    const QPointF inside = at(gp_Pnt(50, 50, 0));
    QCursor::setPos(view().mapToGlobal(inside.toPoint()));
    move(inside);
    ASSERT_EQ(hoverTexts, std::vector<QString>{"XY plane"});
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(QToolTip::text(), "XY plane");
    // The whole screen, so the tip shows beside the window.
    QApplication::processEvents();
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/picker_xy_plane_tip.png");
    }
    move(inside + QPointF(3, -2));
    EXPECT_EQ(hoverTexts.size(), 1u) << "moving within the plane says nothing again";

    EXPECT_EQ(pickAtClick(inside), "XY");
    leaveView();
    EXPECT_EQ(hoverTexts.back(), "");
    EXPECT_FALSE(QToolTip::isVisible());
    leaveView();
    EXPECT_EQ(hoverTexts.size(), 2u) << "leaving again says nothing";
}

TEST_F(PickerDatums, DatumsFollowTheFilter)
{
    const Handle(AIS_InteractiveContext)& context = view().context();
    struct Case {
        ReferencePicker::Filter filter;
        std::size_t datums;
    };
    const std::vector<Case> cases{
        {filterOf({"originPlanes"}), 3},   {filterOf({"axes"}), 3},
        {filterOf({"origin"}), 1},         {filterOf({"originPlanes", "axes", "origin"}), 7},
        {filterOf({"faces", "edges"}), 0},
    };
    picker().setFilter(filterOf({"originPlanes", "axes", "origin"}));
    EXPECT_TRUE(picker().datumPresentations().empty()) << "an inactive picker only keeps the filter";
    EXPECT_EQ(picker().filter(), filterOf({"originPlanes", "axes", "origin"}));
    picker().activate(filterOf({}));
    for (const Case& c : cases) {
        picker().setFilter(c.filter);
        EXPECT_EQ(picker().datumPresentations().size(), c.datums);
        for (const Handle(AIS_InteractiveObject) & datum : picker().datumPresentations()) {
            EXPECT_TRUE(context->IsDisplayed(datum));
            TColStd_ListOfInteger modes;
            context->ActivatedModes(datum, modes);
            EXPECT_TRUE(modes.IsEmpty()) << "datums are picked by geometry, never by the view";
        }
    }

    // The size follows the visible bodies when the datums are shown again: 0.8 of 500 mm.
    call("create_box", {{"width", 500}, {"depth", 20}, {"height", 20}});
    picker().setFilter(filterOf({"origin"}));
    EXPECT_NEAR(picker().planeSize(), 400.0, 1e-3);
    ASSERT_EQ(picker().datumPresentations().size(), 1u);
    screenshot("picker_origin_only");
    picker().setFilter(filterOf({"originPlanes", "axes", "origin"}));
    screenshot("picker_all_datums");
    picker().deactivate();
    EXPECT_TRUE(picker().datumPresentations().empty());
}

/// The vertices of a presentation's shape.
std::vector<gp_Pnt> verticesOf(const Handle(AIS_Shape) & shown)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shown->Shape(), TopAbs_VERTEX, map);
    std::vector<gp_Pnt> points;
    for (int i = 1; i <= map.Extent(); ++i) points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(map(i))));
    return points;
}

TEST_F(PickerDatums, PickedMarkersMoveWithoutDrawingTheOtherPicksAgain)
{
    call("create_box", {{"width", 40}, {"depth", 40}, {"height", 10}});
    picker().setMarkers({{"corner", gp_Pnt(0, 0, 10)}});
    picker().activate(filterOf({"markers", "bodies"}));
    picker().showPicked({"Box1", "@corner"});
    const TopoDS_Shape outline = picker().highlightPresentation()->Shape();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(outline, TopAbs_EDGE, edges);
    EXPECT_EQ(edges.Extent(), 12) << "the body's outline";
    std::vector<gp_Pnt> marker = verticesOf(picker().pickedMarkerPresentation());
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_TRUE(marker.front().IsEqual(gp_Pnt(0, 0, 10), 1e-9));

    // The markers move (a form's stock grew): the marker's dot follows, the outline stays as drawn.
    picker().setMarkers({{"corner", gp_Pnt(40, 40, 12)}});
    picker().showPicked({"Box1", "@corner"});
    EXPECT_TRUE(picker().highlightPresentation()->Shape().IsSame(outline));
    marker = verticesOf(picker().pickedMarkerPresentation());
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_TRUE(marker.front().IsEqual(gp_Pnt(40, 40, 12), 1e-9));

    // The document changed: the outline is drawn anew; a marker no longer picked goes.
    call("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 100}});
    picker().showPicked({"Box1"});
    EXPECT_FALSE(picker().highlightPresentation()->Shape().IsSame(outline));
    EXPECT_TRUE(verticesOf(picker().pickedMarkerPresentation()).empty());
    picker().deactivate();
    EXPECT_TRUE(picker().pickedMarkerPresentation().IsNull());
}

TEST_F(PickerDatums, MarkersAtTheirReach)
{
    call("create_box", {{"width", 40}, {"depth", 40}, {"height", 10}});
    call("set_view", {{"name", "top"}});
    const std::vector<ReferencePicker::Marker> markers{{"top_center_center", gp_Pnt(20, 20, 10)},
                                                       {"corner", gp_Pnt(0, 0, 10)},
                                                       {"twin_corner", gp_Pnt(0, 0, 10)}};
    picker().setMarkers(markers);
    EXPECT_TRUE(picker().markerPresentation().IsNull()) << "nothing shows while inactive";
    picker().activate(filterOf({"faces"}));
    EXPECT_TRUE(picker().markerPresentation().IsNull()) << "nothing shows with markers off";
    picker().setFilter(filterOf({"markers", "faces"}));
    ASSERT_FALSE(picker().markerPresentation().IsNull());
    EXPECT_TRUE(view().context()->IsDisplayed(picker().markerPresentation()));
    screenshot("picker_markers");

    const QPointF centre = at(markers[0].point);
    struct Case {
        QPointF offset;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{12, 0}, "@top_center_center"},
        {{0, -12}, "@top_center_center"},
        {{12 * 0.6, 12 * 0.8}, "@top_center_center"},
        {{12.01, 0}, "Box1/Box1.top"},  // past the reach: the face under it
        {{0, 12.01}, "Box1/Box1.top"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickAtClick(centre + c.offset), c.expected) << c.offset.x() << ", " << c.offset.y();
    }
    // Two markers at the same place: the first in the list.
    EXPECT_EQ(pickAtClick(at(gp_Pnt(0, 0, 10)) + QPointF(3, 4)), "@corner");

    move(centre + QPointF(5, 0));
    EXPECT_EQ(hoverTexts.back(), "Top center");
    picker().deactivate();
    EXPECT_TRUE(picker().markerPresentation().IsNull());
    EXPECT_EQ(picker().markers().size(), 3u) << "markers outlive deactivation";
}

TEST_F(PickerDatums, DeactivationGivesTheViewBack)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    const std::string bodyBefore = call("get_body", {{"body", "Box1"}});
    call("set_view", {{"name", "iso"}});
    const PickModes modes{true, false, true};
    window().presenter()->setPickModes(modes);
    const QImage before = render();
    screenshot("picker_before_activation");

    picker().activate(filterOf({"faces", "edges", "originPlanes", "axes", "origin"}));
    EXPECT_EQ(view().tool(), &picker());
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{true, true, false}));
    picker().showPicked({"Box1"});
    screenshot("picker_active_with_body_picked");
    picker().deactivate();
    EXPECT_EQ(hoverTexts, std::vector<QString>{""}) << "one empty hover text";
    EXPECT_EQ(view().tool(), nullptr);
    EXPECT_EQ(window().presenter()->pickModes(), modes);
    const QImage after = render();
    screenshot("picker_after_deactivation");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "the view looks as before";
    picker().deactivate();
    EXPECT_EQ(hoverTexts.size(), 1u) << "deactivating an inactive picker does nothing";

    window().presenter()->setPickModes(PickModes{});
    QMouseEvent hover(QEvent::MouseMove, at(gp_Pnt(5, 5, 10)), view().mapToGlobal(at(gp_Pnt(5, 5, 10))),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &hover);
    click(at(gp_Pnt(5, 5, 10)));
    auto* hud = view().findChild<QLabel*>("hud", Qt::FindDirectChildrenOnly);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->text(), "Box1 \u203a Box1.top   \u00b7   Plane   \u00b7   100 mm\u00b2");
    EXPECT_EQ(call("get_body", {{"body", "Box1"}}), bodyBefore);
}

TEST_F(PickerDatums, EscapeIsConsumedOtherKeysPassOn)
{
    int cleared = 0;
    QObject::connect(window().windowActions().clearSelection, &QAction::triggered, [&] { ++cleared; });
    picker().activate(filterOf({"faces"}));
    window().activateWindow();
    view().setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window(), cad::test::kStateWaitMs));
    QTest::keyClick(&view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(cleared, 0) << "the window's Escape did not run";
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(picker().keyPress(&other));
    picker().deactivate();
    QTest::keyClick(&view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(cleared, 1) << "without the picker, Escape is the window's again";
}

}  // namespace
}  // namespace cad::ui::test
