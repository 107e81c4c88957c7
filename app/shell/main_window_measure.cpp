// Measure mode: the measure tool owns the view's clicks and the measure card lists what it
// measured; the mode ends other cards and plane picking, never runs beside a sketch edit, and
// the chosen number of decimals is kept across runs.
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSettings>
#include <QToolButton>

#include "app/chrome/overlay_panel.h"
#include "app/panels/measure_panel.h"
#include "app/panels/measure_tool.h"
#include "app/rendering/viewport.h"
#include "app/shell/built_later.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

const char* const kDecimalsKey = "measure/decimals";

}  // namespace

OverlayPanel* MainWindow::measureCard()
{
    makeMeasureCard();
    return static_cast<OverlayPanel*>(measureCard_);
}

MeasurePanel* MainWindow::measurePanel()
{
    makeMeasureCard();
    return measurePanel_;
}

MeasureTool* MainWindow::measureTool()
{
    makeMeasureCard();
    return measureTool_;
}

void MainWindow::buildMeasureCard()
{
    hooks_.setMeasureMode = [this](bool on) { setMeasureMode(on); };
    hooks_.isMeasuring = [this] { return measureTool_ != nullptr && measureTool_->isActive(); };
    hooks_.clearMeasurePicks = [this] { return measureTool_ != nullptr && measureTool_->clearPicks(); };
}

bool MainWindow::makeMeasureCard()
{
    if (measureToolEnded_) {
        return false;
    }
    if (measureCard_ != nullptr) {
        return true;
    }
    measurePanel_ = new MeasurePanel();
    auto* card = new OverlayPanel(tr("Measure"), QStringLiteral("measure"), measurePanel_, viewport_);
    card->hide();
    measureCard_ = card;
    connect(card, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    measureTool_ = new MeasureTool(document_, *viewport_, *presenter_, this);
    measureTool_->setDecimals(QSettings().value(kDecimalsKey, -1).toInt());
    QToolButton* close = card->addHeaderButton(QStringLiteral("close"), tr("Close (Esc)"));
    connect(close, &QToolButton::clicked, this, [this] { setMeasureMode(false); });
    // Where the window's construction would have left it: before the cards and the banner made
    // after it.
    placeBuiltLater(card, {looksCard_, canvasCard_, modeBanner_});
    connect(measurePanel_, &MeasurePanel::modeChanged, measureTool_, &MeasureTool::setMode);
    connect(measurePanel_, &MeasurePanel::decimalsChanged, this, [this](int decimals) {
        measureTool_->setDecimals(decimals);
        QSettings().setValue(kDecimalsKey, decimals);
    });
    connect(measureTool_, &MeasureTool::changed, this, [this] {
        measurePanel_->showResults(document_, *measureTool_);
        // The card follows the number of result rows.
        if (QLayout* layout = measurePanel_->layout()) {
            layout->activate();
        }
        if (QLayout* layout = measureCard_->layout()) {
            layout->invalidate();
            layout->activate();
        }
        if (measureCard_->isVisibleTo(viewport_)) {
            layoutOverlays();
        }
    });
    connect(measureTool_, &MeasureTool::hoverTextChanged, this, &MainWindow::showHoverText);
    measurePanel_->showResults(document_, *measureTool_);
    return true;
}

void MainWindow::setMeasureMode(bool on)
{
    if (measureToolEnded_) {
        return;
    }
    const bool start = on && !isEditingSketch();
    if (measureTool_ == nullptr && !start) {
        // Never measured: nothing to stop or hide.
        actions_.measure->setChecked(false);
        layoutOverlays();
        return;
    }
    if (start) {
        makeMeasureCard();
        endPlanePickingForCard();
        if (extrudeCard_ != nullptr && extrudeCard_->isVisibleTo(viewport_)) {
            closeExtrudePanel();
        }
        closeFilletPanel();
        if (hooks_.closeHolePanel) {
            hooks_.closeHolePanel(true);
        }
        measureTool_->start();
        measureCard_->show();
    } else {
        measureTool_->stop();
        measureCard_->hide();
        on = false;
    }
    actions_.measure->setChecked(on);
    layoutOverlays();
}

}  // namespace cad::ui
