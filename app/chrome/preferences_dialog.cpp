// The Preferences dialog's widgets, how they are filled from the stored record and read back.
#include "app/chrome/preferences_dialog.h"

#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "app/chrome/length_edit.h"
#include "core/document/material.h"

namespace cad::ui {
namespace {

constexpr int kDialogWidth = 440;
constexpr int kFormSpacing = 14;
constexpr int kMaterialRows = 20;

QString viewText(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// A section: its title, then a form layout for its rows.
QFormLayout* addSection(QVBoxLayout* column, const QString& title)
{
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("panelTitle"));
    column->addWidget(label);
    auto* form = new QFormLayout();
    form->setHorizontalSpacing(kFormSpacing);
    column->addLayout(form);
    return form;
}

/// Selects the item carrying `data`, else the first.
void selectData(QComboBox* box, const QVariant& data)
{
    box->setCurrentIndex(std::max(0, box->findData(data)));
}

QCheckBox* addFlag(QFormLayout* form, const QString& label, bool checked, const QString& tip = {})
{
    auto* box = new QCheckBox(label);
    box->setChecked(checked);
    box->setToolTip(tip);
    form->addRow(QString(), box);
    return box;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("Preferences"));
    const Preferences loaded = Preferences::load();
    auto* column = new QVBoxLayout(this);

    QFormLayout* documents = addSection(column, tr("NEW DOCUMENTS"));
    unit_ = new QComboBox();
    unit_->setObjectName(QStringLiteral("prefUnit"));
    for (int unit = 0; unit <= static_cast<int>(units::Length::Feet); ++unit) {
        unit_->addItem(viewText(units::unitName(static_cast<units::Length>(unit))), unit);
    }
    selectData(unit_, static_cast<int>(loaded.unit));
    documents->addRow(tr("Units"), unit_);
    material_ = new QComboBox();
    material_->setObjectName(QStringLiteral("prefMaterial"));
    material_->setMaxVisibleItems(kMaterialRows);
    material_->setToolTip(tr(
        "What bodies are made of until you give them a material: their mass, look and sheet metal K-factor"));
    material_->addItem(tr("None"), QString());
    std::string group;
    for (const Material& material : materialCatalogue()) {
        if (material.group != group) {
            material_->insertSeparator(material_->count());
            group = material.group;
        }
        material_->addItem(viewText(material.label), viewText(material.key));
    }
    selectData(material_, viewText(loaded.material));
    documents->addRow(tr("Physical material"), material_);

    QFormLayout* holes = addSection(column, tr("HOLES AND THREADS"));
    holeStandard_ = new QComboBox();
    holeStandard_->setObjectName(QStringLiteral("prefHoleStandard"));
    holeStandard_->addItem(tr("The document's units"), QStringLiteral("document"));
    holeStandard_->addItem(tr("Metric"), QStringLiteral("metric"));
    holeStandard_->addItem(tr("Inch"), QStringLiteral("inch"));
    selectData(holeStandard_, viewText(loaded.holeStandard));
    holes->addRow(tr("Sizes to start on"), holeStandard_);

    QFormLayout* sheet = addSection(column, tr("SHEET METAL"));
    thickness_ = new LengthEdit();
    thickness_->setObjectName(QStringLiteral("prefSheetThickness"));
    bendRadius_ = new LengthEdit();
    bendRadius_->setObjectName(QStringLiteral("prefSheetBendRadius"));
    bendRadius_->setToolTip(tr("Inside bend radius; 0 for the thickness"));
    for (auto [field, value] :
         {std::pair{thickness_, loaded.sheetThickness}, {bendRadius_, loaded.sheetBendRadius}}) {
        field->setKind(LengthEdit::Length);
        field->setUnit(loaded.unit);
        showLength(field, value);
    }
    sheet->addRow(tr("Thickness"), thickness_);
    sheet->addRow(tr("Bend radius"), bendRadius_);

    QFormLayout* mouse = addSection(column, tr("3D MOUSE"));
    speed_ = new QDoubleSpinBox();
    speed_->setObjectName(QStringLiteral("prefSpaceSpeed"));
    // Numbers read the same in every locale.
    speed_->setLocale(QLocale::c());
    speed_->setRange(0.1, 5.0);
    speed_->setSingleStep(0.1);
    speed_->setDecimals(1);
    speed_->setSuffix(QStringLiteral(" x"));
    speed_->setValue(loaded.spaceSpeed);
    mouse->addRow(tr("Speed"), speed_);
    invertPan_ = addFlag(mouse, tr("Reverse panning"), loaded.spaceInvertPan);
    invertZoom_ = addFlag(mouse, tr("Reverse zooming"), loaded.spaceInvertZoom);
    invertTurn_ = addFlag(mouse, tr("Reverse turning"), loaded.spaceInvertTurn);
    levelHorizon_ =
        addFlag(mouse, tr("Keep the horizon level"), loaded.spaceLevelHorizon,
                tr("Twisting the cap turns the model about its vertical axis rather than the screen's"));
    dominant_ = addFlag(mouse, tr("One motion at a time"), loaded.spaceDominant,
                        tr("Only the strongest push or turn counts, so panning doesn't also tilt the model"));

    column->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        preferences().save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(unit_, &QComboBox::currentIndexChanged, this, &PreferencesDialog::unitChosen);
    resize(kDialogWidth, sizeHint().height());
}

void PreferencesDialog::unitChosen()
{
    const auto unit = static_cast<units::Length>(unit_->currentData().toInt());
    for (LengthEdit* field : {thickness_, bendRadius_}) {
        const std::optional<double> value = lengthOf(field);
        field->setUnit(unit);
        if (value) {
            showLength(field, *value);
        }
    }
}

void PreferencesDialog::showLength(LengthEdit* field, double millimeters)
{
    field->setValue(millimeters);
    std::erase_if(shown_, [field](const ShownLength& shown) { return shown.field == field; });
    shown_.push_back(ShownLength{field, field->text(), millimeters});
}

std::optional<double> PreferencesDialog::lengthOf(const LengthEdit* field) const
{
    for (const ShownLength& shown : shown_) {
        if (shown.field == field && shown.text == field->text()) {
            return shown.millimeters;
        }
    }
    return field->value();
}

Preferences PreferencesDialog::preferences() const
{
    Preferences preferences;
    preferences.unit = static_cast<units::Length>(unit_->currentData().toInt());
    preferences.material = material_->currentData().toString().toStdString();
    preferences.holeStandard = holeStandard_->currentData().toString().toStdString();
    const std::optional<double> thickness = lengthOf(thickness_);
    preferences.sheetThickness = thickness && *thickness > 0.0 ? *thickness : 1.5;
    const std::optional<double> radius = lengthOf(bendRadius_);
    preferences.sheetBendRadius = radius && *radius > 0.0 ? *radius : 0.0;
    preferences.spaceSpeed = speed_->value();
    preferences.spaceInvertPan = invertPan_->isChecked();
    preferences.spaceInvertZoom = invertZoom_->isChecked();
    preferences.spaceInvertTurn = invertTurn_->isChecked();
    preferences.spaceLevelHorizon = levelHorizon_->isChecked();
    preferences.spaceDominant = dominant_->isChecked();
    return preferences;
}

}  // namespace cad::ui
