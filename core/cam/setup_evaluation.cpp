// Setup evaluation: machine, post, axes from the orientation, the bodies' box in those axes, the
// stock around it and the work zero.
#include "core/cam/setup_evaluation.h"

#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include "core/base/json_members.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/definition_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"

namespace cad {
namespace {

using cam::Point3;

/// The machine copy, read without throwing; a damaged copy is named as such.
Result<cam::Machine> readMachine(const Json& definition)
{
    const Json* copy = findMember(definition, "machine");
    if (copy == nullptr) {
        return Error{"The setup has no machine."};
    }
    MemberReader reader;
    Result<cam::Machine> machine = cam::machineFromJson(*copy, reader);
    if (!reader.ok()) {
        return Error{"The setup's machine can't be read: " + reader.faultText() + "."};
    }
    return machine;
}

/// The direction the orientation reference gives, out of the material.
Result<gp_Dir> orientationNormal(const Document& document, const std::string& orientation)
{
    const Result<ResolvedReference> resolved = resolveReference(document, orientation);
    if (!resolved.ok()) {
        return Error{resolved.error()};
    }
    const char* const notFlat = "The orientation must be a flat face or a plane.";
    if (resolved->kind == ReferenceKind::Face) {
        const bool planar = geometry::withKernelGuard(
            [&] { return BRepAdaptor_Surface(TopoDS::Face(resolved->shape)).GetType() == GeomAbs_Plane; },
            [](const std::string&) { return false; });
        if (!planar || !resolved->plane) {
            return Error{notFlat};
        }
        return resolved->plane->Direction();
    }
    if (resolved->plane) {
        return resolved->plane->Direction();
    }
    if (resolved->axis) {
        return resolved->axis->Direction();
    }
    return Error{notFlat};
}

/// The setup's axes: Z along the orientation's normal (turned over with flip_z).
Result<gp_Ax3> setupAxes(const Document& document, const Json& definition)
{
    const std::string orientation = memberText(definition, "orientation");
    const bool flip = memberFlag(definition, "flip_z", false);
    if (orientation.empty()) {
        return flip ? gp_Ax3(gp::Origin(), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0)) : gp_Ax3();
    }
    Result<gp_Dir> normal = orientationNormal(document, orientation);
    if (!normal.ok()) {
        return Error{normal.error()};
    }
    gp_Vec n(*normal);
    if (flip) {
        n.Reverse();
    }
    gp_Vec x = gp_Vec(1, 0, 0) - n * n.X();
    if (x.Magnitude() < 1e-6) {
        x = gp_Vec(0, 1, 0) - n * n.Y();
    }
    return gp_Ax3(gp::Origin(), gp_Dir(n), gp_Dir(x));
}

/// The bodies' optimal box in the setup's axes.
Result<Bnd_Box> bodiesBox(const Document& document, const Json& definition, const gp_Trsf& frame)
{
    const std::vector<std::string> bodies = definitionTexts(definition, "bodies");
    if (bodies.empty()) {
        return Error{"Pick the bodies to machine."};
    }
    Bnd_Box box;
    for (const std::string& name : bodies) {
        const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed(name));
        if (body == nullptr) {
            return Error{"No body named '" + text::excerpt(name) + "'."};
        }
        const TopoDS_Shape& shape = body->shape().shape;
        if (shape.IsNull()) {
            return Error{text::excerpt(name) + " has no shape."};
        }
        const std::optional<std::string> failure = geometry::withKernelGuard(
            [&]() -> std::optional<std::string> {
                BRepBndLib::AddOptimal(shape.Moved(TopLoc_Location(frame)), box, false, false);
                return std::nullopt;
            },
            [](const std::string& text) -> std::optional<std::string> { return text; });
        if (failure) {
            return Error{"The box of " + text::excerpt(name) + " can't be measured: " + *failure};
        }
    }
    if (box.IsVoid()) {
        return Error{"The bodies are empty."};
    }
    return box;
}

/// Fills the stock box from the bodies' box and the allowances.
Result<void> fillStock(const Json& definition, cam::SetupOutput& out)
{
    const std::string kind = memberText(definition, "stock", "box");
    const double side = memberNumber(definition, "stock_side", 0.0);
    const double top = memberNumber(definition, "stock_top", 0.0);
    const double bottom = memberNumber(definition, "stock_bottom", 0.0);
    if (!(side >= 0.0 && top >= 0.0 && bottom >= 0.0)) {
        return Error{"Stock allowances can't be negative."};
    }
    const Point3& lo = out.modelMin;
    const Point3& hi = out.modelMax;
    const double cx = (lo.x + hi.x) / 2.0;
    const double cy = (lo.y + hi.y) / 2.0;
    if (kind == "box") {
        out.stockMin = {lo.x - side, lo.y - side, lo.z - bottom};
        out.stockMax = {hi.x + side, hi.y + side, hi.z + top};
    } else if (kind == "cylinder") {
        const double radius = std::hypot(hi.x - lo.x, hi.y - lo.y) / 2.0 + side;
        out.stockMin = {cx - radius, cy - radius, lo.z - bottom};
        out.stockMax = {cx + radius, cy + radius, hi.z + top};
        out.cylinder = true;
        out.cylinderRadius = radius;
    } else if (kind == "fixed_box") {
        const double sx = memberNumber(definition, "stock_x", 0.0);
        const double sy = memberNumber(definition, "stock_y", 0.0);
        const double sz = memberNumber(definition, "stock_z", 0.0);
        if (!(sx > 0.0 && sy > 0.0 && sz > 0.0)) {
            return Error{"A fixed stock box needs stock_x, stock_y and stock_z."};
        }
        const double t = hi.z + top;
        out.stockMin = {cx - sx / 2.0, cy - sy / 2.0, t - sz};
        out.stockMax = {cx + sx / 2.0, cy + sy / 2.0, t};
        if (sx < (hi.x - lo.x) - 1e-6 || sy < (hi.y - lo.y) - 1e-6 || t - sz > lo.z + 1e-6) {
            return Error{"The stock is smaller than the model."};
        }
    } else {
        return Error{"'stock' must be box, cylinder or fixed_box."};
    }
    return {};
}

/// The point an older work-zero name gives, or none.
std::optional<Point3> originPoint(const cam::SetupOutput& out, std::string_view name)
{
    const Point3& s0 = out.stockMin;
    const Point3& s1 = out.stockMax;
    const double mx = (s0.x + s1.x) / 2.0;
    const double my = (s0.y + s1.y) / 2.0;
    if (name == "stock_top_front_left") {
        return Point3{s0.x, s0.y, s1.z};
    }
    if (name == "stock_top_front_right") {
        return Point3{s1.x, s0.y, s1.z};
    }
    if (name == "stock_top_back_left") {
        return Point3{s0.x, s1.y, s1.z};
    }
    if (name == "stock_top_back_right") {
        return Point3{s1.x, s1.y, s1.z};
    }
    if (name == "stock_top_center") {
        return Point3{mx, my, s1.z};
    }
    if (name == "stock_bottom_center") {
        return Point3{mx, my, s0.z};
    }
    if (name == "model_top_center") {
        return Point3{(out.modelMin.x + out.modelMax.x) / 2.0, (out.modelMin.y + out.modelMax.y) / 2.0,
                      out.modelMax.z};
    }
    if (name == "model_origin") {
        const gp_Pnt origin = gp::Origin().Transformed(out.frame);
        return Point3{origin.X(), origin.Y(), origin.Z()};
    }
    return std::nullopt;
}

Result<void> fillWorkZero(const Json& definition, cam::SetupOutput& out)
{
    if (hasMember(definition, "origin_box") || hasMember(definition, "origin_point")) {
        const std::string box = memberText(definition, "origin_box", "stock");
        if (box != "stock" && box != "model") {
            return Error{"'origin_box' must be stock or model."};
        }
        const std::string name = memberText(definition, "origin_point", "top_front_left");
        const std::optional<Point3> point = box == "stock"
                                                ? cam::workZeroPoint(out.stockMin, out.stockMax, name)
                                                : cam::workZeroPoint(out.modelMin, out.modelMax, name);
        if (!point) {
            return Error{"Unknown work zero point '" + text::excerpt(name) + "'."};
        }
        out.workZero = *point;
        return {};
    }
    const std::string name = memberText(definition, "origin", "stock_top_front_left");
    const std::optional<Point3> point = originPoint(out, name);
    if (!point) {
        return Error{"Unknown work zero '" + text::excerpt(name) + "'."};
    }
    out.workZero = *point;
    return {};
}

}  // namespace

Result<cam::SetupOutput> evaluateCamSetup(const Document& document, const Json& definition)
{
    cam::SetupOutput out;
    Result<cam::Machine> machine = readMachine(definition);
    if (!machine.ok()) {
        return Error{machine.error()};
    }
    out.machine = std::move(machine).value();
    if (out.machine.kind != cam::MachineKind::Mill) {
        return Error{text::excerpt(out.machine.name) + " is a lathe; turning setups aren't available yet."};
    }
    out.post = memberText(definition, "post", out.machine.post);
    Result<gp_Ax3> axes = setupAxes(document, definition);
    if (!axes.ok()) {
        return Error{axes.error()};
    }
    out.frame.SetTransformation(*axes);
    Result<Bnd_Box> box = bodiesBox(document, definition, out.frame);
    if (!box.ok()) {
        return Error{box.error()};
    }
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box->Get(x0, y0, z0, x1, y1, z1);
    out.modelMin = {x0, y0, z0};
    out.modelMax = {x1, y1, z1};
    if (Result<void> stock = fillStock(definition, out); !stock.ok()) {
        return Error{stock.error()};
    }
    if (Result<void> zero = fillWorkZero(definition, out); !zero.ok()) {
        return Error{zero.error()};
    }
    return out;
}

namespace cam {

std::optional<Point3> workZeroPoint(const Point3& min, const Point3& max, std::string_view name)
{
    const std::size_t first = name.find('_');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t second = name.find('_', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view height = name.substr(0, first);
    const std::string_view depth = name.substr(first + 1, second - first - 1);
    const std::string_view side = name.substr(second + 1);
    const auto pick = [](std::string_view word, std::string_view low, std::string_view high, double a,
                         double b) -> std::optional<double> {
        if (word == low) {
            return a;
        }
        if (word == high) {
            return b;
        }
        if (word == "center" || word == "middle") {
            return (a + b) / 2.0;
        }
        return std::nullopt;
    };
    const std::optional<double> x = pick(side, "left", "right", min.x, max.x);
    const std::optional<double> y = pick(depth, "front", "back", min.y, max.y);
    const std::optional<double> z = pick(height, "bottom", "top", min.z, max.z);
    if (!x || !y || !z) {
        return std::nullopt;
    }
    return Point3{*x, *y, *z};
}

std::vector<std::string> workZeroNames()
{
    std::vector<std::string> names;
    for (const char* height : {"top", "bottom"}) {
        for (const char* depth : {"front", "center", "back"}) {
            for (const char* side : {"left", "center", "right"}) {
                names.push_back(std::string(height) + "_" + depth + "_" + side);
            }
        }
    }
    names.emplace_back("middle_center_center");
    return names;
}

std::vector<std::string> originNames()
{
    return {"stock_top_front_left", "stock_top_front_right", "stock_top_back_left", "stock_top_back_right",
            "stock_top_center",     "stock_bottom_center",   "model_top_center",    "model_origin"};
}

}  // namespace cam
}  // namespace cad
