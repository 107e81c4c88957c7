// PDF value syntax: numbers, names, strings, arrays, dictionaries and references parsed from the
// bytes of a file or stream, with depth and size bounds for files from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cad::pdf {

/// What a PDF value is. Any word that is not true or false reads as Null.
enum class ObjectType : std::int32_t {
    Null = 0,
    Number = 1,
    Name = 2,
    String = 3,
    Array = 4,
    Dictionary = 5,
    Reference = 6,
    Boolean = 7,
};

/// One PDF value, copied by value.
struct Object {
    // Declared so that a pair holding an Object, inside Object, need not decide whether Object is
    // default-constructible while Object is still being defined (Clang refuses the member otherwise).
    Object() noexcept {}

    ObjectType type = ObjectType::Null;
    double number = 0.0;        ///< Number: its value; Boolean: 1 or 0; Reference: the object number
    std::string text;           ///< Name without its slash; literal String's characters (hex strings: empty)
    std::vector<Object> items;  ///< Array elements in order
    std::vector<std::pair<std::string, Object>> entries;  ///< Dictionary entries in file order
    std::int32_t objectNumber = 0;                        ///< Reference: the object it points to

    /// The value of the first entry named `key` (without its slash), or null when there is none.
    const Object* find(std::string_view key) const;
    bool isName(std::string_view name) const { return type == ObjectType::Name && text == name; }
};

/// Values nested deeper than this read as Null (the whole nested value is passed over).
inline constexpr int kMaxNesting = 256;
/// Values one top-level value may hold; past it further elements are read over but not kept.
inline constexpr std::size_t kMaxValuesPerObject = 1'000'000;

/// Moves `cursor` past white space, NUL bytes and comments ("%" to the end of the line).
void skipSpaceAndComments(std::string_view text, std::size_t& cursor);

/// The value at `cursor` (after white space and comments); `cursor` moves past it. Never fails:
/// what does not parse is Null or a partial value.
Object parseObject(std::string_view text, std::size_t& cursor);

/// The number at the start of `text`, read without the process locale as atof reads it: the
/// longest number at the start counts, no number reads 0, numbers beyond the double range are
/// infinite.
double readNumber(std::string_view text);

/// Whether `text` is a number strtod reads completely (exponents, "inf" and "nan" included),
/// without the process locale; the value goes to `value`.
bool readWholeNumber(std::string_view text, double& value);

}  // namespace cad::pdf
