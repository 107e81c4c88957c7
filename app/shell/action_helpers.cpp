// The main window's action helpers.
#include "app/shell/action_helpers.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"

namespace cad::ui {
namespace {

constexpr double kBoxWidth = 100.0;  // mm
constexpr double kBoxDepth = 50.0;   // mm
constexpr double kBoxHeight = 25.0;  // mm
constexpr double kBoxGap = 20.0;     // mm beside the bodies already there

}  // namespace

QString richToolTip(const QString& title, const QString& shortcut, const QString& description)
{
    QString text = QStringLiteral("<b>%1</b>").arg(title);
    if (!shortcut.isEmpty()) {
        text += QStringLiteral("&nbsp;&nbsp;<span style='color:#8b97a5'>%1</span>").arg(shortcut);
    }
    if (!description.isEmpty()) {
        text += QStringLiteral("<br><span style='color:#8b97a5'>%1</span>").arg(description);
    }
    return text;
}

QString commandLabel(const std::string& commandName)
{
    QString label = QString::fromStdString(commandName);
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!label.isEmpty()) {
        label[0] = label[0].toUpper();
    }
    return label;
}

QList<QKeySequence> withoutRepeats(const QList<QKeySequence>& sequences)
{
    QList<QKeySequence> kept;
    for (const QKeySequence& sequence : sequences) {
        if (!sequence.isEmpty() && !kept.contains(sequence)) {
            kept.append(sequence);
        }
    }
    return kept;
}

BoxPlan planBox(const Document& document)
{
    bool found = false;
    double corner = 0.0;
    for (const auto& object : document.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body == nullptr) {
            continue;
        }
        const geometry::BoundingBox box = geometry::boundingBox(body->shape().shape);
        if (box.empty) {
            continue;
        }
        corner = found ? std::max(corner, box.xmax + kBoxGap) : box.xmax + kBoxGap;
        found = true;
    }
    BoxPlan plan;
    plan.record = CommandRecord("create_box");
    plan.record.set("width", kBoxWidth).set("depth", kBoxDepth).set("height", kBoxHeight);
    if (found) {
        plan.record.set("x", corner).set("y", 0.0).set("z", 0.0);
    }
    plan.fitView = !found;
    return plan;
}

}  // namespace cad::ui
