// The fixture of the scan forms' GUI tests: the Scan workspace's window with the form card's
// fields found by their labels, typed into and clicked as a person does.
#pragma once

#include <string>

#include <QImage>
#include <QString>

#include "app/chrome/length_edit.h"
#include "app/forms/feature_form.h"
#include "app/forms/form_card.h"
#include "tests/scan_workspace/scan_window_fixture.h"

class QPushButton;
class QToolButton;

namespace cad::ui::test {

class ScanFormTest : public ScanWindowTest {
protected:
    void TearDown() override;

    FormCard& card() { return *window().formCard(); }
    FeatureForm& form() { return card().form(); }
    /// The shown numeric field with this label.
    LengthEdit* numberField(const QString& label);
    QPushButton* okButton();
    QPushButton* cancelButton();
    /// The form's message line.
    QString message() { return form().message(); }
    /// Replaces a numeric field's text as a person types it.
    void type(const QString& label, const QString& text);
    /// Imports the mesh over MCP as the scan `name`, written as "<name>.stl" in the test's folder.
    void importAs(const scan::Mesh& mesh, const std::string& name);
    /// Waits until the command stack's last step is a `command`.
    bool waitForStep(const std::string& command);
    /// The Undo action's tooltip.
    QString undoTip();
};

/// The pixels that differ between two frames; every pixel when their sizes differ.
int differingPixels(const QImage& a, const QImage& b);

/// A flat sheet of `width` x `height` cells of `cell` mm, two triangles a cell, in the XY plane.
scan::Mesh sheetMesh(int width, int height, double cell);

}  // namespace cad::ui::test
