// Pattern transforms in a row or grid, about an axis and along a path (the path one walks the
// joined wire by arc length); mirror; transformed named copies; tools and whole bodies repeated
// into a body through the boolean step.
#include "core/features/pattern_transforms.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Quaternion.hxx>

#include "core/base/kernel_error.h"
#include "core/features/boolean_step.h"
#include "core/features/pipe_sweep.h"

namespace cad::geometry {
namespace {

constexpr double kPi = 3.141592653589793;

/// The rotation that turns `from` into `to` about the origin: the shortest one, except that two
/// directions running exactly against each other turn half a turn about `normal` when it is
/// square to them (the shortest rotation would then be about any axis across them, which can
/// turn a copy over).
gp_Trsf turning(const gp_Vec& from, const gp_Vec& to, const gp_Dir& normal)
{
    const double scale = from.Magnitude() * to.Magnitude();
    const bool opposite = from.Dot(to) < 0.0 && from.Crossed(to).Magnitude() <= 1e-12 * scale;
    gp_Trsf rotation;
    if (opposite && std::abs(gp_Vec(normal).Dot(from)) <= 1e-9 * from.Magnitude()) {
        rotation.SetRotation(gp_Ax1(gp::Origin(), normal), kPi);
        return rotation;
    }
    gp_Quaternion quaternion;
    quaternion.SetRotation(from, to);
    rotation.SetRotation(quaternion);
    return rotation;
}

Result<std::vector<gp_Trsf>> walkPath(const TopoDS_Wire& wire, std::int32_t count, double spacing,
                                      bool follow, const gp_Pnt& anchor, const gp_Dir& normal)
{
    const BRepAdaptor_CompCurve curve(wire, Standard_False);
    const double length = GCPnts_AbscissaPoint::Length(curve);
    if (!(length > 1e-9)) {
        return Error{"The path has no length."};
    }
    std::vector<gp_Trsf> transforms;
    if (count < 2) {
        return transforms;
    }
    if (!(spacing > 0.0)) {
        spacing = length / (count - 1);
    }
    if ((count - 1) * spacing > length + 1e-6) {
        return Error{"The copies don't fit on the path at that spacing."};
    }

    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    gp_Pnt firstPoint;
    gp_Vec firstTangent;
    gp_Pnt lastPoint;
    gp_Vec lastTangent;
    curve.D1(first, firstPoint, firstTangent);
    curve.D1(last, lastPoint, lastTangent);
    const bool fromLast = anchor.Distance(lastPoint) < anchor.Distance(firstPoint);
    const gp_Pnt base = fromLast ? lastPoint : firstPoint;
    const gp_Vec baseTangent = fromLast ? lastTangent : firstTangent;

    transforms.reserve(static_cast<std::size_t>(count - 1));
    for (std::int32_t i = 1; i < count; ++i) {
        const double along = fromLast ? length - i * spacing : i * spacing;
        const GCPnts_AbscissaPoint search(curve, along, first);
        if (!search.IsDone()) {
            return Error{"Couldn't place a copy along the path."};
        }
        gp_Pnt point;
        gp_Vec tangent;
        curve.D1(search.Parameter(), point, tangent);

        gp_Trsf transform;
        transform.SetTranslation(gp_Vec(base, point));
        if (follow && tangent.Magnitude() > 1e-12 && baseTangent.Magnitude() > 1e-12) {
            gp_Trsf toOrigin;
            toOrigin.SetTranslation(gp_Vec(base, gp::Origin()));
            gp_Trsf toPoint;
            toPoint.SetTranslation(gp_Vec(gp::Origin(), point));
            transform = toPoint * turning(baseTangent, tangent, normal) * toOrigin;
        }
        transforms.push_back(transform);
    }
    return transforms;
}

std::string copySuffix(const std::string& name, std::size_t k)
{
    return "@" + name + "." + std::to_string(k + 2);
}

/// Every copy of cutting tools, placed and named as transformNamed names them, gathered in one
/// compound. Only face names are carried: the boolean names the result's edges and vertices.
NamedShape gatherCopies(const std::vector<PatternTool>& tools, const TransformList& transforms,
                        const std::string& name)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    NamedShape all;
    for (std::size_t k = 0; k < transforms.size(); ++k) {
        const std::string suffix = copySuffix(name, k);
        for (const PatternTool& tool : tools) {
            BRepBuilderAPI_Transform moved(tool.shape.shape, transforms[k], true);
            builder.Add(compound, moved.Shape());
            for (const auto& [faceName, face] : tool.shape.names.ofKind(TopAbs_FACE)) {
                const TopoDS_Shape image = moved.ModifiedShape(face);
                if (!image.IsNull()) all.names.entries.push_back({image, faceName + suffix});
            }
        }
    }
    all.shape = compound;
    return all;
}

/// The body with every copy cut in one boolean, as the hole feature cuts its many tools. Empty
/// when the kernel can't make that cut as a whole: cutting copy by copy then finds the copies to
/// leave out. A cut that removes the whole body or runs past its time limit fails as it would
/// copy by copy.
std::optional<Result<RepeatedCopies>> cutAllAtOnce(const NamedShape& body,
                                                   const std::vector<PatternTool>& tools,
                                                   const TransformList& transforms, const std::string& name,
                                                   const NameMemorySource& memories)
{
    Result<NamedShape> copies = guardKernel<NamedShape>("The pattern couldn't copy a tool: ", [&] {
        return Result<NamedShape>(gatherCopies(tools, transforms, name));
    });
    if (!copies) return std::nullopt;
    Combination combined = combineChecked(body, *copies, CombineOperation::Cut, kBooleanRunLimit,
                                          kBooleanRunLimit, memoryOf(memories, "copies"));
    if (combined.shape)
        return Result<RepeatedCopies>(RepeatedCopies{std::move(combined.shape).value(), {}, {}});
    if (combined.failure == CombineFailure::Kernel) return std::nullopt;
    return Result<RepeatedCopies>(Error{combined.shape.error()});
}

}  // namespace

std::vector<gp_Trsf> rectangularTransforms(const gp_Vec& direction, std::int32_t count, double spacing,
                                           const std::optional<gp_Vec>& secondDirection, std::int32_t count2,
                                           double spacing2)
{
    const std::int32_t columns = count >= 2 ? count : 1;
    const std::int32_t rows = secondDirection && count2 > 1 ? count2 : 1;
    std::vector<gp_Trsf> transforms;
    transforms.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) - 1);
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t j = 0; j < columns; ++j) {
            if (i == 0 && j == 0) {
                continue;
            }
            gp_Vec step = direction * (j * spacing);
            if (secondDirection) {
                step += *secondDirection * (i * spacing2);
            }
            gp_Trsf transform;
            transform.SetTranslation(step);
            transforms.push_back(transform);
        }
    }
    return transforms;
}

std::vector<gp_Trsf> circularTransforms(const gp_Ax1& axis, std::int32_t count, double angle)
{
    std::vector<gp_Trsf> transforms;
    if (count < 2) {
        return transforms;
    }
    const bool fullTurn = std::abs(std::abs(angle) - 360.0) < 1e-9;
    const double step = (fullTurn ? angle / count : angle / (count - 1)) * kPi / 180.0;
    transforms.reserve(static_cast<std::size_t>(count - 1));
    for (std::int32_t i = 1; i < count; ++i) {
        gp_Trsf transform;
        transform.SetRotation(axis, i * step);
        transforms.push_back(transform);
    }
    return transforms;
}

Result<std::vector<gp_Trsf>> pathTransforms(const std::vector<TopoDS_Shape>& path, std::int32_t count,
                                            double spacing, bool follow, const gp_Pnt& anchor,
                                            const gp_Dir& normal)
{
    const Result<TopoDS_Wire> wire = pathWire(path);
    if (!wire.ok()) {
        return Error{wire.error()};
    }
    return guardKernel<std::vector<gp_Trsf>>(
        "The path pattern failed: ", [&] { return walkPath(*wire, count, spacing, follow, anchor, normal); });
}
gp_Trsf mirrorTransform(const gp_Ax2& frame)
{
    gp_Trsf mirror;
    mirror.SetMirror(frame);
    return mirror;
}

NamedShape transformNamed(const NamedShape& source, const gp_Trsf& transform, const std::string& suffix,
                          NameMemory* memory)
{
    BRepBuilderAPI_Transform moved(source.shape, transform, true);
    NamedShape copy;
    copy.shape = moved.Shape();
    for (const auto& [name, face] : source.names.ofKind(TopAbs_FACE)) {
        const TopoDS_Shape image = moved.ModifiedShape(face);
        if (!image.IsNull()) copy.names.addName(image, name + suffix, std::string());
    }
    copy.names.reset(copy.shape, memory);
    return copy;
}

std::string missingCopiesText(const RepeatedCopies& copies)
{
    if (copies.missing.empty()) return {};
    if (copies.missing.size() == 1) {
        return "Copy " + std::to_string(copies.missing.front()) + " is missing: " + copies.reason;
    }
    std::string numbers;
    for (std::size_t i = 0; i < copies.missing.size(); ++i) {
        if (i > 0) numbers += i + 1 == copies.missing.size() ? " and " : ", ";
        numbers += std::to_string(copies.missing[i]);
    }
    return "Copies " + numbers + " are missing: " + copies.reason;
}

Result<RepeatedCopies> repeatTools(const NamedShape& body, const std::vector<PatternTool>& tools,
                                   const TransformList& transforms, const std::string& name,
                                   const NameMemorySource& memories, const CombineStep& combine)
{
    if (body.shape.IsNull()) return Error{"There's no body to pattern into."};
    if (transforms.empty()) return Error{"A pattern needs at least two copies."};
    const bool allCut =
        std::all_of(tools.begin(), tools.end(), [](const PatternTool& tool) { return tool.cut; });
    if (!combine && allCut && !tools.empty()) {
        if (std::optional<Result<RepeatedCopies>> once =
                cutAllAtOnce(body, tools, transforms, name, memories)) {
            return std::move(*once);
        }
    }
    RepeatedCopies result;
    result.shape = body;
    const auto leaveOut = [&](std::int32_t number, const std::string& why) {
        if (result.missing.empty()) result.reason = why;
        if (result.missing.empty() || result.missing.back() != number) result.missing.push_back(number);
    };
    for (std::size_t k = 0; k < transforms.size(); ++k) {
        const auto number = static_cast<std::int32_t>(k + 2);
        for (std::size_t t = 0; t < tools.size(); ++t) {
            const bool cut = tools[t].cut;
            Result<NamedShape> copy = guardKernel<NamedShape>("The pattern couldn't copy a tool: ", [&] {
                return Result<NamedShape>(transformNamed(tools[t].shape, transforms[k], copySuffix(name, k)));
            });
            if (!copy) {
                if (!cut) return Error{copy.error()};
                leaveOut(number, copy.error());
                continue;
            }
            const std::string step = "copy" + std::to_string(k + 2) + "." + std::to_string(t + 1);
            const CombineOperation code = cut ? CombineOperation::Cut : CombineOperation::Join;
            NameMemory* memory = memoryOf(memories, step);
            Combination combined = combine ? combine(result.shape, *copy, code, memory)
                                           : combineChecked(result.shape, *copy, code, kBooleanRunLimit,
                                                            kBooleanRunLimit, memory);
            if (combined.shape) {
                result.shape = std::move(combined.shape).value();
            } else if (!cut || combined.failure != CombineFailure::Kernel) {
                return Error{combined.shape.error()};
            } else {
                leaveOut(number, combined.shape.error());
            }
        }
    }
    return result;
}

Result<NamedShape> repeatBody(const NamedShape& body, const TransformList& transforms,
                              const std::string& name, const NameMemorySource& memories)
{
    if (body.shape.IsNull()) return Error{"There's no body to pattern yet."};
    if (transforms.empty()) return Error{"A pattern needs at least two copies."};
    NamedShape current = body;
    for (std::size_t k = 0; k < transforms.size(); ++k) {
        Result<NamedShape> copy = guardKernel<NamedShape>("The pattern couldn't copy the body: ", [&] {
            return Result<NamedShape>(transformNamed(body, transforms[k], copySuffix(name, k)));
        });
        if (!copy) return Error{copy.error()};
        Result<NamedShape> combined = combineWithBody(current, *copy, CombineOperation::Join,
                                                      memoryOf(memories, "copy" + std::to_string(k + 2)));
        if (!combined) return Error{combined.error()};
        current = std::move(combined).value();
    }
    return current;
}

}  // namespace cad::geometry
