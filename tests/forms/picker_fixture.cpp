// The fixtures of the forms' GUI tests.
#include "tests/forms/picker_fixture.h"

#include <chrono>
#include <future>
#include <map>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "app/rendering/document_presenter.h"
#include "app/shell/theme.h"
#include "tests/shell/socket_line.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

std::unique_ptr<cad::test::TemporaryFolder> socketFolder;

std::string socketPath()
{
    return (*socketFolder / "mcp").string();
}

}  // namespace

std::unique_ptr<MainWindow> FormsWindowTest::window_;

void FormsWindowTest::SetUpTestSuite()
{
    applyTheme(*qApp);
    socketFolder = std::make_unique<cad::test::TemporaryFolder>("kcad-picker");
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP_PIPE", QByteArray::fromStdString(socketPath()));
    window_ = std::make_unique<MainWindow>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), cad::test::kStateWaitMs));
    ASSERT_NE(window_->mcpBridge(), nullptr) << "the window serves MCP";
}

void FormsWindowTest::TearDownTestSuite()
{
    window_.reset();
    QApplication::processEvents();
    qputenv("KESTRAVACAD_MCP", "0");
    socketFolder.reset();
}

void FormsWindowTest::SetUp()
{
    ASSERT_NE(window_, nullptr);
    window().newDocument();
    window().resize(QSize(900, 640) + QSize(0, window().topBar()->height()));
    QApplication::processEvents();
    render();
}

void FormsWindowTest::TearDown()
{
    window().showHoverText(QString());
    QApplication::processEvents();
}

void PickerTest::SetUp()
{
    FormsWindowTest::SetUp();
    if (HasFatalFailure()) return;
    picker_ = std::make_unique<ReferencePicker>(&document(), &view(), window().presenter());
    QObject::connect(picker_.get(), &ReferencePicker::hoverTextChanged, [this](const QString& text) {
        hoverTexts.push_back(text);
        window().showHoverText(text);
    });
    QObject::connect(picker_.get(), &ReferencePicker::picked,
                     [this](const std::string& reference) { picks.push_back(reference); });
    QObject::connect(picker_.get(), &ReferencePicker::pickedChain,
                     [this](const std::vector<std::string>& references) { chains.push_back(references); });
    QObject::connect(picker_.get(), &ReferencePicker::escapePressed, [this] { ++escapes; });
}

void PickerTest::TearDown()
{
    picker_.reset();
    FormsWindowTest::TearDown();
}

std::string FormsWindowTest::call(const std::string& tool, const Json& arguments, bool mayFail)
{
    static int id = 0;
    const Json request = {{"jsonrpc", "2.0"},
                          {"id", ++id},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", arguments}}}};
    std::future<std::string> reply = cad::test::sendLine(socketPath(), request.dump() + "\n");
    const bool answered = QTest::qWaitFor(
        [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    EXPECT_TRUE(answered) << tool << " was not answered";
    if (!answered) return {};
    const Json answer = Json::parse(reply.get(), nullptr, false);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    if (!answer.contains("result")) return {};
    const Json& result = answer["result"];
    const std::string text = result["content"][0]["text"].get<std::string>();
    if (!mayFail) {
        EXPECT_FALSE(result.value("isError", false)) << tool << " " << arguments.dump() << ": " << text;
    }
    render();
    return text;
}

Json FormsWindowTest::callJson(const std::string& tool, const Json& arguments)
{
    return Json::parse(call(tool, arguments), nullptr, false);
}

QImage FormsWindowTest::render()
{
    return view().grabFramebuffer();
}

gp_Pnt FormsWindowTest::onPlaneZ(const QPointF& position, double z)
{
    const std::optional<gp_Pnt> point =
        view().pointOnPlane(position, gp_Ax3(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)));
    EXPECT_TRUE(point.has_value());
    return point.value_or(gp_Pnt());
}

void FormsWindowTest::move(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseMove, position, view().mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                      modifiers);
    QCoreApplication::sendEvent(&view(), &event);
    render();
}

void FormsWindowTest::click(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const QPointF global = view().mapToGlobal(position);
    QMouseEvent press(QEvent::MouseButtonPress, position, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(&view(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, position, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(&view(), &release);
    render();
    QApplication::processEvents();
}

std::string PickerTest::pickAtClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const std::size_t singles = picks.size();
    const std::size_t runs = chains.size();
    click(position, modifiers);
    if (picks.size() > singles) return picks.back();
    if (chains.size() > runs) {
        std::string joined;
        for (const std::string& reference : chains.back()) joined += (joined.empty() ? "" : "; ") + reference;
        return "[" + joined + "]";
    }
    return "nothing";
}

void FormsWindowTest::leaveView()
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    render();
}

void FormsWindowTest::screenshot(const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    render();
    window().grab().save(folder + "/" + name + ".png");
}

QColor FormsWindowTest::colorAt(const QImage& frame, const QPointF& position)
{
    const double ratio = frame.devicePixelRatio();
    const int cx = static_cast<int>(position.x() * ratio);
    const int cy = static_cast<int>(position.y() * ratio);
    double r = 0.0, g = 0.0, b = 0.0;
    int n = 0;
    for (int y = cy - 2; y <= cy + 2; ++y) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            if (!frame.valid(x, y)) continue;
            const QColor c = frame.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++n;
        }
    }
    return n == 0 ? QColor() : QColor::fromRgbF(r / n, g / n, b / n);
}

ReferencePicker::Filter filterOf(std::initializer_list<const char*> switches)
{
    ReferencePicker::Filter filter;
    const std::map<std::string, bool ReferencePicker::Filter::*> members{
        {"originPlanes", &ReferencePicker::Filter::originPlanes},
        {"axes", &ReferencePicker::Filter::axes},
        {"origin", &ReferencePicker::Filter::origin},
        {"planes", &ReferencePicker::Filter::planes},
        {"faces", &ReferencePicker::Filter::faces},
        {"planarFacesOnly", &ReferencePicker::Filter::planarFacesOnly},
        {"edges", &ReferencePicker::Filter::edges},
        {"vertices", &ReferencePicker::Filter::vertices},
        {"bodies", &ReferencePicker::Filter::bodies},
        {"sketches", &ReferencePicker::Filter::sketches},
        {"sketchCurves", &ReferencePicker::Filter::sketchCurves},
        {"sketchPoints", &ReferencePicker::Filter::sketchPoints},
        {"regions", &ReferencePicker::Filter::regions},
        {"markers", &ReferencePicker::Filter::markers},
        {"scanTriangles", &ReferencePicker::Filter::scanTriangles},
        {"chains", &ReferencePicker::Filter::chains},
    };
    for (const char* name : switches) {
        const auto found = members.find(name);
        EXPECT_NE(found, members.end()) << name;
        if (found != members.end()) filter.*(found->second) = true;
    }
    return filter;
}

bool turnedAmber(const QColor& before, const QColor& after)
{
    return (after.redF() - after.blueF()) - (before.redF() - before.blueF()) > 0.15;
}

}  // namespace cad::ui::test
