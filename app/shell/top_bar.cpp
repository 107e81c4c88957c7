// The top bar across the window: the main-menu button, the wordmark, save, undo and redo, the
// design tabs over the tool strips, the finish buttons, the unit button, the pick switches and
// the view buttons; and keeping tabs, strips, wordmark and unit button in step with the window's
// state.
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "app/shell/top_bar.h"

#include "app/chrome/icon.h"
#include "app/chrome/tool_strip.h"
#include "app/shell/action_helpers.h"
#include "app/shell/main_window.h"
#include "app/shell/window_texts.h"
#include "core/commands/command_record.h"

namespace cad::ui {

QToolButton* makeToolButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(32, 32);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

QFrame* makeTopBarDivider(QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setObjectName(QStringLiteral("topBarDivider"));
    divider->setFrameShape(QFrame::NoFrame);
    return divider;
}

namespace {

constexpr int kTopBarHeight = 72;
constexpr int kTabBandX = 2;  // the design tabs sit this far right of their strip, at y 3
constexpr int kTabBandY = 3;

ToolStrip* makeStrip(const char* objectName, QWidget* parent)
{
    auto* strip = new ToolStrip(parent);
    strip->setObjectName(QString::fromLatin1(objectName));
    return strip;
}

QToolButton* finishButton(QAction* action, const char* objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setFixedHeight(30);
    button->hide();
    return button;
}

QToolButton* makeDesignTab(const QString& text, const char* tabName, QWidget* parent)
{
    auto* tab = new QToolButton(parent);
    tab->setObjectName(QStringLiteral("designTab"));
    tab->setText(text);
    tab->setCheckable(true);
    tab->setAccessibleName(QString::fromLatin1(tabName));
    tab->setProperty("tabName", QString::fromLatin1(tabName));
    tab->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return tab;
}

}  // namespace

QWidget* MainWindow::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(kTopBarHeight);
    // A narrow window clips the bar at the right instead of growing to hold all of it.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 24, 10, 0);
    row->setSpacing(2);
    topBar_ = bar;

    auto* menuButton = new QToolButton(bar);
    menuButton->setIcon(icon(QStringLiteral("menu")));
    menuButton->setIconSize(QSize(18, 18));
    menuButton->setFixedSize(32, 32);
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolTip(richToolTip(tr("Menu"), {}, {}));
    mainMenu_ = buildMainMenu();
    menuButton->setMenu(mainMenu_);
    row->addWidget(menuButton);

    wordmark_ = new QLabel(bar);
    wordmark_->setObjectName(QStringLiteral("wordmark"));
    wordmark_->setTextFormat(Qt::RichText);
    wordmark_->setContentsMargins(6, 0, 4, 0);
    wordmark_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    updateWordmark(false);
    row->addWidget(wordmark_);
    row->addWidget(makeTopBarDivider(bar));

    saveButton_ = new QToolButton(bar);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setAutoRaise(true);
    saveButton_->setIcon(icon(QStringLiteral("save")));
    saveButton_->setIconSize(QSize(18, 18));
    saveButton_->setFixedSize(32, 32);
    saveButton_->setToolTip(
        richToolTip(tr("Save"), QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText), {}));
    connect(saveButton_, &QToolButton::clicked, this, [this] { save(); });
    row->addWidget(saveButton_);
    row->addWidget(makeToolButton(actions_.undo, bar));
    row->addWidget(makeToolButton(actions_.redo, bar));
    row->addWidget(makeTopBarDivider(bar));

    // The tabs float in the band above the strips, outside the layout.
    designTabs_ = new QWidget(bar);
    designTabs_->setObjectName(QStringLiteral("designTabs"));
    auto* tabRow = new QHBoxLayout(designTabs_);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(2);
    auto* tabs = new QButtonGroup(designTabs_);
    tabs->setExclusive(true);
    solidTab_ = makeDesignTab(tr("SOLID"), "solidTab", designTabs_);
    sheetTab_ = makeDesignTab(tr("SHEET METAL"), "sheetTab", designTabs_);
    tabs->addButton(solidTab_, 0);
    tabs->addButton(sheetTab_, 1);
    tabRow->addWidget(solidTab_);
    tabRow->addWidget(sheetTab_);
    solidTab_->setChecked(true);
    designTabs_->resize(designTabs_->sizeHint());
    connect(tabs, &QButtonGroup::idClicked, this, [this](int tab) { setDesignTab(tab); });

    modelingTools_ = makeStrip("modelingTools", bar);
    row->addWidget(modelingTools_);
    modelingTools_->installEventFilter(this);
    sheetTools_ = makeStrip("sheetTools", bar);
    sheetTools_->hide();
    row->addWidget(sheetTools_);
    sheetTools_->installEventFilter(this);
    sketchTools_ = makeStrip("sketchTools", bar);
    sketchTools_->hide();
    row->addWidget(sketchTools_);
    buildToolStrips();

    row->addSpacing(6);
    finishSketchButton_ = finishButton(actions_.finishSketch, "finishSketch", bar);
    finishComponentButton_ = finishButton(actions_.finishComponent, "finishComponentButton", bar);
    finishFlatPatternButton_ = finishButton(actions_.finishFlatPattern, "finishFlatPatternButton", bar);
    for (QToolButton* finish : {finishSketchButton_, finishComponentButton_, finishFlatPatternButton_}) {
        row->addWidget(finish);
    }
    row->addStretch(1);

    unitButton_ = new QToolButton(bar);
    unitButton_->setObjectName(QStringLiteral("unitButton"));
    unitButton_->setPopupMode(QToolButton::InstantPopup);
    unitButton_->setToolTip(richToolTip(tr("Units"), {}, {}));
    buildUnitMenu(unitButton_);
    row->addWidget(unitButton_);

    row->addWidget(makeTopBarDivider(bar));
    groupLabel_ = new QLabel(tr("SELECT"), bar);
    groupLabel_->setObjectName(QStringLiteral("groupLabel"));
    row->addWidget(groupLabel_);
    auto* picks = new QWidget(bar);
    picks->setObjectName(QStringLiteral("segmented"));
    picks->setProperty("segmented", true);
    picks->setAttribute(Qt::WA_StyledBackground, true);
    // As tall as its buttons, centred in the row like them.
    picks->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* pickRow = new QHBoxLayout(picks);
    pickRow->setContentsMargins(3, 3, 3, 3);
    pickRow->setSpacing(2);
    for (QAction* pick : {actions_.faces, actions_.edges, actions_.vertices}) {
        QToolButton* button = makeToolButton(pick, picks);
        button->setFixedSize(28, 26);
        pickRow->addWidget(button);
    }
    row->addWidget(picks);
    row->addWidget(makeTopBarDivider(bar));

    for (QAction* view :
         {actions_.searchCommands, actions_.fit, actions_.origin, actions_.browser, actions_.commandLog}) {
        row->addWidget(makeToolButton(view, bar));
    }
    return bar;
}

void MainWindow::buildUnitMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    unitActions_ = new QActionGroup(menu);
    unitActions_->setExclusive(true);
    for (const units::Length unit : {units::Length::Millimeters, units::Length::Centimeters,
                                     units::Length::Meters, units::Length::Inches, units::Length::Feet}) {
        const std::string_view name = units::unitName(unit);
        QAction* entry =
            menu->addAction(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        entry->setCheckable(true);
        entry->setData(static_cast<int>(unit));
        unitActions_->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, unit] {
            if (unit == document_.lengthUnit()) {
                return;
            }
            // The command event shows the new unit, or the old one again when it failed; a failure
            // reaches the user through the command log and its toast.
            stack_.run(CommandRecord("set_units").set("length", std::string(units::unitSuffix(unit))));
        });
    }
    button->setMenu(menu);
}

void MainWindow::setDesignTab(int tab)
{
    designTab_ = tab;
    solidTab_->setChecked(tab == 0);
    sheetTab_->setChecked(tab == 1);
    updateToolStrips();
}

void MainWindow::updateWordmark(bool cam)
{
    if (wordmark_ == nullptr) {
        return;
    }
    wordmark_->setText(wordmarkText(cam));
    wordmark_->setToolTip(wordmarkToolTip(cam));
    wordmark_->setMinimumWidth(wordmark_->sizeHint().width());
}

void MainWindow::updateToolStrips()
{
    if (topBar_ == nullptr) {
        return;
    }
    const bool sketching = isEditingSketch();
    const bool design = !sketching && !machineWorkspace_ && !scanWorkspace_;
    designTabs_->setVisible(design);
    modelingTools_->setVisible(design && designTab_ == 0);
    sheetTools_->setVisible(design && designTab_ == 1);
    sketchTools_->setVisible(sketching);
    if (camToolStrip_ != nullptr) {
        camToolStrip_->setVisible(machineWorkspace_ && !sketching);
    }
    if (scanToolStrip_ != nullptr) {
        scanToolStrip_->setVisible(scanWorkspace_ && !sketching);
    }
    updateFlatPatternActions();
}

void MainWindow::applyUnit()
{
    const units::Length unit = document_.lengthUnit();
    if (unitButton_ != nullptr) {
        unitButton_->setText(unitButtonText(unit));
        for (QAction* entry : unitActions_->actions()) {
            entry->setChecked(entry->data().toInt() == static_cast<int>(unit));
        }
    }
    if (hooks_.setToolUnit) {
        hooks_.setToolUnit(unit);
    }
    updateSelectionFromView();
}

}  // namespace cad::ui
