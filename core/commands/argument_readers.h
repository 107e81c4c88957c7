// Readers of single command arguments: each takes one argument by name, accepts an exact
// set of value kinds, applies a default when it is absent and words its complaint with the
// command's name first. Readers never check which argument names a record holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {

/// Reads optional arguments of `record` straight into fields of the caller's object. A reader
/// writes its field only when the argument is present and accepted; otherwise the field keeps
/// its value. Messages begin with `commandName`.
class ArgumentReader {
public:
    /// Both must outlive the reader.
    ArgumentReader(const CommandRecord& record, const std::string& commandName)
        : record_(record), commandName_(commandName)
    {
    }

    /// An integer or a double, stored unchanged; "<command>: '<name>' must be a number.".
    Result<void> number(std::string_view name, double& field) const;
    /// true or false only; "<command>: '<name>' must be true or false.".
    Result<void> boolean(std::string_view name, bool& field) const;
    /// A text equal (case-sensitively) to one of `words`; the field gets its position. A value
    /// that is not text counts as the empty text. "<command>: '<name>' must be one of a, b, c.".
    Result<void> choice(std::string_view name, std::int32_t& field,
                        std::span<const std::string_view> words) const;
    Result<void> choice(std::string_view name, std::int32_t& field,
                        std::initializer_list<std::string_view> words) const;

private:
    const CommandRecord& record_;
    const std::string& commandName_;
};

/// An angle in degrees, unchanged (no wrapping). Absent: the default, or when `required`
/// "<command>: missing numeric argument '<name>'."; not a number:
/// "<command>: '<name>' must be a number of degrees."; beyond units::kMaxAngleDegrees either way
/// (checkAngle).
Result<double> readDegrees(const CommandRecord& record, std::string_view name, bool required,
                           double defaultValue);

/// Nothing when the angle lies within units::kMaxAngleDegrees either way; else "<command>: '<name>'
/// must be from -1000000 to 1000000 degrees.". Every angle a command reads passes it before any
/// arithmetic on it.
Result<void> checkAngle(std::string_view command, std::string_view name, double degrees);

/// Nothing when a file path a client gave holds no control character; else "<command>: '<name>'
/// can't contain control characters.". A NUL would end the path early and name another file, and
/// a line break or escape would make it show as another path: every tool that takes a path
/// checks it before using it.
Result<void> checkPathText(std::string_view command, std::string_view name, std::string_view path);

/// A flag: true or false only; the default when absent.
Result<bool> readBoolean(const CommandRecord& record, std::string_view name, bool defaultValue);

/// A polygon's `sides`: a whole number from 3 to 1000 (6.0 reads as 6). Absent and not required
/// gives the default; anything else refused gives "<command>: 'sides' must be a whole number
/// from 3 to 1000.".
Result<std::int32_t> readSides(const CommandRecord& record, bool required, std::int32_t defaultValue);

/// A circle's, arc's or polygon's size as a radius in millimetres, from exactly one of `radius`,
/// `diameter` (halved) or `across_flats` (the circumradius of a regular polygon with `sides`
/// sides; only when `allowAcrossFlats`). None given: the default, or when `required` the
/// "give exactly one" message.
Result<double> readRadius(const CommandRecord& record, bool allowAcrossFlats, std::int32_t sides,
                          bool required, double defaultValue);

/// A length in millimetres (numbers are millimetres, texts unit expressions); the default when
/// absent; the length reader's own message when refused.
Result<double> readLength(const CommandRecord& record, std::string_view key, double defaultValue);

/// Required lengths in millimetres, in the order of `names`, written into `out` (the same size).
/// The first absent one gives "<command>: missing length argument '<name>'."; the first refused
/// one the length reader's message. `out` is only complete on success.
Result<void> readLengthsInto(const CommandRecord& record, std::span<const std::string_view> names,
                             std::span<double> out);

/// readLengthsInto for a fixed list of names: `readLengths(record, {"x1", "y1"})`.
template <std::size_t N>
Result<std::array<double, N>> readLengths(const CommandRecord& record, const std::string_view (&names)[N])
{
    std::array<double, N> values{};
    Result<void> read = readLengthsInto(record, std::span<const std::string_view>(names, N), values);
    if (!read) {
        return Error{read.error()};
    }
    return values;
}

/// Three required plain numbers (integers or doubles), in order; an absent one or one of
/// another kind gives "<command>: missing numeric argument '<name>'.".
Result<std::array<double, 3>> readNumbers(const CommandRecord& record, std::string_view first,
                                          std::string_view second, std::string_view third);

/// The `sketch` argument: a non-empty text, else "<command>: missing string argument 'sketch'.".
Result<std::string> requireSketchName(const CommandRecord& record);

}  // namespace cad
