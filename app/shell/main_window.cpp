// The main window: construction and teardown in a fixed order, and the document session.
#include "app/shell/main_window.h"

#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/command_palette.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/icon.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/chrome/sidebar.h"
#include "app/mcp/mcp_bridge.h"
#include "app/panels/plane_picker.h"
#include "app/rendering/cam_presenter.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/autosave_session.h"
#include "app/shell/card_preview.h"
#include "app/shell/data_folder.h"
#include "app/shell/main_window_cam_forms.h"
#include "app/shell/main_window_mcp_host.h"
#include "app/shell/running_command.h"
#include "app/shell/scan_jobs.h"
#include "app/shell/window_preferences.h"
#include "app/sketcher/sketch_session.h"
#include "core/base/units.h"
#include "core/commands/core_commands.h"
#include "core/document/release_memory.h"
#include "core/project/project_archive.h"

namespace cad::ui {
namespace {

constexpr int kMaxRecentFiles = 10;
// Redraws after MCP edits wait this long for the client's next request, and no longer than the
// second figure in a run of requests (milliseconds).
constexpr int kMcpRedrawGraceMs = 15;
constexpr int kMcpRedrawHoldMs = 250;

Q_LOGGING_CATEGORY(sessionLog, "kestravacad.session")

/// The file dialogs' filter of project files.
QString projectFileFilter()
{
    return MainWindow::tr("KestravaCAD project (*.%1)").arg("ksd");
}

void installExpressionDefaults(Document* document)
{
    if (document == nullptr) {
        units::setDefaultUnitSource({}, {});
        return;
    }
    units::setDefaultUnitSource(document->parameterLookup(), [document] { return document->lengthUnit(); });
}

}  // namespace

void MainWindow::logComment(const QString& text)
{
    if (hooks_.appendLogComment) {
        hooks_.appendLogComment(text);
    }
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), registry_(registerCoreCommands()), stack_(document_, registry_)
{
    viewport_ = new rendering::Viewport();
    presenter_ = std::make_unique<DocumentPresenter>(document_, *viewport_);
    hooks_.openCommandPalette = [this] { openCommandPalette(); };
    installExpressionDefaults(&document_);
    liveWindows().append(this);
    buildActions();
    installPreferencesAndParameters(*this);
    applyPreferences(document_);
    buildViewCubeControls();

    auto* central = new QWidget(this);
    central->setObjectName("centralHost");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar(central), 0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new Sidebar(central);
    row->addWidget(sidebar_, 0);
    row->addWidget(viewport_, 1);
    column->addLayout(row, 1);
    setCentralWidget(central);
    buildOverlays();
    buildModellingTools();
    buildSketchSession();
    buildWorkspaces();
    setupForms();
    setupDrawingForms();
    setupExchange();
    setupAssembly();
    setupUpdates();
    setupCamDialogs();
    installCamForms(*this);
    hooks_.openReportDialog = [this] { openReportDialog(); };
    // The presenter stays inactive until the Machine workspace shows it.
    setupCam();
    setupScan();

    // A session that cannot be acquired now tries again, under a new id, at the first autosave.
    autosaveSession_ = std::make_unique<AutosaveSession>(dataFolder());
    autosaveSession_->acquire();
    autosaveTimer_ = new QTimer(this);
    autosaveTimer_->setSingleShot(true);
    autosaveTimer_->setInterval(autosaveIntervalMs());
    connect(autosaveTimer_, &QTimer::timeout, this, [this] { autosaveTick(); });

    listener_ = stack_.addListener([this](const CommandEvent& event) { onCommandEvent(event); });
    applyUnit();
    updateTitle();
    connect(viewport_, &rendering::Viewport::selectionChanged, this, &MainWindow::updateSelectionFromView);
    for (OverlayPanel* card : findChildren<OverlayPanel*>()) {
        connect(card, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    }
    refreshActionStates();

    if (qEnvironmentVariable("KESTRAVACAD_MCP") != QLatin1String("0")) {
        mcpHost_ = std::make_unique<MainWindowMcpHost>(*this);
        QString version = QApplication::applicationVersion();
        if (version.isEmpty()) {
            version = "dev";
        }
        mcpBridge_ = std::make_unique<McpBridge>(*mcpHost_, version.toStdString());
        McpBridge::WindowHooks hooks;
        hooks.busy = [this] { return commandRunning(); };
        hooks.around = [this](const std::function<std::string()>& answer, const McpBridge::Deliver& deliver) {
            viewport_->holdRedraws(kMcpRedrawGraceMs, kMcpRedrawHoldMs);
            runResponsive([&] {
                afterReply_.emplace();
                const auto takeWaiting = [this] {
                    std::vector<std::function<void()>> waiting = std::move(*afterReply_);
                    afterReply_.reset();
                    return waiting;
                };
                std::string reply;
                try {
                    reply = answer();
                } catch (...) {
                    for (std::function<void()>& work : takeWaiting()) {
                        work();
                    }
                    throw;
                }
                std::vector<std::function<void()>> waiting = takeWaiting();
                deliver(std::move(reply));
                // What the reply did not wait for is done before any other request or event.
                for (std::function<void()>& work : waiting) {
                    work();
                }
            });
        };
        mcpBridge_->setWindowHooks(std::move(hooks));
    }
}

void MainWindow::runResponsive(const std::function<void()>& work)
{
    if (running_ != nullptr) {
        work();
        return;
    }
    RunningCommand running;
    running.acceptDropsOn(viewport_);
    running_ = &running;
    struct Reset {
        RunningCommand*& running;
        ~Reset() { running = nullptr; }
    } reset{running_};
    work();
    if (closeAfterCommand_) {
        closeAfterCommand_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (!idleWork_.empty()) {
        QTimer::singleShot(0, this, [this] {
            std::vector<std::function<void()>> waiting;
            waiting.swap(idleWork_);
            for (std::function<void()>& next : waiting) {
                runWhenIdle(std::move(next));
            }
        });
    }
}

void MainWindow::runAfterReply(std::function<void()> work)
{
    if (afterReply_) {
        afterReply_->push_back(std::move(work));
        return;
    }
    work();
}

void MainWindow::runWhenIdle(std::function<void()> work)
{
    if (commandRunning()) {
        idleWork_.push_back(std::move(work));
        return;
    }
    work();
}

MainWindow::~MainWindow()
{
    // No MCP request reaches the window from here on.
    mcpBridge_.reset();
    // No worker outlives the window.
    endScanWork();
    liveWindows().removeAll(this);
    // An open form closes while the sketch session, the presenter and the view it asks still exist.
    closeForm();
    endSketchSession();
    installExpressionDefaults(liveWindows().isEmpty() ? nullptr : &liveWindows().last()->document());
    // Every observer and user of the document and the view goes before them.
    stack_.removeListener(listener_);
    // The open form's onClose still finds the presenter; picker and form go before it.
    formCard_.reset();
    delete planePicker_;
    planePicker_ = nullptr;
    endModellingTools();
    endLooksAndCanvasTools();
    delete historyPanel_;
    historyPanel_ = nullptr;
    autosaveTimer_->stop();
    autosaveSession_->end();
    camPresenter_->setActive(false);
    camPresenter_.reset();
    presenter_.reset();
    // The browser observes the document, which goes before the view's children do.
    delete browserCard_;
    browserCard_ = nullptr;
    browser_ = nullptr;
    mcpHost_.reset();
}

CommandPalette* MainWindow::commandPalette()
{
    if (palette_ == nullptr) {
        palette_ = new CommandPalette(this);
    }
    return palette_;
}

QList<MainWindow*>& MainWindow::liveWindows()
{
    static QList<MainWindow*> windows;
    return windows;
}

bool MainWindow::isModified() const
{
    return stack_.hasUnsavedChanges();
}

void MainWindow::updateTitle()
{
    const QString name =
        currentPath_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(currentPath_).completeBaseName();
    const bool modified = isModified();
    const QString mark = modified ? QStringLiteral(" \u2022") : QString();
    if (saveButton_ != nullptr && saveButton_->property("modified").toBool() != modified) {
        saveButton_->setProperty("modified", modified);
        saveButton_->setIcon(icon(modified ? QStringLiteral("save-modified") : QStringLiteral("save")));
        // The style sheet reads the property when the button is polished again.
        saveButton_->style()->unpolish(saveButton_);
        saveButton_->style()->polish(saveButton_);
    }
    setWindowTitle(QStringLiteral("KestravaCAD \u2014 %1%2").arg(name, mark));
    if (browser_ != nullptr) {
        browser_->setDocumentName(name);
    }
}

void MainWindow::resetForDocumentChange()
{
    // An open whose view was left for later is finished before the document changes again.
    presentOpenedDocument();
    // An open form names objects of the old document: its OK would act on whatever the new one
    // calls the same.
    closeForm();
    abandonHoleCard();
    // Measurements, picked edges and a profile name the old document's shapes and objects: an
    // open card's OK would act on whatever the new document calls the same.
    setMeasureMode(false);
    closeFilletPanel();
    if (shownOnView(extrudeCard_, viewport_)) {
        closeExtrudePanel();
    }
    // The edited sketch belongs to the old document.
    if (sketchSession_ != nullptr) {
        sketchSession_->stop();
    }
    viewport_->clearSelection();
}

void MainWindow::newDocument()
{
    resetForDocumentChange();
    Document fresh;
    applyPreferences(fresh);
    document_.adopt(fresh);
    document_.setProjectPath({});
    stack_.clear();
    // The old document and its history are gone: let the system have their pages back.
    returnFreedMemory();
    currentPath_.clear();
    scheduleAutosave();
    applyUnit();
    updateTitle();
    refreshActionStates();
    updateDeviationLegend();
    logComment(tr("New document"));
}

QString MainWindow::openDocument(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    Result<std::unique_ptr<Document>> loaded = loadProject(localFilePath(absolute));
    if (!loaded.ok()) {
        return QString::fromStdString(loaded.error());
    }
    // Nothing else sees the loaded document yet: its bodies are meshed for the view on a worker
    // while the old document is taken down, and the view takes the meshes over with the bodies.
    auto ahead = std::make_unique<ViewMeshesAhead>(*loaded.value(), presenter_->meshOptions());
    resetForDocumentChange();
    // The browser's rows come and go one by one while the document is taken over: the overlays
    // are laid out once after, not for every row.
    disconnect(browser_, &ObjectBrowser::contentHeightChanged, this, &MainWindow::layoutOverlays);
    Document emptied;
    document_.adopt(emptied);
    // The view shows the new objects once their meshes are made, all in one go.
    presenter_->hold();
    openedMeshes_ = std::move(ahead);
    document_.adopt(*loaded.value());
    connect(browser_, &ObjectBrowser::contentHeightChanged, this, &MainWindow::layoutOverlays);
    layoutOverlays();
    stack_.clear();
    currentPath_ = absolute;
    document_.setProjectPath(localFilePath(absolute).string());
    // The document is the window's now: an MCP client hears so without waiting for the rest. Until
    // the meshes are made nothing but the worker reads the bodies' shapes.
    runAfterReply([this, absolute] { finishOpening(absolute); });
    return {};
}

void MainWindow::finishOpening(const QString& absolute)
{
    // Written while the worker still meshes the bodies: the list touches no shape.
    addRecentFile(absolute);
    presentOpenedDocument();
    scheduleAutosave();
    applyUnit();
    updateTitle();
    refreshActionStates();
    updateDeviationLegend();
    viewport_->fitAll();
    logComment(tr("Opened %1").arg(QDir::toNativeSeparators(absolute)));
    const int changedLinks = document_.checkLinks(localFilePath(QFileInfo(absolute).absolutePath()).string());
    if (changedLinks > 0) {
        qCInfo(sessionLog, "%d linked part(s) changed or missing", changedLinks);
        showToast(
            tr("%n linked part(s) changed or missing: ASSEMBLE \u2192 Update Links", nullptr, changedLinks));
    }
    if (hooks_.refreshModeBanner) {
        hooks_.refreshModeBanner();
    }
    toastFirstFailedFeature();
}

void MainWindow::presentOpenedDocument()
{
    if (!presenter_->held()) {
        return;
    }
    const std::unique_ptr<ViewMeshesAhead> ahead = std::move(openedMeshes_);
    if (ahead != nullptr) {
        ahead->wait();
    }
    presenter_->setMeshesAhead(ahead.get());
    presenter_->presentHeld();
    presenter_->setMeshesAhead(nullptr);
}

void MainWindow::openProject()
{
    if (!maybeSave()) {
        return;
    }
    const QString folder = currentPath_.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : QFileInfo(currentPath_).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Project"), folder, projectFileFilter());
    if (!path.isEmpty()) {
        openFile(path);
    }
}

bool MainWindow::openFile(const QString& path)
{
    const QString message = openDocument(path);
    if (message.isEmpty()) {
        return true;
    }
    QMessageBox::warning(this, tr("Open Project"), message);
    return false;
}

QString MainWindow::writeProject(const QString& path)
{
    const QString version = QApplication::applicationVersion();
    const QString generator =
        version.isEmpty() ? QStringLiteral("KestravaCAD") : QStringLiteral("KestravaCAD %1").arg(version);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    autosaveSession_->backupFile(absolute, kBackupsKept);
    if (Result<void> saved = saveProject(document_, localFilePath(absolute), generator.toStdString());
        !saved.ok()) {
        return QString::fromStdString(saved.error());
    }
    currentPath_ = absolute;
    document_.setProjectPath(localFilePath(absolute).string());
    addRecentFile(absolute);
    stack_.markSaved();
    updateTitle();
    scheduleAutosave();
    logComment(tr("Saved %1").arg(QDir::toNativeSeparators(absolute)));
    return {};
}

bool MainWindow::saveTo(const QString& path)
{
    const QString message = writeProject(path);
    if (message.isEmpty()) {
        return true;
    }
    QMessageBox::warning(this, tr("Save Project"), message);
    return false;
}

bool MainWindow::saveAs()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = currentPath_.isEmpty() ? documents + "/Untitled.ksd" : currentPath_;
    QFileDialog dialog(this, tr("Save Project"), suggested, projectFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // With the default suffix the overwrite question names the file that is really written.
    dialog.setDefaultSuffix("ksd");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    QString path = dialog.selectedFiles().first();
    if (QFileInfo(path).suffix().compare("ksd", Qt::CaseInsensitive) != 0) {
        path += ".ksd";
    }
    return saveTo(path);
}

bool MainWindow::save()
{
    return currentPath_.isEmpty() ? saveAs() : saveTo(currentPath_);
}

bool MainWindow::maybeSave()
{
    if (!isModified()) {
        return true;
    }
    const QString name =
        currentPath_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(currentPath_).fileName();
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Unsaved changes"), tr("Save changes to %1?").arg(name),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) {
        return save();
    }
    return answer == QMessageBox::Discard;
}

void MainWindow::addRecentFile(const QString& path)
{
    const QString entry = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    QSettings settings;
    QStringList recent = settings.value("recentFiles").toStringList();
    recent.removeAll(entry);
    recent.prepend(entry);
    while (recent.size() > kMaxRecentFiles) {
        recent.removeLast();
    }
    settings.setValue("recentFiles", recent);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (startingUp_) {
        // A box shown at start hides as soon as it is answered, and the window system's close
        // can come in the same batch of events, still inside the box's own loop: accepted there,
        // it would hide the window before the program's event loop runs, which then never ends.
        closeAfterStartUp_ = true;
        event->ignore();
        return;
    }
    if (running_ != nullptr) {
        // The question and the teardown wait until the command has stopped and left the
        // document whole.
        running_->abandon();
        closeAfterCommand_ = true;
        event->ignore();
        return;
    }
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // Scan work under way is asked to stop at its next check and waited for; nothing of it is
    // recorded.
    scanWorkers_->stopAll();
    autosaveTimer_->stop();
    autosaveSession_->end();
    windowSettings()->setValue("window/geometry", saveGeometry());
    event->accept();
}

}  // namespace cad::ui
