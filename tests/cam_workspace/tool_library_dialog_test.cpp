// The tool library dialog in the window: opened by the Tool Library action on a data folder of
// its own, driven by clicks and keys typed into its tables, its files read back over MCP.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/cam_workspace/tool_library_dialog.h"
#include "core/cam/library_files.h"
#include "core/cam/tool_library.h"
#include "tests/cam_workspace/cam_window_fixture.h"
#include "tests/cam_workspace/table_typing.h"
#include "tests/support/program_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

cam::Tool toolNumbered(const std::string& id, int number, double diameter = 6.0)
{
    cam::Tool tool;
    tool.id = id;
    tool.description = "Mill " + id;
    tool.diameter = diameter;
    tool.number = tool.lengthOffset = tool.diameterOffset = number;
    return tool;
}

}  // namespace

class ToolLibraryWindow : public CamWindowTest {
protected:
    void SetUp() override
    {
        CamWindowTest::SetUp();
        if (HasFatalFailure()) return;
        if (ToolLibraryDialog* shown = window().toolLibraryDialog()) {
            shown->reload();  // drops what an earlier test left unsaved, without the question
            shown->hide();
        }
        std::error_code error;
        fs::remove_all(tools(), error);
        call("set_units", {{"length", "mm"}});
    }

    static fs::path tools() { return fs::path(dataFolder()) / "tools"; }

    /// Writes a library file of our own into the tools folder.
    static void writeLibrary(const std::string& name, std::vector<cam::Tool> list)
    {
        cam::ToolLibrary library;
        library.name = name;
        library.tools = std::move(list);
        ASSERT_TRUE(cam::saveToolLibrary(library, (tools() / (name + ".json")).string()).ok());
    }

    /// The Tool Library action of the Machine workspace, and the dialog it shows.
    ToolLibraryDialog& open()
    {
        QAction* action = camAction("toolLibrary");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents();
        ToolLibraryDialog* dialog = window().toolLibraryDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        return *dialog;
    }

    template <class T>
    T* part(const char* name)
    {
        return window().toolLibraryDialog()->findChild<T*>(QLatin1String(name));
    }
    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : window().toolLibraryDialog()->findChildren<QPushButton*>()) {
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
    QTableWidget* toolTable() { return part<QTableWidget>("toolTable"); }
    QTableWidget* presetTable() { return part<QTableWidget>("presetTable"); }
    QLabel* message() { return part<QLabel>("panelMessage"); }
    static QString header(QTableWidget* table, int column)
    {
        return table->horizontalHeaderItem(column)->text();
    }
    static QString text(QTableWidget* table, int row, int column)
    {
        return table->item(row, column) != nullptr ? table->item(row, column)->text() : QString("<none>");
    }

    /// Answers the next message box with the button `answer` and keeps what it asked.
    std::shared_ptr<bool> answerBox(const QString& answer, QString* asked = nullptr)
    {
        auto question = std::make_shared<QString>();
        auto waiting = whenModal([=](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return false;
            if (asked != nullptr) *asked = box->windowTitle() + " | " + box->text();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove('&') == answer) b->click();
            }
            return !box->isVisible();
        });
        return waiting;
    }

    /// Answers the next text box ("New Tool Library") with `name`.
    std::shared_ptr<bool> answerName(const QString& name)
    {
        return whenModal([=](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            if (input == nullptr) return false;
            EXPECT_EQ(input->windowTitle(), "New Tool Library");
            EXPECT_EQ(input->labelText(), "Name");
            input->setTextValue(name);
            input->accept();
            return true;
        });
    }

    void shot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            window().toolLibraryDialog()->grab().save(folder + "/" + name + ".png");
        }
    }
};

TEST_F(ToolLibraryWindow, WithoutLibrariesItSaysHowToStartAndAddToolDoesNothing)
{
    ToolLibraryDialog& dialog = open();
    EXPECT_EQ(dialog.objectName(), "toolLibraryDialog");
    EXPECT_EQ(dialog.windowTitle(), "Tool Library");
    EXPECT_EQ(dialog.size(), QSize(1080, 640));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(part<QComboBox>("toolLibraryChoice")->count(), 0);
    EXPECT_EQ(message()->text(),
              "No tool libraries yet. Import a Fusion tool library export, or start a new library.");
    EXPECT_TRUE(message()->isVisible());
    EXPECT_FALSE(message()->property("error").toBool());
    clickButton("Add Tool");
    EXPECT_EQ(toolTable()->rowCount(), 0);
    EXPECT_EQ(presetTable()->rowCount(), 0);
    EXPECT_FALSE(part<QPushButton>("primaryButton")->isEnabled());
    EXPECT_FALSE(fs::exists(tools()));
    shot("tool_library_empty");
}

TEST_F(ToolLibraryWindow, ImportWritesTheExportUnderItsNameAndListsTheReadersWarnings)
{
    const QString exportFile =
        QString::fromStdString(cad::test::besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json");
    const Result<cam::ToolLibrary> expected = cam::loadToolLibrary(exportFile.toStdString());
    ASSERT_TRUE(expected.ok());
    ToolLibraryDialog& dialog = open();
    int changes = 0;
    QObject counting;  // the count's connection ends with the test
    QObject::connect(&dialog, &ToolLibraryDialog::librariesChanged, &counting, [&] { ++changes; });

    const FileDialogSeen imported = answerFileDialog(exportFile, [&] { clickButton("Import..."); });
    EXPECT_TRUE(imported.answered);
    EXPECT_EQ(imported.title, "Import Tool Library");
    EXPECT_TRUE(fs::is_regular_file(tools() / "fusion_export.json"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(part<QComboBox>("toolLibraryChoice")->currentText(), "fusion_export");
    ASSERT_NE(dialog.currentLibrary(), nullptr);
    EXPECT_EQ(dialog.currentLibrary()->tools.size(), expected->tools.size());
    EXPECT_EQ(toolTable()->rowCount(), static_cast<int>(expected->tools.size()));

    QString shown = QString("Imported %1 tool(s) as fusion_export.").arg(expected->tools.size());
    for (const std::string& warning : expected->warnings) shown += "\n" + QString::fromStdString(warning);
    EXPECT_EQ(message()->text(), shown);
    EXPECT_EQ(message()->property("error").toBool(), !expected->warnings.empty());

    const Json listed = callJson("list_tool_libraries");
    ASSERT_EQ(listed["libraries"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["libraries"][0]["tools"], expected->tools.size());
    EXPECT_EQ(listed["libraries"][0]["file"], "fusion_export.json");
    shot("tool_library_imported");

    // The folder is remembered; importing the same file again asks before replacing the library.
    const fs::path written = tools() / "fusion_export.json";
    fs::resize_file(written, 10);  // a mark: replacing the file would undo it
    QString asked;
    auto refuse = answerBox("No", &asked);
    const FileDialogSeen again = answerFileDialog(exportFile, [&] { clickButton("Import..."); });
    EXPECT_EQ(again.directory, QFileInfo(exportFile).absolutePath());
    EXPECT_TRUE(again.answered);
    EXPECT_FALSE(*refuse);
    EXPECT_EQ(asked, "Tool Library | The tools folder already holds fusion_export.json. Replace it?");
    EXPECT_EQ(fs::file_size(written), 10u) << "not replaced";
    EXPECT_EQ(changes, 1);
}

TEST_F(ToolLibraryWindow, LengthsAndSpeedsAreShownAndTypedInTheDisplayUnit)
{
    cam::Tool tool = toolNumbered("t1", 1, 6.35);
    cam::ToolPreset preset;
    preset.name = "Aluminium";
    preset.surfaceSpeed = 100.0;
    preset.feed = 254.0;
    tool.presets.push_back(preset);
    writeLibrary("shop", {tool});
    call("set_units", {{"length", "in"}});
    open();
    EXPECT_EQ(header(toolTable(), 3), "Diameter (in)");
    EXPECT_EQ(text(toolTable(), 0, 3), "0.25");
    EXPECT_EQ(header(presetTable(), 3), "Surface (ft/min)");
    EXPECT_EQ(text(presetTable(), 0, 3), "328.1");
    EXPECT_EQ(header(presetTable(), 5), "Feed (in/min)");
    EXPECT_EQ(text(presetTable(), 0, 5), "10");
    shot("tool_library_inches");

    typeIntoCell(toolTable(), 0, 3, "0.5");
    EXPECT_TRUE(part<QPushButton>("primaryButton")->isEnabled());
    QTest::mouseClick(part<QPushButton>("primaryButton"), Qt::LeftButton);
    EXPECT_EQ(message()->text(), "Saved shop.");
    EXPECT_FALSE(message()->property("error").toBool());
    const Json listed = callJson("list_tool_libraries", {{"library", "shop"}});
    EXPECT_DOUBLE_EQ(listed["tools"][0]["geometry"]["diameter"].get<double>(), 12.7) << listed.dump();
    EXPECT_DOUBLE_EQ(listed["tools"][0]["presets"][0]["surfaceSpeed"].get<double>(), 100.0);
}

TEST_F(ToolLibraryWindow, TypedValuesAreCheckedAgainstTheirColumns)
{
    cam::Tool tool = toolNumbered("t1", 1, 10.0);
    tool.cornerRadius = 1.0;
    tool.fluteLength = 20.0;
    tool.presets.resize(1);
    tool.presets[0].rpm = 5000;
    writeLibrary("checks", {tool});
    open();
    struct Case {
        bool presets;
        int column;
        const char* typed;
        bool accepted;
        const char* shownAfter;
    };
    const Case cases[] = {
        {false, 0, "0", false, "1"},     {false, 5, "2.5", false, "2"},  {false, 3, "0", false, "10"},
        {false, 3, "", false, "10"},     {false, 3, "1,5", false, "10"}, {false, 3, "nan", false, "10"},
        {false, 4, "0", true, "0"},      {false, 6, "0", true, "0"},     {false, 3, "12.5", true, "12.5"},
        {false, 0, "7", true, "7"},      {true, 2, "", true, ""},        {true, 2, "-5", false, "0"},
        {true, 2, "4200", true, "4200"}, {true, 5, "1e400", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.presets ? "preset" : "tool") + " column " + std::to_string(c.column) +
                     " '" + c.typed + "'");
        QTableWidget* table = c.presets ? presetTable() : toolTable();
        typeIntoCell(table, 0, c.column, c.typed);
        if (c.accepted) {
            EXPECT_FALSE(message()->isVisible()) << message()->text().toStdString();
            EXPECT_EQ(text(table, 0, c.column), c.shownAfter);
        } else {
            EXPECT_EQ(message()->text(), QString("'%1' isn't a valid value there.").arg(c.typed));
            EXPECT_TRUE(message()->property("error").toBool());
            EXPECT_EQ(text(table, 0, c.column), c.shownAfter) << "the stored value is shown again";
        }
    }
    const cam::Tool& stored = window().toolLibraryDialog()->currentLibrary()->tools[0];
    EXPECT_EQ(stored.number, 7);
    EXPECT_EQ(stored.lengthOffset, 1) << "the offsets keep their values";
    EXPECT_EQ(stored.flutes, 2);
    EXPECT_DOUBLE_EQ(stored.diameter, 12.5);
    EXPECT_DOUBLE_EQ(stored.cornerRadius, 0.0);
    EXPECT_DOUBLE_EQ(stored.fluteLength, 0.0);
    EXPECT_DOUBLE_EQ(stored.presets[0].rpm, 4200.0);
    shot("tool_library_refused");
}

TEST_F(ToolLibraryWindow, NewCopiedToolsAndPresetsTakeTheNextNumbers)
{
    cam::Tool second = toolNumbered("t2", 2);
    second.presets.resize(2);
    second.presets[0].name = "Soft";
    second.presets[1].name = "Hard";
    second.presets[1].rpm = 8000;
    second.presets[1].feed = 321;
    second.presets[1].coolant = cam::Coolant::Mist;
    writeLibrary("numbers", {toolNumbered("t1", 1), second, toolNumbered("t5", 5)});
    ToolLibraryDialog& dialog = open();
    const auto& list = [&]() -> const std::vector<cam::Tool>& { return dialog.currentLibrary()->tools; };

    clickButton("Add Tool");
    ASSERT_EQ(list().size(), 4u);
    EXPECT_EQ(list()[3].id, "tool-6-3");
    EXPECT_EQ(list()[3].number, 6);
    EXPECT_EQ(list()[3].lengthOffset, 6);
    EXPECT_EQ(list()[3].diameterOffset, 6);
    EXPECT_EQ(list()[3].description, "New end mill");
    EXPECT_DOUBLE_EQ(list()[3].diameter, 6.35);
    EXPECT_EQ(list()[3].flutes, 3);
    EXPECT_DOUBLE_EQ(list()[3].fluteLength, 19.05);
    ASSERT_EQ(list()[3].presets.size(), 1u);
    EXPECT_EQ(list()[3].presets[0].name, "Default");
    EXPECT_EQ(toolTable()->currentRow(), 3);
    EXPECT_EQ(text(toolTable(), 3, 0), "6");
    EXPECT_TRUE(part<QPushButton>("primaryButton")->isEnabled());
    clickButton("Delete");
    ASSERT_EQ(list().size(), 3u);

    QTest::mouseClick(toolTable()->viewport(), Qt::LeftButton, {},
                      toolTable()->visualItemRect(toolTable()->item(1, 1)).center());
    EXPECT_EQ(toolTable()->currentRow(), 1);
    EXPECT_EQ(presetTable()->rowCount(), 2);
    clickButton("Copy");
    ASSERT_EQ(list().size(), 4u);
    EXPECT_EQ(list()[3].id, "t2-copy6");
    EXPECT_EQ(list()[3].description, "Mill t2 (copy)");
    EXPECT_EQ(list()[3].number, 6);
    EXPECT_EQ(list()[3].presets, second.presets);

    QTest::mouseClick(toolTable()->viewport(), Qt::LeftButton, {},
                      toolTable()->visualItemRect(toolTable()->item(1, 1)).center());
    clickButton("Add Preset");
    ASSERT_EQ(list()[1].presets.size(), 3u);
    cam::ToolPreset expected = second.presets[1];
    expected.name = "Preset 3";
    EXPECT_EQ(list()[1].presets[2], expected);
    EXPECT_EQ(toolTable()->currentRow(), 1) << "the tool stays selected";
    EXPECT_EQ(presetTable()->rowCount(), 3);
    EXPECT_EQ(text(toolTable(), 1, 7), "3");
    auto* coolant = qobject_cast<QComboBox*>(presetTable()->cellWidget(2, 9));
    ASSERT_NE(coolant, nullptr);
    EXPECT_EQ(coolant->currentText(), "Mist");
    shot("tool_library_presets");

    // Nothing reached the file before Save; Close asks, and Discard drops the edits.
    QString asked;
    auto discard = answerBox("Discard", &asked);
    clickButton("Close");
    EXPECT_FALSE(*discard);
    EXPECT_EQ(asked, "Tool Library | Save the changes to numbers?");
    EXPECT_FALSE(dialog.isVisible());
    open();
    EXPECT_EQ(dialog.currentLibrary()->tools.size(), 3u);
    EXPECT_EQ(dialog.currentLibrary()->tools[1].presets.size(), 2u);
}

TEST_F(ToolLibraryWindow, NewRefusesNamesThatLeaveTheFolderAndAsksBeforeReplacing)
{
    writeLibrary("shop", {toolNumbered("t1", 1)});
    ToolLibraryDialog& dialog = open();
    int changes = 0;
    QObject counting;  // the count's connection ends with the test
    QObject::connect(&dialog, &ToolLibraryDialog::librariesChanged, &counting, [&] { ++changes; });

    auto named = answerName("../x");
    clickButton("New...");
    EXPECT_FALSE(*named);
    EXPECT_EQ(message()->text().toStdString(),
              cam::checkLibraryFileName("../x", "tool library name").error());
    EXPECT_TRUE(message()->property("error").toBool());
    EXPECT_FALSE(fs::exists(fs::path(dataFolder()) / "x.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(tools()), fs::directory_iterator()), 1);

    const std::string before = fileText(tools() / "shop.json");
    QString asked;
    auto again = answerName(" shop ");
    auto refuse = answerBox("No", &asked);
    clickButton("New...");
    EXPECT_FALSE(*again);
    EXPECT_FALSE(*refuse);
    EXPECT_EQ(asked, "Tool Library | The tools folder already holds shop.json. Replace it?");
    EXPECT_EQ(fileText(tools() / "shop.json"), before);
    EXPECT_EQ(changes, 0);

    auto fresh = answerName("Roughing");
    clickButton("New...");
    EXPECT_FALSE(*fresh);
    EXPECT_TRUE(fs::is_regular_file(tools() / "Roughing.json"));
    EXPECT_EQ(part<QComboBox>("toolLibraryChoice")->currentText(), "Roughing");
    EXPECT_EQ(toolTable()->rowCount(), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(ToolLibraryWindow, AFailedSaveAtTheSwitchKeepsTheLibraryAndDiscardReadsItAgain)
{
    writeLibrary("alpha", {toolNumbered("a1", 1, 8.0)});
    writeLibrary("beta", {toolNumbered("b1", 1, 3.0)});
    ToolLibraryDialog& dialog = open();
    auto* choice = part<QComboBox>("toolLibraryChoice");
    ASSERT_EQ(choice->currentText(), "alpha");
    typeIntoCell(toolTable(), 0, 3, "9");
    ASSERT_TRUE(dialog.unsaved());

    // The library's file becomes a folder: its save fails and the switch stays on it, edits and all.
    const fs::path file = tools() / "alpha.json";
    const std::string stored = fileText(file);
    fs::remove(file);
    fs::create_directory(file);
    QString asked;
    auto save = answerBox("Save", &asked);
    choice->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(*save);
    EXPECT_EQ(asked, "Tool Library | Save the changes to alpha?");
    EXPECT_EQ(choice->currentText(), "alpha");
    EXPECT_EQ(dialog.currentLibrary()->name, "alpha");
    EXPECT_TRUE(dialog.unsaved());
    EXPECT_TRUE(part<QPushButton>("primaryButton")->isEnabled());
    EXPECT_EQ(text(toolTable(), 0, 3), "9");
    EXPECT_TRUE(message()->text().startsWith("Couldn't write ")) << message()->text().toStdString();
    EXPECT_TRUE(message()->property("error").toBool());
    shot("tool_library_save_failed");

    // Discard switches and forgets the edits: back on the library, the stored values.
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << stored;
    auto discard = answerBox("Discard");
    choice->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(*discard);
    EXPECT_EQ(choice->currentText(), "beta");
    EXPECT_EQ(text(toolTable(), 0, 3), "3");
    EXPECT_FALSE(dialog.unsaved());
    choice->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(text(toolTable(), 0, 3), "8");
    EXPECT_EQ(fileText(file), stored);
    EXPECT_FALSE(dialog.unsaved());
}

}  // namespace cad::ui::test
