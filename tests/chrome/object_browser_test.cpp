// Tests of the object browser on a real display, over documents built by hand: bodies a Combine
// uses up, rows that move when their component or setup arrives or goes, eyes that follow every
// change, the selection set without a user signal, and the menus of folders and objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/chrome/object_browser.h"
#include "app/shell/theme.h"
#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/sketch_object.h"
#include "tests/support/state_wait.h"
#include "tests/support/test_features.h"

namespace cad::ui {
namespace {

class ObjectBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        browser_ = std::make_unique<ObjectBrowser>(document_);
        browser_->resize(260, 600);
        browser_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser_.get(), cad::test::kStateWaitMs));
    }
    void TearDown() override { browser_.reset(); }

    DocumentObject* add(std::unique_ptr<DocumentObject> object)
    {
        return document_.addObject(std::move(object));
    }
    QTreeWidgetItem* row(const char* name)
    {
        const DocumentObject* object = document_.objectNamed(name);
        return object != nullptr ? browser_->rowOf(object->id()) : nullptr;
    }
    QTreeWidgetItem* folder(ObjectBrowser::Folder which) { return browser_->folderRow(which); }
    /// The entries of the row's menu ("objectName=text", "-" for a separator); empty for none.
    QStringList menuOf(QTreeWidgetItem* item)
    {
        browser_->scrollToItem(item);
        std::unique_ptr<QMenu> menu(browser_->menuFor(browser_->visualItemRect(item).center()));
        QStringList entries;
        if (menu != nullptr) {
            for (const QAction* action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-")
                                                  : action->objectName() + QLatin1Char('=') + action->text());
            }
        }
        return entries;
    }

    Document document_;
    std::unique_ptr<ObjectBrowser> browser_;
};

TEST_F(ObjectBrowserTest, BodiesACombineUsesUpHideUntilItGoes)
{
    for (const char* name : {"Body1", "Body2", "Body3"}) {
        add(std::make_unique<GeometryObject>(name));
    }
    EXPECT_FALSE(folder(ObjectBrowser::Bodies)->isHidden());
    add(std::make_unique<ParamFeature>("Combine1", "Combine",
                                       Json{{"target", "Body1"}, {"tools", "Body2 ; Body3"}}));
    EXPECT_FALSE(row("Body1")->isHidden());
    EXPECT_TRUE(row("Body2")->isHidden());
    EXPECT_TRUE(row("Body3")->isHidden());
    // One that keeps its tools hides nothing.
    add(std::make_unique<ParamFeature>(
        "Combine2", "Combine", Json{{"target", "Body1"}, {"tools", Json::array({"Body1"})}, {"keep", true}}));
    EXPECT_FALSE(row("Body1")->isHidden());

    document_.takeObject(document_.objectNamed("Combine1")->id());
    EXPECT_FALSE(row("Body2")->isHidden()) << "shown again as its Combine goes";
    EXPECT_FALSE(row("Body3")->isHidden());
}

TEST_F(ObjectBrowserTest, RowsFollowTheirComponentAndSetup)
{
    EXPECT_TRUE(browser_->topLevelItemCount() == 1 && folder(ObjectBrowser::Bodies)->isHidden());
    // Members added before their component, an operation before its setup.
    DocumentObject* body = add(std::make_unique<GeometryObject>("Body1"));
    body->setComponent("Component1");
    DocumentObject* sketch = add(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
    sketch->setComponent("Component1");
    DocumentObject* step = add(std::make_unique<test::PassFeature>("Step1"));
    step->setComponent("Component1");
    add(CamOperation::create("Facing1", Json{{"setup", "Setup1"}, {"strategy", "facing"}}));
    EXPECT_EQ(row("Body1")->parent(), folder(ObjectBrowser::Bodies));
    EXPECT_EQ(row("Step1"), nullptr) << "a feature outside a component has no row";
    EXPECT_EQ(row("Facing1")->parent(), folder(ObjectBrowser::Setups));

    add(std::make_unique<ComponentObject>("Component1"));
    add(CamSetup::create("Setup1", Json::object()));
    EXPECT_EQ(row("Body1")->parent(), row("Component1"));
    EXPECT_EQ(row("Sketch1")->parent(), row("Component1"));
    EXPECT_EQ(row("Facing1")->parent(), row("Setup1"));
    EXPECT_TRUE(folder(ObjectBrowser::Bodies)->isHidden()) << "no row left in it";
    EXPECT_TRUE(folder(ObjectBrowser::Sketches)->isHidden());
    EXPECT_FALSE(folder(ObjectBrowser::Components)->isHidden());

    // A feature in a component has a row whose eye follows the document.
    document_.notifyObservers(*step);
    QTreeWidgetItem* stepRow = row("Step1");
    ASSERT_NE(stepRow, nullptr);
    EXPECT_EQ(stepRow->parent(), row("Component1"));
    EXPECT_EQ(stepRow->toolTip(1), "Hide");
    step->setVisible(false);
    document_.notifyObservers(*step);
    EXPECT_EQ(stepRow->toolTip(1), "Show");

    document_.takeObject(document_.objectNamed("Component1")->id());
    EXPECT_EQ(row("Body1")->parent(), folder(ObjectBrowser::Bodies)) << "back to its folder";
    EXPECT_EQ(row("Sketch1")->parent(), folder(ObjectBrowser::Sketches));
    EXPECT_FALSE(folder(ObjectBrowser::Bodies)->isHidden());
    EXPECT_EQ(row("Step1")->treeWidget(), nullptr) << "parked out of view";
}

TEST_F(ObjectBrowserTest, SelectionFromTheWindowIsNoUserSelection)
{
    add(std::make_unique<GeometryObject>("Body1"));
    add(std::make_unique<GeometryObject>("Body2"));
    QSignalSpy user(browser_.get(), &ObjectBrowser::userSelectionChanged);
    browser_->selectObjects({document_.objectNamed("Body2")->id(), 999});
    EXPECT_EQ(user.count(), 0);
    EXPECT_EQ(browser_->selectedObjects(), std::vector<ObjectId>{document_.objectNamed("Body2")->id()});
    row("Body1")->setSelected(true);
    EXPECT_EQ(user.count(), 1);
}

TEST_F(ObjectBrowserTest, MenusByKindAndNoneOnAFolder)
{
    add(std::make_unique<GeometryObject>("Body1"));
    add(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
    EXPECT_EQ(menuOf(folder(ObjectBrowser::Bodies)), QStringList());
    EXPECT_EQ(menuOf(browser_->rootRow()), QStringList());
    EXPECT_EQ(menuOf(row("Body1")),
              QStringList({"=Rename", "deleteObject=Delete", "=Make Component", "-",
                           "objectMaterial=Physical Material...", "objectAppearance=Appearance...",
                           "objectProperties=Properties...", "-", "=Export Flat as DXF...",
                           "=Export Flat as SVG...", "=Export as STEP...", "=Export as STL..."}));
    EXPECT_EQ(menuOf(row("Sketch1")),
              QStringList({"editObject=Edit", "=Rename", "deleteObject=Delete", "=Save as Footprint...", "-",
                           "=Export as DXF...", "=Export as SVG..."}));
    // The eye of one row toggles that object alone.
    QSignalSpy visibility(browser_.get(), &ObjectBrowser::visibilityRequested);
    const QRect rect = browser_->visualItemRect(row("Body1"));
    QTest::mouseClick(browser_->viewport(), Qt::LeftButton, {},
                      QPoint(browser_->viewport()->width() - 12, rect.center().y()));
    ASSERT_EQ(visibility.count(), 1);
    EXPECT_EQ(visibility.at(0).at(0).value<std::vector<ObjectId>>(),
              std::vector<ObjectId>{document_.objectNamed("Body1")->id()});
    EXPECT_FALSE(visibility.at(0).at(1).toBool());
}

}  // namespace
}  // namespace cad::ui
