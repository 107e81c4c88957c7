// The tool library dialog's two tables: tools and the selected tool's cutting presets shown in the
// display unit, typed values checked and stored in millimetres, and tools and presets added,
// copied and deleted.
#include <algorithm>
#include <array>
#include <optional>

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "app/cam_workspace/dialog_numbers.h"
#include "app/cam_workspace/tool_library_dialog.h"
#include "app/chrome/table_columns.h"

namespace cad::ui {
namespace {

/// Surface speed: feet per minute in one metre per minute.
constexpr double kFeetPerMetre = 3.28084;
constexpr int kToolTypeCount = 21;
constexpr std::array<cam::Coolant, 5> kCoolants{cam::Coolant::Off, cam::Coolant::Flood, cam::Coolant::Mist,
                                                cam::Coolant::Air, cam::Coolant::ThroughTool};

QString capitalised(std::string_view text)
{
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!out.isEmpty()) {
        out[0] = out[0].toUpper();
    }
    return out;
}

bool isImperial(units::Length unit)
{
    return unit == units::Length::Inches || unit == units::Length::Feet;
}

QTableWidgetItem* cell(const QString& text, bool editable = true)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable) {
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

QComboBox* choiceIn(QTableWidget* table, const QStringList& items, int currentIndex)
{
    auto* box = new QComboBox(table);
    box->addItems(items);
    box->setCurrentIndex(currentIndex);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

void setHeaders(QTableWidget* table, const QStringList& headers)
{
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
}

/// A typed length in the unit, stored in millimetres; none beyond the model's range.
std::optional<double> lengthFrom(double typed, units::Length unit)
{
    const double millimetres = typed * units::toMillimeters(unit);
    return units::withinModelRange(millimetres) ? std::optional<double>(millimetres) : std::nullopt;
}

}  // namespace

cam::Tool* ToolLibraryDialog::selectedTool()
{
    if (current_ < 0 || current_ >= static_cast<int>(libraries_.size())) {
        return nullptr;
    }
    std::vector<cam::Tool>& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
    const int row = toolTable_->currentRow();
    if (row < 0 || row >= static_cast<int>(tools.size())) {
        return nullptr;
    }
    return &tools[static_cast<std::size_t>(row)];
}

void ToolLibraryDialog::markUnsaved()
{
    unsaved_ = true;
    saveButton_->setEnabled(true);
}

int ToolLibraryDialog::nextToolNumber() const
{
    const cam::ToolLibrary* library = currentLibrary();
    int highest = 0;
    for (const cam::Tool& tool : library->tools) {
        highest = std::max(highest, tool.number);
    }
    return highest + 1;
}

void ToolLibraryDialog::fillTools()
{
    updating_ = true;
    const QString suffix = QString::fromLatin1(units::unitSuffix(unit_).data());
    setHeaders(toolTable_, {tr("T#"), tr("Description"), tr("Type"), tr("Diameter (%1)").arg(suffix),
                            tr("Corner (%1)").arg(suffix), tr("Flutes"), tr("Flute length (%1)").arg(suffix),
                            tr("Presets")});
    toolTable_->setRowCount(0);
    QStringList types;
    for (int code = 0; code < kToolTypeCount; ++code) {
        types << capitalised(cam::toolTypeName(static_cast<cam::ToolType>(code)));
    }
    const double size = units::toMillimeters(unit_);
    if (const cam::ToolLibrary* library = currentLibrary()) {
        toolTable_->setRowCount(static_cast<int>(library->tools.size()));
        for (int row = 0; row < toolTable_->rowCount(); ++row) {
            const cam::Tool& tool = library->tools[static_cast<std::size_t>(row)];
            toolTable_->setItem(row, 0, cell(QString::number(tool.number)));
            toolTable_->setItem(row, 1, cell(QString::fromStdString(tool.description)));
            toolTable_->setItem(row, 2, cell(QString(), false));
            QComboBox* type = choiceIn(toolTable_, types, static_cast<int>(tool.type));
            connect(type, &QComboBox::currentIndexChanged, this, [this, row](int index) {
                if (updating_ || currentLibrary() == nullptr || index < 0) return;
                auto& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
                if (row < static_cast<int>(tools.size())) {
                    tools[static_cast<std::size_t>(row)].type = static_cast<cam::ToolType>(index);
                    markUnsaved();
                }
            });
            toolTable_->setCellWidget(row, 2, type);
            toolTable_->setItem(row, 3, cell(trimmedNumber(tool.diameter / size, 4)));
            toolTable_->setItem(row, 4, cell(trimmedNumber(tool.cornerRadius / size, 4)));
            toolTable_->setItem(row, 5, cell(QString::number(tool.flutes)));
            toolTable_->setItem(row, 6, cell(trimmedNumber(tool.fluteLength / size, 4)));
            toolTable_->setItem(row, 7, cell(QString::number(tool.presets.size()), false));
        }
    }
    fitTableColumns(*toolTable_, 1);
    updating_ = false;
    if (toolTable_->rowCount() > 0 && toolTable_->selectionModel()->selectedRows().isEmpty()) {
        toolTable_->selectRow(0);
    }
    fillPresets();
}

void ToolLibraryDialog::fillPresets()
{
    if (updating_) {
        return;
    }
    updating_ = true;
    const QString suffix = QString::fromLatin1(units::unitSuffix(unit_).data());
    const bool imperial = isImperial(unit_);
    setHeaders(
        presetTable_,
        {tr("Name"), tr("Material"), tr("RPM"), imperial ? tr("Surface (ft/min)") : tr("Surface (m/min)"),
         tr("Chip load (%1)").arg(suffix), tr("Feed (%1/min)").arg(suffix), tr("Plunge (%1/min)").arg(suffix),
         tr("Stepover (%1)").arg(suffix), tr("Stepdown (%1)").arg(suffix), tr("Coolant")});
    presetTable_->setRowCount(0);
    QStringList coolants;
    for (const cam::Coolant coolant : kCoolants) {
        coolants << capitalised(cam::coolantName(coolant));
    }
    const double size = units::toMillimeters(unit_);
    if (const cam::Tool* tool = selectedTool()) {
        presetTable_->setRowCount(static_cast<int>(tool->presets.size()));
        for (int row = 0; row < presetTable_->rowCount(); ++row) {
            const cam::ToolPreset& preset = tool->presets[static_cast<std::size_t>(row)];
            presetTable_->setItem(row, 0, cell(QString::fromStdString(preset.name)));
            presetTable_->setItem(row, 1, cell(QString::fromStdString(preset.material)));
            presetTable_->setItem(row, 2, cell(trimmedNumber(preset.rpm, 0)));
            presetTable_->setItem(
                row, 3, cell(trimmedNumber(preset.surfaceSpeed * (imperial ? kFeetPerMetre : 1.0), 1)));
            presetTable_->setItem(row, 4, cell(trimmedNumber(preset.chipLoad / size, 5)));
            presetTable_->setItem(row, 5, cell(trimmedNumber(preset.feed / size, 2)));
            presetTable_->setItem(row, 6, cell(trimmedNumber(preset.plungeFeed / size, 2)));
            presetTable_->setItem(row, 7, cell(trimmedNumber(preset.stepover / size, 4)));
            presetTable_->setItem(row, 8, cell(trimmedNumber(preset.stepdown / size, 4)));
            presetTable_->setItem(row, 9, cell(QString(), false));
            const auto position = std::find(kCoolants.begin(), kCoolants.end(), preset.coolant);
            QComboBox* coolant =
                choiceIn(presetTable_, coolants,
                         position == kCoolants.end() ? 0 : static_cast<int>(position - kCoolants.begin()));
            connect(coolant, &QComboBox::currentIndexChanged, this, [this, row](int index) {
                cam::Tool* selected = selectedTool();
                if (updating_ || selected == nullptr || index < 0 ||
                    index >= static_cast<int>(kCoolants.size()) ||
                    row >= static_cast<int>(selected->presets.size())) {
                    return;
                }
                selected->presets[static_cast<std::size_t>(row)].coolant =
                    kCoolants[static_cast<std::size_t>(index)];
                markUnsaved();
            });
            presetTable_->setCellWidget(row, 9, coolant);
        }
    }
    fitTableColumns(*presetTable_, 0);
    updating_ = false;
}

void ToolLibraryDialog::toolEdited(int row, int column)
{
    if (updating_ || currentLibrary() == nullptr) {
        return;
    }
    auto& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
    if (row < 0 || row >= static_cast<int>(tools.size())) {
        return;
    }
    cam::Tool& tool = tools[static_cast<std::size_t>(row)];
    const QString text = toolTable_->item(row, column) != nullptr
                             ? toolTable_->item(row, column)->text().trimmed()
                             : QString();
    bool accepted = true;
    if (column == 0 || column == 5) {
        const std::optional<int> whole = readCellWholeNumber(text);
        accepted = whole.has_value() && *whole >= 1;
        if (accepted) (column == 0 ? tool.number : tool.flutes) = *whole;
    } else if (column == 1) {
        tool.description = text.toStdString();
    } else if (column == 3 || column == 4 || column == 6) {
        const std::optional<double> typed = readCellNumber(text);
        const std::optional<double> length = typed ? lengthFrom(*typed, unit_) : std::nullopt;
        accepted = length.has_value() && (column == 3 ? *length > 0.0 : *length >= 0.0);
        if (accepted)
            (column == 3 ? tool.diameter : column == 4 ? tool.cornerRadius : tool.fluteLength) = *length;
    } else {
        return;
    }
    if (!accepted) {
        showMessage(tr("'%1' isn't a valid value there.").arg(text), true);
        // The table is filled again once its editor has closed: not from inside the editor's commit.
        QMetaObject::invokeMethod(
            this, [this, row] { refillSelecting(row); }, Qt::QueuedConnection);
        return;
    }
    showMessage(QString(), false);
    markUnsaved();
}

void ToolLibraryDialog::presetEdited(int row, int column)
{
    cam::Tool* tool = updating_ ? nullptr : selectedTool();
    if (tool == nullptr || row < 0 || row >= static_cast<int>(tool->presets.size())) {
        return;
    }
    cam::ToolPreset& preset = tool->presets[static_cast<std::size_t>(row)];
    const QString text = presetTable_->item(row, column) != nullptr
                             ? presetTable_->item(row, column)->text().trimmed()
                             : QString();
    if (column == 0 || column == 1) {
        (column == 0 ? preset.name : preset.material) = text.toStdString();
    } else if (column >= 2 && column <= 8) {
        // An empty number cell means 0; a value is refused only when it does not read or is negative.
        const std::optional<double> typed =
            text.isEmpty() ? std::optional<double>(0.0) : readCellNumber(text);
        std::optional<double> value;
        if (typed && *typed >= 0.0) {
            if (column == 2)
                value = *typed;
            else if (column == 3)
                value = isImperial(unit_) ? *typed / kFeetPerMetre : *typed;
            else
                value = lengthFrom(*typed, unit_);
        }
        if (!value) {
            showMessage(tr("'%1' isn't a valid value there.").arg(text), true);
            QMetaObject::invokeMethod(
                this, [this] { fillPresets(); }, Qt::QueuedConnection);
            return;
        }
        double* fields[] = {&preset.rpm,        &preset.surfaceSpeed, &preset.chipLoad, &preset.feed,
                            &preset.plungeFeed, &preset.stepover,     &preset.stepdown};
        *fields[column - 2] = *value;
    } else {
        return;
    }
    showMessage(QString(), false);
    markUnsaved();
}

void ToolLibraryDialog::refillSelecting(int row)
{
    fillTools();
    if (row >= 0 && row < toolTable_->rowCount()) {
        toolTable_->selectRow(row);
    }
}

void ToolLibraryDialog::addTool()
{
    if (currentLibrary() == nullptr) {
        return;
    }
    auto& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
    const int number = nextToolNumber();
    cam::Tool tool;
    tool.id = "tool-" + std::to_string(number) + "-" + std::to_string(tools.size());
    tool.type = cam::ToolType::FlatEndMill;
    tool.description = tr("New end mill").toStdString();
    tool.unit = "mm";
    tool.diameter = 6.35;
    tool.flutes = 3;
    tool.fluteLength = 19.05;
    tool.number = tool.lengthOffset = tool.diameterOffset = number;
    cam::ToolPreset preset;
    preset.name = "Default";
    tool.presets.push_back(preset);
    tools.push_back(std::move(tool));
    markUnsaved();
    refillSelecting(static_cast<int>(tools.size()) - 1);
}

void ToolLibraryDialog::copyTool()
{
    const cam::Tool* source = selectedTool();
    if (source == nullptr) {
        return;
    }
    const int number = nextToolNumber();
    cam::Tool copy = *source;
    copy.id += "-copy" + std::to_string(number);
    copy.description += tr(" (copy)").toStdString();
    copy.number = copy.lengthOffset = copy.diameterOffset = number;
    auto& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
    tools.push_back(std::move(copy));
    markUnsaved();
    refillSelecting(static_cast<int>(tools.size()) - 1);
}

void ToolLibraryDialog::deleteTool()
{
    if (selectedTool() == nullptr) {
        return;
    }
    auto& tools = libraries_[static_cast<std::size_t>(current_)].second.tools;
    const int row = toolTable_->currentRow();
    tools.erase(tools.begin() + row);
    markUnsaved();
    refillSelecting(std::min(row, static_cast<int>(tools.size()) - 1));
}

void ToolLibraryDialog::addPreset()
{
    cam::Tool* tool = selectedTool();
    if (tool == nullptr) {
        return;
    }
    cam::ToolPreset preset = tool->presets.empty() ? cam::ToolPreset{} : tool->presets.back();
    preset.name = tr("Preset %1").arg(tool->presets.size() + 1).toStdString();
    tool->presets.push_back(std::move(preset));
    markUnsaved();
    refillSelecting(toolTable_->currentRow());
}

void ToolLibraryDialog::deletePreset()
{
    cam::Tool* tool = selectedTool();
    const int row = presetTable_->currentRow();
    if (tool == nullptr || row < 0 || row >= static_cast<int>(tool->presets.size())) {
        return;
    }
    tool->presets.erase(tool->presets.begin() + row);
    markUnsaved();
    refillSelecting(toolTable_->currentRow());
}

}  // namespace cad::ui
