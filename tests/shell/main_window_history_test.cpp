// The command log and the history panel in the real window, its MCP socket driven as a client
// drives it: calls shown as the client sent them, the log's card and action, the marker and steps
// dragged with real X input (xdotool), the history's menu, renaming in place, deleting with the
// question about dependents, and the steps marked for a picked face.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "app/chrome/command_log.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/overlay_panel.h"
#include "tests/chrome/history_rows.h"
#include "tests/rendering/support/x_input.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/popup_menu.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

/// A paragraph of the log as it reads: line breaks as '\n', non-breaking blanks as blanks.
QString shown(QString text)
{
    return text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::Nbsp, QLatin1Char(' '));
}

class HistoryWindowTest : public MainWindowTest {
protected:
    HistoryWindowTest() { serveMcp_ = true; }

    void SetUp() override
    {
        QSettings().setValue("ui/historyExpanded", true);
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
    }

    CommandLog& log() { return *window().commandLog(); }
    int logLines() { return log().document()->blockCount(); }
    std::string lastLogLine() { return shown(log().document()->lastBlock().text()).toStdString(); }
    /// The log's lines from the `first`-th (0 based) on.
    std::vector<std::string> logFrom(int first)
    {
        std::vector<std::string> lines;
        for (QTextBlock block = log().document()->findBlockByNumber(first); block.isValid();
             block = block.next()) {
            lines.push_back(shown(block.text()).toStdString());
        }
        return lines;
    }

    HistoryPanel& history() { return *window().historyPanel(); }
    QListWidget* list() { return history().list(); }
    QStringList rows() { return cad::test::historyRows(*list()); }
    QListWidgetItem* row(const QString& name) { return cad::test::historyRow(*list(), name); }
    QListWidgetItem* markerRow()
    {
        return list()->item(static_cast<int>(rows().indexOf(QStringLiteral("|"))));
    }
    QRect rectOf(QListWidgetItem* item) { return list()->visualItemRect(item); }

    void expectDone(const ToolReply& reply) { EXPECT_FALSE(reply.isError) << reply.text; }

    /// Box1 beside a plate (Sketch1's rectangle extruded, Extrude1) with one rounded top edge
    /// (Fillet1), all made over MCP.
    void buildPart()
    {
        expectDone(callTool("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}, {"x", -60}}));
        expectDone(callTool("create_sketch", {{"plane", "XY"}}));
        expectDone(
            callTool("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}}));
        expectDone(callTool("extrude", {{"sketch", "Sketch1"}, {"distance", 10}}));
        expectDone(callTool("fillet", {{"body", "Body1"},
                                       {"edges", "Edge(Extrude1.end, Extrude1.side.Rectangle1.right)"},
                                       {"radius", 3}}));
    }

    /// Right-clicks `item` as the window system delivers it and, in the menu that opens, notes
    /// the entries ("objectName=text", "-" for a separator) and clicks the one named `choice`, or
    /// closes the menu when none has that name. Empty when no menu opened.
    QStringList menuOn(QListWidgetItem* item, const QString& choice = {})
    {
        const QPoint at = list()->viewport()->mapTo(&window(), rectOf(item).center());
        return cad::test::chooseInMenu(
            [&] { QTest::mouseClick(window().windowHandle(), Qt::RightButton, {}, at); }, choice);
    }

    /// Drags with the left button held from `from` to `to` (points of the list's viewport), with
    /// real X input, and waits until the drop has been handled (the list rebuilt afterwards).
    void drag(const QPoint& from, const QPoint& to)
    {
        const QPoint start = list()->viewport()->mapToGlobal(from);
        const QPoint end = list()->viewport()->mapToGlobal(to);
        const auto number = [](int value) { return QString::number(value); };
        // Each step once the window has received the one before: a drag whose positions came
        // faster than the window could answer them would be dropped nowhere. Once the drag has
        // started, the window waits in the drag's own event loop until the button comes up.
        const QString failed = cad::test::runXdotoolSteps({
            {"mousemove", number(start.x()), number(start.y())},
            {"mousedown", "1"},
            {"mousemove", number(start.x()), number(start.y() + 6)},
            {"mousemove", number(start.x()), number(start.y() + 14)},
            {"mousemove", number(end.x()), number(end.y() - 1)},
            {"mousemove", number(end.x()), number(end.y())},
            {"mouseup", "1"},
        });
        // The drop's records run from a zero-time call after the drop: run once the input was
        // received.
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    /// The view's frame is drawn before a click into it.
    void isoView()
    {
        view().setStandardView(V3d_XposYnegZpos);
        fit();
    }
};

using MainWindowCommandLog = HistoryWindowTest;
using MainWindowHistory = HistoryWindowTest;
using MainWindowDelete = HistoryWindowTest;

TEST_F(MainWindowCommandLog, ClientCallsShowAsTheClientSentThem)
{
    OverlayPanel* card = window().commandLogCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(card->isCollapsed()) << "collapsed when the window opens";
    EXPECT_EQ(card->findChild<QLabel*>("panelTitle")->text(), "COMMAND LOG");
    EXPECT_EQ(window().commandLog()->parentWidget(), card);

    const int first = logLines() - (log().toPlainText().isEmpty() ? 1 : 0);
    // The client's arguments in its order, and the name the box was given, so that the line
    // makes the same box again.
    expectDone(callTool("create_box", {{"width", 20}, {"depth", 12.5}, {"height", 8}}));
    EXPECT_EQ(lastLogLine(), "> create_box(width=20, depth=12.5, height=8, name=\"Box1\")");
    EXPECT_EQ(lastLogLine(), "> " + window().commandStack().lastUndo()->toText())
        << "what undo and redo replay";
    const ToolReply undone = callTool("undo");
    EXPECT_EQ(undone.text, "Undid create_box.");
    EXPECT_EQ(lastLogLine(), "undo  create_box(width=20, depth=12.5, height=8, name=\"Box1\")");
    expectDone(callTool("redo"));
    EXPECT_EQ(lastLogLine(), "redo  create_box(width=20, depth=12.5, height=8, name=\"Box1\")");

    const ToolReply refused = callTool("create_box", {{"width", -5}, {"depth", 10}, {"height", 10}});
    ASSERT_TRUE(refused.isError);
    EXPECT_EQ(lastLogLine(), "\u2717 create_box(width=-5, depth=10, height=10)\n  " + refused.text)
        << "the cross, the call, and the client's message indented below it";
    for (auto it = log().document()->lastBlock().begin(); !it.atEnd(); ++it) {
        EXPECT_EQ(it.fragment().charFormat().foreground().color(), QColor("#e06a6a")) << "all of it red";
    }

    expectDone(callTool("rename_object", {{"object", "Box1"}, {"name", "a\"b<c"}}));
    EXPECT_EQ(lastLogLine(), "> rename_object(object=\"Box1\", name=\"a\\\"b<c\")") << "shown literally";

    QTemporaryDir folder;
    const QString path = folder.filePath("part.ksd");
    expectDone(callTool("save_project", {{"path", path.toStdString()}}));
    EXPECT_EQ(lastLogLine(), "# Saved " + QDir::toNativeSeparators(path).toStdString());
    EXPECT_EQ(logFrom(first).size(), 6u) << "one line a command or remark";

    card->setCollapsed(false);
    QApplication::processEvents();
    EXPECT_EQ(card->geometry(), QRect(12 - 10, view().height() - 200 - 12 - 8, 620 + 20, 200 + 20))
        << "expanded at the bottom left, 620 x 200 inside its shadow";
    screenshot("command_log_card");
}

TEST_F(MainWindowCommandLog, TheActionShowsAndHidesTheCard)
{
    QAction* toggle = action("Command Log");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->shortcut(), QKeySequence("Ctrl+L"));
    OverlayPanel* card = window().commandLogCard();
    EXPECT_EQ(card->geometry(), QRect(2, view().height() - 34 - 12 - 8, 240, 54)) << "collapsed: 220 x 34";

    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(card->isVisible());
    toggle->trigger();
    EXPECT_TRUE(card->isVisible());
    QTest::mouseClick(card->findChildren<QToolButton*>().last(), Qt::LeftButton);
    EXPECT_FALSE(card->isCollapsed()) << "the chevron expands it";
    EXPECT_EQ(card->geometry().height(), 220);
}

TEST_F(MainWindowCommandLog, KeepsTheNewest5000Lines)
{
    for (int i = 1; i <= 5001; ++i) {
        window().hooks().appendLogComment(QString::number(i));
    }
    EXPECT_EQ(logLines(), 5000);
    EXPECT_EQ(shown(log().document()->firstBlock().text()), "# 2") << "the first entry is gone";
    EXPECT_EQ(lastLogLine(), "# 5001");
}

TEST_F(MainWindowHistory, RowsFollowTheHistoryAndTheMarkerRollsItBack)
{
    buildPart();
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "Extrude1", "Fillet1", "|"}));
    EXPECT_EQ(history().geometry(), QRect(view().width() - 12 - 214, 140, 214, history().height()));

    // The marker dragged to the top of Extrude1's row drops it just above Extrude1.
    const QRect extrude = rectOf(row("Extrude1"));
    drag(rectOf(markerRow()).center(), QPoint(extrude.center().x(), extrude.top() + 3));
    EXPECT_EQ(lastLogLine(), "> roll_back(to=\"Extrude1\")");
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "|", "Extrude1", "Fillet1"}));
    for (const QString name : {"Extrude1", "Fillet1"}) {
        EXPECT_TRUE(row(name)->toolTip().endsWith("<br>Rolled back")) << name.toStdString();
        EXPECT_EQ(row(name)->data(HistoryPanel::StateRole).toInt(), HistoryPanel::RolledBack);
    }
    EXPECT_EQ(row("Sketch1")->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Normal);
    screenshot("history_rolled_back");

    EXPECT_TRUE(menuOn(row("Box1")).contains("historyBuildAll=Build Everything"));
    menuOn(row("Box1"), "historyBuildAll");
    EXPECT_EQ(lastLogLine(), "> roll_back(to=\"\")");
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "Extrude1", "Fillet1", "|"}));
    EXPECT_FALSE(menuOn(row("Box1")).contains("historyBuildAll=Build Everything")) << "nothing rolled back";

    menuOn(row("Sketch1"), "historyBuildTo");
    EXPECT_EQ(lastLogLine(), "> roll_back(to=\"Extrude1\")");
    const QRect free = list()->viewport()->rect();
    drag(rectOf(markerRow()).center(), QPoint(free.center().x(), free.bottom() - 10));
    EXPECT_EQ(lastLogLine(), "> roll_back(to=\"\")") << "below the last row";
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "Extrude1", "Fillet1", "|"}));
}

TEST_F(MainWindowHistory, ARefusedMoveLeavesTheDocumentAndTheRows)
{
    buildPart();
    const ToolReply before = callTool("get_body", {{"body", "Body1"}});
    const int undoSteps = static_cast<int>(window().commandStack().undoSteps().size());

    const QRect extrude = rectOf(row("Extrude1"));
    drag(rectOf(row("Fillet1")).center(), QPoint(extrude.center().x(), extrude.top() + 3));
    const std::string line = lastLogLine();
    const std::string call = "\u2717 move_step(step=\"Fillet1\", before=\"Extrude1\")\n  ";
    EXPECT_EQ(line.substr(0, call.size()), call);
    const QString message = QString::fromStdString(line.substr(std::min(call.size(), line.size())));
    EXPECT_EQ(message, "Fillet1 uses Extrude1, which would come after it.");
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(label("toast")->text(), message);
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "Extrude1", "Fillet1", "|"}))
        << "back in the document's order";
    EXPECT_EQ(callTool("get_body", {{"body", "Body1"}}).text, before.text);
    EXPECT_EQ(static_cast<int>(window().commandStack().undoSteps().size()), undoSteps);
    screenshot("history_refused_move");
}

TEST_F(MainWindowHistory, TheMenuSuppressesAndBuildsUpToAStep)
{
    buildPart();
    EXPECT_EQ(menuOn(row("Fillet1")),
              QStringList({"historyEdit=Edit", "historyRename=Rename", "historySuppress=Suppress",
                           "historyBuildTo=Build Up to Here", "-", "historyDelete=Delete"}));
    menuOn(row("Fillet1"), "historySuppress");
    EXPECT_EQ(lastLogLine(), "> suppress_feature(feature=\"Fillet1\", suppressed=true)");
    EXPECT_EQ(row("Fillet1")->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Suppressed);
    EXPECT_TRUE(row("Fillet1")->toolTip().endsWith("<br>Suppressed"));
    const Json read = Json::parse(callTool("get_body", {{"body", "Body1"}}).text, nullptr, false);
    ASSERT_TRUE(read.is_object() && read.contains("bodies"));
    const Json& fillet = read["bodies"][0]["features"][1];
    EXPECT_EQ(fillet.value("name", ""), "Fillet1");
    EXPECT_TRUE(fillet.value("suppressed", false)) << "the document, read over MCP, agrees";
    screenshot("history_suppressed");

    EXPECT_TRUE(menuOn(row("Fillet1")).contains("historySuppress=Unsuppress"));
    menuOn(row("Fillet1"), "historyBuildTo");
    EXPECT_EQ(lastLogLine(), "> roll_back(to=\"\")") << "up to the last step: everything";
}

TEST_F(MainWindowHistory, F2RenamesAStepAndTheClientSeesTheSameAsForItsOwnCall)
{
    buildPart();
    const auto renameWith = [this](const QString& step, const std::function<void(QLineEdit*)>& type) {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), cad::test::kStateWaitMs));
        list()->setFocus();
        list()->setCurrentItem(row(step));
        QTest::keyClick(list(), Qt::Key_F2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* editor = list()->viewport()->findChild<QLineEdit*>("historyRenameEdit");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), step);
        type(editor);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const int lines = logLines();
    renameWith("Extrude1", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Escape); });
    renameWith("Extrude1", [](QLineEdit* editor) {
        editor->setText("   ");
        QTest::keyClick(editor, Qt::Key_Return);
    });
    renameWith("Extrude1", [](QLineEdit* editor) { QTest::keyClick(editor, Qt::Key_Return); });
    EXPECT_EQ(logLines(), lines) << "Escape, blanks or the same text log nothing";
    EXPECT_TRUE(label("hud")->text().isEmpty()) << "Escape stayed in the editor";

    renameWith("Extrude1", [](QLineEdit* editor) {
        QTest::keyClicks(editor, "Base");
        QTest::keyClick(editor, Qt::Key_Return);
    });
    EXPECT_EQ(lastLogLine(), "> rename_object(object=\"Extrude1\", name=\"Base\")");
    EXPECT_EQ(row("Extrude1")->text(), "Base");

    // Box1 renamed from the panel, then the same rename sent by a client, read back over MCP.
    renameWith("Box1", [](QLineEdit* editor) {
        QTest::keyClicks(editor, "Block");
        QTest::keyClick(editor, Qt::Key_Return);
    });
    const std::string fromPanel = lastLogLine();
    const std::string readAfterPanel = callTool("get_body", {{"body", "Box1"}}).text;
    EXPECT_EQ(callTool("undo").text, "Undid rename_object.");
    expectDone(callTool("rename_object", {{"object", "Box1"}, {"name", "Block"}}));
    EXPECT_EQ(lastLogLine(), fromPanel);
    EXPECT_EQ(fromPanel, "> rename_object(object=\"Box1\", name=\"Block\")");
    EXPECT_EQ(callTool("get_body", {{"body", "Box1"}}).text, readAfterPanel);
}

TEST_F(MainWindowHistory, F2InACollapsedPanelExpandsItAndRemembers)
{
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));
    history().setExpanded(false);
    QApplication::processEvents();
    EXPECT_EQ(history().width(), 52);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window(), cad::test::kStateWaitMs));
    list()->setFocus();
    list()->setCurrentItem(row("Sketch1"));
    QTest::keyClick(list(), Qt::Key_F2);
    EXPECT_TRUE(history().isExpanded());
    EXPECT_EQ(history().width(), 214) << "laid out again";
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
    const QString stored = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(stored.contains("historyExpanded=true")) << stored.toStdString();
}

TEST_F(MainWindowHistory, APickedFaceMarksTheStepsThatMadeAndChangedIt)
{
    buildPart();
    isoView();
    struct Case {
        const char* face;
        const char* shot;
        gp_Pnt point;
        QStringList made;
        QStringList changed;
    };
    // The round face came from the fillet alone; the plate's top from the sketch and the
    // extrusion, and the fillet cut it back.
    const double s = 3.0 * std::sqrt(0.5);
    const Case cases[] = {
        {"the round", "history_marks_for_the_round", gp_Pnt(37.0 + s, 10.0, 7.0 + s), {"Fillet1"}, {}},
        {"the top",
         "history_marks_for_the_top",
         gp_Pnt(15.0, 10.0, 10.0),
         {"Sketch1", "Extrude1"},
         {"Fillet1"}},
    };
    for (const Case& face : cases) {
        SCOPED_TRACE(face.face);
        click(at(face.point));
        QStringList made;
        QStringList changed;
        for (const QString name : {"Box1", "Sketch1", "Extrude1", "Fillet1"}) {
            const int mark = row(name)->data(HistoryPanel::HighlightRole).toInt();
            if (mark == 1) {
                made.append(name);
            } else if (mark == 2) {
                changed.append(name);
            }
        }
        EXPECT_EQ(made, face.made);
        EXPECT_EQ(changed, face.changed);
        screenshot(face.shot);
    }
    key(Qt::Key_Escape);
    for (const QString name : {"Box1", "Sketch1", "Extrude1", "Fillet1"}) {
        EXPECT_EQ(row(name)->data(HistoryPanel::HighlightRole).toInt(), 0) << "cleared with the selection";
    }
}

TEST_F(MainWindowDelete, AskingBeforeDeletingWhatOthersUse)
{
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));
    expectDone(
        callTool("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}}));
    expectDone(callTool("extrude", {{"sketch", "Sketch1"}, {"distance", 10}}));
    const std::string body = callTool("get_body", {{"body", "Body1"}}).text;
    const std::string sketch = callTool("get_sketch", {{"sketch", "Sketch1"}}).text;
    const int lines = logLines();

    std::shared_ptr<Shown> cancelled = answerNextBox("Cancel", "delete_dependents_question");
    menuOn(row("Sketch1"), "historyDelete");
    ASSERT_TRUE(cancelled->shown);
    EXPECT_EQ(cancelled->title, "Delete");
    EXPECT_EQ(cancelled->text, "Sketch1 is used by Extrude1.\n\nDelete those too?");
    EXPECT_EQ(cancelled->format, Qt::PlainText);
    QStringList buttons = cancelled->buttons;
    buttons.sort();
    EXPECT_EQ(buttons.join("|").toStdString(), "Cancel|Delete All");
    EXPECT_EQ(logLines(), lines) << "Cancel runs nothing";
    EXPECT_EQ(callTool("get_body", {{"body", "Body1"}}).text, body);

    QString namedButton;
    std::shared_ptr<Shown> agreed = answerNextBox("Delete All", "delete_dependents_agreed", [&] {
        if (auto* box = qobject_cast<QWidget*>(QApplication::activeModalWidget())) {
            if (auto* all = box->findChild<QPushButton*>("deleteDependents")) {
                namedButton = all->text();
            }
        }
    });
    menuOn(row("Sketch1"), "historyDelete");
    ASSERT_TRUE(agreed->shown);
    EXPECT_EQ(namedButton, "Delete All");
    EXPECT_EQ(lastLogLine(), "> delete_object(object=\"Sketch1\", with_dependents=true)");
    EXPECT_EQ(rows(), QStringList({"|"}));

    EXPECT_EQ(callTool("undo").text, "Undid delete_object.");
    EXPECT_EQ(rows(), QStringList({"Sketch1", "Extrude1", "|"}));
    EXPECT_EQ(callTool("get_body", {{"body", "Body1"}}).text, body);
    EXPECT_EQ(callTool("get_sketch", {{"sketch", "Sketch1"}}).text, sketch);
}

TEST_F(MainWindowDelete, APatternGoesAfterItsCopiesInOneStep)
{
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"name", "Body1"}}));
    expectDone(callTool("pattern_bodies", {{"bodies", "Body1"},
                                           {"pattern", "rectangular"},
                                           {"direction", "X"},
                                           {"count", 3},
                                           {"spacing", 20}}));
    ASSERT_NE(window().document().objectNamed("Body2"), nullptr);
    ASSERT_NE(window().document().objectNamed("Body3"), nullptr);
    const std::size_t objects = window().document().objects().size();
    const std::size_t steps = window().commandStack().undoSteps().size();
    const int lines = logLines();

    menuOn(row("PatternSet1"), "historyDelete");
    EXPECT_EQ(logFrom(lines), (std::vector<std::string>{"> delete_object(object=\"Body2\")",
                                                        "> delete_object(object=\"Body3\")",
                                                        "> delete_object(object=\"PatternSet1\")"}));
    EXPECT_EQ(window().document().objectNamed("PatternSet1"), nullptr);
    EXPECT_EQ(window().document().objectNamed("Body3"), nullptr);
    EXPECT_NE(window().document().objectNamed("Body1"), nullptr) << "the original stays";
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps + 1) << "one undo step";

    EXPECT_EQ(callTool("undo").text, "Undid delete_object.");
    EXPECT_EQ(window().document().objects().size(), objects);
    EXPECT_NE(window().document().objectNamed("PatternSet1"), nullptr);
}

}  // namespace
}  // namespace cad::ui::test
