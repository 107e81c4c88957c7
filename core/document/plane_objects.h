// Construction planes and section planes: definition-driven objects that keep the frame of their
// last successful evaluation when their references break.
#pragma once

#include <string>

#include <gp_Ax3.hxx>

#include "core/document/definition_object.h"

namespace cad {

/// A construction plane (kind word "Plane").
class PlaneObject : public DefinitionObject {
public:
    PlaneObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Plane"; }

    /// The frame of the last successful evaluation; the XY plane at the origin until then.
    gp_Ax3 frame;
    /// Display size of the last successful evaluation, millimetres.
    double size = 25.0;
    /// Message of the last failed evaluation; empty after a success.
    std::string error;
};

/// A section plane (kind word "Section"); the frame's normal points to the side cut away.
class SectionObject : public DefinitionObject {
public:
    SectionObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Section"; }

    /// The cutting plane of the last successful evaluation; the XY plane at the origin until then.
    gp_Ax3 frame;
    /// Message of the last failed evaluation.
    std::string error;
};

}  // namespace cad
