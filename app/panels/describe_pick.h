// The text that names a picked body or element: the body's shown name, and for a face, edge or
// vertex its persistent element name after " › ".
#pragma once

#include <QString>

#include <TopoDS_Shape.hxx>

#include "core/document/document_object.h"

namespace cad {
class Document;
}

namespace cad::ui {

/// "?" when `id` names no body; the body's label (its name when the label is empty) when `shape`
/// is null or the body's whole current shape; else "%1 › %2" with that name and the element's
/// name in the body's current state ("?" when the element has none).
QString describePick(const Document& document, ObjectId id, const TopoDS_Shape& shape);

}  // namespace cad::ui
