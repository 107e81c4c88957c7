// The CAM presenter in a real view: the pocketed plate's setup and operation drawn while active,
// the styles of current and other operations, setups and operations in error or hidden, and the
// in-process stock with its simulation cache.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <QImage>

#include <AIS_InteractiveContext.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TColStd_ListOfInteger.hxx>

#include "app/rendering/cam_presenter.h"
#include "core/cam/cam_objects.h"
#include "core/cam/tool_library.h"
#include "core/cam/toolpath_building.h"
#include "tests/rendering/support/presenter_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shop_tools.h"
#include "tests/support/test_pictures.h"

namespace cad::ui::gui_test {
namespace {

float wireWidth(const Handle(AIS_InteractiveObject) & shape)
{
    return shape->Attributes()->WireAspect()->Aspect()->Width();
}

class CamPresenterTest : public PresenterTest {
public:
    void SetUp() override
    {
        PresenterTest::SetUp();
        ASSERT_TRUE(
            cam::saveToolLibrary(test::shopLibrary(), (data_.path() / "tools" / "Shop.json").string()).ok());
        cam_ = std::make_unique<CamPresenter>(document(), viewport());
    }
    void TearDown() override
    {
        cam_.reset();
        PresenterTest::TearDown();
    }

    /// The 40 x 20 x 10 plate with its 30 x 10 pocket, Setup1 on it and Pocket1 in it.
    void pocketedPlate()
    {
        run({{"create_sketch", {{"plane", std::string("XY")}}},
             {"add_rectangle",
              {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 40.0}, {"y2", 20.0}}},
             {"extrude", {{"sketch", std::string("Sketch1")}, {"distance", 10.0}}},
             {"create_sketch", {{"on", std::string("Body1/Extrude1.end")}}},
             {"add_rectangle",
              {{"sketch", std::string("Sketch2")}, {"x1", -15.0}, {"y1", -5.0}, {"x2", 15.0}, {"y2", 5.0}}},
             {"extrude",
              {{"sketch", std::string("Sketch2")}, {"distance", -5.0}, {"operation", std::string("cut")}}},
             {"add_setup",
              {{"machine", std::string("generic-linuxcnc-mill")}, {"bodies", std::string("Body1")}}},
             {"add_operation",
              {{"strategy", std::string("pocket")},
               {"library", std::string("Shop")},
               {"tool", 5.0},
               {"geometry", std::string("Body1/Extrude2.end")}}}});
    }

    /// A setup with the stock box from `low` to `high` (work zero at the top front left).
    CamSetup& addSetup(const char* name, cam::Point3 low, cam::Point3 high)
    {
        auto setup = CamSetup::create(name, Json{{"machine", "test"}});
        setup->output.stockMin = low;
        setup->output.stockMax = high;
        setup->output.workZero = {low.x, low.y, high.z};
        setup->updateCount = 1;
        return static_cast<CamSetup&>(*document().addObject(std::move(setup)));
    }

    /// An operation of `setup` slotting along X at y with a 4 mm tool, 1 mm deep.
    CamOperation& addSlot(const char* name, const char* setup, double y)
    {
        auto operation = CamOperation::create(name, Json{{"setup", setup}, {"strategy", "contour"}});
        operation->output.tool.diameter = 4.0;
        operation->output.toolpath = {
            cam::rapidMove(2, y, 5), cam::lineMove(cam::MoveRole::Cut, 2, y, -1, 300),
            cam::lineMove(cam::MoveRole::Cut, 25, y, -1, 600), cam::rapidMove(25, y, 5)};
        operation->updateCount = 1;
        return static_cast<CamOperation&>(*document().addObject(std::move(operation)));
    }

    bool displayed(const Handle(AIS_InteractiveObject) & shape)
    {
        return !shape.IsNull() && context()->IsDisplayed(shape);
    }

    CamPresenter& cam() { return *cam_; }

private:
    test::ScratchFolder data_;
    test::ScopedEnvironment environment_{"KESTRAVACAD_DATA_DIR", data_.path().c_str()};
    std::unique_ptr<CamPresenter> cam_;
};

TEST_F(CamPresenterTest, ShowsStockAxesAndWiresOnlyWhileActive)
{
    pocketedPlate();
    const ObjectId setup = idOf("Setup1");
    const ObjectId pocket = idOf("Pocket1");
    const Handle(AIS_Shape) stock = cam().stockShape(setup);
    const auto axes = cam().axisShapes(setup);
    const auto wires = cam().operationShapes(pocket);
    EXPECT_FALSE(displayed(stock));
    EXPECT_FALSE(displayed(wires[0]));

    cam().setActive(true);
    EXPECT_TRUE(displayed(stock));
    EXPECT_TRUE(context()->IsDisplayed(stock, 1));
    EXPECT_NEAR(stock->Transparency(), 0.78, 1e-6);
    for (const Handle(AIS_Shape) & axis : axes) {
        EXPECT_TRUE(displayed(axis));
        EXPECT_EQ(axis->ZLayer(), Graphic3d_ZLayerId_Topmost);
    }
    EXPECT_TRUE(displayed(wires[0]));
    EXPECT_TRUE(displayed(wires[1]));
    // Nothing of it can be picked.
    for (const Handle(AIS_Shape) & shape : {stock, axes[0], wires[0], wires[1]}) {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(shape, modes);
        EXPECT_TRUE(modes.IsEmpty());
    }
    // The stock stands where the setup put it: 1 mm round the plate and 1 mm above it.
    Bnd_Box box;
    stock->BoundingBox(box);
    EXPECT_NEAR(box.CornerMin().Distance(gp_Pnt(-1, -1, 0)), 0.0, 1e-6);
    EXPECT_NEAR(box.CornerMax().Distance(gp_Pnt(41, 21, 11)), 0.0, 1e-6);

    viewport().fitAll();
    const QImage picture = render();
    if (const char* folder = std::getenv("KCAD_TEST_SCREENSHOTS")) {
        picture.save(QString::fromUtf8(folder) + "/cam_presenter.png");
    }
    // The rapids' yellow and the cutting moves' blue are on screen.
    int yellow = 0;
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 160 && c.blue() < 110 ? 1 : 0;
            blue += c.blue() > 200 && c.red() < 120 && c.green() > 120 && c.green() < 190 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(blue, 100);

    cam().setActive(false);
    EXPECT_FALSE(displayed(stock));
    EXPECT_FALSE(displayed(axes[2]));
    EXPECT_FALSE(displayed(wires[1]));
}

TEST_F(CamPresenterTest, CurrentOperationIsDrawnWideAndRestyledOnce)
{
    pocketedPlate();
    run({"add_operation",
         {{"strategy", std::string("pocket")},
          {"library", std::string("Shop")},
          {"tool", 7.0},
          {"geometry", std::string("Body1/Extrude2.end")}}});
    cam().setActive(true);
    const auto first = cam().operationShapes(idOf("Pocket1"));
    const auto second = cam().operationShapes(idOf("Pocket2"));
    EXPECT_FLOAT_EQ(wireWidth(first[0]), 1.3);
    EXPECT_FLOAT_EQ(wireWidth(first[1]), 1.0);
    EXPECT_EQ(first[1]->Attributes()->WireAspect()->Aspect()->Type(), Aspect_TOL_DASH);

    const int styled = cam().styleCount();
    cam().setCurrentOperation(idOf("Pocket1"));
    EXPECT_EQ(cam().styleCount(), styled + 2);
    EXPECT_FLOAT_EQ(wireWidth(first[0]), 2.6);
    EXPECT_FLOAT_EQ(wireWidth(first[1]), 1.6);
    EXPECT_FLOAT_EQ(wireWidth(second[0]), 1.3);
    EXPECT_FLOAT_EQ(wireWidth(second[1]), 1.0);
    cam().setCurrentOperation(idOf("Pocket1"));
    EXPECT_EQ(cam().styleCount(), styled + 2);

    // The edited operation keeps its objects, hidden until its form closes.
    cam().setEditedOperation(idOf("Pocket2"));
    EXPECT_FALSE(displayed(second[0]));
    EXPECT_TRUE(displayed(first[0]));
    cam().setEditedOperation(0);
    EXPECT_TRUE(displayed(second[0]));

    // Removing the current operation resets it; removing the edited one does not.
    cam().setEditedOperation(idOf("Pocket2"));
    const ObjectId current = idOf("Pocket1");
    run({"delete_object", {{"object", std::string("Pocket1")}}});
    EXPECT_EQ(cam().currentOperation(), 0);
    EXPECT_TRUE(cam().operationShapes(current)[0].IsNull());
    const ObjectId edited = idOf("Pocket2");
    run({"delete_object", {{"object", std::string("Pocket2")}}});
    EXPECT_EQ(cam().editedOperation(), edited);
    EXPECT_TRUE(cam().operationShapes(edited)[0].IsNull());
}

TEST_F(CamPresenterTest, SetupsInErrorHiddenOrUnnamedShowNothing)
{
    pocketedPlate();
    cam().setActive(true);
    auto& setup = *document().findAs<CamSetup>("Setup1");
    auto& pocket = *document().findAs<CamOperation>("Pocket1");
    const Handle(AIS_Shape) stock = cam().stockShape(setup.id());
    const auto axes = cam().axisShapes(setup.id());
    const auto wires = cam().operationShapes(pocket.id());

    // Hiding the setup hides its stock and axes, not the operation's wires.
    run({"set_visibility", {{"object", std::string("Setup1")}, {"visible", false}}});
    ASSERT_FALSE(setup.visible());
    EXPECT_FALSE(displayed(stock));
    EXPECT_FALSE(displayed(axes[0]));
    EXPECT_TRUE(displayed(wires[0]));
    run(Step{"undo", {}});
    EXPECT_TRUE(displayed(stock));

    // A setup in error shows neither stock nor axes, and its operations no wires.
    setup.error = "The stock is empty.";
    document().notifyChanged(setup);
    EXPECT_FALSE(displayed(stock));
    EXPECT_FALSE(displayed(axes[1]));
    EXPECT_FALSE(displayed(wires[0]));
    EXPECT_FALSE(displayed(wires[1]));
    setup.error.clear();
    document().notifyChanged(setup);
    EXPECT_TRUE(displayed(stock));
    EXPECT_TRUE(displayed(wires[0]));

    // A stock the kernel cannot make a solid of (no height) leaves the stock empty and hidden.
    const cam::Point3 top = setup.output.stockMax;
    setup.output.stockMax.z = setup.output.stockMin.z;
    document().notifyChanged(setup);
    EXPECT_FALSE(displayed(stock));
    EXPECT_TRUE(displayed(axes[0]));
    setup.output.stockMax = top;
    document().notifyChanged(setup);
    EXPECT_TRUE(displayed(stock));

    // An operation whose setup text no longer names its setup exactly (the setup renamed) shows
    // nothing at its next rebuild.
    Json params = pocket.params();
    params["setup"] = "Setup1 (old)";
    setObjectDefinition(pocket, params);
    document().notifyChanged(pocket);
    EXPECT_FALSE(displayed(wires[0]));
    EXPECT_FALSE(displayed(wires[1]));
    EXPECT_TRUE(displayed(stock));
}

TEST_F(CamPresenterTest, InProcessStockIsCutOnceAndCachedByUpdateCount)
{
    CamSetup& wide = addSetup("Wide", {0, 0, -10}, {100, 40, 0});
    CamSetup& small = addSetup("Small", {0, 0, -10}, {30, 20, 0});
    EXPECT_NEAR(cam().stockSimulation(wide)->initial.cell, 100.0 / 300.0, 1e-12);
    EXPECT_EQ(cam().stockSimulation(small)->initial.cell, 0.2);
    EXPECT_EQ(cam().stockSimulation(small)->initial.nx, 150);
    EXPECT_EQ(cam().stockSimulation(small)->initial.ny, 100);
    std::vector<CamOperation*> slotOps;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Slot" + std::to_string(i + 1);
        slotOps.push_back(&addSlot(name.c_str(), "Small", 3.0 + 3.5 * i));
    }
    cam().setActive(true);
    EXPECT_TRUE(displayed(cam().stockShape(small.id())));
    int cuts = cam().cutCount();
    cam().setShowStock(true);
    EXPECT_EQ(cam().cutCount(), cuts + 5);
    EXPECT_FALSE(displayed(cam().stockShape(small.id())));
    EXPECT_FALSE(displayed(cam().stockShape(wide.id())));
    ASSERT_EQ(cam().stockViews().size(), 2u);  // the wide stock uncut, the small one cut five times

    // Changing the third operation cuts it and the two after it again.
    cuts = cam().cutCount();
    ++slotOps[2]->updateCount;
    document().notifyChanged(*slotOps[2]);
    EXPECT_EQ(cam().cutCount(), cuts + 3);

    // Switching the current operation cuts nothing; only its setup shows, in two surfaces.
    cuts = cam().cutCount();
    cam().setCurrentOperation(slotOps[3]->id());
    EXPECT_EQ(cam().cutCount(), cuts);
    ASSERT_EQ(cam().stockViews().size(), 2u);
    cam().setCurrentOperation(slotOps[0]->id());
    EXPECT_EQ(cam().cutCount(), cuts);
    const auto* sim = cam().stockSimulation(small);
    ASSERT_EQ(sim->grids.size(), 5u);
    EXPECT_EQ(sim->grids[0].heightAt(50, 15), -1.0F);  // x 10.1, y 3.1 in the first slot
    EXPECT_EQ(sim->initial.heightAt(50, 15), 0.0F);

    // A hidden operation keeps its place and cuts nothing.
    slotOps[1]->setVisible(false);
    ++slotOps[1]->updateCount;
    document().notifyChanged(*slotOps[1]);
    sim = cam().stockSimulation(small);
    EXPECT_EQ(sim->steps.size(), 5u);
    EXPECT_EQ(sim->grids[1].heights, sim->grids[0].heights);

    cam().setShowStock(false);
    EXPECT_TRUE(cam().stockViews().empty());
    EXPECT_TRUE(displayed(cam().stockShape(small.id())));
}

TEST_F(CamPresenterTest, SetupsCutSideBySideGiveTheStockOfCuttingOneAfterAnother)
{
    CamSetup& first = addSetup("First", {0, 0, -10}, {30, 20, 0});
    CamSetup& second = addSetup("Second", {0, 0, -10}, {30, 20, 0});
    for (int i = 0; i < 3; ++i) {
        addSlot(("A" + std::to_string(i + 1)).c_str(), "First", 3.0 + 3.5 * i);
        addSlot(("B" + std::to_string(i + 1)).c_str(), "Second", 4.0 + 4.5 * i);
    }
    // The window's way: both setups shown at once, their stock cut together.
    cam().setActive(true);
    const int cuts = cam().cutCount();
    cam().setShowStock(true);
    EXPECT_EQ(cam().cutCount(), cuts + 6);
    ASSERT_EQ(cam().stockViews().size(), 2u);

    // A presenter of its own asked for each setup in turn cuts them one after another.
    CamPresenter alone(document(), viewport());
    for (const CamSetup* setup : {&first, &second}) {
        SCOPED_TRACE(setup->name());
        const StockSimulation* together = cam().stockSimulation(*setup);
        const StockSimulation* inTurn = alone.stockSimulation(*setup);
        ASSERT_NE(together, nullptr);
        ASSERT_NE(inTurn, nullptr);
        ASSERT_EQ(together->grids.size(), 3u);
        ASSERT_EQ(inTurn->grids.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(together->grids[k].heights, inTurn->grids[k].heights) << "after operation " << k + 1;
            EXPECT_EQ(together->grids[k].removed, inTurn->grids[k].removed);
        }
        EXPECT_NE(together->grids.back().heights, together->initial.heights) << "the slots cut the stock";
    }
    EXPECT_EQ(cam().cutCount(), cuts + 6) << "nothing was cut twice";
}

TEST_F(CamPresenterTest, ProgramPreviewIsShownWhileActive)
{
    gp_Trsf placement;
    placement.SetTranslation(gp_Vec(10, 0, 0));
    const cam::Toolpath first = {cam::rapidMove(0, 0, 5), cam::lineMove(cam::MoveRole::Cut, 0, 0, -1, 300),
                                 cam::lineMove(cam::MoveRole::Cut, 20, 0, -1, 600)};
    const cam::Toolpath second = {cam::rapidMove(0, 10, 5), cam::lineMove(cam::MoveRole::Cut, 0, 10, -1, 300),
                                  cam::rapidMove(0, 10, 5)};
    cam().setPreviewToolpath({first, second}, placement);
    const auto preview = cam().previewShapes();
    ASSERT_FALSE(preview[0].IsNull());
    ASSERT_FALSE(preview[1].IsNull());
    EXPECT_FALSE(displayed(preview[0]));
    cam().setActive(true);
    EXPECT_TRUE(displayed(preview[0]));
    EXPECT_TRUE(displayed(preview[1]));
    EXPECT_FLOAT_EQ(wireWidth(preview[0]), 1.6F);
    EXPECT_EQ(preview[0]->Attributes()->WireAspect()->Aspect()->Type(), Aspect_TOL_SOLID);
    EXPECT_FLOAT_EQ(wireWidth(preview[1]), 1.0F);
    EXPECT_EQ(preview[1]->Attributes()->WireAspect()->Aspect()->Type(), Aspect_TOL_DOT);
    Bnd_Box box;
    preview[0]->BoundingBox(box);
    EXPECT_NEAR(box.CornerMax().X(), 30.0, 1e-6);
    // Each kind is one primitive array. Cutting: (0,0,5) down to (0,0,-1) and on to (20,0,-1), then
    // the second block's (0,10,5)-(0,10,-1) (a block's first move only starts a polyline);
    // rapid: its way back up (0,10,-1)-(0,10,5). Nothing of it can be picked.
    EXPECT_EQ(preview[0]->polylineCount(), 2);
    EXPECT_EQ(preview[0]->pointCount(), 5);
    EXPECT_EQ(preview[1]->polylineCount(), 1);
    EXPECT_EQ(preview[1]->pointCount(), 2);
    for (const Handle(PolylineObject) & shown : preview) {
        TColStd_ListOfInteger modes;
        context()->ActivatedModes(shown, modes);
        EXPECT_TRUE(modes.IsEmpty());
    }

    // Only rapids: no cutting preview. No blocks: the preview is gone.
    cam().setPreviewToolpath({{cam::rapidMove(0, 0, 5), cam::rapidMove(5, 0, 5)}}, placement);
    EXPECT_TRUE(cam().previewShapes()[0].IsNull());
    EXPECT_FALSE(displayed(preview[0]));
    cam().setPreviewToolpath({}, gp_Trsf());
    EXPECT_TRUE(cam().previewShapes()[1].IsNull());

    // A program read back from G-code: its two blocks (a tool change between them) drawn together.
    const cam::GcodeReading program = cam::readGcode(
        "T1 M6\nS8000 M3\nG0 X0 Y0 Z5\nG1 Z-1 F300\nX20 F600\nG0 Z5\n"
        "T2 M6\nS6000 M3\nG0 X0 Y10 Z5\nG1 Z-1 F300\nX25\nG0 Z5\nM30\n");
    ASSERT_EQ(program.blocks.size(), 2u);
    EXPECT_TRUE(program.notes.empty());
    cam().setPreviewProgram(program, placement);
    const auto read = cam().previewShapes();
    ASSERT_FALSE(read[0].IsNull());
    ASSERT_FALSE(read[1].IsNull());
    EXPECT_TRUE(displayed(read[0]));
    Bnd_Box programBox;
    read[0]->BoundingBox(programBox);
    EXPECT_NEAR(programBox.CornerMax().X(), 35.0, 1e-6);
    EXPECT_NEAR(programBox.CornerMax().Y(), 10.0, 1e-6);
    cam().setPreviewProgram({}, gp_Trsf());
    EXPECT_TRUE(cam().previewShapes()[0].IsNull());
}

}  // namespace
}  // namespace cad::ui::gui_test
