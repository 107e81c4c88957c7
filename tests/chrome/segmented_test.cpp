// Tests of the segmented choice row: the first choice at start, programmatic choices that emit
// nothing, clicks that always emit, and disabled buttons.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/chrome/segmented.h"

namespace cad::ui {
namespace {

TEST(Segmented, StartsOnTheFirstChoiceAndCarriesTheStyleSelectors)
{
    Segmented row({QStringLiteral("Place"), QStringLiteral("Move")});
    EXPECT_EQ(row.objectName(), "segmented");
    EXPECT_TRUE(row.property("segmented").toBool());
    EXPECT_TRUE(row.testAttribute(Qt::WA_StyledBackground));
    ASSERT_EQ(row.buttons.size(), 2u);
    EXPECT_EQ(row.buttons[0]->text(), "Place");
    EXPECT_EQ(row.buttons[1]->text(), "Move");
    EXPECT_TRUE(row.buttons[0]->isChecked());
    EXPECT_EQ(row.currentIndex(), 0);
    EXPECT_EQ(row.buttons[0]->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(row.buttons[0]->toolButtonStyle(), Qt::ToolButtonTextOnly);
}

TEST(Segmented, ProgrammaticChoicesEmitNothingAndIgnoreIndicesOutOfRange)
{
    Segmented row({QStringLiteral("Blind"), QStringLiteral("Through"), QStringLiteral("To")});
    QSignalSpy changed(&row, &Segmented::changed);
    for (const int index : {2, 3, -1, 7}) {
        row.setCurrentIndex(index);
    }
    EXPECT_EQ(row.currentIndex(), 2);
    EXPECT_FALSE(row.buttons[0]->isChecked()) << "the choices exclude each other";
    row.buttons[1]->setChecked(true);
    EXPECT_EQ(row.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST(Segmented, ClicksEmitEvenOnTheChosenButtonAndDisabledOnesCannotBeClicked)
{
    Segmented row({QStringLiteral("Metric"), QStringLiteral("Inch")});
    row.show();
    QSignalSpy changed(&row, &Segmented::changed);
    QTest::mouseClick(row.buttons[1], Qt::LeftButton);
    QTest::mouseClick(row.buttons[1], Qt::LeftButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 1);
    EXPECT_EQ(changed[1][0].toInt(), 1);
    EXPECT_EQ(row.currentIndex(), 1);

    row.buttons[0]->setEnabled(false);
    QTest::mouseClick(row.buttons[0], Qt::LeftButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(row.currentIndex(), 1);
    row.setCurrentIndex(0);
    EXPECT_EQ(row.currentIndex(), 0) << "a disabled choice can still be set";
}

TEST(Segmented, AnEmptyLabelListMakesARowWithoutButtons)
{
    Segmented row({});
    EXPECT_TRUE(row.buttons.empty());
    EXPECT_EQ(row.currentIndex(), 0);
    row.setCurrentIndex(0);
}

}  // namespace
}  // namespace cad::ui
