// The Dimensions card of the main window: the editable dimensions of the one sketch entity
// selected in the sketch session, a spline's summary on the status line instead, and a field
// committed there running edit_sketch_entity for that entity.
#include <QLabel>

#include "app/chrome/overlay_panel.h"
#include "app/rendering/viewport.h"
#include "app/shell/entity_dimensions.h"
#include "app/shell/main_window.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"

namespace cad::ui {

OverlayPanel* MainWindow::dimensionsCard() const
{
    return dimensionsCard_;
}

void MainWindow::buildDimensionsCard()
{
    dimensionFields_ = new DimensionFields(true);
    dimensionsCard_ =
        new OverlayPanel(tr("Dimensions"), QStringLiteral("rectangle"), dimensionFields_, viewport_);
    dimensionsCard_->setObjectName("dimensionsCard");
    dimensionsCard_->hide();
    dimensionFields_->setUnit(document_.lengthUnit());
    connect(dimensionFields_, &DimensionFields::fieldCommitted, this, &MainWindow::commitEntityDimension);
    connect(sketchSession_.get(), &SketchSession::selectionChanged, this, [this](const std::string& entity) {
        showEntityDimensions(entity);
        refreshActionStates();
    });
    connect(sketchSession_.get(), &SketchSession::activeChanged, this, [this](bool active) {
        if (!active && dimensionsCard_->isVisibleTo(viewport_)) {
            dimensionsCard_->hide();
            layoutOverlays();
        }
    });
    // The unit reaches the card; whoever set the hook before keeps being called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        dimensionFields_->setUnit(unit);
        refreshEntityDimensions();
    };
}

void MainWindow::showEntityDimensions(const std::string& entityName)
{
    const SketchObject* sketch = sketchSession_ != nullptr && sketchSession_->isActive()
                                     ? document_.findAs<SketchObject>(sketchSession_->sketchName())
                                     : nullptr;
    const sketch::Entity* entity =
        sketch != nullptr && !entityName.empty() && !isFormOpen() ? sketch->findEntity(entityName) : nullptr;
    if (entity == nullptr) {
        dimensionsCard_->hide();
        layoutOverlays();
        return;
    }
    const EntityDimensions dimensions = entityDimensions(*entity);
    if (dimensions.spline) {
        dimensionsCard_->hide();
        layoutOverlays();
        setHudText(dimensions.splineSummary);
        return;
    }
    dimensionFields_->setFields(dimensions.fields);
    for (const auto& [key, value] : dimensions.values) {
        dimensionFields_->setValue(key, value);
    }
    dimensionsCard_->show();
    dimensionsCard_->raise();
    layoutOverlays();
    setHudText(QString::fromStdString(entityName));
}

void MainWindow::refreshEntityDimensions()
{
    if (dimensionsCard_ != nullptr && dimensionsCard_->isVisibleTo(viewport_) && sketchSession_ != nullptr) {
        showEntityDimensions(sketchSession_->selectedEntity());
    }
}

void MainWindow::commitEntityDimension(const std::string& key, double value)
{
    if (sketchSession_ == nullptr || !sketchSession_->isActive()) {
        return;
    }
    // Copied: the command's event may change the session's selection.
    const std::string entity = sketchSession_->selectedEntity();
    if (entity.empty()) {
        return;
    }
    runCommand(CommandRecord("edit_sketch_entity")
                   .set("sketch", sketchSession_->sketchName())
                   .set("entity", entity)
                   .set(key, value));
    showEntityDimensions(entity);
}

}  // namespace cad::ui
