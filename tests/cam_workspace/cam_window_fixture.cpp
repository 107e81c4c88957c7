// The Machine workspace's GUI test fixture.
#include "tests/cam_workspace/cam_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/cam_workspace/post_dialog.h"
#include "app/chrome/tool_strip.h"
#include "tests/support/program_folder.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

std::unique_ptr<cad::test::TemporaryFolder> data;

}  // namespace

void CamWindowTest::SetUpTestSuite()
{
    data = std::make_unique<cad::test::TemporaryFolder>("kcad-cam-window");
    qputenv("KESTRAVACAD_DATA_DIR", QByteArray::fromStdString(data->path().string()));
    FormsWindowTest::SetUpTestSuite();
}

void CamWindowTest::TearDownTestSuite()
{
    FormsWindowTest::TearDownTestSuite();
    qunsetenv("KESTRAVACAD_DATA_DIR");
    data.reset();
}

std::string CamWindowTest::dataFolder()
{
    return data->path().string();
}

void CamWindowTest::SetUp()
{
    FormsWindowTest::SetUp();
    if (HasFatalFailure()) return;
    window().resize(1500, 860);
    window().setMachineWorkspace(false);
    camAction("showStock")->setChecked(true);
    if (PostDialog* dialog = window().postDialog()) {
        dialog->hide();
    }
    QApplication::processEvents();
}

QAction* CamWindowTest::camAction(const char* objectName)
{
    auto* found = window().findChild<QAction*>(QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
    if (found == nullptr) {
        QStringList names;
        for (QAction* a : window().findChildren<QAction*>()) names << a->objectName() + "=" + a->text();
        ADD_FAILURE() << objectName << " not among " << names.join(",").toStdString();
    }
    return found;
}

ToolStrip* CamWindowTest::camStrip()
{
    return window().camToolStrip();
}

void CamWindowTest::typeWorkspaceKey(char digit)
{
    window().activateWindow();
    if (!QTest::qWaitForWindowActive(&window())) {
        QApplication::setActiveWindow(&window());
    }
    QTest::keyClick(&view(), static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')), Qt::ControlModifier);
    QApplication::processEvents();
    render();
}

void CamWindowTest::buildDrilledPart()
{
    const std::string library = cad::test::besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json";
    call("import_tool_library", {{"path", library}, {"replace", true}});
    call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
    call("create_sketch", {{"on", "Box1/Box1.top"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 3.4}});
    call("extrude", {{"sketch", "Sketch1"}, {"distance", -20}, {"operation", "cut"}, {"target", "Box1"}});
    call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});
    call("add_operation", {{"strategy", "drilling"},
                           {"library", "fusion_export"},
                           {"tool", 7},
                           {"rpm", 3000},
                           {"feed", 300},
                           {"geometry", "Box1/Extrude1.side.Circle1"}});
}

std::string CamWindowTest::postedProgram(const std::string& setup)
{
    const Json answer = callJson("post_setup", {{"setup", setup}});
    EXPECT_TRUE(answer.contains("program")) << answer.dump();
    return answer.value("program", std::string());
}

int CamWindowTest::violetPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); y += 2) {
        for (int x = 0; x < frame.width(); x += 2) {
            const QColor c = frame.pixelColor(x, y);
            if (c.blue() > c.red() + 15 && c.red() > c.green() + 15 && c.blue() > 90) {
                ++count;
            }
        }
    }
    return count;
}

int CamWindowTest::pixelsNear(const QImage& frame, const QColor& colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace cad::ui::test
