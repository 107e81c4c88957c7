// Tests of the main window's reactions on a real display: files dropped on the view (QDropEvents
// through the window's event filter), the reaction to command events (failure toasts, the unit,
// the sketch that went away, the hooks in their order), the hover tooltip, the preferences, and
// the toasts after opening a project.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

#include "core/document/feature_object.h"
#include "core/features/deadline.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using MainWindowReactions = MainWindowTest;
using cad::test::DocumentSnapshot;
using cad::test::takeSnapshot;
using cad::test::untouched;

CommandRecord box(double x = 0.0)
{
    return CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0).set("x", x);
}

class MainWindowDrops : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        project_ = folder_.filePath("p.ksd");
        run(box());
        ASSERT_TRUE(window().writeProject(project_).isEmpty());
        window().newDocument();
    }
    /// Sends a drag entering the view with `urls`; true when the view takes it.
    bool dragEnter(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &enter);
        return enter.isAccepted();
    }
    /// Sends a drop of `urls` on the view; true when the view takes it. Qt hands a drop only to the
    /// widget that took the drag's entry: a test of a refused drop makes one take it first.
    bool drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent dropped(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &dropped);
        return dropped.isAccepted();
    }
    QString file(const char* name)
    {
        const QString path = folder_.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("solid x\nendsolid x\n");
        return path;
    }

    QTemporaryDir folder_;
    QString project_;
};

TEST_F(MainWindowDrops, OneProjectOpensOnTheNextTurnOfTheEventLoop)
{
    const QList<QUrl> urls{QUrl::fromLocalFile(project_)};
    EXPECT_TRUE(dragEnter(urls));
    EXPECT_TRUE(drop(urls));
    EXPECT_TRUE(window().currentPath().isEmpty()) << "not while the drop is handled";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().currentPath() == project_; }, cad::test::kStateWaitMs));
    EXPECT_EQ(window().document().objects().size(), 1u);
}

// A project dropped while a command runs (the kernel busy, the window painting from its polls)
// opens once the command has ended, never in the middle of it; so does one whose drop came just
// before the command and whose opening turn would fall inside it.
TEST_F(MainWindowDrops, AProjectDroppedDuringACommandOpensAfterIt)
{
    const QList<QUrl> urls{QUrl::fromLocalFile(project_)};
    for (const bool dropFirst : {false, true}) {
        SCOPED_TRACE(dropFirst ? "dropped just before" : "dropped during");
        window().newDocument();
        if (dropFirst) {
            EXPECT_TRUE(dragEnter(urls));
            EXPECT_TRUE(drop(urls));
        }
        bool dropTaken = false;
        bool dropSeen = false;
        bool openedInside = false;
        int turnsAfterDrop = 0;
        window().runResponsive([&] {
            run(box(30.0));
            if (!dropFirst) {
                QTimer::singleShot(0, &window(), [&] {
                    dropSeen = true;
                    dropTaken = dragEnter(urls) && drop(urls);
                });
            }
            // The command polls for 600 ms, and for as long as the drop takes to come and three
            // turns of the event loop after it (a zero-time call at each counts them), so that the
            // opening turn would fall inside. The guard ends it if the drop never comes.
            geometry::Deadline deadline(std::chrono::milliseconds(600));
            geometry::Deadline guard{std::chrono::milliseconds(cad::test::kStateWaitMs)};
            QTimer turns;
            turns.setInterval(0);
            QObject::connect(&turns, &QTimer::timeout, [&] { turnsAfterDrop += dropSeen ? 1 : 0; });
            turns.start();
            const auto waiting = [&] { return !dropFirst && turnsAfterDrop < 3 && !guard.UserBreak(); };
            while (!deadline.UserBreak() || waiting()) {
                openedInside = openedInside || !window().currentPath().isEmpty();
                QTest::qSleep(2);
            }
            openedInside = openedInside || !window().currentPath().isEmpty();
            EXPECT_EQ(window().document().objects().size(), 1u) << "the document changed under the command";
        });
        EXPECT_TRUE(dropFirst || dropTaken) << "the view refused the drop during the command";
        EXPECT_TRUE(dropFirst || turnsAfterDrop >= 3) << "the command ended too soon after the drop";
        EXPECT_FALSE(openedInside) << "the project opened inside the command";
        // The box the command made is unsaved: the open asks first, and the test says discard.
        auto question = answerNextBox("Discard", "drop-after-command");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window().currentPath() == project_; }, cad::test::kStateWaitMs));
        EXPECT_TRUE(question->shown);
        EXPECT_EQ(window().document().objects().size(), 1u);
    }
}

TEST_F(MainWindowDrops, OtherDropsChangeNothing)
{
    run(box(30.0));
    const QString step = file("m.step");
    const QString fifo = folder_.filePath("pipe.ksd");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const DocumentSnapshot before = takeSnapshot(window().document());
    // The window imports models itself: taken away here.
    window().hooks().importModel = nullptr;
    struct Case {
        const char* what;
        QList<QUrl> urls;
    };
    const std::vector<Case> cases{
        {"two files", {QUrl::fromLocalFile(project_), QUrl::fromLocalFile(step)}},
        {"a remote address", {QUrl("https://example.org/p.ksd")}},
        {"a STEP model while nothing imports models", {QUrl::fromLocalFile(step)}},
        {"a FIFO named like a project", {QUrl::fromLocalFile(fifo)}},
        {"a file of another kind", {QUrl::fromLocalFile(file("notes.txt"))}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_FALSE(dragEnter(each.urls));
        // Even a drop that arrives after an entry the view took is refused.
        ASSERT_TRUE(dragEnter({QUrl::fromLocalFile(project_)}));
        EXPECT_FALSE(drop(each.urls));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(untouched(before, takeSnapshot(window().document())));
        EXPECT_TRUE(window().currentPath().isEmpty());
        EXPECT_FALSE(QApplication::activeModalWidget()) << "nothing asks";
    }

    // Once models can be imported, a dropped model goes to the import.
    QStringList imported;
    window().hooks().importModel = [&imported](const QString& path) { imported << path; };
    EXPECT_TRUE(dragEnter({QUrl::fromLocalFile(step)}));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(step)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(imported, QStringList{step});
    window().hooks().importModel = nullptr;
}

TEST_F(MainWindowDrops, ADrawingOpensTheImportFormAtThePointOnTheEditedSketch)
{
    const QString drawing = file("outline.dxf");
    struct Opened {
        QString path;
        double x = 0.0;
        double y = 0.0;
        bool hasPoint = false;
    };
    std::vector<Opened> opened;
    window().hooks().openImportForm = [&opened](const QString& path, double x, double y, bool hasPoint) {
        opened.push_back({path, x, y, hasPoint});
    };
    EXPECT_TRUE(dragEnter({QUrl::fromLocalFile(drawing)}));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(drawing)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, cad::test::kStateWaitMs));
    EXPECT_EQ(opened[0].path, drawing);
    EXPECT_FALSE(opened[0].hasPoint) << "no sketch is edited";

    // On a sketch in the XY plane seen from the top, the drop point is where the eye ray
    // through it meets that plane.
    run(CommandRecord("create_sketch").set("plane", std::string("XY")));
    window().hooks().sketchName = [] { return QString("Sketch1"); };
    view().setStandardView(V3d_Zpos);
    render();
    const std::optional<gp_Pnt> expected = view().pointOnPlane(QPointF(200, 200), gp_Ax3());
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(dragEnter({QUrl::fromLocalFile(drawing)}));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(drawing)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, cad::test::kStateWaitMs));
    EXPECT_TRUE(opened[1].hasPoint);
    EXPECT_NEAR(opened[1].x, expected->X(), 1e-6);
    EXPECT_NEAR(opened[1].y, expected->Y(), 1e-6);
    window().hooks() = MainWindowHooks();
}

TEST_F(MainWindowDrops, CancelAtTheUnsavedPromptKeepsTheDocument)
{
    run(box(30.0));
    const DocumentSnapshot before = takeSnapshot(window().document());
    auto shown = answerNextBox("Cancel", "drop_unsaved_prompt");
    EXPECT_TRUE(dragEnter({QUrl::fromLocalFile(project_)}));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(project_)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->shown; }, cad::test::kStateWaitMs));
    QApplication::processEvents();
    EXPECT_EQ(shown->text, "Save changes to Untitled?");
    EXPECT_TRUE(untouched(before, takeSnapshot(window().document())));
    EXPECT_TRUE(window().currentPath().isEmpty());
    EXPECT_TRUE(window().isModified());
}

TEST_F(MainWindowReactions, AFailedCommandToastsItsMessage)
{
    const CommandResult failed = window().commandStack().run(
        CommandRecord("create_box").set("width", -5.0).set("depth", 1.0).set("height", 1.0));
    ASSERT_FALSE(failed.ok);
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(label("toast")->text().toStdString(), failed.message);
    screenshot("failure_toast");
}

TEST_F(MainWindowReactions, UndoAndRedoOfSetUnitsShowTheUnitAgain)
{
    auto* unit = window().topBar()->findChild<QToolButton*>("unitButton");
    ASSERT_NE(unit, nullptr);
    run(CommandRecord("set_units").set("length", std::string("ft")));
    EXPECT_EQ(unit->text(), QString::fromUtf8("ft  \u25be"));
    window().commandStack().undo();
    EXPECT_EQ(unit->text(), QString::fromUtf8("mm  \u25be"));
    window().commandStack().redo();
    EXPECT_EQ(unit->text(), QString::fromUtf8("ft  \u25be"));
}

TEST_F(MainWindowReactions, CommandEventsReachTheHooksInOrder)
{
    QStringList calls;
    window().hooks().appendLogEntry = [&calls](const CommandEvent& event) {
        calls << QString("log %1 %2")
                     .arg(QString::fromStdString(event.record.name))
                     .arg(static_cast<int>(event.kind));
    };
    window().hooks().isMeasuring = [] { return true; };
    window().hooks().clearMeasurePicks = [&calls] {
        calls << "clear picks";
        return true;
    };
    std::vector<units::Length> units;
    window().hooks().setToolUnit = [&units](units::Length unit) { units.push_back(unit); };
    run(box());
    window().commandStack().run(
        CommandRecord("create_box").set("width", -1.0).set("depth", 1.0).set("height", 1.0));
    run(CommandRecord("set_units").set("length", std::string("cm")));
    EXPECT_EQ(calls, (QStringList{"log create_box 0", "clear picks", "log create_box 3", "log set_units 0",
                                  "clear picks"}))
        << "a failure keeps the measure picks";
    EXPECT_EQ(units, std::vector<units::Length>{units::Length::Centimeters});

    // A sketch being edited that a command removed ends its session.
    run(CommandRecord("create_sketch").set("plane", std::string("XY")));
    int stops = 0;
    window().hooks().sketchName = [] { return QString("Sketch1"); };
    window().hooks().stopSketch = [&stops] { ++stops; };
    run(box(40.0));
    EXPECT_EQ(stops, 0);
    run(CommandRecord("delete_object").set("object", std::string("Sketch1")));
    EXPECT_EQ(stops, 1);
    window().hooks() = MainWindowHooks();
}

/// The tooltip label that shows; null when none does (Qt deletes it once hidden).
QWidget* shownToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

TEST_F(MainWindowReactions, HoverTextFollowsTheCursor)
{
    QCursor::setPos(view().mapToGlobal(QPoint(400, 300)));
    // Where Qt puts a tooltip asked for at the cursor itself, to compare with.
    QToolTip::showText(QCursor::pos(), "reference", &view());
    ASSERT_NE(shownToolTip(), nullptr);
    const QPoint atCursor = shownToolTip()->pos();
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownToolTip() == nullptr; }, cad::test::kStateWaitMs));

    window().showHoverText("x");
    ASSERT_NE(shownToolTip(), nullptr);
    EXPECT_EQ(QToolTip::text(), "x");
    EXPECT_EQ(shownToolTip()->pos(), atCursor + QPoint(14, 18));
    window().showHoverText("");
    EXPECT_TRUE(QTest::qWaitFor([] { return shownToolTip() == nullptr; }, cad::test::kStateWaitMs));
}

TEST_F(MainWindowReactions, PreferencesGoToPristineAndNewDocuments)
{
    window().hooks().loadPreferences = [] { return PreferredDefaults{units::Length::Inches, "Aluminium"}; };
    window().hooks().runPreferencesDialog = [] { return true; };
    window().refreshActionStates();
    ASSERT_TRUE(window().windowActions().preferences->isEnabled());
    window().windowActions().preferences->trigger();
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Inches);
    EXPECT_EQ(window().document().defaultMaterial(), "Aluminium");
    EXPECT_EQ(window().topBar()->findChild<QToolButton*>("unitButton")->text(),
              QString::fromUtf8("in  \u25be"));
    EXPECT_EQ(label("toast")->text(), "Preferences saved. New documents start with them.");

    // A document with objects keeps its unit; the next new one takes the preferred unit.
    window().newDocument();
    run(CommandRecord("set_units").set("length", std::string("mm")));
    run(box());
    window().hooks().loadPreferences = [] { return PreferredDefaults{units::Length::Feet, ""}; };
    window().windowActions().preferences->trigger();
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Millimeters);
    window().commandStack().markSaved();
    window().newDocument();
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Feet);
    EXPECT_EQ(window().topBar()->findChild<QToolButton*>("unitButton")->text(),
              QString::fromUtf8("ft  \u25be"));
    window().hooks() = MainWindowHooks();
}

TEST_F(MainWindowReactions, OpeningAProjectWithTwoMissingLinksToastsTheirCount)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    run(box());
    run(box(30.0));
    const std::vector<DocumentObject*> before = [&] {
        std::vector<DocumentObject*> all;
        for (const auto& object : window().document().objects()) all.push_back(object.get());
        return all;
    }();
    ASSERT_EQ(before.size(), 2u);
    const std::string first = before[0]->name();
    const std::string second = before[1]->name();
    run(CommandRecord("make_component").set("bodies", first));
    run(CommandRecord("make_component").set("bodies", second));
    const QString a = folder.filePath("a.ksd");
    const QString b = folder.filePath("b.ksd");
    run(CommandRecord("link_to_file")
            .set("component", std::string("Component1"))
            .set("path", a.toStdString()));
    run(CommandRecord("link_to_file")
            .set("component", std::string("Component2"))
            .set("path", b.toStdString()));
    const QString project = folder.filePath("assembly.ksd");
    ASSERT_TRUE(window().writeProject(project).isEmpty());
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::remove(b));
    window().newDocument();
    ASSERT_TRUE(window().openFile(project));
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(label("toast")->text(),
              QString::fromUtf8("2 linked part(s) changed or missing: ASSEMBLE \u2192 Update Links"));
    screenshot("missing_links_toast");
}

TEST_F(MainWindowReactions, OpeningAProjectWithAFailedFeatureToastsItsError)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    run(CommandRecord("create_sketch").set("plane", std::string("XY")));
    run(CommandRecord("add_rectangle")
            .set("sketch", std::string("Sketch1"))
            .set("x1", 0.0)
            .set("y1", 0.0)
            .set("x2", 40.0)
            .set("y2", 20.0));
    run(CommandRecord("extrude").set("sketch", std::string("Sketch1")).set("distance", 10.0));
    // Without its profile the extrusion can no longer be built.
    run(CommandRecord("delete_sketch_entity")
            .set("sketch", std::string("Sketch1"))
            .set("entity", std::string("Rectangle1")));
    const FeatureObject* failed = nullptr;
    for (const auto& object : window().document().objects()) {
        if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get());
            feature && !feature->error().empty()) {
            failed = feature;
            break;
        }
    }
    ASSERT_NE(failed, nullptr) << "a feature fails to build";
    const QString expected =
        QString::fromStdString(failed->name()) + ": " + QString::fromStdString(failed->error());
    const QString project = folder.filePath("failed.ksd");
    ASSERT_TRUE(window().writeProject(project).isEmpty());
    window().newDocument();
    ASSERT_TRUE(window().openFile(project));
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(label("toast")->text(), expected);
}

}  // namespace
}  // namespace cad::ui::test
