// The main window's side of sketch texts and the footprint library: the text panel and the
// footprint panel and tool made and wired, the footprint card opened and closed, saving a sketch as a
// footprint after asking its name (and before replacing one), removing a footprint, handing the chosen one to
// the tool, and placing it where the tool was clicked.
#include <QInputDialog>
#include <QMessageBox>

#include "app/chrome/command_log.h"
#include "app/chrome/object_browser.h"
#include "app/panels/footprint_panel.h"
#include "app/panels/footprint_tool.h"
#include "app/panels/text_panel.h"
#include "app/rendering/viewport.h"
#include "app/shell/card_preview.h"
#include "app/shell/main_window.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/project/footprint_library.h"

namespace cad::ui {
namespace {

QString displayName(const DocumentObject& object)
{
    return QString::fromStdString(object.label().empty() ? object.name() : object.label());
}

/// The library's footprints, none when there is no library folder.
std::vector<sketch::Footprint> libraryFootprints()
{
    const Result<std::filesystem::path> folder = footprintFolder();
    return folder.ok() ? listFootprints(folder.value()) : std::vector<sketch::Footprint>{};
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox question(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Footprint names are the user's own text: never read as markup.
    question.setTextFormat(Qt::PlainText);
    return question.exec() == QMessageBox::Yes;
}

}  // namespace

void MainWindow::buildSketchPanels()
{
    footprintPanel_ = new FootprintPanel(this);
    footprintPanel_->hide();
    footprintTool_ = new FootprintTool(document_, *viewport_, this);

    connect(footprintPanel_, &FootprintPanel::selectionChanged, this, &MainWindow::footprintSelected);
    connect(footprintPanel_, &FootprintPanel::deleteRequested, this, &MainWindow::removeFootprint);
    connect(footprintPanel_, &FootprintPanel::angleChanged, this, [this] {
        if (footprintTool_ != nullptr) footprintTool_->setAngle(footprintPanel_->angle());
    });
    // The placing tool belongs to the sketch edit: it never outlives it.
    connect(sketchSession_.get(), &SketchSession::activeChanged, this, [this](bool active) {
        if (!active && footprintTool_ != nullptr) footprintTool_->stop();
    });
    connect(footprintTool_, &FootprintTool::placeRequested, this, &MainWindow::placeSelectedFootprint);
    hooks_.saveSketchAsFootprint = [this](const QString& sketch) { saveSketchAsFootprint(sketch); };
    // The unit reaches the text panel once it is made; whoever set the hook before keeps being
    // called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        if (textPanel_ != nullptr) textPanel_->setUnit(unit);
    };
}

void MainWindow::startFootprint()
{
    if (!isEditingSketch()) {
        return;
    }
    if (shownOnView(footprintCard_, viewport_) || footprintTool_->isActive()) {
        footprintTool_->stop();
        footprintCard_->hide();
        viewport_->setTool(sketchSession_.get());
        layoutOverlays();
    }
    sketchSession_->setTool(SketchTool::Select);
    footprintTool_->start(sketchSession_->sketchName());
    footprintPanel_->setFootprints(libraryFootprints(), footprintPanel_->currentName());
    footprintTool_->setAngle(footprintPanel_->angle());
    footprintCard_->show();
    layoutOverlays();
}

void MainWindow::closeFootprintPanel()
{
    if (footprintCard_ == nullptr ||
        (!shownOnView(footprintCard_, viewport_) && !footprintTool_->isActive())) {
        return;
    }
    footprintTool_->stop();
    footprintCard_->hide();
    if (isEditingSketch()) {
        viewport_->setTool(sketchSession_.get());
    }
    layoutOverlays();
}

void MainWindow::saveSketchAsFootprint(const QString& sketch)
{
    QString name = sketch;
    if (name.isEmpty() && sketchSession_ != nullptr && sketchSession_->isActive()) {
        name = QString::fromStdString(sketchSession_->sketchName());
    }
    if (name.isEmpty()) {
        for (const ObjectId id : browser_->selectedObjects()) {
            const DocumentObject* object = document_.findById(id);
            if (dynamic_cast<const SketchObject*>(object) != nullptr) {
                name = QString::fromStdString(object->name());
            }
        }
    }
    const SketchObject* object =
        name.isEmpty() ? nullptr : document_.findAs<SketchObject>(name.toStdString());
    if (object == nullptr) {
        showToast(tr("Edit or select the sketch to save as a footprint."));
        return;
    }
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Save as Footprint"));
    dialog.setLabelText(tr("Footprint name (the sketch origin is its reference point):"));
    dialog.setTextValue(displayName(*object));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString footprint = dialog.textValue().trimmed();
    if (footprint.isEmpty()) {
        return;
    }
    const QString sketchName = QString::fromStdString(object->name());
    QString error;
    if (saveFootprintFromSketch(sketchName, footprint, false, error)) {
        showToast(tr("Saved the footprint '%1'.").arg(footprint));
        return;
    }
    const Result<std::filesystem::path> folder = footprintFolder();
    const bool taken = folder.ok() && findFootprint(folder.value(), footprint.toStdString()).ok();
    if (taken && askYesNo(this, tr("Save as Footprint"), tr("Replace the footprint '%1'?").arg(footprint))) {
        QString replaceError;
        if (saveFootprintFromSketch(sketchName, footprint, true, replaceError)) {
            showToast(tr("Replaced the footprint '%1'.").arg(footprint));
        } else if (!replaceError.isEmpty()) {
            showToast(replaceError);
        }
        return;
    }
    if (!error.isEmpty()) {
        showToast(error);
    }
}

bool MainWindow::saveFootprintFromSketch(const QString& sketch, const QString& name, bool replace,
                                         QString& error)
{
    const SketchObject* object = document_.findAs<SketchObject>(sketch.toStdString());
    if (object == nullptr) {
        error = tr("No sketch named %1.").arg(sketch);
        return false;
    }
    sketch::Footprint footprint = sketch::extractFootprint(object->entities(), object->constraints(), {});
    footprint.name = name.trimmed().toStdString();
    const Result<std::filesystem::path> folder = footprintFolder();
    if (!folder.ok()) {
        error = QString::fromStdString(folder.error());
        return false;
    }
    // The library keeps the file inside its folder whatever the name holds ("../x" included).
    const Result<void> saved = saveFootprint(folder.value(), footprint, replace);
    if (!saved.ok()) {
        error = QString::fromStdString(saved.error());
        return false;
    }
    commandLog_->appendComment(tr("Saved footprint '%1' from %2").arg(name.trimmed(), displayName(*object)));
    if (footprintPanel_->isVisible()) {
        footprintPanel_->setFootprints(listFootprints(folder.value()), name.trimmed());
    }
    return true;
}

void MainWindow::removeFootprint(const QString& name)
{
    if (!askYesNo(this, tr("Delete Footprint"), tr("Remove '%1' from the footprint library?").arg(name))) {
        return;
    }
    if (const Result<std::filesystem::path> folder = footprintFolder(); folder.ok()) {
        // A footprint gone already is not worth a message: the list shows what is there.
        (void)deleteFootprint(folder.value(), name.toStdString());
    }
    footprintPanel_->setFootprints(libraryFootprints(), QString());
}

void MainWindow::footprintSelected()
{
    if (footprintTool_ == nullptr) {
        return;
    }
    const QString name = footprintPanel_->currentName();
    std::optional<sketch::Footprint> chosen;
    if (const Result<std::filesystem::path> folder = footprintFolder(); folder.ok() && !name.isEmpty()) {
        if (Result<sketch::Footprint> found = findFootprint(folder.value(), name.toStdString()); found.ok()) {
            chosen = std::move(found.value());
        }
    }
    footprintTool_->setFootprint(chosen);
}

void MainWindow::placeSelectedFootprint(const gp_Pnt2d& at)
{
    const QString name = footprintPanel_->currentName();
    if (sketchSession_ == nullptr || !sketchSession_->isActive() || name.isEmpty()) {
        return;
    }
    CommandRecord record("place_footprint");
    record.set("sketch", sketchSession_->sketchName());
    record.set("footprint", name.toStdString());
    record.set("x", at.X()).set("y", at.Y());
    if (const double angle = footprintPanel_->angle(); angle != 0.0) {
        record.set("angle", angle);
    }
    runCommand(record);
}

}  // namespace cad::ui
