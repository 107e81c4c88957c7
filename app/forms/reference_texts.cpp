// Reference texts as people see them and as the view draws them: the display text of a reference,
// the scan triangle references only the window knows, the shape drawn for a reference and the
// highlight of the picked ones.
#include <charconv>
#include <cstring>
#include <string_view>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "app/forms/reference_picker.h"
#include "app/forms/reference_picker_caches.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/scan/fit.h"
#include "core/scan/scan_object.h"

namespace cad::ui {
namespace {

constexpr std::string_view kTriangleLead = "Triangle(";
const QString kSeparator = QStringLiteral(" \u203a ");

bool isOriginPlane(const std::string& text)
{
    return text == "XY" || text == "XZ" || text == "YZ";
}
bool isOriginAxis(const std::string& text)
{
    return text == "X" || text == "Y" || text == "Z";
}

/// The name shown for the object a reference starts with: an instance's display name, else the
/// label, else the name; the text as written when no object has that name.
QString objectDisplayName(const Document& document, const std::string& objectPart, bool instances)
{
    const DocumentObject* object = document.objectNamed(objectPart);
    if (object == nullptr) return QString::fromStdString(objectPart);
    if (const auto* instance = dynamic_cast<const InstanceObject*>(object);
        instance != nullptr && instances) {
        return QString::fromStdString(instanceDisplayName(document, *instance));
    }
    return QString::fromStdString(object->label().empty() ? object->name() : object->label());
}

/// "plane region" and the like for a triangle in a fitted region of its scan, else "surface".
QString triangleRegionText(const Document& document, const TriangleReference& triangle)
{
    const auto* scan = dynamic_cast<const ScanObject*>(document.objectNamed(triangle.object));
    const scan::Segmentation* regions = scan != nullptr ? scan->regions().get() : nullptr;
    if (regions != nullptr && triangle.index < regions->regionOf.size()) {
        const auto region = static_cast<std::uint32_t>(regions->regionOf[triangle.index]);
        if (region != 0xFFFFFFFFu && region < regions->regions.size()) {
            const auto kind = static_cast<scan::FitKind>(regions->regions[region].kind);
            return ReferencePicker::tr("%1 region").arg(QString::fromUtf8(scan::fitKindName(kind).data()));
        }
    }
    return ReferencePicker::tr("surface");
}

TopoDS_Shape triangleShape(const Document& document, const TriangleReference& triangle)
{
    const auto* scan = document.findAs<ScanObject>(triangle.object);
    if (scan == nullptr || scan->mesh() == nullptr || triangle.index >= scan->mesh()->triangles.size())
        return {};
    const scan::Mesh& mesh = *scan->mesh();
    gp_Pnt corners[3];
    for (int i = 0; i < 3; ++i) {
        const scan::Point3f& p = mesh.vertices[mesh.triangles[triangle.index][i]];
        const scan::Vec3 placed = scan->transform.apply({p[0], p[1], p[2]});
        corners[i] = gp_Pnt(placed[0], placed[1], placed[2]);
    }
    BRepBuilderAPI_MakePolygon polygon(corners[0], corners[1], corners[2], Standard_True);
    if (!polygon.IsDone()) return {};
    BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
    if (face.IsDone()) return face.Face();
    return polygon.Wire();
}

}  // namespace

std::optional<TriangleReference> parseTriangleReference(const std::string& reference)
{
    const std::size_t slash = reference.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(reference).substr(slash + 1);
    if (rest.size() < kTriangleLead.size() || !rest.starts_with(kTriangleLead) || !reference.ends_with(')')) {
        return std::nullopt;
    }
    std::string_view number = rest.substr(kTriangleLead.size(), rest.size() - kTriangleLead.size() - 1);
    // Blanks as the C library counts them may come first; then digits, and only digits: a sign
    // would let "-1" or "-18446744073709551615" wrap around to a triangle.
    while (!number.empty() && std::strchr(" \t\n\v\f\r", number.front()) != nullptr) number.remove_prefix(1);
    std::uint32_t index = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (error != std::errc() || end == number.data()) return std::nullopt;
    return TriangleReference{reference.substr(0, slash), index};
}

QString describeReference(const Document& document, const std::string& reference)
{
    if (isOriginPlane(reference))
        return ReferencePicker::tr("%1 plane").arg(QString::fromStdString(reference));
    if (isOriginAxis(reference)) return ReferencePicker::tr("%1 axis").arg(QString::fromStdString(reference));
    if (reference == "Origin") return ReferencePicker::tr("Origin");
    if (reference.starts_with('@')) {
        QString text = QString::fromStdString(reference.substr(1));
        text.replace(QLatin1Char('_'), QLatin1Char(' '));
        text.replace(QStringLiteral("center center"), QStringLiteral("center"));
        if (!text.isEmpty()) text[0] = text[0].toUpper();
        return text;
    }
    if (const std::optional<TriangleReference> triangle = parseTriangleReference(reference)) {
        return objectDisplayName(document, triangle->object, false) + kSeparator +
               triangleRegionText(document, *triangle);
    }
    const std::size_t slash = reference.find('/');
    if (slash == std::string::npos) return objectDisplayName(document, reference, true);
    return objectDisplayName(document, reference.substr(0, slash), true) + kSeparator +
           QString::fromStdString(reference.substr(slash + 1));
}

TopoDS_Shape ReferencePicker::resolve(const std::string& reference) const
{
    return geometry::withKernelGuard(
        [&]() -> TopoDS_Shape {
            if (const std::optional<TriangleReference> triangle = parseTriangleReference(reference)) {
                return triangleShape(*document_, *triangle);
            }
            if (reference.starts_with('@')) {
                for (const Marker& marker : markerList_) {
                    if ("@" + marker.name == reference)
                        return BRepBuilderAPI_MakeVertex(marker.point).Vertex();
                }
                return {};
            }
            const Result<ResolvedReference> resolved = resolveReference(*document_, reference);
            if (!resolved.ok()) return {};
            if (!resolved->shape.IsNull()) return resolved->shape;
            const double s = planeSize_;
            const bool datum = isOriginPlane(reference) || isOriginAxis(reference);
            if (resolved->plane) {
                const gp_Pln plane(*resolved->plane);
                return datum ? BRepBuilderAPI_MakeFace(plane, kAxisStrip * s, s, kAxisStrip * s, s).Face()
                             : BRepBuilderAPI_MakeFace(plane, -s / 2.0, s / 2.0, -s / 2.0, s / 2.0).Face();
            }
            if (resolved->axis) {
                const gp_Pnt from = resolved->axis->Location();
                const gp_Vec along(resolved->axis->Direction());
                return datum ? BRepBuilderAPI_MakeEdge(from, from.Translated(along * s)).Edge()
                             : BRepBuilderAPI_MakeEdge(from.Translated(along * (-s / 2.0)),
                                                       from.Translated(along * (s / 2.0)))
                                   .Edge();
            }
            return {};
        },
        [&](const std::string& failure) {
            qCDebug(pickerLog) << "nothing drawn for" << reference.c_str() << ":" << failure.c_str();
            return TopoDS_Shape();
        });
}

bool ReferencePicker::drawPicks(const Handle(AIS_Shape) & shown, const std::vector<std::string>& references)
{
    TopoDS_Compound shapes;
    BRep_Builder builder;
    builder.MakeCompound(shapes);
    return geometry::withKernelGuard(
        [&] {
            for (const std::string& reference : references) {
                const TopoDS_Shape shape = resolve(reference);
                if (shape.IsNull()) continue;
                switch (shape.ShapeType()) {
                    case TopAbs_FACE:
                    case TopAbs_WIRE:
                    case TopAbs_EDGE:
                    case TopAbs_VERTEX:
                        builder.Add(shapes, shape);
                        break;
                    default: {
                        // A body is outlined rather than covered.
                        TopTools_IndexedMapOfShape edges;
                        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
                        for (int i = 1; i <= edges.Extent(); ++i) builder.Add(shapes, edges(i));
                    }
                }
            }
            shown->SetShape(shapes);
            viewport_->context()->Redisplay(shown, Standard_False);
            return true;
        },
        [&](const std::string& failure) {
            qCWarning(pickerLog) << "picks not drawn:" << failure.c_str();
            return false;
        });
}

void ReferencePicker::showPicked(const std::vector<std::string>& references)
{
    if (!active_) return;
    std::vector<std::string> markers;
    std::vector<std::string> others;
    for (const std::string& reference : references) {
        (reference.starts_with('@') ? markers : others).push_back(reference);
    }
    bool drawn = false;
    if (highlightedPicks_ != others) {
        highlightedPicks_.reset();
        if (drawPicks(highlight_, others)) highlightedPicks_ = std::move(others);
        drawn = true;
    }
    if (highlightedMarkers_ != markers) {
        highlightedMarkers_.reset();
        if (drawPicks(markerHighlight_, markers)) highlightedMarkers_ = std::move(markers);
        drawn = true;
    }
    if (drawn) viewport_->requestRedraw();
}

}  // namespace cad::ui
