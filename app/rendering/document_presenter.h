// The document presenter: keeps the 3D view's displayed objects in step with the document as one
// of its observers. Bodies, sketches and construction planes are drawn; selection and pick modes
// are kept here too.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <AIS_ColoredShape.hxx>
#include <AIS_Shape.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>

#include "core/document/document_object.h"

namespace cad {
class Document;
class GeometryObject;
class SketchObject;
class PlaneObject;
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

/// The shape a presentation shows: `shape`, or an empty compound when it is null.
TopoDS_Shape displayableShape(const TopoDS_Shape& shape);
/// Sets the presentation's meshing to an absolute chordal deviation of 0.0002 of the shape's
/// diagonal (held between 0.002 and 0.2 mm) and an angle of 5 degrees.
void setMeshQuality(const Handle(AIS_Shape) & presentation, const TopoDS_Shape& shape);

class DocumentPresenter : public DocumentObserver {
public:
    /// The five displayed layers of a sketch: free, determined, construction, points, projected.
    using SketchLayers = std::array<Handle(AIS_Shape), 5>;

    /// Registers with the document and presents every object already in it. Both must outlive it.
    DocumentPresenter(Document& document, rendering::Viewport& viewport);
    /// Unregisters; the displayed objects stay with the view's context.
    ~DocumentPresenter() override;
    DocumentPresenter(const DocumentPresenter&) = delete;
    DocumentPresenter& operator=(const DocumentPresenter&) = delete;

    void objectAdded(const DocumentObject& object) override;
    void objectRemoved(const DocumentObject& object) override;
    void objectChanged(const DocumentObject& object) override;
    void settingsChanged() override;

    /// What the view's context has selected, as objects and elements.
    std::vector<SelectionEntry> selection() const;
    /// The object a displayed object stands for; 0 when none.
    ObjectId objectIdOf(const Handle(AIS_InteractiveObject) & shown) const;
    /// Highlights the objects with these IDs (and no others).
    void setHighlighted(const std::vector<ObjectId>& ids);
    void setPickModes(const PickModes& modes);
    const PickModes& pickModes() const { return pickModes_; }
    /// Draws `id` in full and everything else see-through; 0 ends the focus.
    void setFocusObject(ObjectId id);

    /// The presentations, for tests and tools.
    Handle(AIS_ColoredShape) bodyPresentation(ObjectId id) const;
    const SketchLayers* sketchLayers(ObjectId id) const;
    Handle(AIS_Shape) planePresentation(ObjectId id) const;

private:
    void addBody(const GeometryObject& body);
    void updateBody(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown);
    void applyBodyLook(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown);
    void rebuildSketch(const SketchLayers& layers, const SketchObject& sketch);
    void updatePlane(const Handle(AIS_Shape) & shown, const PlaneObject& plane);
    void applyVisibility(const DocumentObject& object);
    void applyVisibilityToBodies();
    void applyPickModes(const Handle(AIS_ColoredShape) & shown);
    void applyFocus(ObjectId id);
    void show(const Handle(AIS_InteractiveObject) & shown, int mode, int selectionMode, bool visible);
    void redraw();

    Document& document_;
    rendering::Viewport& viewport_;
    std::map<ObjectId, Handle(AIS_ColoredShape)> bodies_;
    std::map<ObjectId, SketchLayers> sketches_;
    std::map<ObjectId, Handle(AIS_Shape)> planes_;
    PickModes pickModes_;
    ObjectId focus_ = 0;
    /// The Combine being removed: its tools count as not consumed while it is still listed.
    std::string ignoredCombine_;
    std::vector<Handle(AIS_InteractiveObject)> highlighted_;
};

}  // namespace cad::ui
