// The main window around the sketch session: the session and the typing bar made and wired,
// the sketch hooks it fills, the window changed when a sketch edit starts or ends (focus, tool
// strips, actions, the SKETCH banner), the bar shown while a drawing step runs, and editing a
// sketch from the browser.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "app/panels/footprint_tool.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"

namespace cad::ui {
namespace {

constexpr int kToolCount = 20;

}  // namespace

void MainWindow::buildSketchSession()
{
    sketchSession_ = std::make_unique<SketchSession>(
        document_, *viewport_, [this](const CommandRecord& record) { return runCommand(record); });
    SketchSession* session = sketchSession_.get();
    session->undoGroup = [this](bool open) {
        if (open) {
            stack_.beginGroup();
        } else {
            stack_.endGroup();
        }
    };

    dimensionBar_ = new DimensionFields(false, viewport_);
    dimensionBar_->hide();
    connect(dimensionBar_, &DimensionFields::typedChanged, this,
            [this] { sketchSession_->setTypedValues(dimensionBar_->typedValues()); });
    connect(dimensionBar_, &DimensionFields::committed, this, [this] {
        sketchSession_->commitTypedValues();
        dimensionBar_->clear();
        viewport_->setFocus(Qt::OtherFocusReason);
    });
    connect(dimensionBar_, &DimensionFields::cancelled, this, [this] {
        const bool typed = dimensionBar_->hasTypedValue();
        dimensionBar_->clear();
        sketchSession_->setTypedValues({});
        viewport_->setFocus(Qt::OtherFocusReason);
        if (!typed) {
            handleEscape();
        }
    });

    connect(session, &SketchSession::activeChanged, this, &MainWindow::setSketchMode);
    connect(session, &SketchSession::statusChanged, this, &MainWindow::setHudText);
    connect(session, &SketchSession::toolChanged, this,
            [this](SketchTool tool) { updateDimensionBar(static_cast<int>(tool)); });
    connect(session, &SketchSession::stepChanged, this, &MainWindow::refreshDimensionBar);
    connect(session, &SketchSession::constructionModeChanged, actions_.construction, &QAction::setChecked);
    connect(session, &SketchSession::liveValues, this, [this](const std::map<std::string, double>& values) {
        for (const auto& [key, value] : values) {
            dimensionBar_->setPlaceholderValue(key, value);
        }
        if (dimensionBar_->isVisible() && !dimensionBar_->hasTypedValue()) {
            layoutOverlays();
        }
    });
    connect(session, &SketchSession::typingRequested, this, [this](const QString& text) {
        refreshDimensionBar();
        dimensionBar_->startTyping(text);
    });
    connect(session, &SketchSession::constraintSelectionChanged, this, [this] { refreshActionStates(); });
    connect(session, &SketchSession::hoverTextChanged, this, &MainWindow::showHoverText);

    hooks_.startSketchSession = [this](const QString& name) { editSketch(name); };
    hooks_.sketchName = [this] { return QString::fromStdString(sketchSession_->sketchName()); };
    hooks_.sketchTool = [this] { return static_cast<int>(sketchSession_->tool()); };
    hooks_.setSketchTool = [this](int tool) {
        if (tool >= 0 && tool < kToolCount) {
            sketchSession_->setTool(static_cast<SketchTool>(tool));
        }
    };
    hooks_.cancelSketchStep = [this] { return sketchSession_->cancelStep(); };
    hooks_.stopSketch = [this] { sketchSession_->stop(); };
    hooks_.lookAtSketch = [this] { sketchSession_->lookAt(); };
    hooks_.refreshSketch = [this] { sketchSession_->refresh(); };
    hooks_.sketchCurrentEntity = [this] { return QString::fromStdString(sketchSession_->selectedEntity()); };
    hooks_.sketchSelectedNames = [this] {
        QStringList names;
        for (const std::string& name : sketchSession_->selection()) {
            names.append(QString::fromStdString(name));
        }
        return names;
    };
    hooks_.sketchSelectedConstraint = [this] {
        return QString::fromStdString(sketchSession_->selectedConstraint());
    };
    hooks_.resumeSketchTool = [this] {
        if (sketchSession_->isActive()) {
            viewport_->setTool(sketchSession_.get());
        }
    };
    hooks_.toggleConstruction = [this](bool on) { toggleConstruction(on); };
    hooks_.setSketchChainSelection = [this](bool on) { sketchSession_->chainSelection = on; };
    if (actions_.chainSelection != nullptr) {
        sketchSession_->chainSelection = actions_.chainSelection->isChecked();
    }
    // The unit reaches the session and the bar; whoever set the hook before keeps being called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        sketchSession_->setUnit(unit);
        dimensionBar_->setUnit(unit);
    };
    buildDimensionsCard();
    buildSketchEditing();
    buildSketchPanels();
    buildSketchCards();
}

void MainWindow::endSketchSession()
{
    if (sketchSession_ == nullptr) {
        return;
    }
    // The window is being taken apart: the session leaves the view without telling it.
    disconnect(sketchSession_.get(), nullptr, this, nullptr);
    removeTextPreview();
    delete footprintTool_;
    footprintTool_ = nullptr;
    sketchSession_->stop();
    sketchSession_.reset();
}

void MainWindow::toggleConstruction(bool on)
{
    const SketchObject* sketch =
        sketchSession_->isActive() ? document_.findAs<SketchObject>(sketchSession_->sketchName()) : nullptr;
    const std::string& current = sketchSession_->selectedEntity();
    const sketch::Entity* entity =
        sketch != nullptr && !current.empty() ? sketch->findEntity(current) : nullptr;
    if (entity == nullptr) {
        sketchSession_->setConstructionMode(on);
        return;
    }
    // The action keeps showing the drawing mode; the selected entity changes its own flag.
    actions_.construction->setChecked(sketchSession_->constructionMode());
    runCommand(CommandRecord("set_construction")
                   .set("sketch", sketch->name())
                   .set("entity", entity->name)
                   .set("construction", !entity->construction));
}

void MainWindow::editSketch(const QString& name)
{
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    if (hooks_.isMeasuring && hooks_.setMeasureMode && hooks_.isMeasuring()) {
        hooks_.setMeasureMode(false);
    }
    layoutOverlays();
    if (hooks_.closeFilletPanel) {
        hooks_.closeFilletPanel();
    }
    viewport_->clearSelection();
    sketchSession_->start(name.toStdString());
}

void MainWindow::setSketchMode(bool active)
{
    const SketchObject* sketch =
        active ? dynamic_cast<const SketchObject*>(document_.findByName(sketchSession_->sketchName()))
               : nullptr;
    presenter_->setFocusObject(sketch != nullptr ? sketch->id() : 0);
    if (active && machineWorkspace_ && hooks_.setMachineWorkspace) {
        hooks_.setMachineWorkspace(false);
    }
    updateToolStrips();
    finishSketchButton_->setVisible(active);
    setSketchActionsEnabled(active);
    if (!active) {
        if (footprintCard_ != nullptr && footprintCard_->isVisible() && hooks_.closeFootprintPanel) {
            hooks_.closeFootprintPanel();
        }
        if (hooks_.closeTextPanel) {
            hooks_.closeTextPanel();
        }
        sketchSession_->setConstructionMode(false);
    } else {
        modeBanner_->setText(tr("<span style='color:#05aa3d;font-weight:700;letter-spacing:1px'>SKETCH</span>"
                                "&nbsp;&nbsp;%1&nbsp;&nbsp;<span style='color:#8b97a5'>\u00b7&nbsp; Esc to "
                                "finish</span>")
                                 .arg(QString::fromStdString(sketchSession_->sketchName()).toHtmlEscaped()));
    }
    modeBanner_->setVisible(active);
    layoutOverlays();
    refreshActionStates();
}

bool MainWindow::sketchStepUnderWay() const
{
    return sketchSession_ != nullptr && sketchSession_->isActive() &&
           (!sketchSession_->stepPoints().empty() ||
            (sketchSession_->tool() == SketchTool::Offset && !sketchSession_->offsetPicks().empty()));
}

void MainWindow::refreshDimensionBar()
{
    if (sketchStepUnderWay()) {
        dimensionBar_->setFields(sketchSession_->liveFields());
        dimensionBar_->show();
        dimensionBar_->raise();
    } else {
        dimensionBar_->clear();
        if (dimensionBar_->isAncestorOf(QApplication::focusWidget())) {
            viewport_->setFocus(Qt::OtherFocusReason);
        }
        dimensionBar_->hide();
    }
    layoutOverlays();
}

void MainWindow::updateDimensionBar(int tool)
{
    checkSketchTool(tool);
    refreshDimensionBar();
}

bool MainWindow::tabIntoDimensionBar(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Tab) {
        return false;
    }
    if (!sketchStepUnderWay() || !dimensionBar_->isVisible()) {
        return false;
    }
    dimensionBar_->tabIntoFields();
    return true;
}

}  // namespace cad::ui
