// The material catalogue and its lookup, and the sheet-metal factors of each material.
#include "core/document/material.h"

#include <utility>

namespace cad {
namespace {

struct Factor {
    std::string_view key;
    double value;
};

constexpr Factor kKFactors[] = {
    {"aluminum_5052", 0.43},   {"aluminum_6061", 0.45},       {"aluminum_7075", 0.46},
    {"aluminum_2024", 0.45},   {"aluminum_cast_plate", 0.43}, {"steel_1018", 0.44},
    {"steel_a36", 0.44},       {"steel_1045", 0.45},          {"steel_4140", 0.45},
    {"tool_steel_o1", 0.46},   {"tool_steel_a2", 0.46},       {"stainless_304", 0.45},
    {"stainless_316", 0.45},   {"stainless_17_4", 0.46},      {"brass_360", 0.42},
    {"bronze_932", 0.42},      {"copper_110", 0.40},          {"titanium_6al4v", 0.46},
    {"magnesium_az31b", 0.45},
};

constexpr Factor kReliefFactors[] = {
    {"aluminum_6061", 1.5}, {"steel_1045", 1.5},     {"steel_4140", 1.5},     {"stainless_304", 1.5},
    {"stainless_316", 1.5}, {"aluminum_7075", 2.0},  {"aluminum_2024", 2.0},  {"tool_steel_o1", 2.0},
    {"tool_steel_a2", 2.0}, {"stainless_17_4", 2.0}, {"titanium_6al4v", 2.0}, {"magnesium_az31b", 2.0},
};

template <std::size_t N>
double factorOf(const Factor (&table)[N], std::string_view key, double fallback)
{
    for (const Factor& factor : table) {
        if (factor.key == key) {
            return factor.value;
        }
    }
    return fallback;
}

}  // namespace

double Material::kFactor() const
{
    return factorOf(kKFactors, key, 0.44);
}

bool Material::hasKFactor() const
{
    return factorOf(kKFactors, key, -1.0) >= 0.0;
}

double Material::reliefFactor() const
{
    return factorOf(kReliefFactors, key, 1.0);
}

const std::vector<Material>& materialCatalogue()
{
    // clang-format off
    static const std::vector<Material> catalogue = {
        {"aluminum_6061", "Aluminum 6061-T6", "Metal", 2700, "aluminum_satin", 68.9, 0.33, 276, 310, 167, 23.6},
        {"aluminum_7075", "Aluminum 7075-T6", "Metal", 2810, "aluminum_satin", 71.7, 0.33, 503, 572, 130, 23.4},
        {"aluminum_5052", "Aluminum 5052-H32", "Metal", 2680, "aluminum_satin", 70.3, 0.33, 193, 228, 138, 23.8},
        {"aluminum_2024", "Aluminum 2024-T3", "Metal", 2780, "aluminum_satin", 73.1, 0.33, 345, 483, 121, 23.2},
        {"aluminum_cast_plate", "Aluminum, Cast Tooling Plate", "Metal", 2650, "aluminum_cast", 71, 0.33, 105, 165, 142, 24},
        {"steel_1018", "Steel 1018 (Mild)", "Metal", 7870, "steel_satin", 205, 0.29, 370, 440, 51.9, 12},
        {"steel_a36", "Steel A36", "Metal", 7850, "steel_satin", 200, 0.26, 250, 400, 51.9, 11.7},
        {"steel_1045", "Steel 1045", "Metal", 7870, "steel_satin", 206, 0.29, 530, 625, 49.8, 11.2},
        {"steel_4140", "Steel 4140 (Annealed)", "Metal", 7850, "steel_satin", 205, 0.29, 415, 655, 42.6, 12.2},
        {"tool_steel_o1", "Tool Steel O1", "Metal", 7810, "steel_polished", 214, 0.3, 0, 0, 33, 11.2},
        {"tool_steel_a2", "Tool Steel A2", "Metal", 7860, "steel_polished", 203, 0.3, 0, 0, 26, 10.7},
        {"stainless_304", "Stainless Steel 304", "Metal", 8000, "stainless_satin", 193, 0.29, 215, 505, 16.2, 17.3},
        {"stainless_316", "Stainless Steel 316", "Metal", 8000, "stainless_satin", 193, 0.3, 205, 515, 16.3, 16},
        {"stainless_17_4", "Stainless Steel 17-4 PH (H900)", "Metal", 7780, "stainless_satin", 197, 0.27, 1170, 1310, 18.3, 10.8},
        {"cast_iron_gray", "Gray Cast Iron", "Metal", 7150, "cast_iron", 110, 0.26, 0, 250, 46, 10.8},
        {"brass_360", "Brass C360", "Metal", 8500, "brass_satin", 97, 0.31, 310, 385, 115, 20.5},
        {"bronze_932", "Bearing Bronze C932", "Metal", 8930, "bronze", 100, 0.34, 125, 240, 58, 18},
        {"copper_110", "Copper C110", "Metal", 8890, "copper_satin", 115, 0.31, 69, 220, 388, 17},
        {"titanium_6al4v", "Titanium Ti-6Al-4V", "Metal", 4430, "titanium_satin", 113.8, 0.342, 880, 950, 6.7, 8.6},
        {"magnesium_az31b", "Magnesium AZ31B", "Metal", 1770, "aluminum_cast", 45, 0.35, 200, 260, 96, 26},
        {"abs", "ABS", "Plastic", 1050, "plastic_gray_light", 2.3, 0.35, 40, 44, 0.17, 90},
        {"acetal", "Acetal (POM)", "Plastic", 1410, "plastic_white", 2.9, 0.35, 0, 69, 0.31, 110},
        {"acrylic", "Acrylic (PMMA)", "Plastic", 1190, "acrylic_clear", 3.2, 0.37, 0, 72, 0.19, 75},
        {"polycarbonate", "Polycarbonate", "Plastic", 1200, "polycarbonate_clear", 2.4, 0.37, 62, 69, 0.2, 68},
        {"nylon_66", "Nylon 6/6", "Plastic", 1140, "plastic_ivory", 3, 0.39, 0, 82, 0.25, 80},
        {"hdpe", "HDPE", "Plastic", 960, "plastic_white_matte", 1, 0.42, 26, 31, 0.48, 120},
        {"uhmw", "UHMW Polyethylene", "Plastic", 930, "plastic_white_matte", 0.69, 0.46, 21, 40, 0.41, 200},
        {"pvc", "PVC", "Plastic", 1380, "plastic_gray", 3.3, 0.38, 0, 52, 0.19, 52},
        {"ptfe", "PTFE", "Plastic", 2200, "plastic_white_matte", 0.5, 0.46, 0, 23, 0.25, 135},
        {"peek", "PEEK", "Plastic", 1320, "plastic_tan", 3.6, 0.38, 0, 100, 0.25, 47},
        {"pla", "PLA (3D Printed, Solid)", "Plastic", 1240, "plastic_gray_light", 3.5, 0.36, 60, 65, 0.13, 68},
        {"petg", "PETG (3D Printed, Solid)", "Plastic", 1270, "plastic_gray_light", 2.1, 0.4, 50, 53, 0.2, 68},
        {"g10", "G-10 / FR-4 Laminate", "Composite", 1850, "fr4_green", 18.6, 0.12, 0, 310, 0.29, 13},
        {"carbon_fiber", "Carbon Fiber Laminate", "Composite", 1550, "carbon_fiber", 70, 0.1, 0, 600, 5, 2},
        {"oak_red", "Red Oak", "Wood", 700, "wood_oak", 12.5, 0, 0, 0, 0.17, 0},
        {"maple_hard", "Hard Maple", "Wood", 705, "wood_maple", 12.6, 0, 0, 0, 0.16, 0},
        {"walnut_black", "Black Walnut", "Wood", 610, "wood_walnut", 11.6, 0, 0, 0, 0.15, 0},
        {"cherry_black", "Black Cherry", "Wood", 560, "wood_cherry", 10.3, 0, 0, 0, 0.14, 0},
        {"pine_white", "Eastern White Pine", "Wood", 400, "wood_pine", 8.5, 0, 0, 0, 0.11, 0},
        {"plywood_birch", "Baltic Birch Plywood", "Wood", 680, "wood_birch_ply", 0, 0, 0, 0, 0.13, 0},
        {"mdf", "MDF", "Wood", 750, "mdf", 3.5, 0, 0, 0, 0.12, 0},
        {"glass_soda_lime", "Glass (Soda-Lime)", "Other", 2500, "glass_clear", 72, 0.22, 0, 0, 1, 9},
        {"rubber_neoprene", "Neoprene Rubber", "Other", 1230, "rubber_black", 0.005, 0.49, 0, 0, 0.19, 0},
        {"concrete", "Concrete", "Other", 2400, "concrete", 30, 0.2, 0, 0, 1.7, 10},
    };
    // clang-format on
    return catalogue;
}

const Material* findMaterial(std::string_view key)
{
    for (const Material& material : materialCatalogue()) {
        if (material.key == key) {
            return &material;
        }
    }
    return nullptr;
}

}  // namespace cad
