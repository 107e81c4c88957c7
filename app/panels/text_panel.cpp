// The text panel's widgets, loading and reading a text style, the size units, the path rows, the
// folding section and the keys of the text entry.
#include "app/panels/text_panel.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "app/chrome/length_edit.h"
#include "app/chrome/segmented.h"
#include "app/panels/panel_parts.h"
#include "core/sketch/fonts.h"
#include "core/sketch_commands/entity_arguments.h"

namespace cad::ui {
namespace {

constexpr double kPointMillimetres = 25.4 / 72.0;

QToolButton* flagButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName("flagField");
    button->setText(text);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

LengthEdit* numberField(LengthEdit::Kind kind, const QString& accessibleName, QWidget* parent)
{
    auto* field = new LengthEdit(parent);
    field->setKind(kind);
    field->setAccessibleName(accessibleName);
    return field;
}

/// A percentage written without the float noise of ratio × 100 (1.2 gives 120, not 120.00000000000001).
double percent(double ratio)
{
    return std::round(ratio * 100.0 * 1e6) / 1e6;
}

std::string unitText(units::Length unit)
{
    return std::string(units::unitSuffix(unit));
}

}  // namespace

TextPanel::TextPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("textPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    textEntry_ = new QPlainTextEdit(this);
    textEntry_->setObjectName("textEntry");
    textEntry_->setFixedHeight(54);
    textEntry_->setTabChangesFocus(true);
    textEntry_->setPlaceholderText(tr("Type the text (Enter for a new line)"));
    textEntry_->installEventFilter(this);
    layout->addWidget(textEntry_);

    buildMainGrid();
    buildMore();

    message_ = makeMessageLabel(this);
    message_->hide();
    layout->addWidget(message_);
    const PanelButtons buttons = addPanelButtons(layout, this);
    okButton_ = buttons.ok;
    connect(buttons.ok, &QPushButton::clicked, this, &TextPanel::accepted);
    connect(buttons.cancel, &QPushButton::clicked, this, &TextPanel::cancelled);

    connectChanges();
    setUnit(units::Length::Millimeters);
    updatePathRows();
}

void TextPanel::buildMainGrid()
{
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    fontList_ = new QComboBox(this);
    fontList_->setEditable(true);
    fontList_->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& family : geometry::installedFontFamilies()) {
        fontList_->addItem(QString::fromStdString(family));
    }
    fontList_->completer()->setFilterMode(Qt::MatchContains);
    fontList_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    grid->addWidget(makeFieldLabel(tr("Font"), this), 0, 0);
    grid->addWidget(fontList_, 0, 1, 1, 2);

    bold_ = flagButton(tr("Bold"), this);
    italic_ = flagButton(tr("Italic"), this);
    grid->addWidget(bold_, 1, 1);
    grid->addWidget(italic_, 1, 2);

    // Sizes take decimals above zero: 2.5 mm text or 0.5 mm lettering are ordinary.
    size_ = numberField(LengthEdit::Number, tr("Size"), this);
    size_->setProperty("mm", 5.0);
    sizeUnit_ = new QComboBox(this);
    sizeUnit_->setAccessibleName(tr("Size unit"));
    grid->addWidget(makeFieldLabel(tr("Size"), this), 2, 0);
    grid->addWidget(size_, 2, 1);
    grid->addWidget(sizeUnit_, 2, 2);

    sizeIs_ = new Segmented({tr("Cap height"), tr("Font size")}, this);
    sizeIs_->setToolTip(
        tr("Measure the size as the height of a capital, or as the font size (as in a word processor)"));
    grid->addWidget(sizeIs_, 3, 1, 1, 2);

    align_ = new Segmented({tr("Left"), tr("Center"), tr("Right"), tr("Justify")}, this);
    grid->addWidget(makeFieldLabel(tr("Align"), this), 4, 0);
    grid->addWidget(align_, 4, 1, 1, 2);

    anchor_ = new Segmented({tr("Baseline"), tr("Bottom"), tr("Middle"), tr("Top")}, this);
    anchor_->setToolTip(tr("Which part of the text sits on the point you clicked"));
    grid->addWidget(makeFieldLabel(tr("On point"), this), 5, 0);
    grid->addWidget(anchor_, 5, 1, 1, 2);

    direction_ = new Segmented({tr("Across"), tr("Down"), tr("On path")}, this);
    grid->addWidget(makeFieldLabel(tr("Direction"), this), 6, 0);
    grid->addWidget(direction_, 6, 1, 1, 2);

    QLabel* pathLabel = makeFieldLabel(tr("Path"), this);
    pathList_ = new QComboBox(this);
    pathList_->setAccessibleName(tr("Path"));
    flip_ = flagButton(tr("Flip"), this);
    grid->addWidget(pathLabel, 7, 0);
    grid->addWidget(pathList_, 7, 1);
    grid->addWidget(flip_, 7, 2);

    QLabel* offsetLabel = makeFieldLabel(tr("Offset"), this);
    pathOffset_ = numberField(LengthEdit::Length, tr("Path offset"), this);
    grid->addWidget(offsetLabel, 8, 0);
    grid->addWidget(pathOffset_, 8, 1, 1, 2);

    QLabel* angleLabel = makeFieldLabel(tr("Angle"), this);
    angle_ = numberField(LengthEdit::Angle, tr("Angle"), this);
    grid->addWidget(angleLabel, 9, 0);
    grid->addWidget(angle_, 9, 1, 1, 2);

    pathRows_ = {pathLabel, pathList_, flip_, offsetLabel, pathOffset_};
    angleRows_ = {angleLabel, angle_};
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

void TextPanel::buildMore()
{
    moreToggle_ = new QToolButton(this);
    moreToggle_->setObjectName("moreToggle");
    moreToggle_->setCheckable(true);
    moreToggle_->setAutoRaise(true);
    moreToggle_->setText(tr("More \u25be"));
    static_cast<QVBoxLayout*>(layout())->addWidget(moreToggle_, 0, Qt::AlignLeft);

    more_ = new QWidget(this);
    auto* grid = new QGridLayout(more_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    const auto row = [&](int r, int column, const QString& label, LengthEdit* field, const QString& tip) {
        QLabel* name = makeFieldLabel(label, more_);
        grid->addWidget(name, r, column - 1);
        grid->addWidget(field, r, column);
        if (!tip.isEmpty()) {
            field->setToolTip(tip);
        }
    };
    leading_ = numberField(LengthEdit::Number, tr("Line spacing"), more_);
    tracking_ = numberField(LengthEdit::Number, tr("Tracking"), more_);
    width_ = numberField(LengthEdit::Number, tr("Width"), more_);
    height_ = numberField(LengthEdit::Number, tr("Height"), more_);
    shift_ = numberField(LengthEdit::Length, tr("Baseline shift"), more_);
    turn_ = numberField(LengthEdit::Angle, tr("Letter rotation"), more_);
    row(0, 1, tr("Leading %"), leading_, tr("Baseline to baseline, percent of the font size"));
    row(0, 3, tr("Tracking"), tracking_, tr("Extra space between letters, thousandths of an em"));
    kerning_ = flagButton(tr("Kerning"), more_);
    allCaps_ = flagButton(tr("All caps"), more_);
    kerning_->setChecked(true);
    grid->addWidget(kerning_, 1, 0, 1, 2);
    grid->addWidget(allCaps_, 1, 2, 1, 2);
    row(2, 1, tr("Width %"), width_, tr("Letter width, percent"));
    row(2, 3, tr("Height %"), height_, tr("Letter height, percent"));
    row(3, 1, tr("Shift"), shift_, QString());
    row(3, 3, tr("Turn"), turn_, QString());
    more_->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(more_);

    leading_->setValue(120.0);
    tracking_->setValue(0.0);
    width_->setValue(100.0);
    height_->setValue(100.0);
    shownLeading_ = leading_->text();
    shownWidth_ = width_->text();
    shownHeight_ = height_->text();
}

void TextPanel::connectChanges()
{
    connect(textEntry_, &QPlainTextEdit::textChanged, this, &TextPanel::changed);
    connect(fontList_, &QComboBox::editTextChanged, this, &TextPanel::changed);
    for (QToolButton* flag : {bold_, italic_, flip_, kerning_, allCaps_}) {
        connect(flag, &QToolButton::toggled, this, &TextPanel::changed);
    }
    connect(size_, &QLineEdit::textEdited, this, [this] {
        sizeEdited();
        emit changed();
    });
    for (LengthEdit* field : {pathOffset_, angle_, leading_, tracking_, width_, height_, shift_, turn_}) {
        connect(field, &QLineEdit::textEdited, this, &TextPanel::changed);
    }
    for (Segmented* row : {sizeIs_, align_, anchor_}) {
        connect(row, &Segmented::changed, this, &TextPanel::changed);
    }
    connect(direction_, &Segmented::changed, this, [this] {
        updatePathRows();
        emit changed();
    });
    connect(pathList_, &QComboBox::currentTextChanged, this, &TextPanel::changed);
    connect(moreToggle_, &QToolButton::toggled, this, &TextPanel::toggleMore);
    connect(sizeUnit_, &QComboBox::currentIndexChanged, this, &TextPanel::sizeUnitChosen);
}

void TextPanel::loadText(const sketch::Text& style, bool editing, const QStringList& pathNames)
{
    const QSignalBlocker blockText(textEntry_);
    const QSignalBlocker blockFont(fontList_);
    const QSignalBlocker blockBold(bold_);
    const QSignalBlocker blockItalic(italic_);
    const QSignalBlocker blockPath(pathList_);
    const QSignalBlocker blockUnit(sizeUnit_);
    const QSignalBlocker blockFlip(flip_);
    const QSignalBlocker blockKerning(kerning_);
    const QSignalBlocker blockCaps(allCaps_);

    textEntry_->setPlainText(QString::fromStdString(style.text));
    const QString font = QString::fromStdString(style.font);
    const int fontIndex = fontList_->findText(font, Qt::MatchFixedString);
    if (fontIndex >= 0) {
        fontList_->setCurrentIndex(fontIndex);
    }
    fontList_->setEditText(fontIndex >= 0 ? fontList_->itemText(fontIndex) : font);
    bold_->setChecked(style.bold);
    italic_->setChecked(style.italic);

    const int unitIndex = sizeUnit_->findData(QString::fromStdString(style.sizeUnit));
    sizeUnit_->setCurrentIndex(std::max(unitIndex, 0));
    showSize(style.height);

    sizeIs_->setCurrentIndex(style.sizeIs ? 1 : 0);
    align_->setCurrentIndex(static_cast<int>(style.align));
    anchor_->setCurrentIndex(static_cast<int>(style.valign));

    pathList_->clear();
    pathList_->addItems(pathNames);
    const QString path = QString::fromStdString(style.path);
    if (!path.isEmpty() && !pathNames.contains(path)) {
        pathList_->addItem(path);
    }
    pathList_->setCurrentText(path);
    direction_->setCurrentIndex(!style.path.empty() ? 2 : style.vertical ? 1 : 0);

    pathOffset_->setValue(style.pathOffset);
    flip_->setChecked(style.pathFlip);
    angle_->setValue(style.angle);
    leading_->setValue(style.lineSpacing * 100.0);
    tracking_->setValue(style.tracking);
    kerning_->setChecked(style.kerning);
    allCaps_->setChecked(style.allCaps);
    width_->setValue(style.widthScale * 100.0);
    height_->setValue(style.heightScale * 100.0);
    shift_->setValue(style.baselineShift);
    turn_->setValue(style.charRotation);
    shownLeading_ = leading_->text();
    shownWidth_ = width_->text();
    shownHeight_ = height_->text();
    loadedLeading_ = style.lineSpacing;
    loadedWidth_ = style.widthScale;
    loadedHeight_ = style.heightScale;

    okButton_->setText(editing ? tr("Update") : tr("OK"));
    updatePathRows();
    setMessage({}, false);
}

void TextPanel::focusText()
{
    textEntry_->setFocus(Qt::OtherFocusReason);
    textEntry_->selectAll();
}

double TextPanel::ratioValue(const LengthEdit* field, double loaded, double fallback) const
{
    const QString& shown = field == leading_ ? shownLeading_ : field == width_ ? shownWidth_ : shownHeight_;
    if (field->text() == shown) {
        return loaded;
    }
    const std::optional<double> typed = field->value();
    const double value = typed && *typed > 0.0 ? *typed : fallback;
    return std::max(value, 1.0) / 100.0;
}

sketch::Text TextPanel::style(const gp_Pnt2d& position) const
{
    sketch::Text text;
    text.text = textEntry_->toPlainText().toStdString();
    text.font = fontList_->currentText().toStdString();
    text.bold = bold_->isChecked();
    text.italic = italic_->isChecked();
    if (size_->text() == shownSize_ && size_->property("mm").toDouble() > 0.0) {
        text.height = size_->property("mm").toDouble();
    } else {
        const std::optional<double> typed = size_->value();
        text.height = (typed && *typed > 0.0 ? *typed : 5.0) * sizeFactor();
    }
    text.sizeUnit = sizeUnit_->currentData().toString().toStdString();
    text.sizeIs = sizeIs_->currentIndex() == 1;
    text.position = position;
    text.align = static_cast<sketch::TextAlign>(std::clamp(align_->currentIndex(), 0, 3));
    text.valign = static_cast<sketch::TextVAlign>(std::clamp(anchor_->currentIndex(), 0, 3));
    text.vertical = direction_->currentIndex() == 1;
    if (direction_->currentIndex() == 2) {
        text.path = pathList_->currentText().toStdString();
        text.pathOffset = pathOffset_->value().value_or(0.0);
        text.pathFlip = flip_->isChecked();
    }
    text.angle = angle_->value().value_or(0.0);
    text.lineSpacing = ratioValue(leading_, loadedLeading_, 120.0);
    text.tracking = tracking_->value().value_or(0.0);
    text.kerning = kerning_->isChecked();
    text.allCaps = allCaps_->isChecked();
    text.widthScale = ratioValue(width_, loadedWidth_, 100.0);
    text.heightScale = ratioValue(height_, loadedHeight_, 100.0);
    text.baselineShift = shift_->value().value_or(0.0);
    text.charRotation = turn_->value().value_or(0.0);
    return text;
}

CommandRecord TextPanel::writeParameters(CommandRecord record) const
{
    const sketch::Text text = style();
    writeTextArguments(record, text);
    if (text.path.empty()) record.set("path", std::string());
    if (!text.vertical) record.set("vertical", false);
    if (text.align == sketch::TextAlign::Left) record.set("align", std::string("left"));
    if (text.valign == sketch::TextVAlign::Baseline) record.set("valign", std::string("baseline"));
    if (!text.sizeIs) record.set("size_is", std::string("cap_height"));
    if (!text.bold) record.set("bold", false);
    if (!text.italic) record.set("italic", false);
    if (!text.allCaps) record.set("all_caps", false);
    if (text.kerning) record.set("kerning", true);
    if (!text.pathFlip) record.set("path_flip", false);
    record.set("size_unit", text.sizeUnit);
    record.set("angle", text.angle);
    record.set("line_spacing", percent(text.lineSpacing));
    record.set("tracking", text.tracking);
    record.set("width_scale", percent(text.widthScale));
    record.set("height_scale", percent(text.heightScale));
    record.set("baseline_shift", text.baselineShift);
    record.set("char_rotation", text.charRotation);
    record.set("path_offset", text.pathOffset);
    return record;
}

void TextPanel::setAcceptEnabled(bool enabled)
{
    okButton_->setEnabled(enabled);
}

void TextPanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

void TextPanel::setUnit(units::Length unit)
{
    unit_ = unit;
    {
        const QSignalBlocker block(sizeUnit_);
        const QString remembered = sizeUnit_->currentData().toString();
        sizeUnit_->clear();
        sizeUnit_->addItem(tr("%1 (document)").arg(QString::fromStdString(unitText(unit))), QString());
        sizeUnit_->addItem(QStringLiteral("pt"), QStringLiteral("pt"));
        for (const units::Length other :
             {units::Length::Millimeters, units::Length::Centimeters, units::Length::Inches}) {
            if (other != unit) {
                const QString suffix = QString::fromStdString(unitText(other));
                sizeUnit_->addItem(suffix, suffix);
            }
        }
        sizeUnit_->setCurrentIndex(std::max(sizeUnit_->findData(remembered), 0));
    }
    pathOffset_->setUnit(unit);
    shift_->setUnit(unit);
}

double TextPanel::sizeFactor() const
{
    const QString data = sizeUnit_->currentData().toString();
    if (data == QLatin1String("pt")) {
        return kPointMillimetres;
    }
    const std::optional<units::Length> named = units::parseUnit(data.toStdString());
    return units::toMillimeters(data.isEmpty() || !named ? unit_ : *named);
}

void TextPanel::showSize(double millimetres)
{
    size_->setProperty("mm", millimetres);
    size_->setValue(millimetres / sizeFactor());
    shownSize_ = size_->text();
}

void TextPanel::sizeUnitChosen()
{
    const double mm = size_->property("mm").toDouble();
    if (mm > 0.0) {
        showSize(mm);
    }
    emit changed();
}

void TextPanel::sizeEdited()
{
    const std::optional<double> typed = size_->value();
    if (typed && *typed > 0.0) {
        size_->setProperty("mm", *typed * sizeFactor());
    }
}

void TextPanel::updatePathRows()
{
    const bool onPath = direction_->currentIndex() == 2;
    for (QWidget* widget : pathRows_) {
        widget->setVisible(onPath);
    }
    for (QWidget* widget : angleRows_) {
        widget->setVisible(!onPath);
    }
    adjustSize();
}

void TextPanel::toggleMore(bool open)
{
    more_->setVisible(open);
    moreToggle_->setText(open ? tr("Less \u25b4") : tr("More \u25be"));
    adjustSize();
    emit changed();
}

bool TextPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textEntry_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers().testFlag(Qt::ControlModifier) && okButton_->isEnabled()) {
            emit accepted();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            emit cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad::ui
