// The numeric field: reading the text for its kind, showing values, the error look and the
// committed value on Return or focus-out.
#include "app/chrome/length_edit.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QFocusEvent>
#include <QStyle>

namespace cad::ui {
namespace {

constexpr int kNumberDigits = 10;  // significant digits of a shown plain number

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

/// General notation with up to `digits` significant digits, without the process locale.
std::string generalText(double value, int digits)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

}  // namespace

LengthEdit::LengthEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("lengthEdit"));
    connect(this, &QLineEdit::textEdited, this, [this] {
        validate();
        if (const std::optional<double> parsed = value()) {
            emit valueChanged(*parsed);
        }
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void LengthEdit::setKind(Kind kind)
{
    kind_ = kind;
}

void LengthEdit::setCountRange(int lowest, int highest)
{
    countLowest_ = lowest;
    countHighest_ = highest;
    validate();
}

void LengthEdit::setSuffix(const QString& suffix)
{
    suffix_ = suffix;
}

void LengthEdit::setUnit(units::Length unit)
{
    const std::optional<double> parsed = value();
    unit_ = unit;
    const QString trimmed = readableText();
    if (!parsed || trimmed.isEmpty()) {
        return;
    }
    if (units::referencesParameters(utf8(trimmed))) {
        // An expression keeps its text: replacing it by its value would drop the parameters
        // from what the caller stores next.
        validate();
        return;
    }
    const QString shown = formatValue(*parsed);
    setText(shown);
    committedText_ = shown;
    validate();
}

void LengthEdit::setValue(double value)
{
    const QString shown = formatValue(value);
    setText(shown);
    committedText_ = shown;
    validate();
}

void LengthEdit::setPlaceholderValue(double value)
{
    setPlaceholderText(formatValue(value));
}

void LengthEdit::setExpressionText(const QString& text)
{
    setText(text);
    committedText_ = text;
    validate();
}

std::optional<double> LengthEdit::value() const
{
    const QString trimmed = readableText();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    Result<double> parsed = parseText(trimmed);
    if (!parsed.ok()) {
        return std::nullopt;
    }
    return parsed.value();
}

QString LengthEdit::expressionText() const
{
    const QString trimmed = readableText();
    return units::referencesParameters(utf8(trimmed)) ? trimmed : QString();
}

QString LengthEdit::readableText() const
{
    const QString trimmed = text().trimmed();
    const QString suffix = suffix_.trimmed();
    if (suffix.isEmpty() || !trimmed.endsWith(suffix, Qt::CaseInsensitive)) {
        return trimmed;
    }
    return trimmed.chopped(suffix.size()).trimmed();
}

Result<double> LengthEdit::parseText(const QString& text) const
{
    if (kind_ == Length) {
        return units::parseLength(utf8(text), unit_);
    }
    QString plain = text;
    plain.remove(QChar(0x00B0));
    Result<double> parsed = units::parseNumber(utf8(plain));
    if (kind_ == Count && parsed.ok()) {
        const double number = parsed.value();
        const bool whole = std::isfinite(number) && number == std::floor(number);
        if (countHighest_) {
            if (!whole || number < countLowest_ || number > *countHighest_) {
                return Error{tr("Enter a whole number from %1 to %2.")
                                 .arg(countLowest_)
                                 .arg(*countHighest_)
                                 .toStdString()};
            }
        } else if (!whole || number < countLowest_) {
            return Error{tr("Enter a whole number.").toStdString()};
        }
    }
    return parsed;
}

QString LengthEdit::formatValue(double value) const
{
    switch (kind_) {
        case Length:
            return fromUtf8(units::formatLength(value, unit_, true, -1)) + suffix_;
        case Angle:
            return fromUtf8(units::formatLength(value, units::Length::Millimeters, false, -1)) +
                   QChar(0x00B0) + suffix_;
        case Count: {
            const double whole = std::round(value);
            return fromUtf8(units::formatFixed(whole == 0.0 ? 0.0 : whole, 0)) + suffix_;
        }
        case Number:
            return fromUtf8(generalText(value, kNumberDigits)) + suffix_;
    }
    return {};
}

void LengthEdit::validate()
{
    const QString trimmed = readableText();
    bool error = false;
    QString tip;
    if (!trimmed.isEmpty()) {
        Result<double> parsed = parseText(trimmed);
        if (!parsed.ok()) {
            error = true;
            tip = fromUtf8(parsed.error());
        }
    }
    setToolTip(tip);
    if (property("error").toBool() != error) {
        setProperty("error", error);
        // The style sheet's error rule reads the property when the field is polished again.
        style()->unpolish(this);
        style()->polish(this);
    }
}

void LengthEdit::commit()
{
    if (const std::optional<double> parsed = value()) {
        committedText_ = text();
        emit valueCommitted(*parsed);
    }
}

void LengthEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (text() == committedText_) {
        return;
    }
    commit();
}

}  // namespace cad::ui
