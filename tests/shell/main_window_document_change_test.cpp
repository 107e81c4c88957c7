// A new, opened or restored document in the real window ends what worked on the old one: measuring,
// the fillet card with its picked edges and the extrude card with its profile, each started by the
// keys and buttons a person uses, then the document replaced through New (Ctrl+N), Open (Ctrl+O and
// the file dialog) or the recovery offer's Restore.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/extrude_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/measure_tool.h"
#include "app/shell/autosave_session.h"
#include "app/shell/data_folder.h"
#include "core/project/project_archive.h"
#include "tests/rendering/support/modal_answers.h"
#include "tests/shell/modelling_cards_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowDocumentChange : public ModellingCardsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("KESTRAVACAD_DATA_DIR", data_.filePath("data").toUtf8());
        // Far longer than any test: no autosave runs on its own.
        qputenv("KESTRAVACAD_AUTOSAVE_MS", "600000");
        ModellingCardsTest::SetUp();
    }
    void TearDown() override
    {
        ModellingCardsTest::TearDown();
        qunsetenv("KESTRAVACAD_DATA_DIR");
        qunsetenv("KESTRAVACAD_AUTOSAVE_MS");
    }
    QString file(const QString& name) const { return data_.filePath(name); }

    /// A 40 x 40 x 20 box with Sketch1 on its top holding one rectangle, the corners given in
    /// sketch coordinates.
    void boxWithSketch(double x1, double y1, double x2, double y2)
    {
        call("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
        call("create_sketch", {{"on", "Box1/Box1.top"}, {"name", "Sketch1"}});
        call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
        call("set_view", {{"name", "iso"}});
        fit();
    }

    /// The visible tool button of an action, as the tool strip shows it.
    QToolButton* buttonOf(QAction* action)
    {
        for (QToolButton* button : window().findChildren<QToolButton*>()) {
            if (button->defaultAction() == action && button->isVisible()) return button;
        }
        ADD_FAILURE() << "no button for " << action->text().toStdString();
        return nullptr;
    }

    /// A click on the row's text in the browser.
    void clickRow(const char* name)
    {
        ObjectBrowser& browser = *window().browser();
        QTreeWidgetItem* row = browser.rowOf(window().document().objectNamed(name)->id());
        ASSERT_NE(row, nullptr);
        browser.scrollToItem(row);
        const QRect rect = browser.visualItemRect(row);
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 30, rect.center().y()));
        settle();
    }

    bool measuring() { return window().measureTool()->isActive(); }
    bool shown(QWidget* card) { return card->isVisibleTo(&view()); }

    /// The state each case starts, as a person starts it.
    void startMeasuring()
    {
        key(Qt::Key_M);
        ASSERT_TRUE(measuring());
        ASSERT_TRUE(shown(window().measureCard()));
        ASSERT_TRUE(window().windowActions().measure->isChecked());
    }
    void startFillet()
    {
        press(buttonOf(window().windowActions().fillet));
        ASSERT_TRUE(shown(window().filletCard()));
        ASSERT_TRUE(window().filletTool()->isActive());
        // One edge picked: the top front edge of the box.
        click(at(gp_Pnt(20, 0, 20)));
        settle();
        ASSERT_EQ(window().filletTool()->pickedNames().size(), 1u);
    }
    void startExtrude()
    {
        clickRow("Sketch1");
        key(Qt::Key_E);
        ASSERT_TRUE(shown(window().extrudeCard()));
        ASSERT_EQ(window().extrudeProfile(), "Sketch1");
        ASSERT_TRUE(okButton(window().extrudePanel())->isEnabled());
    }

    /// The document replaced as a person replaces it, the old one's changes discarded.
    void newDocument()
    {
        auto discard = answerNextBox("Discard", "document-change-new");
        key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return discard->shown; }));
        settle();
    }
    void openDocument(const QString& path)
    {
        auto discard = answerNextBox("Discard", "document-change-open");
        const FileDialogAnswer chosen = answerNextFileDialog(path);
        key(Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return discard->shown && chosen.seen->answered; }));
        *chosen.waiting = false;
        settle();
        ASSERT_EQ(window().currentPath(), path);
    }
    void restoreAutosave()
    {
        auto restore = answerNextBox("Restore", "document-change-restore");
        ASSERT_TRUE(window().offerRecovery());
        ASSERT_TRUE(restore->shown);
        settle();
    }

private:
    QTemporaryDir data_;
};

TEST_F(MainWindowDocumentChange, NewOpenAndRestoreEndMeasuringAndTheFilletAndExtrudeCards)
{
    // The document replacing the old one also has a Sketch1, a larger rectangle on its own box,
    // as a saved project and as the autosave a crashed run left behind.
    boxWithSketch(-15, -15, 15, 15);
    const QString other = file("other.ksd");
    ASSERT_EQ(window().writeProject(other), "");

    struct Replacement {
        const char* what;
        std::function<void()> replace;
    };
    const std::vector<Replacement> replacements{
        {"New", [this] { newDocument(); }},
        {"Open", [this, other] { openDocument(other); }},
        {"Restore", [this] { restoreAutosave(); }},
    };
    struct State {
        const char* what;
        std::function<void()> start;
    };
    const std::vector<State> states{
        {"measuring", [this] { startMeasuring(); }},
        {"fillet card", [this] { startFillet(); }},
        {"extrude card", [this] { startExtrude(); }},
    };
    for (const Replacement& replacement : replacements) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(replacement.what) + " with the " + state.what);
            const bool restoring = replacement.what == std::string_view("Restore");
            if (restoring) {
                // Each restore takes the copy left behind: every case leaves one.
                Result<std::unique_ptr<Document>> loaded = loadProject(localFilePath(other));
                ASSERT_TRUE(loaded.ok()) << loaded.error();
                AutosaveSession crashed(dataFolder());
                ASSERT_EQ(crashed.write(*loaded.value(), other), "");
            }
            // The old document: a body and a small rectangle on its top, not saved, and nothing
            // left running by the case before.
            window().setMeasureMode(false);
            window().closeFilletPanel();
            window().closeExtrudePanel();
            window().newDocument();
            boxWithSketch(-5, -10, 5, 10);
            state.start();
            if (HasFatalFailure()) return;
            replacement.replace();
            if (HasFatalFailure()) return;
            EXPECT_EQ(window().document().objectNamed("Box1") != nullptr,
                      replacement.what != std::string_view("New"));

            EXPECT_FALSE(measuring());
            EXPECT_FALSE(shown(window().measureCard()));
            EXPECT_FALSE(window().windowActions().measure->isChecked());
            EXPECT_FALSE(shown(window().filletCard()));
            EXPECT_FALSE(window().filletTool()->isActive());
            EXPECT_FALSE(shown(window().extrudeCard()));
            EXPECT_EQ(window().extrudeProfile(), "");
            if (restoring && state.what == std::string_view("extrude card")) {
                screenshot("document_change_restored");
            }
            // Nothing of the old extrude card acts on the new document: were it still open, its
            // OK would extrude the new document's Sketch1.
            if (shown(window().extrudeCard())) {
                press(okButton(window().extrudePanel()));
            }
            EXPECT_EQ(window().document().objectNamed("Extrude1"), nullptr);
        }
    }
}

}  // namespace
}  // namespace cad::ui::test
