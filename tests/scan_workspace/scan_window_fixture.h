// The fixture of the Scan workspace's GUI tests: one main window per suite serving MCP (the forms'
// fixture), back in the Design workspace before each test with no scan work left running; scans
// made in memory and written as files, the toast, and waiting for background work.
#pragma once

#include <filesystem>
#include <string>

#include <QString>

#include "core/scan/mesh.h"
#include "tests/forms/picker_fixture.h"

class QAction;

namespace cad::ui::test {

class ScanWindowTest : public FormsWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The window's action with that object name.
    QAction* scanAction(const char* objectName);
    /// The toast's text while it shows, else empty.
    QString toast();
    /// The text of the last toast shown, also once its time on screen has run out: what a job that
    /// ended while the test waited said, however long the machine took to come back to the test.
    QString lastToast();
    /// Waits (up to `ms`) until no scan job is left and the finish has run. The default is long:
    /// a million-triangle repair takes a minute under the sanitizers on a busy machine.
    bool waitForScanWork(int ms = 600000);
    /// Imports the mesh over MCP from a binary STL written into the test's folder as `file`.
    void importMesh(const scan::Mesh& mesh, const std::string& file);
    /// What export_scan writes for the scan, as bytes (a file of the test's folder named `file`).
    std::string exported(const std::string& scan, const std::string& file);
    /// A folder of the test's own, emptied before each test.
    static std::filesystem::path folder();
};

/// A height field of `side` x `side` points, 0.5 mm apart, with two triangles to each cell: about
/// 2 x side² triangles. With `mixed` every other row of cells is wound the other way round.
scan::Mesh gridMesh(int side, bool mixed);

/// The bytes of a file; empty when it can't be read.
std::string fileBytes(const std::filesystem::path& path);

}  // namespace cad::ui::test
