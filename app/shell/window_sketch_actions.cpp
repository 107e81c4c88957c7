// The sketch actions of the main window, from "Sketch" to the last constraint: the drawing and
// editing tools, chain selection, grouping, text outlines, the command search, construction,
// the dimension tool and the twelve constraints.
#include <array>
#include <string>

#include <QSettings>

#include "app/shell/action_helpers.h"
#include "app/shell/window_action_maker.h"
#include "core/sketch/constraint.h"

namespace cad::ui::detail {
namespace {

struct ToolRow {
    const char* icon;
    const char* text;
    int tool;
    const char* shortcut;
};

// "Mirror" and "Text" follow the grouping actions; the rest come first, in this order.
constexpr std::array<ToolRow, 16> kDrawingTools{{
    {"select", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Select"), kSelectTool, ""},
    {"line", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Line"), 1, "L"},
    {"rectangle", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Rectangle"), 2, "R"},
    {"rectangle-center", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Center Rectangle"), 19, "Shift+R"},
    {"circle", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Circle"), 3, "C"},
    {"arc", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Arc"), 5, "A"},
    {"arc-center", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Center Arc"), 6, "Shift+A"},
    {"polygon", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Polygon"), 7, "G"},
    {"slot", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Slot"), 9, "Shift+S"},
    {"spline", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Spline"), 8, "S"},
    {"point", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Point"), 4, "P"},
    {"fillet", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Fillet"), 12, ""},
    {"chamfer", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Chamfer"), 13, ""},
    {"trim", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Trim"), 14, "T"},
    {"extend", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Extend"), 15, ""},
    {"offset", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Offset"), 16, "O"},
}};
constexpr std::array<ToolRow, 2> kTransformTools{{
    {"mirror", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Mirror"), 17, ""},
    {"text", QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Text"), 18, ""},
}};

struct ConstraintRow {
    const char* text;
    sketch::ConstraintKind kind;
};
constexpr std::array<ConstraintRow, 12> kConstraints{{
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Fix"), sketch::ConstraintKind::Fix},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Coincident"), sketch::ConstraintKind::Coincident},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Horizontal"), sketch::ConstraintKind::Horizontal},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Vertical"), sketch::ConstraintKind::Vertical},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Parallel"), sketch::ConstraintKind::Parallel},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Perpendicular"), sketch::ConstraintKind::Perpendicular},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Tangent"), sketch::ConstraintKind::Tangent},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Equal"), sketch::ConstraintKind::Equal},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Concentric"), sketch::ConstraintKind::Concentric},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Midpoint"), sketch::ConstraintKind::Midpoint},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Collinear"), sketch::ConstraintKind::Collinear},
    {QT_TRANSLATE_NOOP("cad::ui::MainWindow", "Symmetric"), sketch::ConstraintKind::Symmetric},
}};

template <std::size_t N>
void makeTools(ActionMaker& make, const std::array<ToolRow, N>& rows)
{
    for (const ToolRow& row : rows) {
        make.sketchTool(row.icon, MainWindow::tr(row.text), row.tool, QString::fromLatin1(row.shortcut));
    }
}

/// Runs `text_to_outlines` on the edited sketch's current entity, when there are both.
void convertToOutlines(MainWindow& window)
{
    const MainWindowHooks& hooks = window.hooks();
    if (!hooks.sketchName || !hooks.sketchCurrentEntity) {
        return;
    }
    const QString sketchName = hooks.sketchName();
    const QString entity = hooks.sketchCurrentEntity();
    if (sketchName.isEmpty() || entity.isEmpty()) {
        return;
    }
    window.commandStack().run(CommandRecord("text_to_outlines")
                                  .set("sketch", sketchName.toStdString())
                                  .set("entity", entity.toStdString()));
}

}  // namespace

void makeSketchActions(ActionMaker& make)
{
    WindowActions& a = make.actions();
    MainWindowHooks& hooks = make.hooks();
    MainWindow& window = make.window();

    a.sketch = make.calls(
        make.tool("sketch", MainWindow::tr("Sketch"), "sketchFeature", {},
                  MainWindow::tr("On the selected flat face, or click a plane or flat face in the view")),
        hooks.startSketch);

    makeTools(make, kDrawingTools);
    // Select has no key of its own: Escape goes back to it.
    a.sketchTools.front().first->setToolTip(richToolTip(MainWindow::tr("Select"), MainWindow::tr("Esc"), {}));

    // Checked from the setting before the handler is connected: reading it writes nothing back.
    a.chainSelection = make.tool("offset", MainWindow::tr("Chain Selection"), "chainSelection");
    a.chainSelection->setCheckable(true);
    a.chainSelection->setChecked(QSettings().value(QStringLiteral("sketch/chainSelection"), true).toBool());
    QObject::connect(a.chainSelection, &QAction::toggled, &window, [&hooks](bool on) {
        QSettings().setValue(QStringLiteral("sketch/chainSelection"), on);
        callHook(hooks.setSketchChainSelection, on);
    });

    a.group = make.tool("component", MainWindow::tr("Group"), "groupSketch", QStringLiteral("Ctrl+G"));
    QObject::connect(a.group, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.groupSelectedEntities); });
    make.needs(a.group, isFilled(hooks.groupSelectedEntities), false);
    a.ungroup =
        make.tool("component", MainWindow::tr("Ungroup"), "ungroupSketch", QStringLiteral("Ctrl+Shift+G"));
    QObject::connect(a.ungroup, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.ungroupSelectedEntities); });
    make.needs(a.ungroup, isFilled(hooks.ungroupSelectedEntities), false);

    makeTools(make, kTransformTools);

    a.convertToOutlines = make.tool("outlines", MainWindow::tr("Convert to Outlines"), "convertToOutlines",
                                    {}, MainWindow::tr("Turn the selected text into lines and curves"));
    QObject::connect(a.convertToOutlines, &QAction::triggered, &window,
                     [&window] { convertToOutlines(window); });
    make.needs(
        a.convertToOutlines, [&hooks] { return hooks.sketchName && hooks.sketchCurrentEntity; }, false);

    a.searchCommands = make.plain("search", MainWindow::tr("Search Commands"));
    a.searchCommands->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    a.searchCommands->setToolTip(
        richToolTip(MainWindow::tr("Search commands"), QStringLiteral("Ctrl+K"), {}));
    QObject::connect(a.searchCommands, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.openCommandPalette); });
    make.needs(a.searchCommands, isFilled(hooks.openCommandPalette));

    a.construction = make.tool("construction", MainWindow::tr("Construction"), nullptr, QStringLiteral("X"));
    a.construction->setCheckable(true);
    QObject::connect(a.construction, &QAction::triggered, &window,
                     [&hooks](bool checked) { callHook(hooks.toggleConstruction, checked); });
    make.sketchOnly(a.construction, isFilled(hooks.toggleConstruction));

    a.dimension = make.tool("dimension", MainWindow::tr("Dimension"), nullptr, QStringLiteral("D"));
    a.dimension->setCheckable(true);
    QObject::connect(a.dimension, &QAction::triggered, &window, [&hooks](bool checked) {
        callHook(hooks.setSketchTool, checked ? int(kDimensionTool) : int(kSelectTool));
    });
    make.sketchOnly(a.dimension, isFilled(hooks.setSketchTool));

    for (const ConstraintRow& row : kConstraints) {
        const int kind = static_cast<int>(row.kind);
        QAction* action =
            make.plain(std::string(sketch::constraintKindName(row.kind)).c_str(), MainWindow::tr(row.text));
        action->setCheckable(true);
        action->setToolTip(richToolTip(action->text(), {}, {}));
        // The kind is taken over whether the action was checked or unchecked.
        QObject::connect(action, &QAction::triggered, &window, [&hooks, kind](bool checked) {
            callHook(hooks.setSketchConstraintKind, kind);
            callHook(hooks.setSketchTool, checked ? int(kConstraintTool) : int(kSelectTool));
        });
        make.sketchOnly(action, [&hooks] { return hooks.setSketchTool && hooks.setSketchConstraintKind; });
        a.constraints.emplace_back(action, kind);
    }
}

}  // namespace cad::ui::detail
