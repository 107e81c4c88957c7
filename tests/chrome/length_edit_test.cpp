// Tests of the numeric field on a real display: what each kind reads and shows, the error look,
// the live and committed values from typing, Return and focus changes, and unit changes that
// keep a typed expression.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/shell/theme.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

using Kind = LengthEdit::Kind;
using units::Length;

/// A one followed by 400 zeros: beyond any double. (Expressions have no exponent notation, so
/// "1e400" is a one with text after it.)
const std::string kHugeText = "1" + std::string(400, '0');
const char* const kHuge = kHugeText.c_str();

struct ReadCase {
    Kind kind;
    Length unit;
    const char* text;
    std::optional<double> value;  ///< empty when the text gives no value
    const char* error;            ///< the tooltip while in error; empty for none
    const char* suffix = "";      ///< the unit the field writes after its values
};

const ReadCase kReadCases[] = {
    {Kind::Length, Length::Millimeters, " 12 ", 12.0, ""},
    {Kind::Length, Length::Millimeters, "1 in", 25.4, ""},
    {Kind::Length, Length::Inches, "10", 254.0, ""},
    {Kind::Length, Length::Centimeters, "2*3 + 5mm", 65.0, ""},
    {Kind::Length, Length::Millimeters, "", std::nullopt, ""},
    {Kind::Length, Length::Millimeters, "   ", std::nullopt, ""},
    {Kind::Length, Length::Millimeters, kHuge, std::nullopt, "That number is too large."},
    {Kind::Length, Length::Millimeters, "1e400", std::nullopt, "Unexpected text after the value."},
    {Kind::Length, Length::Millimeters, "abc", std::nullopt,
     "Unknown unit or parameter 'abc' (units: mm, cm, m, in, ft)."},
    {Kind::Length, Length::Millimeters, "(3", std::nullopt, "Missing ')'."},
    {Kind::Angle, Length::Inches, "45\u00b0", 45.0, ""},
    {Kind::Angle, Length::Millimeters, "90 / 4", 22.5, ""},
    {Kind::Count, Length::Millimeters, "3", 3.0, ""},
    {Kind::Count, Length::Millimeters, "3\u00b0", 3.0, ""},
    {Kind::Count, Length::Millimeters, "2.5", std::nullopt, "Enter a whole number."},
    {Kind::Count, Length::Millimeters, "0", std::nullopt, "Enter a whole number."},
    {Kind::Count, Length::Millimeters, "-4", std::nullopt, "Enter a whole number."},
    {Kind::Count, Length::Millimeters, kHuge, std::nullopt, "That number is too large."},
    {Kind::Number, Length::Inches, "0.5", 0.5, ""},
    {Kind::Number, Length::Millimeters, "2 ^", std::nullopt, nullptr},
    {Kind::Number, Length::Millimeters, "3000 rpm", 3000.0, "", " rpm"},
    {Kind::Number, Length::Millimeters, "3000RPM", 3000.0, "", " rpm"},
    {Kind::Number, Length::Millimeters, "rpm", std::nullopt, "", " rpm"},
    {Kind::Length, Length::Millimeters, "300 mm/min", 300.0, "", "/min"},
    {Kind::Length, Length::Millimeters, "1 in/min", 25.4, "", "/min"},
    {Kind::Length, Length::Inches, "12/min", 304.8, "", "/min"},
    {Kind::Length, Length::Millimeters, "300 mm/s", std::nullopt, nullptr, "/min"},
};

TEST(LengthEdit, ReadsEachKindAndShowsParseErrors)
{
    applyTheme(*qApp);
    for (const ReadCase& entry : kReadCases) {
        SCOPED_TRACE(testing::Message() << "kind " << entry.kind << " '" << entry.text << "'");
        LengthEdit field;
        field.setKind(entry.kind);
        field.setUnit(entry.unit);
        field.setSuffix(QString::fromUtf8(entry.suffix));
        QTest::keyClicks(&field, QString::fromUtf8(entry.text));
        const std::optional<double> value = field.value();
        ASSERT_EQ(value.has_value(), entry.value.has_value());
        if (value) {
            EXPECT_NEAR(*value, *entry.value, 1e-9);
        }
        const bool inError = entry.error == nullptr || *entry.error != '\0';
        EXPECT_EQ(field.property("error").toBool(), inError);
        if (entry.error != nullptr) {
            EXPECT_EQ(field.toolTip().toStdString(), entry.error);
        } else {
            EXPECT_FALSE(field.toolTip().isEmpty());
        }
    }
}

struct ShowCase {
    Kind kind;
    Length unit;
    double value;
    const char* shown;
    const char* suffix = "";
};

TEST(LengthEdit, ShowsValuesInItsKindAndUnit)
{
    const ShowCase cases[] = {
        {Kind::Length, Length::Millimeters, 12.3456, "12.346 mm"},
        {Kind::Length, Length::Inches, 25.4, "1 in"},
        {Kind::Length, Length::Centimeters, 10.0, "1 cm"},
        {Kind::Angle, Length::Inches, 45.0, "45\u00b0"},
        {Kind::Angle, Length::Millimeters, 12.3456, "12.346\u00b0"},
        {Kind::Angle, Length::Millimeters, -0.0001, "0\u00b0"},
        {Kind::Count, Length::Millimeters, 2.5, "3"},
        {Kind::Count, Length::Millimeters, 3.49, "3"},
        {Kind::Number, Length::Millimeters, 0.5, "0.5"},
        {Kind::Number, Length::Millimeters, 1e-7, "1e-07"},
        {Kind::Number, Length::Millimeters, 123456789012.0, "1.23456789e+11"},
        {Kind::Number, Length::Millimeters, 3000.0, "3000 rpm", " rpm"},
        {Kind::Length, Length::Millimeters, 300.0, "300 mm/min", "/min"},
        {Kind::Length, Length::Inches, 254.0, "10 in/min", "/min"},
    };
    for (const ShowCase& entry : cases) {
        LengthEdit field;
        field.setKind(entry.kind);
        field.setUnit(entry.unit);
        field.setSuffix(QString::fromUtf8(entry.suffix));
        QSignalSpy changed(&field, &LengthEdit::valueChanged);
        QSignalSpy committed(&field, &LengthEdit::valueCommitted);
        field.setValue(entry.value);
        EXPECT_EQ(field.text().toStdString(), entry.shown);
        field.setPlaceholderValue(entry.value);
        EXPECT_EQ(field.placeholderText().toStdString(), entry.shown);
        EXPECT_EQ(changed.count() + committed.count(), 0) << "the program's own values emit nothing";
    }
}

class LengthEditFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme(*qApp);
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        field_ = new LengthEdit(window_.get());
        other_ = new LengthEdit(window_.get());
        column->addWidget(field_);
        column->addWidget(other_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), cad::test::kStateWaitMs));
        field_->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(field_->hasFocus());
    }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window_;
    LengthEdit* field_ = nullptr;
    LengthEdit* other_ = nullptr;
};

TEST_F(LengthEditFocus, ReturnCommitsEveryTimeAndAnUnchangedFocusOutNever)
{
    QSignalSpy changed(field_, &LengthEdit::valueChanged);
    QSignalSpy committed(field_, &LengthEdit::valueCommitted);
    QTest::keyClick(field_, Qt::Key_Return);
    focus(other_);
    focus(field_);
    EXPECT_EQ(committed.count(), 0) << "an empty field commits nothing";

    QTest::keyClicks(field_, QStringLiteral("12"));
    EXPECT_EQ(changed.count(), 2) << "1, then 12";
    EXPECT_DOUBLE_EQ(changed.last()[0].toDouble(), 12.0);
    QTest::keyClick(field_, Qt::Key_Return);
    QTest::keyClick(field_, Qt::Key_Return);
    ASSERT_EQ(committed.count(), 2);
    EXPECT_DOUBLE_EQ(committed[1][0].toDouble(), 12.0);
    focus(other_);
    EXPECT_EQ(committed.count(), 2) << "the committed text left unchanged";

    focus(field_);
    QTest::keyClicks(field_, QStringLiteral("+3"));
    focus(other_);
    ASSERT_EQ(committed.count(), 3);
    EXPECT_DOUBLE_EQ(committed[2][0].toDouble(), 15.0);
    focus(field_);
    focus(other_);
    EXPECT_EQ(committed.count(), 3) << "in and out again without typing";

    focus(field_);
    QTest::keyClicks(field_, QStringLiteral("*"));
    QTest::keyClick(field_, Qt::Key_Return);
    focus(other_);
    EXPECT_EQ(committed.count(), 3) << "an invalid text commits nothing";
    EXPECT_EQ(field_->text(), "12+3*") << "and is left as typed";
    EXPECT_TRUE(field_->property("error").toBool());
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        window_->grab().save(folder + "/length_edit_error.png");
    }
}

TEST_F(LengthEditFocus, UnitChangesShowValuesAgainButKeepExpressions)
{
    units::setDefaultUnitSource(
        [](std::string_view name) -> Result<units::Quantity> {
            if (name == "w") {
                return units::Quantity{5.0, true};
            }
            return Error{"Unknown unit or parameter '" + std::string(name) + "'."};
        },
        [] { return Length::Millimeters; });

    field_->setValue(10.0);
    field_->setUnit(Length::Centimeters);
    EXPECT_EQ(field_->text(), "1 cm");
    EXPECT_TRUE(field_->expressionText().isEmpty());
    // A feed's "/min" stays after the unit and names no parameter.
    field_->setSuffix(QStringLiteral("/min"));
    field_->setValue(300.0);
    EXPECT_EQ(field_->text(), "30 cm/min");
    field_->setUnit(Length::Millimeters);
    EXPECT_EQ(field_->text(), "300 mm/min");
    EXPECT_TRUE(field_->expressionText().isEmpty());
    field_->setSuffix(QString());
    field_->setUnit(Length::Centimeters);

    field_->clear();
    QTest::keyClicks(field_, QStringLiteral("w*2"));
    ASSERT_TRUE(field_->value().has_value());
    EXPECT_DOUBLE_EQ(*field_->value(), 10.0);
    QSignalSpy committed(field_, &LengthEdit::valueCommitted);
    field_->setUnit(Length::Inches);
    EXPECT_EQ(field_->text(), "w*2") << "a unit change keeps the parameters";
    EXPECT_EQ(field_->expressionText(), "w*2");
    QTest::keyClick(field_, Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_DOUBLE_EQ(committed[0][0].toDouble(), 10.0);
    EXPECT_EQ(field_->expressionText(), "w*2") << "what the caller stores on OK";

    field_->setExpressionText(QStringLiteral("nope*2"));
    field_->setUnit(Length::Millimeters);
    EXPECT_EQ(field_->text(), "nope*2") << "a text that does not parse stays";
    EXPECT_TRUE(field_->property("error").toBool());
    units::setDefaultUnitSource({}, {});
}

}  // namespace
}  // namespace cad::ui
