// Keeping stored references on the sketch entities they were made on: an entity's name passes to
// a new entity once the old one is deleted, its identity never does, so a reference pins the
// identities of the entities its names stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/document/document_object.h"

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

/// Whether the pins in force (those of the feature being built or the object being updated now)
/// pin a name of the text to another entity than the one that bears it now; false when no pins
/// are in force. Reference resolution then answers as if that entity were gone.
bool namesAnotherPinnedEntity(const Document& document, std::string_view text);

/// While it lives, the references resolved in `document` keep to `pins` (see
/// namesAnotherPinnedEntity). A feature's build and the update of every object that stores
/// references open one with the object's own pins; a command that checks a definition before it
/// changes an object opens one with the pins the object is to have. Scopes nest; the innermost
/// holds. `pins` must outlive the scope.
class PinnedResolution {
public:
    PinnedResolution(const Document& document, const EntityPins& pins);
    ~PinnedResolution();
    PinnedResolution(const PinnedResolution&) = delete;
    PinnedResolution& operator=(const PinnedResolution&) = delete;

private:
    const Document& document_;
    std::size_t depth_;
};

/// The pins an object is to have after a command gives it the reference texts: its pins before,
/// with the entities the texts name now pinned afresh (picking a name again takes the entity that
/// bears it now).
EntityPins repinned(const Document& document, EntityPins pins, const std::vector<std::string>& texts);

/// Success, or for the first name that names another entity than the one `object` was made
/// on: "<name> no longer exists: the geometry it was on has changed.".
Result<void> checkPinnedNames(const Document& document, const DocumentObject& object,
                              const std::vector<std::string>& names);

}  // namespace cad
