// Sketch objects in project files and the sketch pieces of footprint files: the plane, support,
// entities, constraints and stored patterns of a sketch as JSON, and back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/sketch_object.h"

namespace cad {

/// Appends the sketch's keys after the common ones: "plane" {"origin", "normal", "xDirection"},
/// "support" when set, "entities" always, "constraints" and "patterns" when there are any. Throws
/// a JsonWriteError naming "sketch <name>" for a number that is not finite.
void writeSketchJson(const SketchObject& sketch, Json& object);

/// A new sketch named `name` from its keys. Throws a JsonReadError under "sketch <name>" at the
/// first fault (a missing or bad plane, "invalid plane", entity and constraint faults, a repeated
/// entity or constraint id); pattern keys of the wrong type raise the JSON library's type error.
std::unique_ptr<SketchObject> sketchFromJson(const Json& object, const std::string& name);

/// What a footprint file holds.
struct FootprintContent {
    std::vector<sketch::Entity> entities;
    std::vector<sketch::Constraint> constraints;
    /// The text values of the file's "name", "description" and "format" keys.
    std::map<std::string, std::string> fields;
};

/// The whole text of a footprint file: the header object (JSON text; empty for {}) with
/// "entities" and "constraints" set, in the project JSON text form. Throws the JSON library's
/// parse error for a malformed header and a JsonWriteError for a number that is not finite.
std::string footprintSketchText(std::string_view header, const std::vector<sketch::Entity>& entities,
                                const std::vector<sketch::Constraint>& constraints);

/// The content of a footprint file's text (bounded parse), or the first fault's message. Never
/// throws.
Result<FootprintContent> parseFootprintText(std::string_view text);

}  // namespace cad
