// The main window's way to each editor: an object activated in the browser or the history opens
// its card, form or sketch session; a plane chosen in the plane picker becomes a new sketch on it
// or the place of a pending canvas picture.
#include <type_traits>

#include <QAction>
#include <QLabel>
#include <QTimer>

#include "app/panels/plane_picker.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/modelling_cards.h"
#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/pattern_set_object.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

template <class... Args>
void call(const std::function<void(Args...)>& hook, const std::type_identity_t<Args>&... args)
{
    if (hook) {
        hook(args...);
    }
}

}  // namespace

void MainWindow::editObject(ObjectId id)
{
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return;
    }
    const QString name = QString::fromStdString(object->name());
    const std::string_view type = object->typeName();
    const auto* feature = dynamic_cast<const ParamFeature*>(object);
    const std::string kind = feature != nullptr ? feature->kind() : std::string();

    if (dynamic_cast<const SketchObject*>(object) != nullptr) {
        editSketch(name);
    } else if (kind == "Extrude") {
        call(hooks_.editExtrude, name);
    } else if (kind == "Fillet" || kind == "Chamfer" || kind == "Shell") {
        call(hooks_.editFillet, name);
    } else if (kind == "Hole" || kind == "Thread") {
        call(hooks_.editHole, name);
    } else if (dynamic_cast<const PlaneObject*>(object) != nullptr) {
        call(hooks_.openPlaneForm, name);
    } else if (dynamic_cast<const SectionObject*>(object) != nullptr) {
        call(hooks_.openSectionForm, name);
    } else if (type == "Component") {
        toggleComponentEditing(id);
    } else if (type == "Instance") {
        call(hooks_.openMoveForm, name);
    } else if (type == "Connection") {
        call(hooks_.openConnectionForm, name);
    } else if (type == "Canvas") {
        call(hooks_.editCanvas, name);
    } else if (type == "Deviation") {
        call(hooks_.openDeviationForm, name);
    } else if (const auto* pattern = dynamic_cast<const PatternSetObject*>(object)) {
        const Json& params = pattern->params();
        const auto found = params.is_object() ? params.find("pattern") : params.end();
        const QString patternKind = params.is_object() && found != params.end() && found->is_string()
                                        ? QString::fromStdString(found->get<std::string>())
                                        : QStringLiteral("rectangular");
        call(hooks_.openPatternForm, patternKind, name);
    } else if (feature != nullptr) {
        call(hooks_.openFeatureForm, QString::fromStdString(kind), name);
    } else if (dynamic_cast<const CamSetup*>(object) != nullptr) {
        call(hooks_.openSetupForm, name);
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(object)) {
        call(hooks_.openOperationForm, QString::fromStdString(operation->strategyName()), name);
    }
}

void MainWindow::createAndEditSketch(const CommandRecord& record)
{
    if (!runCommand(record)) {
        return;
    }
    const CommandRecord* made = stack_.lastUndo();
    const std::optional<std::string> name = made != nullptr ? made->string("name") : std::nullopt;
    const auto* sketch = name ? document_.findAs<SketchObject>(*name) : nullptr;
    if (sketch != nullptr) {
        editObject(sketch->id());
    }
}

void MainWindow::startPlanePicking(const QString& hint)
{
    setPlanePickerActive(true);
    // The picker draws origin planes of its own.
    showOrigin(false);
    modeBanner_->setText(hint.toHtmlEscaped());
    modeBanner_->setVisible(!hint.isEmpty());
    planePicker_->start();
    layoutOverlays();
}

void MainWindow::restoreOriginSoon()
{
    QTimer::singleShot(0, this, [this] { showOrigin(actions_.origin->isChecked()); });
}

void MainWindow::planeChosen(const PlaneChoice& choice)
{
    setPlanePickerActive(false);
    restoreOriginSoon();
    modeBanner_->hide();
    layoutOverlays();
    if (pendingCanvasPicture_.isEmpty()) {
        CommandRecord record("create_sketch");
        if (!choice.planeName.empty()) {
            record.set("on", choice.planeName);
        } else if (!choice.originPlane.empty()) {
            record.set("plane", choice.originPlane);
        } else {
            const std::optional<gp_Ax3> plane =
                choice.face.IsNull() ? std::nullopt : sketch::planeOfFace(choice.face);
            if (!plane) {
                return;
            }
            record = sketchRecordOnPlane(*plane);
            if (const DocumentObject* support = document_.findById(choice.objectId)) {
                record.set("support", support->name());
            }
        }
        createAndEditSketch(record);
        return;
    }
    CommandRecord record("insert_canvas");
    record.set("path", pendingCanvasPicture_.toStdString());
    pendingCanvasPicture_.clear();
    if (!choice.planeName.empty()) {
        record.set("on", choice.planeName);
    } else if (!choice.originPlane.empty()) {
        record.set("plane", choice.originPlane);
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(choice.objectId))) {
        const std::string face = body->shape().names.nameOf(choice.face);
        if (face.empty()) {
            return;
        }
        record.set("on", body->name() + "/" + face);
    }
    call(hooks_.calibrateCanvas, record);
}

}  // namespace cad::ui
