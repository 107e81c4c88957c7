// The looks card: materials and appearances painted by clicking with the looks tool, or given to
// the objects picked when painting started, each as one set_material or set_appearance record;
// and the body properties dialog the browser asks for.
#include <QDialog>
#include <QStringList>
#include <QToolButton>

#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/forms/body_properties.h"
#include "app/panels/canvas_calibrate_tool.h"
#include "app/panels/looks_panel.h"
#include "app/panels/looks_tool.h"
#include "app/panels/plane_picker.h"
#include "app/rendering/viewport.h"
#include "app/shell/built_later.h"
#include "app/shell/main_window.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

/// The looks panel's mode of material painting.
constexpr int kMaterialMode = 1;
/// Scopes of the looks panel and tool.
constexpr int kBodyScope = 1;
constexpr int kComponentScope = 2;

}  // namespace

OverlayPanel* MainWindow::looksCard()
{
    makeLooksCard();
    return static_cast<OverlayPanel*>(looksCard_);
}

LooksPanel* MainWindow::looksPanel()
{
    makeLooksCard();
    return looksPanel_;
}

LooksTool* MainWindow::looksTool()
{
    makeLooksCard();
    return looksTool_;
}

void MainWindow::buildLooksCard()
{
    connect(browser_, &ObjectBrowser::looksRequested, this, [this](ObjectId id, bool material) {
        if (const DocumentObject* object = document_.findById(id)) {
            startPainting(material, {object->name()});
        }
    });
    // The browser's delete request is wired with the browser itself.
    connect(browser_, &ObjectBrowser::propertiesRequested, this, [this](ObjectId id) {
        if (const DocumentObject* object = document_.findById(id)) {
            showBodyProperties(object->name());
        }
    });

    hooks_.startPainting = [this](int mode, const QStringList& targets) {
        std::vector<std::string> picks;
        for (const QString& target : targets) {
            picks.push_back(target.toStdString());
        }
        startPainting(mode == kMaterialMode, std::move(picks));
    };
    hooks_.closeLooks = [this] { closeLooks(); };
}

bool MainWindow::makeLooksCard()
{
    if (looksToolEnded_) {
        return false;
    }
    if (looksCard_ != nullptr) {
        return true;
    }
    looksPanel_ = new LooksPanel();
    auto* card = new OverlayPanel(tr("Appearance"), QStringLiteral("appearance"), looksPanel_, viewport_);
    card->setObjectName("looksCard");
    card->hide();
    looksCard_ = card;
    connect(card, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    QToolButton* close = card->addHeaderButton(QStringLiteral("close"), tr("Close (Esc)"));
    connect(close, &QToolButton::clicked, this, &MainWindow::closeLooks);
    // Where the window's construction would have left it: before the canvas card made after it.
    placeBuiltLater(card, {canvasCard_});
    looksTool_ = new LooksTool(document_, *viewport_, *presenter_, this);

    connect(looksTool_, &LooksTool::paint, this, [this](const std::string& target) { applyLook(target); });
    connect(looksPanel_, &LooksPanel::currentChanged, this, &MainWindow::applyLookToPicks);
    connect(looksPanel_, &LooksPanel::scopeChanged, this,
            [this] { looksTool_->setScope(looksPanel_->scope()); });
    connect(looksPanel_, &LooksPanel::done, this, &MainWindow::closeLooks);
    connect(looksTool_, &LooksTool::hoverTextChanged, this, &MainWindow::showHoverText);
    return true;
}

void MainWindow::startPainting(bool material, std::vector<std::string> picks)
{
    if (isEditingSketch() || !makeLooksCard()) {
        return;
    }
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    if (filletCard_ != nullptr && filletCard_->isVisibleTo(viewport_)) {
        closeFilletPanel();
    }
    setMeasureMode(false);
    if (extrudeCard_ != nullptr && extrudeCard_->isVisibleTo(viewport_)) {
        closeExtrudePanel();
    }
    if (planePicker_ != nullptr && planePicker_->isActive()) {
        endPlanePickingForCard();
        pendingCanvasPicture_.clear();
    }
    // The canvas card's calibration would lose the view to the paint tool.
    if (hooks_.closeCanvasCard) {
        hooks_.closeCanvasCard();
    }

    looksPicks_ = std::move(picks);
    looksPanel_->setMode(material ? kMaterialMode : 0);
    looksCard()->setTitle(material ? tr("Physical Material") : tr("Appearance"),
                          material ? QStringLiteral("material") : QStringLiteral("appearance"));
    if (!looksPicks_.empty()) {
        if (const DocumentObject* first = document_.objectNamed(looksPicks_.front())) {
            const std::string& own = material ? first->material() : first->appearance();
            if (!own.empty()) {
                looksPanel_->setCurrent(own);
            }
            looksPanel_->setScope(first->typeName() == "Component" ? kComponentScope : kBodyScope);
            const std::string& shown = first->label().empty() ? first->name() : first->label();
            looksPanel_->setMessage(
                tr("Picks go on %1; clicks in the view paint as well.").arg(QString::fromStdString(shown)),
                false);
        }
    }
    looksTool_->start(material ? kMaterialMode : 0);
    looksTool_->setScope(looksPanel_->scope());
    looksCard_->show();
    layoutOverlays();
}

void MainWindow::closeLooks()
{
    if (looksCard_ == nullptr) {
        return;
    }
    looksTool_->stop();
    looksPicks_.clear();
    looksCard_->hide();
    showHoverText(QString());
    layoutOverlays();
}

void MainWindow::applyLook(const std::string& targets)
{
    const bool material = looksPanel_->mode() == kMaterialMode;
    CommandRecord record(material ? "set_material" : "set_appearance");
    record.set(material ? "objects" : "targets", targets);
    record.set(material ? "material" : "appearance", looksPanel_->current());
    CommandResult result;
    runResponsive([&] { result = stack_.run(record); });
    looksPanel_->setMessage(result.ok ? QString() : QString::fromStdString(result.message), !result.ok);
}

void MainWindow::applyLookToPicks()
{
    if (looksPicks_.empty()) {
        return;
    }
    std::string joined;
    for (const std::string& pick : looksPicks_) {
        if (!joined.empty()) {
            joined += "; ";
        }
        joined += pick;
    }
    applyLook(joined);
}

void MainWindow::endLooksAndCanvasTools()
{
    // Stopping a tool emits what the cards react to: they hear nothing from here on.
    if (looksTool_ != nullptr) {
        looksTool_->disconnect(this);
        looksTool_->stop();
        delete looksTool_;
        looksTool_ = nullptr;
    }
    looksToolEnded_ = true;
    if (canvasCalibrateTool_ != nullptr) {
        canvasCalibrateTool_->disconnect(this);
        canvasCalibrateTool_->stop();
        delete canvasCalibrateTool_;
        canvasCalibrateTool_ = nullptr;
    }
}

void MainWindow::showBodyProperties(const std::string& name)
{
    const std::unique_ptr<QDialog> dialog = makeBodyPropertiesDialog(document_, name, this);
    if (dialog != nullptr) {
        dialog->exec();
    }
}

}  // namespace cad::ui
