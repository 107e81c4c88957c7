// The form widget of every edit that is not drawn: rows of labelled editors built from a
// description (references picked in the view, lengths, angles, numbers, counts, choices, switches
// and texts), a message line and OK / Cancel. It knows no document and no command; callers read
// and write its values by field key.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/forms/reference_picker.h"
#include "core/base/units.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace cad::ui {

class FeatureForm;

/// The scroll area of a form's fields: as tall as its fields, at most the form's height limit.
class FieldsScroll : public QScrollArea {
    Q_OBJECT

public:
    explicit FieldsScroll(FeatureForm* form);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    FeatureForm* form_ = nullptr;
};

class FeatureForm : public QWidget {
    Q_OBJECT

public:
    /// The editor of a field; the numbers are fixed.
    enum class FieldKind : int {
        Pick = 0,     ///< references picked in the view
        Length = 1,   ///< a length in the document unit
        Angle = 2,    ///< degrees
        Number = 3,   ///< a plain number
        Integer = 4,  ///< a whole number in a spin box
        Choice = 5,   ///< segmented row (up to four entries) or drop-down list
        Flag = 6,     ///< a checkable button
        Text = 7,     ///< a line of text
    };

    /// One row of a form.
    struct Field {
        QString key;
        /// The row's label; a Flag field's button text.
        QString label;
        FieldKind kind = FieldKind::Length;
        ReferencePicker::Filter pickFilter;
        /// A Pick field that collects several references; else each click replaces the one.
        bool multi = false;
        /// A Pick field that may stay empty.
        bool optional = false;
        /// A Choice field's values, and the texts shown for them (empty: the values).
        QStringList values;
        QStringList labels;
        /// Length, Angle and Number fields start with this (mm, degrees, plain).
        double lengthDefault = 0.0;
        int intDefault = 1;
        int intMin = 1;
        int intMax = 1000;
        bool flagDefault = false;
        QString choiceDefault;
        QString textDefault;
        QString tooltip;
        /// The row shows only while the Choice field of this key shows one of `showValues`.
        QString showWhenKey;
        QStringList showValues;
        /// Applied to every clicked reference before it is stored; an empty result refuses it.
        std::function<std::string(const std::string&)> pickTransform;
        /// The collapsible section the row belongs to; empty for none.
        QString section;
        /// A Choice field shown as a drop-down list even with four or fewer entries.
        bool asCombo = false;
        /// A Length or Number field's unit after the value (see LengthEdit::setSuffix): "/min"
        /// for a feed per minute, " rpm" for a spindle speed.
        QString unitSuffix;
        /// A Length, Angle or Number field that shows its default as an empty text, where a
        /// placeholder (setPlaceholder) tells what it stands for: it starts empty, setLength with
        /// the default empties it, and an empty text reads as the default.
        bool blankDefault = false;
    };

    struct Spec {
        QString title;
        QString icon;
        /// The OK button's caption; empty gives "OK".
        QString acceptText;
        std::vector<Field> fields;
        /// Sections that start collapsed.
        QStringList collapsed;
    };

    explicit FeatureForm(QWidget* parent = nullptr);
    ~FeatureForm() override;

    /// Replaces the whole content: the rows of `spec`, the first shown Pick field active.
    void build(const Spec& spec);
    const Spec& spec() const { return spec_; }
    /// The unit of every Length field.
    void setUnit(units::Length unit);
    /// The text shown for a reference on pick buttons and in their tooltips; unset: the text itself.
    std::function<QString(const std::string&)> describer;

    // Reading by key: a key of no field, or of a field of another kind, reads neutral.
    std::vector<std::string> picks(const QString& key) const;
    /// The parsed number (mm, degrees, plain), else the field's default.
    double length(const QString& key) const;
    /// The text of a Length, Angle or Number field when it names parameters; else empty.
    QString expression(const QString& key) const;
    int integer(const QString& key) const;
    QString choice(const QString& key) const;
    bool flag(const QString& key) const;
    QString text(const QString& key) const;
    /// Whether the row's controlling choices show it (a collapsed section still counts as shown).
    bool isShown(const QString& key) const;
    /// Every shown, required Pick field has a pick.
    bool picksComplete() const;
    /// The picks of every shown Pick field, in row order.
    std::vector<std::string> allPicks() const;
    ReferencePicker::Filter activePickFilter() const;
    const QString& activePick() const { return activePick_; }
    /// "<label>: <why>" for the first shown Length, Angle or Number field whose text does not
    /// read as a number; empty when every one does.
    QString numberError() const;

    // Writing by key: a key of no field, or of a field of another kind, does nothing.
    void setPicks(const QString& key, const std::vector<std::string>& picks);
    /// Emits nothing.
    void setLength(const QString& key, double value);
    /// Shows a parameter expression as typed. Emits nothing.
    void setExpression(const QString& key, const QString& text);
    /// The value shown greyed while a Length, Angle or Number field is empty; none shows nothing.
    /// Emits nothing.
    void setPlaceholder(const QString& key, std::optional<double> value);
    void setInteger(const QString& key, int value);
    void setFlag(const QString& key, bool on);
    void setText(const QString& key, const QString& text);
    void setChoice(const QString& key, const QString& value);
    /// New entries of a drop-down Choice field, keeping its value when it is still offered.
    void setChoices(const QString& key, const QStringList& values, const QStringList& labels);
    /// Makes the Pick field of `key` take view clicks; an empty key makes none.
    void setActivePick(const QString& key);
    /// The message line, shown as plain text while not empty; `error` picks the error look.
    void setMessage(const QString& text, bool error);
    QString message() const;
    /// Whether the message shown is an error.
    bool messageIsError() const;
    void setAcceptEnabled(bool enabled);
    /// Fits the whole form into `available` pixels; the fields scroll inside (at least 120 high).
    void fitHeight(int available);
    int maxFieldsHeight() const { return maxFieldsHeight_; }

    /// A reference clicked in the view, for the active Pick field.
    void addPick(const std::string& reference);
    /// A chain picked at once (a loop of edges, joined sketch curves), for the active Pick field.
    void addPicks(const std::vector<std::string>& references);
    /// Shows the pick buttons' texts, tooltips and checked states again.
    void refreshPickButtons();

signals:
    void changed();
    void accepted();
    void cancelled();
    void activePickChanged();

private:
    struct Row {
        Field field;
        QLabel* label = nullptr;
        QWidget* editor = nullptr;
        std::vector<std::string> picks;
    };

    Row* row(const QString& key);
    const Row* row(const QString& key) const;
    QWidget* makeEditor(Row& row);
    void updateVisibility();
    void toggleSection(const QString& section);
    void pickButtonClicked(const QString& key);
    void clearPicks(const QString& key);
    /// The text of a reference for people: the describer's, else the reference itself.
    QString describe(const std::string& reference) const;

    Spec spec_;
    std::vector<Row> rows_;
    std::vector<std::pair<QString, QPushButton*>> sections_;
    QStringList collapsedSections_;
    FieldsScroll* scroll_ = nullptr;
    QWidget* fields_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* okButton_ = nullptr;
    int maxFieldsHeight_ = 520;
    QString activePick_;
    units::Length unit_ = units::Length::Millimeters;
};

}  // namespace cad::ui
