// The appearance and material catalogues, the colour texts and their parser, and the sheet-metal
// factors of materials.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "core/document/appearance.h"
#include "core/document/material.h"

namespace cad {
namespace {

TEST(AppearanceCatalogue, SeventyEntriesEachParsingToItself)
{
    const std::vector<Appearance>& catalogue = appearanceCatalogue();
    ASSERT_EQ(catalogue.size(), 70u);
    EXPECT_EQ(catalogue.front().key, "aluminum_satin");
    EXPECT_EQ(catalogue.back().key, "concrete");
    std::set<std::string> keys;
    for (const Appearance& entry : catalogue) {
        SCOPED_TRACE(entry.key);
        EXPECT_TRUE(keys.insert(entry.key).second);
        EXPECT_EQ(parseAppearance(entry.key), entry);
        for (const double channel : entry.color) {
            EXPECT_GE(channel, 0.0);
            EXPECT_LE(channel, 1.0);
        }
        EXPECT_GT(entry.opacity, 0.0);
        EXPECT_LE(entry.opacity, 1.0);
    }
    // Two entries in full, one of them see-through.
    const Appearance blue = *parseAppearance("anodized_blue");
    EXPECT_EQ(blue.label, "Anodized Blue");
    EXPECT_EQ(blue.group, "Anodized");
    EXPECT_EQ(blue.color, (std::array<double, 3>{0.1, 0.28, 0.7}));
    EXPECT_EQ(blue.finish, Finish::Satin);
    const Appearance glass = *parseAppearance("glass_clear");
    EXPECT_EQ(glass.finish, Finish::Glass);
    EXPECT_EQ(glass.opacity, 0.25);
}

TEST(AppearanceText, ParsesCatalogueKeysAndColourTexts)
{
    const struct {
        const char* text;
        std::optional<std::string> key;  // nothing: the text names no look
        Finish finish = Finish::Matte;
        double opacity = 1.0;
    } cases[] = {
        {"#3A7BD5", "#3a7bd5"},
        {"#3a7bd5/matte", "#3a7bd5"},
        {"#3a7bd5/glass", "#3a7bd5/glass", Finish::Glass, 0.4},
        {"#3A7bD5/glossy", "#3a7bd5/glossy", Finish::Glossy},
        {"#000000/polished", "#000000/polished", Finish::Polished},
        {"#ffffff/rubber", "#ffffff/rubber", Finish::Rubber},
        {"#3a7bd5/Glossy", std::nullopt},
        {"#3a7bd5x", std::nullopt},
        {"#3a7bd", std::nullopt},
        {"#3a7bz5", std::nullopt},
        {"#3a7bd5/", std::nullopt},
        {"#3a7bd5/glossy ", std::nullopt},
        {"#3a7bd5/glossyx", std::nullopt},
        {" #3a7bd5", std::nullopt},
        {"3a7bd5f", std::nullopt},
        {"#3a7bd5d5", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"Anodized_Blue", std::nullopt},
        {"anodized_blue ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Appearance> look = parseAppearance(c.text);
        ASSERT_EQ(look.has_value(), c.key.has_value());
        if (!look) {
            continue;
        }
        EXPECT_EQ(look->key, *c.key);
        EXPECT_EQ(look->label, "Custom " + c.key->substr(0, 7));
        EXPECT_EQ(look->group, "Custom");
        EXPECT_EQ(look->finish, c.finish);
        EXPECT_EQ(look->opacity, c.opacity);
        // The key is the normal form: it parses to the same look.
        EXPECT_EQ(parseAppearance(look->key), look);
    }
    const Appearance custom = *parseAppearance("#3a7bd5");
    EXPECT_EQ(custom.color, (std::array<double, 3>{0x3a / 255.0, 0x7b / 255.0, 0xd5 / 255.0}));
}

TEST(AppearanceText, ColourTextsRoundAndClamp)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::array<double, 3> color;
        Finish finish;
        const char* text;
    } cases[] = {
        {{1.0, 0.4, 0.0}, Finish::Glossy, "#ff6600/glossy"},
        {{1.0, 0.4, 0.0}, Finish::Matte, "#ff6600"},
        {{0.8, 0.82, 0.85}, Finish::Satin, "#ccd1d9/satin"},
        {{-3.0, 2.0, 0.5}, Finish::Glass, "#00ff80/glass"},  // 127.5 rounds away from zero
        {{nan, 1.0, 1.0}, Finish::Rubber, "#00ffff/rubber"},
        {{0.0, 0.0, 0.0}, static_cast<Finish>(17), "#000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorText(c.color, c.finish), c.text);
    }
    EXPECT_EQ(finishName(static_cast<Finish>(-1)), "matte");
    EXPECT_EQ(finishName(Finish::Polished), "polished");
    EXPECT_EQ(finishName(Finish::Glass), "glass");
}

TEST(MaterialCatalogue, FortyFourEntriesWithLooksFromTheAppearanceCatalogue)
{
    const std::vector<Material>& catalogue = materialCatalogue();
    ASSERT_EQ(catalogue.size(), 44u);
    EXPECT_EQ(catalogue.front().key, "aluminum_6061");
    EXPECT_EQ(catalogue.back().key, "concrete");
    std::set<std::string> keys;
    for (const Material& material : catalogue) {
        SCOPED_TRACE(material.key);
        EXPECT_TRUE(keys.insert(material.key).second);
        EXPECT_EQ(findMaterial(material.key), &material);
        EXPECT_GT(material.density, 0.0);
        const std::optional<Appearance> look = parseAppearance(material.appearance);
        ASSERT_TRUE(look.has_value());
        EXPECT_NE(look->group, "Custom");
    }
    const Material& steel = *findMaterial("steel_1018");
    EXPECT_EQ(steel.label, "Steel 1018 (Mild)");
    EXPECT_EQ(steel.group, "Metal");
    EXPECT_EQ(steel.density, 7870.0);
    EXPECT_EQ(steel.appearance, "steel_satin");
    EXPECT_EQ(steel.youngsModulus, 205.0);
    EXPECT_EQ(steel.poissonRatio, 0.29);
    EXPECT_EQ(steel.yieldStrength, 370.0);
    EXPECT_EQ(steel.tensileStrength, 440.0);
    EXPECT_EQ(steel.thermalConductivity, 51.9);
    EXPECT_EQ(steel.thermalExpansion, 12.0);
    EXPECT_EQ(findMaterial("Steel_1018"), nullptr);
    EXPECT_EQ(findMaterial(""), nullptr);
}

TEST(MaterialCatalogue, SheetMetalFactors)
{
    const struct {
        const char* key;
        double kFactor;
        double reliefFactor;
    } cases[] = {
        {"copper_110", 0.40, 1.0},     {"abs", 0.44, 1.0},           {"steel_1018", 0.44, 1.0},
        {"aluminum_5052", 0.43, 1.0},  {"aluminum_6061", 0.45, 1.5}, {"aluminum_7075", 0.46, 2.0},
        {"stainless_316", 0.45, 1.5},  {"brass_360", 0.42, 1.0},     {"magnesium_az31b", 0.45, 2.0},
        {"titanium_6al4v", 0.46, 2.0}, {"oak_red", 0.44, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Material* material = findMaterial(c.key);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->kFactor(), c.kFactor);
        EXPECT_EQ(material->reliefFactor(), c.reliefFactor);
    }
}

}  // namespace
}  // namespace cad
