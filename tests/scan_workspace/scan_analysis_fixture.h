// The fixture of the analysis forms' GUI tests (Deviation, Extract, Section/Outline Sketch): the
// scan forms' window, what the command log shows for the last call, objects read back from a
// project saved over MCP, a fresh document, and the Options section unfolded.
#pragma once

#include <string>

#include "core/base/json.h"
#include "tests/scan_workspace/scan_form_fixture.h"
#include "tests/scan_workspace/scan_meshes.h"

namespace cad::ui::test {

class ScanAnalysisTest : public ScanFormTest {
protected:
    void SetUp() override;

    /// The call of the command log's last executed entry ("> call"), without the marker.
    std::string lastLoggedCall();
    /// The object named `name` as the document.json of a project saved now over MCP holds it;
    /// null when it holds none.
    Json savedObject(const std::string& name);
    /// A new, empty document started over MCP (the old one saved first, so that it may close).
    void freshDocument();
    /// Unfolds the form's "Options" section, as a click on its title does.
    void openOptions();
    /// The toast hidden, so that a later one shows.
    void hideToast();
};

}  // namespace cad::ui::test
