// The Machine workspace in the main window: its presenter, actions and tool strip, switching it
// on and off, the setup toolbar commands act on, posting into the post dialog and its backplot.
#include <exception>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>

#include <Standard_Failure.hxx>

#include "app/cam_workspace/cam_helpers.h"
#include "app/cam_workspace/post_dialog.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/sidebar.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "app/rendering/cam_presenter.h"
#include "app/shell/main_window.h"
#include "app/shell/top_bar.h"
#include "core/cam/cam_objects.h"
#include "core/cam/gcode_reader.h"
#include "core/cam/post_setup.h"

namespace cad::ui {
namespace {

/// A group of the CAM strip: its settings key, title, actions in menu order and those pinned at
/// first.
struct CamGroup {
    const char* key;
    QString title;
    QList<QAction*> actions;
    QList<QAction*> pinned;
};

/// The posted program, or the reason it could not be posted; the kernel's failures included.
Result<cam::PostResult> postGuarded(const Document& document, const CamSetup& setup)
{
    try {
        return cad::postSetup(document, setup);
    } catch (const Standard_Failure& failure) {
        const char* message = failure.GetMessageString();
        return Error{setup.name() + ": " +
                     (message != nullptr && *message != '\0' ? message : "the kernel failed.")};
    } catch (const std::exception& failure) {
        return Error{setup.name() + ": " + failure.what()};
    }
}

}  // namespace

void MainWindow::setupCam()
{
    if (camPresenter_ != nullptr) {
        camPresenter_->setActive(false);
    }
    camPresenter_ = std::make_unique<CamPresenter>(document_, *viewport_);

    // The handlers of the forms and dialogs are lent through the hooks; until then their actions
    // stay disabled.
    const auto hookedAction = [this](QAction* action, const auto& hook) {
        actions_.handlers[action] = [&hook] { return static_cast<bool>(hook); };
        actions_.alwaysWhenHooked.push_back(action);
        action->setEnabled(static_cast<bool>(hook));
    };
    const auto make = [this](const char* text, const char* iconName, const char* objectName) {
        return makeToolAction(this, tr(text), QString::fromLatin1(iconName), QString::fromLatin1(objectName));
    };
    QAction* newSetup = make("New Setup", "setup", "newSetup");
    connect(newSetup, &QAction::triggered, this, [this] {
        if (hooks_.openSetupForm) {
            hooks_.openSetupForm(QString());
        }
    });
    hookedAction(newSetup, hooks_.openSetupForm);
    const auto operation = [&](const char* text, const char* strategy, const char* objectName) {
        QAction* action = make(text, strategy, objectName);
        connect(action, &QAction::triggered, this, [this, strategy] {
            if (hooks_.openOperationForm) {
                hooks_.openOperationForm(QString::fromLatin1(strategy), QString());
            }
        });
        hookedAction(action, hooks_.openOperationForm);
        return action;
    };
    QAction* facing = operation("Facing", "facing", "facingOperation");
    QAction* pocket = operation("Pocket", "pocket", "pocketOperation");
    QAction* adaptive = operation("Adaptive Clearing", "adaptive", "adaptiveOperation");
    QAction* contour = operation("Contour", "contour", "contourOperation");
    QAction* drilling = operation("Drilling", "drilling", "drillingOperation");
    QAction* chamfer = operation("Chamfer", "chamfer", "chamferOperation");
    QAction* trace = operation("Trace", "trace", "traceOperation");
    QAction* bore = operation("Bore", "bore", "boreOperation");
    QAction* threadMill = operation("Thread Mill", "thread_mill", "threadMillOperation");
    QAction* vcarve = operation("V-Carve", "vcarve", "vcarveOperation");
    QAction* stop = operation("Program Stop", "stop", "stopOperation");
    QAction* showStock = make("Show Stock", "box", "showStock");
    showStock->setCheckable(true);
    showStock->setChecked(true);
    connect(showStock, &QAction::toggled, this, [this](bool on) { camPresenter_->setShowStock(on); });
    camPresenter_->setShowStock(true);
    QAction* post = make("Post", "post", "postSetup");
    connect(post, &QAction::triggered, this, [this] { postSetup({}); });
    QAction* toolLibrary = make("Tool Library", "tools", "toolLibrary");
    connect(toolLibrary, &QAction::triggered, this, [this] {
        if (hooks_.openToolLibrary) {
            hooks_.openToolLibrary();
        }
    });
    hookedAction(toolLibrary, hooks_.openToolLibrary);
    QAction* machines = make("Machines", "machine", "machines");
    connect(machines, &QAction::triggered, this, [this] {
        if (hooks_.openMachines) {
            hooks_.openMachines();
        }
    });
    hookedAction(machines, hooks_.openMachines);

    camToolStrip_ = new ToolStrip(topBar_);
    camToolStrip_->setObjectName(QStringLiteral("camTools"));
    const std::vector<CamGroup> groups{
        {"cam.setup", tr("SETUP"), {newSetup}, {newSetup}},
        {"cam.mill2d",
         tr("MILL 2D"),
         {facing, adaptive, pocket, contour, drilling, chamfer, trace, bore, threadMill, vcarve},
         {facing, adaptive, contour, drilling}},
        {"cam.actions", tr("ACTIONS"), {post, showStock, stop}, {post, showStock}},
        {"cam.manage", tr("MANAGE"), {toolLibrary, machines}, {toolLibrary, machines}},
    };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            camToolStrip_->addGroup(makeTopBarDivider(camToolStrip_));
        }
        const CamGroup& group = groups[i];
        camToolStrip_->addGroup(new ToolGroup(group.title, QString::fromLatin1(group.key), group.actions,
                                              group.pinned, camToolStrip_));
    }
    camToolStrip_->hide();
    auto* row = qobject_cast<QHBoxLayout*>(topBar_->layout());
    row->insertWidget(row->indexOf(sheetTools_) + 1, camToolStrip_, 0);

    connect(browser_, &ObjectBrowser::postRequested, this, [this](ObjectId id) {
        if (const DocumentObject* object = document_.findById(id)) {
            postSetup(object->name());
        }
    });
    connect(browser_, &ObjectBrowser::userSelectionChanged, this, [this] {
        ObjectId current = 0;
        for (ObjectId id : browser_->selectedObjects()) {
            if (dynamic_cast<const CamOperation*>(document_.findById(id)) != nullptr) {
                current = id;
            }
        }
        camPresenter_->setCurrentOperation(current);
    });
    hooks_.setMachineWorkspace = [this](bool on) { setMachineWorkspace(on); };
}

void MainWindow::setMachineWorkspace(bool machine)
{
    if (machine && isEditingSketch() && hooks_.stopSketch) {
        hooks_.stopSketch();
    }
    if (machine != machineWorkspace_ || scanWorkspace_) {
        closeForm();
    }
    machineWorkspace_ = machine;
    scanWorkspace_ = false;
    updateWordmark(machine);
    const auto check = [this](const char* name, bool on) {
        if (auto* button = sidebar_->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            // The switches are exclusive: checking one unchecks the others.
            if (on || button->isChecked()) {
                button->setChecked(on);
            }
        }
    };
    check("designWorkspace", !machine);
    check("camWorkspace", machine);
    check("scanWorkspace", false);
    updateToolStrips();
    camPresenter_->setActive(machine);
    layoutOverlays();
}

std::string MainWindow::currentSetupName() const
{
    if (hooks_.browserSelection) {
        for (ObjectId id : hooks_.browserSelection()) {
            const DocumentObject* object = document_.findById(id);
            if (const auto* setup = dynamic_cast<const CamSetup*>(object)) {
                return setup->name();
            }
            if (const auto* operation = dynamic_cast<const CamOperation*>(object)) {
                return operation->setupName();
            }
        }
    }
    std::string last;
    for (const std::unique_ptr<DocumentObject>& object : document_.objects()) {
        if (dynamic_cast<const CamSetup*>(object.get()) != nullptr) {
            last = object->name();
        }
    }
    return last;
}

void MainWindow::postSetup(const std::string& setupName)
{
    const std::string name = setupName.empty() ? currentSetupName() : setupName;
    const CamSetup* setup = name.empty() ? nullptr : document_.findAs<const CamSetup>(name);
    if (setup == nullptr) {
        showToast(tr("Add a setup and its operations first."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<cam::PostResult> posted = postGuarded(document_, *setup);
    QApplication::restoreOverrideCursor();
    if (!posted.ok()) {
        showToast(QString::fromStdString(posted.error()));
        return;
    }
    if (postDialog_ == nullptr) {
        postDialog_ = new PostDialog(this);
        connect(postDialog_, &PostDialog::backplotToggled, this, &MainWindow::showBackplot);
    }
    postedSetup_ = setup->name();
    const QString path = defaultProgramPath(*setup, currentPath_);
    postDialog_->backplotBox()->setChecked(false);
    postDialog_->setProgram(posted.value(), QString::fromStdString(setup->displayName()), path);
    postDialog_->show();
    postDialog_->raise();
}

void MainWindow::showBackplot(bool on)
{
    if (!on) {
        backplotPath_.clear();
        camPresenter_->setPreviewToolpath({}, gp_Trsf());
        return;
    }
    const auto* setup = dynamic_cast<const CamSetup*>(document_.objectNamed(postedSetup_));
    if (setup == nullptr || postDialog_ == nullptr) {
        return;
    }
    const cam::GcodeReading reading = cam::readGcode(postDialog_->program().toStdString());
    backplotPath_.clear();
    backplotPath_.reserve(reading.blocks.size());
    for (const cam::OperationOutput& block : reading.blocks) {
        backplotPath_.push_back(block.toolpath);
    }
    camPresenter_->setPreviewToolpath(backplotPath_, setup->workToModel());
}

}  // namespace cad::ui
