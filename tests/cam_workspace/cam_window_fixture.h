// The fixture of the Machine workspace's GUI tests: one main window per suite serving MCP (the
// forms' fixture), a data folder of the suite's own for tool libraries, the window wide enough
// for the CAM strip and back in the Design workspace before each test; a drilled part posted on
// a LinuxCNC mill, and answers to the modal boxes and file dialogs the window opens.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>
#include <QString>

#include "tests/forms/picker_fixture.h"

class QAction;

namespace cad::ui {
class PostDialog;
class ToolStrip;
}  // namespace cad::ui

namespace cad::ui::test {

class CamWindowTest : public FormsWindowTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    /// The window's action with that object name.
    QAction* camAction(const char* objectName);
    ToolStrip* camStrip();
    /// Ctrl+1 or Ctrl+2 (`digit`) typed into the window.
    void typeWorkspaceKey(char digit);

    /// A 60 x 40 x 20 box with a 6.8 mm hole through it, a setup on the generic LinuxCNC mill and
    /// Drilling1 with the drill of the imported library "fusion_export".
    void buildDrilledPart();
    /// What post_setup answers for the setup: the program text.
    std::string postedProgram(const std::string& setup);

    /// The pixels of the view's frame that have the stock's violet hue.
    static int violetPixels(const QImage& frame);
    /// The pixels close to `colour`.
    static int pixelsNear(const QImage& frame, const QColor& colour, int tolerance);

    /// The folder this suite's data folder is in.
    static std::string dataFolder();
};

}  // namespace cad::ui::test
