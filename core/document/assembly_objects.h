// Components, connections and instances: groups of bodies, placed copies of them and the joints
// that place them.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "core/base/result.h"
#include "core/document/definition_object.h"
#include "core/document/named_shape.h"

namespace cad {

class Document;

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

/// A joint between two instances (kind word "Connection"). Its definition names a place on each
/// instance ("first", "second": references such as "Component1:1/Body1/Extrude1.end"), the
/// "type" and the motions left to it: "offset", "slide", "u", "v" (mm), "angle", "tilt" (degrees)
/// and "flip". The second instance is placed so that its place meets the first's.
class ConnectionObject : public DefinitionObject {
public:
    ConnectionObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Connection"; }
    /// The first instance, then the objects inside the components that both ends point into.
    std::vector<std::string> dependencies() const override;
    /// Places the second instance again from both ends' current geometry; true when the
    /// placement moved beyond 1e-10 in any of its 12 numbers, appeared, or the error changed.
    bool update(const Document& document) override;

    /// fixed, hinge, slider, cylindrical, planar, ball.
    static const std::array<std::string_view, 6>& types();

    /// The "first" and "second" reference texts; empty when absent or not texts.
    std::string first() const;
    std::string second() const;
    /// The instance names those texts start with.
    std::string firstInstance() const;
    std::string secondInstance() const;

    /// Records a failure: sets `error`, empties `placement`; true when there was a placement
    /// or the message differs from the old one.
    bool fail(std::string message);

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
    /// Its component, then the connection that placed it when there is one.
    std::vector<std::string> dependencies() const override;
    /// Unless grounded, takes the placement of the first connection in document order whose
    /// second instance it is (its own placement, with `connectionError` set, when that connection
    /// failed); true when the placement in use, `placedBy` or `connectionError` changed.
    bool update(const Document& document) override;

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

/// Where one end of a connection lies: a frame in the coordinates of the component the
/// reference points into.
struct ConnectorFrame {
    gp_Ax3 frame;
    /// Whether the end is a flat face (two flat faces meet face to face).
    bool flat = false;
};

/// The text before the first '/' (the instance), trimmed; the whole text when it has none.
std::string instancePart(std::string_view reference);
/// The text after the first '/' (the path inside the instance's component), trimmed; empty when
/// it has none.
std::string elementPart(std::string_view reference);

/// The frame of one end of a connection: a flat face gives its plane, a line or round element its
/// axis, a point its position with the world directions. Never throws.
Result<ConnectorFrame> connectorFrame(const Document& document, std::string_view reference);

/// The text shown for an instance: its label, else its component's label (or name) followed by
/// the part of its name from the ':' on ("Bracket:2"), else its name.
std::string instanceDisplayName(const Document& document, const InstanceObject& instance);

/// The instances among `objects` whose component is `component` (exact name), in list order.
std::vector<InstanceObject*> componentInstances(const std::vector<std::unique_ptr<DocumentObject>>& objects,
                                                std::string_view component);

/// The 12 numbers of a placement, row by row of its 3 x 4 matrix [R s | t].
std::vector<double> placementToJson(const gp_Trsf& placement);
/// The placement of 12 numbers as placementToJson writes them; the identity for any other count.
/// A matrix with a value that is not finite, a singular one, or one that is not a rigid motion
/// (scaled, mirrored or sheared beyond 1e-9) gives a message. Never throws.
Result<gp_Trsf> placementFromArray(const std::vector<double>& numbers);
/// Whether each of the 12 numbers of the two placements differs by at most 1e-10.
bool samePlacement(const gp_Trsf& a, const gp_Trsf& b);

/// Brings the assembly up to date after a change: updates every connection in document order,
/// then every instance, and notifies the document of each that changed.
void settleAssembly(Document& document);

}  // namespace cad
