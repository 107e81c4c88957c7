// Posting in the real window: the post dialog's program, summary and issues, the file Save...
// offers and writes after the once-per-run notice (read back by LinuxCNC's interpreter), a write
// that fails, and the backplot in the view.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <AIS_InteractiveContext.hxx>

#include "app/cam_workspace/post_dialog.h"
#include "app/rendering/cam_presenter.h"
#include "tests/cam/outside_reader.h"
#include "tests/cam_workspace/cam_window_fixture.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PostDialog : public CamWindowTest {
protected:
    ui::PostDialog& dialog() { return *window().postDialog(); }
    template <typename T>
    T* part(const char* name)
    {
        auto* found = dialog().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString summary() { return part<QLabel>("panelSubtitle")->text(); }
    /// Saves the window and, beside it as `name`_dialog.png, the post dialog.
    void shoot(const char* name)
    {
        screenshot(name);
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            dialog().grab().save(folder + "/" + name + "_dialog.png");
        }
    }
    QStringList issues()
    {
        QStringList rows;
        auto* list = part<QListWidget>("postIssues");
        for (int i = 0; i < list->count(); ++i) {
            rows << list->item(i)->text();
        }
        return rows;
    }
    /// Post as a person does: Ctrl+2, then the ACTIONS group's Post.
    void post()
    {
        if (!window().machineWorkspace()) {
            typeWorkspaceKey('2');
        }
        camAction("postSetup")->trigger();
        QApplication::processEvents();
        ASSERT_NE(window().postDialog(), nullptr);
        ASSERT_TRUE(dialog().isVisible());
    }
    /// Clicks Save...; the file dialog that follows proposes a path, which is kept in `proposed`,
    /// and then saves to `target` (or is cancelled when it is empty). Answers whether the notice
    /// was shown and pressed `notice` (empty: the test expects no notice).
    bool save(const QString& notice, const QString& target, QString* proposed = nullptr)
    {
        auto sawNotice = std::make_shared<bool>(false);
        auto noticeText = std::make_shared<QString>();
        auto noticeTitle = std::make_shared<QString>();
        auto defaultButton = std::make_shared<QString>();
        auto files = std::make_shared<FileDialogSeen>();
        auto waiting = whenModal([=](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                *sawNotice = true;
                *noticeTitle = box->windowTitle();
                *noticeText = box->text();
                *defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
                if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
                    box->grab().save(folder + "/post_save_notice.png");
                }
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text().remove('&') == notice) {
                        button->click();
                    }
                }
                if (box->isVisible()) {
                    box->reject();
                }
                return notice == "Cancel";
            }
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                return answerFileDialogTurn(*dialog, target, *files);
            }
            return false;
        });
        QTest::mouseClick(part<QPushButton>("primaryButton"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(*waiting) << "the dialogs of Save... were answered";
        if (files->shown) {
            EXPECT_EQ(files->name, "saveProgramDialog");
            EXPECT_EQ(files->title, "Save Program");
            EXPECT_EQ(files->filter, "G-code (*.nc *.ngc *.tap *.gcode *.cnc)");
        }
        if (*sawNotice) {
            EXPECT_EQ(*noticeTitle, "Experimental CAM");
            EXPECT_EQ(
                *noticeText,
                "KestravaCAD CAM is experimental and not fully tested.\n\nCheck this program in a simulator "
                "and make a careful first run on the machine (single block, low feed override, cutting "
                "air) before trusting it.");
            EXPECT_EQ(QString(*defaultButton).remove('&'), "Cancel");
        }
        if (proposed != nullptr) {
            *proposed = files->proposed;
        }
        return *sawNotice;
    }
};

TEST_F(PostDialog, SavesAfterTheNoticeOnceWholeOrNotAtAll)
{
    ASSERT_FALSE(ui::PostDialog::experimentConfirmed()) << "this test runs first in its own program";
    buildDrilledPart();
    call("rename_object", {{"object", "Setup1"}, {"name", "Bracket"}});
    const cad::test::TemporaryFolder folder("kcad-post-save");
    fs::create_directories(folder / "p");
    call("save_project", {{"path", (folder / "p" / "part.ksd").string()}});
    post();
    const QString target = QString::fromStdString((folder / "Setup1.nc").string());

    // Cancel, the default, writes nothing, and the next Save... asks again.
    EXPECT_TRUE(save("Cancel", target));
    EXPECT_FALSE(fs::exists(folder / "Setup1.nc"));
    QString proposed;
    EXPECT_TRUE(save("I Understand", target, &proposed));
    EXPECT_EQ(proposed, QString::fromStdString((folder / "p" / "Bracket.nc").string()));
    ASSERT_TRUE(fs::exists(folder / "Setup1.nc"));
    const std::string written = readFile(folder / "Setup1.nc");
    EXPECT_EQ(written, dialog().program().toStdString()) << "byte for byte";
    EXPECT_EQ(summary(), "Saved " + target + ".");
    shoot("post_dialog_saved");
    if (cam::test::haveInterpreter()) {
        const cad::test::ScratchFolder interpreter;
        const cam::test::Interpretation run = cam::test::runInterpreter(interpreter, written);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_FALSE(run.motions.empty());
    } else {
        ADD_FAILURE() << "LinuxCNC's rs274 is not installed";
    }

    // No notice again in this run.
    const QString second = QString::fromStdString((folder / "second.ngc").string());
    EXPECT_FALSE(save({}, second));
    EXPECT_EQ(readFile(folder / "second.ngc"), written);

    // A folder can't be written; the summary shows the path as written, markup and all.
    const fs::path odd = folder / "<b>odd</b>";
    fs::create_directories(odd);
    EXPECT_FALSE(dialog().writeProgram(QString::fromStdString(odd.string())));
    EXPECT_EQ(summary(), QString::fromStdString("Couldn't write " + odd.string() + "."));
    EXPECT_EQ(part<QLabel>("panelSubtitle")->textFormat(), Qt::PlainText);

    // A write that fails half-way leaves the file that was there whole: the process may write no
    // more than 64 bytes per file.
    std::ofstream(folder / "kept.nc") << "(kept)\n";
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = dialog().writeProgram(QString::fromStdString((folder / "kept.nc").string()));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(readFile(folder / "kept.nc"), "(kept)\n");
    EXPECT_EQ(summary(), QString::fromStdString("Couldn't write " + (folder / "kept.nc").string() + "."));
}

TEST_F(PostDialog, ShowsTheProgramThatPostSetupAnswersAndOffersItsFileName)
{
    buildDrilledPart();
    call("rename_object", {{"object", "Setup1"}, {"name", "Bracket"}});
    const cad::test::TemporaryFolder folder("kcad-post");
    fs::create_directories(folder / "p");
    call("save_project", {{"path", (folder / "p" / "part.ksd").string()}});
    post();
    shoot("post_dialog");
    EXPECT_EQ(dialog().objectName(), "postDialog");
    EXPECT_EQ(dialog().windowTitle(), "Post \u00b7 Bracket");
    EXPECT_EQ(dialog().size(), QSize(760, 620));
    EXPECT_FALSE(dialog().isModal());
    const std::string program = postedProgram("Setup1");
    auto* view = part<QPlainTextEdit>("postProgram");
    EXPECT_EQ(view->toPlainText().toStdString(), program) << "the view holds the program as posted";
    EXPECT_EQ(dialog().program().toStdString(), program);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(view->font()).fixedPitch());
    const long lines = std::count(program.begin(), program.end(), '\n');
    // The drill comes without a cutting preset, which the post warns of.
    EXPECT_EQ(summary(), QStringLiteral("%1 line(s), ready to save. Check the warnings.").arg(lines));
    EXPECT_EQ(issues(),
              QStringList{"Warning: Drilling1 - 6.8 drill has no cutting preset: set the speed and feeds."});
    EXPECT_EQ(part<QListWidget>("postIssues")->item(0)->foreground().color(), QColor(232, 180, 60));
    auto* notice = part<QLabel>("experimentalNotice");
    EXPECT_TRUE(notice->text().startsWith("<b>Experimental.</b> KestravaCAD CAM is not fully tested."));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(part<QPushButton>("secondaryButton")->text(), "Close");
    EXPECT_EQ(part<QPushButton>("primaryButton")->text(), "Save...");
    EXPECT_EQ(dialog().backplotBox()->text(), "Show Backplot");
    EXPECT_EQ(dialog().backplotBox()->toolTip(), "Draw the program as the machine will read it");

    EXPECT_EQ(dialog().defaultPath(), QString::fromStdString((folder / "p" / "Bracket.nc").string()));

    // A program name of its own names the file; an unsaved project offers the bare name.
    call("edit_setup", {{"setup", "Setup1"}, {"program_name", "O1001"}});
    post();
    EXPECT_EQ(dialog().defaultPath(), QString::fromStdString((folder / "p" / "O1001.nc").string()));
    QTest::mouseClick(part<QPushButton>("secondaryButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible()) << "Close hides the dialog";
    window().newDocument();
    buildDrilledPart();
    call("rename_object", {{"object", "Setup1"}, {"name", "Bracket"}});
    post();
    EXPECT_EQ(dialog().defaultPath(), "Bracket.nc");
}

TEST_F(PostDialog, ListsErrorsFirstInRedAndAsksToFixThem)
{
    buildDrilledPart();
    call("create_sketch", {{"on", "Box1/Box1.top"}});
    call("add_circle", {{"sketch", "Sketch2"}, {"cx", 15}, {"cy", 0}, {"radius", 3.4}});
    call("add_operation", {{"strategy", "drilling"},
                           {"library", "fusion_export"},
                           {"tool", 7},
                           {"rpm", 3000},
                           {"feed", 300},
                           {"bottom_from", "model_bottom"},
                           {"geometry", "Sketch2/Circle1"}});
    // The circle the second drilling follows is deleted from its sketch.
    call("delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Circle1"}});
    post();
    shoot("post_dialog_errors");
    const QStringList rows = issues();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].startsWith("Error: Drilling2 - ")) << rows[0].toStdString();
    auto* list = part<QListWidget>("postIssues");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(0)->foreground().color(), QColor(239, 83, 80));
    for (int i = 1; i < list->count(); ++i) {
        if (rows[i].startsWith("Warning: ")) {
            EXPECT_EQ(list->item(i)->foreground().color(), QColor(232, 180, 60));
        }
    }
    EXPECT_TRUE(summary().endsWith(" line(s). Fix the errors before running this program."))
        << summary().toStdString();
}

TEST_F(PostDialog, AProgramWithErrorsIsNotSavedUntilTheyAreGone)
{
    // A second drilling whose circle was deleted from its sketch: the program has an error.
    buildDrilledPart();
    call("create_sketch", {{"on", "Box1/Box1.top"}});
    call("add_circle", {{"sketch", "Sketch2"}, {"cx", 15}, {"cy", 0}, {"radius", 3.4}});
    call("add_operation", {{"strategy", "drilling"},
                           {"library", "fusion_export"},
                           {"tool", 7},
                           {"rpm", 3000},
                           {"feed", 300},
                           {"bottom_from", "model_bottom"},
                           {"geometry", "Sketch2/Circle1"}});
    call("delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Circle1"}});
    post();
    ASSERT_TRUE(issues().value(0).startsWith("Error: Drilling2 - ")) << issues().join("; ").toStdString();
    auto* saveButton = part<QPushButton>("primaryButton");
    EXPECT_FALSE(saveButton->isEnabled());
    const QString why = "The program has errors (listed above): fix them and post again to save it.";
    EXPECT_EQ(saveButton->toolTip(), why);
    // The tooltip shows over the disabled button.
    QTest::mouseMove(saveButton);
    QHelpEvent hover(QEvent::ToolTip, saveButton->rect().center(),
                     saveButton->mapToGlobal(saveButton->rect().center()));
    QApplication::sendEvent(saveButton, &hover);
    EXPECT_EQ(QToolTip::text(), why);
    shoot("post_dialog_errors_unsaved");
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && QString::fromLatin1(top->metaObject()->className()) == "QTipLabel") {
                top->grab().save(folder + "/post_dialog_save_tooltip.png");
            }
        }
    }

    // Neither a click nor Return saves it: no box and no file dialog comes up.
    auto seen = std::make_shared<int>(0);
    auto watching = whenModal([seen](QWidget* modal) {
        ++*seen;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
        return false;
    });
    QTest::mouseClick(saveButton, Qt::LeftButton);
    dialog().activateWindow();
    QTest::keyClick(&dialog(), Qt::Key_Return);
    QTest::keyClick(&dialog(), Qt::Key_Enter);
    QApplication::processEvents();
    *watching = false;
    EXPECT_EQ(*seen, 0);
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_TRUE(summary().endsWith(" line(s). Fix the errors before running this program."))
        << summary().toStdString();
    const cad::test::TemporaryFolder folder("kcad-post-errors");
    const fs::path file = folder / "Setup1.nc";
    EXPECT_FALSE(dialog().writeProgram(QString::fromStdString(file.string())));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(summary(), "The program has errors: fix them and post again to save it.");

    // With the failed drilling gone and the setup posted again, Save... saves it.
    call("delete_object", {{"object", "Drilling2"}});
    post();
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(saveButton->toolTip(), QString());
    save("I Understand", QString::fromStdString(file.string()));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(readFile(file), dialog().program().toStdString());
    EXPECT_EQ(readFile(file), postedProgram("Setup1"));
    shoot("post_dialog_errors_fixed");
}

TEST_F(PostDialog, NotesAreListedErrorsFirstAndTheListHidesWithoutThem)
{
    buildDrilledPart();
    post();
    cam::PostResult result;
    result.code = "G0 X1\nG1 X2 F100\nM2\n";
    result.notes = {{1, "Pocket1", "first warning"}, {0, "", "the error"}, {1, "", "second warning"}};
    dialog().setProgram(result, "A <b>name</b>", "a.nc");
    shoot("post_dialog_notes");
    EXPECT_EQ(dialog().windowTitle(), "Post \u00b7 A <b>name</b>");
    EXPECT_EQ(issues(), (QStringList{"Error: the error", "Warning: Pocket1 - first warning",
                                     "Warning: second warning"}));
    auto* list = part<QListWidget>("postIssues");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(0)->foreground().color(), QColor(239, 83, 80));
    EXPECT_EQ(list->item(2)->foreground().color(), QColor(232, 180, 60));
    EXPECT_EQ(summary(), "3 line(s). Fix the errors before running this program.");

    result.notes.clear();
    dialog().setProgram(result, "B", "b.nc");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(summary(), "3 line(s), ready to save.");
    result.code = "G0 X1";
    dialog().setProgram(result, "B", "b.nc");
    EXPECT_EQ(summary(), "0 line(s), ready to save.") << "line feeds are counted";
}

TEST_F(PostDialog, TheBackplotDrawsTheProgramUntilTheNextPost)
{
    buildDrilledPart();
    post();
    const Handle(AIS_InteractiveContext)& context = view().context();
    const auto drawn = [&] {
        const auto shapes = window().camPresenter()->previewShapes();
        return std::count_if(shapes.begin(), shapes.end(), [&](const Handle(PolylineObject) & shape) {
            return !shape.IsNull() && context->IsDisplayed(shape);
        });
    };
    view().fitAll();
    const QImage without = render();
    QTest::mouseClick(dialog().backplotBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog().backplotBox()->isChecked());
    EXPECT_EQ(drawn(), 2) << "the cutting and the rapid moves";
    const QImage with = render();
    screenshot("post_backplot");
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 100) << "the program's wires are drawn";

    post();
    EXPECT_FALSE(dialog().backplotBox()->isChecked()) << "each post starts without the backplot";
    EXPECT_EQ(drawn(), 0);

    QTest::mouseClick(dialog().backplotBox(), Qt::LeftButton);
    EXPECT_EQ(drawn(), 2);
    QTest::mouseClick(dialog().findChild<QPushButton*>("secondaryButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_EQ(drawn(), 2) << "closing the dialog leaves the backplot";
    screenshot("post_backplot_after_close");
    post();
    EXPECT_EQ(drawn(), 0);
}

}  // namespace
}  // namespace cad::ui::test
