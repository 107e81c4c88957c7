// Connections and instances: placed copies of components and the joints that place them.
#pragma once

#include <optional>
#include <string>

#include <gp_Trsf.hxx>

#include "core/document/definition_object.h"

namespace cad {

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
