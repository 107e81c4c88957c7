// The window's chrome as the main window fills and wires it: the tool groups of the three tool
// strips, the sidebar's workspace, help and update buttons with the workspace shortcuts, and the
// command palette over the window's actions.
#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include "app/chrome/command_palette.h"
#include "app/chrome/sidebar.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "app/shell/main_window.h"
#include "app/shell/top_bar.h"
#include "core/sketch/constraint.h"

namespace cad::ui {
namespace {

/// The root of the product's documentation site.
const char* const kDocumentationSite = "https://docs.kestravacad.com";

/// A group's title, settings key, all of its actions and those pinned at first.
struct GroupSpec {
    const char* key;
    QString title;
    QList<QAction*> actions;
    QList<QAction*> pinned;
};

ToolGroup* addGroup(ToolStrip* strip, const GroupSpec& spec)
{
    auto* group = new ToolGroup(spec.title, QString::fromLatin1(spec.key), spec.actions, spec.pinned, strip);
    strip->addGroup(group);
    return group;
}

/// The groups, with a divider before every one but the first.
void addGroups(ToolStrip* strip, const std::vector<GroupSpec>& groups)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            strip->addGroup(makeTopBarDivider(strip));
        }
        addGroup(strip, groups[i]);
    }
}

/// The action of the sketch tool `tool`, or of the constraint `kind`.
QAction* toolAction(const std::vector<std::pair<QAction*, int>>& actions, int value)
{
    const auto found =
        std::find_if(actions.begin(), actions.end(),
                     [value](const std::pair<QAction*, int>& entry) { return entry.second == value; });
    return found != actions.end() ? found->first : nullptr;
}

}  // namespace

void MainWindow::buildToolStrips()
{
    const WindowActions& a = actions_;
    const auto tool = [&a](int value) { return toolAction(a.sketchTools, value); };
    const auto constraint = [&a](sketch::ConstraintKind kind) {
        return toolAction(a.constraints, static_cast<int>(kind));
    };
    const QString create = tr("CREATE");
    const QString modify = tr("MODIFY");
    const QString assemble = tr("ASSEMBLE");
    const QString make = tr("MAKE");
    const QString inspect = tr("INSPECT");
    const QList<QAction*> assembly{a.makeComponent, a.connection, a.moveInstance, a.updateLinks};
    const QList<QAction*> inspection{a.measure, a.sectionAnalysis};

    addGroups(modelingTools_, {{"model.create",
                                create,
                                {a.sketch, a.extrude, a.revolve, a.sweep, a.loft, a.hole, a.thread, a.box,
                                 a.referencePlane, a.canvas},
                                {a.sketch, a.extrude, a.revolve, a.hole}},
                               {"model.modify",
                                modify,
                                {a.fillet, a.chamfer, a.shell, a.combine, a.splitBody, a.mirror,
                                 a.rectangularPattern, a.circularPattern, a.pathPattern, a.appearance,
                                 a.physicalMaterial, a.deleteSelection, a.parameters},
                                {a.fillet, a.chamfer, a.shell, a.rectangularPattern}},
                               {"model.assemble", assemble, assembly, assembly},
                               {"model.make", make, {a.exportFlat, a.nestParts}, {a.exportFlat, a.nestParts}},
                               {"model.inspect", inspect, inspection, inspection}});

    addGroups(sheetTools_, {{"sheet.create",
                             create,
                             {a.sketch, a.extrude, a.flange, a.edgeFlange, a.hem, a.convertToSheetMetal,
                              a.hole, a.referencePlane},
                             {a.sketch, a.flange, a.edgeFlange, a.hole}},
                            {"sheet.modify",
                             modify,
                             {a.rectangularPattern, a.circularPattern, a.mirror, a.appearance,
                              a.physicalMaterial, a.deleteSelection, a.parameters},
                             {a.rectangularPattern, a.mirror}},
                            {"sheet.assemble", assemble, assembly, {a.makeComponent, a.connection}},
                            {"sheet.make",
                             make,
                             {a.editFlatPattern, a.exportFlatPattern, a.nestParts},
                             {a.editFlatPattern, a.exportFlatPattern, a.nestParts}},
                            {"sheet.inspect", inspect, inspection, inspection}});

    // The session's tool numbers: 1 line, 2 rectangle, 19 centre rectangle, 3 circle, 5 arc,
    // 6 centre arc, 7 polygon, 9 slot, 8 spline, 4 point, 18 text; 14 trim, 15 extend,
    // 16 offset, 17 mirror, 12 fillet, 13 chamfer.
    sketchTools_->addGroup(makeToolButton(tool(kSelectTool), sketchTools_));
    ToolGroup* sketchCreate = addGroup(
        sketchTools_, {"sketch.create",
                       create,
                       {tool(1), tool(2), tool(19), tool(3), tool(5), tool(6), tool(7), tool(9), tool(8),
                        tool(4), tool(18), a.project, a.importDrawing, a.insertFootprint, a.saveFootprint},
                       {tool(1), tool(2), tool(3), tool(5)}});
    sketchCreate->addTool({tool(2), tool(19)});
    sketchTools_->addGroup(makeTopBarDivider(sketchTools_));
    addGroup(sketchTools_, {"sketch.modify",
                            modify,
                            {tool(14), tool(15), tool(16), a.chainSelection, tool(17), tool(12), tool(13),
                             a.sketchRectangularPattern, a.sketchCircularPattern, a.sketchPathPattern,
                             a.convertToOutlines, a.group, a.ungroup, a.construction, a.parameters},
                            {tool(14), tool(16), tool(17), tool(12)}});
    sketchTools_->addGroup(makeTopBarDivider(sketchTools_));
    using sketch::ConstraintKind;
    addGroup(sketchTools_, {"sketch.constrain",
                            tr("CONSTRAIN"),
                            {a.dimension, constraint(ConstraintKind::Coincident),
                             constraint(ConstraintKind::Horizontal), constraint(ConstraintKind::Vertical),
                             constraint(ConstraintKind::Parallel), constraint(ConstraintKind::Perpendicular),
                             constraint(ConstraintKind::Tangent), constraint(ConstraintKind::Equal),
                             constraint(ConstraintKind::Concentric), constraint(ConstraintKind::Midpoint),
                             constraint(ConstraintKind::Collinear), constraint(ConstraintKind::Symmetric)},
                            {a.dimension, constraint(ConstraintKind::Coincident),
                             constraint(ConstraintKind::Horizontal), constraint(ConstraintKind::Vertical)}});
    sketchTools_->addGroup(makeTopBarDivider(sketchTools_));
    sketchTools_->addGroup(makeToolButton(a.extrude, sketchTools_));
}

void MainWindow::enableWhenHooked(QWidget* widget, std::function<bool()> hooked)
{
    widget->setEnabled(hooked());
    hookedWidgets_.emplace_back(widget, std::move(hooked));
}

void MainWindow::buildWorkspaces()
{
    const auto hooked = [](const auto& hook) { return [&hook] { return static_cast<bool>(hook); }; };

    // The workspace switches are lent by the Machine and Scan workspaces; until then the buttons
    // and shortcuts exist, disabled.
    auto* workspaces = new QButtonGroup(sidebar_);
    workspaces->setExclusive(true);
    const auto workspace = [&](const char* name, const QString& label, const char* iconName,
                               const QString& hint, const std::function<void(bool)>& hook, bool on) {
        QPushButton* button =
            sidebar_->addButton(QString::fromLatin1(name), label, QString::fromLatin1(iconName), false, hint);
        button->setCheckable(true);
        workspaces->addButton(button);
        connect(button, &QPushButton::clicked, this, [&hook, on] {
            if (hook) {
                hook(on);
            }
        });
        enableWhenHooked(button, hooked(hook));
        return button;
    };
    workspace("designWorkspace", tr("Design"), "box", tr("Ctrl+1"), hooks_.setMachineWorkspace, false)
        ->setChecked(true);
    workspace("camWorkspace", tr("CAM (Experimental)"), "machine", tr("Ctrl+2"), hooks_.setMachineWorkspace,
              true);
    workspace("scanWorkspace", tr("Scan to CAD"), "scan", tr("Ctrl+3"), hooks_.setScanWorkspace, true);

    const auto shortcut = [this](const char* keys, const std::function<void(bool)>& hook, bool on) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        addAction(action);
        connect(action, &QAction::triggered, this, [&hook, on] {
            if (hook) {
                hook(on);
            }
        });
        action->setEnabled(static_cast<bool>(hook));
        actions_.handlers[action] = [&hook] { return static_cast<bool>(hook); };
        actions_.alwaysWhenHooked.push_back(action);
    };
    shortcut("Ctrl+3", hooks_.setScanWorkspace, true);
    shortcut("Ctrl+1", hooks_.setMachineWorkspace, false);
    shortcut("Ctrl+2", hooks_.setMachineWorkspace, true);

    const QString site = QString::fromLatin1(kDocumentationSite);
    QPushButton* documentation = sidebar_->addButton(QStringLiteral("documentation"), tr("Documentation"),
                                                     QStringLiteral("book"), true, {});
    connect(documentation, &QPushButton::clicked, this,
            [site] { QDesktopServices::openUrl(QUrl(site + "/")); });
    QPushButton* tutorials = sidebar_->addButton(QStringLiteral("tutorials"), tr("Tutorials"),
                                                 QStringLiteral("tutorial"), true, {});
    connect(tutorials, &QPushButton::clicked, this,
            [site] { QDesktopServices::openUrl(QUrl(site + QStringLiteral("/getting-started/install/"))); });

    QPushButton* report = sidebar_->addButton(QStringLiteral("reportIssue"), tr("Report an Issue"),
                                              QStringLiteral("bug"), true, {});
    connect(report, &QPushButton::clicked, this, [this] {
        if (hooks_.openReportDialog) {
            hooks_.openReportDialog();
        }
    });
    enableWhenHooked(report, hooked(hooks_.openReportDialog));

    const auto showUpdates = [this](bool check) {
        if (hooks_.showUpdateDialog) {
            hooks_.showUpdateDialog(check);
        }
    };
    QPushButton* update = sidebar_->addButton(QStringLiteral("updateButton"), tr("Update Available"),
                                              QStringLiteral("import"), true, {});
    update->setProperty("highlight", true);
    update->hide();
    updateButton_ = update;
    connect(update, &QPushButton::clicked, this, [showUpdates] { showUpdates(false); });
    enableWhenHooked(update, hooked(hooks_.showUpdateDialog));

    QPushButton* version = sidebar_->setFooterButton(QStringLiteral("versionButton"),
                                                     QStringLiteral("v") + QApplication::applicationVersion(),
                                                     tr("Check for Updates"));
    connect(version, &QPushButton::clicked, this, [showUpdates] { showUpdates(true); });
    enableWhenHooked(version, hooked(hooks_.showUpdateDialog));
}

void MainWindow::openCommandPalette()
{
    QList<QAction*> candidates;
    for (QAction* action : findChildren<QAction*>()) {
        // A group's pin switches are named like its tools: listing them would let "Box" unpin Box.
        if (action != actions_.searchCommands && !action->text().isEmpty() && !isToolMenuEntry(action)) {
            candidates.append(action);
        }
    }
    commandPalette()->popup(candidates);
}

}  // namespace cad::ui
