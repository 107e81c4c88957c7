// The fixture of the Machine workspace's form tests: the CAM window with the records its command
// stack ran, the open form's fields found by their labels as a person sees them, and objects of
// saved projects as an outside reader (Python's zipfile and json) reads them.
#pragma once

#include <string>
#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

#include "app/chrome/length_edit.h"
#include "app/forms/form_card.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "tests/cam_workspace/cam_window_fixture.h"

namespace cad::ui::test {

class CamFormTest : public CamWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    FormCard& card() { return *window().formCard(); }
    FeatureForm& form() { return card().form(); }

    /// The shown field editors of the open form with this label.
    LengthEdit* numberField(const QString& label);
    QPushButton* pickButton(const QString& label);
    QComboBox* comboField(const QString& label);
    QSpinBox* integerField(const QString& label);
    /// Clicks the segmented button showing `text` of the open form.
    void clickSegment(const QString& text);
    /// Chooses the entry showing `text` in the drop-down with this label, as a person does.
    void chooseInCombo(const QString& label, const QString& text);
    /// Replaces a numeric field's text as a person types it.
    void type(const QString& label, const QString& text);
    /// Turns the event loop until the toolpath the operation form works out on its worker thread
    /// has arrived (two minutes at most).
    void waitForPreview();
    QPushButton* okButton();
    void clickOk();
    void clickCancel();
    /// The title of the form card.
    QString cardTitle();
    /// The toast's text while it shows; empty otherwise.
    QString toastText();

    /// The object of that name in a project saved to `path` through MCP, as Python's json module
    /// reads it from the archive, with keys sorted and its "id" left out; empty when it has none.
    std::string savedObject(const std::string& name, const std::string& path);
    /// The object as the window's document has it now, saved and read back by `savedObject`.
    std::string objectNow(const std::string& name);
    /// The same object made in a fresh document by the MCP calls `build` makes.
    template <class Build>
    std::string objectMadeByMcp(const std::string& name, Build&& build)
    {
        call("new_project");
        build();
        return objectNow(name);
    }

    /// The records the window's command stack ran, in order.
    std::vector<CommandRecord> executed;

private:
    CommandStack::ListenerId listener_ = 0;
    int saved_ = 0;
};

}  // namespace cad::ui::test
