// Tests of the history panel on a real display, over a document built by hand (a box body, a
// sketch, and a body whose features the document holds as A, C, B but the body builds as A, B, C):
// the rows and their states, one rebuild per burst of notifications, the menu and the records
// each entry sends, drops, renaming in place, collapsing, the marks of a picked element's steps,
// clicks, the wheel and the painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <BRepPrimAPI_MakeBox.hxx>

#include "app/chrome/history_panel.h"
#include "app/chrome/icon.h"
#include "app/shell/theme.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "tests/chrome/history_rows.h"
#include "tests/support/popup_menu.h"
#include "tests/support/state_wait.h"
#include "tests/support/test_features.h"
#include "tests/support/wheel_counter.h"

namespace cad::ui {
namespace {

const char* const kExpandedKey = "ui/historyExpanded";

/// The window the panel floats in.
using Host = test::WheelCounter;

/// What the panel handed to its runner, one text per record.
using Sent = std::vector<QStringList>;

class HistoryPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        QSettings().setValue(kExpandedKey, true);
        document_ = std::make_unique<Document>();
        document_->addObject(
            std::make_unique<GeometryObject>("Box1", BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape()));
        document_->addObject(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
        for (const char* name : {"A", "C", "B"}) {
            document_->addObject(std::make_unique<test::PassFeature>(name));
        }
        auto body = std::make_unique<GeometryObject>("Body2");
        body->setFeatures({"A", "B", "C"});
        document_->addObject(std::move(body));
        makePanel();
    }

    void TearDown() override
    {
        host_.reset();
        document_.reset();
        QSettings().remove(kExpandedKey);
    }

    void makePanel()
    {
        host_ = std::make_unique<Host>();
        host_->resize(260, 420);
        panel_ = new HistoryPanel(*document_, host_.get());
        panel_->setGeometry(20, 10, 214, 400);
        panel_->runCommands = [this](const std::vector<CommandRecord>& records) {
            QStringList texts;
            for (const CommandRecord& record : records) {
                texts.append(QString::fromStdString(record.toText()));
            }
            sent_.push_back(texts);
            return true;
        };
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get(), cad::test::kStateWaitMs));
        QApplication::processEvents();
    }

    QListWidget* list() const { return panel_->list(); }

    QStringList rows() const { return test::historyRows(*list()); }
    QListWidgetItem* row(const QString& name) const { return test::historyRow(*list(), name); }

    int markerRow() const { return static_cast<int>(rows().indexOf(QStringLiteral("|"))); }

    /// Tells the panel that the document changed, and lets the rebuild run.
    void notify()
    {
        panel_->objectChanged(*document_->objects().front());
        QApplication::processEvents();
    }

    QPoint centreOf(const QListWidgetItem* item) const { return list()->visualItemRect(item).center(); }

    /// Where a point of the list's viewport is in the host window.
    QPoint inWindow(const QPoint& inList) const { return list()->viewport()->mapTo(host_.get(), inList); }

    /// A click as the window system delivers it (a right press also asks for the context menu).
    void click(const QPoint& inList, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(host_->windowHandle(), button, {}, inWindow(inList));
        QApplication::processEvents();
    }
    void doubleClick(const QPoint& inList)
    {
        QTest::mouseDClick(host_->windowHandle(), Qt::LeftButton, {}, inWindow(inList));
        QApplication::processEvents();
    }

    /// The rename editor, once those that were closed are gone.
    QLineEdit* renameEditor() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return list()->viewport()->findChild<QLineEdit*>("historyRenameEdit");
    }

    /// Right-clicks the row at `position` and, in the menu that opens, notes the entries
    /// ("objectName=text", "-" for a separator) and clicks the one named `choice`, or closes the
    /// menu when no entry has that name. Empty when no menu opened.
    QStringList menuAt(const QPoint& position, const QString& choice = {})
    {
        return test::chooseInMenu(
            [&] { click(position, Qt::RightButton); }, choice,
            [this](QMenu& menu) { EXPECT_EQ(menu.parent(), panel_) << "the panel's child"; });
    }

    /// Moves a row as a drop in the list does, then lets the panel handle it.
    void dropRow(int from, int before)
    {
        ASSERT_TRUE(list()->model()->moveRow(QModelIndex(), from, QModelIndex(), before));
        QApplication::processEvents();
    }

    void screenshot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            host_->grab().save(folder + "/" + name + ".png");
        }
    }

    std::unique_ptr<Document> document_;
    std::unique_ptr<Host> host_;
    HistoryPanel* panel_ = nullptr;
    Sent sent_;
};

TEST_F(HistoryPanelTest, RowsFollowEachBodysOrderWithTheMarkerLast)
{
    EXPECT_EQ(panel_->objectName(), "historyPanel");
    EXPECT_EQ(list()->objectName(), "historyList");
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "A", "B", "C", "|"}))
        << "the body builds A, B, C in the places the document holds A, C, B";
    for (int index = 0; index < list()->count(); ++index) {
        EXPECT_EQ(list()->item(index)->flags(),
                  Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    }
    const QListWidgetItem* marker = list()->item(markerRow());
    EXPECT_TRUE(marker->text().isEmpty());
    EXPECT_TRUE(marker->icon().isNull());
    EXPECT_EQ(marker->toolTip(), "Drag to roll the history back or forward");

    const struct {
        const char* name;
        const char* icon;
    } icons[] = {{"Box1", "body"}, {"Sketch1", "sketch"}, {"A", "extrude"}};
    for (const auto& expected : icons) {
        EXPECT_EQ(row(expected.name)->icon().cacheKey(), icon(expected.icon).cacheKey()) << expected.name;
    }
    for (const QString name : {"Box1", "Sketch1", "A", "B", "C"}) {
        EXPECT_EQ(row(name)->text(), name);
        EXPECT_EQ(row(name)->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Normal);
        EXPECT_EQ(row(name)->toolTip(), "<b>" + name + "</b>");
    }
}

TEST_F(HistoryPanelTest, StatesShowInTooltipsAndRolesAndLabelsEscaped)
{
    document_->objectNamed("Sketch1")->setLabel("Profile <1> & co");
    dynamic_cast<FeatureObject*>(document_->objectNamed("C"))->setSuppressed(true);
    dynamic_cast<FeatureObject*>(document_->objectNamed("B"))->setError("Edge <b>gone</b> & lost");
    notify();
    EXPECT_EQ(row("Sketch1")->text(), "Profile <1> & co");
    EXPECT_EQ(row("Sketch1")->data(HistoryPanel::LabelRole).toString(), "Profile <1> & co");
    EXPECT_EQ(row("Sketch1")->toolTip(), "<b>Profile &lt;1&gt; &amp; co</b>");
    EXPECT_EQ(row("C")->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Suppressed);
    EXPECT_EQ(row("C")->toolTip(), "<b>C</b><br>Suppressed");
    EXPECT_EQ(row("B")->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Failed);
    EXPECT_EQ(row("B")->toolTip(), "<b>B</b><br>Edge &lt;b&gt;gone&lt;/b&gt; &amp; lost");

    document_->setRollback("A", true);
    QApplication::processEvents();
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "|", "A", "B", "C"})) << "the marker stands above A";
    EXPECT_EQ(row("Sketch1")->data(HistoryPanel::StateRole).toInt(), HistoryPanel::Normal);
    for (const QString name : {"A", "B", "C"}) {
        EXPECT_EQ(row(name)->data(HistoryPanel::StateRole).toInt(), HistoryPanel::RolledBack)
            << name.toStdString();
        EXPECT_EQ(row(name)->toolTip(), "<b>" + name + "</b><br>Rolled back")
            << "rolled back outranks the rest";
    }
    screenshot("history_panel_states");
}

TEST_F(HistoryPanelTest, AnEmptyHistoryShowsOnlyTheMarker)
{
    host_.reset();
    document_ = std::make_unique<Document>();
    makePanel();
    EXPECT_EQ(rows(), QStringList({"|"}));
}

TEST_F(HistoryPanelTest, ABurstOfNotificationsRebuildsOnceAndKeepsTheCurrentRow)
{
    list()->setCurrentItem(row("B"));
    QSignalSpy resets(list()->model(), &QAbstractItemModel::modelReset);
    for (const auto& object : document_->objects()) {
        panel_->objectChanged(*object);
        panel_->objectAdded(*object);
    }
    EXPECT_EQ(resets.count(), 0) << "nothing is rebuilt before the event loop runs";
    QApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(list()->currentItem(), row("B")) << "the current row survives by name";
}

TEST_F(HistoryPanelTest, MenuEntriesAndTheRecordsTheySend)
{
    dynamic_cast<FeatureObject*>(document_->objectNamed("C"))->setSuppressed(true);
    notify();
    QSignalSpy edits(panel_, &HistoryPanel::editRequested);
    QSignalSpy deletes(panel_, &HistoryPanel::deleteRequested);

    EXPECT_EQ(menuAt(centreOf(row("A"))),
              QStringList({"historyEdit=Edit", "historyRename=Rename", "historySuppress=Suppress",
                           "historyBuildTo=Build Up to Here", "-", "historyDelete=Delete"}));
    EXPECT_EQ(menuAt(centreOf(row("Sketch1"))),
              QStringList({"historyEdit=Edit", "historyRename=Rename", "historyBuildTo=Build Up to Here", "-",
                           "historyDelete=Delete"}))
        << "a sketch is no feature: no Suppress";
    EXPECT_TRUE(sent_.empty()) << "closing the menu sends nothing";

    const struct {
        const char* row;
        const char* entry;
        const char* record;
    } cases[] = {
        {"A", "historySuppress", "suppress_feature(feature=\"A\", suppressed=true)"},
        {"C", "historySuppress", "suppress_feature(feature=\"C\", suppressed=false)"},
        {"A", "historyBuildTo", "roll_back(to=\"B\")"},
        {"C", "historyBuildTo", "roll_back(to=\"\")"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.row) + " " + entry.entry);
        sent_.clear();
        menuAt(centreOf(row(entry.row)), entry.entry);
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_.front(), QStringList({entry.record}));
    }
    EXPECT_TRUE(menuAt(centreOf(row("C"))).contains("historySuppress=Unsuppress"));

    sent_.clear();
    menuAt(centreOf(row("B")), "historyEdit");
    menuAt(centreOf(row("B")), "historyDelete");
    EXPECT_TRUE(sent_.empty()) << "edit and delete are the owner's";
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.front().front().value<ObjectId>(), document_->objectNamed("B")->id());
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.front().front().value<ObjectId>(), document_->objectNamed("B")->id());

    document_->setRollback("B", true);
    QApplication::processEvents();
    EXPECT_TRUE(menuAt(centreOf(row("A"))).contains("historyBuildAll=Build Everything"));
    sent_.clear();
    menuAt(centreOf(row("A")), "historyBuildAll");
    EXPECT_EQ(sent_, Sent({{"roll_back(to=\"\")"}}));
}

TEST_F(HistoryPanelTest, NoMenuOnTheMarkerEmptySpaceOrWithoutARunner)
{
    EXPECT_TRUE(menuAt(centreOf(list()->item(markerRow()))).isEmpty());
    EXPECT_TRUE(menuAt(QPoint(20, list()->viewport()->height() - 5)).isEmpty()) << "below the last row";
    panel_->runCommands = nullptr;
    EXPECT_TRUE(menuAt(centreOf(row("A"))).isEmpty());
}

TEST_F(HistoryPanelTest, DropsSendMovesAndRollBacksThenShowTheDocumentsOrder)
{
    // Rows: Box1 Sketch1 A B C |.
    const struct {
        const char* what;
        int from;
        int before;
        Sent sent;
    } cases[] = {
        {"the marker above B", 5, 3, {{"roll_back(to=\"B\")"}}},
        {"C above A", 4, 2, {{"move_step(step=\"C\", before=\"A\")"}}},
        {"A to the end, below the marker", 2, 6, {{"move_step(step=\"A\")", "roll_back(to=\"A\")"}}},
    };
    for (const auto& drop : cases) {
        SCOPED_TRACE(drop.what);
        sent_.clear();
        dropRow(drop.from, drop.before);
        EXPECT_EQ(sent_, drop.sent);
        EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "A", "B", "C", "|"}))
            << "back in the document's order";
    }

    document_->setRollback("B", true);
    QApplication::processEvents();
    ASSERT_EQ(rows(), QStringList({"Box1", "Sketch1", "A", "|", "B", "C"}));
    const struct {
        const char* what;
        int from;
        int before;
        Sent sent;
    } rolledBack[] = {
        {"the marker below the last step", 3, 6, {{"roll_back(to=\"\")"}}},
        {"B above the marker: C is now the first step below it",
         4,
         3,
         {{"move_step(step=\"B\", before=\"C\")", "roll_back(to=\"C\")"}}},
        {"A below B: B stays the first step below the marker",
         2,
         5,
         {{"move_step(step=\"A\", before=\"C\")"}}},
    };
    for (const auto& drop : rolledBack) {
        SCOPED_TRACE(drop.what);
        sent_.clear();
        dropRow(drop.from, drop.before);
        EXPECT_EQ(sent_, drop.sent);
        EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "A", "|", "B", "C"}));
    }

    panel_->runCommands = nullptr;
    sent_.clear();
    dropRow(4, 0);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(rows(), QStringList({"Box1", "Sketch1", "A", "|", "B", "C"}))
        << "without a runner only rebuilt";
}

TEST_F(HistoryPanelTest, RenamingInPlaceSendsOnlyARealChange)
{
    const struct {
        const char* what;
        std::function<void(QLineEdit*)> finish;
        Sent sent;
    } cases[] = {
        {"Return",
         [](QLineEdit* editor) {
             QTest::keyClicks(editor, "Base");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         {{"rename_object(object=\"B\", name=\"Base\")"}}},
        {"blanks trimmed, then focus elsewhere",
         [this](QLineEdit* editor) {
             QTest::keyClicks(editor, "  Web  ");
             list()->setFocus();
         },
         {{"rename_object(object=\"B\", name=\"Web\")"}}},
        {"Escape",
         [](QLineEdit* editor) {
             QTest::keyClicks(editor, "Other");
             QTest::keyClick(editor, Qt::Key_Escape);
         },
         {}},
        {"only blanks",
         [](QLineEdit* editor) {
             QTest::keyClicks(editor, "   ");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         {}},
        {"the same text",
         [](QLineEdit* editor) {
             editor->setText("B");
             QTest::keyClick(editor, Qt::Key_Return);
         },
         {}},
    };
    for (const auto& rename : cases) {
        SCOPED_TRACE(rename.what);
        sent_.clear();
        host_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get(), cad::test::kStateWaitMs));
        list()->setFocus();
        list()->setCurrentItem(row("B"));
        QTest::keyClick(list(), Qt::Key_F2);
        QLineEdit* editor = renameEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "B");
        EXPECT_EQ(editor->selectedText(), "B");
        EXPECT_TRUE(editor->hasFocus());
        EXPECT_TRUE(list()->visualItemRect(row("B")).contains(editor->geometry().center()));
        rename.finish(editor);
        QApplication::processEvents();
        EXPECT_EQ(sent_, rename.sent);
        EXPECT_EQ(renameEditor(), nullptr) << "the editor is gone";
    }

    list()->setCurrentRow(markerRow());
    QTest::keyClick(list(), Qt::Key_F2);
    EXPECT_EQ(renameEditor(), nullptr) << "F2 on the marker";
}

TEST_F(HistoryPanelTest, RenamingACollapsedPanelExpandsItFirst)
{
    panel_->setExpanded(false);
    QSignalSpy expanded(panel_, &HistoryPanel::expandedChanged);
    host_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get(), cad::test::kStateWaitMs));
    list()->setFocus();
    list()->setCurrentItem(row("A"));
    QTest::keyClick(list(), Qt::Key_F2);
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_TRUE(expanded.front().front().toBool());
    EXPECT_TRUE(panel_->isExpanded());
    EXPECT_TRUE(QSettings().value(kExpandedKey).toBool());
    EXPECT_EQ(row("A")->text(), "A");
    EXPECT_NE(renameEditor(), nullptr);
}

TEST_F(HistoryPanelTest, CollapsingHidesTheNamesAndIsRemembered)
{
    QSettings().remove(kExpandedKey);
    host_.reset();
    makePanel();
    EXPECT_FALSE(panel_->isExpanded()) << "collapsed by default";
    auto* title = panel_->findChild<QLabel*>("historyTitle");
    auto* toggle = panel_->findChild<QPushButton*>("historyToggle");
    ASSERT_TRUE(title && toggle);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_FALSE(title->pixmap().isNull());
    EXPECT_EQ(toggle->property("sidebar").toBool(), true);
    EXPECT_EQ(toggle->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(toggle->toolTip(), "<b>Expand History</b>");
    EXPECT_TRUE(toggle->text().isEmpty());
    EXPECT_EQ(toggle->icon().cacheKey(), icon("collapse-left").cacheKey());
    EXPECT_TRUE(row("A")->text().isEmpty());
    screenshot("history_panel_collapsed");

    QSignalSpy expanded(panel_, &HistoryPanel::expandedChanged);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_TRUE(QSettings().value(kExpandedKey).toBool());
    EXPECT_EQ(title->text(), "HISTORY");
    EXPECT_EQ(title->toolTip(), "History");
    EXPECT_EQ(toggle->toolTip(), "<b>Collapse History</b>");
    EXPECT_EQ(toggle->text(), "  Collapse");
    EXPECT_EQ(toggle->icon().cacheKey(), icon("expand-right").cacheKey());
    EXPECT_EQ(row("A")->text(), "A");
    panel_->setExpanded(true);
    EXPECT_EQ(expanded.count(), 1) << "no signal without a change";

    host_.reset();
    makePanel();
    EXPECT_TRUE(panel_->isExpanded()) << "a new panel reads the setting";
}

TEST_F(HistoryPanelTest, MarksSurviveRebuildsAndTheSameMarksDoNotScroll)
{
    auto* body = dynamic_cast<GeometryObject*>(document_->objectNamed("Body2"));
    std::vector<std::string> features = body->features();
    for (int i = 1; i <= 40; ++i) {
        const std::string name = "Step" + std::to_string(i);
        document_->addObject(std::make_unique<test::PassFeature>(name));
        features.push_back(name);
    }
    body->setFeatures(features);
    notify();

    panel_->highlightSteps({"A", "Step40"}, {"Step39"});
    EXPECT_EQ(row("A")->data(HistoryPanel::HighlightRole).toInt(), 1);
    EXPECT_EQ(row("Step40")->data(HistoryPanel::HighlightRole).toInt(), 1);
    EXPECT_EQ(row("Step39")->data(HistoryPanel::HighlightRole).toInt(), 2);
    EXPECT_EQ(row("B")->data(HistoryPanel::HighlightRole).toInt(), 0);
    QScrollBar* bar = list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rows need scrolling";

    panel_->highlightSteps({"Step40"}, {});
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(list()->viewport()->rect().contains(list()->visualItemRect(row("Step40"))))
        << "scrolled to the first mark";
    bar->setValue(0);
    panel_->highlightSteps({"Step40"}, {});
    EXPECT_EQ(bar->value(), 0) << "the same marks again change nothing";
    notify();
    EXPECT_EQ(row("Step40")->data(HistoryPanel::HighlightRole).toInt(), 1) << "marks outlive a rebuild";
    panel_->highlightSteps({}, {});
    EXPECT_EQ(row("Step40")->data(HistoryPanel::HighlightRole).toInt(), 0);
}

TEST_F(HistoryPanelTest, ClicksNameTheStepAndTheMarkerIgnoresThem)
{
    QSignalSpy clicked(panel_, &HistoryPanel::stepClicked);
    QSignalSpy edits(panel_, &HistoryPanel::editRequested);
    click(centreOf(row("Sketch1")));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.front().front().value<ObjectId>(), document_->objectNamed("Sketch1")->id());
    doubleClick(centreOf(row("C")));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.front().front().value<ObjectId>(), document_->objectNamed("C")->id());

    clicked.clear();
    edits.clear();
    const QPoint marker = centreOf(list()->item(markerRow()));
    click(marker);
    doubleClick(marker);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(edits.count(), 0);
}

TEST_F(HistoryPanelTest, TheWheelStopsAtThePanel)
{
    QWheelEvent wheel(QPointF(50, 50), list()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list()->viewport(), &wheel);
    QWheelEvent onTitle(QPointF(5, 5), panel_->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel_->findChild<QLabel*>("historyTitle"), &onTitle);
    EXPECT_EQ(host_->wheels, 0);
}

TEST_F(HistoryPanelTest, PaintsMarksTheMarkerAndTheCard)
{
    document_->setRollback("C", true);
    QApplication::processEvents();
    panel_->highlightSteps({"A"}, {"B"});
    QApplication::processEvents();
    const QImage picture = panel_->grab().toImage();
    const auto pixelAt = [&](const QPoint& inList) {
        return QColor(picture.pixel(list()->viewport()->mapTo(panel_, inList)));
    };
    // The mark's bar is 3 px wide at the row's left edge + 1, from 4 px below its top.
    for (const auto& [name, colour] :
         {std::pair{"A", QColor("#05aa3d")}, std::pair{"B", QColor("#409cff")}}) {
        const QRect rect = list()->visualItemRect(row(name));
        EXPECT_EQ(pixelAt(QPoint(rect.left() + 2, rect.center().y())), colour) << name;
    }
    // The marker is a green line through its row's middle, its knob at the left.
    const QRect marker = list()->visualItemRect(list()->item(markerRow()));
    EXPECT_EQ(marker.height(), 18);
    EXPECT_EQ(list()->visualItemRect(row("A")).height(), 30);
    EXPECT_EQ(pixelAt(QPoint(marker.center().x(), marker.center().y())), QColor("#05aa3d"));
    EXPECT_EQ(pixelAt(QPoint(marker.left() + 9, marker.center().y())), QColor("#05aa3d")) << "the knob";
    EXPECT_NE(pixelAt(QPoint(marker.center().x(), marker.top() + 1)), QColor("#05aa3d"));
    // The card: #161b22 at 0.94 inside a #2a323d line.
    const QColor inside(picture.pixel(panel_->width() / 2, panel_->height() - 3));
    EXPECT_NEAR(inside.red(), 0x16, 2);
    EXPECT_NEAR(inside.green(), 0x1b, 2);
    EXPECT_NEAR(inside.blue(), 0x22, 2);
    screenshot("history_panel_marks");
}

}  // namespace
}  // namespace cad::ui
