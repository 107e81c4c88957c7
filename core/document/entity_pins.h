// Keeping stored references on the sketch entities they were made on: an entity's name passes to
// a new entity once the old one is deleted, its identity never does, so a reference pins the
// identities of the entities its names stand for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/document/document_object.h"
#include "core/document/result.h"

namespace cad {

class Document;

/// One sketch entity a reference names: "<sketch>/<entity>" and the entity's identity now.
struct NamedEntity {
    std::string key;
    std::uint64_t identity = 0;
};

/// The sketch entities a reference text names now: those of a sketch reference
/// ("Sketch1/Line1.start", "Sketch1/Region(Arc1+Line1)") and the sketch curves that faces of
/// sketch-based features are named after ("Edge(Extrude1.end, Extrude1.side.Circle1)", with or
/// without a body in front). Names that find no entity now give nothing.
std::vector<NamedEntity> namedEntities(const Document& document, std::string_view text);

/// Pins the entities the texts name now: their identities go into `pins`, replacing older ones.
void pinEntities(const Document& document, const std::vector<std::string>& texts, EntityPins& pins);

/// The first "<sketch>/<entity>" of the text that `pins` pins to another entity than the one
/// that bears the name now; nothing when the text's names still mean what they were made on.
std::optional<std::string> entityNamedAnew(const Document& document, const EntityPins& pins,
                                           std::string_view text);

/// Whether the feature being built now was made on another entity than one that bears a name of
/// the text now (entityNamedAnew with its pins); false outside every build.
bool namesAnotherEntityInBuild(const Document& document, std::string_view text);

/// Success, or for the first name that names another entity than the one `object` was made
/// on: "<name> no longer exists: the geometry it was on has changed.".
Result<void> checkPinnedNames(const Document& document, const DocumentObject& object,
                              const std::vector<std::string>& names);

}  // namespace cad
