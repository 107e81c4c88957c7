// Reading the members of tool, machine and post JSON without ever throwing: lenient readers that
// fall back to a default, and typed readers that keep the first fault of JSON type or range,
// naming the member by its JSON pointer and what it must be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace cad::cam {

/// What kind of fault a typed read met.
enum class FieldFault {
    None,
    WrongType,   ///< a member of another JSON type than the one the field takes
    OutOfRange,  ///< a number the field cannot hold: beyond 32 bits for a whole number, or not finite
};

/// Reads the members of one JSON tree. Typed reads keep the first fault they meet; after it every
/// read gives its default, so a reader can run to its end and be asked once. The members' places
/// are tracked as a JSON pointer for the fault's text.
class FieldReader {
public:
    /// Marks `key` (or `index`) as the place of the reads made while it lives.
    class Scope {
    public:
        Scope(FieldReader& reader, std::string_view key);
        Scope(FieldReader& reader, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldReader& reader_;
    };

    /// A string member's text; empty when missing or of another type. Never a fault.
    static std::string lenientString(const Json& object, std::string_view key);
    /// A number member (a JSON integer taken as its value); `fallback` when missing or of another
    /// type. A number that is not finite is an OutOfRange fault.
    double lenientNumber(const Json& object, std::string_view key, double fallback);

    /// A number member truncated toward zero to a 32-bit whole number; `fallback` when missing or
    /// of another type; an OutOfRange fault beyond -2^31 .. 2^31-1.
    std::int32_t lenientInt32(const Json& object, std::string_view key, std::int32_t fallback);

    /// A string member; `fallback` when missing; a WrongType fault for another type.
    std::string string(const Json& object, std::string_view key, std::string fallback);
    /// A boolean member; `fallback` when missing; a WrongType fault for another type.
    bool boolean(const Json& object, std::string_view key, bool fallback);
    /// A number member truncated toward zero to a 32-bit whole number; `fallback` when missing; a
    /// WrongType fault for another type, an OutOfRange fault beyond -2^31 .. 2^31-1.
    std::int32_t int32(const Json& object, std::string_view key, std::int32_t fallback);
    /// A number member; `fallback` when missing; a WrongType fault for another type, an
    /// OutOfRange fault when not finite.
    double number(const Json& object, std::string_view key, double fallback);
    /// The object member, or null when it is missing; a WrongType fault (and null) for another type.
    const Json* object(const Json& object, std::string_view key);
    /// The array member, or null when it is missing; a WrongType fault (and null) for another type.
    const Json* array(const Json& object, std::string_view key);
    /// Whether `value` (at the current place) is an object; a WrongType fault otherwise.
    bool isObject(const Json& value);
    /// Whether `value` (at the current place) is a string; a WrongType fault otherwise.
    bool isString(const Json& value);

    /// Records an OutOfRange fault of the member `key` (at the current place), unless a fault is
    /// already kept: its text is the member's JSON pointer in parentheses and then `what`.
    void refuse(std::string_view key, std::string_view what) { outOfRange(key, what); }

    bool ok() const { return fault_ == FieldFault::None; }
    FieldFault fault() const { return fault_; }
    /// "\"/tools/1/number\" must be a number, not a string", or "\"/number\": 1e+12 is not a whole
    /// number from -2147483648 to 2147483647"; empty while ok.
    const std::string& faultText() const { return faultText_; }

private:
    struct Place {
        std::string_view key;
        std::size_t index = 0;
        bool isIndex = false;
    };

    std::string pointer(std::string_view key) const;
    /// The member when it is of `type` (any number type for a number); null when missing, after a
    /// fault, or (with a WrongType fault naming `expected`) of another type.
    const Json* typedMember(const Json& object, std::string_view key, Json::value_t type, std::string_view expected);
    double finite(const Json& member, std::string_view key, double fallback);
    std::int32_t wholeNumber(const Json& member, std::string_view key, std::int32_t fallback);
    void wrongType(std::string_view key, std::string_view expected, const Json& found);
    void outOfRange(std::string_view key, std::string_view what);

    std::vector<Place> places_;
    FieldFault fault_ = FieldFault::None;
    std::string faultText_;
};

/// The member `key` of `object`, or null when `object` is not an object or has no such member.
const Json* findMember(const Json& object, std::string_view key);

/// A JSON array of what `write` makes of each item, in order.
template <class Items, class Write>
Json jsonArrayOf(const Items& items, Write write)
{
    Json out = Json::array();
    for (const auto& item : items) {
        out.push_back(write(item));
    }
    return out;
}

/// What `read` (an object -> T) makes of each element of the array member `key`, in order, each
/// read at its own place; nothing when the member is missing. A member that is not an array, or
/// an element that is not an object, is a WrongType fault that ends the list.
template <class T, class Read>
std::vector<T> readObjects(FieldReader& reader, const Json& object, std::string_view key, Read read)
{
    std::vector<T> items;
    if (const Json* array = reader.array(object, key)) {
        const FieldReader::Scope scope(reader, key);
        items.reserve(array->size());
        for (std::size_t i = 0; i < array->size() && reader.ok(); ++i) {
            const FieldReader::Scope element(reader, i);
            if (reader.isObject((*array)[i])) {
                items.push_back(read((*array)[i]));
            }
        }
    }
    return items;
}

}  // namespace cad::cam
