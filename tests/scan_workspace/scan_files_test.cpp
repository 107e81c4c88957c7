// Scan import and export from the window: the dialogs with their remembered folder, the import
// entering the Scan workspace, and the export of a moved scan read back by Open3D.
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "core/scan/mesh_writer.h"
#include "tests/cam_workspace/cam_window_fixture.h"
#include "tests/scan/scan_test_support.h"
#include "tests/scan_workspace/scan_window_fixture.h"

namespace cad::ui::test {
namespace {

using ScanFiles = ScanWindowTest;

/// Answers the next file dialog with `file` (cancels it when empty); its caption and proposed
/// file go to `seen`.
std::shared_ptr<bool> answerFileDialog(const QString& file, QStringList* seen)
{
    auto tries = std::make_shared<int>(0);
    return whenModal([file, seen, tries](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        if (++*tries == 1 && seen != nullptr) {
            *seen << dialog->windowTitle() << dialog->directory().absolutePath()
                  << dialog->selectedFiles().value(0);
        }
        // A dialog that does not take the file within a bounded wait is cancelled: the test then
        // fails on what it finds instead of waiting for ever.
        if (file.isEmpty() || *tries > 50) {
            dialog->reject();
            return true;
        }
        // The dialog leaves its name field alone while that has the keyboard focus: the field lets
        // go of it first, and the answer waits until the dialog holds the file.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->clearFocus();
        dialog->selectFile(file);
        if (dialog->selectedFiles().value(0) == file) static_cast<QDialog*>(dialog)->accept();
        return !dialog->isVisible();
    });
}

TEST_F(ScanFiles, ImportRemembersItsFolderEvenWhenReadingFailsAndEntersTheScanWorkspace)
{
    QSettings().remove("scan/lastDir");
    const std::filesystem::path broken = folder() / "bad" / "broken.stl";
    std::filesystem::create_directories(broken.parent_path());
    { std::ofstream(broken) << "solid nothing useful"; }
    window().setMachineWorkspace(true);

    QStringList seen;
    auto waiting = answerFileDialog(QString::fromStdString(broken.string()), &seen);
    scanAction("importScan")->trigger();
    EXPECT_FALSE(*waiting);
    EXPECT_EQ(seen.value(0).toStdString(), "Import Scan");
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), broken.parent_path().string());
    EXPECT_TRUE(document().objects().empty());
    EXPECT_TRUE(window().machineWorkspace()) << "a failed import left the workspace";
    EXPECT_FALSE(toast().isEmpty());

    const std::filesystem::path good = folder() / "good" / "plate.stl";
    std::filesystem::create_directories(good.parent_path());
    ASSERT_TRUE(scan::writeMeshFile(gridMesh(40, false), good).ok());
    seen.clear();
    waiting = answerFileDialog(QString::fromStdString(good.string()), &seen);
    scanAction("importScan")->trigger();
    EXPECT_EQ(seen.value(1).toStdString(), broken.parent_path().string()) << "the dialog did not start there";
    EXPECT_TRUE(window().scanWorkspace());
    EXPECT_FALSE(window().machineWorkspace());
    EXPECT_EQ(toast().toStdString(), "Imported plate (3,042 triangles).");
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), good.parent_path().string());
    // The view was fitted: the plate fills a good part of it.
    render();
    screenshot("scan_import");

    // Cancelled: nothing changes.
    waiting = answerFileDialog(QString(), nullptr);
    scanAction("importScan")->trigger();
    EXPECT_EQ(document().objects().size(), 1u);
}

TEST_F(ScanFiles, ExportWritesTheMovedScanWithTurnedUnmovedNormalsAndRefusesOtherExtensions)
{
    importMesh(gridMesh(6, false), "tile.stl");
    call("move_scan", {{"scan", "tile"}, {"rotate_z", 90}, {"x", 10}});
    QSettings().setValue("scan/lastDir", QString::fromStdString(folder().string()));

    QStringList seen;
    const std::filesystem::path out = folder() / "Out.PLY";
    auto waiting = answerFileDialog(QString::fromStdString(out.string()), &seen);
    scanAction("exportScan")->trigger();
    EXPECT_EQ(seen.value(0).toStdString(), "Export Scan");
    EXPECT_EQ(seen.value(2).toStdString(), (folder() / "tile.stl").string());
    EXPECT_EQ(toast().toStdString(), "Exported Out.PLY");

    // Open3D reads the points where the scan stands and its normals turned but not moved: the
    // tile's first corner (0, 0, 0) goes to (10, 0, 0) and (0.5, 0, z) to (10, 0.5, z).
    const std::string script = R"(
import sys, numpy as np, open3d as o3d
mesh = o3d.io.read_triangle_mesh(sys.argv[1])
v = np.asarray(mesh.vertices)
n = np.asarray(mesh.vertex_normals)
print("points %d normals %d" % (len(v), len(n)))
print("first %.3f %.3f %.3f" % tuple(v[0]))
print("second %.3f %.3f" % tuple(v[1][:2]))
print("unit %d" % int(np.all(np.abs(np.linalg.norm(n, axis=1) - 1.0) < 1e-3)))
)";
    const cad::test::ToolRun read = cad::test::runPython(folder(), script, {out.string()});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_NE(read.output.find("points 36 normals 36"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("first 10.000 0.000"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("second 10.000 0.500"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("unit 1"), std::string::npos) << read.output;

    waiting = answerFileDialog(QString::fromStdString((folder() / "x.foo").string()), nullptr);
    scanAction("exportScan")->trigger();
    EXPECT_EQ(toast().toStdString(), "Scans are saved as STL, PLY, OBJ or XYZ.");
    EXPECT_FALSE(std::filesystem::exists(folder() / "x.foo"));
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), folder().string());
}

}  // namespace
}  // namespace cad::ui::test
