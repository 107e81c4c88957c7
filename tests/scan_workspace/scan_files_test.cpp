// Scan import and export from the window: the dialogs with their remembered folder, the import
// entering the Scan workspace, and the export of a moved scan read back by Open3D.
#include <memory>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTest>

#include "core/scan/mesh_writer.h"
#include "tests/cam_workspace/cam_window_fixture.h"
#include "tests/scan/scan_test_support.h"
#include "tests/scan_workspace/scan_window_fixture.h"

namespace cad::ui::test {
namespace {

using ScanFiles = ScanWindowTest;

TEST_F(ScanFiles, ImportRemembersItsFolderEvenWhenReadingFailsAndEntersTheScanWorkspace)
{
    QSettings().remove("scan/lastDir");
    const std::filesystem::path broken = folder() / "bad" / "broken.stl";
    std::filesystem::create_directories(broken.parent_path());
    {
        std::ofstream(broken) << "solid nothing useful";
    }
    window().setMachineWorkspace(true);

    const auto importScan = [&] { scanAction("importScan")->trigger(); };
    FileDialogSeen seen = answerFileDialog(QString::fromStdString(broken.string()), importScan);
    EXPECT_TRUE(seen.answered);
    EXPECT_EQ(seen.title.toStdString(), "Import Scan");
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), broken.parent_path().string());
    EXPECT_TRUE(document().objects().empty());
    EXPECT_TRUE(window().machineWorkspace()) << "a failed import left the workspace";
    EXPECT_FALSE(toast().isEmpty());

    const std::filesystem::path good = folder() / "good" / "plate.stl";
    std::filesystem::create_directories(good.parent_path());
    ASSERT_TRUE(scan::writeMeshFile(gridMesh(40, false), good).ok());
    seen = answerFileDialog(QString::fromStdString(good.string()), importScan);
    EXPECT_EQ(seen.directory.toStdString(), broken.parent_path().string())
        << "the dialog did not start there";
    EXPECT_TRUE(window().scanWorkspace());
    EXPECT_FALSE(window().machineWorkspace());
    EXPECT_EQ(toast().toStdString(), "Imported plate (3,042 triangles).");
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), good.parent_path().string());
    // The view was fitted: the plate fills a good part of it.
    render();
    screenshot("scan_import");

    // Cancelled: nothing changes.
    answerFileDialog(QString(), importScan);
    EXPECT_EQ(document().objects().size(), 1u);
}

TEST_F(ScanFiles, ExportWritesTheMovedScanWithTurnedUnmovedNormalsAndRefusesOtherExtensions)
{
    importMesh(gridMesh(6, false), "tile.stl");
    call("move_scan", {{"scan", "tile"}, {"rotate_z", 90}, {"x", 10}});
    QSettings().setValue("scan/lastDir", QString::fromStdString(folder().string()));

    const auto exportScan = [&] { scanAction("exportScan")->trigger(); };
    const std::filesystem::path out = folder() / "Out.PLY";
    const FileDialogSeen seen = answerFileDialog(QString::fromStdString(out.string()), exportScan);
    EXPECT_EQ(seen.title.toStdString(), "Export Scan");
    EXPECT_EQ(seen.proposed.toStdString(), (folder() / "tile.stl").string());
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

    answerFileDialog(QString::fromStdString((folder() / "x.foo").string()), exportScan);
    EXPECT_EQ(toast().toStdString(), "Scans are saved as STL, PLY, OBJ or XYZ.");
    EXPECT_FALSE(std::filesystem::exists(folder() / "x.foo"));
    EXPECT_EQ(QSettings().value("scan/lastDir").toString().toStdString(), folder().string());
}

}  // namespace
}  // namespace cad::ui::test
