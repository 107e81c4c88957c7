// Physical materials: the fixed catalogue of 44 materials with their density, default look and
// sheet-metal factors, and the mass properties of a body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt.hxx>

namespace cad {

/// One material of the catalogue.
struct Material {
    /// The key objects store, lower snake case ("steel_1018").
    std::string key;
    /// The name shown to users ("Steel 1018 (Mild)").
    std::string label;
    /// "Metal", "Plastic", "Composite", "Wood" or "Other".
    std::string group;
    /// kg/m³.
    double density = 0.0;
    /// Key of its default look in the appearance catalogue.
    std::string appearance;
    /// Young's modulus, GPa; 0 when not given.
    double youngsModulus = 0.0;
    /// 0 when not given.
    double poissonRatio = 0.0;
    /// MPa; 0 when not given.
    double yieldStrength = 0.0;
    /// Ultimate tensile strength, MPa; 0 when not given.
    double tensileStrength = 0.0;
    /// W/(m·K).
    double thermalConductivity = 0.0;
    /// Linear expansion, µm/(m·K); 0 when not given.
    double thermalExpansion = 0.0;

    /// The K-factor for bending sheet of this material; 0.44 for a material without one.
    double kFactor() const;
    /// Whether the K-factor table lists the material, so that kFactor is its own value.
    bool hasKFactor() const;
    /// The relief size as a multiple of the sheet thickness; 1 for a material without one.
    double reliefFactor() const;
};

/// The 44 materials in catalogue order; built once, so pointers into it stay valid.
const std::vector<Material>& materialCatalogue();

/// The catalogue entry with exactly that key (case-sensitive), or null.
const Material* findMaterial(std::string_view key);

/// What a body weighs and where its centre is.
struct MassProperties {
    /// mm³; 0 without a shape or without solids.
    double volume = 0.0;
    /// Total surface area, mm².
    double area = 0.0;
    /// Centre of the volume, mm.
    gp_Pnt centerOfMass{0.0, 0.0, 0.0};
    /// The body's material, or null.
    const Material* material = nullptr;
    /// kg: density × volume × 1e-9; 0 without a material.
    double mass = 0.0;
};

}  // namespace cad
