// The real window on a virtual X display for the sketching tests: one window per suite serving
// MCP on its own socket, a client's calls, real X input through xdotool, sketch points mapped to
// the screen, the command log's calls and screenshots on request.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <AIS_AnimationCamera.hxx>
#include <Graphic3d_Camera.hxx>

#include "app/chrome/command_log.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/tool_strip.h"
#include "app/mcp/mcp_bridge.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/sketch_session.h"
#include "core/base/json.h"
#include "core/commands/command_stack.h"
#include "core/document/sketch_object.h"
#include "tests/rendering/support/x_input.h"
#include "tests/shell/socket_line.h"
#include "tests/shell/text_list_printing.h"
#include "tests/support/program_folder.h"
#include "tests/support/state_wait.h"

namespace cad::ui {

/// The command log's calls, one a line, for a failure's message.
inline std::string shown(const QStringList& calls)
{
    return "\n  " + calls.join("\n  ").toStdString();
}

/// A command argument as a client writes it.
inline Json argumentJson(const CommandValue& value)
{
    return std::visit([](const auto& held) { return Json(held); }, value);
}

/// The records as a client of the MCP test host sends them on its standard input, then
/// get_sketch of `sketch`, then the records `after`: the host's answer to get_sketch (empty when it
/// gave none).
inline std::string replayedSketch(const std::vector<CommandRecord>& records, const std::string& sketch,
                                  const std::vector<CommandRecord>& after = {})
{
    std::string input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"
                        "\n";
    int id = 1;
    const auto send = [&](const CommandRecord& record) {
        Json arguments = Json::object();
        for (const CommandRecord::Argument& argument : record.arguments) {
            arguments[argument.first] = argumentJson(argument.second);
        }
        input += Json{{"jsonrpc", "2.0"},
                      {"id", ++id},
                      {"method", "tools/call"},
                      {"params", {{"name", record.name}, {"arguments", arguments}}}}
                     .dump() +
                 "\n";
    };
    for (const CommandRecord& record : records) {
        send(record);
    }
    send(CommandRecord("get_sketch").set("sketch", sketch));
    const int sketchId = id;
    for (const CommandRecord& record : after) {
        send(record);
    }
    QProcess server;
    server.start(QString::fromStdString(cad::test::besideProgram(KCAD_STDIO_SERVER)), QStringList{});
    EXPECT_TRUE(server.waitForStarted(cad::test::kStateWaitMs));
    server.write(QByteArray::fromStdString(input));
    server.closeWriteChannel();
    EXPECT_TRUE(server.waitForFinished(60000));
    std::string answer;
    for (const QByteArray& line : server.readAllStandardOutput().split('\n')) {
        const Json reply = Json::parse(line.toStdString(), nullptr, false);
        if (!reply.is_object()) {
            continue;
        }
        EXPECT_FALSE(reply.contains("result") && reply["result"].value("isError", false)) << reply.dump();
        if (reply.value("id", 0) == sketchId) {
            answer = reply["result"]["content"][0].value("text", "");
        }
    }
    return answer;
}

/// One window for the whole suite, serving MCP on a socket of its own.
class SketchWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        applyTheme(*qApp);
        folder_ = new QTemporaryDir();
        qunsetenv("KESTRAVACAD_MCP");
        qputenv("KESTRAVACAD_MCP_PIPE", socket().toUtf8());
        window_ = new MainWindow();
        window_->resize(1100, 760);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_, cad::test::kStateWaitMs));
        window_->activateWindow();
        (void)QTest::qWaitForWindowActive(window_);
        window_->viewport()->grabFramebuffer();
    }

    static void TearDownTestSuite()
    {
        delete window_;
        window_ = nullptr;
        delete folder_;
        qputenv("KESTRAVACAD_MCP", "0");
    }

    /// Each case starts with no sketch edited, a new document in millimetres and the log's
    /// position taken.
    void SetUp() override
    {
        ASSERT_NE(window_, nullptr);
        session().stop();
        window_->newDocument();
        QApplication::processEvents();
        logStart_ = logLines().size();
    }

    static QString socket() { return folder_->filePath("s"); }
    MainWindow& window() { return *window_; }
    SketchSession& session() { return *window_->sketchSession(); }
    rendering::Viewport& view() { return *window_->viewport(); }

    /// A tools/call as a client sends it; the result's text, with isError checked.
    std::string call(const std::string& tool, const Json& arguments, bool expectError = false)
    {
        const Json request = {{"jsonrpc", "2.0"},
                              {"id", ++request_},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", arguments}}}};
        std::future<std::string> answer = cad::test::sendLine(socket().toStdString(), request.dump() + "\n");
        const bool answered = QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
        EXPECT_TRUE(answered) << tool;
        if (!answered) {
            return {};
        }
        const Json line = Json::parse(answer.get(), nullptr, false);
        EXPECT_TRUE(line.contains("result")) << line.dump();
        QApplication::processEvents();
        if (!line.contains("result")) {
            return {};
        }
        EXPECT_EQ(line["result"].value("isError", false), expectError) << tool << ": " << line.dump();
        return line["result"]["content"][0].value("text", "");
    }

    /// Runs xdotool with the arguments and waits until the window has received the input.
    void xdotool(const QStringList& arguments)
    {
        const QString failed = cad::test::runXdotool(arguments);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    /// Moves the pointer to a screen point; the window has handled the move when it returns.
    void pointerTo(const QPoint& at)
    {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
    }
    /// A real double-click where the pointer is: its two clicks a fifth of the double-click
    /// interval apart.
    void doubleClickHere()
    {
        xdotool({"click", "--repeat", "2", "--delay",
                 QString::number(QApplication::doubleClickInterval() / 5), "1"});
    }

    /// Where the sketch point (mm, on XY) is on the screen.
    QPoint screenAt(double x, double y)
    {
        const QPointF local = view().projectToWidget(gp_Pnt(x, y, 0.0));
        return view().mapToGlobal(
            QPoint(static_cast<int>(std::lround(local.x())), static_cast<int>(std::lround(local.y()))));
    }
    void moveTo(double x, double y) { pointerTo(screenAt(x, y)); }
    /// A click at the sketch point, coming from 3 px to its right, apart from the last so that no
    /// two make a double-click; the window has handled the move before the button goes down.
    void clickAt(double x, double y)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        const QPoint at = screenAt(x, y);
        pointerTo(at + QPoint(3, 0));
        pointerTo(at);
        xdotool({"click", "1"});
    }
    void keys(const QStringList& names)
    {
        QStringList arguments{"key", "--delay", "40"};
        arguments += names;
        xdotool(arguments);
    }

    QStringList logLines() { return window().commandLog()->toPlainText().split('\n'); }
    /// The calls the log shows since the case began (or since `from`), without their mark.
    QStringList loggedCalls(qsizetype from = -1)
    {
        QStringList calls;
        const QStringList lines = logLines();
        for (qsizetype i = from < 0 ? logStart_ : from; i < lines.size(); ++i) {
            if (lines[i].startsWith("> ")) {
                calls << lines[i].mid(2);
            }
        }
        return calls;
    }

    /// A sketch on XY being edited, looked at straight, opened from its browser row with a real
    /// double-click.
    void openSketchFromRow()
    {
        call("create_sketch", {{"plane", "XY"}});
        const DocumentObject* sketch = window().document().objectNamed("Sketch1");
        ASSERT_NE(sketch, nullptr);
        QTreeWidgetItem* row = window().browser()->rowOf(sketch->id());
        ASSERT_NE(row, nullptr);
        window().browser()->scrollToItem(row);
        const QRect rect = window().browser()->visualItemRect(row);
        const QPoint at =
            window().browser()->viewport()->mapToGlobal(QPoint(rect.left() + 30, rect.center().y()));
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        pointerTo(at);
        doubleClickHere();
        ASSERT_TRUE(QTest::qWaitFor([&] { return session().isActive(); }, cad::test::kStateWaitMs))
            << "the double-click opens it";
        settleCamera();
    }

    /// Waits until the camera's turn to the sketch plane has ended; frames move it on.
    void settleCamera()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                view().grabFramebuffer();
                return view().ViewAnimation()->IsStopped();
            },
            cad::test::kStateWaitMs))
            << "the camera's turn did not end";
        view().grabFramebuffer();
    }

    QString hud() { return view().findChild<QLabel*>("hud", Qt::FindDirectChildrenOnly)->text(); }
    QString bannerText()
    {
        QTextDocument text;
        text.setHtml(view().findChild<QLabel*>("modeBanner", Qt::FindDirectChildrenOnly)->text());
        return text.toPlainText().replace(QChar(0x00a0), ' ');
    }
    bool bannerShown()
    {
        return view().findChild<QLabel*>("modeBanner", Qt::FindDirectChildrenOnly)->isVisible();
    }
    bool stripShown() { return window().topBar()->findChild<QWidget*>("sketchTools")->isVisible(); }
    bool finishShown() { return window().topBar()->findChild<QToolButton*>("finishSketch")->isVisible(); }

    void screenshot(const char* name)
    {
        const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            view().grabFramebuffer();
            window().grab().save(folder + "/" + name + ".png");
        }
    }

    static inline MainWindow* window_ = nullptr;
    static inline QTemporaryDir* folder_ = nullptr;
    static inline int request_ = 0;
    qsizetype logStart_ = 0;
};

}  // namespace cad::ui
