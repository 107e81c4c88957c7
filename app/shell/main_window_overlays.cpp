// The main window's overlays over the 3D view: building them, laying them out whenever the view
// or an overlay changes, the status line, and the readout of the view's selection in it.
#include <algorithm>

#include <QAction>
#include <QLabel>
#include <QToolButton>

#include "app/chrome/command_log.h"
#include "app/chrome/drag_handle.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/overlay_layout.h"
#include "app/shell/selection_readout.h"
#include "app/sketcher/dimension_fields.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/element_history.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

/// The form card's width, logical pixels.
constexpr int kFormCardWidth = 300;

QLabel* makeOverlayLabel(QWidget* view, const QString& objectName, const QString& text = {})
{
    auto* label = new QLabel(text, view);
    label->setObjectName(objectName);
    return label;
}

QStringList nameList(const std::vector<std::string>& names)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        list.append(QString::fromStdString(name));
    }
    return list;
}

}  // namespace

void MainWindow::buildLogAndHistory()
{
    commandLog_ = new CommandLog();
    commandLogCard_ = new OverlayPanel(tr("Command Log"), QStringLiteral("terminal"), commandLog_, viewport_);
    commandLogCard_->setCollapsed(true);
    connect(commandLogCard_, &OverlayPanel::collapsedChanged, this, &MainWindow::layoutOverlays);
    hooks_.appendLogEntry = [this](const CommandEvent& event) { commandLog_->appendEntry(event); };
    hooks_.appendLogComment = [this](const QString& text) { commandLog_->appendComment(text); };
    hooks_.commandLogText = [this] { return commandLog_->toPlainText(); };
    actions_.commandLog->setEnabled(true);
    connect(actions_.commandLog, &QAction::toggled, this, [this](bool on) {
        commandLogCard_->setVisible(on);
        layoutOverlays();
    });

    historyPanel_ = new HistoryPanel(document_, viewport_);
    historyPanel_->runCommands = [this](const std::vector<CommandRecord>& records) {
        return runCommands(records);
    };
    connect(historyPanel_, &HistoryPanel::deleteRequested, this,
            [this](ObjectId id) { deleteObjects({id}); });
    connect(historyPanel_, &HistoryPanel::expandedChanged, this, &MainWindow::layoutOverlays);
    connect(historyPanel_, &HistoryPanel::editRequested, browser_, &ObjectBrowser::objectActivated);
}

void MainWindow::buildOverlays()
{
    // Later siblings are drawn above earlier ones: the order of creation is the stacking order.
    buildBrowser();
    buildLogAndHistory();
    hud_ = makeOverlayLabel(viewport_, "hud");
    // The readout carries names users and clients gave: never read as markup.
    hud_->setTextFormat(Qt::PlainText);
    hud_->hide();

    hint_ =
        makeOverlayLabel(viewport_, "hint",
                         tr("Middle-drag pan  \u00b7  Right-drag orbit  \u00b7  Wheel zoom  \u00b7  F fit"));
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    buildExtrudeCard();

    // Hidden until a card or form shows it; they route its values.
    dragHandle_ = new DragHandle(viewport_);
    buildHoleCard();
    buildFilletCard();
    buildMeasureCard();
    buildLooksCard();
    buildCanvasCard();

    modeBanner_ = makeOverlayLabel(viewport_, "modeBanner");
    modeBanner_->setTextFormat(Qt::RichText);
    modeBanner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    modeBanner_->hide();

    toast_ = makeOverlayLabel(viewport_, "toast");
    toast_->setWordWrap(true);
    // Toasts carry names and messages from files, clients and services: never read as markup.
    toast_->setTextFormat(Qt::PlainText);
    toast_->hide();

    viewport_->installEventFilter(this);
    viewport_->setAcceptDrops(true);
}

void MainWindow::layoutOverlays()
{
    if (hud_ == nullptr || viewport_->rect().isEmpty()) {
        return;
    }
    placeDeviationLegend(viewport_->rect());
    overlay::LayoutInput input;
    input.view = viewport_->size();
    input.windowWidth = width();
    if (!viewCubeControls_.empty()) {
        input.cubeCentre = viewport_->viewCubeCenter();
        input.cubeSize = viewport_->viewCubeSize();
        for (const ViewCubeControl& control : viewCubeControls_) {
            input.cubeControls.push_back({control.widget->size(), control.dx, control.dy});
        }
    }
    input.browser.visible = browserCard_->isVisibleTo(viewport_);
    input.browser.collapsed = browserCard_->isCollapsed();
    input.browser.contentHeight = browser_->contentHeight();
    input.commandLog.visible = commandLogCard_->isVisibleTo(viewport_);
    input.commandLog.collapsed = commandLogCard_->isCollapsed();
    if (historyPanel_ != nullptr) {
        input.historyExpanded = historyPanel_->isExpanded();
    }
    hud_->adjustSize();
    input.hud = hud_->size();
    hint_->adjustSize();
    input.hint = hint_->size();
    if (dimensionBar_ != nullptr && dimensionBar_->isVisibleTo(viewport_)) {
        dimensionBar_->adjustSize();
        input.dimensionBar = dimensionBar_->size();
        input.pointer = sketchSession_->cursor();
    }
    if (modeBanner_->isVisibleTo(viewport_)) {
        modeBanner_->adjustSize();
        input.modeBanner = modeBanner_->size();
    }
    if (componentBanner_ != nullptr && componentBanner_->isVisibleTo(viewport_)) {
        componentBanner_->adjustSize();
        input.componentBanner = componentBanner_->size();
        input.editingSketch = isEditingSketch();
    }
    if (toast_->isVisibleTo(viewport_)) {
        toast_->setMaximumWidth(overlay::toastMaximumWidth(input.view.width()));
        toast_->adjustSize();
        input.toast = toast_->size();
    }

    // The right-hand cards share the top-right spot; the form card's fields fit its height first.
    std::vector<OverlayPanel*> rightCards;
    if (formCard_ != nullptr && formCard_->card()->isVisibleTo(viewport_)) {
        formCard_->form().fitHeight(overlay::layOut(input).formHeight);
    }
    const std::pair<QWidget*, int> cardWidths[] = {
        {dimensionsCard_, 280}, {formCard_ != nullptr ? formCard_->card() : nullptr, kFormCardWidth},
        {textCard_, 300},       {footprintCard_, 290},
        {holeCard_, 320},       {filletCard_, 300},
        {looksCard_, 300},      {canvasCard_, 300},
        {measureCard_, 300},    {extrudeCard_, 300}};
    for (const auto& [widget, preferredWidth] : cardWidths) {
        auto* card = qobject_cast<OverlayPanel*>(widget);
        if (card == nullptr || !card->isVisibleTo(viewport_)) {
            continue;
        }
        rightCards.push_back(card);
        overlay::RightCardInput right;
        right.preferredWidth = preferredWidth;
        right.minimumHintWidth = card->minimumSizeHint().width();
        right.hintHeight = card->sizeHint().height();
        if (card->hasHeightForWidth()) {
            right.heightForWidth = [card](int outer) { return card->heightForWidth(outer); };
        }
        input.rightCards.push_back(std::move(right));
    }

    const overlay::LayoutResult placed = overlay::layOut(input);
    for (std::size_t i = 0; i < rightCards.size(); ++i) {
        rightCards[i]->setCardGeometry(placed.rightCards[i]);
        rightCards[i]->raise();
    }
    for (std::size_t i = 0; i < viewCubeControls_.size(); ++i) {
        viewCubeControls_[i].widget->move(placed.cubeControls[i]);
        viewCubeControls_[i].widget->raise();
    }
    if (input.browser.visible) {
        browserCard_->setCardGeometry(placed.browser);
    }
    if (input.commandLog.visible) {
        commandLogCard_->setCardGeometry(placed.commandLog);
    }
    if (historyPanel_ != nullptr) {
        historyPanel_->setGeometry(placed.history);
        historyPanel_->raise();
    }
    hud_->move(placed.hud);
    hint_->move(placed.hint);
    hint_->setVisible(placed.hintVisible);
    if (groupLabel_ != nullptr) {
        groupLabel_->setVisible(!placed.narrow);
        const Qt::ToolButtonStyle finishStyle =
            placed.narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
        finishSketchButton_->setToolButtonStyle(finishStyle);
        finishComponentButton_->setToolButtonStyle(finishStyle);
    }
    if (input.dimensionBar) {
        dimensionBar_->move(placed.dimensionBar);
        dimensionBar_->raise();
    }
    if (input.modeBanner) {
        modeBanner_->move(placed.modeBanner);
    }
    if (input.componentBanner) {
        componentBanner_->move(placed.componentBanner);
    }
    if (input.toast) {
        toast_->move(placed.toast);
    }
}

void MainWindow::setHudText(const QString& text)
{
    hud_->setText(text);
    hud_->setVisible(!text.isEmpty());
    layoutOverlays();
}

void MainWindow::updateSelectionFromView()
{
    const std::vector<SelectionEntry> entries = presenter_->selection();
    selectionNames_ = presenter_->selectionNames();
    presenter_->setHighlighted({});
    // One picked element of a body marks the steps that made it (first) and changed it (second).
    QStringList made;
    QStringList changed;
    if (entries.size() == 1 && !entries.front().element.IsNull()) {
        if (const auto* body =
                dynamic_cast<const GeometryObject*>(document_.findById(entries.front().objectId))) {
            const ElementHistory history = elementHistory(document_, *body, entries.front().element);
            made = nameList(history.creators);
            changed = nameList(history.modifiers);
        }
    }
    if (historyPanel_ != nullptr) {
        historyPanel_->highlightSteps(made, changed);
    }
    std::vector<ObjectId> ids;
    for (const SelectionEntry& entry : entries) {
        if (std::find(ids.begin(), ids.end(), entry.objectId) == ids.end()) {
            ids.push_back(entry.objectId);
        }
    }
    browser_->selectObjects(ids);
    viewDrivenSelection_ = !ids.empty();
    setHudText(selectionReadout(document_, entries));
    refreshActionStates();
}

void MainWindow::reselectAfterChange()
{
    viewport_->refreshHover();
    if (selectionNames_.empty() && presenter_->selection().empty()) {
        return;
    }
    // By name: an element of a body changed by the command is found in its new shape, one that
    // is gone is dropped, and the readout tells what is selected now.
    presenter_->reselect(selectionNames_);
    updateSelectionFromView();
}

}  // namespace cad::ui
