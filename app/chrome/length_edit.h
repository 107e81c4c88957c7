// The one-line numeric field of every panel, form and value bar: lengths with units, arithmetic
// and parameter names in the document unit, angles in degrees, whole counts or plain numbers.
// A text that does not parse shows the error look with the parser's message as tooltip.
#pragma once

#include <optional>

#include <QLineEdit>
#include <QString>

#include "core/base/result.h"
#include "core/base/units.h"

namespace cad::ui {

class LengthEdit : public QLineEdit {
    Q_OBJECT

public:
    /// How the text is read and values are shown.
    enum Kind : int {
        Length = 0,  ///< millimetres, typed and shown in the field's unit
        Angle = 1,   ///< degrees, shown with "°"
        Count = 2,   ///< a whole number of at least 1
        Number = 3,  ///< a plain number
    };

    explicit LengthEdit(QWidget* parent = nullptr);

    /// Stores the kind; the text is neither read again nor shown again.
    void setKind(Kind kind);
    Kind kind() const { return kind_; }
    /// The whole numbers a Count field takes, both ends included (1 and up unless set); a count
    /// outside them shows the error look.
    void setCountRange(int lowest, int highest);
    /// The unit of bare numbers and of shown lengths. A text that parses is shown again in the
    /// new unit, unless it names parameters: such a text is kept as typed.
    void setUnit(units::Length unit);
    units::Length unit() const { return unit_; }
    /// A unit written after every value the field shows (after a length's own unit) and taken
    /// after a typed number: "/min" shows a feed as "300 mm/min", " rpm" a speed as "3000 rpm".
    void setSuffix(const QString& suffix);
    /// Shows `value` (mm for lengths, degrees for angles) as the committed text. Emits nothing.
    void setValue(double value);
    /// The greyed text shown while the field is empty. Emits nothing.
    void setPlaceholderValue(double value);
    /// Shows `text` exactly as given (a stored expression) as the committed text.
    void setExpressionText(const QString& text);
    /// The trimmed text read for the kind and unit; empty when it is empty or does not parse.
    std::optional<double> value() const;
    /// The trimmed text when it names a parameter, else empty: callers store it instead of the
    /// number, so the value keeps its expression.
    QString expressionText() const;

signals:
    /// The user edited the text and it parses.
    void valueChanged(double value);
    /// Return on a text that parses, or the focus left the field with a changed text that parses.
    void valueCommitted(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The trimmed text without the suffix: what is read as a number or expression.
    QString readableText() const;
    Result<double> parseText(const QString& text) const;
    QString formatValue(double value) const;
    void validate();
    void commit();

    units::Length unit_ = units::Length::Millimeters;
    Kind kind_ = Length;
    /// The Count field's range; an empty highest end means no upper limit.
    int countLowest_ = 1;
    std::optional<int> countHighest_;
    QString suffix_;
    /// The text last shown by the program or last committed; focus-out compares against it.
    QString committedText_;
};

}  // namespace cad::ui
