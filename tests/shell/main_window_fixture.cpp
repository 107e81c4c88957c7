// The main window's GUI test fixture.
#include "tests/shell/main_window_fixture.h"

#include <chrono>
#include <future>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/chrome/sidebar.h"
#include "app/mcp/mcp_bridge.h"
#include "app/shell/theme.h"
#include "tests/shell/socket_line.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {

std::shared_ptr<Shown> answerNextBox(const QString& buttonText, const char* name,
                                     std::function<void()> whileOpen, std::function<void()> afterPress)
{
    auto shown = std::make_shared<Shown>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Another answerer's box: wait for ours.
        QPushButton* pressed = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == buttonText) {
                pressed = qobject_cast<QPushButton*>(button);
            }
        }
        if (pressed == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->format = box->textFormat();
        shown->shown = true;
        for (QAbstractButton* button : box->buttons()) {
            shown->buttons.append(button->text());
        }
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            box->grab().save(folder + "/" + name + ".png");
        }
        if (whileOpen) {
            whileOpen();
        }
        pressed->click();
        if (afterPress) {
            afterPress();
        }
    });
    timer->start();
    return shown;
}

void MainWindowTest::SetUpTestSuite()
{
    applyTheme(*qApp);
}

void MainWindowTest::SetUp()
{
    if (serveMcp_) {
        qunsetenv("KESTRAVACAD_MCP");
        qputenv("KESTRAVACAD_MCP_PIPE", socketFolder_.filePath("s").toUtf8());
    } else {
        qputenv("KESTRAVACAD_MCP", "0");
    }
    window_ = std::make_unique<MainWindow>();
    if (serveMcp_) {
        ASSERT_NE(window_->mcpBridge(), nullptr);
        ASSERT_TRUE(window_->mcpBridge()->serving());
    }
    window_->resize(1000, 700);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), cad::test::kStateWaitMs));
    render();
}

void MainWindowTest::TearDown()
{
    window_.reset();
    qputenv("KESTRAVACAD_MCP", "0");
    QApplication::processEvents();
}

ToolReply MainWindowTest::callTool(const std::string& tool, const Json& arguments)
{
    const Json request = {{"jsonrpc", "2.0"},
                          {"id", nextRequest_++},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", arguments}}}};
    std::future<std::string> answer =
        cad::test::sendLine(socketFolder_.filePath("s").toStdString(), request.dump() + "\n");
    const bool answered = QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    EXPECT_TRUE(answered) << tool << " got no answer";
    ToolReply reply;
    if (!answered) {
        return reply;
    }
    const Json line = Json::parse(answer.get(), nullptr, false);
    if (!line.is_object() || !line.contains("result")) {
        ADD_FAILURE() << tool << ": " << line.dump();
        return reply;
    }
    const Json& result = line["result"];
    reply.isError = result.value("isError", false);
    if (result.contains("content") && !result["content"].empty()) {
        reply.text = result["content"][0].value("text", "");
    }
    // The window's reactions to the command (the history's rebuild among them) have run.
    QApplication::processEvents();
    return reply;
}

QLabel* MainWindowTest::label(const char* objectName)
{
    auto* found = view().findChild<QLabel*>(objectName, Qt::FindDirectChildrenOnly);
    EXPECT_NE(found, nullptr) << objectName;
    return found;
}

void MainWindowTest::run(const CommandRecord& record)
{
    const CommandResult result = window().commandStack().run(record);
    ASSERT_TRUE(result.ok) << record.name << ": " << result.message;
}

QImage MainWindowTest::render()
{
    return view().grabFramebuffer();
}

void MainWindowTest::resizeView(const QSize& size)
{
    // The top bar runs across the window above the view, the sidebar along its left.
    window().resize(size + QSize(window().sidebar()->width(), window().topBar()->height()));
    QApplication::processEvents();
    ASSERT_EQ(view().size(), size) << "the view fills the window beside the sidebar";
}

void MainWindowTest::fit()
{
    render();
    view().fitAll();
    render();
}

void MainWindowTest::click(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    // A real click waits behind what the window has posted; the test's click is delivered at
    // once, so those events run first.
    QApplication::processEvents();
    QTest::mouseClick(&view(), Qt::LeftButton, modifiers, position.toPoint());
    render();
    QApplication::processEvents();
}

void MainWindowTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QApplication::activeWindow() != window_.get()) {
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) {
            QApplication::setActiveWindow(window_.get());
        }
    }
    ASSERT_EQ(QApplication::activeWindow(), window_.get()) << "shortcuts need the active window";
    QTest::keyClick(&view(), key, modifiers);
    render();
    QApplication::processEvents();
}

QAction* MainWindowTest::action(const QString& text, int index)
{
    for (QAction* candidate : window().actions()) {
        if (candidate->text() == text && index-- == 0) {
            return candidate;
        }
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

void MainWindowTest::screenshot(const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window().grab().save(folder + "/" + name + ".png");
    }
}

}  // namespace cad::ui::test
