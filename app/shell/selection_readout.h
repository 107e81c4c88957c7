// The one-line readout of the 3D view's selection shown in the status line under the view: how
// many items, a whole body's name, or what one picked face, edge or vertex is and measures.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include <TopoDS_Shape.hxx>

#include "app/rendering/document_presenter.h"

namespace cad {
class Document;
}

namespace cad::ui {

/// The readout of the view's selection: empty for none; "%1 items selected" for two or more
/// entries; for one entry of a body with a picked element, `elementReadout`; for one whole body,
/// its name; empty for anything else, an object the document no longer holds included.
QString selectionReadout(const Document& document, const std::vector<SelectionEntry>& entries);

/// What the face, edge or vertex `element` of the body `id` is, in the document's length unit:
/// the pick's name, then its type ("Arc" for part of a circle), its diameter ("Ø %1", whole
/// circles, cylinders and spheres) or radius ("R %1"), and a face's area, an edge's length or a
/// vertex's position, joined by "   ·   ".
/// The readout of the browser's selection: empty for none; "%1 items selected" for two or more;
/// for one body "<name>   ·   <volume>   ·   <f> faces  <e> edges  <v> vertices"; for one other
/// object its name (labels shown where set). Nothing for one id the document does not know: the
/// readout stays as it was.
std::optional<QString> browserReadout(const Document& document, const std::vector<ObjectId>& ids);

QString elementReadout(const Document& document, ObjectId id, const TopoDS_Shape& element);

}  // namespace cad::ui
