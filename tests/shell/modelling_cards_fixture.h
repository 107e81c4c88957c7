// The fixture of the modelling cards' GUI tests: the window serving MCP on its own socket, the
// records its command stack ran (as the command log shows them), the body volumes get_body reports,
// and fields and buttons of a card's panel found and used as a person uses them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "core/commands/command_stack.h"
#include "core/mcp/request_handler.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {

class ModellingCardsTest : public MainWindowTest {
protected:
    ModellingCardsTest() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        listener_ = window().commandStack().addListener([this](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed || event.kind == CommandEvent::Kind::Failed) {
                ran.push_back(event.record);
            }
        });
    }
    void TearDown() override
    {
        window().commandStack().removeListener(listener_);
        MainWindowTest::TearDown();
    }

    /// A tool call that must succeed; its answer read as JSON when it is JSON.
    Json call(const std::string& tool, const Json& arguments = Json::object())
    {
        const ToolReply reply = callTool(tool, arguments);
        EXPECT_FALSE(reply.isError) << tool << ": " << reply.text;
        return Json::parse(reply.text, nullptr, false);
    }
    /// The volume get_body reports, mm³; -1 when there is none.
    double volume(const std::string& body)
    {
        const Json report = call("get_body", {{"body", body}});
        if (!report.is_object() || !report.contains("bodies") || report["bodies"].empty()) return -1.0;
        return report["bodies"][0].value("volume", -1.0);
    }
    /// The record an MCP client sends with these arguments.
    static CommandRecord mcpRecord(const std::string& tool, const Json& arguments)
    {
        Result<CommandRecord> record = mcp::argumentsToRecord(tool, arguments);
        EXPECT_TRUE(record.ok());
        return record.ok() ? record.value() : CommandRecord();
    }
    static std::vector<std::string> keysOf(const CommandRecord& record)
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : record.arguments) keys.push_back(key);
        return keys;
    }

    /// The record without the name the command gave its new object (names are never used twice).
    static CommandRecord unnamed(CommandRecord record)
    {
        std::erase_if(record.arguments,
                      [](const CommandArgument& argument) { return argument.first == "name"; });
        return record;
    }

    static QString text(QWidget* panel, const char* objectName)
    {
        auto* label = panel->findChild<QLabel*>(objectName);
        return label != nullptr ? label->text() : QStringLiteral("(none)");
    }
    static QPushButton* okButton(QWidget* panel) { return panel->findChild<QPushButton*>("primaryButton"); }
    static QToolButton* choice(QWidget* panel, const QString& label)
    {
        for (QToolButton* button : panel->findChildren<QToolButton*>()) {
            if (button->text() == label && button->isVisibleTo(panel)) return button;
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }
    static LengthEdit* field(QWidget* panel, const QString& label)
    {
        for (LengthEdit* edit : panel->findChildren<LengthEdit*>()) {
            if (edit->accessibleName() == label && edit->isVisibleTo(panel)) return edit;
        }
        ADD_FAILURE() << "no field " << label.toStdString();
        return nullptr;
    }
    static void press(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    /// Replaces a field's text as a person types it, then lets a preview put off to the next turn
    /// of the event loop run.
    static void type(LengthEdit* edit, const QString& typed)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    /// What the window's command stack ran (and failed), in order.
    std::vector<CommandRecord> ran;

private:
    CommandStack::ListenerId listener_ = 0;
};

}  // namespace cad::ui::test
