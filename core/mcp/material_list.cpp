// The material and appearance catalogues as the list_materials tool answers them.
#include "core/mcp/material_list.h"

#include "core/document/appearance.h"
#include "core/document/material.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {

Json materialListReport()
{
    Json materials = Json::array();
    for (const Material& material : materialCatalogue()) {
        Json entry = Json::object();
        entry["id"] = material.key;
        entry["name"] = material.label;
        entry["group"] = material.group;
        entry["density"] = tidy(material.density);
        entry["appearance"] = material.appearance;
        // Properties the catalogue does not give are left out rather than written as 0.
        if (material.youngsModulus > 0.0) {
            entry["youngsModulus"] = tidy(material.youngsModulus);
        }
        if (material.yieldStrength > 0.0) {
            entry["yieldStrength"] = tidy(material.yieldStrength);
        }
        if (material.tensileStrength > 0.0) {
            entry["tensileStrength"] = tidy(material.tensileStrength);
        }
        if (material.hasKFactor()) {
            entry["kFactor"] = tidy(material.kFactor());
        }
        materials.push_back(std::move(entry));
    }
    Json appearances = Json::array();
    for (const Appearance& look : appearanceCatalogue()) {
        Json entry = Json::object();
        entry["key"] = look.key;
        entry["name"] = look.label;
        entry["group"] = look.group;
        entry["color"] = colorText(look.color, Finish::Matte);
        entry["finish"] = finishName(look.finish);
        entry["opacity"] = tidy(look.opacity);
        appearances.push_back(std::move(entry));
    }
    Json report = Json::object();
    report["materials"] = std::move(materials);
    report["appearances"] = std::move(appearances);
    return report;
}

Tool listMaterialsTool()
{
    return {
        "list_materials",
        "Lists the physical materials (for set_material) and the named appearances (for set_appearance). The "
        "answer is JSON: 'materials', each with id (what set_material takes), name, group (Metal, Plastic, "
        "Composite, Wood, Other), density in kg/m³ (a body's mass is density × volume), appearance (the key "
        "of the look it gives a body), and where known youngsModulus in GPa, yieldStrength and "
        "tensileStrength in MPa, and kFactor (sheet-metal bending); and 'appearances', each with key (what "
        "set_appearance takes), name, group, color (\"#rrggbb\"), finish (polished, satin, glossy, matte, "
        "rubber, glass) and opacity (1 opaque). set_appearance also takes any color as \"#rrggbb\" or "
        "\"#rrggbb/finish\".",
        {},
        [](const CommandRecord&) { return CommandResult::success(reportText(materialListReport())); },
    };
}

}  // namespace cad::mcp
