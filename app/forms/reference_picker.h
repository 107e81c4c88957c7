// The reference picker: the viewport tool behind the pick fields of the window's forms and cards.
// It shows what a click would pick under the cursor, turns the click into a reference text
// ("Body1/Face3", "Sketch1/Region(Line1+Line2+Line3)", "XY", "@top_center", "Scan1/Triangle(12)")
// and highlights the references a form holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <AIS_Shape.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport_tool.h"

namespace cad {
class Document;
class SketchObject;
}  // namespace cad

namespace cad::rendering {
class Viewport;
}

namespace cad::scan {
struct Mesh;
class TriangleRayIndex;
}  // namespace cad::scan

namespace cad::ui {

/// One triangle of a scan mesh: the scan object's name and the triangle's index.
struct TriangleReference {
    std::string object;
    std::uint32_t index = 0;
};

/// The scan triangle a reference names: the object's name, "/Triangle(", a decimal index and ")".
/// Blanks may come before the digits, and the number ends at the first character that is not a
/// digit ("( 7)" and "(7a)" read 7). Nothing without a "/", without digits, with a sign before
/// them, or for an index above 4294967295.
std::optional<TriangleReference> parseTriangleReference(const std::string& reference);

/// The short text shown for a reference in pick fields and hover tips: "XY plane", "Z axis",
/// "Origin", a marker's name in words ("@top_center_center" reads "Top center"), and otherwise the
/// object's shown name (its label, else its name; an instance's display name; the text as written
/// when no object has that name), followed by " › " and the element after the first "/" (for a
/// scan triangle, "surface" or the fitted kind of its region, as in "plane region").
QString describeReference(const Document& document, const std::string& reference);

/// Distance from `p` to the segment from `a` to `b` (to `a` when the two ends coincide), in the
/// units of the points.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b);

class ReferencePicker : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    /// What the view lets a person pick: sixteen one-byte switches, all off by default.
    struct Filter {
        bool originPlanes = false;     ///< the origin planes "XY", "XZ", "YZ"
        bool axes = false;             ///< the origin axes; fitted scan primitives with an axis
        bool origin = false;           ///< "Origin"; fitted primitives that are neither plane nor axis
        bool planes = false;           ///< construction planes and plane fits of scans
        bool faces = false;            ///< faces of bodies
        bool planarFacesOnly = false;  ///< restricts `faces` to flat faces
        bool edges = false;            ///< edges of bodies; axis fits of scans
        bool vertices = false;         ///< vertices of bodies; point-like fits of scans
        bool bodies = false;           ///< a whole body or component instance
        bool sketches = false;         ///< a whole sketch, picked by one of its curves
        bool sketchCurves = false;     ///< one sketch curve
        bool sketchPoints = false;     ///< a named point of a sketch curve
        bool regions = false;          ///< a closed region of a sketch
        bool markers = false;          ///< the named marker points ("@" and a name)
        bool scanTriangles = false;    ///< one triangle of a scan mesh
        bool chains = false;           ///< an edge or sketch curve brings its whole loop or chain
        bool operator==(const Filter&) const = default;
    };

    /// A named point a form offers; picked as "@" followed by the name.
    struct Marker {
        std::string name;
        gp_Pnt point;  ///< mm
    };

    /// What the view's own detection found under a point.
    struct ViewHit {
        std::optional<std::string> text;
        /// Solid for a whole body or instance, else the element's type; TopAbs_SHAPE for nothing.
        TopAbs_ShapeEnum kind = TopAbs_SHAPE;
        /// Where the detection ray met the detected object.
        std::optional<gp_Pnt> point;
    };

    /// A sketch's closed regions: the region's name ("Region(Arc1+Line1)") and its face.
    using RegionList = std::vector<std::pair<std::string, TopoDS_Face>>;

    /// Nothing is shown until `activate`. The document, view and presenter must outlive it.
    ReferencePicker(Document* document, rendering::Viewport* viewport, DocumentPresenter* presenter,
                    QObject* parent = nullptr);
    ~ReferencePicker() override;
    ReferencePicker(const ReferencePicker&) = delete;
    ReferencePicker& operator=(const ReferencePicker&) = delete;

    /// Makes the picker the view's tool (keeping the presenter's pick modes to give back) and
    /// applies `filter`; forgets the sketch regions built before.
    void activate(const Filter& filter);
    /// Takes everything the picker shows out of the view, gives back the pick modes and the view,
    /// and emits an empty hover text. Nothing while inactive.
    void deactivate();
    /// Stores the filter; while active, also sets the pick modes, the datums, the markers and
    /// clears the hover.
    void setFilter(const Filter& filter);
    /// Replaces the markers; they show while active with `markers` on.
    void setMarkers(std::vector<Marker> markers);
    /// Draws these references as the picked ones (a body by its edges); only while active.
    void showPicked(const std::vector<std::string>& references);

    /// The one reference under the widget point (logical pixels) that the filter admits.
    std::optional<std::string> pickAt(const QPointF& position);
    /// The loop or chain a picked body edge or sketch curve belongs to (with `chains` on); the
    /// reference alone otherwise. Never empty.
    std::vector<std::string> expandChain(const std::string& reference);
    /// The shape drawn for a reference; null when there is nothing to draw.
    TopoDS_Shape resolve(const std::string& reference) const;
    /// What the view's detection finds under the widget point, as the filter admits it.
    ViewHit viewHit(const QPointF& position);
    /// Whether the filter admits this face, edge or vertex of a body.
    bool acceptsElement(const TopoDS_Shape& element) const;
    /// Every bounded region of the sketch with its name, built once per sketch and activation (and
    /// again after the sketch changes).
    const RegionList& regionsOf(const SketchObject& sketch);
    /// Shows `reference` (its chain when `expandChains`) as the hover and emits its text; nothing
    /// happens while the hovered list is the same.
    void updateHover(const std::optional<std::string>& reference, bool expandChains);

    bool isActive() const { return active_; }
    const Filter& filter() const { return filter_; }
    /// Side of the origin-plane squares and length of the axes the picker shows, mm.
    double planeSize() const { return planeSize_; }
    const std::vector<Marker>& markers() const { return markerList_; }
    /// The hovered references, each followed by ";".
    const std::string& hoverKey() const { return hoverKey_; }
    /// What the picker shows, for tests: the datums, the markers, the picked and the hovered.
    const std::vector<Handle(AIS_InteractiveObject)>& datumPresentations() const { return datums_; }
    const Handle(AIS_Shape) & markerPresentation() const { return markerPresentation_; }
    const Handle(AIS_Shape) & highlightPresentation() const { return highlight_; }
    /// The picked markers, drawn apart from the other picks.
    const Handle(AIS_Shape) & pickedMarkerPresentation() const { return markerHighlight_; }
    const Handle(AIS_Shape) & hoverPresentation() const { return hover_; }

    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;
    bool keyPress(QKeyEvent* event) override;

    /// A sketch whose points, curves and regions are never picked (the sketch projected into).
    std::string excludeSketch;
    /// When set, the only sketch whose points, curves and regions are picked, shown or not.
    std::string onlySketch;

protected:
    /// While active, Escape in the view is the picker's: the window's shortcut for it stays quiet.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void picked(const std::string& reference);
    void pickedChain(const std::vector<std::string>& references);
    /// A press found nothing that the filter admits.
    void pickedNothing();
    void hoverTextChanged(const QString& text);
    void escapePressed();

private:
    struct Caches;
    class DocumentWatch;

    void showDatums();
    void removeDatums();
    void showMarkers();
    /// Draws the references into `shown`; false when the kernel failed.
    bool drawPicks(const Handle(AIS_Shape) & shown, const std::vector<std::string>& references);
    void removePresentation(Handle(AIS_Shape) & shown);
    /// Empties the hover and emits an empty text when something was hovered.
    void clearHover();
    std::vector<const SketchObject*> pickableSketches() const;
    std::optional<std::string> findUnderCursor(const QPointF& position);
    /// The region of the nearest pickable sketch under the point that lies in front of the hit.
    std::optional<std::string> regionUnder(const QPointF& position, const ViewHit& hit,
                                           const std::vector<const SketchObject*>& sketches);
    /// The named edges of the loop the body edge lies on; empty when it has none to offer.
    std::vector<std::string> faceLoopOf(const std::string& objectPart, const std::string& elementPart);
    /// The mesh's ray index, built on first use and kept while the mesh lives.
    const scan::TriangleRayIndex& scanIndex(const std::shared_ptr<const scan::Mesh>& mesh);

    Document* document_;
    rendering::Viewport* viewport_;
    DocumentPresenter* presenter_;
    bool active_ = false;
    Filter filter_;
    PickModes savedPickModes_;
    bool savedAutoHighlight_ = true;
    double planeSize_ = 100.0;
    std::vector<Handle(AIS_InteractiveObject)> datums_;
    std::vector<Marker> markerList_;
    Handle(AIS_Shape) markerPresentation_;
    Handle(AIS_Shape) highlight_;
    /// The picks other than markers that the highlight draws, until the document changes:
    /// unchanged picks are not resolved and drawn again (a picked body's outline can be large).
    std::optional<std::vector<std::string>> highlightedPicks_;
    /// The picked markers, kept apart so that markers that move redraw only themselves.
    Handle(AIS_Shape) markerHighlight_;
    std::optional<std::vector<std::string>> highlightedMarkers_;
    Handle(AIS_Shape) hover_;
    std::string hoverKey_;
    std::map<std::string, RegionList> regionCache_;
    std::unique_ptr<Caches> caches_;
    std::unique_ptr<DocumentWatch> watch_;
};

static_assert(sizeof(ReferencePicker::Filter) == 16, "the filter is one block of sixteen switches");

/// What a profile may be: flat faces of bodies, whole sketches and closed regions of sketches.
ReferencePicker::Filter profileFilter();

}  // namespace cad::ui
