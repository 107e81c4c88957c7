// Reading and checking the stored view choices, and the axis snapping of "Set Current View as
// Front".
#include "app/rendering/view_orientation.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <system_error>

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace cad::rendering {
namespace {

constexpr double kRotationTolerance = 1e-6;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<double> parseText(const QByteArray& utf8)
{
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    while (begin < end && isBlank(*begin)) ++begin;
    while (end > begin && isBlank(end[-1])) --end;
    if (begin == end) return std::nullopt;
    double value = 0.0;
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next != end) return std::nullopt;
    return value;
}

std::optional<double> readNumber(const QVariant& value)
{
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return value.toDouble();
        case QMetaType::QString:
            return parseText(value.toString().toUtf8());
        case QMetaType::QByteArray:
            return parseText(value.toByteArray());
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<double>> readNumbers(const QVariant& value, std::size_t count)
{
    QVariantList items;
    if (value.typeId() == QMetaType::QVariantList) {
        items = value.toList();
    } else if (value.typeId() == QMetaType::QStringList &&
               static_cast<std::size_t>(value.toStringList().size()) == count) {
        for (const QString& text : value.toStringList()) items.push_back(text);
    } else {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(items.size()) != count) return std::nullopt;
    std::vector<double> numbers;
    numbers.reserve(count);
    for (const QVariant& item : items) {
        const std::optional<double> number = readNumber(item);
        if (!number || !std::isfinite(*number)) return std::nullopt;
        numbers.push_back(*number);
    }
    return numbers;
}

bool isRotation(const Rotation& r)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double dot = 0.0;
            for (int k = 0; k < 3; ++k) dot += r[i * 3 + k] * r[j * 3 + k];
            if (std::abs(dot - (i == j ? 1.0 : 0.0)) > kRotationTolerance) return false;
        }
    }
    const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                       r[2] * (r[3] * r[7] - r[4] * r[6]);
    return std::abs(det - 1.0) <= kRotationTolerance;
}

Rotation frontRotationFromSetting(const QVariant& value)
{
    const std::optional<std::vector<double>> numbers = readNumbers(value, 9);
    if (!numbers) return kIdentityRotation;
    Rotation r{};
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = (*numbers)[i];
    return isRotation(r) ? r : kIdentityRotation;
}

QVariantList rotationToSetting(const Rotation& r)
{
    QVariantList list;
    for (double v : r) list.push_back(v);
    return list;
}

std::optional<HomeDirections> homeFromSetting(const QVariant& value)
{
    const std::optional<std::vector<double>> n = readNumbers(value, 6);
    if (!n) return std::nullopt;
    const gp_Vec d((*n)[0], (*n)[1], (*n)[2]);
    const gp_Vec u((*n)[3], (*n)[4], (*n)[5]);
    if (!(d.Magnitude() > 1e-9) || !(u.Magnitude() > 1e-9)) return std::nullopt;
    const double angle = d.Angle(u);
    if (!(angle > 1e-6) || !(angle < std::numbers::pi - 1e-6)) return std::nullopt;
    return HomeDirections{gp_Dir(d), gp_Dir(u)};
}

QVariantList homeToSetting(const gp_Dir& direction, const gp_Dir& up)
{
    return {direction.X(), direction.Y(), direction.Z(), up.X(), up.Y(), up.Z()};
}

gp_Dir nearestAxis(const gp_Vec& v, const std::optional<gp_Dir>& excluded)
{
    static const gp_Dir kAxes[] = {gp_Dir(1, 0, 0),  gp_Dir(-1, 0, 0), gp_Dir(0, 1, 0),
                                   gp_Dir(0, -1, 0), gp_Dir(0, 0, 1),  gp_Dir(0, 0, -1)};
    const gp_Dir* best = nullptr;
    double bestDot = 0.0;
    for (const gp_Dir& axis : kAxes) {
        if (excluded && std::abs(axis.Dot(*excluded)) > 0.5) continue;
        const double dot = gp_Vec(axis).Dot(v);
        if (best == nullptr || dot > bestDot) {
            best = &axis;
            bestDot = dot;
        }
    }
    return best != nullptr ? *best : gp_Dir(0, 0, 1);
}

Rotation frontRotationFromView(const gp_Dir& direction, const gp_Dir& up)
{
    const gp_Dir d = nearestAxis(gp_Vec(direction));
    const gp_Dir u = nearestAxis(gp_Vec(up), d);
    const gp_Dir s = d.Crossed(u);
    // R = M × Wᵀ with M = [d u s] and W = [+Y +Z +X] (columns): R takes +Y to d, +Z to u, +X to s.
    const gp_Dir m[3] = {d, u, s};
    const gp_Dir w[3] = {gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)};
    Rotation r{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += m[k].Coord(row + 1) * w[k].Coord(col + 1);
            r[row * 3 + col] = sum;
        }
    }
    return r;
}

gp_Dir rotated(const Rotation& r, const gp_Dir& d)
{
    return gp_Dir(r[0] * d.X() + r[1] * d.Y() + r[2] * d.Z(), r[3] * d.X() + r[4] * d.Y() + r[5] * d.Z(),
                  r[6] * d.X() + r[7] * d.Y() + r[8] * d.Z());
}

gp_Trsf toTransformation(const Rotation& r)
{
    gp_Trsf t;
    t.SetValues(r[0], r[1], r[2], 0.0, r[3], r[4], r[5], 0.0, r[6], r[7], r[8], 0.0);
    return t;
}

}  // namespace cad::rendering
