// Tests of the main window's document session on a real display: the modified state and the title,
// the unsaved-changes question, opening and saving project files, recent files, and the window's
// MCP host operations.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/main_window_mcp_host.h"
#include "core/base/json.h"
#include "core/commands/command_record.h"
#include "tests/shell/socket_line.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

const QString kGuard =
    "The open document has unsaved changes. Save it first (save_project), or ask the user to save or discard "
    "them.";

/// What a question box showed and which button the test pressed.
struct Question {
    QString title;
    QString text;
    bool asked = false;
};

/// Answers the next modal message box with `button`, recording what it asked.
std::shared_ptr<Question> answerNextQuestion(QMessageBox::StandardButton button)
{
    auto question = std::make_shared<Question>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, question, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        question->title = box->windowTitle();
        question->text = box->text();
        question->asked = true;
        timer->stop();
        timer->deleteLater();
        box->button(button)->click();
    });
    timer->start();
    return question;
}

class MainWindowSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KESTRAVACAD_MCP", "0");
        ASSERT_TRUE(folder_.isValid());
        QSettings().remove("recentFiles");
        window_ = std::make_unique<MainWindow>();
        host_ = std::make_unique<MainWindowMcpHost>(*window_);
        window_->resize(640, 480);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        host_.reset();
        window_.reset();
        QApplication::processEvents();
    }

    MainWindow& window() { return *window_; }
    MainWindowMcpHost& host() { return *host_; }
    QString file(const QString& name) const { return folder_.filePath(name); }
    QString folderPath() const { return folder_.path(); }

    /// Runs one command on the window's stack and expects it to succeed.
    void edit(const char* plane = "XY")
    {
        CommandRecord record("create_sketch");
        record.set("plane", std::string(plane));
        ASSERT_TRUE(window().commandStack().run(record).ok);
    }
    /// A body and its sketch, in one step each.
    void model()
    {
        edit();
        CommandRecord rectangle("add_rectangle");
        rectangle.set("sketch", std::string("Sketch1"))
            .set("x1", 0.0)
            .set("y1", 0.0)
            .set("x2", 40.0)
            .set("y2", 20.0);
        ASSERT_TRUE(window().commandStack().run(rectangle).ok);
        CommandRecord extrude("extrude");
        extrude.set("sketch", std::string("Sketch1")).set("distance", 10.0);
        ASSERT_TRUE(window().commandStack().run(extrude).ok);
    }
    static QStringList recentFiles() { return QSettings().value("recentFiles").toStringList(); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MainWindowMcpHost> host_;
};

TEST_F(MainWindowSession, TitleAndModifiedStateFollowTheHistoryAndTheSavedStep)
{
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — Untitled");
    EXPECT_FALSE(window().isModified());
    edit();
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — Untitled •");
    window().commandStack().undo();
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — Untitled") << "undone back to the start";

    edit();
    ASSERT_EQ(window().writeProject(file("part.ksd")), "");
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — part");
    edit("XZ");
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — part •");
    window().commandStack().undo();
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — part") << "undone back to the saved step";
    window().commandStack().undo();
    EXPECT_TRUE(window().isModified()) << "undone past the saved step";
    window().commandStack().redo();
    EXPECT_FALSE(window().isModified());
    window().commandStack().redo();
    EXPECT_TRUE(window().isModified()) << "redone beyond the saved step";
}

TEST_F(MainWindowSession, UnsavedChangesQuestionNamesTheDocumentAndItsAnswersDecide)
{
    EXPECT_TRUE(window().maybeSave()) << "nothing to ask about";
    edit();
    auto cancelled = answerNextQuestion(QMessageBox::Cancel);
    EXPECT_FALSE(window().maybeSave());
    ASSERT_TRUE(cancelled->asked);
    EXPECT_EQ(cancelled->title, "Unsaved changes");
    EXPECT_EQ(cancelled->text, "Save changes to Untitled?");
    EXPECT_TRUE(window().isModified());

    auto discarded = answerNextQuestion(QMessageBox::Discard);
    EXPECT_TRUE(window().maybeSave());
    EXPECT_TRUE(discarded->asked);
    EXPECT_TRUE(window().isModified()) << "the caller discards, not the question";

    // A saved document is named by its file name; Save writes over it without a dialog.
    ASSERT_EQ(window().writeProject(file("bracket.ksd")), "");
    edit("XZ");
    auto saved = answerNextQuestion(QMessageBox::Save);
    EXPECT_TRUE(window().maybeSave());
    EXPECT_EQ(saved->text, "Save changes to bracket.ksd?");
    EXPECT_FALSE(window().isModified());
}

TEST_F(MainWindowSession, SaveAndOpenRoundTripTheDocumentAndClearTheHistory)
{
    model();
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(window().document());
    ASSERT_EQ(window().writeProject(file("plate.ksd")), "");
    EXPECT_EQ(window().currentPath(), file("plate.ksd"));
    EXPECT_EQ(recentFiles().value(0), QDir::toNativeSeparators(file("plate.ksd")));

    window().newDocument();
    EXPECT_TRUE(window().document().objects().empty());
    EXPECT_TRUE(window().currentPath().isEmpty());
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — Untitled");
    EXPECT_EQ(window().commandStack().undoSteps().size(), 0u);

    ASSERT_EQ(window().openDocument(file("plate.ksd")), "");
    EXPECT_TRUE(cad::test::sameState(before, cad::test::takeSnapshot(window().document())));
    EXPECT_EQ(window().commandStack().undoSteps().size(), 0u);
    EXPECT_FALSE(window().isModified());
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — plate");
    EXPECT_EQ(window().document().projectPath(), file("plate.ksd").toStdString());
    const ObjectId body = window().document().findByNameExact("Body1")->id();
    EXPECT_FALSE(window().presenter()->bodyPresentation(body).IsNull()) << "the opened body is shown";
}

TEST_F(MainWindowSession, ANewOrOpenedDocumentClosesTheFormOpenOnTheOldOne)
{
    model();
    ASSERT_EQ(window().writeProject(file("plate.ksd")), "");
    window().openFeatureForm("Revolve", "");
    ASSERT_TRUE(window().isFormOpen());
    window().newDocument();
    EXPECT_FALSE(window().isFormOpen()) << "new document";

    window().openFeatureForm("Revolve", "");
    ASSERT_TRUE(window().isFormOpen());
    ASSERT_EQ(window().openDocument(file("plate.ksd")), "");
    EXPECT_FALSE(window().isFormOpen()) << "opened project";
    // Nothing of the old form reaches the opened document.
    window().acceptForm();
    EXPECT_EQ(window().commandStack().undoSteps().size(), 0u);
}

TEST_F(MainWindowSession, FailedOpenAndSaveChangeNothing)
{
    model();
    ASSERT_EQ(window().writeProject(file("kept.ksd")), "");
    edit("XZ");
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(window().document());
    const std::size_t steps = window().commandStack().undoSteps().size();
    {
        std::ofstream(file("broken.ksd").toStdString()) << "not a zip archive";
    }
    struct Case {
        const char* what;
        QString path;
    };
    for (const Case& c : {Case{"missing file", file("absent.ksd")},
                          Case{"not an archive", file("broken.ksd")}, Case{"a folder", folderPath()}}) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(window().openDocument(c.path), "");
        EXPECT_TRUE(cad::test::untouched(before, cad::test::takeSnapshot(window().document())));
        EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
        EXPECT_EQ(window().currentPath(), file("kept.ksd"));
        EXPECT_EQ(window().windowTitle(), "KestravaCAD — kept •");
    }
    EXPECT_NE(window().writeProject(file("no-such-folder/other.ksd")), "");
    EXPECT_EQ(window().currentPath(), file("kept.ksd"));
    EXPECT_TRUE(window().isModified());
    EXPECT_EQ(window().windowTitle(), "KestravaCAD — kept •");
    EXPECT_EQ(recentFiles().value(0), QDir::toNativeSeparators(file("kept.ksd")));
}

TEST_F(MainWindowSession, RecentFilesKeepTenNewestFirstWithoutRepeats)
{
    for (int i = 1; i <= 11; ++i) {
        MainWindow::addRecentFile(file(QString("f%1.ksd").arg(i)));
    }
    QStringList recent = recentFiles();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), file("f11.ksd"));
    EXPECT_EQ(recent.last(), file("f2.ksd")) << "the oldest is gone";

    MainWindow::addRecentFile(file("f5.ksd"));
    recent = recentFiles();
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), file("f5.ksd"));
    EXPECT_EQ(recent.count(file("f5.ksd")), 1);
    // File names on this system differ by letter case: both stay.
    MainWindow::addRecentFile(file("F5.ksd"));
    EXPECT_EQ(recentFiles().mid(0, 2), QStringList({file("F5.ksd"), file("f5.ksd")}));
}

TEST_F(MainWindowSession, HostGuardsNewAndOpenUntilSavedOrUndone)
{
    EXPECT_TRUE(host().newDocument().ok()) << "a new window asks nothing";
    model();
    ASSERT_TRUE(host().saveDocument(file("guarded").toStdString()).ok());
    edit("XZ");
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(window().document());
    for (const Result<void>& refused :
         {host().newDocument(), host().openDocument(file("guarded.ksd").toStdString())}) {
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(QString::fromStdString(refused.error()), kGuard);
    }
    EXPECT_TRUE(cad::test::untouched(before, cad::test::takeSnapshot(window().document())));
    window().commandStack().undo();
    EXPECT_TRUE(host().openDocument(file("guarded.ksd").toStdString()).ok());
    EXPECT_TRUE(host().newDocument().ok());
}

TEST_F(MainWindowSession, HostSaveNeedsAPathAndAddsTheSuffix)
{
    const Result<void> unnamed = host().saveDocument("");
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error(), "The document has never been saved: give a path.");
    EXPECT_EQ(host().documentPath(), "");

    struct Case {
        QString given;
        QString written;
    };
    edit();
    for (const Case& c :
         {Case{"plain", "plain.ksd"}, Case{"CAPS.KSD", "CAPS.KSD"}, Case{"model.step", "model.step.ksd"}}) {
        SCOPED_TRACE(c.given.toStdString());
        ASSERT_TRUE(host().saveDocument(file(c.given).toStdString()).ok());
        EXPECT_TRUE(QFileInfo::exists(file(c.written)));
        EXPECT_EQ(host().documentPath(), file(c.written).toStdString());
        EXPECT_EQ(recentFiles().value(0), file(c.written));
        EXPECT_FALSE(window().isModified());
    }
    // An empty path saves over the current file.
    edit("XZ");
    const auto stamp = QFileInfo(file("model.step.ksd")).size();
    ASSERT_TRUE(host().saveDocument("").ok());
    EXPECT_FALSE(window().isModified());
    EXPECT_NE(QFileInfo(file("model.step.ksd")).size(), stamp);
}

// A window whose view has never been on screen has no view to turn or capture: set_view and
// screenshot say so, and the window and its view take no harm.
TEST_F(MainWindowSession, HostViewWithoutAViewOnScreenAnswersCleanly)
{
    MainWindow hidden;
    MainWindowMcpHost hiddenHost(hidden);
    ASSERT_FALSE(hidden.viewport()->isBound());
    for (const char* name : {"top", "front", "right", "iso", "fit"}) {
        const Result<void> refused = hiddenHost.setView(name);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(),
                  "The 3D view isn't on screen yet, so it can't be turned; show the window first.");
    }
    EXPECT_EQ(hiddenHost.setView("Top").error(),
              "Unknown view 'Top'. Expected top, front, right, iso or fit.");
    EXPECT_FALSE(hiddenHost.screenshot().has_value());
    // Once shown, the same window turns its view.
    hidden.resize(320, 240);
    hidden.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidden.viewport()->isBound(); }, cad::test::kStateWaitMs));
    EXPECT_TRUE(hiddenHost.setView("top").ok());
}

TEST_F(MainWindowSession, HostViewNamesAreExact)
{
    model();
    for (const char* name : {"top", "front", "right", "iso", "fit"}) {
        EXPECT_TRUE(host().setView(name).ok()) << name;
    }
    for (const char* name : {"Top", "FIT", "", "bottom", "top "}) {
        const Result<void> refused = host().setView(name);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(),
                  std::string("Unknown view '") + name + "'. Expected top, front, right, iso or fit.");
    }
    const std::optional<std::string> png = host().screenshot();
    ASSERT_TRUE(png.has_value());
    const QImage picture = QImage::fromData(QByteArray::fromStdString(*png), "PNG");
    EXPECT_EQ(picture.size(), window().viewport()->size() * window().viewport()->devicePixelRatio());
}

/// A raw socket client on a thread of its own: sends one line and keeps the first reply line.
class LineClient {
public:
    LineClient(const std::string& path, std::string line) : reply_(cad::test::sendLine(path, std::move(line)))
    {
    }
    bool answered(std::chrono::milliseconds within = std::chrono::milliseconds(0))
    {
        return reply_.wait_for(within) == std::future_status::ready;
    }
    std::string reply() { return reply_.get(); }

private:
    std::future<std::string> reply_;
};

TEST(MainWindowBridge, WhileAModalDialogIsOpenToolCallsAreRefusedAtOnceAndTheRestAnswers)
{
    QTemporaryDir folder;
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    MainWindow window;
    ASSERT_NE(window.mcpBridge(), nullptr);
    ASSERT_TRUE(window.mcpBridge()->serving());
    window.show();
    const std::string socket = folder.filePath("s").toStdString();
    const std::string createSketch =
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"create_sketch",)"
        R"("arguments":{"plane":"XY"}}})"
        "\n";

    QMessageBox question(QMessageBox::Question, "Unsaved changes", "Save changes to Untitled?",
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window);
    std::vector<std::unique_ptr<LineClient>> clients;
    QElapsedTimer asked;
    bool refusedWhileOpen = false;
    bool gaveUp = false;
    // Once the question is open: three requests; the question is answered once all have replies
    // (or, as a guard, when the test gives up on them).
    QTimer::singleShot(0, &question, [&] {
        asked.start();
        clients.push_back(std::make_unique<LineClient>(socket, createSketch));
        clients.push_back(std::make_unique<LineClient>(
            socket, R"({"jsonrpc":"2.0","id":8,"method":"initialize","params":{}})"
                    "\n"));
        clients.push_back(std::make_unique<LineClient>(socket,
                                                       R"({"jsonrpc":"2.0","id":9,"method":"tools/list"})"
                                                       "\n"));
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &question, [&] {
        if (clients.size() == 3 && clients[0]->answered()) {
            refusedWhileOpen = true;
        }
        if (clients.size() == 3 && clients[0]->answered() && clients[1]->answered() &&
            clients[2]->answered()) {
            question.done(QMessageBox::Cancel);
        }
        if (asked.isValid() && asked.elapsed() > cad::test::kStateWaitMs) {
            gaveUp = true;
            question.done(QMessageBox::Cancel);
        }
    });
    poll.start(10);
    question.exec();
    poll.stop();
    ASSERT_EQ(clients.size(), 3u);
    ASSERT_TRUE(clients[0]->answered() && clients[1]->answered() && clients[2]->answered());
    // At once: while the question was still open, which it stayed until every request had its reply.
    EXPECT_TRUE(refusedWhileOpen) << "the refusal waited for the question to be answered";
    EXPECT_FALSE(gaveUp) << "the requests had no replies while the question was open";
    const Json refused = Json::parse(clients[0]->reply());
    EXPECT_EQ(refused["result"]["isError"], true);
    EXPECT_EQ(
        refused["result"]["content"][0]["text"],
        "KestravaCAD can't run tools now: the dialog \u201cUnsaved changes\u201d is open in its window and "
        "waits for the user. Ask the user to answer it there, then call again.");
    EXPECT_TRUE(window.document().objects().empty());
    EXPECT_EQ(Json::parse(clients[1]->reply())["result"]["serverInfo"]["name"], "kestravacad");
    EXPECT_FALSE(Json::parse(clients[2]->reply())["result"]["tools"].empty());

    // With the question answered the same call works.
    LineClient again(socket, createSketch);
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.answered(); }, cad::test::kStateWaitMs));
    EXPECT_NE(again.reply().find("Created Sketch1."), std::string::npos);
    EXPECT_NE(window.document().findByNameExact("Sketch1"), nullptr);
    qputenv("KESTRAVACAD_MCP", "0");
}

TEST(MainWindowBridge, AnOpenedProjectIsAnsweredBeforeTheViewDrawsItAndDrawnBeforeAnythingElseRuns)
{
    QTemporaryDir folder;
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    MainWindow window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, cad::test::kStateWaitMs));
    CommandRecord box("create_box");
    box.set("width", 30.0).set("depth", 20.0).set("height", 10.0);
    ASSERT_TRUE(window.commandStack().run(box).ok);
    const QString path = folder.filePath("box.ksd");
    ASSERT_EQ(window.writeProject(path), "");

    // Opened from the window: the picture the view shows of it.
    window.newDocument();
    ASSERT_EQ(window.openDocument(path), "");
    const QImage openedHere = window.viewport()->grabFramebuffer();
    window.newDocument();
    ASSERT_EQ(window.document().findByNameExact("Box1"), nullptr);

    // Opened by a client: the first time the view presents the box, the client has its reply.
    std::unique_ptr<LineClient> open;
    int presented = 0;
    bool answeredFirst = false;
    window.presenter()->setUpdateProbe([&](std::string_view operation, const DocumentObject& object) {
        if (operation == "objectAdded" && object.name() == "Box1" && open != nullptr && presented++ == 0) {
            answeredFirst = open->answered(std::chrono::seconds(30));
        }
    });
    open = std::make_unique<LineClient>(
        folder.filePath("s").toStdString(),
        R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"open_project","arguments":{"path":")" +
            path.toStdString() + R"("}}})" + "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->answered(); }, 60000));
    // Nothing of the test ran between the reply and the view's work: the turn that replied drew too.
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(answeredFirst) << "the reply waited for the view";
    window.presenter()->setUpdateProbe({});
    const Json reply = Json::parse(open->reply());
    EXPECT_EQ(reply["result"]["isError"], false);
    EXPECT_EQ(reply["result"]["content"][0]["text"],
              "Opened " + QDir::toNativeSeparators(path).toStdString() + ".");
    const DocumentObject* opened = window.document().findByNameExact("Box1");
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(window.presenter()->bodyPresentation(opened->id()).IsNull());
    EXPECT_FALSE(window.presenter()->held());
    EXPECT_TRUE(window.commandStack().undoSteps().empty());
    EXPECT_EQ(window.windowTitle(), "KestravaCAD \u2014 box");
    const QImage openedByClient = window.viewport()->grabFramebuffer();
    EXPECT_TRUE(openedByClient == openedHere) << "the view shows the project as an open in the window does";
    if (const QString shots = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        openedByClient.save(shots + "/bridge_opened_by_client.png");
    }
    qputenv("KESTRAVACAD_MCP", "0");
}

}  // namespace
}  // namespace cad::ui
