// The machine dialog in the window: opened by the Machines action on a data folder of its own in an
// inch document, driven by clicks and keys, its machine files read back over MCP.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/cam_workspace/machine_dialog.h"
#include "core/cam/library_files.h"
#include "core/cam/machine.h"
#include "tests/cam_workspace/cam_window_fixture.h"
#include "tests/cam_workspace/table_typing.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

const Json* listedMachine(const Json& listed, const std::string& id)
{
    for (const Json& machine : listed["machines"]) {
        if (machine["id"] == id) return &machine;
    }
    return nullptr;
}

}  // namespace

class MachineWindow : public CamWindowTest {
protected:
    void SetUp() override
    {
        CamWindowTest::SetUp();
        if (HasFatalFailure()) return;
        if (MachineDialog* shown = machineDialog()) {
            shown->hide();
        }
        std::error_code error;
        fs::remove_all(machines(), error);
        // The dialog keeps the unit of its first opening: every test here works in inches.
        call("set_units", {{"length", "in"}});
    }

    static fs::path machines() { return fs::path(dataFolder()) / "machines"; }
    MachineDialog* machineDialog() { return window().findChild<MachineDialog*>(); }

    MachineDialog& open()
    {
        QAction* action = camAction("machines");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
        MachineDialog* dialog = machineDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        return *dialog;
    }

    template <class T>
    T* part(const char* name)
    {
        return machineDialog()->findChild<T*>(QLatin1String(name));
    }
    QListWidget* list() { return part<QListWidget>("machineList"); }
    QTableWidget* axes() { return part<QTableWidget>("axisTable"); }
    QTableWidget* ranges() { return part<QTableWidget>("rangeTable"); }
    QLabel* message() { return part<QLabel>("panelMessage"); }
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : machineDialog()->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    void clickButton(const QString& text)
    {
        QTest::mouseClick(button(text), Qt::LeftButton);
        QApplication::processEvents();
    }
    /// Clicks the list's row of the machine with that id.
    void pick(const QString& id)
    {
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->data(Qt::UserRole).toString() == id) {
                list()->scrollToItem(list()->item(row));
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                                  list()->visualItemRect(list()->item(row)).center());
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no machine " << id.toStdString();
    }
    static QString text(QTableWidget* table, int row, int column)
    {
        return table->item(row, column) != nullptr ? table->item(row, column)->text() : QString("<none>");
    }
    void shot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            machineDialog()->grab().save(folder + "/" + name + ".png");
        }
    }
};

TEST_F(MachineWindow, InchesShowAndStoreLinearAxesAndABuiltInKeepsItsPlace)
{
    MachineDialog& dialog = open();
    EXPECT_EQ(dialog.objectName(), "machineDialog");
    EXPECT_EQ(dialog.windowTitle(), "Machines");
    EXPECT_EQ(dialog.size(), QSize(960, 640));
    EXPECT_EQ(list()->count(), 5);
    pick("generic-linuxcnc-mill");
    EXPECT_EQ(part<QLabel>("machineId")->text(),
              "generic-linuxcnc-mill  (shipped: saving keeps your version)");
    EXPECT_EQ(part<QLineEdit>("machineName")->text(), "Generic 3-axis mill (LinuxCNC)");
    EXPECT_EQ(axes()->horizontalHeaderItem(1)->text(), QString::fromUtf8("Min (in / \u00b0)"));
    EXPECT_EQ(text(axes(), 0, 0), "X");
    EXPECT_EQ(text(axes(), 0, 1), "0");
    EXPECT_EQ(text(axes(), 0, 2), "20");
    EXPECT_EQ(text(axes(), 0, 3), "200");
    EXPECT_EQ(part<QComboBox>("programUnit")->currentText(), "Millimeters (G21)");
    shot("machine_dialog_inches");

    typeIntoCell(axes(), 0, 2, "10");
    clickButton("Save");
    EXPECT_EQ(message()->text(),
              "Saved Generic 3-axis mill (LinuxCNC). Setups using it keep their copy until the "
              "machine is picked again.");
    EXPECT_FALSE(message()->property("error").toBool());
    EXPECT_TRUE(fs::is_regular_file(machines() / "generic-linuxcnc-mill.json"));
    const Json listed = callJson("list_machines");
    const Json* saved = listedMachine(listed, "generic-linuxcnc-mill");
    ASSERT_NE(saved, nullptr);
    EXPECT_DOUBLE_EQ((*saved)["axes"][0]["max"].get<double>(), 254.0);
    EXPECT_DOUBLE_EQ((*saved)["axes"][0]["min"].get<double>(), 0.0);
    EXPECT_EQ((*saved)["programUnit"], "mm");
    EXPECT_EQ(list()->currentItem()->text(), "Generic 3-axis mill (LinuxCNC)") << "no \"  (yours)\"";
    EXPECT_EQ(part<QLabel>("machineId")->text(),
              "generic-linuxcnc-mill  (shipped: saving keeps your version)");
    EXPECT_EQ(text(axes(), 0, 2), "10");
}

TEST_F(MachineWindow, NewFromThisMakesTheIdFromTheNameAndRefusesOneListed)
{
    open();
    pick("generic-grbl-router");
    int changes = 0;
    QObject counting;
    QObject::connect(machineDialog(), &MachineDialog::machinesChanged, &counting, [&] { ++changes; });
    const auto acceptName = [&](QString* proposed) {
        return whenModal([=](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (input == nullptr) return false;
            EXPECT_EQ(input->windowTitle(), "New Machine");
            EXPECT_EQ(input->labelText(), "Name");
            *proposed = input->textValue();
            input->accept();
            return true;
        });
    };
    QString proposed;
    auto waiting = acceptName(&proposed);
    clickButton("New from This...");
    EXPECT_FALSE(*waiting);
    EXPECT_EQ(proposed, "Generic router (GRBL) (mine)");
    EXPECT_TRUE(fs::is_regular_file(machines() / "generic-router--grbl---mine-.json"));
    EXPECT_EQ(list()->currentItem()->text(), "Generic router (GRBL) (mine)  (yours)");
    EXPECT_EQ(list()->currentItem()->data(Qt::UserRole).toString(), "generic-router--grbl---mine-");
    EXPECT_EQ(part<QLabel>("machineId")->text(), "generic-router--grbl---mine-");
    EXPECT_FALSE(message()->isVisible());
    EXPECT_EQ(changes, 1);
    const Json listed = callJson("list_machines");
    const Json* made = listedMachine(listed, "generic-router--grbl---mine-");
    ASSERT_NE(made, nullptr) << listed.dump();
    EXPECT_EQ((*made)["name"], "Generic router (GRBL) (mine)");
    EXPECT_EQ((*made)["post"], "grbl");
    shot("machine_dialog_new");

    // From the copy, the proposal is "... (mine) (mine)"; the original's name gives a listed id.
    pick("generic-grbl-router");
    QString again;
    auto second = acceptName(&again);
    clickButton("New from This...");
    EXPECT_FALSE(*second);
    EXPECT_EQ(message()->text(), "There's already a machine 'generic-router--grbl---mine-'.");
    EXPECT_TRUE(message()->property("error").toBool());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(machineIdFromName("Tormach PCNC 770 (mine)"), "tormach-pcnc-770--mine-");
}

TEST_F(MachineWindow, TheFormIsCheckedBeforeAnythingIsWritten)
{
    MachineDialog& dialog = open();
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* message;
    };
    const Case cases[] = {
        {"empty name", [&] { part<QLineEdit>("machineName")->clear(); }, "Give the machine a name."},
        {"a min that is no number", [&] { typeIntoCell(axes(), 1, 1, "x"); },
         "Axis Y: every value must be a number."},
        {"an empty max", [&] { typeIntoCell(axes(), 0, 2, ""); }, "Axis X: every value must be a number."},
        {"min above max", [&] { typeIntoCell(axes(), 0, 1, "21"); },
         "Axis X: max must be above min, and feeds above zero."},
        {"a feed of 0", [&] { typeIntoCell(axes(), 2, 3, "0"); },
         "Axis Z: max must be above min, and feeds above zero."},
        {"a range whose max equals its min", [&] { typeIntoCell(ranges(), 0, 2, "100"); },
         "Spindle range 1: give min and max rpm, max above min."},
        {"a range of min 0", [&] { typeIntoCell(ranges(), 0, 1, "0"); },
         "Spindle range 1: give min and max rpm, max above min."},
        {"no range",
         [&] {
             ranges()->setCurrentCell(0, 0);
             clickButton("Remove Range");
         },
         "Give the spindle at least one range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.reload();
        pick("generic-linuxcnc-mill");
        c.change();
        clickButton("Save");
        EXPECT_EQ(message()->text(), c.message);
        EXPECT_TRUE(message()->property("error").toBool());
        EXPECT_FALSE(fs::exists(machines())) << "nothing written";
    }
    shot("machine_dialog_refused");

    // A min equal to the max passes; an added range is "range 2" from 100 to 10000 rpm.
    dialog.reload();
    pick("generic-linuxcnc-mill");
    typeIntoCell(axes(), 0, 1, "20");
    clickButton("Add Range");
    EXPECT_EQ(text(ranges(), 1, 0), "range 2");
    EXPECT_EQ(text(ranges(), 1, 1), "100");
    EXPECT_EQ(text(ranges(), 1, 2), "10000");
    clickButton("Save");
    EXPECT_FALSE(message()->property("error").toBool()) << message()->text().toStdString();
    const Result<cam::Machine> stored = [&]() -> Result<cam::Machine> {
        const Result<Json> read = cam::readLibraryFile((machines() / "generic-linuxcnc-mill.json").string());
        if (!read.ok()) return Error{read.error()};
        return cam::machineFromJson(*read);
    }();
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_DOUBLE_EQ(stored->axes[0].min, 508.0);
    EXPECT_DOUBLE_EQ(stored->axes[0].max, 508.0);
    ASSERT_EQ(stored->spindleRanges.size(), 2u);
    EXPECT_EQ(stored->spindleRanges[1].name, "range 2");
    EXPECT_DOUBLE_EQ(stored->spindleRanges[1].maxRpm, 10000.0);
}

TEST_F(MachineWindow, APostTheLibraryLacksIsShownByItsIdAndKept)
{
    // A machine file of the user's naming a post file that is not (yet) in the posts folder.
    cam::Machine shop = *cam::findMachine(cam::builtInMachines(), "generic-linuxcnc-mill");
    shop.id = "shop-mill";
    shop.name = "Shop mill";
    shop.post = "shop-post";
    ASSERT_TRUE(cam::saveMachine(shop, machines().string()).ok());
    open();
    auto* post = part<QComboBox>("machinePost");
    const int library = post->count();
    pick("shop-mill");
    EXPECT_EQ(post->currentText(), "shop-post (not in the post library)");
    EXPECT_EQ(post->count(), library + 1);
    shot("machine_dialog_unknown_post");

    // Saved as it is, the machine keeps its post, and the dialog says what that means.
    typeIntoCell(axes(), 0, 2, "10");
    clickButton("Save");
    EXPECT_FALSE(message()->property("error").toBool());
    EXPECT_EQ(message()->text(),
              "Saved Shop mill. Setups using it keep their copy until the machine is picked again. Its post "
              "'shop-post' isn't in the post library: its programs can't be posted until a post of that id "
              "is added.");
    const Json listed = callJson("list_machines");
    const Json* saved = listedMachine(listed, "shop-mill");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ((*saved)["post"], "shop-post");
    EXPECT_EQ(post->currentText(), "shop-post (not in the post library)");

    // Another machine shows its own post, without the entry; the lathe its lathe post by its id.
    pick("generic-grbl-router");
    EXPECT_EQ(post->currentText(), "GRBL");
    EXPECT_EQ(post->count(), library);
    pick("tormach-8l");
    EXPECT_EQ(post->currentText(), "pathpilot-lathe (not in the post library)");

    // A post of the library picked for it is saved.
    pick("shop-mill");
    post->setCurrentIndex(post->findData(QStringLiteral("linuxcnc-mill")));
    clickButton("Save");
    EXPECT_EQ(message()->text(),
              "Saved Shop mill. Setups using it keep their copy until the machine is picked again.");
    const Json relisted = callJson("list_machines");
    const Json* picked = listedMachine(relisted, "shop-mill");
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ((*picked)["post"], "linuxcnc-mill");
    EXPECT_EQ(post->currentText(), "LinuxCNC mill");
    EXPECT_EQ(post->count(), library);
}

TEST_F(MachineWindow, SavingUntouchedKeepsCoolantsAndUnitsTheFormDoesNotShow)
{
    cam::Machine shop = *cam::findMachine(cam::builtInMachines(), "generic-linuxcnc-mill");
    shop.id = "shop-mill";
    shop.name = "Shop mill";
    shop.coolants = {cam::Coolant::ThroughTool, cam::Coolant::Flood};
    shop.programUnit = "";
    ASSERT_TRUE(cam::saveMachine(shop, machines().string()).ok());
    open();
    pick("shop-mill");
    EXPECT_EQ(list()->currentItem()->text(), "Shop mill  (yours)");
    EXPECT_EQ(part<QLabel>("machineId")->text(), "shop-mill");
    EXPECT_EQ(part<QComboBox>("programUnit")->currentText(), "Millimeters (G21)");
    clickButton("Save");
    EXPECT_FALSE(message()->property("error").toBool()) << message()->text().toStdString();
    const Json listed = callJson("list_machines");
    const Json* saved = listedMachine(listed, "shop-mill");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ((*saved)["coolants"], Json::array({"through tool", "flood"}));
    EXPECT_EQ((*saved)["programUnit"], "");

    // A program posted for it is still in millimetres.
    buildDrilledPart();
    call("edit_setup", {{"setup", "Setup1"}, {"machine", "shop-mill"}});
    const std::string program = postedProgram("Setup1");
    EXPECT_NE(program.find("G21"), std::string::npos) << program.substr(0, 400);
    EXPECT_EQ(program.find("G20"), std::string::npos);

    // Unticking Flood drops flood only; switching to inches writes "in".
    pick("shop-mill");
    for (QCheckBox* box : machineDialog()->findChildren<QCheckBox*>()) {
        if (box->text() == "Flood") QTest::mouseClick(box, Qt::LeftButton);
    }
    part<QComboBox>("programUnit")->setCurrentIndex(0);
    clickButton("Save");
    const Json after = callJson("list_machines");
    EXPECT_EQ((*listedMachine(after, "shop-mill"))["coolants"], Json::array({"through tool"}));
    EXPECT_EQ((*listedMachine(after, "shop-mill"))["programUnit"], "in");
}

}  // namespace cad::ui::test
