// Reading the members of JSON objects the program reads (libraries, definitions, projects, session
// files) without ever throwing: lenient reads that fall back to a default, and a typed reader that
// keeps the first fault of presence, JSON type or range, named by JSON pointer or by a context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace cad {

/// The member `key` of `object` (the first one of that name), or null when `object` is not an
/// object or has no such member.
const Json* findMember(const Json& object, std::string_view key);

/// Whether `object` is an object holding `key`.
bool hasMember(const Json& object, std::string_view key);

/// The text of the string member `key`; `fallback` when missing, of another type, or `object` is
/// not an object.
std::string memberText(const Json& object, std::string_view key, std::string_view fallback = {});
/// The number member `key` (integer or floating) as a double; else `fallback`, as memberText.
double memberNumber(const Json& object, std::string_view key, double fallback);
/// The boolean member `key`; else `fallback`, as memberText.
bool memberFlag(const Json& object, std::string_view key, bool fallback);

/// The JSON kinds a typed read asks for; every kind of JSON number is a Number.
enum class JsonKind { String, Boolean, Number, Object, Array };

/// What kind of fault a typed read met.
enum class MemberFault {
    None,
    Missing,     ///< a member that must be there is not
    WrongType,   ///< a member of another JSON type than the one the read takes
    OutOfRange,  ///< a number the read cannot hold: beyond 32 bits for a whole number, or not finite
};

/// Reads the members of one JSON tree. Typed reads keep the first fault they meet; after it every
/// read gives its default, so a reader can run to its end and be asked once.
///
/// A reader names its faults one of two ways. Made without a context, by the member's JSON pointer
/// (the places entered with Scope): "\"/tools/1/number\" must be a number, not a string",
/// "\"/number\": 1e+12 is not a whole number from -2147483648 to 2147483647". Made with a context,
/// by the context and the key: "sketch Sketch1: \"start\" must be a number", "sketch Sketch1:
/// missing \"start\"".
class MemberReader {
public:
    /// Marks `key` (or `index`) as the place of the reads made while it lives.
    class Scope {
    public:
        Scope(MemberReader& reader, std::string_view key);
        Scope(MemberReader& reader, std::size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MemberReader& reader_;
    };

    /// Faults named by JSON pointer.
    MemberReader() = default;
    /// Faults named by `context` and the key; the text `context` views must outlive the reader.
    explicit MemberReader(std::string_view context) : context_(context), named_(true) {}

    /// A number member (a JSON integer taken as its value); `fallback` when missing or of another
    /// type. A number that is not finite is an OutOfRange fault.
    double lenientNumber(const Json& object, std::string_view key, double fallback);
    /// A number member truncated toward zero to a 32-bit whole number; `fallback` when missing or
    /// of another type; an OutOfRange fault beyond -2^31 .. 2^31-1.
    std::int32_t lenientInt32(const Json& object, std::string_view key, std::int32_t fallback);

    /// The member `key` when it is of `kind`; null when it is missing, after a fault, or (with a
    /// WrongType fault) of another kind.
    const Json* member(const Json& object, std::string_view key, JsonKind kind);
    /// The member `key` of any kind; null (with a Missing fault) when `object` has none.
    const Json* required(const Json& object, std::string_view key);
    /// The member `key` when it is there and of `kind`; null with a Missing or WrongType fault.
    const Json* required(const Json& object, std::string_view key, JsonKind kind);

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
    /// already kept: its text names the member and then says `what`.
    void refuse(std::string_view key, std::string_view what) { outOfRange(key, what); }

    bool ok() const { return fault_ == MemberFault::None; }
    MemberFault fault() const { return fault_; }
    /// The first fault's text (see the class comment); empty while ok.
    const std::string& faultText() const { return faultText_; }

private:
    struct Place {
        std::string_view key;
        std::size_t index = 0;
        bool isIndex = false;
    };

    std::string pointer(std::string_view key) const;
    /// How a fault's text names the member `key`: its JSON pointer in quotes, or the context
    /// followed by the key in quotes.
    std::string memberName(std::string_view key) const;
    double finite(const Json& member, std::string_view key, double fallback);
    std::int32_t wholeNumber(const Json& member, std::string_view key, std::int32_t fallback);
    void missing(std::string_view key);
    void wrongType(std::string_view key, JsonKind expected, const Json& found);
    void outOfRange(std::string_view key, std::string_view what);

    std::string_view context_;
    bool named_ = false;
    std::vector<Place> places_;
    MemberFault fault_ = MemberFault::None;
    std::string faultText_;
};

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
std::vector<T> readObjects(MemberReader& reader, const Json& object, std::string_view key, Read read)
{
    std::vector<T> items;
    if (const Json* array = reader.array(object, key)) {
        const MemberReader::Scope scope(reader, key);
        items.reserve(array->size());
        for (std::size_t i = 0; i < array->size() && reader.ok(); ++i) {
            const MemberReader::Scope element(reader, i);
            if (reader.isObject((*array)[i])) {
                items.push_back(read((*array)[i]));
            }
        }
    }
    return items;
}

}  // namespace cad
