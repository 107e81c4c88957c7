// The machine dialog.
#include "app/cam_workspace/machine_dialog.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/cam_workspace/dialog_numbers.h"
#include "app/chrome/table_columns.h"
#include "app/panels/panel_parts.h"
#include "core/cam/post.h"

namespace cad::ui {
namespace {

QPushButton* machineButton(const QString& text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    return button;
}

QTableWidgetItem* machineCell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

/// The coolant codes the form shows, with their boxes' order.
constexpr std::array<cam::Coolant, 3> kShownCoolants{cam::Coolant::Flood, cam::Coolant::Mist,
                                                     cam::Coolant::Air};

bool holds(const std::vector<cam::Coolant>& coolants, cam::Coolant code)
{
    return std::find(coolants.begin(), coolants.end(), code) != coolants.end();
}

}  // namespace

QString machineIdFromName(const QString& name)
{
    QString id = name.toLower();
    for (QChar& c : id) {
        if (!c.isLetterOrNumber()) {
            c = QLatin1Char('-');
        }
    }
    return id;
}

MachineDialog::MachineDialog(units::Length unit, QWidget* parent) : QDialog(parent), unit_(unit)
{
    setObjectName(QStringLiteral("machineDialog"));
    setWindowTitle(tr("Machines"));
    resize(960, 640);
    auto* row = new QHBoxLayout(this);

    auto* left = new QVBoxLayout();
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("machineList"));
    list_->setMinimumWidth(240);
    left->addWidget(list_, 1);
    QPushButton* newButton = machineButton(tr("New from This..."), "secondaryButton", this);
    left->addWidget(newButton);
    row->addLayout(left, 0);

    auto* right = new QVBoxLayout();
    auto* form = new QFormLayout();
    idLabel_ = new QLabel(this);
    idLabel_->setObjectName(QStringLiteral("machineId"));
    idLabel_->setTextFormat(Qt::PlainText);
    form->addRow(makeFieldLabel(tr("ID"), this), idLabel_);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("machineName"));
    form->addRow(makeFieldLabel(tr("Name"), this), name_);
    post_ = new QComboBox(this);
    post_->setObjectName(QStringLiteral("machinePost"));
    for (const cam::Post& post : cam::postLibrary()) {
        post_->addItem(QString::fromStdString(post.name), QString::fromStdString(post.id));
    }
    knownPosts_ = post_->count();
    form->addRow(makeFieldLabel(tr("Post"), this), post_);
    programUnit_ = new QComboBox(this);
    programUnit_->setObjectName(QStringLiteral("programUnit"));
    programUnit_->addItem(tr("Inches (G20)"), QStringLiteral("in"));
    programUnit_->addItem(tr("Millimeters (G21)"), QStringLiteral("mm"));
    form->addRow(makeFieldLabel(tr("Program in"), this), programUnit_);
    toolChanger_ = new QSpinBox(this);
    toolChanger_->setObjectName(QStringLiteral("toolChanger"));
    toolChanger_->setRange(0, 200);
    toolChanger_->setSpecialValueText(tr("Changed by hand"));
    form->addRow(makeFieldLabel(tr("Tool changer"), this), toolChanger_);
    rangeChange_ = new QCheckBox(tr("The program stops to change the range (belts, gears)"), this);
    rangeChange_->setObjectName(QStringLiteral("rangeChange"));
    form->addRow(makeFieldLabel(tr("Spindle"), this), rangeChange_);
    auto* coolants = new QWidget(this);
    auto* coolantRow = new QHBoxLayout(coolants);
    coolantRow->setContentsMargins(0, 0, 0, 0);
    flood_ = new QCheckBox(tr("Flood"), coolants);
    mist_ = new QCheckBox(tr("Mist"), coolants);
    air_ = new QCheckBox(tr("Air"), coolants);
    coolantRow->addWidget(flood_);
    coolantRow->addWidget(mist_);
    coolantRow->addWidget(air_);
    coolantRow->addStretch(1);
    form->addRow(makeFieldLabel(tr("Coolant"), this), coolants);
    right->addLayout(form);

    auto* axesTitle = new QLabel(tr("Axes"), this);
    axesTitle->setObjectName(QStringLiteral("panelSubtitle"));
    right->addWidget(axesTitle);
    axisTable_ = new QTableWidget(0, 6, this);
    axisTable_->setObjectName(QStringLiteral("axisTable"));
    axisTable_->verticalHeader()->hide();
    axisTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    axisTable_->horizontalHeader()->setStretchLastSection(true);
    axisTable_->setMinimumHeight(150);
    right->addWidget(axisTable_, 3);
    auto* rangesTitle = new QLabel(tr("Spindle ranges"), this);
    rangesTitle->setObjectName(QStringLiteral("panelSubtitle"));
    right->addWidget(rangesTitle);
    rangeTable_ = new QTableWidget(0, 3, this);
    rangeTable_->setObjectName(QStringLiteral("rangeTable"));
    rangeTable_->setHorizontalHeaderLabels({tr("Name"), tr("Min rpm"), tr("Max rpm")});
    rangeTable_->verticalHeader()->hide();
    rangeTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    rangeTable_->setMinimumHeight(100);
    right->addWidget(rangeTable_, 2);
    auto* rangeButtons = new QHBoxLayout();
    QPushButton* addRangeButton = machineButton(tr("Add Range"), "secondaryButton", this);
    QPushButton* removeRangeButton = machineButton(tr("Remove Range"), "secondaryButton", this);
    rangeButtons->addWidget(addRangeButton);
    rangeButtons->addWidget(removeRangeButton);
    rangeButtons->addStretch(1);
    right->addLayout(rangeButtons);
    message_ = makeMessageLabel(this);
    message_->hide();
    right->addWidget(message_);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    QPushButton* closeButton = machineButton(tr("Close"), "secondaryButton", this);
    QPushButton* saveButton = machineButton(tr("Save"), "primaryButton", this);
    bottom->addWidget(closeButton);
    bottom->addWidget(saveButton);
    right->addLayout(bottom);
    row->addLayout(right, 1);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int current) {
        if (updating_) return;
        current_ = current;
        showMachine();
    });
    connect(newButton, &QPushButton::clicked, this, [this] { newFromThis(); });
    connect(addRangeButton, &QPushButton::clicked, this, [this] { addRange(); });
    connect(removeRangeButton, &QPushButton::clicked, this, [this] {
        if (rangeTable_->currentRow() >= 0) rangeTable_->removeRow(rangeTable_->currentRow());
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);

    reload();
}

MachineDialog::~MachineDialog() = default;

const cam::Machine* MachineDialog::currentMachine() const
{
    return current_ >= 0 && current_ < static_cast<int>(machines_.size())
               ? &machines_[static_cast<std::size_t>(current_)]
               : nullptr;
}

void MachineDialog::showMessage(const QString& text, bool error)
{
    showPanelMessage(message_, text, error);
    message_->setVisible(!text.isEmpty());
}

void MachineDialog::reload()
{
    const std::string remembered = currentMachine() != nullptr ? currentMachine()->id : std::string();
    machines_ = cam::machineLibrary();
    const std::vector<cam::Machine> builtIn = cam::builtInMachines();
    updating_ = true;
    list_->clear();
    for (const cam::Machine& machine : machines_) {
        QString text = QString::fromStdString(machine.name);
        if (cam::findMachine(builtIn, machine.id) == nullptr) {
            text += tr("  (yours)");
        }
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, QString::fromStdString(machine.id));
    }
    current_ = machines_.empty() ? -1 : 0;
    if (!remembered.empty()) {
        for (std::size_t i = 0; i < machines_.size(); ++i) {
            if (machines_[i].id == remembered) current_ = static_cast<int>(i);
        }
    }
    list_->setCurrentRow(current_);
    updating_ = false;
    showMachine();
}

void MachineDialog::showMachine()
{
    showMessage(QString(), false);
    const cam::Machine* machine = currentMachine();
    if (machine == nullptr) {
        return;
    }
    updating_ = true;
    const bool builtIn = cam::findMachine(cam::builtInMachines(), machine->id) != nullptr;
    idLabel_->setText(QString::fromStdString(machine->id) +
                      (builtIn ? tr("  (shipped: saving keeps your version)") : QString()));
    name_->setText(QString::fromStdString(machine->name));
    // A post the library lacks is shown by its id and kept as it is, never replaced by another.
    while (post_->count() > knownPosts_) {
        post_->removeItem(post_->count() - 1);
    }
    const QString postId = QString::fromStdString(machine->post);
    int post = post_->findData(postId);
    if (post < 0) {
        post_->addItem(tr("%1 (not in the post library)").arg(postId), postId);
        post = post_->count() - 1;
    }
    post_->setCurrentIndex(post);
    programUnit_->setCurrentIndex(machine->programUnit == "in" ? 0 : 1);
    // A file may hold more pockets than the box offers: the box grows to show them unchanged.
    toolChanger_->setMaximum(std::max(200, static_cast<int>(machine->toolPockets)));
    toolChanger_->setValue(machine->toolPockets);
    rangeChange_->setChecked(machine->manualRangeChange);
    flood_->setChecked(holds(machine->coolants, cam::Coolant::Flood));
    mist_->setChecked(holds(machine->coolants, cam::Coolant::Mist));
    air_->setChecked(holds(machine->coolants, cam::Coolant::Air));

    const QString suffix = QString::fromLatin1(units::unitSuffix(unit_).data());
    axisTable_->setHorizontalHeaderLabels(
        {tr("Axis"), tr("Min (%1 / \u00b0)").arg(suffix), tr("Max (%1 / \u00b0)").arg(suffix),
         tr("Max feed (%1/min)").arg(suffix), tr("Rapid (%1/min)").arg(suffix), tr("Rotary")});
    axisTable_->setRowCount(static_cast<int>(machine->axes.size()));
    for (int row = 0; row < axisTable_->rowCount(); ++row) {
        const cam::MachineAxis& axis = machine->axes[static_cast<std::size_t>(row)];
        const double s = axis.rotary ? 1.0 : units::toMillimeters(unit_);
        axisTable_->setItem(row, 0, machineCell(QString(QLatin1Char(axis.letter)), false));
        axisTable_->setItem(row, 1, machineCell(trimmedNumber(axis.min / s, 4), true));
        axisTable_->setItem(row, 2, machineCell(trimmedNumber(axis.max / s, 4), true));
        axisTable_->setItem(row, 3, machineCell(trimmedNumber(axis.maxFeed / s, 1), true));
        axisTable_->setItem(row, 4, machineCell(trimmedNumber(axis.rapid / s, 1), true));
        const QString rotary = axis.rotary ? (axis.continuous ? tr("continuous") : tr("yes")) : QString();
        axisTable_->setItem(row, 5, machineCell(rotary, false));
    }
    fitTableColumns(*axisTable_, 5);
    rangeTable_->setRowCount(static_cast<int>(machine->spindleRanges.size()));
    for (int row = 0; row < rangeTable_->rowCount(); ++row) {
        const cam::SpindleRange& range = machine->spindleRanges[static_cast<std::size_t>(row)];
        rangeTable_->setItem(row, 0, machineCell(QString::fromStdString(range.name), true));
        rangeTable_->setItem(row, 1, machineCell(trimmedNumber(range.minRpm, 0), true));
        rangeTable_->setItem(row, 2, machineCell(trimmedNumber(range.maxRpm, 0), true));
    }
    updating_ = false;
}

bool MachineDialog::readForm(cam::Machine& machine, QString& error) const
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error = tr("Give the machine a name.");
        return false;
    }
    machine.name = name.toStdString();
    machine.post = post_->currentData().toString().toStdString();
    // The box shows "in" as inches and anything else as millimetres, as programs are written; a
    // unit text it cannot show stays as it was while the box keeps its meaning.
    const std::string unit = programUnit_->currentData().toString().toStdString();
    if ((unit == "in") != (machine.programUnit == "in")) {
        machine.programUnit = unit;
    }
    machine.toolPockets = toolChanger_->value();
    machine.manualRangeChange = rangeChange_->isChecked();
    // Codes without a box (through-tool coolant) are kept in their places; the boxes decide the rest.
    const std::array<bool, 3> ticked{flood_->isChecked(), mist_->isChecked(), air_->isChecked()};
    std::vector<cam::Coolant> coolants;
    for (const cam::Coolant code : machine.coolants) {
        const auto shown = std::find(kShownCoolants.begin(), kShownCoolants.end(), code);
        const bool keep = shown == kShownCoolants.end()
                              ? true
                              : ticked[static_cast<std::size_t>(shown - kShownCoolants.begin())];
        if (keep && !holds(coolants, code)) coolants.push_back(code);
    }
    for (std::size_t i = 0; i < kShownCoolants.size(); ++i) {
        if (ticked[i] && !holds(coolants, kShownCoolants[i])) coolants.push_back(kShownCoolants[i]);
    }
    machine.coolants = std::move(coolants);

    const int axes = std::min(axisTable_->rowCount(), static_cast<int>(machine.axes.size()));
    for (int row = 0; row < axes; ++row) {
        cam::MachineAxis& axis = machine.axes[static_cast<std::size_t>(row)];
        const QString letter(QLatin1Char(axis.letter));
        std::array<std::optional<double>, 4> values;
        for (int column = 1; column <= 4; ++column) {
            const QTableWidgetItem* item = axisTable_->item(row, column);
            values[static_cast<std::size_t>(column - 1)] =
                readCellNumber(item != nullptr ? item->text() : QString());
        }
        if (std::any_of(values.begin(), values.end(), [](const auto& value) { return !value.has_value(); })) {
            error = tr("Axis %1: every value must be a number.").arg(letter);
            return false;
        }
        const double s = axis.rotary ? 1.0 : units::toMillimeters(unit_);
        const double min = *values[0] * s;
        const double max = *values[1] * s;
        if (min > max || *values[2] <= 0.0 || *values[3] <= 0.0) {
            error = tr("Axis %1: max must be above min, and feeds above zero.").arg(letter);
            return false;
        }
        axis.min = min;
        axis.max = max;
        axis.maxFeed = *values[2] * s;
        axis.rapid = *values[3] * s;
    }

    machine.spindleRanges.clear();
    for (int row = 0; row < rangeTable_->rowCount(); ++row) {
        const auto textOf = [&](int column) {
            const QTableWidgetItem* item = rangeTable_->item(row, column);
            return item != nullptr ? item->text() : QString();
        };
        const std::optional<double> min = readCellNumber(textOf(1));
        const std::optional<double> max = readCellNumber(textOf(2));
        if (!min || !max || *min <= 0.0 || !(*min < *max)) {
            error = tr("Spindle range %1: give min and max rpm, max above min.").arg(row + 1);
            return false;
        }
        machine.spindleRanges.push_back({textOf(0).toStdString(), *min, *max});
    }
    if (machine.spindleRanges.empty()) {
        error = tr("Give the spindle at least one range.");
        return false;
    }
    return true;
}

void MachineDialog::save()
{
    const cam::Machine* current = currentMachine();
    if (current == nullptr) {
        return;
    }
    cam::Machine machine = *current;
    QString error;
    if (!readForm(machine, error)) {
        showMessage(error, true);
        return;
    }
    if (const Result<void> saved = cam::saveMachine(machine, cam::machineLibraryFolder()); !saved.ok()) {
        showMessage(QString::fromStdString(saved.error()), true);
        return;
    }
    const bool knownPost = post_->currentIndex() >= 0 && post_->currentIndex() < knownPosts_;
    reload();
    selectMachine(QString::fromStdString(machine.id));
    QString message = tr("Saved %1. Setups using it keep their copy until the machine is picked again.")
                          .arg(QString::fromStdString(machine.name));
    if (!knownPost) {
        message += tr(" Its post '%1' isn't in the post library: its programs can't be posted until a post "
                      "of that id is added.")
                       .arg(QString::fromStdString(machine.post));
    }
    showMessage(message, false);
    emit machinesChanged();
}

void MachineDialog::newFromThis()
{
    const cam::Machine* current = currentMachine();
    if (current == nullptr) {
        return;
    }
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("New Machine"), tr("Name"), QLineEdit::Normal,
                                               QString::fromStdString(current->name) + tr(" (mine)"), &ok)
                             .trimmed();
    if (!ok || name.isEmpty()) {
        return;
    }
    createMachine(machineIdFromName(name), name);
}

void MachineDialog::createMachine(const QString& id, const QString& name)
{
    const cam::Machine* current = currentMachine();
    if (current == nullptr || id.isEmpty()) {
        return;
    }
    if (cam::findMachine(machines_, id.toStdString()) != nullptr) {
        showMessage(tr("There's already a machine '%1'.").arg(id), true);
        return;
    }
    cam::Machine machine = *current;
    QString error;
    if (!readForm(machine, error)) {
        showMessage(error, true);
        return;
    }
    machine.id = id.toStdString();
    machine.name = name.toStdString();
    if (const Result<void> saved = cam::saveMachine(machine, cam::machineLibraryFolder()); !saved.ok()) {
        showMessage(QString::fromStdString(saved.error()), true);
        return;
    }
    reload();
    selectMachine(id);
    emit machinesChanged();
}

void MachineDialog::addRange()
{
    const int row = rangeTable_->rowCount();
    rangeTable_->insertRow(row);
    rangeTable_->setItem(row, 0, machineCell(tr("range %1").arg(row + 1), true));
    rangeTable_->setItem(row, 1, machineCell(QStringLiteral("100"), true));
    rangeTable_->setItem(row, 2, machineCell(QStringLiteral("10000"), true));
}

bool MachineDialog::selectMachine(const QString& id)
{
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() == id) {
            list_->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

}  // namespace cad::ui
