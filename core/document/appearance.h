// Appearances: how a surface is drawn (colour, finish, opacity), the fixed catalogue of named
// looks, and the colour texts ("#3a7bd5/glossy") that name any other colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

/// The surface finish of a look.
enum class Finish : std::int32_t {
    Polished = 0,
    Satin = 1,
    Glossy = 2,
    Matte = 3,
    Rubber = 4,
    Glass = 5,
};

/// One look: a catalogue entry or a custom colour.
struct Appearance {
    /// The appearance text that names it: a catalogue key, or the normalised colour text.
    std::string key;
    /// The name shown to users ("Anodized Blue", "Custom #3a7bd5").
    std::string label;
    /// "Metal", "Anodized", "Paint", "Plastic", "Clear", "Wood", "Other", or "Custom".
    std::string group;
    /// Red, green and blue, each from 0 to 1.
    std::array<double, 3> color{0.0, 0.0, 0.0};
    Finish finish = Finish::Matte;
    /// 1 is opaque; drawn with transparency 1 minus opacity.
    double opacity = 1.0;

    bool operator==(const Appearance&) const = default;
};

/// The 70 named looks in catalogue order; built once, never changes.
const std::vector<Appearance>& appearanceCatalogue();

/// "polished", "satin", "glossy", "matte", "rubber" or "glass"; a value outside the enumeration
/// gives "matte".
std::string_view finishName(Finish finish);

/// "#rrggbb" in lower case (channels clamped to 0..1, times 255, rounded half away from zero;
/// a channel that is not a number counts as 0), then "/" and the finish name unless matte.
std::string colorText(const std::array<double, 3>& color, Finish finish);

/// The look an appearance text names: a catalogue key (exact, case-sensitive), or "#" with six
/// hexadecimal digits in either case, optionally "/" and a lower-case finish name. Anything else
/// gives nothing.
std::optional<Appearance> parseAppearance(std::string_view text);

}  // namespace cad
