// Connections and instances as they update: the frame each end of a connection gives, the joint
// motion its type and values allow, the placement it computes for its second instance, and how an
// instance takes that placement.
#include <cmath>

#include <gp.hxx>
#include <gp_Vec.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/component_references.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/plane_objects.h"

namespace cad {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = 0.017453292519943295;

std::string textOr(const Json& definition, std::string_view key, std::string fallback)
{
    if (!definition.is_object()) {
        return fallback;
    }
    const auto it = definition.find(key);
    if (it == definition.end() || !it->is_string()) {
        return fallback;
    }
    return it->get<std::string>();
}

bool typeIsOneOf(std::string_view type, std::initializer_list<std::string_view> types)
{
    for (const std::string_view t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

/// The number under `key` when the type uses it, else 0.
double valueFor(const Json& definition, std::string_view type, std::string_view key,
                std::initializer_list<std::string_view> usedBy)
{
    return typeIsOneOf(type, usedBy) ? numberOr(definition, key, 0.0) : 0.0;
}

/// The motion a connection allows, in the first end's frame: flipped first, then tilted about
/// X, turned about Z and shifted by (u, v, offset + slide).
gp_Trsf jointMotion(const Json& definition, bool bothFlat)
{
    const std::string type = textOr(definition, "type", "fixed");
    const bool flip = booleanOr(definition, "flip", false);
    const double offset = numberOr(definition, "offset", 0.0);
    const double angle =
        valueFor(definition, type, "angle", {"fixed", "hinge", "cylindrical", "planar", "ball"});
    const double slide = valueFor(definition, type, "slide", {"slider", "cylindrical"});
    const double u = valueFor(definition, type, "u", {"planar"});
    const double v = valueFor(definition, type, "v", {"planar"});
    const double tilt = valueFor(definition, type, "tilt", {"ball"});

    gp_Trsf over;
    if (flip != bothFlat) {
        over.SetRotation(gp::OX(), kPi);
    }
    gp_Trsf tilted;
    tilted.SetRotation(gp::OX(), tilt * kDegree);
    gp_Trsf turned;
    turned.SetRotation(gp::OZ(), angle * kDegree);
    gp_Trsf shifted;
    shifted.SetTranslation(gp_Vec(u, v, offset + slide));
    return shifted * turned * tilted * over;
}

Result<ConnectorFrame> frameOfReference(const Document& document, std::string_view reference)
{
    const std::string quoted = text::excerpt(reference);
    const auto* instance = dynamic_cast<const InstanceObject*>(document.objectNamed(instancePart(reference)));
    if (instance == nullptr) {
        return Error{"'" + quoted + "' isn't on an instance."};
    }
    Result<ResolvedReference> resolved =
        resolveInComponent(document, instance->componentId, elementPart(reference));
    if (!resolved) {
        return Error{resolved.error()};
    }
    if (resolved->kind == ReferenceKind::Face && resolved->plane) {
        return ConnectorFrame{*resolved->plane, true};
    }
    if (resolved->axis) {
        const gp_Ax1& axis = *resolved->axis;
        gp_Pnt origin = axis.Location();
        if (resolved->point) {
            if (resolved->kind == ReferenceKind::Edge && resolved->radius > 0.0) {
                origin = *resolved->point;
            } else {
                const gp_XYZ d = axis.Direction().XYZ();
                origin = gp_Pnt(axis.Location().XYZ() +
                                d * (resolved->point->XYZ() - axis.Location().XYZ()).Dot(d));
            }
        }
        return ConnectorFrame{gp_Ax3(origin, axis.Direction()), false};
    }
    if (resolved->point) {
        return ConnectorFrame{gp_Ax3(*resolved->point, gp::DZ(), gp::DX()), false};
    }
    return Error{"'" + quoted + "' doesn't give a place to connect to."};
}

bool finitePlacement(const gp_Trsf& placement)
{
    for (const double value : placementToJson(placement)) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<ConnectorFrame> connectorFrame(const Document& document, std::string_view reference)
{
    const std::string leadIn = "'" + text::excerpt(reference) + "': the geometry kernel failed: ";
    return geometry::guardKernel<ConnectorFrame>(leadIn.c_str(),
                                                 [&] { return frameOfReference(document, reference); });
}

const std::array<std::string_view, 6>& ConnectionObject::types()
{
    static constexpr std::array<std::string_view, 6> names = {"fixed",       "hinge",  "slider",
                                                              "cylindrical", "planar", "ball"};
    return names;
}

std::string ConnectionObject::first() const
{
    return textOr(params(), "first", {});
}

std::string ConnectionObject::second() const
{
    return textOr(params(), "second", {});
}

std::string ConnectionObject::firstInstance() const
{
    return instancePart(first());
}

std::string ConnectionObject::secondInstance() const
{
    return instancePart(second());
}

std::vector<std::string> ConnectionObject::dependencies() const
{
    std::vector<std::string> names;
    const auto append = [&names](std::string name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    };
    append(firstInstance());
    for (const std::string& end : {first(), second()}) {
        const std::string path = elementPart(end);
        append(path.substr(0, path.find('/')));
    }
    return names;
}

bool ConnectionObject::fail(std::string message)
{
    const bool changed = placement.has_value() || message != error;
    error = std::move(message);
    placement.reset();
    return changed;
}

bool ConnectionObject::update(const Document& document)
{
    const PinnedResolution pinned(document, entityPins());
    const auto* firstOne = dynamic_cast<const InstanceObject*>(document.objectNamed(firstInstance()));
    const auto* secondOne = dynamic_cast<const InstanceObject*>(document.objectNamed(secondInstance()));
    if (firstOne == nullptr || secondOne == nullptr) {
        return fail("Both sides must be on instances.");
    }
    if (firstOne == secondOne) {
        return fail("A connection joins two different instances.");
    }
    Result<ConnectorFrame> held = connectorFrame(document, first());
    if (!held) {
        return fail(held.error());
    }
    Result<ConnectorFrame> moved = connectorFrame(document, second());
    if (!moved) {
        return fail(moved.error());
    }
    Result<gp_Trsf> computed = geometry::guardKernel<gp_Trsf>("The geometry kernel failed: ", [&] {
        gp_Trsf fromHeld;
        fromHeld.SetTransformation(held->frame);
        fromHeld.Invert();
        gp_Trsf intoMoved;
        intoMoved.SetTransformation(moved->frame);
        return firstOne->effectivePlacement * fromHeld * jointMotion(params(), held->flat && moved->flat) *
               intoMoved;
    });
    if (!computed) {
        return fail(computed.error());
    }
    if (!finitePlacement(*computed)) {
        return fail("The connection's values put the part out of range.");
    }
    const bool changed = !placement || !samePlacement(*placement, *computed) || !error.empty();
    placement = *computed;
    error.clear();
    return changed;
}

std::vector<std::string> InstanceObject::dependencies() const
{
    std::vector<std::string> names{componentId};
    if (!placedBy.empty()) {
        names.push_back(placedBy);
    }
    return names;
}

bool InstanceObject::update(const Document& document)
{
    const ConnectionObject* holder = nullptr;
    if (!grounded) {
        for (const auto& object : document.objects()) {
            const auto* connection = dynamic_cast<const ConnectionObject*>(object.get());
            if (connection != nullptr && connection->secondInstance() == name()) {
                holder = connection;
                break;
            }
        }
    }
    gp_Trsf next = placement;
    std::string by;
    std::string problem;
    if (holder != nullptr) {
        by = holder->name();
        if (holder->placement) {
            next = *holder->placement;
        } else {
            problem = holder->name() + ": " + holder->error;
        }
    }
    const bool changed =
        !samePlacement(next, effectivePlacement) || by != placedBy || problem != connectionError;
    effectivePlacement = next;
    placedBy = std::move(by);
    connectionError = std::move(problem);
    return changed;
}

}  // namespace cad
