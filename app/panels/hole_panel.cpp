// The hole panel's widgets, its two layouts and the rows that follow the choices, the size list
// from the thread table, loading existing holes and threads, and writing the record.
#include "app/panels/hole_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "app/chrome/preferences.h"
#include "app/chrome/segmented.h"
#include "app/panels/panel_parts.h"
#include "core/features/hole_spec.h"
#include "core/features/thread_feature.h"
#include "core/features/thread_table.h"

namespace cad::ui {
namespace {

enum PlacementChoice : int { kPlace = 0, kMove = 1 };
enum HoleType : int { kSimple = 0, kCounterbore = 1, kCountersink = 2 };
enum Standard : int { kMetric = 0, kInch = 1 };
enum Fit : int { kTapped = 0, kClose = 1, kNormal = 2, kLoose = 3 };
/// Holes: Blind, Through; threads: Full length, Custom.
enum Extent : int { kBlindOrFull = 0, kThroughOrCustom = 1 };
enum ThreadChoice : int { kCosmetic = 0, kModeled = 1 };

const char* const kFitWords[] = {"tapped", "close", "normal", "loose"};
const char* const kTypeWords[] = {"simple", "counterbore", "countersink"};

constexpr double kDefaultDiameter = 5.0;
constexpr double kDefaultCounterboreDiameter = 10.0;
constexpr double kDefaultCounterboreDepth = 5.0;
constexpr double kDefaultCountersinkDiameter = 10.0;
constexpr double kDefaultDepth = 10.0;

int indexOfWord(const std::string& word, const char* const* words, int count, int fallback)
{
    for (int i = 0; i < count; ++i) {
        if (word == words[i]) return i;
    }
    return fallback;
}

/// The item whose designation is `data`; -1 when none (separators carry none).
int itemWithData(const QComboBox* list, const QString& data)
{
    for (int i = 0; i < list->count(); ++i) {
        const QVariant itemData = list->itemData(i);
        if (itemData.typeId() == QMetaType::QString && itemData.toString() == data) return i;
    }
    return -1;
}

}  // namespace

HolePanel::HolePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("holePanel"));
    QVBoxLayout* layout = makePanelLayout(this);
    subtitle_ = makeSubtitle(this);
    layout->addWidget(subtitle_);
    QGridLayout* grid = makePanelGrid();
    int row = 0;
    auto addRow = [&](QLabel* label, QWidget* widget) {
        grid->addWidget(label, row, 0);
        grid->addWidget(widget, row, 1);
        ++row;
    };
    auto makeField = [this](const QString& name, const QString& tip) {
        auto* field = new LengthEdit(this);
        field->setKind(LengthEdit::Length);
        field->setAccessibleName(name);
        field->setToolTip(tip);
        return field;
    };

    placementLabel_ = makeFieldLabel(tr("Holes"), this);
    placementRow_ = new Segmented({tr("Place"), tr("Move")}, this);
    placementRow_->setObjectName(QStringLiteral("holePlacement"));
    placementRow_->setToolTip(tr("Place: each click adds a hole. Move: drag a hole's dot"));
    placementRow_->buttons[kMove]->setEnabled(false);
    addRow(placementLabel_, placementRow_);

    typeLabel_ = makeFieldLabel(tr("Type"), this);
    typeRow_ = new Segmented({tr("Simple"), tr("Counterbore"), tr("Countersink")}, this);
    addRow(typeLabel_, typeRow_);

    standardRow_ = new Segmented({tr("Metric"), tr("Inch")}, this);
    standardRow_->setObjectName(QStringLiteral("holeStandard"));
    standardRow_->setToolTip(
        tr("ISO metric, or inch (UNC and UNF) sizes, whatever units the document is in"));
    addRow(makeFieldLabel(tr("Standard"), this), standardRow_);

    sizeList_ = new QComboBox(this);
    sizeList_->setMaxVisibleItems(20);
    sizeList_->setAccessibleName(tr("Size"));
    sizeList_->setToolTip(tr("A standard thread size, or Custom to give the diameter"));
    addRow(makeFieldLabel(tr("Size"), this), sizeList_);

    fitLabel_ = makeFieldLabel(tr("Fit"), this);
    fitRow_ = new Segmented({tr("Tapped"), tr("Close"), tr("Normal"), tr("Loose")}, this);
    fitRow_->setToolTip(
        tr("Tapped: drilled for the thread. Close / Normal / Loose: clearance for the screw."));
    addRow(fitLabel_, fitRow_);

    diameterLabel_ = makeFieldLabel(tr("Diameter"), this);
    diameterField_ = makeField(tr("Diameter"), QString());
    addRow(diameterLabel_, diameterField_);
    counterboreDiameterLabel_ = makeFieldLabel(tr("Counterbore diameter"), this);
    counterboreDiameterField_ = makeField(tr("Counterbore diameter"),
                                          tr("The wide recess at the top of the hole, for the screw head"));
    addRow(counterboreDiameterLabel_, counterboreDiameterField_);
    counterboreDepthLabel_ = makeFieldLabel(tr("Counterbore depth"), this);
    counterboreDepthField_ = makeField(tr("Counterbore depth"), tr("How deep the recess goes"));
    addRow(counterboreDepthLabel_, counterboreDepthField_);
    countersinkDiameterLabel_ = makeFieldLabel(tr("Countersink diameter"), this);
    countersinkDiameterField_ = makeField(tr("Countersink diameter"),
                                          tr("The cone's diameter at the face (90\u00b0 included angle)"));
    addRow(countersinkDiameterLabel_, countersinkDiameterField_);

    extentLabel_ = makeFieldLabel(tr("Extent"), this);
    extentRow_ = new Segmented({tr("Blind"), tr("Through")}, this);
    addRow(extentLabel_, extentRow_);
    depthLabel_ = makeFieldLabel(tr("Depth"), this);
    depthField_ = makeField(tr("Depth"), QString());
    addRow(depthLabel_, depthField_);

    threadLabel_ = makeFieldLabel(tr("Thread"), this);
    threadRow_ = new Segmented({tr("Cosmetic"), tr("Modeled")}, this);
    threadRow_->setToolTip(tr(
        "Cosmetic: marked on the part, quick. Modeled: a real helical thread (for printing or rendering)."));
    addRow(threadLabel_, threadRow_);
    layout->addLayout(grid);

    message_ = makeMessageLabel(this);
    message_->hide();
    layout->addWidget(message_);
    const PanelButtons buttons = addPanelButtons(layout, this);
    okButton_ = buttons.ok;

    connect(placementRow_, &Segmented::changed, this, &HolePanel::changed);
    for (Segmented* choiceRow : {typeRow_, fitRow_, extentRow_, threadRow_}) {
        connect(choiceRow, &Segmented::changed, this, [this] {
            updateRows();
            emit changed();
        });
    }
    connect(standardRow_, &Segmented::changed, this, [this] {
        fillSizes(false);
        updateRows();
        emit changed();
    });
    connect(sizeList_, &QComboBox::currentIndexChanged, this, [this] {
        updateRows();
        emit changed();
    });
    for (LengthEdit* field : {diameterField_, counterboreDiameterField_, counterboreDepthField_,
                              countersinkDiameterField_, depthField_}) {
        connect(field, &LengthEdit::valueChanged, this, &HolePanel::changed);
    }
    connect(buttons.cancel, &QPushButton::clicked, this, &HolePanel::cancelled);
    connect(okButton_, &QPushButton::clicked, this, &HolePanel::accepted);
    updateRows();
}

void HolePanel::showHoleOptions()
{
    threadMode_ = false;
    placementRow_->setCurrentIndex(kPlace);
    placementRow_->buttons[kMove]->setEnabled(false);
    choosePreferredStandard();
    fillSizes(true);
    const QSignalBlocker blocker(sizeList_);
    typeRow_->setCurrentIndex(kSimple);
    fitRow_->setCurrentIndex(kNormal);
    diameterField_->setValue(kDefaultDiameter);
    counterboreDiameterField_->setValue(kDefaultCounterboreDiameter);
    counterboreDepthField_->setValue(kDefaultCounterboreDepth);
    countersinkDiameterField_->setValue(kDefaultCountersinkDiameter);
    extentRow_->buttons[kBlindOrFull]->setText(tr("Blind"));
    extentRow_->buttons[kThroughOrCustom]->setText(tr("Through"));
    extentRow_->setCurrentIndex(kThroughOrCustom);
    depthField_->setValue(kDefaultDepth);
    threadRow_->setCurrentIndex(kCosmetic);
    extentLabel_->setText(tr("Extent"));
    depthLabel_->setText(tr("Depth"));
    setMessage(QString(), false);
    updateRows();
}

void HolePanel::showThreadOptions()
{
    threadMode_ = true;
    choosePreferredStandard();
    {
        const QSignalBlocker blocker(sizeList_);
        sizeList_->clear();
    }
    fillSizes(false);
    {
        const QSignalBlocker blocker(sizeList_);
        sizeList_->setCurrentIndex(0);
    }
    extentRow_->buttons[kBlindOrFull]->setText(tr("Full length"));
    extentRow_->buttons[kThroughOrCustom]->setText(tr("Custom"));
    extentRow_->setCurrentIndex(kBlindOrFull);
    depthField_->setValue(kDefaultDepth);
    threadRow_->setCurrentIndex(kCosmetic);
    setMessage(QString(), false);
    updateRows();
}

void HolePanel::editHole(const HoleSpec& settings)
{
    showHoleOptions();
    chooseSize(settings.size);
    typeRow_->setCurrentIndex(indexOfWord(settings.kind, kTypeWords, 3, kSimple));
    fitRow_->setCurrentIndex(indexOfWord(settings.fit, kFitWords, 4, kNormal));
    const std::pair<LengthEdit*, double> sizes[] = {
        {diameterField_, settings.diameter},
        {counterboreDiameterField_, settings.counterboreDiameter},
        {counterboreDepthField_, settings.counterboreDepth},
        {countersinkDiameterField_, settings.countersinkDiameter}};
    for (const auto& [field, value] : sizes) {
        if (value > 0.0) field->setValue(value);
    }
    extentRow_->setCurrentIndex(settings.through ? kThroughOrCustom : kBlindOrFull);
    depthField_->setValue(settings.depth);
    threadRow_->setCurrentIndex(settings.modeled ? kModeled : kCosmetic);
    updateRows();
}

void HolePanel::editThread(const ThreadSpec& settings)
{
    showThreadOptions();
    chooseSize(settings.size);
    if (settings.length > 0.0) {
        extentRow_->setCurrentIndex(kThroughOrCustom);
        depthField_->setValue(settings.length);
    } else {
        extentRow_->setCurrentIndex(kBlindOrFull);
    }
    threadRow_->setCurrentIndex(settings.modeled ? kModeled : kCosmetic);
    updateRows();
}

CommandRecord HolePanel::writeParameters(CommandRecord record) const
{
    const bool modeled = isChosen(threadRow_, kModeled);
    const QString size = chosenSize();
    if (threadMode_) {
        record.set("size", size.toStdString());
        const bool custom = isChosen(extentRow_, kThroughOrCustom);
        record.set("length", custom ? depthField_->value().value_or(kDefaultDepth) : 0.0);
        record.set("modeled", modeled);
        return record;
    }
    const int type = typeRow_->currentIndex();
    record.set("kind", std::string(kTypeWords[type]));
    if (size.isEmpty()) {
        record.set("diameter", diameterField_->value().value_or(kDefaultDiameter));
        if (type == kCounterbore) {
            record.set("counterbore_diameter",
                       counterboreDiameterField_->value().value_or(kDefaultCounterboreDiameter));
            record.set("counterbore_depth",
                       counterboreDepthField_->value().value_or(kDefaultCounterboreDepth));
        } else if (type == kCountersink) {
            record.set("countersink_diameter",
                       countersinkDiameterField_->value().value_or(kDefaultCountersinkDiameter));
        }
    } else {
        record.set("size", size.toStdString());
        record.set("fit", std::string(kFitWords[fitRow_->currentIndex()]));
    }
    const bool through = isChosen(extentRow_, kThroughOrCustom);
    record.set("through", through);
    if (!through) {
        record.set("depth", depthField_->value().value_or(kDefaultDepth));
    }
    record.set("modeled", modeled);
    return record;
}

double HolePanel::depth() const
{
    return depthField_->value().value_or(kDefaultDepth);
}

bool HolePanel::isBlind() const
{
    return !threadMode_ && isChosen(extentRow_, kBlindOrFull);
}

bool HolePanel::isMoveMode() const
{
    return placementRow_->isVisible() && isChosen(placementRow_, kMove);
}

void HolePanel::setDepth(double depth)
{
    depthField_->setValue(depth);
    emit changed();
}

void HolePanel::setMoveAllowed(bool allowed)
{
    placementRow_->buttons[kMove]->setEnabled(allowed);
    if (!allowed && isChosen(placementRow_, kMove)) {
        placementRow_->setCurrentIndex(kPlace);
    }
}

void HolePanel::setPlacementVisible(bool visible)
{
    placementLabel_->setVisible(visible);
    placementRow_->setVisible(visible);
}

void HolePanel::setAcceptEnabled(bool enabled, const QString& caption)
{
    okButton_->setEnabled(enabled);
    if (!caption.isEmpty()) {
        okButton_->setText(caption);
    }
}

void HolePanel::setSubtitle(const QString& text)
{
    subtitle_->setText(text);
}

void HolePanel::setMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

void HolePanel::setUnit(units::Length unit)
{
    lengthUnit_ = unit;
    for (LengthEdit* field : {diameterField_, counterboreDiameterField_, counterboreDepthField_,
                              countersinkDiameterField_, depthField_}) {
        field->setUnit(unit);
    }
}

void HolePanel::updateRows()
{
    const bool thread = threadMode_;
    const bool custom = chosenSize().isEmpty();
    const int type = typeRow_->currentIndex();
    auto showRow = [](QWidget* label, QWidget* widget, bool visible) {
        label->setVisible(visible);
        widget->setVisible(visible);
    };
    showRow(typeLabel_, typeRow_, !thread);
    showRow(fitLabel_, fitRow_, !thread && !custom);
    showRow(diameterLabel_, diameterField_, !thread && custom);
    showRow(counterboreDiameterLabel_, counterboreDiameterField_, !thread && custom && type == kCounterbore);
    showRow(counterboreDepthLabel_, counterboreDepthField_, !thread && custom && type == kCounterbore);
    showRow(countersinkDiameterLabel_, countersinkDiameterField_, !thread && custom && type == kCountersink);
    extentLabel_->setText(thread ? tr("Length") : tr("Extent"));
    depthLabel_->setText(thread ? tr("Length") : tr("Depth"));
    showRow(depthLabel_, depthField_, extentRow_->currentIndex() == (thread ? 1 : 0));
    showRow(threadLabel_, threadRow_, thread || (!custom && isChosen(fitRow_, kTapped)));
}

void HolePanel::fillSizes(bool resetToDefault)
{
    const QSignalBlocker blocker(sizeList_);
    const bool hadItem = sizeList_->currentIndex() >= 0;
    const QString remembered = hadItem ? sizeList_->currentData().toString() : QString();
    sizeList_->clear();
    sizeList_->addItem(threadMode_ ? tr("Auto (from the face)") : tr("Custom diameter"), QString(""));
    const bool inch = inchChosen();
    std::string previousGroup;
    bool first = true;
    for (const geometry::ThreadSize& row : geometry::threadTable()) {
        if ((row.family == "ISO metric") == inch) {
            continue;
        }
        const std::string group =
            row.family + (row.designation.find('x') != std::string::npos ? " fine" : "");
        if (first || group != previousGroup) {
            sizeList_->insertSeparator(sizeList_->count());
        }
        first = false;
        previousGroup = group;
        const QString designation = QString::fromStdString(row.designation);
        sizeList_->addItem(designation, designation);
    }
    const int matched = hadItem ? itemWithData(sizeList_, remembered) : -1;
    sizeList_->setCurrentIndex(matched);
    if ((matched < 0 || resetToDefault) && !threadMode_) {
        const std::optional<geometry::ThreadSize> standard = geometry::findThreadSize(inch ? "1/4-20" : "M6");
        const int index =
            standard ? itemWithData(sizeList_, QString::fromStdString(standard->designation)) : -1;
        sizeList_->setCurrentIndex(std::max(index, 0));
    }
    if (sizeList_->currentIndex() < 0) {
        sizeList_->setCurrentIndex(0);
    }
}

void HolePanel::choosePreferredStandard()
{
    const std::string preference = Preferences::load().holeStandard;
    bool inch = lengthUnit_ == units::Length::Inches || lengthUnit_ == units::Length::Feet;
    if (preference == "metric") {
        inch = false;
    } else if (preference == "inch") {
        inch = true;
    }
    standardRow_->setCurrentIndex(inch ? kInch : kMetric);
}

void HolePanel::chooseSize(const std::string& size)
{
    // A size the table knows under another spelling ("m6", "1/4-20") selects its row: the
    // edited feature keeps its size rather than turning into a custom diameter.
    const std::optional<geometry::ThreadSize> found = geometry::findThreadSize(size);
    if (found) {
        standardRow_->setCurrentIndex(found->family == "ISO metric" ? kMetric : kInch);
        fillSizes(false);
    }
    const QSignalBlocker blocker(sizeList_);
    const int index = itemWithData(sizeList_, QString::fromStdString(found ? found->designation : size));
    sizeList_->setCurrentIndex(std::max(index, 0));
}

QString HolePanel::chosenSize() const
{
    return sizeList_->currentData().toString();
}

bool HolePanel::inchChosen() const
{
    return isChosen(standardRow_, kInch);
}

}  // namespace cad::ui
