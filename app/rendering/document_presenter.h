// The document presenter: keeps the 3D view's displayed objects in step with the document as one
// of its observers. Bodies, sketches, construction planes, fitted primitives, canvases, scans,
// thread outlines and every placed copy of a component are drawn; deviations colour their scan;
// sections clip the view; selection, pick modes, highlighting and focus are kept here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include <AIS_ColoredShape.hxx>
#include <AIS_Shape.hxx>
#include <AIS_TexturedShape.hxx>
#include <Graphic3d_SequenceOfHClipPlane.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include "app/rendering/scan_presentation.h"
#include "app/rendering/sketch_edge_cache.h"
#include "app/rendering/view_mesh.h"
#include "app/rendering/view_meshes_ahead.h"
#include "core/document/appearance.h"
#include "core/document/document_object.h"

namespace cad {
class Document;
class GeometryObject;
class SketchObject;
class PlaneObject;
class CanvasObject;
class InstanceObject;
class ComponentObject;
class ScanObject;
class FitObject;
class DeviationObject;
namespace geometry {
struct ElementNames;
}
}  // namespace cad

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

/// One thing selected in the view: the object and its picked face, edge or vertex (null for the
/// whole object).
struct SelectionEntry {
    ObjectId objectId = 0;
    TopoDS_Shape element;
};

/// Which kinds of body elements a click picks.
struct PickModes {
    bool faces = true;
    bool edges = true;
    bool vertices = true;
    bool operator==(const PickModes&) const = default;
};

/// One thing selected in the view, by name, so it can be found again after the document changed:
/// the object's name and the element's persistent name in its body (empty for a whole object);
/// for a body of an assembly instance, the instance path and the body's name as well.
struct SelectionName {
    std::string object;
    std::string element;
    std::string instancePath;
    std::string body;
    bool operator==(const SelectionName&) const = default;
};

/// Where a displayed body of an assembly instance comes from.
struct InstanceInfo {
    /// The names of the instances from the top-level one down to the one that placed the body,
    /// joined by "/" ("Component1:1/Component2:2").
    std::string path;
    /// The body's name in its component.
    std::string body;
};

/// The shape a presentation shows: `shape`, or an empty compound when it is null.
TopoDS_Shape displayableShape(const TopoDS_Shape& shape);
/// Sets the presentation's meshing to an absolute chordal deviation of 0.0002 of the shape's
/// diagonal (held between 0.002 and 0.2 mm) and an angle of 5 degrees.
void setMeshQuality(const Handle(AIS_Shape) & presentation, const TopoDS_Shape& shape);
/// The chordal deviation setMeshQuality gives the shape, in millimetres.
double meshDeviation(const TopoDS_Shape& shape);
/// Meshes the presentation with that chordal deviation (mm) and an angle of 5 degrees.
void setMeshDeviation(const Handle(AIS_Shape) & presentation, double deviation);

class DocumentPresenter : public DocumentObserver {
public:
    /// The five displayed layers of a sketch: free, determined, construction, points, projected.
    using SketchLayers = std::array<Handle(AIS_Shape), 5>;

    /// What an instance body is dressed from besides its shape and placement: a refresh keeps a
    /// presentation whose shape, placement and dressing did not change.
    struct InstanceDressing {
        /// The instance's connection failed.
        bool failed = false;
        /// Drawn around the component being edited.
        bool seeThrough = false;
        std::optional<Appearance> look;
        std::map<std::string, std::string> faceLooks;
        bool operator==(const InstanceDressing&) const = default;
    };

    /// One displayed body of an assembly instance, in drawing order.
    struct InstanceEntry {
        Handle(AIS_ColoredShape) presentation;
        /// See `InstanceInfo::path`.
        std::string path;
        std::string bodyName;
        /// The instance at the top of the chain, which picks and highlights stand for.
        ObjectId topLevelId = 0;
        InstanceDressing dressing;
        /// The outline of the body's cosmetic threads at the copy's placement; null without threads.
        Handle(AIS_Shape) threads;
    };

    /// The most instance bodies one assembly refresh draws (copies of copies multiply fast).
    static constexpr std::size_t kMaxInstanceBodies = 20000;

    /// Registers with the document and presents every object already in it. Both must outlive it.
    DocumentPresenter(Document& document, rendering::Viewport& viewport);
    /// Unregisters; the displayed objects stay with the view's context.
    ~DocumentPresenter() override;
    DocumentPresenter(const DocumentPresenter&) = delete;
    DocumentPresenter& operator=(const DocumentPresenter&) = delete;

    /// The observer operations never let a fault out: a kernel or viewer fault while presenting
    /// one object is logged and reported (`reportFault`), and that object's presentations are
    /// made again from the document, or left out when that fails too. The change stays applied.
    void objectAdded(const DocumentObject& object) override;
    void objectRemoved(const DocumentObject& object) override;
    void objectChanged(const DocumentObject& object) override;
    void settingsChanged() override;

    /// Called at the start of each observer operation's work on an object, inside its guard,
    /// with the operation's name ("objectChanged"): tests throw from it to see a fault contained.
    using UpdateProbe = std::function<void(std::string_view operation, const DocumentObject& object)>;
    void setUpdateProbe(UpdateProbe probe) { probe_ = std::move(probe); }

    /// What the view's context has selected, as objects and elements.
    std::vector<SelectionEntry> selection() const;
    /// The view's selection by name, in its order; an element without a persistent name is left out.
    std::vector<SelectionName> selectionNames() const;
    /// Selects again, in the presentations as they are now, what the names find in the document
    /// (nothing else stays selected); what no longer exists is dropped.
    void reselect(const std::vector<SelectionName>& names);
    /// The object a displayed object stands for; 0 when none.
    ObjectId objectIdOf(const Handle(AIS_InteractiveObject) & shown) const;
    /// Where a displayed instance body comes from; empty for any other displayed object.
    std::optional<InstanceInfo> instanceInfo(const Handle(AIS_InteractiveObject) & shown) const;
    /// Highlights the displayed objects of these IDs (and no others): a component lights every
    /// copy of it placed at the top level, an instance every body it draws.
    void setHighlighted(const std::vector<ObjectId>& ids);
    void setPickModes(const PickModes& modes);
    const PickModes& pickModes() const { return pickModes_; }
    /// Focuses the object being edited: every body is drawn see-through (0.7), the object is
    /// drawn even when hidden, and a sketch's layers over everything else; 0 ends the focus and
    /// dresses every body again. The focus already set does nothing.
    void setFocusObject(ObjectId id);
    ObjectId focusObject() const { return focus_; }
    /// Clips the view with `preview` as well, in place of the stored plane of the section being
    /// edited (`editedSection`, 0 for a new one); nothing ends the preview.
    void setSectionPlane(const std::optional<gp_Pln>& preview, ObjectId editedSection);
    /// The planes that clip bodies, thread outlines and instance bodies; null when none do.
    const Handle(Graphic3d_SequenceOfHClipPlane) & clipPlanes() const { return clipPlanes_; }

    /// Draws every instance of a component again: the top-level instances (those of the component
    /// being edited while one is), each body of the placed component moved by the chain of
    /// placements, nine levels deep at most. A copy whose shape, placement and dressing did not
    /// change keeps its presentation.
    void refreshAssembly();
    /// The displayed instance bodies as the last refresh drew them.
    const std::vector<InstanceEntry>& instanceEntries() const { return instances_; }

    /// How bodies are meshed for the view: the node budget (0 for this machine's) and the time
    /// limit outside commands. For tests and benchmarks; the defaults suit the program.
    void setMeshOptions(const ViewMeshOptions& options) { meshOptions_ = options; }
    const ViewMeshOptions& meshOptions() const { return meshOptions_; }
    /// Bodies added while it is set take the meshes made for them ahead (a project being opened)
    /// instead of meshing again; null for none. Not owned; it must outlive the setting.
    void setMeshesAhead(const ViewMeshesAhead* ahead) { ahead_ = ahead; }
    /// Stops following the document: the observer operations leave the view alone until
    /// `presentHeld`. For a presenter that shows nothing of its document, while the document takes
    /// over a whole new content (a project being opened) that the view is to show later in one go.
    void hold() { held_ = true; }
    /// Ends the hold: presents every object of the document in document order, as their additions
    /// would have, then the settings. Does nothing unless held.
    void presentHeld();
    bool held() const { return held_; }

    /// The presentations, for tests and tools.
    Handle(AIS_ColoredShape) bodyPresentation(ObjectId id) const;
    const SketchLayers* sketchLayers(ObjectId id) const;
    Handle(AIS_Shape) planePresentation(ObjectId id) const;
    Handle(AIS_TexturedShape) canvasPresentation(ObjectId id) const;
    /// The dashed outline of the body's cosmetic threads; null when it has none.
    Handle(AIS_Shape) threadOutline(ObjectId bodyId) const;
    /// The displayed scan; null when the ID is not a scan's. Its local transformation may be set
    /// to preview a move.
    Handle(ScanPresentation) scanPresentation(ObjectId id) const;
    Handle(AIS_Shape) fitPresentation(ObjectId id) const;
    /// Highlights `triangles` on the scan `scanId` and clears the highlight of every other scan
    /// (0 with an empty list clears all), then redraws.
    void setScanColors(ObjectId scanId, const std::vector<std::uint32_t>& triangles);

private:
    // The observer operations' work (document_presenter.cpp); the public ones contain its faults.
    void addObject(const DocumentObject& object);
    void removeObject(const DocumentObject& object);
    void changeObject(const DocumentObject& object);
    void changeSettings();
    /// Runs `work` for `object` (null: for the whole document) under the kernel guard; a fault is
    /// logged as "<operation> of <name>" and reported. True when the work ended normally.
    bool contain(const char* operation, const DocumentObject* object, const std::function<void()>& work);
    /// Takes every presentation of the object out of the view and out of the tables; each removal
    /// is guarded on its own, so a presentation the viewer cannot remove is still forgotten.
    void dropPresentations(ObjectId id);
    /// After a contained fault: the object's presentations made again from the document once,
    /// or dropped when that fails too (or the object is gone) until its next change.
    void representAfterFault(ObjectId id);
    /// Runs `change` (a new shape or look of `shown`) and computes the presentation and its
    /// selection again. The view's selector counts the pick sensitivity of every active mode, and
    /// a new shape can change it (an empty shape picks with another than a face and a line): the
    /// modes are switched off around the change and on again, so the count stays right and
    /// removing the presentation later cannot fail on it.
    void recompute(const Handle(AIS_InteractiveObject) & shown, const std::function<void()>& change);
    void addBody(const GeometryObject& body);
    /// Meshes a body's shape for the view within the running command's limits and answers the
    /// chordal deviation (mm) of the mesh made. When even the coarsest mesh does not fit them, the
    /// command is refused (named by `shownName`) and the shape stays unmeshed.
    double meshForDisplay(const TopoDS_Shape& shape, const std::string& shownName);
    /// Meshes the body presentation's shape by meshForDisplay and stops the presentation meshing
    /// on its own.
    void meshBody(const Handle(AIS_ColoredShape) & shown, const TopoDS_Shape& shape,
                  const std::string& shownName);
    void updateBody(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown);
    void applyBodyLook(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown);
    void rebuildSketch(const SketchLayers& layers, const SketchObject& sketch);
    void updatePlane(const Handle(AIS_Shape) & shown, const PlaneObject& plane);
    void addCanvas(const CanvasObject& canvas);
    void addScan(const ScanObject& scan);
    void addFit(const FitObject& fit);
    /// Gives the scan's presentation its mesh, colouring (the last visible measured deviation of
    /// it, else its shown regions) and placement.
    void updateScan(const ScanObject& scan);
    /// Colours the deviation's scan again and dresses its body again, and those it compared before.
    void updateDeviation(const DeviationObject& deviation);
    /// Gives the fit presentation its primitive's shape, or an empty one while the fit has an error.
    void updateFit(const Handle(AIS_Shape) & shown, const FitObject& fit);
    /// Whether a visible deviation with measured values compares the body named `body`.
    bool comparedBody(const std::string& body) const;
    /// Gives the canvas presentation its face and picture.
    void updateCanvas(const Handle(AIS_TexturedShape) & shown, const CanvasObject& canvas);
    /// Creates, updates or removes the outline of the body's cosmetic threads.
    void updateCosmeticThreads(const GeometryObject& body);
    /// The outline of the body whose history holds the hole or thread feature, when it is drawn.
    void updateThreadsOfFeature(const DocumentObject& feature);
    /// Gathers the clipping planes again (leaving out the section `excluded`, 0 for none) and
    /// gives them to every body, thread outline and instance body.
    void updateClipPlanes(ObjectId excluded);
    void applyClipPlanes(const Handle(AIS_InteractiveObject) & shown);
    void applyVisibility(const DocumentObject& object);
    void applyVisibilityToBodies();
    void applyVisibilityToAll();
    /// Erases the instance presentations and empties the list; the next refresh takes back those
    /// still drawn as they were, and removes the rest.
    void parkInstancePresentations();
    /// Dresses an instance body's presentation: its look (or the failed-connection colour), face
    /// boundaries, and see-through around an edited component.
    void dressInstanceBody(const Handle(AIS_ColoredShape) & shown, const InstanceDressing& dressing,
                           const DocumentObject* bodyObject, const ComponentObject& component,
                           const geometry::ElementNames* names);
    /// Lights the instance presentations of the highlighted IDs that the last refresh drew anew.
    void relightInstances();
    /// Refreshes the assembly once the event loop gets a turn, unless a refresh comes first.
    void scheduleAssemblyRefresh();
    /// Takes out the copies of a component body that leaves the document.
    void removeInstancesOfBody(const GeometryObject& body);
    struct AssemblyWalk;
    void drawInstance(AssemblyWalk& walk, const InstanceObject& instance, const gp_Trsf& parentPlacement,
                      const std::string& parentPath, int depth);
    /// Logs that an instance body could not be drawn and takes its presentation and its threads'
    /// outline, if made, out of the view's context.
    void skipInstanceBody(const Handle(AIS_InteractiveObject) & shown,
                          const Handle(AIS_InteractiveObject) & threads, const std::string& what,
                          const char* why);
    /// Every displayed object presenting the ID, for highlighting.
    std::vector<Handle(AIS_InteractiveObject)> presentationsOf(ObjectId id) const;
    void applyPickModes(const Handle(AIS_ColoredShape) & shown);
    void applyFocus(ObjectId id);
    void show(const Handle(AIS_InteractiveObject) & shown, int mode, int selectionMode, bool visible);
    void redraw();

    Document& document_;
    rendering::Viewport& viewport_;
    std::map<ObjectId, Handle(AIS_ColoredShape)> bodies_;
    std::map<ObjectId, SketchLayers> sketches_;
    /// The edges of each shown sketch's entities, kept so that a change makes only its own.
    std::map<ObjectId, SketchEdgeCache> sketchEdges_;
    std::map<ObjectId, Handle(AIS_Shape)> planes_;
    std::map<ObjectId, Handle(AIS_TexturedShape)> canvases_;
    std::map<ObjectId, Handle(ScanPresentation)> scans_;
    std::map<ObjectId, Handle(AIS_Shape)> fits_;
    /// Keyed by the body's ID.
    std::map<ObjectId, Handle(AIS_Shape)> threadOutlines_;
    std::vector<InstanceEntry> instances_;
    /// Instance presentations erased by a removal, waiting for the next refresh.
    std::vector<InstanceEntry> parked_;
    /// Whether the last refresh stopped at the instance limit (logged once until it no longer does).
    bool instanceLimitReached_ = false;
    /// Set while a removal has emptied the instance list and no refresh has drawn it again.
    bool assemblyStale_ = false;
    /// The context of the deferred refresh: a call still pending goes with the presenter.
    std::unique_ptr<QObject> deferred_ = std::make_unique<QObject>();
    PickModes pickModes_;
    ViewMeshOptions meshOptions_;
    const ViewMeshesAhead* ahead_ = nullptr;
    bool held_ = false;
    ObjectId focus_ = 0;
    /// The current clipping planes (null when nothing clips), the plane of the section form's
    /// preview and the section it edits.
    Handle(Graphic3d_SequenceOfHClipPlane) clipPlanes_;
    std::optional<gp_Pln> previewPlane_;
    ObjectId editedSection_ = 0;
    /// The Combine being removed: its tools count as not consumed while it is still listed.
    std::string ignoredCombine_;
    /// The deviation being removed: it no longer colours its scan or dresses its body.
    ObjectId removedDeviation_ = 0;
    /// The scan and body each deviation last compared (0: none), dressed again when it changes.
    struct DeviationTargets {
        ObjectId scan = 0;
        ObjectId body = 0;
    };
    std::map<ObjectId, DeviationTargets> deviationTargets_;
    /// The highlighted IDs as last given, and the displayed objects lit for them.
    std::vector<ObjectId> highlightedIds_;
    std::vector<Handle(AIS_InteractiveObject)> highlighted_;
    UpdateProbe probe_;
    /// Objects a fault left undrawn: presented afresh at their next change.
    std::set<ObjectId> undrawn_;
};

}  // namespace cad::ui
