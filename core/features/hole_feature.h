// The hole feature: holes of one kind and size drilled square to a sketch's plane at its points
// (or circle centres) into the body, and the cosmetic threads of its tapped holes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/document/feature_object.h"
#include "core/document/named_shape.h"
#include "core/document/result.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_spec.h"

namespace cad {

/// A thread the view draws as a marking instead of modelling it. Millimetres.
struct CosmeticThread {
    /// Where the marking starts on the thread's axis.
    gp_Pnt start;
    /// Along the axis, into the material.
    gp_Dir direction;
    double radius = 0.0;
    double length = 0.0;
    /// The thread's size as text ("M6").
    std::string label;
};

/// Holes in a body's history (kind word "Hole").
class HoleFeature : public FeatureObject {
public:
    HoleFeature(std::string name, HoleSpec spec);

    std::string_view typeName() const override { return "Hole"; }
    /// The sketch the holes are placed by.
    std::vector<std::string> inputs() const override;
    /// The body so far with the holes cut, or why they can't be.
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    const HoleSpec& spec() const { return spec_; }
    /// Only stores: neither rebuilds nor notifies.
    void setSpec(HoleSpec spec) { spec_ = std::move(spec); }

    /// One placement per drilled point or circle, in the sketch's entity order: the listed ones,
    /// else every drawn point, else every drawn circle; drilling against the sketch's normal
    /// unless flipped. Fails when the sketch is gone, a listed name is no point or circle, or
    /// nothing is found.
    Result<std::vector<HolePlacement>> placements(const Document& document) const;

    /// One marking per hole of a tapped hole feature whose thread is not modelled, from the
    /// counterbore floor (or the sketch plane) to the thread's end; empty otherwise, and when the
    /// settings or the sketch no longer resolve.
    std::vector<CosmeticThread> cosmeticThreads(const Document& document) const;

private:
    HoleSpec spec_;
};

}  // namespace cad
