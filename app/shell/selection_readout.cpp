// The selection readout's texts.
#include "app/shell/selection_readout.h"

#include <string>

#include <QCoreApplication>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "app/panels/describe_pick.h"
#include "core/base/kernel_error.h"
#include "core/base/units.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/measurement.h"
#include "core/features/shape_info.h"

namespace cad::ui {
namespace {

const QString kJoin = QStringLiteral("   \u00b7   ");

QString length(double millimetres, units::Length unit)
{
    return QString::fromStdString(units::formatLength(millimetres, unit));
}

}  // namespace

std::optional<QString> browserReadout(const Document& document, const std::vector<ObjectId>& ids)
{
    if (ids.empty()) {
        return QString();
    }
    if (ids.size() >= 2) {
        return QCoreApplication::translate("cad::ui::MainWindow", "%1 items selected")
            .arg(static_cast<qsizetype>(ids.size()));
    }
    const DocumentObject* object = document.findById(ids.front());
    if (object == nullptr) {
        return std::nullopt;
    }
    const QString name = QString::fromStdString(object->displayName());
    const auto* body = dynamic_cast<const GeometryObject*>(object);
    if (body == nullptr) {
        return name;
    }
    // The volume alone is integrated: the readout shows no area.
    const TopoDS_Shape& shape = body->shape().shape;
    double volume = 0.0;
    if (!shape.IsNull()) {
        geometry::withKernelGuard(
            [&] {
                GProp_GProps properties;
                BRepGProp::VolumeProperties(shape, properties, Standard_False, Standard_False,
                                            Standard_False);
                volume = properties.Mass();
            },
            [](const std::string&) {});
    }
    return QStringLiteral("%1%2%3%4%5 faces  %6 edges  %7 vertices")
        .arg(name, kJoin, QString::fromStdString(units::formatVolume(volume, document.lengthUnit())), kJoin)
        .arg(geometry::countSubShapes(shape, TopAbs_FACE))
        .arg(geometry::countSubShapes(shape, TopAbs_EDGE))
        .arg(geometry::countSubShapes(shape, TopAbs_VERTEX));
}

QString elementReadout(const Document& document, ObjectId id, const TopoDS_Shape& element)
{
    const units::Length unit = document.lengthUnit();
    QString text = describePick(document, id, element);
    // One description gives the kind, type, measure and radius: a face's area is integrated once.
    const geometry::ShapeDescription description = geometry::describeShape(element);
    const bool full = description.wholeCircle;

    QString size;
    if (description.radius) {
        size = full ? QStringLiteral("\u00d8 %1").arg(length(2.0 * *description.radius, unit))
                    : QStringLiteral("R %1").arg(length(*description.radius, unit));
    }
    const QString type = description.geometry == "Circle" && description.radius && !full
                             ? QStringLiteral("Arc")
                             : QString::fromStdString(description.geometry);

    // A measure the kernel could not compute is left out rather than shown as 0.
    const QString measure = description.area
                                ? QString::fromStdString(units::formatArea(*description.area, unit))
                            : description.length ? length(*description.length, unit)
                                                 : QString();
    if (description.kind == "Face") {
        text += kJoin + type;
        if (!size.isEmpty()) {
            text += kJoin + size;
        }
        if (!measure.isEmpty()) {
            text += kJoin + measure;
        }
    } else if (description.kind == "Edge") {
        text += kJoin + type;
        if (!size.isEmpty()) {
            text += kJoin + size;
        }
        if (!full && !measure.isEmpty()) {
            text += kJoin + measure;
        }
    } else if (description.kind == "Vertex" && description.position) {
        const gp_Pnt& point = *description.position;
        text += kJoin + QStringLiteral("(%1, %2, %3)")
                            .arg(length(point.X(), unit), length(point.Y(), unit), length(point.Z(), unit));
    }
    return text;
}

QString selectionReadout(const Document& document, const std::vector<SelectionEntry>& entries)
{
    if (entries.empty()) {
        return {};
    }
    if (entries.size() >= 2) {
        return QCoreApplication::translate("cad::ui::MainWindow", "%1 items selected")
            .arg(static_cast<qsizetype>(entries.size()));
    }
    const SelectionEntry& entry = entries.front();
    const auto* body = dynamic_cast<const GeometryObject*>(document.findById(entry.objectId));
    if (body == nullptr) {
        return {};
    }
    if (!entry.element.IsNull()) {
        return elementReadout(document, entry.objectId, entry.element);
    }
    return QString::fromStdString(body->name());
}

}  // namespace cad::ui
