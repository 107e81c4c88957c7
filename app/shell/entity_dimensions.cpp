// The Dimensions card's fields and values for each kind of sketch entity.
#include "app/shell/entity_dimensions.h"

#include <cmath>

#include <QCoreApplication>

#include "app/sketcher/step_geometry.h"
#include "core/sketch/overloaded.h"

namespace cad::ui {
namespace {

/// The window's own texts: the card's labels belong to the main window's translations.
QString cardText(const char* text)
{
    return QCoreApplication::translate("cad::ui::MainWindow", text);
}

class FieldList {
public:
    explicit FieldList(EntityDimensions& out) : out_(out) {}
    FieldList& add(const char* key, const char* label, double value,
                   LengthEdit::Kind kind = LengthEdit::Length)
    {
        std::optional<std::pair<int, int>> range;
        if (kind == LengthEdit::Count) {
            range = std::make_pair(kMinPolygonSides, kMaxPolygonSides);
        }
        out_.fields.push_back({key, cardText(label), kind, range});
        out_.values.emplace_back(key, value);
        return *this;
    }

private:
    EntityDimensions& out_;
};

}  // namespace

EntityDimensions entityDimensions(const sketch::Entity& entity)
{
    EntityDimensions out;
    FieldList add(out);
    std::visit(sketch::Overloaded{
                   [&](const sketch::Line& line) {
                       const double dx = line.end.X() - line.start.X();
                       const double dy = line.end.Y() - line.start.Y();
                       add.add("x1", "Start X", line.start.X())
                           .add("y1", "Start Y", line.start.Y())
                           .add("x2", "End X", line.end.X())
                           .add("y2", "End Y", line.end.Y())
                           .add("length", "Length", std::hypot(dx, dy))
                           .add("angle", "Angle", sketch::toDegrees(std::atan2(dy, dx)), LengthEdit::Angle);
                   },
                   [&](const sketch::Circle& circle) {
                       add.add("cx", "Center X", circle.center.X())
                           .add("cy", "Center Y", circle.center.Y())
                           .add("diameter", "Diameter", 2.0 * circle.radius);
                   },
                   [&](const sketch::Rectangle& rectangle) {
                       add.add("x", "X", rectangle.x)
                           .add("y", "Y", rectangle.y)
                           .add("width", "Width", rectangle.width)
                           .add("height", "Height", rectangle.height);
                   },
                   [&](const sketch::Point& point) {
                       add.add("x", "X", point.position.X()).add("y", "Y", point.position.Y());
                   },
                   [&](const sketch::Arc& arc) {
                       add.add("cx", "Center X", arc.center.X())
                           .add("cy", "Center Y", arc.center.Y())
                           .add("radius", "Radius", arc.radius)
                           .add("start_angle", "Start angle", arc.startAngle, LengthEdit::Angle)
                           .add("sweep_angle", "Sweep", arc.sweepAngle, LengthEdit::Angle);
                   },
                   [&](const sketch::Polygon& polygon) {
                       add.add("cx", "Center X", polygon.center.X())
                           .add("cy", "Center Y", polygon.center.Y())
                           .add("sides", "Sides", polygon.sides, LengthEdit::Count)
                           .add("across_flats", "Across flats", polygon.acrossFlats())
                           .add("rotation", "Angle", polygon.rotation, LengthEdit::Angle);
                   },
                   [&](const sketch::Slot& slot) {
                       add.add("x1", "Start X", slot.start.X())
                           .add("y1", "Start Y", slot.start.Y())
                           .add("x2", "End X", slot.end.X())
                           .add("y2", "End Y", slot.end.Y())
                           .add("width", "Width", slot.width);
                   },
                   [&](const sketch::Spline& spline) {
                       out.spline = true;
                       // A closed spline may repeat its first point at the end: it is counted once.
                       const std::vector<gp_Pnt2d> points = sketch::splinePoints(spline);
                       out.splineSummary = cardText("%1 \u00b7 %2 fit points%3")
                                               .arg(QString::fromStdString(entity.name))
                                               .arg(points.size())
                                               .arg(spline.closed ? cardText(" \u00b7 closed") : QString());
                   },
                   [&](const sketch::Text&) {},
               },
               entity.geometry);
    return out;
}

}  // namespace cad::ui
