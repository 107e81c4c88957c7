// The rows of the history panel read from the document: the steps in the order the design builds
// them, and the icon each step's row shows.
#pragma once

#include <vector>

#include <QString>

namespace cad {
class Document;
class DocumentObject;
}  // namespace cad

namespace cad::ui {

/// Every history step of the document (sketches, planes, pattern sets, features, bodies with a
/// base shape) in document order, except that each body's features take the body's own order
/// within the places they hold in document order. Names are looked up once per call.
std::vector<const DocumentObject*> historySteps(const Document& document);

/// The icon name of a step's row: the icon of its parametric feature kind, "sketch", "plane",
/// "body", its type name in lower case when the icon set has it, else "extrude".
QString historyIconName(const DocumentObject& object);

}  // namespace cad::ui
