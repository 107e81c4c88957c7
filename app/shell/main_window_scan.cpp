// The Scan workspace in the main window: its actions and tool strip, switching it on, the scan
// the actions work on, the actions that run without a form, and the deviation legend.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "app/cam_workspace/cam_helpers.h"
#include "app/chrome/sidebar.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "app/rendering/cam_presenter.h"
#include "app/rendering/viewport.h"
#include "app/scan_workspace/deviation_legend.h"
#include "app/shell/main_window.h"
#include "app/shell/scan_jobs.h"
#include "app/shell/top_bar.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"

namespace cad::ui {
namespace {

/// A group of the Scan strip: its settings key, title, actions in menu order and those pinned at
/// first.
struct ScanGroup {
    const char* key;
    QString title;
    QList<QAction*> actions;
    QList<QAction*> pinned;
};

/// How a title names an object: its label, else its name; the stored text when it is gone.
QString shownName(const Document& document, const std::string& name)
{
    const DocumentObject* object = document.objectNamed(name);
    return QString::fromStdString(object != nullptr ? object->displayName() : name);
}

}  // namespace

void MainWindow::setupScan()
{
    scanWorkers_ = std::make_unique<ScanWorkers>();
    setupScanForms();
    const auto make = [this](const char* text, const char* iconName, const char* objectName) {
        return makeToolAction(this, tr(text), QString::fromLatin1(iconName), QString::fromLatin1(objectName));
    };
    // The forms are lent through the hooks; until then their actions stay disabled.
    const auto hooked = [this](QAction* action, const auto& hook) {
        actions_.handlers[action] = [&hook] { return static_cast<bool>(hook); };
        actions_.alwaysWhenHooked.push_back(action);
        action->setEnabled(static_cast<bool>(hook));
    };
    const auto repairForm = [&](const char* text, const char* iconName, const char* objectName,
                                const char* mode) {
        QAction* action = make(text, iconName, objectName);
        connect(action, &QAction::triggered, this, [this, mode] {
            if (hooks_.openScanRepairForm) {
                hooks_.openScanRepairForm(QString::fromLatin1(mode));
            }
        });
        hooked(action, hooks_.openScanRepairForm);
        return action;
    };
    const auto fitForm = [&](const char* text, const char* iconName, const char* objectName,
                             const char* kind) {
        QAction* action = make(text, iconName, objectName);
        connect(action, &QAction::triggered, this, [this, kind] {
            if (hooks_.openFitForm) {
                hooks_.openFitForm(QString::fromLatin1(kind));
            }
        });
        hooked(action, hooks_.openFitForm);
        return action;
    };
    const auto plainForm = [&](const char* text, const char* iconName, const char* objectName,
                               const std::function<void()>& hook) {
        QAction* action = make(text, iconName, objectName);
        connect(action, &QAction::triggered, this, [&hook] {
            if (hook) {
                hook();
            }
        });
        hooked(action, hook);
        return action;
    };

    QAction* importAction = make("Import Scan", "scan-import", "importScan");
    connect(importAction, &QAction::triggered, this, [this] { importScan({}); });
    QAction* exportAction = make("Export Scan", "export-scan", "exportScan");
    connect(exportAction, &QAction::triggered, this, [this] { exportScan(); });
    QAction* clean = repairForm("Clean Up", "scan-clean", "cleanScan", "clean");
    QAction* fill = repairForm("Fill Holes", "fill-holes", "fillHoles", "fill_holes");
    QAction* smooth = repairForm("Smooth", "smooth", "smoothScan", "smooth");
    QAction* meshPoints = repairForm("Mesh Points", "scan", "meshPoints", "mesh");
    QAction* reduce = repairForm("Reduce", "reduce", "reduceScan", "decimate");
    QAction* fixNormals = make("Fix Normals", "scan-clean", "fixNormals");
    connect(fixNormals, &QAction::triggered, this, [this] { runScanRepair(QStringLiteral("fix_normals")); });
    QAction* flipNormals = make("Flip Normals", "flip", "flipNormals");
    connect(flipNormals, &QAction::triggered, this,
            [this] { runScanRepair(QStringLiteral("flip_normals")); });
    QAction* toBody = make("Convert to Body", "box", "scanToBody");
    connect(toBody, &QAction::triggered, this, [this] { convertScanToBody(); });
    QAction* autoRegions = plainForm("Auto Regions", "regions", "autoRegions", hooks_.openRegionsForm);
    showRegionsAction_ = make("Show Regions", "regions", "showRegions");
    showRegionsAction_->setCheckable(true);
    showRegionsAction_->setChecked(true);
    connect(showRegionsAction_, &QAction::triggered, this,
            [this](bool checked) { showScanRegions(checked); });
    QAction* plane = fitForm("Extract Plane", "fit-plane", "extractPlane", "plane");
    QAction* cylinder = fitForm("Extract Cylinder", "fit-cylinder", "extractCylinder", "cylinder");
    QAction* cone = fitForm("Extract Cone", "fit-cone", "extractCone", "cone");
    QAction* sphere = fitForm("Extract Sphere", "fit-sphere", "extractSphere", "sphere");
    QAction* align = plainForm("Align", "align", "alignScan", hooks_.openAlignForm);
    QAction* move = plainForm("Move Scan", "move-scan", "moveScan", hooks_.openMoveScanForm);
    const auto sketchForm = [&](const char* text, const char* iconName, const char* objectName,
                                bool outline) {
        QAction* action = make(text, iconName, objectName);
        connect(action, &QAction::triggered, this, [this, outline] {
            if (hooks_.openSectionSketchForm) {
                hooks_.openSectionSketchForm(outline);
            }
        });
        hooked(action, hooks_.openSectionSketchForm);
        return action;
    };
    QAction* section = sketchForm("Section Sketch", "section-sketch", "sectionSketch", false);
    QAction* outline = sketchForm("Outline Sketch", "outline-sketch", "outlineSketch", true);
    QAction* deviation = make("Deviation", "deviation", "deviation");
    connect(deviation, &QAction::triggered, this, [this] {
        if (hooks_.openDeviationForm) {
            hooks_.openDeviationForm(QString());
        }
    });
    hooked(deviation, hooks_.openDeviationForm);

    // MODEL and INSPECT hold the Design workspace's own actions: they do there what they do here.
    const WindowActions& a = actions_;
    scanToolStrip_ = new ToolStrip(modelingTools_->parentWidget());
    scanToolStrip_->setObjectName(QStringLiteral("scanTools"));
    const std::vector<ScanGroup> groups{
        {"scan.mesh",
         tr("MESH"),
         {importAction, clean, fill, smooth, reduce, meshPoints, fixNormals, flipNormals, toBody,
          exportAction},
         {importAction, clean, fill, smooth}},
        {"scan.regions", tr("REGIONS"), {autoRegions, showRegionsAction_}, {autoRegions}},
        {"scan.extract", tr("EXTRACT"), {plane, cylinder, cone, sphere}, {plane, cylinder, cone, sphere}},
        {"scan.align", tr("ALIGN"), {align, move}, {align, move}},
        {"scan.model",
         tr("MODEL"),
         {section, outline, a.sketch, a.extrude, a.revolve, a.sweep, a.loft, a.referencePlane, a.fillet,
          a.chamfer, a.combine, a.hole},
         {section, a.sketch, a.extrude, a.revolve}},
        {"scan.inspect",
         tr("INSPECT"),
         {deviation, a.measure, a.sectionAnalysis},
         {deviation, a.measure, a.sectionAnalysis}},
    };
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            scanToolStrip_->addGroup(makeTopBarDivider(scanToolStrip_));
        }
        const ScanGroup& group = groups[i];
        scanToolStrip_->addGroup(new ToolGroup(group.title, QString::fromLatin1(group.key), group.actions,
                                               group.pinned, scanToolStrip_));
    }
    scanToolStrip_->hide();
    auto* row = qobject_cast<QHBoxLayout*>(topBar_->layout());
    QWidget* before = camToolStrip_ != nullptr ? static_cast<QWidget*>(camToolStrip_) : sheetTools_;
    row->insertWidget(row->indexOf(before) + 1, scanToolStrip_, 0);

    deviationLegend_ = new DeviationLegend(viewport_);
    deviationLegend_->setObjectName(QStringLiteral("deviationLegend"));
    deviationLegend_->setAttribute(Qt::WA_TransparentForMouseEvents);
    deviationLegend_->setFixedSize(300, 92);
    deviationLegend_->hide();
    scanListener_ = stack_.addListener([this](const CommandEvent&) { updateDeviationLegend(); });
    hooks_.setScanWorkspace = [this](bool on) { setScanWorkspace(on); };
}

void MainWindow::endScanWork()
{
    if (scanWorkers_ != nullptr) {
        scanWorkers_->stopAll();
    }
    if (scanListener_ != 0) {
        stack_.removeListener(scanListener_);
        scanListener_ = 0;
    }
}

void MainWindow::setScanWorkspace(bool on)
{
    if (!on) {
        setMachineWorkspace(false);
        return;
    }
    if (scanWorkspace_) {
        return;
    }
    closeForm();
    machineWorkspace_ = false;
    scanWorkspace_ = true;
    updateWordmark(false);
    const auto check = [this](const char* name, bool checked) {
        if (auto* button = sidebar_->findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            if (checked || button->isChecked()) {
                button->setChecked(checked);
            }
        }
    };
    check("designWorkspace", false);
    check("camWorkspace", false);
    check("scanWorkspace", true);
    updateToolStrips();
    if (camPresenter_ != nullptr) {
        camPresenter_->setActive(false);
    }
    layoutOverlays();
}

std::string MainWindow::currentScanName() const
{
    if (hooks_.browserSelection) {
        for (ObjectId id : hooks_.browserSelection()) {
            const DocumentObject* object = document_.findById(id);
            if (dynamic_cast<const ScanObject*>(object) != nullptr) {
                return object->name();
            }
            if (const auto* fit = dynamic_cast<const FitObject*>(object)) {
                return fit->dependencies().front();
            }
            if (const auto* deviation = dynamic_cast<const DeviationObject*>(object)) {
                return deviation->scanName();
            }
        }
    }
    std::string last;
    for (const std::unique_ptr<DocumentObject>& object : document_.objects()) {
        if (dynamic_cast<const ScanObject*>(object.get()) != nullptr) {
            last = object->name();
        }
    }
    return last;
}

void MainWindow::convertScanToBody()
{
    const std::string name = currentScanName();
    if (name.empty()) {
        showToast(tr("Import a scan first"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CommandResult result;
    runResponsive([&] { result = stack_.run(CommandRecord("scan_to_body").set("scan", name)); });
    QApplication::restoreOverrideCursor();
    showToast(QString::fromStdString(result.message));
}

void MainWindow::showScanRegions(bool checked)
{
    const std::string name = currentScanName();
    const auto* scan = name.empty() ? nullptr : document_.findAs<const ScanObject>(name);
    if (scan != nullptr && scan->regions() != nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        runCommand(CommandRecord("scan_regions").set("scan", name).set("show", checked));
        QApplication::restoreOverrideCursor();
        return;
    }
    showRegionsAction_->setChecked(true);
    if (hooks_.openRegionsForm) {
        hooks_.openRegionsForm();
    }
}

void MainWindow::runScanRepair(const QString& operation)
{
    const std::string name = currentScanName();
    if (name.empty()) {
        showToast(tr("Import a scan first"));
        return;
    }
    runScanCommand(CommandRecord("repair_scan").set("scan", name).set("operation", operation.toStdString()),
                   {});
}

void MainWindow::updateDeviationLegend()
{
    if (deviationLegend_ == nullptr) {
        return;
    }
    const DeviationObject* shown = nullptr;
    for (const std::unique_ptr<DocumentObject>& object : document_.objects()) {
        const auto* deviation = dynamic_cast<const DeviationObject*>(object.get());
        if (deviation != nullptr && deviation->visible() && deviation->deviations() != nullptr) {
            shown = deviation;
        }
    }
    if (shown == nullptr) {
        deviationLegend_->hide();
        return;
    }
    deviationLegend_->setTitle(tr("%1: %2 against %3")
                                   .arg(QString::fromStdString(shown->displayName()),
                                        shownName(document_, shown->scanName()),
                                        shownName(document_, shown->bodyName())));
    deviationLegend_->setTolerance(shown->tolerance());
    deviationLegend_->setRange(shown->colourRange());
    deviationLegend_->setSummary(QString::fromStdString(shown->summary()));
    deviationLegend_->update();
    deviationLegend_->show();
    deviationLegend_->raise();
    placeDeviationLegend(viewport_->rect());
}

void MainWindow::placeDeviationLegend(const QRect& viewRect)
{
    if (deviationLegend_ == nullptr || !deviationLegend_->isVisibleTo(viewport_)) {
        return;
    }
    const int lift = hud_ != nullptr ? hud_->height() + 10 : 40;
    deviationLegend_->move((viewRect.width() - deviationLegend_->width()) / 2,
                           viewRect.height() - deviationLegend_->height() - 16 - lift);
}

}  // namespace cad::ui
