// The fixture of the document presenter's tests: a document with the core commands and their
// history, presented in the GUI test view; steps run as command records, as a client sends them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <AIS_InteractiveContext.hxx>

#include "app/rendering/document_presenter.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "tests/rendering/support/viewport_fixture.h"

namespace cad::ui::gui_test {

using Arguments = std::vector<std::pair<std::string, CommandValue>>;

/// One step of a case: a command record, "undo" or "redo".
struct Step {
    std::string command;
    Arguments arguments;
};

class PresenterTest : public rendering::test::ViewportTest {
public:
    PresenterTest();
    void SetUp() override;
    void TearDown() override;

    DocumentPresenter& presenter() { return *presenter_; }
    Document& document() { return document_; }
    CommandStack& stack() { return stack_; }
    const Handle(AIS_InteractiveContext) & context() { return viewport().context(); }

    /// Runs the step; a failed command or undo fails the test.
    void run(const Step& step);
    void run(const std::vector<Step>& steps);
    /// An empty document and history, as a new document starts.
    void startAgain();
    ObjectId idOf(const char* name);
    /// Whether every presentation of the object is displayed (false when it has none).
    bool drawn(const char* name);
    /// Renders and, when KCAD_SCREENSHOTS names a folder, saves the frame there as `name`.
    QImage shot(const char* name);

private:
    Document document_;
    CommandRegistry registry_;
    CommandStack stack_;
    std::unique_ptr<DocumentPresenter> presenter_;
};

}  // namespace cad::ui::gui_test
