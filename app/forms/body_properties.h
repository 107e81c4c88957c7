// The body properties dialog: a read-only list of what a body is made of and what follows from it
// (material, density, volume, area, mass, centre, size, look), in the document's length unit.
#pragma once

#include <memory>
#include <string>

class QDialog;
class QWidget;

namespace cad {
class Document;
}

namespace cad::ui {

/// The "bodyProperties" dialog for the body `name` finds (exact name, then ignoring case, then
/// label), filled with the body's values as they are now; not yet shown. Null when no single body
/// answers to the name.
std::unique_ptr<QDialog> makeBodyPropertiesDialog(const Document& document, const std::string& name,
                                                  QWidget* parent);

}  // namespace cad::ui
