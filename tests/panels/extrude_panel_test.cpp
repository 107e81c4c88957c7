// The extrude panel in a card over the real window's view, driven by clicks and keys: its values
// right after construction, a new extrusion with and without a body to join, the signs the
// operation and flip buttons give the distance, the second side and the thin wall rows, and the
// keys that accept and cancel.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"
#include "app/panels/extrude_panel.h"
#include "tests/panels/panel_card_host.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

class ExtrudePanelTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        panel_ = new ExtrudePanel();
        hostInCard(view(), panel_, "Extrude", "extrude");
    }

    /// The value field with that accessible name.
    LengthEdit* field(const QString& name)
    {
        for (LengthEdit* candidate : panel_->findChildren<LengthEdit*>()) {
            if (candidate->accessibleName() == name) return candidate;
        }
        ADD_FAILURE() << "no field " << name.toStdString();
        return nullptr;
    }
    /// The choice button with that text.
    QToolButton* choice(const QString& text)
    {
        for (QToolButton* candidate : panel_->findChildren<QToolButton*>()) {
            if (candidate->text() == text) return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    QToolButton* flipButton()
    {
        for (QToolButton* candidate : panel_->findChildren<QToolButton*>()) {
            if (candidate->toolTip() == "Flip direction") return candidate;
        }
        return nullptr;
    }
    QString subtitle() { return panel_->findChild<QLabel*>("panelSubtitle")->text(); }
    void clickOn(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    /// Replaces a field's text by typing, as a person does.
    void type(LengthEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }
    /// Whether the widget shows in the card (it and its parents up to the panel).
    bool shows(QWidget* widget) { return widget->isVisibleTo(panel_); }

    ExtrudePanel* panel_ = nullptr;
};

TEST_F(ExtrudePanelTest, FreshPanelAndNewExtrusions)
{
    // Nothing chosen and the field empty, yet the values a record needs are there.
    EXPECT_EQ(panel_->objectName(), "extrudePanel");
    EXPECT_EQ(panel_->operation(), 0);
    EXPECT_DOUBLE_EQ(panel_->distance(), 10.0);
    EXPECT_EQ(field("Distance")->text(), "");
    EXPECT_FALSE(choice("New body")->isChecked());
    EXPECT_FALSE(choice("Join")->isChecked());
    EXPECT_TRUE(choice("One side")->isChecked());
    EXPECT_TRUE(choice("Solid")->isChecked());
    EXPECT_FALSE(shows(field("Distance 2")));
    EXPECT_FALSE(shows(field("Thickness")));
    EXPECT_EQ(panel_->direction(), "one_side");
    EXPECT_DOUBLE_EQ(panel_->thickness(), 0.0);
    EXPECT_EQ(panel_->wallSide(), "inside");
    EXPECT_DOUBLE_EQ(panel_->secondDistance(), 5.0);
    EXPECT_EQ(field("Distance")->toolTip(), "Accepts units and arithmetic, e.g. 0.5in, 1/4\", 10 + 2mm");
    EXPECT_EQ(choice("Symmetric")->toolTip(), "The distance in all, half each way");
    ASSERT_NE(flipButton(), nullptr);
    EXPECT_EQ(flipButton()->iconSize(), QSize(16, 16));

    QSignalSpy changed(panel_, &ExtrudePanel::changed);
    panel_->beginCreate("Sketch1", "Body1");
    EXPECT_EQ(subtitle(), "Sketch1  \u00b7  on Body1");
    EXPECT_TRUE(choice("Join")->isChecked());
    EXPECT_EQ(panel_->operation(), 1);
    EXPECT_EQ(field("Distance")->text(), "10 mm");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(panel_->findChild<QPushButton*>("primaryButton")->text(), "OK");
    screenshot("extrude_panel_create_join");

    // -5 typed, then the operations and the flip rewrite its sign.
    type(field("Distance"), "-5");
    EXPECT_DOUBLE_EQ(panel_->distance(), -5.0);
    clickOn(choice("Join"));
    EXPECT_EQ(field("Distance")->text(), "5 mm");
    clickOn(choice("Cut"));
    EXPECT_EQ(field("Distance")->text(), "-5 mm");
    EXPECT_EQ(panel_->operation(), 2);
    clickOn(flipButton());
    EXPECT_EQ(field("Distance")->text(), "5 mm");
    clickOn(flipButton());
    EXPECT_DOUBLE_EQ(panel_->distance(), -5.0);

    // A new extrusion starts at 10 again; without a body only a new body can be made.
    panel_->beginCreate("Sketch1", "");
    EXPECT_EQ(subtitle(), "Sketch1");
    EXPECT_TRUE(choice("New body")->isChecked());
    EXPECT_FALSE(choice("Join")->isEnabled());
    EXPECT_FALSE(choice("Cut")->isEnabled());
    EXPECT_EQ(field("Distance")->text(), "10 mm");
    EXPECT_EQ(panel_->operation(), 0);

    // A body turns up: Join once; a later target leaves the operation; losing it again while
    // Cut is chosen goes back to a new body with a positive distance.
    panel_->updateTarget("Sketch1", "Body1");
    EXPECT_TRUE(choice("Join")->isChecked());
    clickOn(choice("Cut"));
    panel_->updateTarget("Sketch2", "Body2");
    EXPECT_TRUE(choice("Cut")->isChecked());
    EXPECT_EQ(subtitle(), "Sketch2  \u00b7  on Body2");
    panel_->updateTarget("Sketch2", "");
    EXPECT_TRUE(choice("New body")->isChecked());
    EXPECT_DOUBLE_EQ(panel_->distance(), 10.0);

    // Editing: the feature's values, a new body stays one.
    panel_->beginEdit("Extrude1", "Sketch1", -12.5, 2);
    EXPECT_EQ(subtitle(), "Editing Extrude1  \u00b7  Sketch1");
    EXPECT_TRUE(choice("Cut")->isChecked());
    EXPECT_FALSE(choice("New body")->isEnabled());
    EXPECT_TRUE(choice("Join")->isEnabled());
    EXPECT_DOUBLE_EQ(panel_->distance(), -12.5);
    EXPECT_EQ(panel_->findChild<QPushButton*>("primaryButton")->text(), "Update");
}

TEST_F(ExtrudePanelTest, SecondSideThinWallAndKeys)
{
    panel_->beginCreate("Sketch1", "");
    QSignalSpy rows(panel_, &ExtrudePanel::rowsChanged);
    QSignalSpy changed(panel_, &ExtrudePanel::changed);

    // A direction text differing only in case is one side; two sides shows the last distance.
    panel_->setDirection("Two_Sides", 0.0, "");
    EXPECT_TRUE(choice("One side")->isChecked());
    EXPECT_EQ(panel_->direction(), "one_side");
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    panel_->setDirection("two_sides", 0.0, "");
    EXPECT_TRUE(shows(field("Distance 2")));
    EXPECT_EQ(field("Distance 2")->text(), "5 mm");
    type(field("Distance 2"), "-7");
    EXPECT_DOUBLE_EQ(panel_->secondDistance(), 7.0);
    clickOn(choice("Symmetric"));
    EXPECT_FALSE(shows(field("Distance 2")));
    EXPECT_EQ(panel_->direction(), "symmetric");
    EXPECT_EQ(panel_->secondDistanceExpression(), "");

    // Thin wall: the thickness typed is what the record gets, though 0 is not kept.
    clickOn(choice("Thin wall"));
    EXPECT_TRUE(shows(field("Thickness")));
    EXPECT_TRUE(shows(choice("Outside")));
    EXPECT_EQ(field("Thickness")->text(), "2 mm");
    type(field("Thickness"), "0");
    EXPECT_DOUBLE_EQ(panel_->thickness(), 0.0);
    clickOn(choice("Solid"));
    EXPECT_DOUBLE_EQ(panel_->thickness(), 0.0);
    clickOn(choice("Thin wall"));
    type(field("Thickness"), "abc");
    EXPECT_DOUBLE_EQ(panel_->thickness(), 2.0) << "the last positive thickness";
    clickOn(choice("Center"));
    EXPECT_EQ(panel_->wallSide(), "center");
    screenshot("extrude_panel_thin_wall");

    // Return in Thickness with Distance empty accepts nothing; Escape cancels.
    QSignalSpy accepted(panel_, &ExtrudePanel::accepted);
    QSignalSpy cancelled(panel_, &ExtrudePanel::cancelled);
    type(field("Distance"), "");
    type(field("Thickness"), "3");
    QTest::keyClick(field("Thickness"), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    QTest::keyClick(field("Thickness"), Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    // With a distance, Return in any field accepts, unless OK is disabled.
    type(field("Distance"), "8");
    panel_->setAcceptEnabled(false);
    QTest::keyClick(field("Thickness"), Qt::Key_Enter);
    EXPECT_EQ(accepted.count(), 0);
    panel_->setAcceptEnabled(true);
    QTest::keyClick(field("Thickness"), Qt::Key_Enter);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_DOUBLE_EQ(panel_->thickness(), 3.0);
    EXPECT_DOUBLE_EQ(panel_->distance(), 8.0);

    // The message takes the error look.
    panel_->setMessage("The profile is open.", true);
    auto* message = panel_->findChild<QLabel*>("panelMessage");
    EXPECT_EQ(message->text(), "The profile is open.");
    EXPECT_TRUE(message->property("error").toBool());
    screenshot("extrude_panel_message");
}

}  // namespace
}  // namespace cad::ui::test
