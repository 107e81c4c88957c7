// The window's CAM presenter: one for the window's life, inactive until the Machine workspace
// switches it on, following the document, and taken down with the window while it shows things.
#include <QAction>

#include <AIS_InteractiveContext.hxx>

#include "app/rendering/cam_presenter.h"
#include "core/cam/cam_objects.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowCam : public MainWindowTest {};

TEST_F(MainWindowCam, OwnsOneInactivePresenterThatFollowsTheDocument)
{
    CamPresenter* presenter = window().camPresenter();
    ASSERT_NE(presenter, nullptr);
    EXPECT_FALSE(presenter->isActive());

    run(CommandRecord("create_box").set("width", 60.0).set("depth", 40.0).set("height", 20.0));
    run(CommandRecord("add_setup").set("machine", "generic-linuxcnc-mill").set("bodies", "Box1"));
    const auto* setup = window().document().findAs<CamSetup>("Setup1");
    ASSERT_NE(setup, nullptr);
    const Handle(AIS_Shape) stock = presenter->stockShape(setup->id());
    ASSERT_FALSE(stock.IsNull());
    const Handle(AIS_InteractiveContext)& context = view().context();
    EXPECT_FALSE(context->IsDisplayed(stock));

    // The Machine workspace switches it on, with Show Stock checked: the in-process stock stands in
    // for the plain one until Show Stock is unchecked.
    window().setMachineWorkspace(true);
    EXPECT_TRUE(presenter->isActive());
    ASSERT_FALSE(presenter->stockViews().empty());
    EXPECT_TRUE(context->IsDisplayed(presenter->stockViews().front()));
    EXPECT_FALSE(context->IsDisplayed(stock));
    action("Show Stock")->trigger();
    EXPECT_TRUE(context->IsDisplayed(stock));
    for (const Handle(AIS_Shape) & axis : presenter->axisShapes(setup->id())) {
        EXPECT_TRUE(context->IsDisplayed(axis));
    }
    fit();
    screenshot("cam_presenter_window");
    // The window is torn down in TearDown with the presenter active and showing the stock.
}

}  // namespace
}  // namespace cad::ui::test
