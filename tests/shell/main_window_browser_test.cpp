// The object browser in the real window, its document built over the window's MCP socket as a
// client builds it: folders that show only while they hold rows, rows under their component, eyes
// and F2 renames as the log's calls, the selection shared with the view and its readout, names
// holding markup shown as written, editing a component by a double-click, and the card's height
// after a project is opened in one call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

#include "app/chrome/command_log.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/rendering/document_presenter.h"
#include "core/cam/tool_library.h"
#include "core/document/document.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/shop_tools.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

/// What a text Qt may read as rich text shows: its plain text.
QString shownText(const QString& text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

class BrowserWindowTest : public MainWindowTest {
protected:
    BrowserWindowTest() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
    }

    ObjectBrowser& browser() { return *window().browser(); }
    CommandLog& log() { return *window().commandLog(); }
    int logLines() { return log().document()->blockCount(); }
    std::vector<std::string> logFrom(int first)
    {
        std::vector<std::string> lines;
        for (QTextBlock block = log().document()->findBlockByNumber(first); block.isValid();
             block = block.next()) {
            lines.push_back(block.text().replace(QChar::Nbsp, QLatin1Char(' ')).toStdString());
        }
        return lines;
    }
    void expectDone(const ToolReply& reply) { EXPECT_FALSE(reply.isError) << reply.text; }

    QTreeWidgetItem* row(const char* name)
    {
        const DocumentObject* object = window().document().objectNamed(name);
        QTreeWidgetItem* found = object != nullptr ? browser().rowOf(object->id()) : nullptr;
        // A missing row fails the test where it is asked for, not by a crash.
        static QTreeWidgetItem nowhere;
        if (found == nullptr) {
            ADD_FAILURE() << "no row for " << name;
            return &nowhere;
        }
        return found;
    }
    /// The visible folders' texts, in order.
    QString shownFolders()
    {
        QStringList shown;
        for (int folder = 0; folder < ObjectBrowser::FolderCount; ++folder) {
            QTreeWidgetItem* item = browser().folderRow(static_cast<ObjectBrowser::Folder>(folder));
            if (!item->isHidden()) {
                shown << item->text(0);
            }
        }
        return shown.join(", ");
    }
    /// A click on the row's text or its eye, where a person clicks it.
    void clickRow(QTreeWidgetItem* item, bool eye = false, Qt::KeyboardModifiers modifiers = {})
    {
        // Apart enough that two clicks are never one double-click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        browser().scrollToItem(item);
        const QRect rect = browser().visualItemRect(item);
        const int x = eye ? browser().header()->sectionViewportPosition(1) + 12 : rect.left() + 30;
        QTest::mouseClick(browser().viewport(), Qt::LeftButton, modifiers, QPoint(x, rect.center().y()));
        QApplication::processEvents();
    }
    void doubleClickRow(QTreeWidgetItem* item)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        const QPoint at(browser().visualItemRect(item).left() + 30,
                        browser().visualItemRect(item).center().y());
        // Through the window, as the window system delivers a double-click.
        QTest::mouseDClick(window().windowHandle(), Qt::LeftButton, {},
                           browser().viewport()->mapTo(&window(), at));
        QApplication::processEvents();
    }
    /// F2 on the row, the text typed over the editor's, Return.
    void renameRow(QTreeWidgetItem* item, const QString& text)
    {
        browser().setFocus();
        browser().setCurrentItem(item);
        QTest::keyClick(&browser(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QLineEdit* candidate : browser().viewport()->findChildren<QLineEdit*>()) {
                    if (candidate->isVisible()) {
                        editor = candidate;
                    }
                }
                return editor != nullptr;
            },
            cad::test::kStateWaitMs);
        ASSERT_NE(editor, nullptr) << "F2 starts renaming";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

using MainWindowBrowser = BrowserWindowTest;

TEST_F(MainWindowBrowser, FoldersShowWhatTheDocumentHoldsAndComponentsTakeTheirRows)
{
    OverlayPanel* card = window().browserCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(card->isCollapsed());
    EXPECT_EQ(browser().parentWidget(), card);
    EXPECT_EQ(browser().objectName(), "browserTree");
    EXPECT_EQ(browser().rootRow()->text(0), "Untitled");
    EXPECT_EQ(shownFolders(), "") << "a new document shows only its name";

    QTemporaryDir data;
    qputenv("KESTRAVACAD_DATA_DIR", data.filePath("data").toUtf8());
    ASSERT_TRUE(
        cam::saveToolLibrary(cad::test::shopLibrary(), data.filePath("data/tools/Shop.json").toStdString())
            .ok());
    for (int x : {0, 40, 80}) {
        expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", x}}));
    }
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));
    expectDone(callTool("add_plane", {{"references", "XY"}, {"distance", 20}}));
    expectDone(callTool("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}}));
    expectDone(callTool("add_operation", {{"strategy", "facing"}, {"library", "Shop"}, {"tool", 5}}));
    expectDone(callTool("make_component", {{"bodies", "Box3"}}));
    qunsetenv("KESTRAVACAD_DATA_DIR");

    EXPECT_EQ(shownFolders(), "Components, Instances, Planes, Sketches, Bodies, Setups");
    QTreeWidgetItem* component = row("Component1");
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(row("Box3")->parent(), component) << "a body of a component sits under its row";
    EXPECT_EQ(row("Box1")->parent(), browser().folderRow(ObjectBrowser::Bodies));
    EXPECT_EQ(row("Facing1")->parent(), row("Setup1")) << "an operation under its setup";
    EXPECT_EQ(row("Box3")->icon(0).isNull(), false);
    screenshot("browser_folders");

    expectDone(callTool("undo"));
    EXPECT_EQ(window().document().objectNamed("Component1"), nullptr);
    EXPECT_EQ(row("Box3")->parent(), browser().folderRow(ObjectBrowser::Bodies)) << "back under Bodies";
    EXPECT_EQ(shownFolders(), "Planes, Sketches, Bodies, Setups");
    EXPECT_EQ(browser().folderRow(ObjectBrowser::Bodies)->indexOfChild(row("Box3")), 2)
        << "in document order";

    window().newDocument();
    EXPECT_EQ(shownFolders(), "");
    EXPECT_EQ(browser().rootRow()->text(0), "Untitled");
}

TEST_F(MainWindowBrowser, CardFitsTheRowsOfAProjectOpenedOverMcp)
{
    // The card grows row by row as a client adds objects; a project holding the same objects,
    // opened in one call, leaves it exactly as high.
    OverlayPanel* card = window().browserCard();
    ASSERT_NE(card, nullptr);
    QApplication::processEvents();
    const QRect empty = card->geometry();
    for (int x : {0, 20, 40, 60, 80}) {
        expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", x}}));
    }
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));
    QApplication::processEvents();
    const QRect grown = card->geometry();
    ASSERT_GT(grown.height(), empty.height()) << "each row made the card taller";

    QTemporaryDir folder;
    const std::string path = folder.filePath("rows.ksd").toStdString();
    expectDone(callTool("save_project", {{"path", path}}));
    expectDone(callTool("new_project"));
    QApplication::processEvents();
    EXPECT_EQ(card->geometry(), empty);
    expectDone(callTool("open_project", {{"path", path}}));
    QApplication::processEvents();
    EXPECT_EQ(card->geometry(), grown) << "the card fits the opened project's rows";
    screenshot("browser_after_open");
}

TEST_F(MainWindowBrowser, EyesRenamesAndMarkupShownAsWritten)
{
    for (int x : {0, 40, 80}) {
        expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", x}}));
    }
    expectDone(callTool("set_visibility", {{"object", "Box2"}, {"visible", false}}));
    expectDone(callTool("set_visibility", {{"object", "Box3"}, {"visible", false}}));
    EXPECT_EQ(row("Box2")->toolTip(1), "Show") << "every eye follows a client's change";
    EXPECT_EQ(row("Box1")->toolTip(1), "Hide");
    QTreeWidgetItem* bodies = browser().folderRow(ObjectBrowser::Bodies);
    EXPECT_EQ(bodies->toolTip(1), "Hide all");

    // One body of three visible: the folder's eye hides all three in one step.
    int first = logLines();
    const std::size_t depth = window().commandStack().undoSteps().size();
    clickRow(bodies, true);
    EXPECT_EQ(logFrom(first), (std::vector<std::string>{"> set_visibility(object=\"Box1\", visible=false)",
                                                        "> set_visibility(object=\"Box2\", visible=false)",
                                                        "> set_visibility(object=\"Box3\", visible=false)"}));
    EXPECT_EQ(window().commandStack().undoSteps().size(), depth + 1) << "one undo step";
    EXPECT_EQ(bodies->toolTip(1), "Show all");
    EXPECT_EQ(row("Box1")->foreground(0).color(), QColor(110, 120, 132)) << "a hidden object's row is grey";
    clickRow(bodies, true);
    EXPECT_TRUE(window().document().objectNamed("Box3")->visible()) << "and shows all three again";
    expectDone(callTool("undo"));
    expectDone(callTool("undo"));
    EXPECT_TRUE(window().document().objectNamed("Box1")->visible());
    EXPECT_FALSE(window().document().objectNamed("Box2")->visible());

    // F2: the same name with blanks around it sends nothing; a new one sends rename_object.
    first = logLines();
    renameRow(row("Box1"), "  Box1  ");
    EXPECT_EQ(logFrom(first), std::vector<std::string>{});
    EXPECT_EQ(row("Box1")->text(0), "Box1");
    renameRow(row("Box1"), "Base");
    EXPECT_EQ(logFrom(first), std::vector<std::string>{"> rename_object(object=\"Box1\", name=\"Base\")"});
    EXPECT_EQ(row("Box1")->text(0), "Base");
    EXPECT_EQ(row("Box1")->toolTip(0), "Body \u00b7 Box1");

    // A label holding markup, given over MCP: the row, its tooltip, the readout and the hover show
    // it as written.
    expectDone(callTool("rename_object", {{"object", "Box1"}, {"name", "<b>x <img src=x.png>"}}));
    EXPECT_EQ(row("Box1")->text(0), "<b>x <img src=x.png>");
    browser().clearSelection();
    clickRow(row("Box1"));
    QLabel* hud = label("hud");
    EXPECT_EQ(hud->textFormat(), Qt::PlainText);
    EXPECT_TRUE(hud->text().startsWith("<b>x <img src=x.png>   \u00b7   1000 mm\u00b3"))
        << hud->text().toStdString();
    window().showHoverText("Face of <b>x");
    EXPECT_EQ(shownText(QToolTip::text()), "Face of <b>x") << QToolTip::text().toStdString();
    screenshot("browser_markup_label");
    window().showHoverText({});
}

TEST_F(MainWindowBrowser, SelectionIsSharedWithTheViewAndReadOut)
{
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}));
    expectDone(callTool("create_sketch", {{"plane", "XZ"}}));
    view().setStandardView(V3d_XposYnegZpos);
    fit();

    clickRow(row("Box1"));
    EXPECT_EQ(label("hud")->text(), "Box1   \u00b7   1000 mm\u00b3   \u00b7   6 faces  12 edges  8 vertices");
    EXPECT_TRUE(label("hud")->isVisible());
    screenshot("browser_body_selected");
    clickRow(row("Sketch1"));
    EXPECT_EQ(label("hud")->text(), "Sketch1") << "another object reads its name";
    clickRow(row("Box1"), false, Qt::ControlModifier);
    EXPECT_EQ(label("hud")->text(), "2 items selected");
    browser().clearSelection();
    QApplication::processEvents();
    EXPECT_FALSE(label("hud")->isVisible());

    // Three faces of the box in the view: one row in the browser.
    const gp_Dir towardsEye = view().view()->Camera()->Direction().Reversed();
    int picked = 0;
    for (const auto& [normal, centre] :
         std::vector<std::pair<gp_Dir, gp_Pnt>>{{gp_Dir(1, 0, 0), {10, 5, 5}},
                                                {gp_Dir(-1, 0, 0), {0, 5, 5}},
                                                {gp_Dir(0, 1, 0), {5, 10, 5}},
                                                {gp_Dir(0, -1, 0), {5, 0, 5}},
                                                {gp_Dir(0, 0, 1), {5, 5, 10}}}) {
        if (normal.Dot(towardsEye) > 0.2) {
            click(at(centre), picked == 0 ? Qt::NoModifier : Qt::ShiftModifier);
            ++picked;
        }
    }
    ASSERT_EQ(picked, 3);
    EXPECT_EQ(label("hud")->text(), "3 items selected");
    const std::vector<ObjectId> rows = browser().selectedObjects();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front(), window().document().objectNamed("Box1")->id());
    screenshot("browser_three_faces");

    // A lone face is not deleted on its own.
    click(QPointF(40, view().height() / 2.0));
    click(at(gp_Pnt(5, 5, 10)));
    ASSERT_EQ(window().presenter()->selection().size(), 1u);
    const std::size_t depth = window().commandStack().undoSteps().size();
    key(Qt::Key_Delete);
    EXPECT_EQ(
        label("toast")->text(),
        "A face, edge or vertex can't be deleted on its own. To delete the body, select it in the browser.");
    EXPECT_EQ(window().commandStack().undoSteps().size(), depth);

    // Selected in the browser, Delete takes the body as one step.
    click(QPointF(40, view().height() / 2.0));
    clickRow(row("Box1"));
    key(Qt::Key_Delete);
    EXPECT_EQ(window().document().objectNamed("Box1"), nullptr);
    expectDone(callTool("undo"));
    EXPECT_NE(row("Box1")->parent(), nullptr);
}

TEST_F(MainWindowBrowser, DoubleClickEditsAComponentAndLeavesABodyAlone)
{
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}));
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}}));
    expectDone(callTool("make_component", {{"bodies", "Box2"}}));
    int first = logLines();
    doubleClickRow(row("Box1"));
    EXPECT_EQ(logFrom(first), std::vector<std::string>{}) << "a body has no editor";
    doubleClickRow(row("Component1"));
    EXPECT_EQ(logFrom(first), std::vector<std::string>{"> edit_component(component=\"Component1\")"});
    EXPECT_EQ(window().document().activeComponent(), "Component1");
    EXPECT_TRUE(row("Component1")->text(0).endsWith("  (editing)"));
    EXPECT_TRUE(row("Component1")->font(0).bold());
    first = logLines();
    doubleClickRow(row("Component1"));
    EXPECT_EQ(logFrom(first), std::vector<std::string>{"> edit_component(component=\"\")"});
    EXPECT_FALSE(row("Component1")->font(0).bold());
}

}  // namespace
}  // namespace cad::ui::test
