// The Scan workspace's GUI test fixture.
#include "tests/scan_workspace/scan_window_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/shell/scan_jobs.h"
#include "core/scan/mesh_writer.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

std::unique_ptr<cad::test::TemporaryFolder> files;

}  // namespace

scan::Mesh gridMesh(int side, bool mixed)
{
    scan::Mesh mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(side) * side);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double x = 0.5 * i;
            const double y = 0.5 * j;
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(2.0 * std::sin(x * 0.05) * std::cos(y * 0.07))});
        }
    }
    const auto at = [side](int i, int j) { return static_cast<std::uint32_t>(j * side + i); };
    mesh.triangles.reserve(2 * static_cast<std::size_t>(side - 1) * (side - 1));
    for (int j = 0; j + 1 < side; ++j) {
        const bool flipped = mixed && j % 2 == 1;
        for (int i = 0; i + 1 < side; ++i) {
            if (flipped) {
                mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
                mesh.triangles.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            } else {
                mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    return mesh;
}

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path ScanWindowTest::folder()
{
    return files->path();
}

void ScanWindowTest::SetUp()
{
    files = std::make_unique<cad::test::TemporaryFolder>("kcad-scan-window");
    FormsWindowTest::SetUp();
    if (HasFatalFailure()) return;
    window().resize(1500, 860);
    window().setMachineWorkspace(false);
    scanAction("showRegions")->setChecked(true);
    QApplication::processEvents();
}

void ScanWindowTest::TearDown()
{
    waitForScanWork();
    FormsWindowTest::TearDown();
    files.reset();
}

QAction* ScanWindowTest::scanAction(const char* objectName)
{
    auto* found = window().findChild<QAction*>(QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
    if (found == nullptr) {
        ADD_FAILURE() << "no action " << objectName;
    }
    return found;
}

QString ScanWindowTest::toast()
{
    auto* label = view().findChild<QLabel*>(QStringLiteral("toast"));
    return label != nullptr && label->isVisible() ? label->text() : QString();
}

QString ScanWindowTest::lastToast()
{
    auto* label = view().findChild<QLabel*>(QStringLiteral("toast"));
    return label != nullptr ? label->text() : QString();
}

bool ScanWindowTest::waitForScanWork(int ms)
{
    const bool ended = QTest::qWaitFor(
        [&] {
            window().scanWorkers().reap();
            return window().scanWorkers().count() == 0 && QApplication::overrideCursor() == nullptr;
        },
        ms);
    // The finish is queued once more behind a running command: let it run.
    QApplication::processEvents();
    return ended;
}

void ScanWindowTest::importMesh(const scan::Mesh& mesh, const std::string& file)
{
    const std::filesystem::path path = folder() / file;
    ASSERT_TRUE(scan::writeMeshFile(mesh, path).ok());
    call("import_scan", {{"path", path.string()}});
}

std::string ScanWindowTest::exported(const std::string& scan, const std::string& file)
{
    const std::filesystem::path path = folder() / file;
    call("export_scan", {{"scan", scan}, {"path", path.string()}});
    return fileBytes(path);
}

}  // namespace cad::ui::test
