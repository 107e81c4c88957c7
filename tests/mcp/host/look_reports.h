// What the inspection report tells of looks, materials, masses and canvases.
#pragma once

#include "core/base/json.h"

namespace cad {
class Document;
class DocumentObject;
}  // namespace cad

namespace cad::test {

/// Adds to an object's report, each only when it is not empty, its own "appearance",
/// "faceAppearances" and "material" and the keys of the look and material it shows
/// ("shownAppearance", "madeOf"); for a body "mass" (kg), "area" (mm²) and "centerOfMass" (mm);
/// for a canvas "canvas" with its picture and placement.
void describeLooks(const Document& document, const DocumentObject& object, Json& out);

}  // namespace cad::test
