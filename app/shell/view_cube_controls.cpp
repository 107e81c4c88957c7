// The seven buttons around the view cube (home, two rolls, four turns) and the cube's menu of
// projections and the stored home and front.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include "app/chrome/icon.h"
#include "app/rendering/viewport.h"
#include "app/shell/action_helpers.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

struct CubeButton {
    const char* objectName;
    const char* iconName;
    const char* title;
    double dx;
    double dy;
    int step;  // the turn step; -1 for the home view
};

constexpr CubeButton kCubeButtons[] = {
    {"cubeHome", "home", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Home View"), -1.25, -1.25, -1},
    {"cubeRollLeft", "roll-left", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Roll Left"), 0.85, -1.35,
     rendering::RollLeft},
    {"cubeRollRight", "roll-right", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Roll Right"), 1.35, -0.85,
     rendering::RollRight},
    {"cubeUp", "caret-up", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Turn Up"), 0.0, -1.4, rendering::TurnUp},
    {"cubeDown", "caret-down", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Turn Down"), 0.0, 1.4,
     rendering::TurnDown},
    {"cubeLeft", "caret-left", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Turn Left"), -1.4, 0.0,
     rendering::TurnLeft},
    {"cubeRight", "caret-right", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Turn Right"), 1.4, 0.0,
     rendering::TurnRight},
};

}  // namespace

void MainWindow::buildViewCubeControls()
{
    for (const CubeButton& spec : kCubeButtons) {
        auto* button = new QToolButton(viewport_);
        button->setObjectName(QString::fromLatin1(spec.objectName));
        button->setProperty("cubeControl", true);
        button->setAutoRaise(true);
        button->setIcon(icon(QString::fromLatin1(spec.iconName)));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(22, 22);
        button->setToolTip(richToolTip(tr(spec.title), {}, {}));
        button->setFocusPolicy(Qt::NoFocus);
        const int step = spec.step;
        connect(button, &QToolButton::clicked, this, [this, step] {
            if (step < 0) {
                viewport_->goHome(true);
            } else {
                viewport_->turnView(step);
            }
        });
        viewCubeControls_.push_back({button, spec.dx, spec.dy});
    }
    connect(viewport_, &rendering::Viewport::viewCubeMenuRequested, this, &MainWindow::showViewCubeMenu);
}

void MainWindow::showViewCubeMenu(const QPoint& globalPosition)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("viewCubeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(actions_.homeView);
    menu->addAction(actions_.fit);
    menu->addSeparator();

    auto* projection = new QActionGroup(menu);
    projection->setExclusive(true);
    const bool perspective = viewport_->isPerspective();
    QAction* orthographic = menu->addAction(tr("Orthographic"));
    orthographic->setObjectName(QStringLiteral("orthographic"));
    QAction* perspectiveEntry = menu->addAction(tr("Perspective"));
    perspectiveEntry->setObjectName(QStringLiteral("perspective"));
    for (QAction* entry : {orthographic, perspectiveEntry}) {
        entry->setCheckable(true);
        projection->addAction(entry);
    }
    perspectiveEntry->setChecked(perspective);
    orthographic->setChecked(!perspective);
    connect(orthographic, &QAction::triggered, this, [this] { viewport_->setPerspective(false); });
    connect(perspectiveEntry, &QAction::triggered, this, [this] { viewport_->setPerspective(true); });
    menu->addSeparator();

    QAction* setHome = menu->addAction(tr("Set Current View as Home"));
    setHome->setObjectName(QStringLiteral("setHome"));
    connect(setHome, &QAction::triggered, this, [this] {
        viewport_->setHomeFromView();
        showToast(tr("Home is this view"));
    });
    QAction* resetHome = menu->addAction(tr("Reset Home"));
    resetHome->setObjectName(QStringLiteral("resetHome"));
    connect(resetHome, &QAction::triggered, this, [this] { viewport_->resetHome(); });
    QAction* setFront = menu->addAction(tr("Set Current View as Front"));
    setFront->setObjectName(QStringLiteral("setFront"));
    connect(setFront, &QAction::triggered, this, [this] {
        viewport_->setFrontFromView();
        showToast(tr("Front is this view"));
    });
    QAction* resetFront = menu->addAction(tr("Reset Front"));
    resetFront->setObjectName(QStringLiteral("resetFront"));
    connect(resetFront, &QAction::triggered, this, [this] { viewport_->resetFront(); });
    menu->popup(globalPosition);
}

}  // namespace cad::ui
