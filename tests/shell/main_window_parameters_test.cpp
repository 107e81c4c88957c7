// The Parameters window in the real window, its edits compared with the command log's calls:
// adding with the first free name, renaming, commenting, deleting a parameter in use, a refused
// edit, values in the document's unit, and an MCP client deleting a row above the cell being typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "app/chrome/command_log.h"
#include "app/panels/parameters_dialog.h"
#include "core/document/document.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

class ParametersWindowTest : public MainWindowTest {
protected:
    ParametersWindowTest() { serveMcp_ = true; }

    void setParameter(const std::string& name, const std::string& expression)
    {
        run(CommandRecord("set_parameter").set("name", name).set("expression", expression));
    }
    /// Triggers the Parameters action and answers its dialog.
    ParametersDialog& open()
    {
        QAction* parameters = action("Parameters");
        EXPECT_TRUE(parameters != nullptr && parameters->isEnabled());
        if (parameters != nullptr) {
            parameters->trigger();
        }
        auto* dialog = window().findChild<ParametersDialog*>(QStringLiteral("parametersDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, cad::test::kStateWaitMs));
            if (!QTest::qWaitForWindowActive(dialog)) {
                QApplication::setActiveWindow(dialog);
            }
        }
        return *dialog;
    }
    QTableWidget& table(ParametersDialog& dialog) { return *dialog.table(); }
    QStringList column(ParametersDialog& dialog, int index)
    {
        QStringList texts;
        for (int row = 0; row < table(dialog).rowCount(); ++row) {
            texts.append(table(dialog).item(row, index)->text());
        }
        return texts;
    }
    int row(ParametersDialog& dialog, const QString& name) { return column(dialog, 0).indexOf(name); }
    /// Opens the cell for typing as a double-click does and gives back its editor.
    QLineEdit* editCell(ParametersDialog& dialog, int rowIndex, int columnIndex)
    {
        QTableWidget& cells = table(dialog);
        const QRect rect = cells.visualItemRect(cells.item(rowIndex, columnIndex));
        QTest::mouseClick(cells.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(cells.viewport(), Qt::LeftButton, {}, rect.center());
        QLineEdit* editor = openEditor(dialog);
        EXPECT_NE(editor, nullptr) << "no editor opened";
        return editor;
    }
    /// The cell editor shown in the table, or null.
    QLineEdit* openEditor(ParametersDialog& dialog)
    {
        for (QLineEdit* editor : table(dialog).viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        return nullptr;
    }
    static bool startsWith(const std::vector<std::string>& lines, const std::string& start)
    {
        return !lines.empty() && lines.front().rfind(start, 0) == 0;
    }
    /// Types `text` over the editor's text and commits it with Return.
    void typeAndCommit(QLineEdit* editor, const QString& text)
    {
        if (editor == nullptr) {
            return;
        }
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    int logLines() { return window().commandLog()->document()->blockCount(); }
    std::vector<std::string> logFrom(int first)
    {
        std::vector<std::string> lines;
        QTextDocument* log = window().commandLog()->document();
        for (QTextBlock block = log->findBlockByNumber(first); block.isValid(); block = block.next()) {
            if (!block.text().isEmpty()) {
                lines.push_back(block.text().replace(QChar::Nbsp, QLatin1Char(' ')).toStdString());
            }
        }
        return lines;
    }
    QString message(ParametersDialog& dialog)
    {
        return dialog.message()->isVisible() ? dialog.message()->text() : QString();
    }
    void screenshotDialog(ParametersDialog& dialog, const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog.grab().save(folder + "/" + name + ".png");
        }
    }
};

TEST_F(ParametersWindowTest, AddTakesTheFirstFreeNameAndOpensItForTyping)
{
    setParameter("param1", "5");
    setParameter("param3", "7");
    ParametersDialog& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Parameters");
    EXPECT_EQ(dialog.size(), QSize(620, 360));
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(column(dialog, 0), (QStringList{"param1", "param3"}));

    const int first = logLines();
    QTest::mouseClick(dialog.findChildren<QPushButton*>()[0], Qt::LeftButton);
    EXPECT_EQ(logFrom(first),
              std::vector<std::string>{"> set_parameter(name=\"param2\", expression=\"10\")"});
    EXPECT_EQ(column(dialog, 0), (QStringList{"param1", "param3", "param2"}));
    QLineEdit* editor = openEditor(dialog);
    ASSERT_NE(editor, nullptr) << "the new name is open for typing";
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->text(), "param2");
    screenshotDialog(dialog, "parameters_added");

    const int renamed = logLines();
    typeAndCommit(editor, "width");
    EXPECT_EQ(logFrom(renamed),
              std::vector<std::string>{"> rename_parameter(name=\"param2\", to=\"width\")"});
    EXPECT_EQ(column(dialog, 0), (QStringList{"param1", "param3", "width"}));
    // The same name again, with blanks around it, sends nothing.
    const int unchanged = logLines();
    typeAndCommit(editCell(dialog, 2, 0), "  width ");
    EXPECT_EQ(logFrom(unchanged), std::vector<std::string>{});
    EXPECT_EQ(message(dialog), "");
}

TEST_F(ParametersWindowTest, RenameCommentDeleteAndRefusalsAreTheLogsCalls)
{
    setParameter("w", "40");
    setParameter("a", "w + 1");
    setParameter("b", "w * 2");
    ParametersDialog& dialog = open();

    int first = logLines();
    typeAndCommit(editCell(dialog, row(dialog, "w"), 3), "new");
    EXPECT_EQ(logFrom(first),
              std::vector<std::string>{"> set_parameter(name=\"w\", expression=\"40\", comment=\"new\")"});
    EXPECT_EQ(column(dialog, 3), (QStringList{"new", "", ""}));

    first = logLines();
    typeAndCommit(editCell(dialog, row(dialog, "a"), 0), "c");
    EXPECT_EQ(logFrom(first), std::vector<std::string>{"> rename_parameter(name=\"a\", to=\"c\")"});
    first = logLines();
    typeAndCommit(editCell(dialog, row(dialog, "c"), 0), "b");
    EXPECT_TRUE(startsWith(logFrom(first), "✗ rename_parameter(name=\"c\", to=\"b\")")) << logFrom(first)[0];
    EXPECT_EQ(message(dialog), "Not changed: see the message at the top of the window.");
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(label("toast")->text(), "There's a parameter named 'b' already.");
    EXPECT_EQ(column(dialog, 0), (QStringList{"w", "c", "b"})) << "the refused name went back";

    typeAndCommit(editCell(dialog, row(dialog, "w"), 1), "45");
    EXPECT_EQ(message(dialog), "") << "a command that succeeded clears the hint";

    table(dialog).selectRow(row(dialog, "w"));
    first = logLines();
    QTest::mouseClick(dialog.findChildren<QPushButton*>()[1], Qt::LeftButton);
    EXPECT_TRUE(startsWith(logFrom(first), "✗ delete_parameter(name=\"w\")")) << logFrom(first)[0];
    EXPECT_EQ(message(dialog), "w is used by c, b.");
    EXPECT_EQ(column(dialog, 0), (QStringList{"w", "c", "b"}));
    screenshotDialog(dialog, "parameters_in_use");
}

TEST_F(ParametersWindowTest, ValuesShowInTheDocumentsUnit)
{
    setParameter("n", "2 * 3");
    setParameter("len", "10 mm + 1 cm");
    // An expression that no longer evaluates (as a project from elsewhere may hold one).
    std::vector<Parameter> parameters = window().document().parameters();
    parameters.push_back(Parameter{"broken", Expression{"nothing_here * 2"}, ""});
    window().document().setParameters(parameters);
    ParametersDialog& dialog = open();
    EXPECT_EQ(column(dialog, 2), (QStringList{"6", "20 mm", "error"}));
    EXPECT_FALSE(table(dialog).item(2, 2)->toolTip().isEmpty()) << "the evaluation's message";
    EXPECT_FALSE(table(dialog).item(2, 2)->flags() & Qt::ItemIsEditable);
    run(CommandRecord("set_units").set("length", std::string("in")));
    EXPECT_EQ(column(dialog, 2), (QStringList{"6", "0.7874 in", "error"})) << "refreshed after the command";
}

TEST_F(ParametersWindowTest, AClientDeletingARowAboveTheOpenCellLeavesTheEditOnItsParameter)
{
    setParameter("a", "1");
    setParameter("b", "2");
    setParameter("c", "3");
    ParametersDialog& dialog = open();
    QLineEdit* editor = editCell(dialog, row(dialog, "c"), 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "77");

    const ToolReply reply = callTool("delete_parameter", {{"name", "a"}});
    EXPECT_FALSE(reply.isError) << reply.text;
    ASSERT_EQ(openEditor(dialog), editor) << "the editor stays open";

    const int first = logLines();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(logFrom(first), std::vector<std::string>{"> set_parameter(name=\"c\", expression=\"77\")"});
    const Document& document = window().document();
    ASSERT_EQ(document.parameters().size(), 2U);
    EXPECT_EQ(document.parameterNamed("b")->expression.text, "2");
    EXPECT_EQ(document.parameterNamed("c")->expression.text, "77");
    EXPECT_EQ(column(dialog, 0), (QStringList{"b", "c"}));
    EXPECT_EQ(column(dialog, 1), (QStringList{"2", "77"}));

    // The edited parameter itself deleted meanwhile: the edit names it and changes nothing else.
    editor = editCell(dialog, row(dialog, "c"), 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "5");
    EXPECT_FALSE(callTool("delete_parameter", {{"name", "c"}}).isError);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(document.parameters().size(), 1U);
    EXPECT_EQ(document.parameterNamed("b")->expression.text, "2");
    EXPECT_EQ(message(dialog), "Not changed: c no longer exists.");
    EXPECT_EQ(column(dialog, 0), (QStringList{"b"}));
}

/// The dialog on its own, over a runner that refuses: a failed delete that nothing explains.
TEST(ParametersDialogRefusals, AFailedDeleteWithoutUsersPointsToTheWindowsMessage)
{
    Document document;
    document.setParameters({Parameter{"p", Expression{"4"}, ""}});
    std::vector<std::string> sent;
    ParametersDialog dialog(document, [&](const CommandRecord& record) {
        sent.push_back(record.toText());
        return false;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, cad::test::kStateWaitMs));
    dialog.table()->selectRow(0);
    QTest::mouseClick(dialog.findChildren<QPushButton*>()[1], Qt::LeftButton);
    EXPECT_EQ(sent, std::vector<std::string>{"delete_parameter(name=\"p\")"});
    EXPECT_EQ(dialog.message()->text(), "Not changed: see the message at the top of the window.");
    EXPECT_TRUE(dialog.message()->isVisible());
    // A failed Add shows nothing and opens nothing.
    dialog.message()->clear();
    QTest::mouseClick(dialog.findChildren<QPushButton*>()[0], Qt::LeftButton);
    EXPECT_EQ(sent.back(), "set_parameter(name=\"param1\", expression=\"10\")");
    EXPECT_EQ(dialog.table()->rowCount(), 1);
    EXPECT_EQ(dialog.message()->text(), "");
}

}  // namespace
}  // namespace cad::ui::test
