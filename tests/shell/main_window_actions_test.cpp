// Tests of the main window's actions on a real display: their texts in creation order, object
// names, tooltips and shortcuts; actions whose handlers do not exist yet stay disabled until the
// handler is filled in; the pattern actions' one handler; and the states that the refresh derives
// from the sketch being edited and the selection.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QSignalSpy>

#include "app/shell/window_actions.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

using MainWindowActions = MainWindowTest;

const QStringList kCreationOrder{"Undo",
                                 "Redo",
                                 "Revolve",
                                 "Sweep",
                                 "Loft",
                                 "Rectangular Pattern",
                                 "Circular Pattern",
                                 "Path Pattern",
                                 "Mirror",
                                 "Combine",
                                 "Split Body",
                                 "Flange",
                                 "Edge Flange",
                                 "Convert to Sheet Metal",
                                 "Hem",
                                 "Export Flat Pattern",
                                 "Edit Flat Pattern",
                                 "Finish Flat Pattern",
                                 "Rectangular Pattern",
                                 "Circular Pattern",
                                 "Path Pattern",
                                 "Make Component",
                                 "Connect",
                                 "Move Instance",
                                 "Update Links",
                                 "Finish Component",
                                 "Reference Plane",
                                 "Box",
                                 "Delete",
                                 "Fit",
                                 "Clear Selection",
                                 "Faces",
                                 "Edges",
                                 "Vertices",
                                 "Browser",
                                 "Command Log",
                                 "Origin",
                                 "Sketch",
                                 "Select",
                                 "Line",
                                 "Rectangle",
                                 "Center Rectangle",
                                 "Circle",
                                 "Arc",
                                 "Center Arc",
                                 "Polygon",
                                 "Slot",
                                 "Spline",
                                 "Point",
                                 "Fillet",
                                 "Chamfer",
                                 "Trim",
                                 "Extend",
                                 "Offset",
                                 "Chain Selection",
                                 "Group",
                                 "Ungroup",
                                 "Mirror",
                                 "Text",
                                 "Convert to Outlines",
                                 "Search Commands",
                                 "Construction",
                                 "Dimension",
                                 "Fix",
                                 "Coincident",
                                 "Horizontal",
                                 "Vertical",
                                 "Parallel",
                                 "Perpendicular",
                                 "Tangent",
                                 "Equal",
                                 "Concentric",
                                 "Midpoint",
                                 "Collinear",
                                 "Symmetric",
                                 "Extrude",
                                 "Fillet",
                                 "Chamfer",
                                 "Shell",
                                 "Canvas",
                                 "Appearance",
                                 "Physical Material",
                                 "Project",
                                 "Import Drawing",
                                 "Insert Footprint",
                                 "Save as Footprint",
                                 "Hole",
                                 "Thread",
                                 "Parameters",
                                 "Export Flat",
                                 "Nest Parts",
                                 "Measure",
                                 "Insert from Catalogue",
                                 "Section Analysis",
                                 "Finish Sketch",
                                 "New",
                                 "Open\u2026",
                                 "Save",
                                 "Save As\u2026",
                                 "Home View",
                                 "Preferences...",
                                 "Capture Window"};

QStringList textsOf(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions) {
        texts << action->text();
    }
    return texts;
}

/// Every action that is enabled only while a sketch is edited, or by its own sketch rule.
std::vector<QAction*> sketchActions(const WindowActions& a)
{
    std::vector<QAction*> all = a.sketchOnly;
    all.insert(all.end(), {a.group, a.ungroup, a.convertToOutlines});
    return all;
}

TEST_F(MainWindowActions, VocabularyInCreationOrderAndAFreshWindowsStates)
{
    // After the actions, the construction adds the three workspace shortcuts, which have no text,
    // then the Machine workspace's actions and the Scan workspace's.
    const QStringList withShortcuts = QStringList(kCreationOrder)
                                      << QString() << QString() << QString() << "New Setup"
                                      << "Facing"
                                      << "Pocket"
                                      << "Adaptive Clearing"
                                      << "Contour"
                                      << "Drilling"
                                      << "Chamfer"
                                      << "Trace"
                                      << "Bore"
                                      << "Thread Mill"
                                      << "V-Carve"
                                      << "Program Stop"
                                      << "Show Stock"
                                      << "Post"
                                      << "Tool Library"
                                      << "Machines"
                                      << "Import Scan"
                                      << "Export Scan"
                                      << "Clean Up"
                                      << "Fill Holes"
                                      << "Smooth"
                                      << "Mesh Points"
                                      << "Reduce"
                                      << "Fix Normals"
                                      << "Flip Normals"
                                      << "Convert to Body"
                                      << "Auto Regions"
                                      << "Show Regions"
                                      << "Extract Plane"
                                      << "Extract Cylinder"
                                      << "Extract Cone"
                                      << "Extract Sphere"
                                      << "Align"
                                      << "Move Scan"
                                      << "Section Sketch"
                                      << "Outline Sketch"
                                      << "Deviation";
    EXPECT_EQ(textsOf(window().actions()), withShortcuts);
    // The creation order is the order in which the window lists its children.
    EXPECT_EQ(textsOf(window().findChildren<QAction*>(Qt::FindDirectChildrenOnly)), withShortcuts);

    const std::map<QString, QString> names{
        {"Revolve", "revolveFeature"},
        {"Extrude", "extrudeFeature"},
        {"Sketch", "sketchFeature"},
        {"Split Body", "splitbodyFeature"},
        {"Rectangular Pattern", "rectangularpatternFeature"},
        {"Flange", "sheetflangeFeature"},
        {"Convert to Sheet Metal", "sheetrulesFeature"},
        {"Mirror", "mirrorFeature"},
        {"Origin", "showOrigin"},
        {"Insert from Catalogue", "insertCatalogPart"},
        {"Chain Selection", "chainSelection"},
        {"Preferences...", "preferences"},
    };
    for (const auto& [text, name] : names) {
        EXPECT_EQ(action(text)->objectName(), name) << text.toStdString();
    }
    EXPECT_EQ(action("Rectangular Pattern", 1)->objectName(), "sketchRectPattern");

    const QString grey = "<span style='color:#8b97a5'>%1</span>";
    EXPECT_EQ(action("Delete")->toolTip(), "<b>Delete</b>&nbsp;&nbsp;" + grey.arg("Del"));
    EXPECT_EQ(action("Undo")->toolTip(),
              "<b>Undo</b>&nbsp;&nbsp;" + grey.arg("Ctrl+Z") + "<br>" + grey.arg("Nothing to undo"));
    EXPECT_EQ(action("Redo")->toolTip(),
              "<b>Redo</b>&nbsp;&nbsp;" + grey.arg("Ctrl+Y") + "<br>" + grey.arg("Nothing to redo"));
    EXPECT_EQ(action("Fit")->toolTip(), "<b>Fit to view</b>&nbsp;&nbsp;" + grey.arg("F"));
    EXPECT_EQ(action("Select")->toolTip(), "<b>Select</b>&nbsp;&nbsp;" + grey.arg("Esc"));
    EXPECT_EQ(action("Faces")->toolTip(), "<b>Select faces</b>");
    EXPECT_EQ(action("Fillet", 1)->toolTip(), "<b>Fillet</b><br>" + grey.arg("Round edges of a body"));
    EXPECT_EQ(action("Hole")->toolTip(), "<b>Hole</b>&nbsp;&nbsp;" + grey.arg("H") + "<br>" +
                                             grey.arg("Click a face, or select a sketch with points first"));

    for (const char* text : {"Undo", "Redo", "Delete"}) {
        EXPECT_FALSE(action(text)->isEnabled()) << text;
    }
    const WindowActions& a = window().windowActions();
    for (QAction* sketch : sketchActions(a)) {
        EXPECT_FALSE(sketch->isEnabled()) << sketch->text().toStdString();
        EXPECT_FALSE(sketch->isChecked()) << sketch->text().toStdString();
    }
    EXPECT_EQ(a.sketchTools.size(), 18u);
    EXPECT_EQ(a.constraints.size(), 12u);
    EXPECT_FALSE(a.finishFlatPattern->isVisible());
    for (QAction* filter : {a.faces, a.edges, a.vertices, a.browser, a.commandLog}) {
        EXPECT_TRUE(filter->isCheckable() && filter->isChecked()) << filter->text().toStdString();
    }
    EXPECT_FALSE(a.origin->isChecked());
    for (QAction* fileAction :
         {a.newDocument, a.open, a.save, a.saveAs, a.preferences, a.captureWindow, a.clearSelection}) {
        EXPECT_TRUE(fileAction->icon().isNull()) << fileAction->text().toStdString();
    }
}

TEST_F(MainWindowActions, NoKeySequenceIsBoundTwice)
{
    std::map<QString, QString> owner;
    for (const QAction* candidate : window().actions()) {
        for (const QKeySequence& sequence : candidate->shortcuts()) {
            const QString keys = sequence.toString(QKeySequence::PortableText);
            const auto [where, fresh] = owner.emplace(keys, candidate->text());
            EXPECT_TRUE(fresh) << keys.toStdString() << " is bound to " << where->second.toStdString()
                               << " and " << candidate->text().toStdString();
        }
    }
    const QList<QKeySequence> redo = action("Redo")->shortcuts();
    EXPECT_EQ(redo.count(QKeySequence("Ctrl+Shift+Z")), 1);
    EXPECT_EQ(redo.count(QKeySequence("Ctrl+Y")), 1);
    EXPECT_EQ(action("Save As\u2026")->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Shift+S")});
    EXPECT_EQ(action("Fit")->shortcuts(), (QList<QKeySequence>{QKeySequence("F"), QKeySequence("Home")}));
}

TEST_F(MainWindowActions, ActionsWithoutTheirHandlerStayDisabledUntilItIsFilled)
{
    // The window fills the feature and pattern forms', Extrude's, Hole's, Sketch's, Measure's and
    // the catalogue import's handlers itself: taken away here, given back after.
    struct Restore {
        MainWindow& window;
        std::function<void(const QString&, const QString&)> openFeatureForm = window.hooks().openFeatureForm;
        std::function<void(const QString&, const QString&)> openPatternForm = window.hooks().openPatternForm;
        std::function<void()> startExtrude = window.hooks().startExtrude;
        std::function<void()> startHole = window.hooks().startHole;
        std::function<void()> startSketch = window.hooks().startSketch;
        std::function<void(bool)> setMeasureMode = window.hooks().setMeasureMode;
        std::function<void(const QString&, bool)> importCatalogPart = window.hooks().importCatalogPart;
        ~Restore()
        {
            window.hooks().importCatalogPart = importCatalogPart;
            window.hooks().openFeatureForm = openFeatureForm;
            window.hooks().openPatternForm = openPatternForm;
            window.hooks().startExtrude = startExtrude;
            window.hooks().startHole = startHole;
            window.hooks().startSketch = startSketch;
            window.hooks().setMeasureMode = setMeasureMode;
            window.refreshActionStates();
        }
    } restore{window()};
    window().hooks().openFeatureForm = nullptr;
    window().hooks().openPatternForm = nullptr;
    window().hooks().startExtrude = nullptr;
    window().hooks().startHole = nullptr;
    window().hooks().startSketch = nullptr;
    window().hooks().setMeasureMode = nullptr;
    window().hooks().importCatalogPart = nullptr;
    window().refreshActionStates();
    for (const char* text : {"Extrude", "Hole", "Measure", "Revolve", "Rectangular Pattern", "Sketch",
                             "Insert from Catalogue"}) {
        EXPECT_FALSE(action(text)->isEnabled()) << text;
    }
    // Finish Component shows (and so is enabled) only while a component is edited.
    EXPECT_FALSE(action("Finish Component")->isVisible());
    for (const char* text : {"Box",
                             "Fit",
                             "Clear Selection",
                             "Update Links",
                             "Make Component",
                             "Home View",
                             "New",
                             "Open\u2026",
                             "Save",
                             "Save As\u2026",
                             "Capture Window",
                             "Faces",
                             "Origin",
                             "Chain Selection",
                             "Search Commands",
                             "Command Log",
                             "Browser",
                             "Parameters",
                             "Preferences...",
                             "Save as Footprint"}) {
        EXPECT_TRUE(action(text)->isEnabled()) << text;
    }

    std::vector<std::pair<QString, QString>> features;
    std::vector<std::pair<QString, QString>> patterns;
    std::vector<std::pair<int, QString>> sketchPatterns;
    window().hooks().openFeatureForm = [&](const QString& kind, const QString& name) {
        features.emplace_back(kind, name);
    };
    window().hooks().openPatternForm = [&](const QString& kind, const QString& name) {
        patterns.emplace_back(kind, name);
    };
    window().hooks().openSketchPatternForm = [&](int kind, const QString& name) {
        sketchPatterns.emplace_back(kind, name);
    };
    EXPECT_FALSE(action("Revolve")->isEnabled()) << "the refresh applies a filled handler";
    window().refreshActionStates();
    for (const char* text :
         {"Revolve", "Sweep", "Split Body", "Hem", "Rectangular Pattern", "Path Pattern"}) {
        EXPECT_TRUE(action(text)->isEnabled()) << text;
    }

    action("Rectangular Pattern")->trigger();
    EXPECT_EQ(patterns, (std::vector<std::pair<QString, QString>>{{"rectangular", ""}}));
    EXPECT_TRUE(features.empty()) << "the pattern form, never the feature form";
    action("Circular Pattern")->trigger();
    action("Path Pattern")->trigger();
    EXPECT_EQ(patterns.size(), 3u);
    EXPECT_EQ(patterns[1].first, "circular");
    EXPECT_EQ(patterns[2].first, "path");
    EXPECT_TRUE(features.empty());

    action("Split Body")->trigger();
    action("Convert to Sheet Metal")->trigger();
    EXPECT_EQ(features, (std::vector<std::pair<QString, QString>>{{"SplitBody", ""}, {"SheetRules", ""}}));

    // The sketch pattern actions wait for sketch editing as well.
    EXPECT_FALSE(action("Rectangular Pattern", 1)->isEnabled());
    window().setSketchActionsEnabled(true);
    action("Circular Pattern", 1)->trigger();
    EXPECT_EQ(sketchPatterns, (std::vector<std::pair<int, QString>>{{1, ""}}));
    window().setSketchActionsEnabled(false);
    EXPECT_FALSE(action("Circular Pattern", 1)->isEnabled());
}

/// A document with a sketch of two lines (the first grouped) and a text, edited through hooks.
class MainWindowSketchStates : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
        run(CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("S")));
        for (double y : {0.0, 5.0}) {
            run(CommandRecord("add_line")
                    .set("sketch", std::string("S"))
                    .set("x1", 0.0)
                    .set("y1", y)
                    .set("x2", 10.0)
                    .set("y2", y));
        }
        run(CommandRecord("add_text")
                .set("sketch", std::string("S"))
                .set("text", std::string("A"))
                .set("font", std::string("DejaVu Sans")));
        const auto* sketch = window().document().findAs<SketchObject>("S");
        ASSERT_EQ(sketch->entities().size(), 3u);
        for (const auto& entity : sketch->entities()) {
            names_ << QString::fromStdString(entity.name);
        }
        run(CommandRecord("group").set("sketch", std::string("S")).set("entities", names_[0].toStdString()));

        Hooks& hooks = window().hooks();
        hooks.sketchName = [this] { return edited_; };
        hooks.sketchCurrentEntity = [this] { return current_; };
        hooks.sketchSelectedNames = [this] { return selected_; };
        hooks.sketchSelectedConstraint = [] { return QString(); };
        hooks.browserSelection = [this] { return browser_; };
        const auto nothing = [] {};
        hooks.startExtrude = nothing;
        hooks.startHole = nothing;
        hooks.startThread = nothing;
        hooks.openMirrorForm = nothing;
        hooks.deleteSelection = nothing;
        hooks.groupSelectedEntities = nothing;
        hooks.ungroupSelectedEntities = nothing;
        hooks.startFillet = [](int) {};
        hooks.setMeasureMode = [](bool) {};
        hooks.openFeatureForm = [](const QString&, const QString&) {};
        hooks.openPatternForm = [](const QString&, const QString&) {};
    }
    bool enabled(const char* text, int index = 0)
    {
        window().refreshActionStates();
        return action(text, index)->isEnabled();
    }

    using Hooks = MainWindow::Hooks;
    QStringList names_;  ///< the two lines and the text
    QString edited_;
    QString current_;
    QStringList selected_;
    std::vector<ObjectId> browser_;
};

TEST_F(MainWindowSketchStates, SolidActionsPauseWhileASketchIsEdited)
{
    const std::vector<const char*> solid{"Fillet", "Chamfer", "Shell",      "Hole",   "Thread",
                                         "Mirror", "Combine", "Split Body", "Measure"};
    const std::vector<const char*> always{"Extrude", "Revolve", "Rectangular Pattern", "Circular Pattern",
                                          "Path Pattern"};
    const auto designIndex = [](const char* text) {
        return std::string(text) == "Fillet" || std::string(text) == "Chamfer" ? 1 : 0;
    };
    for (const char* text : solid) {
        EXPECT_TRUE(enabled(text, designIndex(text))) << text;
    }
    edited_ = "S";
    for (const char* text : solid) {
        EXPECT_FALSE(enabled(text, designIndex(text))) << text << " while sketching";
    }
    for (const char* text : always) {
        EXPECT_TRUE(enabled(text)) << text << " while sketching";
    }
    edited_.clear();
    EXPECT_TRUE(enabled("Hole"));
}

TEST_F(MainWindowSketchStates, GroupingOutlinesAndDeleteFollowTheSketchSelection)
{
    edited_ = "S";
    selected_ = {names_[1]};
    current_ = names_[1];
    EXPECT_FALSE(enabled("Group")) << "one entity";
    EXPECT_FALSE(enabled("Ungroup")) << "not grouped";
    EXPECT_FALSE(enabled("Convert to Outlines")) << "a line";
    EXPECT_TRUE(enabled("Delete"));

    selected_ = {names_[0], names_[1], "NoSuchEntity"};
    EXPECT_TRUE(enabled("Group"));
    EXPECT_TRUE(enabled("Ungroup")) << "one of them is grouped";

    current_ = names_[2];
    selected_ = {names_[2]};
    EXPECT_TRUE(enabled("Convert to Outlines")) << "a text";
    edited_ = "Elsewhere";
    EXPECT_FALSE(enabled("Convert to Outlines")) << "a sketch the document does not hold";
    EXPECT_FALSE(enabled("Group"));

    // Nothing selected in the sketch: bodies selected in the browser do not count.
    edited_ = "S";
    current_.clear();
    selected_.clear();
    browser_ = {window().document().objects().front()->id()};
    EXPECT_FALSE(enabled("Delete"));
    edited_.clear();
    EXPECT_TRUE(enabled("Delete")) << "the browser's selection";
    browser_.clear();
    EXPECT_FALSE(enabled("Delete"));
    EXPECT_EQ(window().selectedObjectIds(), std::vector<ObjectId>{});

    // Without its browser the window deletes nothing.
    browser_ = {window().document().objects().front()->id()};
    window().hooks().browserSelection = nullptr;
    EXPECT_FALSE(enabled("Delete"));
}

}  // namespace
}  // namespace cad::ui::test
