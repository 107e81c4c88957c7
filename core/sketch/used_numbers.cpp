// The runs of used numbers behind the lowest-free-number lookups of entity names.
#include "core/sketch/used_numbers.h"

#include <charconv>
#include <system_error>

namespace cad::sketch {

std::optional<std::pair<std::string_view, std::uint64_t>> numberedName(std::string_view name)
{
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') {
        --digits;
    }
    if (digits == 0 || digits == name.size() || name[digits] == '0') {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(name.data() + digits, name.data() + name.size(), number);
    if (ec != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return std::pair{name.substr(0, digits), number};
}

void UsedNumbers::add(std::uint64_t number)
{
    if (counts_[number]++ > 0) {
        return;
    }
    // Join the run that ends just before and the one that starts just after, where they exist.
    std::uint64_t first = number;
    std::uint64_t last = number;
    auto after = runs_.upper_bound(number);
    if (after != runs_.end() && after->first == number + 1) {
        last = after->second;
        after = runs_.erase(after);
    }
    if (after != runs_.begin()) {
        const auto before = std::prev(after);
        if (before->second + 1 == number) {
            first = before->first;
            runs_.erase(before);
        }
    }
    runs_.emplace(first, last);
}

void UsedNumbers::remove(std::uint64_t number)
{
    const auto count = counts_.find(number);
    if (count == counts_.end()) {
        return;
    }
    if (--count->second > 0) {
        return;
    }
    counts_.erase(count);
    auto run = std::prev(runs_.upper_bound(number));
    const std::uint64_t first = run->first;
    const std::uint64_t last = run->second;
    runs_.erase(run);
    if (first < number) {
        runs_.emplace(first, number - 1);
    }
    if (number < last) {
        runs_.emplace(number + 1, last);
    }
}

std::uint64_t UsedNumbers::lowestFree() const
{
    const auto first = runs_.begin();
    return first != runs_.end() && first->first == 1 ? first->second + 1 : 1;
}

void NameNumbers::add(std::string_view name)
{
    if (const auto numbered = numberedName(name)) {
        auto base = bases_.find(numbered->first);
        if (base == bases_.end()) {
            base = bases_.emplace(std::string(numbered->first), UsedNumbers{}).first;
        }
        base->second.add(numbered->second);
    }
}

void NameNumbers::remove(std::string_view name)
{
    if (const auto numbered = numberedName(name)) {
        const auto base = bases_.find(numbered->first);
        if (base != bases_.end()) {
            base->second.remove(numbered->second);
            if (base->second.empty()) {
                bases_.erase(base);
            }
        }
    }
}

std::uint64_t NameNumbers::lowestFree(std::string_view base) const
{
    const auto found = bases_.find(base);
    return found == bases_.end() ? 1 : found->second.lowestFree();
}

}  // namespace cad::sketch
