// The sketcher's value fields: building the grid of labels and fields, Tab, Enter and Escape in
// the typing bar, and the values typed.
#include "app/sketcher/dimension_fields.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace cad::ui {
namespace {

constexpr int kCardFieldWidth = 120;
constexpr int kBarFieldWidth = 96;
constexpr int kSpacing = 8;

bool sameList(const std::vector<DimensionFields::Field>& a, const std::vector<DimensionFields::Field>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const auto& x, const auto& y) { return x.key == y.key && x.label == y.label; });
}

}  // namespace

DimensionFields::DimensionFields(bool card, QWidget* parent) : QWidget(parent), card_(card)
{
    setObjectName(card ? QStringLiteral("dimensionFields") : QStringLiteral("dimensionBar"));
    // The style sheet's rule paints the bar's panel and border.
    setAttribute(Qt::WA_StyledBackground, true);
}

void DimensionFields::setFields(const std::vector<Field>& fields)
{
    if (sameList(fields, fields_)) {
        return;
    }
    delete content_;
    content_ = nullptr;
    editors_.clear();
    order_.clear();
    fields_ = fields;

    if (outer_ == nullptr) {
        outer_ = new QHBoxLayout(this);
        if (card_) {
            outer_->setContentsMargins(12, 10, 12, 12);
        } else {
            outer_->setContentsMargins(10, 6, 10, 6);
        }
    }
    content_ = new QWidget(this);
    outer_->addWidget(content_);
    auto* grid = new QGridLayout(content_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(kSpacing);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& field = fields_[i];
        auto* label = new QLabel(field.label, content_);
        label->setObjectName(QStringLiteral("fieldLabel"));
        auto* edit = new LengthEdit(content_);
        edit->setKind(field.kind);
        edit->setAccessibleName(field.label);
        edit->setUnit(unit_);
        edit->setMinimumWidth(card_ ? kCardFieldWidth : kBarFieldWidth);
        if (field.countRange) {
            edit->setCountRange(field.countRange->first, field.countRange->second);
        }
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &DimensionFields::typedChanged);
        connect(edit, &LengthEdit::valueCommitted, this,
                [this, key = field.key](double value) { emit fieldCommitted(key, value); });
        const int row = static_cast<int>(i);
        if (card_) {
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1);
        } else {
            grid->addWidget(label, 0, 2 * row);
            grid->addWidget(edit, 0, 2 * row + 1);
        }
        editors_[field.key] = edit;
        order_.push_back(edit);
    }
    if (card_) {
        grid->setColumnStretch(1, 1);
    }
    resize(sizeHint());
}

void DimensionFields::setUnit(units::Length unit)
{
    unit_ = unit;
    for (LengthEdit* edit : order_) {
        edit->setUnit(unit);
    }
}

LengthEdit* DimensionFields::editor(const std::string& key) const
{
    const auto found = editors_.find(key);
    return found == editors_.end() ? nullptr : found->second;
}

void DimensionFields::setValue(const std::string& key, double value)
{
    if (LengthEdit* edit = editor(key); edit != nullptr && !edit->hasFocus()) {
        edit->setValue(value);
    }
}

void DimensionFields::setPlaceholderValue(const std::string& key, double value)
{
    if (LengthEdit* edit = editor(key)) {
        edit->setPlaceholderValue(value);
    }
}

void DimensionFields::startTyping(const QString& text)
{
    if (order_.empty()) {
        return;
    }
    LengthEdit* first = order_.front();
    first->setFocus(Qt::OtherFocusReason);
    first->setText(text);
    // What was typed is read as a user's edit: its error look and tooltip follow at once.
    emit first->textEdited(text);
}

void DimensionFields::tabIntoFields()
{
    if (order_.empty()) {
        return;
    }
    LengthEdit* first = order_.front();
    if (first->text().isEmpty() && !first->placeholderText().isEmpty()) {
        first->setText(first->placeholderText());
    }
    LengthEdit* next = order_.size() > 1 ? order_[1] : first;
    next->setFocus(Qt::TabFocusReason);
    next->selectAll();
    emit typedChanged();
}

void DimensionFields::clear()
{
    for (LengthEdit* edit : order_) {
        edit->clear();
        edit->setToolTip({});
        if (edit->property("error").toBool()) {
            edit->setProperty("error", false);
            // The error rule of the style sheet is read again only when the field is re-polished.
            edit->style()->unpolish(edit);
            edit->style()->polish(edit);
        }
    }
}

bool DimensionFields::hasTypedValue() const
{
    return std::any_of(order_.begin(), order_.end(),
                       [](const LengthEdit* edit) { return !edit->text().isEmpty(); });
}

bool DimensionFields::hasInvalidValue() const
{
    return std::any_of(order_.begin(), order_.end(), [](const LengthEdit* edit) {
        return !edit->text().trimmed().isEmpty() && !edit->value();
    });
}

std::map<std::string, double> DimensionFields::typedValues() const
{
    std::map<std::string, double> values;
    for (const Field& field : fields_) {
        if (const LengthEdit* edit = editor(field.key)) {
            if (const std::optional<double> value = edit->value()) {
                values[field.key] = *value;
            }
        }
    }
    return values;
}

void DimensionFields::focusNext(LengthEdit* from)
{
    const auto found = std::find(order_.begin(), order_.end(), from);
    if (found == order_.end()) {
        return;
    }
    const std::size_t index = static_cast<std::size_t>(found - order_.begin());
    LengthEdit* next = order_[(index + 1) % order_.size()];
    next->setFocus(Qt::TabFocusReason);
    next->selectAll();
}

bool DimensionFields::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<LengthEdit*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        emit cancelled();
        return true;
    }
    if (card_ || edit == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    if (key == Qt::Key_Tab) {
        if (edit->text().isEmpty() && !edit->placeholderText().isEmpty()) {
            edit->setText(edit->placeholderText());
            emit typedChanged();
        }
        focusNext(edit);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A field in error holds a value the user has not given yet: nothing is committed, the
        // error look and its message stay until the text is mended or the bar is cancelled.
        if (!hasInvalidValue()) {
            emit committed();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad::ui
