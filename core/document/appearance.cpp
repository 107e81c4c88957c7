// The appearance catalogue, finish names, colour texts and the parser of appearance texts.
#include "core/document/appearance.h"

#include <cmath>

namespace cad {
namespace {

constexpr std::string_view kFinishNames[] = {"polished", "satin", "glossy", "matte", "rubber", "glass"};

// The value of one hexadecimal digit, or -1.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A channel from 0 to 1 as a whole number from 0 to 255.
int channelByte(double channel)
{
    if (std::isnan(channel)) {
        return 0;
    }
    const double clamped = channel < 0.0 ? 0.0 : (channel > 1.0 ? 1.0 : channel);
    return static_cast<int>(std::round(clamped * 255.0));
}

}  // namespace

const std::vector<Appearance>& appearanceCatalogue()
{
    // clang-format off
    static const std::vector<Appearance> catalogue = {
        {"aluminum_satin", "Aluminum, Satin", "Metal", {0.8, 0.82, 0.85}, Finish::Satin, 1},
        {"aluminum_polished", "Aluminum, Polished", "Metal", {0.91, 0.92, 0.93}, Finish::Polished, 1},
        {"aluminum_cast", "Aluminum, Cast", "Metal", {0.7, 0.71, 0.72}, Finish::Matte, 1},
        {"steel_satin", "Steel, Satin", "Metal", {0.62, 0.64, 0.66}, Finish::Satin, 1},
        {"steel_polished", "Steel, Polished", "Metal", {0.78, 0.79, 0.8}, Finish::Polished, 1},
        {"stainless_satin", "Stainless Steel, Satin", "Metal", {0.74, 0.75, 0.77}, Finish::Satin, 1},
        {"stainless_polished", "Stainless Steel, Polished", "Metal", {0.85, 0.86, 0.87}, Finish::Polished, 1},
        {"black_oxide", "Black Oxide", "Metal", {0.16, 0.16, 0.17}, Finish::Satin, 1},
        {"cast_iron", "Cast Iron", "Metal", {0.33, 0.33, 0.34}, Finish::Matte, 1},
        {"chrome", "Chrome", "Metal", {0.92, 0.93, 0.95}, Finish::Polished, 1},
        {"zinc_plated", "Zinc Plated", "Metal", {0.8, 0.82, 0.8}, Finish::Satin, 1},
        {"galvanized", "Galvanized", "Metal", {0.68, 0.7, 0.7}, Finish::Matte, 1},
        {"brass_polished", "Brass, Polished", "Metal", {0.86, 0.7, 0.36}, Finish::Polished, 1},
        {"brass_satin", "Brass, Satin", "Metal", {0.78, 0.64, 0.36}, Finish::Satin, 1},
        {"bronze", "Bronze", "Metal", {0.7, 0.47, 0.25}, Finish::Satin, 1},
        {"copper_polished", "Copper, Polished", "Metal", {0.9, 0.55, 0.38}, Finish::Polished, 1},
        {"copper_satin", "Copper, Satin", "Metal", {0.8, 0.5, 0.36}, Finish::Satin, 1},
        {"titanium_satin", "Titanium, Satin", "Metal", {0.66, 0.65, 0.63}, Finish::Satin, 1},
        {"gold", "Gold", "Metal", {1, 0.8, 0.36}, Finish::Polished, 1},
        {"anodized_clear", "Anodized Clear", "Anodized", {0.82, 0.83, 0.85}, Finish::Satin, 1},
        {"anodized_black", "Anodized Black", "Anodized", {0.1, 0.1, 0.11}, Finish::Satin, 1},
        {"anodized_gray", "Anodized Gray", "Anodized", {0.36, 0.37, 0.4}, Finish::Satin, 1},
        {"anodized_red", "Anodized Red", "Anodized", {0.7, 0.08, 0.1}, Finish::Satin, 1},
        {"anodized_orange", "Anodized Orange", "Anodized", {0.95, 0.42, 0.08}, Finish::Satin, 1},
        {"anodized_gold", "Anodized Gold", "Anodized", {0.85, 0.66, 0.25}, Finish::Satin, 1},
        {"anodized_green", "Anodized Green", "Anodized", {0.1, 0.5, 0.25}, Finish::Satin, 1},
        {"anodized_blue", "Anodized Blue", "Anodized", {0.1, 0.28, 0.7}, Finish::Satin, 1},
        {"anodized_purple", "Anodized Purple", "Anodized", {0.42, 0.18, 0.6}, Finish::Satin, 1},
        {"paint_black_gloss", "Black, Gloss", "Paint", {0.05, 0.05, 0.06}, Finish::Glossy, 1},
        {"paint_black_matte", "Black, Matte", "Paint", {0.07, 0.07, 0.08}, Finish::Matte, 1},
        {"paint_wrinkle_black", "Wrinkle Black", "Paint", {0.11, 0.11, 0.12}, Finish::Rubber, 1},
        {"paint_white_gloss", "White, Gloss", "Paint", {0.94, 0.94, 0.94}, Finish::Glossy, 1},
        {"paint_white_matte", "White, Matte", "Paint", {0.9, 0.9, 0.89}, Finish::Matte, 1},
        {"paint_gray", "Gray", "Paint", {0.45, 0.46, 0.48}, Finish::Glossy, 1},
        {"paint_red", "Red", "Paint", {0.75, 0.07, 0.08}, Finish::Glossy, 1},
        {"paint_safety_orange", "Safety Orange", "Paint", {1, 0.4, 0}, Finish::Glossy, 1},
        {"paint_yellow", "Yellow", "Paint", {1, 0.8, 0}, Finish::Glossy, 1},
        {"paint_green", "Green", "Paint", {0.02, 0.67, 0.24}, Finish::Glossy, 1},
        {"paint_blue", "Blue", "Paint", {0.06, 0.25, 0.65}, Finish::Glossy, 1},
        {"plastic_white", "White Plastic", "Plastic", {0.93, 0.93, 0.92}, Finish::Glossy, 1},
        {"plastic_white_matte", "White Plastic, Matte", "Plastic", {0.92, 0.92, 0.9}, Finish::Matte, 1},
        {"plastic_ivory", "Ivory Plastic", "Plastic", {0.93, 0.9, 0.8}, Finish::Matte, 1},
        {"plastic_tan", "Tan Plastic", "Plastic", {0.8, 0.7, 0.52}, Finish::Matte, 1},
        {"plastic_gray_light", "Light Gray Plastic", "Plastic", {0.78, 0.79, 0.8}, Finish::Matte, 1},
        {"plastic_gray", "Gray Plastic", "Plastic", {0.5, 0.51, 0.52}, Finish::Matte, 1},
        {"plastic_black", "Black Plastic", "Plastic", {0.07, 0.07, 0.08}, Finish::Glossy, 1},
        {"plastic_black_matte", "Black Plastic, Matte", "Plastic", {0.09, 0.09, 0.1}, Finish::Matte, 1},
        {"plastic_red", "Red Plastic", "Plastic", {0.8, 0.1, 0.1}, Finish::Glossy, 1},
        {"plastic_orange", "Orange Plastic", "Plastic", {0.98, 0.45, 0.06}, Finish::Glossy, 1},
        {"plastic_yellow", "Yellow Plastic", "Plastic", {0.98, 0.82, 0.1}, Finish::Glossy, 1},
        {"plastic_green", "Green Plastic", "Plastic", {0.1, 0.6, 0.25}, Finish::Glossy, 1},
        {"plastic_blue", "Blue Plastic", "Plastic", {0.1, 0.32, 0.8}, Finish::Glossy, 1},
        {"acrylic_clear", "Acrylic, Clear", "Clear", {0.9, 0.95, 0.97}, Finish::Glass, 0.3},
        {"acrylic_red", "Acrylic, Red", "Clear", {0.85, 0.1, 0.1}, Finish::Glass, 0.55},
        {"acrylic_blue", "Acrylic, Blue", "Clear", {0.12, 0.35, 0.85}, Finish::Glass, 0.55},
        {"polycarbonate_clear", "Polycarbonate, Clear", "Clear", {0.88, 0.92, 0.94}, Finish::Glass, 0.35},
        {"glass_clear", "Glass, Clear", "Clear", {0.85, 0.93, 0.92}, Finish::Glass, 0.25},
        {"glass_smoked", "Glass, Smoked", "Clear", {0.25, 0.27, 0.28}, Finish::Glass, 0.55},
        {"wood_oak", "Oak", "Wood", {0.72, 0.55, 0.36}, Finish::Matte, 1},
        {"wood_pine", "Pine", "Wood", {0.87, 0.74, 0.53}, Finish::Matte, 1},
        {"wood_maple", "Maple", "Wood", {0.9, 0.8, 0.62}, Finish::Matte, 1},
        {"wood_cherry", "Cherry", "Wood", {0.66, 0.38, 0.24}, Finish::Matte, 1},
        {"wood_walnut", "Walnut", "Wood", {0.42, 0.28, 0.18}, Finish::Matte, 1},
        {"wood_birch_ply", "Birch Plywood", "Wood", {0.88, 0.78, 0.6}, Finish::Matte, 1},
        {"mdf", "MDF", "Wood", {0.66, 0.54, 0.4}, Finish::Matte, 1},
        {"rubber_black", "Black Rubber", "Other", {0.1, 0.1, 0.1}, Finish::Rubber, 1},
        {"rubber_gray", "Gray Rubber", "Other", {0.35, 0.36, 0.37}, Finish::Rubber, 1},
        {"carbon_fiber", "Carbon Fiber", "Other", {0.14, 0.14, 0.15}, Finish::Glossy, 1},
        {"fr4_green", "Circuit Board Green", "Other", {0.18, 0.42, 0.22}, Finish::Glossy, 1},
        {"concrete", "Concrete", "Other", {0.62, 0.62, 0.6}, Finish::Matte, 1},
    };
    // clang-format on
    return catalogue;
}

std::string_view finishName(Finish finish)
{
    const auto index = static_cast<std::int32_t>(finish);
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kFinishNames))) {
        return "matte";
    }
    return kFinishNames[index];
}

std::string colorText(const std::array<double, 3>& color, Finish finish)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (const double channel : color) {
        const int value = channelByte(channel);
        text += kDigits[value / 16];
        text += kDigits[value % 16];
    }
    if (finishName(finish) != "matte") {
        text += '/';
        text += finishName(finish);
    }
    return text;
}

std::optional<Appearance> parseAppearance(std::string_view text)
{
    for (const Appearance& entry : appearanceCatalogue()) {
        if (entry.key == text) {
            return entry;
        }
    }
    if (text.size() <= 6 || text.front() != '#') {
        return std::nullopt;
    }
    std::array<double, 3> color{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const int high = hexDigit(text[1 + 2 * channel]);
        const int low = hexDigit(text[2 + 2 * channel]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        color[channel] = (high * 16 + low) / 255.0;
    }
    Finish finish = Finish::Matte;
    if (text.size() > 7) {
        if (text[7] != '/') {
            return std::nullopt;
        }
        const std::string_view name = text.substr(8);
        bool known = false;
        for (std::size_t i = 0; i < std::size(kFinishNames); ++i) {
            if (kFinishNames[i] == name) {
                finish = static_cast<Finish>(i);
                known = true;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    Appearance look;
    look.key = colorText(color, finish);
    look.label = "Custom " + look.key.substr(0, 7);
    look.group = "Custom";
    look.color = color;
    look.finish = finish;
    look.opacity = finish == Finish::Glass ? 0.4 : 1.0;
    return look;
}

}  // namespace cad
