// The fixture of the form card's GUI tests: the window of the forms' suites with the records the
// card hands to the command stack and those the stack ran, and helpers that find the open form's
// fields by their labels and type into them as a person does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "app/chrome/overlay_panel.h"
#include "app/forms/form_card.h"
#include "core/commands/command_stack.h"
#include "core/mcp/request_handler.h"
#include "tests/forms/picker_fixture.h"

namespace cad::ui::test {

class FormCardTest : public FormsWindowTest {
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        sketchName_ = window().hooks().sketchName;
        listener_ = window().commandStack().addListener([this](const CommandEvent& event) {
            if (event.kind == CommandEvent::Kind::Executed) logged.push_back(event.record);
        });
        // What the card hands to the window's command stack.
        run_ = card().host().runCommand;
        card().host().runCommand = [this](const CommandRecord& record) {
            executed.push_back(record);
            return run_(record);
        };
    }
    void TearDown() override
    {
        window().closeForm();
        card().host().runCommand = run_;
        window().commandStack().removeListener(listener_);
        // A test that stood in for the sketch session gives the session its hook back.
        window().hooks().sketchName = sketchName_;
        window().setSketchActionsEnabled(false);
        window().refreshActionStates();
        FormsWindowTest::TearDown();
    }

    FormCard& card() { return *window().formCard(); }
    FeatureForm& form() { return card().form(); }

    /// The form's numeric field with this label.
    LengthEdit* numberField(const QString& label)
    {
        for (LengthEdit* edit : form().findChildren<LengthEdit*>()) {
            if (edit->accessibleName() == label && edit->isVisibleTo(&form())) return edit;
        }
        ADD_FAILURE() << "no field " << label.toStdString();
        return nullptr;
    }
    QPushButton* pickButton(const QString& label)
    {
        for (QPushButton* button : form().findChildren<QPushButton*>("pickField")) {
            if (button->accessibleName() == label && button->isVisibleTo(&form())) return button;
        }
        ADD_FAILURE() << "no pick field " << label.toStdString();
        return nullptr;
    }
    QToolButton* flagButton(const QString& text)
    {
        for (QToolButton* button : form().findChildren<QToolButton*>("flagField")) {
            if (button->text() == text) return button;
        }
        ADD_FAILURE() << "no flag " << text.toStdString();
        return nullptr;
    }
    QPushButton* okButton() { return form().findChild<QPushButton*>("primaryButton"); }
    QString cardTitle() { return card().card()->findChild<QLabel*>("panelTitle")->text(); }

    /// Replaces a numeric field's text as a person types it.
    void type(const QString& label, const QString& text)
    {
        LengthEdit* edit = numberField(label);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QApplication::processEvents();
    }
    /// A click in the view at a point of the model, as a person makes it.
    void clickAt(const gp_Pnt& point)
    {
        click(at(point));
        render();
    }
    /// The record an MCP client sends with these arguments.
    CommandRecord mcpRecord(const std::string& tool, const Json& arguments)
    {
        Result<CommandRecord> record = mcp::argumentsToRecord(tool, arguments);
        EXPECT_TRUE(record.ok());
        return record.ok() ? record.value() : CommandRecord();
    }
    /// Where a point of the XY square the picker shows lies.
    gp_Pnt onXY()
    {
        view().setStandardView(V3d_Zpos);
        render();
        return gp_Pnt(0.3 * card().picker().planeSize(), 0.3 * card().picker().planeSize(), 0);
    }

    /// The records the card handed to the command stack, and those the stack's listeners saw run.
    std::vector<CommandRecord> executed;
    std::vector<CommandRecord> logged;

private:
    CommandStack::ListenerId listener_ = 0;
    std::function<bool(const CommandRecord&)> run_;
    std::function<QString()> sketchName_;
};

}  // namespace cad::ui::test
