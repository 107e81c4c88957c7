// The reference picker's life as the view's tool: activation and filters, the datums and markers
// it shows, the hover, and the mouse and key events of the view.
#include "app/forms/reference_picker.h"

#include <utility>

#include <QKeyEvent>
#include <QLoggingCategory>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS_Compound.hxx>

#include "app/forms/reference_picker_caches.h"
#include "app/panels/origin_planes.h"
#include "app/rendering/looks.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"

Q_LOGGING_CATEGORY(pickerLog, "kestravacad.picker")

namespace cad::ui {
namespace {

/// How the picker's own presentations look.
struct OverlayStyle {
    std::array<double, 3> color;  // sRGB
    double lineWidth;
    double transparency;
    double pointScale;
};
constexpr OverlayStyle kHighlightStyle{{5.0 / 255.0, 170.0 / 255.0, 61.0 / 255.0}, 4.0, 0.35, 3.0};
constexpr OverlayStyle kHoverStyle{{1.0, 0.78, 0.25}, 3.0, 0.5, 3.0};
constexpr std::array<double, 3> kMarkerColor{0.92, 0.94, 0.97};
constexpr double kMarkerScale = 2.6;

// The origin's presentations come in this order: three planes, three axes, the point.
constexpr std::size_t kFirstAxis = 3;
constexpr std::size_t kOriginPoint = 6;

TopoDS_Compound emptyCompound()
{
    TopoDS_Compound compound;
    BRep_Builder().MakeCompound(compound);
    return compound;
}

/// A shaded presentation on the topmost layer, displayed never selectable and without a redraw.
Handle(AIS_Shape) displayOverlay(const Handle(AIS_InteractiveContext) & context, const OverlayStyle& style)
{
    Handle(AIS_Shape) shown = new AIS_Shape(emptyCompound());
    const Quantity_Color color = srgbColor(style.color);
    shown->SetColor(color);
    shown->SetWidth(style.lineWidth);
    shown->SetTransparency(style.transparency);
    shown->Attributes()->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_BALL, color, style.pointScale));
    shown->SetZLayer(Graphic3d_ZLayerId_Topmost);
    context->Display(shown, AIS_Shaded, -1, Standard_False);
    return shown;
}

}  // namespace

/// Forgets what the picker keeps of a sketch once the sketch changes, and of everything when the
/// document is replaced.
class ReferencePicker::DocumentWatch : public DocumentObserver {
public:
    DocumentWatch(Document& document, ReferencePicker& picker) : document_(document), picker_(picker)
    {
        document_.addObserver(this);
    }
    ~DocumentWatch() override { document_.removeObserver(this); }
    DocumentWatch(const DocumentWatch&) = delete;
    DocumentWatch& operator=(const DocumentWatch&) = delete;

    void objectAdded(const DocumentObject& object) override { forget(object); }
    void objectRemoved(const DocumentObject& object) override { forget(object); }
    void objectChanged(const DocumentObject& object) override { forget(object); }

private:
    void forget(const DocumentObject& object)
    {
        picker_.highlightedPicks_.reset();
        if (object.typeName() != "Sketch") return;
        picker_.regionCache_.erase(object.name());
        picker_.caches_->forgetSketch(object.name());
    }

    Document& document_;
    ReferencePicker& picker_;
};

ReferencePicker::ReferencePicker(Document* document, rendering::Viewport* viewport,
                                 DocumentPresenter* presenter, QObject* parent)
    : QObject(parent),
      document_(document),
      viewport_(viewport),
      presenter_(presenter),
      caches_(std::make_unique<Caches>()),
      watch_(std::make_unique<DocumentWatch>(*document, *this))
{
}

ReferencePicker::~ReferencePicker()
{
    if (active_) deactivate();
}

void ReferencePicker::activate(const Filter& filter)
{
    regionCache_.clear();
    caches_->sketches.clear();
    caches_->regionShapes.clear();
    if (!active_) {
        const Handle(AIS_InteractiveContext)& context = viewport_->context();
        savedPickModes_ = presenter_->pickModes();
        // The hover shows what a click would pick; the kernel's own highlight of whatever it
        // detects would show things the filter refuses.
        savedAutoHighlight_ = context->AutomaticHilight();
        context->SetAutomaticHilight(Standard_False);
        active_ = true;
        highlight_ = displayOverlay(context, kHighlightStyle);
        highlightedPicks_.reset();
        markerHighlight_ = displayOverlay(context, kHighlightStyle);
        highlightedMarkers_.reset();
        hover_ = displayOverlay(context, kHoverStyle);
        viewport_->clearSelection();
        viewport_->setTool(this);
        viewport_->setToolCursor(Qt::PointingHandCursor);
        viewport_->installEventFilter(this);
    }
    setFilter(filter);
}

void ReferencePicker::setFilter(const Filter& filter)
{
    filter_ = filter;
    if (!active_) return;
    presenter_->setPickModes(
        PickModes{filter_.planes || filter_.faces || filter_.bodies, filter_.edges, filter_.vertices});
    removeDatums();
    if (filter_.originPlanes || filter_.axes || filter_.origin) showDatums();
    showMarkers();
    clearHover();
    viewport_->requestRedraw();
}

void ReferencePicker::deactivate()
{
    if (!active_) return;
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    removeDatums();
    removePresentation(markerPresentation_);
    removePresentation(highlight_);
    removePresentation(markerHighlight_);
    removePresentation(hover_);
    context->ClearDetected(Standard_False);
    context->SetAutomaticHilight(savedAutoHighlight_);
    presenter_->setPickModes(savedPickModes_);
    viewport_->removeEventFilter(this);
    active_ = false;
    hoverKey_.clear();
    // Another tool may have taken the view meanwhile: that one stays.
    if (viewport_->tool() == this) viewport_->setTool(nullptr);
    emit hoverTextChanged(QString());
    viewport_->requestRedraw();
}

void ReferencePicker::setMarkers(std::vector<Marker> markers)
{
    markerList_ = std::move(markers);
    highlightedMarkers_.reset();
    showMarkers();
    viewport_->requestRedraw();
}

void ReferencePicker::showDatums()
{
    const double size = originPlaneSize(*document_, &caches_->originSizes);
    if (size != planeSize_) highlightedPicks_.reset();
    planeSize_ = size;
    const std::vector<Handle(AIS_InteractiveObject)> all = makeOriginPlanePresentations(planeSize_, true);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool wanted = i < kFirstAxis     ? filter_.originPlanes
                            : i < kOriginPoint ? filter_.axes
                                               : filter_.origin;
        if (wanted) datums_.push_back(all[i]);
    }
    displayOriginPlanes(viewport_->context(), datums_);
}

void ReferencePicker::removeDatums()
{
    for (const Handle(AIS_InteractiveObject) & datum : datums_) {
        viewport_->context()->Remove(datum, Standard_False);
    }
    datums_.clear();
}

void ReferencePicker::showMarkers()
{
    removePresentation(markerPresentation_);
    if (!active_ || !filter_.markers || markerList_.empty()) return;
    TopoDS_Compound points = emptyCompound();
    BRep_Builder builder;
    for (const Marker& marker : markerList_) {
        builder.Add(points, BRepBuilderAPI_MakeVertex(marker.point).Vertex());
    }
    markerPresentation_ = new AIS_Shape(points);
    markerPresentation_->Attributes()->SetPointAspect(
        new Prs3d_PointAspect(Aspect_TOM_BALL, srgbColor(kMarkerColor), kMarkerScale));
    markerPresentation_->SetZLayer(Graphic3d_ZLayerId_Topmost);
    viewport_->context()->Display(markerPresentation_, AIS_WireFrame, -1, Standard_False);
}

void ReferencePicker::removePresentation(Handle(AIS_Shape) & shown)
{
    if (shown.IsNull()) return;
    viewport_->context()->Remove(shown, Standard_False);
    shown.Nullify();
}

void ReferencePicker::clearHover()
{
    if (hoverKey_.empty()) return;
    hoverKey_.clear();
    hover_->SetShape(emptyCompound());
    viewport_->context()->Redisplay(hover_, Standard_False);
    emit hoverTextChanged(QString());
}

void ReferencePicker::updateHover(const std::optional<std::string>& reference, bool expandChains)
{
    std::vector<std::string> list;
    if (reference) list = expandChains ? expandChain(*reference) : std::vector<std::string>{*reference};
    std::string key;
    for (const std::string& item : list) key += item + ";";
    if (key == hoverKey_ || !active_) return;
    hoverKey_ = key;

    TopoDS_Compound shapes = emptyCompound();
    BRep_Builder builder;
    for (const std::string& item : list) {
        const TopoDS_Shape shape = resolve(item);
        if (!shape.IsNull()) builder.Add(shapes, shape);
    }
    geometry::withKernelGuard(
        [&] {
            hover_->SetShape(shapes);
            viewport_->context()->Redisplay(hover_, Standard_False);
        },
        [&](const std::string& failure) { qCWarning(pickerLog) << "hover not drawn:" << failure.c_str(); });

    QString text;
    if (list.size() == 1) {
        text = describeReference(*document_, list.front());
    } else if (list.size() > 1) {
        text = tr("%1 and %n more (Shift: just this one)", nullptr, static_cast<int>(list.size() - 1))
                   .arg(describeReference(*document_, *reference));
    }
    emit hoverTextChanged(text);
    viewport_->requestRedraw();
}

void ReferencePicker::mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    updateHover(pickAt(position), !(modifiers & Qt::ShiftModifier));
}

void ReferencePicker::leave()
{
    updateHover(std::nullopt, false);
}

bool ReferencePicker::mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    const std::optional<std::string> reference = pickAt(position);
    if (!reference) {
        emit pickedNothing();
        return true;
    }
    const std::vector<std::string> list =
        (modifiers & Qt::ShiftModifier) ? std::vector<std::string>{*reference} : expandChain(*reference);
    if (list.size() < 2) {
        emit picked(*reference);
    } else {
        emit pickedChain(list);
    }
    return true;
}

bool ReferencePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (active_ && watched == viewport_ && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ReferencePicker::keyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) return false;
    emit escapePressed();
    return true;
}

ReferencePicker::Filter profileFilter()
{
    ReferencePicker::Filter filter;
    filter.faces = true;
    filter.planarFacesOnly = true;
    filter.sketches = true;
    filter.regions = true;
    return filter;
}

}  // namespace cad::ui
