// The canvas card: a picture chosen and placed on a picked plane or flat face as a canvas, the
// card's edits of its size, place, angle, opacity and flips, and the two-click calibration to its
// true size; every change one command record run through the window's stack.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>

#include "app/chrome/overlay_panel.h"
#include "app/forms/drawing_files.h"
#include "app/panels/canvas_calibrate_tool.h"
#include "app/panels/canvas_panel.h"
#include "app/panels/plane_picker.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

const char* const kPicturesFolder = "pictures";

}  // namespace

OverlayPanel* MainWindow::canvasCard() const
{
    return static_cast<OverlayPanel*>(canvasCard_);
}

void MainWindow::buildCanvasCard()
{
    canvasPanel_ = new CanvasPanel();
    auto* card = new OverlayPanel(tr("Canvas"), QStringLiteral("canvas"), canvasPanel_, viewport_);
    card->setObjectName("canvasCard");
    card->hide();
    canvasCard_ = card;
    // The window lays its cards out again whenever one resizes (wired for every card at the end of
    // the constructor).
    QToolButton* close = card->addHeaderButton(QStringLiteral("close"), tr("Close (Esc)"));
    connect(close, &QToolButton::clicked, this, &MainWindow::closeCanvasCard);
    canvasCalibrateTool_ = new CanvasCalibrateTool(document_, *viewport_, this);

    connect(canvasPanel_, &CanvasPanel::edited, this,
            [this](const CommandRecord& record) { showCanvasOutcome(runCanvasCommand(record)); });
    connect(canvasPanel_, &CanvasPanel::calibrateRequested, this, [this] {
        canvasCalibrateTool_->start(canvasPanel_->canvasName());
        canvasPanel_->showCalibrationStep(true, 0);
        canvasPanel_->setMessage(QString(), false);
    });
    connect(canvasCalibrateTool_, &CanvasCalibrateTool::picked, this, [this] {
        canvasPanel_->showCalibrationStep(true, static_cast<int>(canvasCalibrateTool_->points().size()));
    });
    connect(canvasPanel_, &CanvasPanel::calibrateAccepted, this, &MainWindow::acceptCalibration);
    connect(canvasPanel_, &CanvasPanel::done, this, &MainWindow::closeCanvasCard);

    hooks_.insertCanvas = [this] { insertCanvas(); };
    hooks_.closeCanvasCard = [this] { closeCanvasCard(); };
    hooks_.editCanvas = [this](const QString& name) { editCanvas(name.toStdString()); };
    hooks_.calibrateCanvas = [this](const CommandRecord& record) { placeCanvas(record); };
}

CommandResult MainWindow::runCanvasCommand(const CommandRecord& record)
{
    CommandResult result;
    runResponsive([&] { result = stack_.run(record); });
    return result;
}

void MainWindow::showCanvasOutcome(const CommandResult& result)
{
    canvasPanel_->setMessage(result.ok ? QString() : QString::fromStdString(result.message), !result.ok);
    // The fields show what the document holds now, a refused value's stored one among them.
    canvasPanel_->loadCanvas(document_, canvasPanel_->canvasName());
}

void MainWindow::acceptCalibration(double distance)
{
    const std::vector<CanvasCalibrateTool::PlanePoint>& points = canvasCalibrateTool_->points();
    if (!canvasCalibrateTool_->isActive() || points.size() < 2) {
        return;
    }
    CommandRecord record("calibrate_canvas");
    record.set("canvas", canvasPanel_->canvasName());
    record.set("x1", points[0].first).set("y1", points[0].second);
    record.set("x2", points[1].first).set("y2", points[1].second);
    record.set("distance", distance);
    const CommandResult result = runCanvasCommand(record);
    canvasCalibrateTool_->stop();
    canvasPanel_->showCalibrationStep(false, 0);
    showCanvasOutcome(result);
}

void MainWindow::insertCanvas()
{
    if (canvasPanel_ == nullptr || isEditingSketch()) {
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Insert Canvas"), lastFolder(kPicturesFolder, QString()),
                                     tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp);;All files (*)"));
    if (path.isEmpty()) {
        return;
    }
    rememberFolder(kPicturesFolder, path);
    // The plane pick owns the view: the cards that use it close first.
    closeLooks();
    closeCanvasCard();
    pendingCanvasPicture_ = path;
    viewport_->clearSelection();
    setPlanePickerActive(true);
    planePicker_->start();
    showOrigin(actions_.origin != nullptr && actions_.origin->isChecked());
    modeBanner_->setText(
        tr("<span style='color:#05aa3d;font-weight:700;letter-spacing:1px'>CANVAS</span>"
           "&nbsp;&nbsp;Click a plane or a flat face&nbsp;&nbsp;"
           "<span style='color:#8b97a5'>\u00B7&nbsp; Esc to cancel</span>"));
    modeBanner_->show();
    layoutOverlays();
}

void MainWindow::placeCanvas(const CommandRecord& record)
{
    const bool placed = runCommand(record);
    layoutOverlays();
    if (!placed) {
        return;
    }
    // The newest canvas is the one just placed.
    const auto& objects = document_.objects();
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if ((*object)->typeName() != "Canvas") {
            continue;
        }
        editCanvas((*object)->name());
        canvasPanel_->setMessage(
            tr("Calibrate it to set its true size: click two points a known distance apart."), false);
        return;
    }
}

void MainWindow::editCanvas(const std::string& name)
{
    if (canvasPanel_ == nullptr || isEditingSketch()) {
        return;
    }
    const auto* canvas = document_.findAs<CanvasObject>(name);
    if (canvas == nullptr) {
        return;
    }
    // The calibration tool and the paint tool both want the view's clicks.
    closeLooks();
    canvasCalibrateTool_->stop();
    canvasPanel_->setUnit(document_.lengthUnit());
    canvasPanel_->showCalibrationStep(false, 0);
    canvasPanel_->setMessage(QString(), false);
    canvasPanel_->loadCanvas(document_, canvas->name());
    canvasCard_->show();
    layoutOverlays();
}

void MainWindow::closeCanvasCard()
{
    if (canvasCard_ == nullptr) {
        return;
    }
    canvasCalibrateTool_->stop();
    canvasCard_->hide();
    layoutOverlays();
}

}  // namespace cad::ui
