// Evaluation of construction planes: the seven kinds, the size rule, the flip, and the change test
// that decides whether a recompute must go on to the plane's dependants.
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/entity_pins.h"
#include "core/document/plane_objects.h"

namespace cad {
namespace {

constexpr double kTiny = 1e-9;
/// Longest stretch of an unknown kind quoted in its message (bytes).
constexpr std::size_t kShownKindLength = 64;

/// A reference text and what it resolved to.
struct Input {
    std::string text;
    ResolvedReference value;
};

std::string quoted(const Input& input)
{
    return "'" + text::excerpt(input.text) + "'";
}

Error notAPlane(const Input& input)
{
    return Error{quoted(input) + " isn't a plane or flat face."};
}

Error notALine(const Input& input)
{
    return Error{quoted(input) + " isn't a straight edge, line or axis."};
}

Error notAPoint(const Input& input)
{
    return Error{quoted(input) + " isn't a point."};
}

gp_Ax3 frameOf(const gp_XYZ& origin, const gp_XYZ& normal, const gp_XYZ& xDirection)
{
    return gp_Ax3(gp_Pnt(origin), gp_Dir(normal), gp_Dir(xDirection));
}

Result<gp_Ax3> offsetPlane(const std::vector<Input>& in, const Json& definition)
{
    const std::optional<gp_Ax3> base = referencePlane(in[0].value);
    if (!base) {
        return notAPlane(in[0]);
    }
    gp_Ax3 frame = *base;
    const double distance = numberOr(definition, "distance", 0.0);
    frame.SetLocation(gp_Pnt(base->Location().XYZ() + base->Direction().XYZ() * distance));
    return frame;
}

Result<gp_Ax3> anglePlane(const std::vector<Input>& in, const Json& definition)
{
    const std::optional<gp_Ax1> line = referenceLine(in[0].value);
    if (!line) {
        return notALine(in[0]);
    }
    const gp_XYZ d = line->Direction().XYZ();
    gp_XYZ v;
    if (in.size() >= 2) {
        const std::optional<gp_Ax3> base = referencePlane(in[1].value);
        if (!base) {
            return notAPlane(in[1]);
        }
        v = base->Direction().XYZ();
    } else if (in[0].value.kind == ReferenceKind::SketchCurve && in[0].value.plane) {
        v = in[0].value.plane->Direction().XYZ();
    } else {
        double best = 2.0;
        for (const gp_XYZ& axis : {gp_XYZ(0, 0, 1), gp_XYZ(0, 1, 0), gp_XYZ(1, 0, 0)}) {
            const double along = std::abs(d.Dot(axis));
            if (along < best - kTiny) {
                best = along;
                v = axis;
            }
        }
    }
    const gp_XYZ w = v - d * v.Dot(d);
    if (w.Modulus() < kTiny) {
        return Error{"The line is perpendicular to the plane it's measured from."};
    }
    gp_Dir normal(w);
    normal.Rotate(*line, numberOr(definition, "angle", 0.0) * std::numbers::pi / 180.0);
    return gp_Ax3(line->Location(), normal, line->Direction());
}

Result<gp_Ax3> midplane(const std::vector<Input>& in)
{
    const std::optional<gp_Ax3> a = referencePlane(in[0].value);
    if (!a) {
        return notAPlane(in[0]);
    }
    const std::optional<gp_Ax3> b = referencePlane(in[1].value);
    if (!b) {
        return notAPlane(in[1]);
    }
    const gp_XYZ oa = a->Location().XYZ();
    const gp_XYZ ob = b->Location().XYZ();
    const gp_XYZ na = a->Direction().XYZ();
    const gp_XYZ nb = b->Direction().XYZ();
    const gp_XYZ m = (oa + ob) / 2.0;
    const gp_XYZ l = na.Crossed(nb);
    if (l.Modulus() < kTiny) {
        const double s = (ob - oa).Dot(na) / 2.0;
        const gp_XYZ q = oa + na * s;
        return frameOf(m - na * (m - q).Dot(na), na, a->XDirection().XYZ());
    }
    const double ha = na.Dot(oa);
    const double hb = nb.Dot(ob);
    const gp_XYZ p0 = (nb.Crossed(l) * ha + l.Crossed(na) * hb) / l.SquareModulus();
    const gp_XYZ lu = l / l.Modulus();
    return frameOf(p0 + lu * (m - p0).Dot(lu), na - nb, l);
}

Result<gp_Ax3> threePointPlane(const std::vector<Input>& in, double& hint)
{
    gp_XYZ p[3];
    for (int i = 0; i < 3; ++i) {
        if (!in[i].value.point) {
            return notAPoint(in[i]);
        }
        p[i] = in[i].value.point->XYZ();
    }
    const gp_XYZ u = p[1] - p[0];
    const gp_XYZ v = p[2] - p[0];
    const gp_XYZ n = u.Crossed(v);
    if (n.Modulus() < kTiny) {
        return Error{"The three points are in a line."};
    }
    hint = 0.7 * std::max({hint, u.Modulus(), v.Modulus(), (p[2] - p[1]).Modulus()});
    return frameOf((p[0] + p[1] + p[2]) / 3.0, n, u);
}

Result<gp_Ax3> throughPlane(const std::vector<Input>& in)
{
    const std::optional<gp_Ax1> first = referenceLine(in[0].value);
    if (!first) {
        return notALine(in[0]);
    }
    const gp_XYZ d1 = first->Direction().XYZ();
    const gp_XYZ p1 = in[0].value.point.value_or(first->Location()).XYZ();
    const ResolvedReference& second = in[1].value;
    std::optional<gp_Ax1> secondLine;
    if (second.kind != ReferenceKind::Point && second.kind != ReferenceKind::Vertex) {
        secondLine = referenceLine(second);
    }
    gp_XYZ p2;
    gp_XYZ n;
    if (secondLine) {
        p2 = second.point.value_or(secondLine->Location()).XYZ();
        const gp_XYZ d2 = secondLine->Direction().XYZ();
        const gp_XYZ cross = d1.Crossed(d2);
        if (cross.Modulus() < kTiny) {
            n = d1.Crossed(p2 - p1);
        } else {
            const double gap = std::abs((p2 - p1).Dot(cross / cross.Modulus()));
            if (gap > std::max((p2 - p1).Modulus(), 1.0) * 1e-6) {
                return Error{"The two lines don't lie in one plane."};
            }
            n = cross;
        }
    } else {
        if (!second.point) {
            return Error{quoted(in[1]) + " isn't a line or a point."};
        }
        p2 = second.point->XYZ();
        n = d1.Crossed(p2 - p1);
    }
    if (n.Modulus() < kTiny) {
        return Error{"The point is on the line: that doesn't fix a plane."};
    }
    return frameOf((p1 + p2) / 2.0, n, d1);
}

Result<gp_Ax3> tangentPlane(const std::vector<Input>& in, const Json& definition)
{
    const ResolvedReference& face = in[0].value;
    if (face.kind != ReferenceKind::Face || !(face.radius > 0.0)) {
        return Error{quoted(in[0]) + " isn't a cylindrical or spherical face."};
    }
    const bool cylinder = face.axis.has_value();
    gp_XYZ c;
    gp_XYZ a(0.0, 0.0, 1.0);
    if (cylinder) {
        c = face.axis->Location().XYZ();
        a = face.axis->Direction().XYZ();
    } else {
        c = face.point.value_or(gp_Pnt()).XYZ();
    }
    gp_XYZ foot = c;
    if (cylinder) {
        const gp_XYZ q = face.point.value_or(gp_Pnt(c)).XYZ();
        foot = c + a * (q - c).Dot(a);
    }
    gp_XYZ d;
    if (in.size() >= 2) {
        if (!in[1].value.point) {
            return notAPoint(in[1]);
        }
        d = in[1].value.point->XYZ() - foot;
        if (cylinder) {
            d -= a * d.Dot(a);
        }
    } else {
        gp_Dir radial = perpendicularDirection(gp_Dir(a));
        radial.Rotate(gp_Ax1(gp_Pnt(c), gp_Dir(a)),
                      numberOr(definition, "angle", 0.0) * std::numbers::pi / 180.0);
        d = radial.XYZ();
    }
    if (d.Modulus() < kTiny) {
        return Error{"The point is on the axis: no tangent plane there."};
    }
    const gp_Dir n(d);
    const gp_Pnt origin(foot + n.XYZ() * face.radius);
    return gp_Ax3(origin, n, cylinder ? gp_Dir(a) : perpendicularDirection(n));
}

Result<gp_Ax3> normalPlane(const std::vector<Input>& in, const Json& definition)
{
    const ResolvedReference& curve = in[0].value;
    if ((curve.kind != ReferenceKind::Edge && curve.kind != ReferenceKind::SketchCurve) ||
        curve.shape.IsNull()) {
        return Error{quoted(in[0]) + " isn't a curve."};
    }
    TopExp_Explorer edges(curve.shape, TopAbs_EDGE);
    double first = 0.0;
    double last = 0.0;
    Handle(Geom_Curve) path;
    if (edges.More()) {
        path = BRep_Tool::Curve(TopoDS::Edge(edges.Current()), first, last);
    }
    if (path.IsNull()) {
        return Error{quoted(in[0]) + " has no curve."};
    }
    double t = 0.0;
    if (in.size() >= 2) {
        if (!in[1].value.point) {
            return notAPoint(in[1]);
        }
        GeomAPI_ProjectPointOnCurve projection(*in[1].value.point, path, first, last);
        if (projection.NbPoints() == 0) {
            return Error{"The point doesn't project onto the curve."};
        }
        t = projection.LowerDistanceParameter();
    } else {
        t = first + (last - first) * std::clamp(numberOr(definition, "position", 0.0), 0.0, 1.0);
    }
    gp_Pnt point;
    gp_Vec tangent;
    path->D1(t, point, tangent);
    if (tangent.Magnitude() < kTiny) {
        return Error{"The curve has no direction there."};
    }
    return planeThrough(point, gp_Dir(tangent));
}

/// 0.6 times the largest bounding-box diagonal of the references that have a shape; 0 when none.
double sizeHint(const std::vector<Input>& in)
{
    double hint = 0.0;
    for (const Input& input : in) {
        if (input.value.shape.IsNull()) {
            continue;
        }
        Bnd_Box box;
        BRepBndLib::Add(input.value.shape, box, Standard_True);
        if (!box.IsVoid()) {
            hint = std::max(hint, 0.6 * std::sqrt(box.SquareExtent()));
        }
    }
    return hint;
}

/// The kind as the message quotes it: a text as it is, another JSON value as written, both cut
/// short when long.
std::string shownKind(const Json& kind)
{
    std::string shown = kind.is_string() ? kind.get<std::string>()
                                         : kind.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > kShownKindLength) {
        shown.resize(kShownKindLength);
        shown += "...";
    }
    return text::toValidUtf8(shown);
}

struct KindRule {
    std::string_view kind;
    std::size_t count;
    std::string_view phrase;
};

constexpr KindRule kRules[] = {
    {"offset", 1, "offset needs a plane or flat face to start from"},
    {"angle", 1, "at an angle needs a line to turn about"},
    {"midplane", 2, "midway needs two planes or flat faces"},
    {"three_points", 3, "through three points needs three points"},
    {"through", 2, "through a line needs the line and a second line or a point"},
    {"tangent", 1, "tangent needs a cylinder, cone or sphere face"},
    {"normal", 1, "normal to a curve needs the curve"},
};

/// The frame of a known kind whose references are there in number.
Result<gp_Ax3> frameOfKind(std::string_view kind, const std::vector<Input>& in, const Json& definition,
                           double& hint)
{
    if (kind == "offset") {
        return offsetPlane(in, definition);
    }
    if (kind == "angle") {
        return anglePlane(in, definition);
    }
    if (kind == "midplane") {
        return midplane(in);
    }
    if (kind == "three_points") {
        return threePointPlane(in, hint);
    }
    if (kind == "through") {
        return throughPlane(in);
    }
    if (kind == "tangent") {
        return tangentPlane(in, definition);
    }
    return normalPlane(in, definition);
}

Result<PlaneGeometry> evaluatePlane(const Document& document, const Json& definition)
{
    const auto kindValue = definition.is_object() ? definition.find("kind") : definition.end();
    const bool hasKind = definition.is_object() && kindValue != definition.end();
    const std::string kind = !hasKind                 ? "offset"
                             : kindValue->is_string() ? kindValue->get<std::string>()
                                                      : "";

    std::vector<Input> in;
    std::vector<ResolvedReference> resolved;
    for (std::string& text : definitionReferences(definition)) {
        Result<ResolvedReference> reference = resolveReference(document, text);
        if (!reference) {
            return Error{reference.error()};
        }
        resolved.push_back(*reference);
        in.push_back({std::move(text), std::move(reference).value()});
    }
    double hint = sizeHint(in);

    const KindRule* rule = nullptr;
    if (!hasKind || kindValue->is_string()) {
        for (const KindRule& candidate : kRules) {
            if (candidate.kind == kind) {
                rule = &candidate;
            }
        }
    }
    if (rule == nullptr) {
        return Error{"Unknown plane kind '" + shownKind(*kindValue) + "'."};
    }
    if (Result<void> enough = requireReferences(resolved, rule->count, rule->phrase); !enough) {
        return Error{enough.error()};
    }
    Result<gp_Ax3> frame = frameOfKind(kind, in, definition, hint);
    if (!frame) {
        return Error{frame.error()};
    }
    PlaneGeometry plane;
    plane.frame = *frame;
    if (booleanOr(definition, "flip", false)) {
        plane.frame = gp_Ax3(frame->Location(), frame->Direction().Reversed(), frame->XDirection());
    }
    if (definition.contains("size")) {
        plane.size = numberOr(definition, "size", 25.0);
    } else {
        plane.size = hint <= 0.0 ? 25.0 : std::clamp(hint, 10.0, 500.0);
    }
    if (!isFiniteFrame(plane.frame) || !std::isfinite(plane.size)) {
        return Error{"The plane's position or size is out of range."};
    }
    return plane;
}

}  // namespace

const std::array<std::string_view, 7>& PlaneObject::kinds()
{
    static constexpr std::array<std::string_view, 7> names = {
        "offset", "angle", "midplane", "three_points", "through", "tangent", "normal"};
    return names;
}

std::vector<std::string> PlaneObject::dependencies() const
{
    return referencedObjects(definitionReferences(params()));
}

Result<PlaneGeometry> PlaneObject::evaluate(const Document& document, const Json& definition)
{
    return geometry::guardKernel<PlaneGeometry>("The geometry kernel failed: ",
                                                [&] { return evaluatePlane(document, definition); });
}

bool PlaneObject::update(const Document& document)
{
    const PinnedResolution pinned(document, entityPins());
    Result<PlaneGeometry> result = evaluate(document, params());
    if (!result) {
        const bool changed = result.error() != error;
        error = result.error();
        return changed;
    }
    const gp_Ax3& next = result->frame;
    const bool changed = !error.empty() || frame.Location().Distance(next.Location()) > 1e-9 ||
                         frame.Direction().Angle(next.Direction()) > 1e-12 ||
                         frame.XDirection().Angle(next.XDirection()) > 1e-12 ||
                         std::abs(size - result->size) > 1e-9;
    frame = next;
    size = result->size;
    error.clear();
    return changed;
}

}  // namespace cad
