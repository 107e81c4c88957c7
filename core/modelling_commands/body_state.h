// Taking a body back to where it was when a change to its history failed to rebuild.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/named_shape.h"

namespace cad {

class Document;
class GeometryObject;

/// What a rebuild of a body changes: its feature list, its shape and its features' error texts.
struct SavedBodyState {
    std::vector<std::string> features;
    geometry::NamedShape shape;
    /// Each listed feature's name and error text; names without a feature are left out.
    std::vector<std::pair<std::string, std::string>> errors;
};

SavedBodyState saveBodyState(const Document& document, const GeometryObject& body);

/// Gives the body its saved feature list and rebuilds it, so the document's per-feature states
/// match the history again. When that rebuild fails too (a kernel run that timed out, a body
/// that was failing before), the saved shape and error texts are put back as they were. The
/// caller first restores any feature values it changed. Notifies nobody.
void restoreBodyState(Document& document, GeometryObject& body, const SavedBodyState& saved);

/// A command's reply followed, after a space, by the note of the feature's last build (what it
/// had to leave out), when it has one.
std::string withBuildNote(const Document& document, std::string reply, std::string_view featureName);

}  // namespace cad
