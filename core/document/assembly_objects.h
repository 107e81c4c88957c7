// Components, connections and instances: groups of bodies, placed copies of them and the joints
// that place them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/document/definition_object.h"
#include "core/document/named_shape.h"

namespace cad {

/// The project file a component is linked to.
struct ComponentLink {
    /// The linked project file.
    std::string path;
    /// The file's content hash when its bodies were last read.
    std::string hash;
    /// Empty when found with that hash, "changed" or "missing".
    std::string state;
};

/// One body of a linked component's cached copy.
struct LinkedBody {
    /// The body's name in the linked file.
    std::string name;
    /// Its shape as rebuilt in the linked file, with element names.
    geometry::NamedShape body;
};

/// A named group of bodies that instances place (kind word "Component"). The objects that belong
/// to it name it in their `component` field; a linked component's bodies come from its file.
class ComponentObject : public DocumentObject {
public:
    explicit ComponentObject(std::string name) : DocumentObject(std::move(name)) {}
    std::string_view typeName() const override { return "Component"; }

    /// The file link; empty when the component is not linked.
    const std::optional<ComponentLink>& link() const { return link_; }
    /// Replaces the link (an empty value unlinks); tells no observer.
    void setLink(std::optional<ComponentLink> link) { link_ = std::move(link); }
    /// The cached bodies of a linked component; empty when not linked.
    const std::vector<LinkedBody>& linkedBodies() const { return linkedBodies_; }
    /// Replaces the cached bodies; tells no observer.
    void setLinkedBodies(std::vector<LinkedBody> bodies) { linkedBodies_ = std::move(bodies); }

private:
    std::optional<ComponentLink> link_;
    std::vector<LinkedBody> linkedBodies_;
};

/// A joint between two instances (kind word "Connection").
class ConnectionObject : public DefinitionObject {
public:
    ConnectionObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Connection"; }

    /// The placement computed for the second instance at the last successful update; emptied by
    /// every failure.
    std::optional<gp_Trsf> placement;
    /// Message of the last failure.
    std::string error;
};

/// A placed copy of a component (kind word "Instance"), named "<component>:<number>".
class InstanceObject : public DocumentObject {
public:
    InstanceObject(std::string name, std::string componentId, const gp_Trsf& placement)
        : DocumentObject(std::move(name)),
          componentId(std::move(componentId)),
          placement(placement),
          effectivePlacement(placement)
    {
    }
    std::string_view typeName() const override { return "Instance"; }

    /// Name of the placed component (stored as "componentId").
    std::string componentId;
    /// Its own placement, set by the instance commands (stored as "placement").
    gp_Trsf placement;
    /// The placement in use: the placing connection's result, else `placement`.
    gp_Trsf effectivePlacement;
    /// Connections never move a grounded instance (stored as "grounded").
    bool grounded = false;
    /// Name of the connection that placed it at its last update.
    std::string placedBy;
    /// The placing connection's failure: its name, ": " and its error text.
    std::string connectionError;
};

}  // namespace cad
