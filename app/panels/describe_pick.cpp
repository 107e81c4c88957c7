// Naming a pick by its body and element.
#include "app/panels/describe_pick.h"

#include <string>

#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {

QString describePick(const Document& document, ObjectId id, const TopoDS_Shape& shape)
{
    const auto* body = dynamic_cast<const GeometryObject*>(document.findById(id));
    if (body == nullptr) {
        return QStringLiteral("?");
    }
    const QString name = QString::fromStdString(body->label().empty() ? body->name() : body->label());
    const geometry::NamedShape& state = body->shape();
    if (shape.IsNull() || shape.IsSame(state.shape)) {
        return name;
    }
    const std::string element = state.names.nameOf(shape);
    return QStringLiteral("%1 \u203a %2")
        .arg(name, element.empty() ? QStringLiteral("?") : QString::fromStdString(element));
}

}  // namespace cad::ui
