// The form widget: its frame, building rows from a description, reading and writing values by
// key, the message line and the height that fits the card.
#include "app/forms/feature_form.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"

namespace cad::ui {
namespace {

constexpr int kMinimumFieldsHeight = 120;
constexpr int kSegmentedMaximum = 4;

bool isNumeric(FeatureForm::FieldKind kind)
{
    return kind == FeatureForm::FieldKind::Length || kind == FeatureForm::FieldKind::Angle ||
           kind == FeatureForm::FieldKind::Number;
}

}  // namespace

FieldsScroll::FieldsScroll(FeatureForm* form) : QScrollArea(form), form_(form) {}

QSize FieldsScroll::sizeHint() const
{
    if (widget() == nullptr) {
        return {};
    }
    const QSize content = widget()->sizeHint();
    const int limit = form_->maxFieldsHeight();
    int width = content.width();
    if (content.height() > limit) {
        width += verticalScrollBar()->sizeHint().width();
    }
    return {width, std::min(content.height(), limit)};
}

QSize FieldsScroll::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return {hint.width(), std::min(hint.height(), kMinimumFieldsHeight)};
}

FeatureForm::FeatureForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("featureForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);

    fields_ = new QWidget();
    grid_ = new QGridLayout(fields_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(8);
    grid_->setColumnStretch(1, 1);

    scroll_ = new FieldsScroll(this);
    scroll_->setObjectName(QStringLiteral("formScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(fields_);
    // The card paints behind the fields (setWidget asks the widget to fill its background).
    fields_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("panelMessage"));
    // Messages carry names from clients and files: never read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("secondaryButton"));
    okButton_ = new QPushButton(tr("OK"), this);
    okButton_->setObjectName(QStringLiteral("primaryButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(okButton_);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &FeatureForm::cancelled);
    connect(okButton_, &QPushButton::clicked, this, &FeatureForm::accepted);
}

FeatureForm::~FeatureForm() = default;

void FeatureForm::build(const Spec& spec)
{
    spec_ = spec;
    for (Row& old : rows_) {
        delete old.label;
        delete old.editor;
    }
    rows_.clear();
    for (auto& [name, header] : sections_) {
        delete header;
    }
    sections_.clear();
    collapsedSections_ = spec_.collapsed;
    activePick_.clear();
    okButton_->setText(spec_.acceptText.isEmpty() ? tr("OK") : spec_.acceptText);

    rows_.reserve(spec_.fields.size());
    int gridRow = 0;
    QString lastSection;
    for (const Field& field : spec_.fields) {
        if (!field.section.isEmpty() && field.section != lastSection) {
            auto* header = new QPushButton(fields_);
            header->setObjectName(QStringLiteral("formSection"));
            header->setFlat(true);
            header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            header->setAccessibleName(field.section);
            header->setCursor(Qt::PointingHandCursor);
            grid_->addWidget(header, gridRow++, 0, 1, 2);
            header->show();
            const QString section = field.section;
            connect(header, &QPushButton::clicked, this, [this, section] { toggleSection(section); });
            sections_.emplace_back(section, header);
        }
        lastSection = field.section;
        rows_.push_back(Row{field, nullptr, nullptr, {}});
        Row& row = rows_.back();
        row.label = new QLabel(field.kind == FieldKind::Flag ? QString() : field.label, fields_);
        row.label->setObjectName(QStringLiteral("fieldLabel"));
        row.label->setTextFormat(Qt::PlainText);
        row.editor = makeEditor(row);
        if (!field.tooltip.isEmpty()) {
            row.label->setToolTip(field.tooltip);
            row.editor->setToolTip(field.tooltip);
        }
        grid_->addWidget(row.label, gridRow, 0);
        grid_->addWidget(row.editor, gridRow, 1);
        ++gridRow;
    }
    updateVisibility();
    refreshPickButtons();
    for (const Row& row : rows_) {
        if (row.field.kind == FieldKind::Pick && isShown(row.field.key)) {
            activePick_ = row.field.key;
            refreshPickButtons();
            emit activePickChanged();
            break;
        }
    }
}

QWidget* FeatureForm::makeEditor(Row& row)
{
    const Field& field = row.field;
    const QString key = field.key;
    switch (field.kind) {
        case FieldKind::Pick: {
            auto* box = new QWidget(fields_);
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(4);
            auto* button = new QPushButton(box);
            button->setObjectName(QStringLiteral("pickField"));
            button->setCheckable(true);
            // A long reference ("Component1:2 › Body1/Body1.top") is cut at the button's edge
            // rather than widening the form past its card.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setAccessibleName(field.label);
            auto* clear = new QToolButton(box);
            clear->setObjectName(QStringLiteral("pickClear"));
            clear->setText(QStringLiteral("\u2715"));
            clear->setToolTip(tr("Clear"));
            clear->setAutoRaise(true);
            line->addWidget(button, 1);
            line->addWidget(clear, 0);
            connect(button, &QPushButton::clicked, this, [this, key] { pickButtonClicked(key); });
            connect(clear, &QToolButton::clicked, this, [this, key] { clearPicks(key); });
            return box;
        }
        case FieldKind::Length:
        case FieldKind::Angle:
        case FieldKind::Number: {
            auto* edit = new LengthEdit(fields_);
            edit->setKind(field.kind == FieldKind::Length  ? LengthEdit::Length
                          : field.kind == FieldKind::Angle ? LengthEdit::Angle
                                                           : LengthEdit::Number);
            edit->setUnit(unit_);
            edit->setSuffix(field.unitSuffix);
            if (field.blankDefault) {
                edit->setExpressionText(QString());
            } else {
                edit->setValue(field.lengthDefault);
            }
            edit->setAccessibleName(field.label);
            connect(edit, &LengthEdit::valueChanged, this, &FeatureForm::changed);
            // A text that does not read as a number refreshes too, so the form can say so.
            connect(edit, &QLineEdit::textEdited, this, [this, edit] {
                if (!edit->value()) {
                    emit changed();
                }
            });
            return edit;
        }
        case FieldKind::Integer: {
            auto* spin = new QSpinBox(fields_);
            spin->setRange(field.intMin, field.intMax);
            spin->setValue(field.intDefault);
            spin->setAccessibleName(field.label);
            connect(spin, &QSpinBox::valueChanged, this, &FeatureForm::changed);
            return spin;
        }
        case FieldKind::Choice: {
            const QStringList& entries = field.labels.isEmpty() ? field.values : field.labels;
            const int index = std::max(0, static_cast<int>(field.values.indexOf(field.choiceDefault)));
            const auto changedChoice = [this] {
                updateVisibility();
                emit changed();
            };
            if (entries.size() > kSegmentedMaximum || field.asCombo) {
                auto* combo = new QComboBox(fields_);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(16);
                combo->addItems(entries);
                combo->setCurrentIndex(index);
                combo->setAccessibleName(field.label);
                connect(combo, &QComboBox::currentIndexChanged, this, changedChoice);
                return combo;
            }
            auto* segmented = new Segmented(entries, fields_);
            segmented->setCurrentIndex(index);
            connect(segmented, &Segmented::changed, this, changedChoice);
            return segmented;
        }
        case FieldKind::Flag: {
            auto* button = new QToolButton(fields_);
            button->setObjectName(QStringLiteral("flagField"));
            button->setCheckable(true);
            button->setChecked(field.flagDefault);
            button->setText(field.label);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(button, &QToolButton::toggled, this, &FeatureForm::changed);
            return button;
        }
        case FieldKind::Text: {
            auto* edit = new QLineEdit(field.textDefault, fields_);
            edit->setAccessibleName(field.label);
            connect(edit, &QLineEdit::textChanged, this, &FeatureForm::changed);
            return edit;
        }
    }
    return new QWidget(fields_);
}

void FeatureForm::setUnit(units::Length unit)
{
    unit_ = unit;
    for (Row& row : rows_) {
        if (row.field.kind == FieldKind::Length) {
            static_cast<LengthEdit*>(row.editor)->setUnit(unit);
        }
    }
}

FeatureForm::Row* FeatureForm::row(const QString& key)
{
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.field.key == key; });
    return found == rows_.end() ? nullptr : &*found;
}

const FeatureForm::Row* FeatureForm::row(const QString& key) const
{
    return const_cast<FeatureForm*>(this)->row(key);
}

std::vector<std::string> FeatureForm::picks(const QString& key) const
{
    const Row* r = row(key);
    return r != nullptr && r->field.kind == FieldKind::Pick ? r->picks : std::vector<std::string>{};
}

double FeatureForm::length(const QString& key) const
{
    const Row* r = row(key);
    if (r == nullptr || !isNumeric(r->field.kind)) {
        return 0.0;
    }
    return static_cast<const LengthEdit*>(r->editor)->value().value_or(r->field.lengthDefault);
}

QString FeatureForm::expression(const QString& key) const
{
    const Row* r = row(key);
    if (r == nullptr || !isNumeric(r->field.kind)) {
        return {};
    }
    return static_cast<const LengthEdit*>(r->editor)->expressionText();
}

int FeatureForm::integer(const QString& key) const
{
    const Row* r = row(key);
    return r != nullptr && r->field.kind == FieldKind::Integer
               ? static_cast<const QSpinBox*>(r->editor)->value()
               : 0;
}

QString FeatureForm::choice(const QString& key) const
{
    const Row* r = row(key);
    if (r == nullptr || r->field.kind != FieldKind::Choice) {
        return {};
    }
    const auto* combo = qobject_cast<const QComboBox*>(r->editor);
    const int index =
        combo != nullptr ? combo->currentIndex() : static_cast<const Segmented*>(r->editor)->currentIndex();
    return index >= 0 && index < r->field.values.size() ? r->field.values[index] : QString();
}

bool FeatureForm::flag(const QString& key) const
{
    const Row* r = row(key);
    return r != nullptr && r->field.kind == FieldKind::Flag &&
           static_cast<const QToolButton*>(r->editor)->isChecked();
}

QString FeatureForm::text(const QString& key) const
{
    const Row* r = row(key);
    return r != nullptr && r->field.kind == FieldKind::Text ? static_cast<const QLineEdit*>(r->editor)->text()
                                                            : QString();
}

QString FeatureForm::numberError() const
{
    for (const Row& r : rows_) {
        if (!isNumeric(r.field.kind) || !isShown(r.field.key)) {
            continue;
        }
        const auto* edit = static_cast<const LengthEdit*>(r.editor);
        const bool empty = edit->text().trimmed().isEmpty();
        if (edit->value() || (empty && r.field.blankDefault)) {
            continue;
        }
        const QString why = empty ? tr("Enter a value.") : edit->toolTip();
        return tr("%1: %2").arg(r.field.label, why);
    }
    return {};
}

void FeatureForm::setLength(const QString& key, double value)
{
    Row* r = row(key);
    if (r == nullptr || !isNumeric(r->field.kind)) {
        return;
    }
    auto* edit = static_cast<LengthEdit*>(r->editor);
    if (r->field.blankDefault && value == r->field.lengthDefault) {
        edit->setExpressionText(QString());
    } else {
        edit->setValue(value);
    }
}

void FeatureForm::setPlaceholder(const QString& key, std::optional<double> value)
{
    Row* r = row(key);
    if (r == nullptr || !isNumeric(r->field.kind)) {
        return;
    }
    auto* edit = static_cast<LengthEdit*>(r->editor);
    if (value) {
        edit->setPlaceholderValue(*value);
    } else {
        edit->setPlaceholderText(QString());
    }
}

void FeatureForm::setExpression(const QString& key, const QString& text)
{
    Row* r = row(key);
    if (r != nullptr && isNumeric(r->field.kind)) {
        static_cast<LengthEdit*>(r->editor)->setExpressionText(text);
    }
}

void FeatureForm::setInteger(const QString& key, int value)
{
    Row* r = row(key);
    if (r != nullptr && r->field.kind == FieldKind::Integer) {
        static_cast<QSpinBox*>(r->editor)->setValue(value);
    }
}

void FeatureForm::setFlag(const QString& key, bool on)
{
    Row* r = row(key);
    if (r != nullptr && r->field.kind == FieldKind::Flag) {
        static_cast<QToolButton*>(r->editor)->setChecked(on);
    }
}

void FeatureForm::setText(const QString& key, const QString& text)
{
    Row* r = row(key);
    if (r != nullptr && r->field.kind == FieldKind::Text) {
        static_cast<QLineEdit*>(r->editor)->setText(text);
    }
}

void FeatureForm::setChoice(const QString& key, const QString& value)
{
    Row* r = row(key);
    if (r == nullptr || r->field.kind != FieldKind::Choice) {
        return;
    }
    const int index = static_cast<int>(r->field.values.indexOf(value));
    if (index < 0) {
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(r->editor)) {
        combo->setCurrentIndex(index);
    } else {
        static_cast<Segmented*>(r->editor)->setCurrentIndex(index);
    }
    updateVisibility();
}

void FeatureForm::setChoices(const QString& key, const QStringList& values, const QStringList& labels)
{
    Row* r = row(key);
    auto* combo =
        r != nullptr && r->field.kind == FieldKind::Choice ? qobject_cast<QComboBox*>(r->editor) : nullptr;
    if (combo == nullptr) {
        return;
    }
    const QString current = choice(key);
    r->field.values = values;
    r->field.labels = labels;
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(labels.isEmpty() ? values : labels);
    combo->setCurrentIndex(std::max(0, static_cast<int>(values.indexOf(current))));
    combo->blockSignals(blocked);
}

void FeatureForm::setMessage(const QString& text, bool error)
{
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    message_->setProperty("error", error);
    message_->style()->unpolish(message_);
    message_->style()->polish(message_);
}

QString FeatureForm::message() const
{
    return message_->text();
}

bool FeatureForm::messageIsError() const
{
    return message_->property("error").toBool();
}

void FeatureForm::setAcceptEnabled(bool enabled)
{
    okButton_->setEnabled(enabled);
}

void FeatureForm::fitHeight(int available)
{
    const int limit =
        std::max(available + scroll_->sizeHint().height() - sizeHint().height(), kMinimumFieldsHeight);
    if (limit == maxFieldsHeight_) {
        return;
    }
    maxFieldsHeight_ = limit;
    scroll_->updateGeometry();
    adjustSize();
}

}  // namespace cad::ui
