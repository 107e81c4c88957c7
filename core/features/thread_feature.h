// The thread feature: a standard thread on one round face of a body, inside a hole or outside a
// shaft, drawn as a marking (cosmetic) or cut as a helical groove (modelled).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/document/feature_object.h"
#include "core/document/keyed_expressions.h"
#include "core/document/named_shape.h"
#include "core/document/result.h"
#include "core/features/hole_feature.h"
#include "core/features/thread_table.h"

namespace cad {

/// A thread feature's settings: a plain record, copied by value.
struct ThreadSpec {
    /// The face's element name in the body ("Face3", "Extrude1.side.Circle1").
    std::string face;
    /// A thread designation; empty: the standard size nearest the face's diameter.
    std::string size;
    /// From the open end, mm; 0 or more than the face: the whole face.
    double length = 0.0;
    /// Cut a real thread instead of drawing a marking.
    bool modeled = false;
    /// The expression that drives the length, under "length".
    KeyedExpressions expressions{};

    bool operator==(const ThreadSpec&) const = default;
};

/// Where a thread sits on a body. Millimetres.
struct ResolvedThread {
    /// On the face's axis, at the face's open end.
    gp_Pnt start;
    /// Along the axis, from the open end into the face.
    gp_Dir direction;
    double length = 0.0;
    /// The face's radius.
    double radius = 0.0;
    /// Inside a hole (true) or on a shaft (false).
    bool internal = false;
    geometry::ThreadSize size;
};

/// A thread in a body's history (kind word "Thread").
class ThreadFeature : public FeatureObject {
public:
    ThreadFeature(std::string name, ThreadSpec spec);

    std::string_view typeName() const override { return "Thread"; }
    /// None: the face is found in the body so far.
    std::vector<std::string> inputs() const override { return {}; }
    /// Cosmetic: the body so far unchanged; modelled: the groove cut into the face.
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    const ThreadSpec& spec() const { return spec_; }
    /// Only stores: neither rebuilds nor notifies.
    void setSpec(ThreadSpec spec) { spec_ = std::move(spec); }

    /// The thread on the named face of `body`: inside or outside by the material just within and
    /// just beyond the face's radius at mid-length; the open end by the material beyond the
    /// face's ends on its axis; the size as given or the standard one nearest the diameter.
    Result<ResolvedThread> resolve(const geometry::NamedShape& body) const;

    /// The marking of a cosmetic thread that built without error: on its body's current shape,
    /// or where its face was just before this feature when a later feature changed it. Empty
    /// for a modelled thread and when the face can't be found.
    std::vector<CosmeticThread> cosmeticThreads(const Document& document) const;

private:
    ThreadSpec spec_;
};

}  // namespace cad
