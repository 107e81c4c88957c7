// The main window's pattern and mirror forms: the hooks of their actions and of the object
// browser, and the stored sketch pattern the sketch session asks to edit.
#include "app/forms/form_card.h"
#include "app/forms/param_feature_form.h"
#include "app/forms/pattern_forms.h"
#include "app/shell/main_window.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"

namespace cad::ui {

void MainWindow::setupPatternForms()
{
    hooks_.openPatternForm = [this](const QString& kind, const QString& name) {
        openPatternForm(kind, name.toStdString());
    };
    hooks_.openSketchPatternForm = [this](int kind, const QString& id) {
        openSketchPatternForm(kind, id.toStdString());
    };
    hooks_.openMirrorForm = [this] { openMirrorForm(); };
    if (sketchSession_ == nullptr) return;
    // A double-click on a pattern (its badge or a copy it made) edits it in the form of its kind.
    connect(sketchSession_.get(), &SketchSession::editPatternRequested, this, [this](const std::string& id) {
        const auto* sketch = document_.findAs<SketchObject>(sketchSession_->sketchName());
        const sketch::Pattern* pattern = sketch != nullptr ? sketch->findPattern(id) : nullptr;
        openSketchPatternForm(pattern != nullptr ? sketchPatternKind(pattern->command) : 0, id);
    });
}

void MainWindow::openPatternForm(const QString& kind, const std::string& setName)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openPatternForm(*formCard_, kind, setName);
}

void MainWindow::openSketchPatternForm(int kind, const std::string& patternId)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openSketchPatternForm(*formCard_, kind, patternId);
}

void MainWindow::openMirrorForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openMirrorForm(*formCard_, featureFormWindow());
}

}  // namespace cad::ui
