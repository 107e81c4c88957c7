// The labelled value fields of the sketcher: the typing bar that floats by the pointer while a
// drawing step runs (typed values handed over together on Enter, Tab cycling through them) and
// the card's fields of a selected entity (each committing by itself).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

#include "app/chrome/length_edit.h"
#include "core/base/units.h"

class QHBoxLayout;

namespace cad::ui {

class DimensionFields : public QWidget {
    Q_OBJECT

public:
    /// One value field: the key of its value, the label shown before it, how it reads its text.
    struct Field {
        std::string key;
        QString label;
        LengthEdit::Kind kind = LengthEdit::Length;
        /// For a count: the whole numbers it takes, both included; empty for 1 and up.
        std::optional<std::pair<int, int>> countRange;
    };

    /// Card mode ("dimensionFields") when `card`, else the typing bar ("dimensionBar").
    explicit DimensionFields(bool card, QWidget* parent = nullptr);

    bool isCard() const { return card_; }
    /// Rebuilds the labels and fields; a list with the same keys and labels keeps them as they
    /// are (typed text and focus included).
    void setFields(const std::vector<Field>& fields);
    const std::vector<Field>& fields() const { return fields_; }
    void setUnit(units::Length unit);
    /// The field of `key`, unless it has the keyboard focus, shows `value` as committed text.
    void setValue(const std::string& key, double value);
    /// The field of `key` shows `value` greyed while it is empty.
    void setPlaceholderValue(const std::string& key, double value);
    /// Focuses the first field with `text` typed into it.
    void startTyping(const QString& text);
    /// Focus into the fields from the view: an empty first field takes its greyed value, and the
    /// second field (the first when alone) takes the focus with its text selected.
    void tabIntoFields();
    /// Empties every field and clears its error look.
    void clear();
    /// Whether any field holds text, blanks included.
    bool hasTypedValue() const;
    /// Whether any field holds text that does not read as its kind.
    bool hasInvalidValue() const;
    /// The value of every field whose text reads, by key.
    std::map<std::string, double> typedValues() const;
    /// The field of `key`; null when there is none.
    LengthEdit* editor(const std::string& key) const;

signals:
    void typedChanged();
    /// Enter or Return in the typing bar.
    void committed();
    /// Escape in any field.
    void cancelled();
    /// A field of the card committed its value.
    void fieldCommitted(const std::string& key, double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Moves the focus from `from` to the next field, wrapping, with its text selected.
    void focusNext(LengthEdit* from);

    bool card_ = false;
    units::Length unit_ = units::Length::Millimeters;
    std::vector<Field> fields_;
    std::map<std::string, LengthEdit*> editors_;
    /// The editors in list order.
    std::vector<LengthEdit*> order_;
    QWidget* content_ = nullptr;
    QHBoxLayout* outer_ = nullptr;
};

}  // namespace cad::ui
