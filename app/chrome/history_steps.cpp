// The history's steps in build order and their row icons.
#include "app/chrome/history_steps.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/chrome/icon.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad::ui {

std::vector<const DocumentObject*> historySteps(const Document& document)
{
    std::vector<const DocumentObject*> steps;
    std::unordered_map<std::string_view, std::size_t> byName;
    std::unordered_map<const DocumentObject*, std::size_t> byObject;
    std::vector<const GeometryObject*> bodies;
    for (const auto& object : document.objects()) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            bodies.push_back(body);
        }
        if (!isHistoryStep(*object)) {
            continue;
        }
        // A name repeated by a damaged file keeps its first object, as exact lookups do.
        byName.emplace(object->name(), steps.size());
        byObject.emplace(object.get(), steps.size());
        steps.push_back(object.get());
    }

    std::vector<std::size_t> places;
    std::vector<const DocumentObject*> listed;
    std::unordered_set<std::size_t> seen;
    for (const GeometryObject* body : bodies) {
        places.clear();
        listed.clear();
        seen.clear();
        for (const std::string& name : body->features()) {
            std::size_t slot = 0;
            if (const auto exact = byName.find(name); exact != byName.end()) {
                slot = exact->second;
            } else {
                // Feature lists hold exact names; a hand-edited file may not.
                const auto found = byObject.find(document.findByName(name));
                if (found == byObject.end()) {
                    continue;
                }
                slot = found->second;
            }
            if (!seen.insert(slot).second) {
                continue;
            }
            places.push_back(slot);
            listed.push_back(steps[slot]);
        }
        std::sort(places.begin(), places.end());
        for (std::size_t i = 0; i < places.size(); ++i) {
            steps[places[i]] = listed[i];
        }
    }
    return steps;
}

QString historyIconName(const DocumentObject& object)
{
    const std::string_view type = object.typeName();
    if (const FeatureSpec* spec = findFeatureSpec(type); spec != nullptr && !spec->icon.empty()) {
        return QString::fromStdString(spec->icon);
    }
    if (type == "Sketch") {
        return QStringLiteral("sketch");
    }
    if (type == "Plane") {
        return QStringLiteral("plane");
    }
    if (dynamic_cast<const GeometryObject*>(&object) != nullptr) {
        return QStringLiteral("body");
    }
    const QString lower = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())).toLower();
    return icon(lower).isNull() ? QStringLiteral("extrude") : lower;
}

}  // namespace cad::ui
