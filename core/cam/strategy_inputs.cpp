// The option words of the strategy records.
#include "core/cam/strategy_inputs.h"

#include <array>
#include <utility>

namespace cad::cam {

namespace {

template <class Enum, std::size_t N>
std::optional<Enum> fromWord(const std::array<std::pair<std::string_view, Enum>, N>& words,
                             std::string_view word)
{
    for (const auto& [text, value] : words) {
        if (text == word) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FacingPattern> facingPatternFromWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, FacingPattern>, 3> kWords{
        {{"zigzag", FacingPattern::Zigzag},
         {"one_way", FacingPattern::OneWay},
         {"spiral", FacingPattern::Spiral}}};
    return fromWord(kWords, word);
}

std::optional<EntryKind> entryKindFromWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, EntryKind>, 3> kWords{
        {{"helix", EntryKind::Helix}, {"ramp", EntryKind::Ramp}, {"plunge", EntryKind::Plunge}}};
    return fromWord(kWords, word);
}

std::optional<CutSide> cutSideFromWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, CutSide>, 3> kWords{
        {{"outside", CutSide::Outside}, {"inside", CutSide::Inside}, {"on", CutSide::On}}};
    return fromWord(kWords, word);
}

std::optional<CompensationMode> compensationModeFromWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, CompensationMode>, 3> kWords{
        {{"computer", CompensationMode::Computer},
         {"control", CompensationMode::Control},
         {"wear", CompensationMode::Wear}}};
    return fromWord(kWords, word);
}

std::optional<CycleKind> cycleKindFromWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, CycleKind>, 7> kWords{
        {{"drill", CycleKind::Drill},
         {"dwell", CycleKind::Dwell},
         {"peck", CycleKind::Peck},
         {"chip_break", CycleKind::ChipBreak},
         {"tap", CycleKind::Tap},
         {"bore", CycleKind::Bore},
         {"bore_dwell", CycleKind::BoreDwell}}};
    return fromWord(kWords, word);
}

}  // namespace cad::cam
