// The scan forms' GUI test fixture.
#include "tests/scan_workspace/scan_form_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/shell/window_actions.h"
#include "core/scan/mesh_writer.h"

namespace cad::ui::test {

void ScanFormTest::TearDown()
{
    window().closeForm();
    ScanWindowTest::TearDown();
}

LengthEdit* ScanFormTest::numberField(const QString& label)
{
    for (LengthEdit* edit : form().findChildren<LengthEdit*>()) {
        if (edit->accessibleName() == label && edit->isVisibleTo(&form())) return edit;
    }
    ADD_FAILURE() << "no field " << label.toStdString();
    return nullptr;
}

QPushButton* ScanFormTest::okButton()
{
    return form().findChild<QPushButton*>(QStringLiteral("primaryButton"));
}

QPushButton* ScanFormTest::cancelButton()
{
    return form().findChild<QPushButton*>(QStringLiteral("secondaryButton"));
}

void ScanFormTest::type(const QString& label, const QString& text)
{
    LengthEdit* edit = numberField(label);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

void ScanFormTest::importAs(const scan::Mesh& mesh, const std::string& name)
{
    const std::filesystem::path path = folder() / (name + ".stl");
    ASSERT_TRUE(scan::writeMeshFile(mesh, path).ok());
    call("import_scan", {{"path", path.string()}, {"name", name}});
}

bool ScanFormTest::waitForStep(const std::string& command)
{
    const bool seen = QTest::qWaitFor(
        [&] {
            const CommandRecord* last = window().commandStack().lastUndo();
            return last != nullptr && last->name == command;
        },
        60000);
    return waitForScanWork() && seen;
}

QString ScanFormTest::undoTip()
{
    return window().windowActions().undo->toolTip();
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

scan::Mesh sheetMesh(int width, int height, double cell)
{
    scan::Mesh mesh;
    for (int j = 0; j <= height; ++j) {
        for (int i = 0; i <= width; ++i) {
            mesh.vertices.push_back({static_cast<float>(cell * i), static_cast<float>(cell * j), 0.0f});
        }
    }
    const auto at = [width](int i, int j) { return static_cast<std::uint32_t>(j * (width + 1) + i); };
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

}  // namespace cad::ui::test
