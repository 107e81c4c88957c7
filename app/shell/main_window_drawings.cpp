// The main window's drawing files and sheet-metal editing: the drawing save dialog, the Flat Pattern
// and Nest Parts forms, the drawing import (its file dialog, the sketch it goes into, the file read
// once before the form opens), and the Edit / Finish Flat Pattern toggle with its actions.
#include <optional>

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include "app/forms/drawing_files.h"
#include "app/forms/drawing_forms.h"
#include "app/forms/form_card.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/window_actions.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/sketch_object.h"
#include "core/exchange/drawing_reader.h"
#include "core/exchange/drawing_to_sketch.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::ui {
namespace {

/// The body's last Fold and whether it is open; an empty name when it has none.
struct FoldState {
    std::string name;
    bool open = false;
};

FoldState lastFold(const Document& document, const GeometryObject& body)
{
    FoldState state;
    for (const std::string& name : body.features()) {
        const auto* feature = dynamic_cast<const ParamFeature*>(document.objectNamed(name));
        if (feature == nullptr || feature->kind() != "Fold") {
            continue;
        }
        const Json& params = feature->params();
        const auto open = params.is_object() ? params.find("open") : params.end();
        state.name = name;
        state.open = params.is_object() && open != params.end() && open->is_boolean() && open->get<bool>();
    }
    return state;
}

}  // namespace

void MainWindow::setupDrawingForms()
{
    hooks_.openFlatPatternForm = [this](const QString& name) { openFlatPatternForm(name.toStdString()); };
    hooks_.openNestForm = [this] { openNestForm(); };
    hooks_.importDrawingFile = [this] { importDrawing(); };
    // A dropped drawing opens its form after the drop event has been answered.
    hooks_.openImportForm = [this](const QString& path, double x, double y, bool hasPoint) {
        const std::optional<gp_Pnt2d> drop =
            hasPoint ? std::optional<gp_Pnt2d>(gp_Pnt2d(x, y)) : std::nullopt;
        QTimer::singleShot(0, this, [this, path, drop] { openImportForm(path, drop); });
    };
    hooks_.editedFlatPattern = [this] { return QString::fromStdString(editedFlatPattern()); };
    hooks_.editFlatPattern = [this](const QString& body) { editFlatPattern(body.toStdString()); };
    hooks_.editFlatPatternOfSelection = [this] { editFlatPatternOfSelection(); };
    // The flat-pattern actions come first; whoever set the hook before keeps being called.
    hooks_.refreshModeBanner = [this, previous = hooks_.refreshModeBanner] {
        updateFlatPatternActions();
        if (previous) previous();
    };
}

QString MainWindow::chooseDrawingFile(const QString& title, const QString& baseName, const QString& format)
{
    return ui::chooseDrawingFile(this, title, baseName, format, currentPath_);
}

DrawingFormWindow MainWindow::drawingFormWindow()
{
    DrawingFormWindow window;
    window.showToast = [this](const QString& text) { showToast(text); };
    window.chooseDrawingFile = [this](const QString& title, const QString& baseName, const QString& format) {
        return chooseDrawingFile(title, baseName, format);
    };
    window.browserSelection = hooks_.browserSelection;
    return window;
}

void MainWindow::openFlatPatternForm(const std::string& partName)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openFlatPatternForm(*formCard_, drawingFormWindow(), partName);
}

void MainWindow::openNestForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openNestForm(*formCard_, drawingFormWindow());
}

void MainWindow::importDrawing()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Import Drawing"), lastFolder(QStringLiteral("drawings"), QString()),
        tr("Drawings (*.svg *.dxf *.ai *.pdf);;SVG (*.svg);;DXF (*.dxf);;Illustrator (*.ai);;PDF (*.pdf)"));
    rememberFolder(QStringLiteral("drawings"), path);
    if (!path.isEmpty()) {
        openImportForm(path, std::nullopt);
    }
}

void MainWindow::openImportForm(const QString& path, const std::optional<gp_Pnt2d>& dropPoint)
{
    if (sketchSession_->activeSketch() == nullptr) {
        createAndEditSketch(CommandRecord("create_sketch").set("plane", std::string("XY")));
        if (sketchSession_->activeSketch() == nullptr) {
            return;
        }
    }
    const std::string sketchName = sketchSession_->activeSketch()->name();
    // The reader's and placement's texts name files from outside: shown as plain text.
    const auto refuse = [this](const std::string& text) {
        QMessageBox box(QMessageBox::Warning, tr("Import Drawing"), QString::fromStdString(text),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    Result<ImportedDrawing> drawing = Error{std::string()};
    runResponsive([&] { drawing = readDrawingFile(path.toStdString()); });
    if (!drawing.ok()) {
        refuse(drawing.error());
        return;
    }
    const auto* sketch = document_.findAs<SketchObject>(sketchName);
    if (sketch == nullptr) {
        return;
    }
    Result<DrawingImportResult> trial = Error{std::string()};
    runResponsive([&] {
        DrawingImportOptions options;
        options.placement = DrawingPlacement::Corner;
        trial = drawingToSketch(drawing.value(), options, sketch->entities(), sketch->constraints());
    });
    if (!trial.ok()) {
        refuse(trial.error());
        return;
    }
    sketchSession_->setTool(SketchSession::Tool::Select);
    ImportFormSetup setup;
    setup.sketch = sketchName;
    setup.path = path.toStdString();
    setup.dropPoint = dropPoint;
    setup.drawnWidth = trial->width;
    setup.drawing = std::make_shared<const ImportedDrawing>(std::move(drawing.value()));
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openImportForm(*formCard_, registry_, std::move(setup));
}

std::string MainWindow::editedFlatPattern() const
{
    for (const auto& object : document_.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body == nullptr) {
            continue;
        }
        for (const std::string& name : body->features()) {
            const auto* feature = dynamic_cast<const ParamFeature*>(document_.objectNamed(name));
            if (feature != nullptr && feature->kind() == "Fold" && feature->params().is_object() &&
                feature->params().value("open", Json(false)) == Json(true)) {
                return body->name();
            }
        }
    }
    return {};
}

void MainWindow::editFlatPattern(const std::string& bodyName)
{
    const auto* found = document_.findAs<GeometryObject>(bodyName);
    if (found == nullptr) {
        return;
    }
    const std::string body = found->name();
    closeForm();
    if (isEditingSketch() && hooks_.stopSketch) {
        hooks_.stopSketch();
    }
    setDesignTab(1);

    const FoldState fold = lastFold(document_, *found);
    bool done = false;
    if (!fold.name.empty()) {
        stack_.beginGroup();
        done = runCommand(CommandRecord("edit_fold").set("feature", fold.name).set("open", !fold.open));
        if (done && fold.open) {
            hideFlatWorkSketches(body, fold.name);
        }
        stack_.endGroup();
    } else {
        if (!sheetRulesOfBody(document_, *found)) {
            showToast(tr("%1 isn't sheet metal: SHEET METAL \u203A Convert to Sheet Metal first.")
                          .arg(QString::fromStdString(found->label().empty() ? body : found->label())));
            return;
        }
        std::string face;
        for (const SelectionEntry& entry : presenter_->selection()) {
            if (entry.objectId == found->id() && !entry.element.IsNull() &&
                entry.element.ShapeType() == TopAbs_FACE) {
                face = found->shape().names.nameOf(entry.element);
            }
        }
        CommandRecord unfold("unfold");
        unfold.set("target", body);
        if (!face.empty()) {
            unfold.set("face", body + "/" + face);
        }
        const std::int64_t stampBefore = stack_.currentSequence();
        const bool outermost = stack_.groupDepth() == 0;
        stack_.beginGroup();
        done = runCommand(unfold) && runCommand(CommandRecord("fold").set("target", body).set("open", true));
        stack_.endGroup();
        // An unfold left without its fold would leave the part flat with nothing to fold it back:
        // the step is taken back whole, and the failed command's toast says why.
        if (!done && outermost && stack_.currentSequence() != stampBefore) {
            stack_.undo();
        }
    }
    if (done) {
        viewport_->clearSelection();
        updateFlatPatternActions();
    }
}

void MainWindow::hideFlatWorkSketches(const std::string& body, const std::string& foldName)
{
    const auto* found = document_.findAs<GeometryObject>(body);
    if (found == nullptr) {
        return;
    }
    // Sketches used by the features between the Unfold and the Fold were drawn for the flat part.
    const std::vector<std::string> features = found->features();
    bool afterUnfold = false;
    for (const std::string& name : features) {
        if (name == foldName) {
            break;
        }
        const auto* feature = dynamic_cast<const FeatureObject*>(document_.objectNamed(name));
        if (!afterUnfold) {
            const auto* param = dynamic_cast<const ParamFeature*>(feature);
            afterUnfold = param != nullptr && param->kind() == "Unfold";
            continue;
        }
        if (feature == nullptr) {
            continue;
        }
        for (const std::string& input : feature->inputs()) {
            const auto* sketch = dynamic_cast<const SketchObject*>(document_.objectNamed(input));
            if (sketch != nullptr && sketch->visible()) {
                runCommand(
                    CommandRecord("set_visibility").set("object", sketch->name()).set("visible", false));
            }
        }
    }
}

void MainWindow::editFlatPatternOfSelection()
{
    if (const std::string open = editedFlatPattern(); !open.empty()) {
        editFlatPattern(open);
        return;
    }
    const auto bodyOf = [this](ObjectId id) {
        return dynamic_cast<const GeometryObject*>(document_.findById(id));
    };
    for (const SelectionEntry& entry : presenter_->selection()) {
        if (const GeometryObject* body = bodyOf(entry.objectId)) {
            editFlatPattern(body->name());
            return;
        }
    }
    if (hooks_.browserSelection) {
        for (const ObjectId id : hooks_.browserSelection()) {
            if (const GeometryObject* body = bodyOf(id)) {
                editFlatPattern(body->name());
                return;
            }
        }
    }
    const GeometryObject* only = nullptr;
    int sheets = 0;
    for (const auto& object : document_.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body != nullptr && sheetRulesOfBody(document_, *body)) {
            only = body;
            ++sheets;
        }
    }
    if (sheets == 1) {
        editFlatPattern(only->name());
        return;
    }
    showToast(tr("Select the sheet metal body (or the face to keep fixed), then Edit Flat Pattern."));
}

void MainWindow::updateFlatPatternActions()
{
    if (actions_.finishFlatPattern == nullptr) {
        return;
    }
    const bool open = !editedFlatPattern().empty();
    actions_.finishFlatPattern->setVisible(open);
    if (finishFlatPatternButton_ != nullptr) {
        finishFlatPatternButton_->setVisible(open && !isEditingSketch() && !machineWorkspace_);
    }
    if (actions_.editFlatPattern != nullptr) {
        actions_.editFlatPattern->setText(open ? tr("Finish Flat Pattern") : tr("Edit Flat Pattern"));
    }
}

}  // namespace cad::ui
