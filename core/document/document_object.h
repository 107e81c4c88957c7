// The base of everything a document holds (sketches, bodies, features, planes, components...),
// and the observer interface through which views learn of additions, removals and changes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Document;

/// The number the document gives an object when it is added; unique within one document.
using ObjectId = std::int64_t;

/// The identities of the sketch entities an object's stored references were made on, by
/// "<sketch>/<entity>" (see core/document/entity_pins.h). Never shown to users.
using EntityPins = std::map<std::string, std::uint64_t>;

/// Abstract base of every document object. Objects refer to one another by name only.
class DocumentObject {
public:
    explicit DocumentObject(std::string name) : name_(std::move(name)) {}
    virtual ~DocumentObject() = default;
    DocumentObject(const DocumentObject&) = delete;
    DocumentObject& operator=(const DocumentObject&) = delete;

    /// The kind word ("Sketch", "Body", "Extrude", "Component", ...); compared case-sensitively.
    virtual std::string_view typeName() const = 0;
    /// Names of the objects this object reads when it updates itself.
    virtual std::vector<std::string> dependencies() const { return {}; }
    /// Recomputes what the object derives from others; true when anything changed.
    virtual bool update(const Document& document) { return false; }

    /// 0 until the document adds the object; kept when the object is removed.
    ObjectId id() const { return id_; }
    /// The identifier shown to users as the object's "ID" ("Body1"); never changes.
    const std::string& name() const { return name_; }
    /// Display name set by renaming; empty means the name is shown.
    const std::string& label() const { return label_; }
    /// The label when there is one, else the name.
    const std::string& displayName() const { return label_.empty() ? name_ : label_; }
    /// Name of the component the object belongs to; empty at the top level.
    const std::string& component() const { return component_; }
    bool visible() const { return visible_; }
    /// Material key of the object itself; empty means inherited.
    const std::string& material() const { return material_; }
    /// Appearance key of the object itself; empty means inherited.
    const std::string& appearance() const { return appearance_; }
    /// Appearance key per face element name.
    const std::map<std::string, std::string>& faceAppearances() const { return faceAppearances_; }
    /// The appearance text stored for a face: its own entry, else for a face named "<base>[n]"
    /// the entry of <base>; empty when neither exists (the face shows the object's look).
    std::string faceAppearance(const std::string& faceName) const;

    /// Used by the document when it numbers the object, and by readers restoring a stored id
    /// before they add the object; never while the object is in a document.
    void setId(ObjectId id) { id_ = id; }
    void setLabel(std::string label) { label_ = std::move(label); }
    void setComponent(std::string component) { component_ = std::move(component); }
    void setVisible(bool visible) { visible_ = visible; }
    void setMaterial(std::string material) { material_ = std::move(material); }
    void setAppearance(std::string appearance) { appearance_ = std::move(appearance); }
    void setFaceAppearances(std::map<std::string, std::string> looks) { faceAppearances_ = std::move(looks); }
    /// Sets one face's entry in place; an empty appearance removes it.
    void setFaceAppearance(const std::string& faceName, std::string appearance);
    /// The sketch entities the stored references were made on: a name there that now belongs to
    /// another entity no longer resolves. Empty for objects from files without identities.
    const EntityPins& entityPins() const { return entityPins_; }
    void setEntityPins(EntityPins pins) { entityPins_ = std::move(pins); }

private:
    ObjectId id_ = 0;
    std::string name_;
    std::string label_;
    std::string component_;
    bool visible_ = true;
    std::string material_;
    std::string appearance_;
    std::map<std::string, std::string> faceAppearances_;
    EntityPins entityPins_;
};

/// Told by the document of additions, removals, changes and setting changes, synchronously and
/// in registration order. The document does not own its observers; they unregister before they die.
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    /// The object has just been inserted into the document.
    virtual void objectAdded(const DocumentObject& object) {}
    /// The object is about to be removed; it is still in the document's list.
    virtual void objectRemoved(const DocumentObject& object) {}
    /// The object's data, shape or derived state changed.
    virtual void objectChanged(const DocumentObject& object) {}
    /// A document setting changed (the length unit or the active component).
    virtual void settingsChanged() {}
};

}  // namespace cad
