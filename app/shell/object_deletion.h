// What the window's Delete takes, and in which order: a pattern set's copies before the set, and
// the question that names the objects that use one.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "core/document/document_object.h"

namespace cad {
class Document;
}

namespace cad::ui {

/// The names to delete for `ids`, in their order: for a pattern set first the bodies, features
/// and instances its "copies" made (each entry's "body", "feature", "instance" when present and
/// not empty), then the set; for any other object its name. Unknown ids are passed over.
std::vector<std::string> deletionNames(const Document& document, const std::vector<ObjectId>& ids);

/// "<object> is used by <dependents>.\n\nDelete those too?" with display names (labels, else
/// names; a dependent the document does not hold shows its bare name), joined with ", ".
QString dependentsQuestion(const Document& document, const DocumentObject& object,
                           const std::vector<std::string>& dependents);

}  // namespace cad::ui
