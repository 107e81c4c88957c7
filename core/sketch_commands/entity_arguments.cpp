// The argument writers of entity values.
#include "core/sketch_commands/entity_arguments.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "core/sketch/overloaded.h"
#include "core/sketch_commands/point_list.h"

namespace cad {
namespace {

void setPoint(CommandRecord& record, std::string xKey, std::string yKey, const gp_Pnt2d& point)
{
    record.set(std::move(xKey), point.X());
    record.set(std::move(yKey), point.Y());
}

}  // namespace

void writeEntityArguments(CommandRecord& record, const sketch::Geometry& geometry)
{
    std::visit(sketch::Overloaded{
                   [&](const sketch::Point& point) { setPoint(record, "x", "y", point.position); },
                   [&](const sketch::Arc& arc) {
                       setPoint(record, "cx", "cy", arc.center);
                       record.set("radius", arc.radius);
                       record.set("start_angle", arc.startAngle);
                       record.set("sweep_angle", arc.sweepAngle);
                   },
                   [&](const sketch::Polygon& polygon) {
                       setPoint(record, "cx", "cy", polygon.center);
                       record.set("sides", std::int64_t{polygon.sides});
                       record.set("radius", polygon.radius);
                       record.set("rotation", polygon.rotation);
                   },
                   [&](const sketch::Spline& spline) {
                       record.set("points", sketch::formatPointList(spline.points));
                       if (spline.closed) {
                           record.set("closed", true);
                       }
                   },
                   [&](const sketch::Slot& slot) {
                       setPoint(record, "x1", "y1", slot.start);
                       setPoint(record, "x2", "y2", slot.end);
                       record.set("width", slot.width);
                   },
                   [&](const sketch::Text& text) {
                       setPoint(record, "x", "y", text.position);
                       writeTextArguments(record, text);
                   },
                   [](const sketch::Line&) {},
                   [](const sketch::Circle&) {},
                   [](const sketch::Rectangle&) {},
               },
               geometry);
}

void writeTextArguments(CommandRecord& record, const sketch::Text& text)
{
    const sketch::Text fresh;
    record.set("text", text.text);
    record.set("height", text.height);
    record.set("font", text.font);
    if (text.angle != 0.0) {
        record.set("angle", text.angle);
    }
    constexpr std::array<const char*, 4> alignWords = {"left", "center", "right", "justify"};
    if (const auto align = static_cast<std::size_t>(text.align); align > 0 && align < alignWords.size()) {
        record.set("align", std::string(alignWords[align]));
    }
    if (text.bold) {
        record.set("bold", true);
    }
    if (text.italic) {
        record.set("italic", true);
    }
    constexpr std::array<const char*, 4> valignWords = {"baseline", "bottom", "middle", "top"};
    if (const auto valign = static_cast<std::size_t>(text.valign);
        valign > 0 && valign < valignWords.size()) {
        record.set("valign", std::string(valignWords[valign]));
    }
    if (text.sizeIs) {
        record.set("size_is", std::string("font_size"));
    }
    if (text.lineSpacing != fresh.lineSpacing) {
        record.set("line_spacing", text.lineSpacing * 100.0);
    }
    if (text.tracking != 0.0) {
        record.set("tracking", text.tracking);
    }
    if (!text.kerning) {
        record.set("kerning", false);
    }
    if (text.widthScale != 1.0) {
        record.set("width_scale", text.widthScale * 100.0);
    }
    if (text.heightScale != 1.0) {
        record.set("height_scale", text.heightScale * 100.0);
    }
    if (text.baselineShift != 0.0) {
        record.set("baseline_shift", text.baselineShift);
    }
    if (text.charRotation != 0.0) {
        record.set("char_rotation", text.charRotation);
    }
    if (text.vertical) {
        record.set("vertical", true);
    }
    if (text.allCaps) {
        record.set("all_caps", true);
    }
    if (!text.path.empty()) {
        record.set("path", text.path);
    }
    if (text.pathOffset != 0.0) {
        record.set("path_offset", text.pathOffset);
    }
    if (text.pathFlip) {
        record.set("path_flip", true);
    }
    if (!text.sizeUnit.empty()) {
        record.set("size_unit", text.sizeUnit);
    }
}

}  // namespace cad
