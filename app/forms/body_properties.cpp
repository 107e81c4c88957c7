// The body properties dialog: one selectable label per value, under the captions of a form layout.
#include "app/forms/body_properties.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/forms/window_forms.h"
#include "core/base/units.h"
#include "core/document/appearance.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/material.h"
#include "core/features/shape_info.h"

namespace cad::ui {
namespace {

/// Kilograms in one pound.
constexpr double kKilogramsPerPound = 0.45359237;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

/// Whether the body's material is its component's: no key of its own, inside a component that
/// has one.
bool materialFromComponent(const Document& document, const GeometryObject& body)
{
    if (!body.material().empty()) {
        return false;
    }
    const ComponentObject* component = document.componentOf(body);
    return component != nullptr && !component->material().empty();
}

}  // namespace

std::unique_ptr<QDialog> makeBodyPropertiesDialog(const Document& document, const std::string& name,
                                                  QWidget* parent)
{
    const auto* body = document.findAs<GeometryObject>(name);
    if (body == nullptr) {
        return nullptr;
    }
    const MassProperties mass = document.massProperties(*body);
    const geometry::BoundingBox box = geometry::boundingBox(body->shape().shape);
    const units::Length unit = document.lengthUnit();
    const Material* material = mass.material;

    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setObjectName("bodyProperties");
    dialog->setWindowTitle(
        formText("Properties: %1").arg(text(body->label().empty() ? body->name() : body->label())));
    auto* column = new QVBoxLayout(dialog.get());
    auto* rows = new QFormLayout();
    const auto addRow = [&](const char* caption, const char* objectName, const QString& value) {
        auto* label = new QLabel(value, dialog.get());
        label->setObjectName(objectName);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addRow(formText(caption), label);
    };
    const auto length = [unit](double millimeters) { return text(units::formatLength(millimeters, unit)); };

    QString materialText = formText("None (set one for the mass)");
    if (material != nullptr) {
        materialText = text(material->label);
        if (materialFromComponent(document, *body)) {
            materialText += formText(" (from its component)");
        }
    }
    addRow("Material", "propertyMaterial", materialText);
    if (material != nullptr) {
        addRow("Density", "propertyDensity",
               formText("%1 kg/m³").arg(text(units::formatFixed(material->density, 0))));
    }
    addRow("Volume", "propertyVolume", text(units::formatVolume(mass.volume, unit)));
    addRow("Surface area", "propertyArea", text(units::formatArea(mass.area, unit)));
    if (material != nullptr) {
        addRow("Mass", "propertyMass",
               formText("%1 kg  (%2 lb)")
                   .arg(text(units::formatFixed(mass.mass, 4)),
                        text(units::formatFixed(mass.mass / kKilogramsPerPound, 4))));
    }
    const gp_Pnt& center = mass.centerOfMass;
    addRow("Center of mass", "propertyCenter",
           QStringLiteral("%1, %2, %3").arg(length(center.X()), length(center.Y()), length(center.Z())));
    if (!box.empty) {
        addRow(
            "Size", "propertySize",
            QStringLiteral("%1 \u00D7 %2 \u00D7 %3")
                .arg(length(box.xmax - box.xmin), length(box.ymax - box.ymin), length(box.zmax - box.zmin)));
    }
    if (const std::optional<Appearance> look = document.appearanceOf(*body)) {
        addRow("Appearance", "propertyAppearance", text(look->label));
    }
    column->addLayout(rows);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

}  // namespace cad::ui
