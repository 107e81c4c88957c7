// The sketcher's value fields on a virtual X display: the typing bar's Tab, Enter and Escape, a
// field in error holding Enter back, the Sides range, the card committing field by field, and
// fields kept or rebuilt by a new list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "app/shell/theme.h"
#include "app/sketcher/dimension_fields.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

using Field = DimensionFields::Field;

std::vector<Field> lineFields()
{
    return {{"length", "Length", LengthEdit::Length, std::nullopt},
            {"angle", "Angle", LengthEdit::Angle, std::nullopt}};
}

class DimensionFieldsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        host_.resize(600, 200);
        host_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_, cad::test::kStateWaitMs));
    }

    /// Makes `bar` the active window's focus holder so that keys reach its fields.
    void focus(QWidget* field)
    {
        host_.activateWindow();
        if (!QTest::qWaitForWindowActive(&host_)) {
            QApplication::setActiveWindow(&host_);
        }
        field->setFocus();
        QApplication::processEvents();
    }

    QWidget host_;
};

TEST_F(DimensionFieldsTest, BarLabelsFieldsAndTheirOrder)
{
    DimensionFields bar(false, &host_);
    EXPECT_EQ(bar.objectName(), "dimensionBar");
    EXPECT_TRUE(bar.testAttribute(Qt::WA_StyledBackground));
    bar.setFields(lineFields());
    bar.show();
    const QList<QLabel*> labels = bar.findChildren<QLabel*>("fieldLabel");
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Length");
    ASSERT_NE(bar.editor("length"), nullptr);
    EXPECT_EQ(bar.editor("angle")->accessibleName(), "Angle");
    EXPECT_EQ(bar.editor("nothing"), nullptr);
    // In one row, label before field.
    EXPECT_LT(labels[0]->geometry().x(), bar.editor("length")->geometry().x());
    EXPECT_LT(bar.editor("length")->geometry().x(), labels[1]->geometry().x());
    EXPECT_EQ(DimensionFields(true).objectName(), "dimensionFields");
}

TEST_F(DimensionFieldsTest, SameListKeepsTypedTextAnotherLabelRebuilds)
{
    DimensionFields bar(false, &host_);
    bar.setFields(lineFields());
    bar.editor("length")->setText("12");
    std::vector<Field> otherKinds = lineFields();
    otherKinds[1].kind = LengthEdit::Number;
    bar.setFields(otherKinds);
    EXPECT_EQ(bar.editor("length")->text(), "12");
    std::vector<Field> relabelled = lineFields();
    relabelled[0].label = "Long";
    bar.setFields(relabelled);
    EXPECT_EQ(bar.editor("length")->text(), "");
    EXPECT_FALSE(bar.hasTypedValue());
}

TEST_F(DimensionFieldsTest, TabCyclesAndFillsFromTheGreyedValue)
{
    DimensionFields bar(false, &host_);
    bar.setFields({{"width", "Width", LengthEdit::Length, std::nullopt},
                   {"height", "Height", LengthEdit::Length, std::nullopt},
                   {"angle", "Angle", LengthEdit::Angle, std::nullopt}});
    bar.show();
    bar.setPlaceholderValue("width", 20.0);
    QSignalSpy typed(&bar, &DimensionFields::typedChanged);
    focus(bar.editor("width"));
    QTest::keyClick(bar.editor("width"), Qt::Key_Tab);
    EXPECT_EQ(bar.editor("width")->text(), "20 mm") << "the empty field took its greyed value";
    EXPECT_EQ(typed.count(), 1);
    EXPECT_TRUE(bar.editor("height")->hasFocus());
    bar.editor("height")->setText("7");
    QTest::keyClick(bar.editor("height"), Qt::Key_Tab);
    EXPECT_EQ(bar.editor("height")->text(), "7") << "text already typed stays";
    QTest::keyClick(bar.editor("angle"), Qt::Key_Tab);
    EXPECT_TRUE(bar.editor("width")->hasFocus()) << "from the last back to the first";
    EXPECT_EQ(bar.editor("width")->selectedText(), "20 mm");

    DimensionFields single(false, &host_);
    single.setFields({{"diameter", "Diameter", LengthEdit::Length, std::nullopt}});
    single.show();
    focus(single.editor("diameter"));
    single.editor("diameter")->setText("4");
    QTest::keyClick(single.editor("diameter"), Qt::Key_Tab);
    EXPECT_TRUE(single.editor("diameter")->hasFocus());
    EXPECT_EQ(single.editor("diameter")->selectedText(), "4");
}

TEST_F(DimensionFieldsTest, TabIntoFieldsFillsTheFirstAndFocusesTheSecond)
{
    DimensionFields bar(false, &host_);
    bar.setFields(lineFields());
    bar.show();
    bar.setPlaceholderValue("length", 12.5);
    QSignalSpy typed(&bar, &DimensionFields::typedChanged);
    focus(&host_);
    bar.tabIntoFields();
    QApplication::processEvents();
    EXPECT_EQ(bar.editor("length")->text(), "12.5 mm");
    EXPECT_TRUE(bar.editor("angle")->hasFocus());
    EXPECT_EQ(typed.count(), 1);
    EXPECT_EQ(bar.typedValues(), (std::map<std::string, double>{{"length", 12.5}}));
}

TEST_F(DimensionFieldsTest, EnterCommitsValuesButNotWhileAFieldIsInError)
{
    DimensionFields bar(false, &host_);
    bar.setFields(lineFields());
    bar.show();
    QSignalSpy committed(&bar, &DimensionFields::committed);
    QSignalSpy fieldCommitted(&bar, &DimensionFields::fieldCommitted);
    LengthEdit* length = bar.editor("length");
    focus(length);

    struct ErrorCase {
        QString text;
        const char* message;
    };
    // Lengths are typed without exponents: "1e400" is a number and a stray word; a number past
    // the doubles is written out in digits.
    const QString huge = QStringLiteral("1") + QString(400, QChar('0'));
    for (const ErrorCase& c :
         {ErrorCase{"abc", "Unknown unit or parameter 'abc' (units: mm, cm, m, in, ft)."},
          ErrorCase{huge, "That number is too large."},
          ErrorCase{"1e400", "Unexpected text after the value."}}) {
        SCOPED_TRACE(c.text.toStdString());
        length->clear();
        QTest::keyClicks(length, c.text);
        EXPECT_TRUE(length->property("error").toBool());
        EXPECT_EQ(length->toolTip(), c.message);
        QTest::keyClick(length, Qt::Key_Return);
        EXPECT_EQ(committed.count(), 0) << "a refused value commits nothing";
        EXPECT_TRUE(length->property("error").toBool()) << "the error look stays";
        EXPECT_TRUE(bar.typedValues().empty());
    }
    length->clear();
    QTest::keyClicks(length, "2 in");
    QTest::keyClick(length, Qt::Key_Enter);
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(fieldCommitted.count(), 0) << "the bar's Enter is not the field's own commit";
    EXPECT_EQ(bar.typedValues(), (std::map<std::string, double>{{"length", 50.8}}));

    bar.clear();
    EXPECT_FALSE(length->property("error").toBool());
    EXPECT_FALSE(bar.hasTypedValue());
}

TEST_F(DimensionFieldsTest, SidesTakeWholeNumbersFromThreeToAThousand)
{
    DimensionFields bar(false, &host_);
    Field sides{"sides", "Sides", LengthEdit::Count, std::make_pair(3, 1000)};
    bar.setFields({sides});
    bar.show();
    LengthEdit* field = bar.editor("sides");
    focus(field);
    for (const char* refused : {"1", "2", "1001", "2.5"}) {
        SCOPED_TRACE(refused);
        field->clear();
        QTest::keyClicks(field, refused);
        EXPECT_TRUE(field->property("error").toBool());
        EXPECT_EQ(field->toolTip(), "Enter a whole number from 3 to 1000.");
        EXPECT_TRUE(bar.typedValues().empty());
    }
    for (const char* taken : {"3", "8", "1000"}) {
        SCOPED_TRACE(taken);
        field->clear();
        QTest::keyClicks(field, taken);
        EXPECT_FALSE(field->property("error").toBool());
        EXPECT_EQ(bar.typedValues().at("sides"), std::stod(taken));
    }
}

TEST_F(DimensionFieldsTest, EscapeCancelsInBothAndTheCardCommitsEachField)
{
    DimensionFields card(true, &host_);
    card.setFields({{"radius", "Radius", LengthEdit::Length, std::nullopt}});
    card.show();
    QSignalSpy cancelled(&card, &DimensionFields::cancelled);
    QSignalSpy committed(&card, &DimensionFields::committed);
    QSignalSpy fieldCommitted(&card, &DimensionFields::fieldCommitted);
    LengthEdit* radius = card.editor("radius");
    focus(radius);
    QTest::keyClicks(radius, "4");
    QTest::keyClick(radius, Qt::Key_Return);
    EXPECT_EQ(committed.count(), 0);
    ASSERT_EQ(fieldCommitted.count(), 1);
    EXPECT_EQ(fieldCommitted.front().at(1).toDouble(), 4.0);
    QTest::keyClick(radius, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);

    // A field being typed in is not overwritten.
    card.setValue("radius", 9.0);
    EXPECT_EQ(radius->text(), "4");
    host_.setFocus();
    card.setValue("radius", 9.0);
    EXPECT_EQ(radius->text(), "9 mm");

    DimensionFields bar(false, &host_);
    bar.setFields(lineFields());
    bar.show();
    QSignalSpy barCancelled(&bar, &DimensionFields::cancelled);
    focus(bar.editor("angle"));
    QTest::keyClick(bar.editor("angle"), Qt::Key_Escape);
    EXPECT_EQ(barCancelled.count(), 1);
}

TEST_F(DimensionFieldsTest, BlanksCountAsTypedButGiveNoValue)
{
    DimensionFields bar(false, &host_);
    bar.setFields({{"sides", "Sides", LengthEdit::Count, std::nullopt},
                   {"length", "Length", LengthEdit::Length, std::nullopt}});
    bar.editor("length")->setText("   ");
    EXPECT_TRUE(bar.hasTypedValue());
    EXPECT_FALSE(bar.hasInvalidValue());
    bar.editor("sides")->setText("2.5");
    EXPECT_TRUE(bar.typedValues().empty());
}

}  // namespace
}  // namespace cad::ui
