// align_scan's turns and weighted shift, and move_scan's turn and shift.
#include "core/scan/align_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <Eigen/Dense>
#include <gp_Mat.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Vec.hxx>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"

namespace cad {
namespace {

constexpr double kPi = 3.141592653589793;

struct AlignPin {
    AlignElement element;
    double weight = 1.0;
};

std::array<double, 9> rowsOf(const gp_Mat& m)
{
    std::array<double, 9> out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[static_cast<std::size_t>(r * 3 + c)] = m.Value(r + 1, c + 1);
    }
    return out;
}

gp_XYZ times(const gp_Mat& m, const gp_XYZ& v)
{
    gp_XYZ out = v;
    out.Multiply(m);
    return out;
}

std::string textArgument(const CommandRecord& record, std::string_view key)
{
    return record.string(key).value_or(std::string());
}

/// The shift that brings every pin through the origin after the turn `rotation`, by weighted
/// least squares; (0, 0, 0) when the system has no solution.
gp_XYZ solveShift(const std::vector<AlignPin>& pins, const gp_Mat& rotation)
{
    Eigen::Matrix3d a = Eigen::Matrix3d::Zero();
    Eigen::Vector3d b = Eigen::Vector3d::Zero();
    const auto addRow = [&](const gp_XYZ& n, const gp_XYZ& p, double w) {
        const Eigen::Vector3d row(n.X(), n.Y(), n.Z());
        a += w * row * row.transpose();
        b += w * row * (-n.Dot(p));
    };
    const std::array<gp_XYZ, 3> units{gp_XYZ(1, 0, 0), gp_XYZ(0, 1, 0), gp_XYZ(0, 0, 1)};
    for (const AlignPin& pin : pins) {
        const gp_XYZ p = times(rotation, pin.element.point.XYZ());
        const gp_XYZ d = times(rotation, pin.element.direction.XYZ());
        switch (pin.element.kind) {
            case AlignElement::Kind::Plane:
                addRow(d, p, pin.weight);
                break;
            case AlignElement::Kind::Axis:
                for (const gp_XYZ& e : units) {
                    const gp_XYZ n = e - d * e.Dot(d);
                    if (n.Modulus() >= 1e-9) addRow(n, p, pin.weight);
                }
                break;
            case AlignElement::Kind::Point:
                for (const gp_XYZ& e : units) addRow(e, p, pin.weight);
                break;
        }
    }
    a += 1e-6 * Eigen::Matrix3d::Identity();
    if (!(std::abs(a.determinant()) > 1e-30)) return gp_XYZ(0, 0, 0);
    const Eigen::Vector3d t = a.inverse() * b;
    return gp_XYZ(t.x(), t.y(), t.z());
}

bool parallelToX(const gp_Dir& direction)
{
    const double angle = direction.Angle(gp_Dir(1, 0, 0));
    return angle <= 1e-9 || angle >= kPi - 1e-9;
}

}  // namespace

std::optional<gp_Dir> parseAlignDirection(std::string_view text)
{
    if (text == "XY" || text == "Z") return gp_Dir(0, 0, 1);
    if (text == "XZ" || text == "-Y") return gp_Dir(0, -1, 0);
    if (text == "YZ" || text == "X") return gp_Dir(1, 0, 0);
    if (text == "Y") return gp_Dir(0, 1, 0);
    if (text == "-X") return gp_Dir(-1, 0, 0);
    if (text == "-Z") return gp_Dir(0, 0, -1);
    return std::nullopt;
}

Result<AlignElement> resolveAlignElement(const Document& document, std::string_view text)
{
    Result<ResolvedReference> resolved = resolveReference(document, text);
    if (!resolved) return Error{resolved.error()};
    const ReferenceKind kind = resolved->kind;
    AlignElement out;
    if ((kind == ReferenceKind::Plane || kind == ReferenceKind::Face) && resolved->plane) {
        out.kind = AlignElement::Kind::Plane;
        out.point = resolved->plane->Location();
        out.direction = resolved->plane->Direction();
        return out;
    }
    const bool axial = kind == ReferenceKind::Axis || kind == ReferenceKind::Face ||
                       kind == ReferenceKind::Edge || kind == ReferenceKind::SketchCurve;
    if (axial && resolved->axis) {
        out.kind = AlignElement::Kind::Axis;
        out.point = resolved->axis->Location();
        out.direction = resolved->axis->Direction();
        return out;
    }
    if (resolved->point) {
        out.kind = AlignElement::Kind::Point;
        out.point = *resolved->point;
        return out;
    }
    return Error{"'" + text::excerpt(text) + "' isn't a plane, axis or point."};
}

Result<scan::RigidTransform> alignScan(const Document& document, const CommandRecord& record)
{
    // The target words are checked whenever they are given, also where the alignment would not
    // use them: a word that names nothing is never taken silently.
    if (record.find("primary_to") != nullptr &&
        !parseAlignDirection(record.string("primary_to").value_or(""))) {
        return Error{"align_scan: 'primary_to' must be XY, XZ, YZ, X, Y or Z."};
    }
    if (const CommandValue* side = record.find("secondary_to"); side != nullptr) {
        const std::string word = record.string("secondary_to").value_or("");
        if (word.size() > 2 || !parseAlignDirection(word))
            return Error{"align_scan: 'secondary_to' must be X, Y or Z."};
    }
    const std::string primaryText = textArgument(record, "primary");
    if (primaryText.empty()) return Error{"align_scan: give the 'primary' plane or axis."};
    Result<AlignElement> primary = resolveAlignElement(document, primaryText);
    if (!primary) return Error{primary.error()};
    if (primary->kind == AlignElement::Kind::Point)
        return Error{"align_scan: the primary must be a plane or an axis."};
    const std::string targetText =
        record.string("primary_to").value_or(primary->kind == AlignElement::Kind::Plane ? "XY" : "Z");
    const std::optional<gp_Dir> target = parseAlignDirection(targetText);
    if (!target) return Error{"align_scan: 'primary_to' must be XY, XZ, YZ, X, Y or Z."};
    const gp_Dir t = *target;

    gp_Dir d1 = primary->direction;
    if (d1.Dot(t) < 0.0) d1.Reverse();
    if (record.boolean("flip").value_or(false)) d1.Reverse();
    gp_Quaternion first;
    first.SetRotation(gp_Vec(d1), gp_Vec(t));
    gp_Mat rotation = first.GetMatrix();
    std::vector<AlignPin> pins{{*primary, 1000.0}};

    const std::string secondaryText = textArgument(record, "secondary");
    if (!secondaryText.empty()) {
        Result<AlignElement> secondary = resolveAlignElement(document, secondaryText);
        if (!secondary) return Error{secondary.error()};
        if (secondary->kind == AlignElement::Kind::Point) {
            return Error{"align_scan: the secondary must be a plane or an axis (a direction)."};
        }
        const std::string sideText = record.string("secondary_to").value_or(parallelToX(t) ? "Y" : "X");
        const std::optional<gp_Dir> side =
            sideText.size() <= 2 ? parseAlignDirection(sideText) : std::nullopt;
        if (!side) return Error{"align_scan: 'secondary_to' must be X, Y or Z."};
        const gp_XYZ tt = t.XYZ();
        gp_XYZ v = times(rotation, secondary->direction.XYZ());
        v = v - tt * v.Dot(tt);
        gp_XYZ s = side->XYZ() - tt * side->XYZ().Dot(tt);
        if (v.Modulus() < 1e-6) return Error{"align_scan: the secondary runs the same way as the primary."};
        if (s.Modulus() < 1e-6) {
            return Error{"align_scan: 'secondary_to' is the primary's own direction; choose another axis."};
        }
        v.Normalize();
        s.Normalize();
        if (v.Dot(s) < 0.0) v.Reverse();
        if (record.boolean("flip_secondary").value_or(false)) v.Reverse();
        const double angle = std::atan2(v.Crossed(s).Dot(tt), v.Dot(s));
        gp_Quaternion second;
        second.SetVectorAndAngle(gp_Vec(t), angle);
        rotation = second.GetMatrix() * rotation;
        pins.push_back({*secondary, 1.0});
    }

    const std::string originText = textArgument(record, "origin");
    if (!originText.empty()) {
        Result<AlignElement> origin = resolveAlignElement(document, originText);
        if (!origin) return Error{origin.error()};
        pins.push_back({*origin, 1000000.0});
    }

    scan::RigidTransform change;
    change.rotation = rowsOf(rotation);
    const gp_XYZ shift = solveShift(pins, rotation);
    change.translation = {shift.X(), shift.Y(), shift.Z()};

    if (record.boolean("rest").value_or(false)) {
        const ScanObject* scanObject = findScan(document, textArgument(record, "scan"));
        if (scanObject == nullptr || !scanObject->mesh() || scanObject->mesh()->vertices.empty()) {
            return Error{"align_scan: rest needs the scan."};
        }
        const scan::RigidTransform combined = scanObject->transform.then(change);
        const scan::Vec3 up{t.X(), t.Y(), t.Z()};
        double lowest = 1e300;
        for (const scan::Point3f& vertex : scanObject->mesh()->vertices) {
            lowest = std::min(lowest, scan::dot(up, combined.apply(scan::toDouble(vertex))));
        }
        for (int i = 0; i < 3; ++i) change.translation[i] -= lowest * up[i];
    }
    return change;
}

Result<scan::RigidTransform> moveScan(const CommandRecord& record)
{
    std::string message;
    std::array<double, 3> degrees{};
    std::array<double, 3> shift{};
    const std::array<std::string_view, 3> turns{"rotate_x", "rotate_y", "rotate_z"};
    const std::array<std::string_view, 3> moves{"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i)
        degrees[i] = readOptionalNumber(record, turns[i], message).value_or(0.0);
    for (std::size_t i = 0; i < 3; ++i)
        shift[i] = readOptionalLength(record, moves[i], message).value_or(0.0);
    if (!message.empty()) return Error{message};
    for (std::size_t i = 0; i < 3; ++i) {
        if (Result<void> sane = checkAngle(record.name, turns[i], degrees[i]); !sane)
            return Error{sane.error()};
        if (!std::isfinite(shift[i]))
            return Error{record.name + ": '" + std::string(moves[i]) + "' must be a length."};
    }
    gp_Quaternion turn;
    turn.SetEulerAngles(gp_Extrinsic_XYZ, degrees[0] * kPi / 180.0, degrees[1] * kPi / 180.0,
                        degrees[2] * kPi / 180.0);
    scan::RigidTransform change;
    change.rotation = rowsOf(turn.GetMatrix());
    change.translation = shift;
    return change;
}

}  // namespace cad
