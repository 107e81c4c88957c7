// The setup form in the window: a new setup made with it is the setup add_setup makes, the stock
// is previewed and the 18 work-zero points are offered as markers of the chosen box, and editing
// keeps what the person left alone (the stored machine, an older work zero) while "The machine's"
// takes a setup's own post away.
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QTest>

#include "app/forms/reference_picker.h"
#include "core/cam/cam_objects.h"
#include "tests/cam_workspace/cam_form_fixture.h"
#include "tests/mcp/project_edits.h"

namespace cad::ui::test {
namespace {

class SetupForm : public CamFormTest {
protected:
    /// The id of the first mill list_machines answers.
    std::string firstMill()
    {
        const Json listed = callJson("list_machines");
        for (const Json& machine : listed["machines"]) {
            if (machine["kind"] == "mill") return machine["id"].get<std::string>();
        }
        ADD_FAILURE() << "no mill";
        return {};
    }
    const ReferencePicker::Marker* marker(const std::string& name)
    {
        for (const ReferencePicker::Marker& m : card().picker().markers()) {
            if (m.name == name) return &m;
        }
        ADD_FAILURE() << "no marker " << name;
        return nullptr;
    }
    /// Opens the project saved at `from` with the setup's work zero given only as an older "origin".
    void openWithOrigin(const std::string& from, const std::string& origin)
    {
        const std::string to = dataFolder() + "/origin-" + origin + ".ksd";
        cad::test::rewriteProjectDocument(from, to, [&](Json& document) {
            Json& params = cad::test::documentObject(document, "Setup1")["params"];
            params.erase("origin_box");
            params.erase("origin_point");
            params["origin"] = origin;
        });
        call("open_project", {{"path", to}});
    }
};

TEST_F(SetupForm, ANewFixedSizeSetupIsTheSetupAddSetupMakes)
{
    call("create_box", {{"width", 40}, {"depth", 30}, {"height", 10}});
    call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}, {"x", 60}});
    executed.clear();
    camAction("newSetup")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_TRUE(window().machineWorkspace());
    EXPECT_EQ(form().spec().title, "New Setup");
    // Both visible top-level bodies, the top front left point, and no field taking view clicks.
    EXPECT_EQ(form().picks("bodies"), (std::vector<std::string>{"Box1", "Box2"}));
    EXPECT_EQ(form().picks("origin_point"), std::vector<std::string>{"@top_front_left"});
    EXPECT_TRUE(form().activePick().isEmpty());
    EXPECT_EQ(comboField("Machine")->currentText().toStdString(),
              callJson("list_machines")["machines"][0]["name"].get<std::string>());
    EXPECT_EQ(comboField("Post")->currentText(), "The machine's");
    EXPECT_EQ(comboField("Work offset")->currentText(), "G54");
    EXPECT_EQ(integerField("Starting range")->value(), 0);

    clickSegment("Fixed size");
    for (const char* hidden : {"stock_side", "stock_bottom"}) EXPECT_FALSE(form().isShown(hidden)) << hidden;
    for (const char* shown : {"stock_top", "stock_x", "stock_y", "stock_z"})
        EXPECT_TRUE(form().isShown(shown)) << shown;
    EXPECT_EQ(numberField("Width (X)")->value(), 100.0);
    EXPECT_EQ(numberField("Height (Z)")->value(), 25.0);
    EXPECT_TRUE(form().message().isEmpty()) << form().message().toStdString();
    // The stock shows through in its violet before anything is made.
    EXPECT_GT(violetPixels(render()), 200);
    screenshot("setup_form_fixed_size");
    clickOk();
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].toText(),
              "add_setup(machine=\"" + firstMill() +
                  "\", bodies=\"Box1; Box2\", stock=\"fixed_box\", stock_top=1, stock_x=100, stock_y=100, "
                  "stock_z=25, orientation=\"\", flip_z=false, origin_box=\"stock\", "
                  "origin_point=\"top_front_left\", "
                  "work_offset=\"G54\", start_range=0, name=\"Setup1\")");

    const std::string viaForm = objectNow("Setup1");
    const std::string viaMcp = objectMadeByMcp("Setup1", [&] {
        call("create_box", {{"width", 40}, {"depth", 30}, {"height", 10}});
        call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}, {"x", 60}});
        call("add_setup", {{"machine", firstMill()},
                           {"bodies", "Box1; Box2"},
                           {"stock", "fixed_box"},
                           {"stock_top", 1},
                           {"stock_x", 100},
                           {"stock_y", 100},
                           {"stock_z", 25},
                           {"orientation", ""},
                           {"flip_z", false},
                           {"origin_box", "stock"},
                           {"origin_point", "top_front_left"},
                           {"work_offset", "G54"},
                           {"start_range", 0}});
    });
    EXPECT_FALSE(viaForm.empty());
    EXPECT_EQ(viaForm, viaMcp);
}

TEST_F(SetupForm, WithoutBodiesItAsksForThemAndInchesStartAtFiftyThou)
{
    window().hooks().openSetupForm(QString());
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_TRUE(form().picks("bodies").empty());
    EXPECT_EQ(form().message(), "Pick the bodies to machine.");
    EXPECT_FALSE(okButton()->isEnabled());
    screenshot("setup_form_no_bodies");
    clickCancel();
    EXPECT_TRUE(executed.empty());
    // A name that is no setup opens nothing.
    window().hooks().openSetupForm("Nothing");
    EXPECT_FALSE(window().isFormOpen());

    call("set_units", {{"length", "in"}});
    call("create_box", {{"width", 40}, {"depth", 30}, {"height", 10}});
    window().hooks().openSetupForm(QString());
    for (const char* label : {"Sides", "Top"}) {
        LengthEdit* edit = numberField(label);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->text().startsWith("0.05")) << label << ": " << edit->text().toStdString();
        EXPECT_NEAR(form().length(label == std::string("Sides") ? "stock_side" : "stock_top"), 1.27, 1e-9);
    }
    EXPECT_TRUE(numberField("Bottom")->text().startsWith("0")) << numberField("Bottom")->text().toStdString();
}

TEST_F(SetupForm, TheEighteenPointsAreMarkersOfTheChosenBox)
{
    call("create_box", {{"width", 40}, {"depth", 30}, {"height", 10}});
    executed.clear();
    window().hooks().openSetupForm(QString());
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(card().picker().markers().size(), 18u);
    // The dots show once the Point field takes clicks.
    QTest::mouseClick(pickButton("Point"), Qt::LeftButton);
    QApplication::processEvents();
    view().fitAll();
    render();
    ASSERT_FALSE(card().picker().markerPresentation().IsNull());
    EXPECT_TRUE(view().context()->IsDisplayed(card().picker().markerPresentation()));
    screenshot("setup_form_markers");

    // Stock 1 mm beyond the box at the sides and on top: the model's points lie 1 mm inside.
    const gp_Pnt onStock = marker("top_front_left")->point;
    const gp_Pnt bottomCentre = marker("bottom_center_center")->point;
    click(at(bottomCentre));
    render();
    EXPECT_EQ(form().picks("origin_point"), std::vector<std::string>{"@bottom_center_center"});
    clickSegment("Model");
    const gp_Pnt onModel = marker("top_front_left")->point;
    EXPECT_NEAR(onModel.X() - onStock.X(), 1.0, 1e-6);
    EXPECT_NEAR(onModel.Y() - onStock.Y(), 1.0, 1e-6);
    EXPECT_NEAR(onModel.Z() - onStock.Z(), -1.0, 1e-6);
    EXPECT_EQ(card().picker().markers().size(), 18u);
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].string("origin_box"), "model");
    EXPECT_EQ(executed[0].string("origin_point"), "bottom_center_center");
    EXPECT_TRUE(card().picker().markers().empty()) << "closing the form takes the markers away";

    // Cancel takes them away too, and changes nothing.
    window().hooks().openSetupForm("Setup1");
    EXPECT_EQ(form().choice("origin_box"), "model");
    EXPECT_EQ(card().picker().markers().size(), 18u);
    clickCancel();
    EXPECT_TRUE(card().picker().markers().empty());
    EXPECT_TRUE(card().picker().markerPresentation().IsNull() ||
                !view().context()->IsDisplayed(card().picker().markerPresentation()));
    EXPECT_EQ(executed.size(), 1u);
}

TEST_F(SetupForm, EditingKeepsTheStoredMachineAndTheMachinesPostReplacesTheSetups)
{
    buildDrilledPart();
    const std::string machines = postedProgram("Setup1");
    // The machine renamed in the library after the setup copied it.
    Json machine;
    const Json listed = callJson("list_machines");
    for (const Json& entry : listed["machines"]) {
        if (entry["id"] == "generic-linuxcnc-mill") machine = entry;
    }
    machine["name"] = "Renamed mill";
    call("save_machine", {{"machine", machine}});
    call("edit_setup", {{"setup", "Setup1"}, {"post", "grbl"}});
    ASSERT_NE(postedProgram("Setup1"), machines);
    executed.clear();

    window().hooks().openSetupForm("Setup1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().spec().title, "Edit Setup");
    EXPECT_EQ(comboField("Machine")->currentText(), "Renamed mill");
    EXPECT_EQ(form().choice("post"), "grbl");
    chooseInCombo("Post", "The machine's");
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    const CommandRecord& record = executed.back();
    EXPECT_EQ(record.name, "edit_setup");
    EXPECT_EQ(record.find("machine"), nullptr) << record.toText();
    EXPECT_EQ(record.string("post"), "") << record.toText();
    const auto* setup = document().findAs<const CamSetup>("Setup1");
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->params().contains("post"));
    EXPECT_EQ(setup->params()["machine"]["name"], "Generic 3-axis mill (LinuxCNC)");
    EXPECT_EQ(postedProgram("Setup1"), machines);

    // Untouched, the form sends neither the machine nor a post.
    window().hooks().openSetupForm("Setup1");
    clickOk();
    EXPECT_EQ(executed.back().find("machine"), nullptr);
    EXPECT_EQ(executed.back().find("post"), nullptr) << executed.back().toText();
    EXPECT_EQ(postedProgram("Setup1"), machines);
    std::filesystem::remove(std::filesystem::path(dataFolder()) / "machines" / "generic-linuxcnc-mill.json");
}

TEST_F(SetupForm, APostTheLibraryLacksIsShownByItsIdAndKeptWhenLeftAlone)
{
    // The setup's own post was a user's post file, since taken out of the posts folder.
    buildDrilledPart();
    const std::filesystem::path posts = std::filesystem::path(dataFolder()) / "posts";
    std::filesystem::create_directories(posts);
    std::ofstream(posts / "shop.json") << R"({"format": "kestravacad-post", "id": "shop-post"})";
    call("edit_setup", {{"setup", "Setup1"}, {"post", "shop-post"}});
    std::filesystem::remove(posts / "shop.json");
    executed.clear();

    window().hooks().openSetupForm("Setup1");
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(comboField("Post")->currentText(), "shop-post (not in the post library)");
    screenshot("setup_form_unknown_post");
    // Untouched, the form sends no post and the setup keeps its own.
    clickOk();
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed.back().find("post"), nullptr) << executed.back().toText();
    EXPECT_EQ(document().findAs<const CamSetup>("Setup1")->params()["post"], "shop-post");

    // A post of the library picked instead is sent.
    window().hooks().openSetupForm("Setup1");
    chooseInCombo("Post", "LinuxCNC mill");
    clickOk();
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed.back().string("post"), "linuxcnc-mill");
    EXPECT_EQ(document().findAs<const CamSetup>("Setup1")->params()["post"], "linuxcnc-mill");
}

TEST_F(SetupForm, OlderWorkZerosOpenAsTheirBoxAndPointAndStayWhenLeftAlone)
{
    buildDrilledPart();
    const std::string saved = dataFolder() + "/drilled.ksd";
    call("save_project", {{"path", saved}});
    const struct {
        const char* origin;
        const char* box;
        const char* segment;
    } cases[] = {{"stock_top_center", "stock", "Stock"}, {"model_top_center", "model", "Model"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        openWithOrigin(saved, c.origin);
        window().hooks().openSetupForm("Setup1");
        ASSERT_TRUE(window().isFormOpen());
        EXPECT_EQ(form().choice("origin_box"), c.box);
        EXPECT_EQ(form().picks("origin_point"), std::vector<std::string>{"@top_center_center"});
        clickCancel();
    }

    // The model's origin is no point of a box: an untouched OK keeps it, and so the program.
    openWithOrigin(saved, "model_origin");
    const std::string program = postedProgram("Setup1");
    window().hooks().openSetupForm("Setup1");
    EXPECT_EQ(form().choice("origin_box"), "model");
    EXPECT_EQ(form().picks("origin_point"), std::vector<std::string>{"@top_front_left"});
    screenshot("setup_form_older_origin");
    clickOk();
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.back().find("origin_box"), nullptr) << executed.back().toText();
    EXPECT_EQ(executed.back().find("origin_point"), nullptr);
    EXPECT_EQ(document().findAs<const CamSetup>("Setup1")->params()["origin"], "model_origin");
    EXPECT_EQ(postedProgram("Setup1"), program);

    // Choosing a point writes the work zero as box and point.
    window().hooks().openSetupForm("Setup1");
    clickSegment("Stock");
    clickOk();
    EXPECT_EQ(executed.back().string("origin_box"), "stock");
    EXPECT_EQ(executed.back().string("origin_point"), "top_front_left");
    EXPECT_NE(postedProgram("Setup1"), program);
}

}  // namespace
}  // namespace cad::ui::test
