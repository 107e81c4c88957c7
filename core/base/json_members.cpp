// Lenient and typed member readers of JSON objects, and the texts of their faults.
#include "core/base/json_members.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/base/json_reader.h"
#include "core/base/text_utils.h"

namespace cad {
namespace {

/// Places beyond this many are not kept (library JSON nests a few levels; the bound only keeps a
/// reader of hostile input from growing).
constexpr std::size_t kMaxPlaces = 256;

/// A key as one JSON pointer token: "~" as "~0", "/" as "~1".
void appendToken(std::string& out, std::string_view key)
{
    for (const char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
}

/// A kind as the JSON library names it (what jsonKindText takes) and its test of a value.
struct KindRow {
    JsonKind kind;
    std::string_view name;
    bool (Json::*holds)() const noexcept;
};

constexpr KindRow kKinds[] = {
    {JsonKind::String, "string", &Json::is_string}, {JsonKind::Boolean, "boolean", &Json::is_boolean},
    {JsonKind::Number, "number", &Json::is_number}, {JsonKind::Object, "object", &Json::is_object},
    {JsonKind::Array, "array", &Json::is_array},
};

const KindRow& rowOf(JsonKind kind)
{
    return *std::find_if(std::begin(kKinds), std::end(kKinds),
                         [&](const KindRow& row) { return row.kind == kind; });
}

std::string_view kindName(JsonKind kind)
{
    return rowOf(kind).name;
}

/// Whether the value is of `kind`; every kind of number is a Number.
bool isOfKind(const Json& value, JsonKind kind)
{
    return (value.*rowOf(kind).holds)();
}

}  // namespace

const Json* findMember(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

MemberReader::Scope::Scope(MemberReader& reader, std::string_view key) : reader_(reader)
{
    reader_.places_.push_back({key, 0, false});
}

MemberReader::Scope::Scope(MemberReader& reader, std::size_t index) : reader_(reader)
{
    reader_.places_.push_back({{}, index, true});
}

MemberReader::Scope::~Scope()
{
    reader_.places_.pop_back();
}

std::string MemberReader::pointer(std::string_view key) const
{
    std::string out;
    const std::size_t shown = std::min(places_.size(), kMaxPlaces);
    for (std::size_t i = 0; i < shown; ++i) {
        out += '/';
        if (places_[i].isIndex) {
            out += std::to_string(places_[i].index);
        } else {
            appendToken(out, places_[i].key);
        }
    }
    if (!key.empty()) {
        out += '/';
        appendToken(out, key);
    }
    return text::excerpt(out);
}

std::string MemberReader::memberName(std::string_view key) const
{
    std::string name;
    if (named_) {
        name.append(context_).append(": \"").append(key).append("\"");
    } else {
        name.append("\"").append(pointer(key)).append("\"");
    }
    return name;
}

void MemberReader::missing(std::string_view key)
{
    if (fault_ != MemberFault::None) {
        return;
    }
    fault_ = MemberFault::Missing;
    if (named_) {
        faultText_.append(context_).append(": missing \"").append(key).append("\"");
    } else {
        faultText_ = memberName(key) + " is missing";
    }
}

void MemberReader::wrongType(std::string_view key, JsonKind expected, const Json& found)
{
    if (fault_ != MemberFault::None) {
        return;
    }
    fault_ = MemberFault::WrongType;
    if (named_) {
        faultText_ = memberName(key) + " must be " + jsonKindText(kindName(expected));
        return;
    }
    const std::string where = pointer(key);
    faultText_ = (where.empty() ? std::string("the JSON text") : "\"" + where + "\"") + " must be " +
                 jsonKindText(kindName(expected)) + ", not " + jsonKindText(found.type_name(), false);
}

void MemberReader::outOfRange(std::string_view key, std::string_view what)
{
    if (fault_ != MemberFault::None) {
        return;
    }
    fault_ = MemberFault::OutOfRange;
    faultText_ = memberName(key) + ": " + std::string(what);
}

bool hasMember(const Json& object, std::string_view key)
{
    return findMember(object, key) != nullptr;
}

std::string memberText(const Json& object, std::string_view key, std::string_view fallback)
{
    const Json* member = findMember(object, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string(fallback);
}

double memberNumber(const Json& object, std::string_view key, double fallback)
{
    const Json* member = findMember(object, key);
    return member != nullptr && member->is_number() ? member->get<double>() : fallback;
}

bool memberFlag(const Json& object, std::string_view key, bool fallback)
{
    const Json* member = findMember(object, key);
    return member != nullptr && member->is_boolean() ? member->get<bool>() : fallback;
}

const Json* MemberReader::member(const Json& object, std::string_view key, JsonKind kind)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !ok()) {
        return nullptr;
    }
    if (!isOfKind(*member, kind)) {
        wrongType(key, kind, *member);
        return nullptr;
    }
    return member;
}

const Json* MemberReader::required(const Json& object, std::string_view key)
{
    if (!ok()) {
        return nullptr;
    }
    const Json* member = findMember(object, key);
    if (member == nullptr) {
        missing(key);
    }
    return member;
}

const Json* MemberReader::required(const Json& object, std::string_view key, JsonKind kind)
{
    const Json* found = required(object, key);
    return found != nullptr ? member(object, key, kind) : nullptr;
}

double MemberReader::finite(const Json& member, std::string_view key, double fallback)
{
    const double value = member.get<double>();
    if (!std::isfinite(value)) {
        outOfRange(key, "the number is not finite");
        return fallback;
    }
    return value;
}

double MemberReader::lenientNumber(const Json& object, std::string_view key, double fallback)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !member->is_number() || !ok()) {
        return fallback;
    }
    return finite(*member, key, fallback);
}

std::string MemberReader::string(const Json& object, std::string_view key, std::string fallback)
{
    const Json* member = MemberReader::member(object, key, JsonKind::String);
    return member != nullptr ? member->get<std::string>() : fallback;
}

bool MemberReader::boolean(const Json& object, std::string_view key, bool fallback)
{
    const Json* member = MemberReader::member(object, key, JsonKind::Boolean);
    return member != nullptr ? member->get<bool>() : fallback;
}

std::int32_t MemberReader::wholeNumber(const Json& member, std::string_view key, std::int32_t fallback)
{
    using Limits = std::numeric_limits<std::int32_t>;
    switch (member.type()) {
        case Json::value_t::number_integer: {
            const auto whole = member.get<std::int64_t>();
            if (whole >= Limits::min() && whole <= Limits::max()) {
                return static_cast<std::int32_t>(whole);
            }
            break;
        }
        case Json::value_t::number_unsigned: {
            const auto whole = member.get<std::uint64_t>();
            if (whole <= static_cast<std::uint64_t>(Limits::max())) {
                return static_cast<std::int32_t>(whole);
            }
            break;
        }
        case Json::value_t::number_float: {
            const double value = std::trunc(member.get<double>());
            if (value >= Limits::min() && value <= Limits::max()) {
                return static_cast<std::int32_t>(value);
            }
            break;
        }
        default:
            return fallback;
    }
    outOfRange(key, member.dump() + " is not a whole number from -2147483648 to 2147483647");
    return fallback;
}

std::int32_t MemberReader::int32(const Json& object, std::string_view key, std::int32_t fallback)
{
    const Json* member = MemberReader::member(object, key, JsonKind::Number);
    return member != nullptr ? wholeNumber(*member, key, fallback) : fallback;
}

std::int32_t MemberReader::lenientInt32(const Json& object, std::string_view key, std::int32_t fallback)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !member->is_number() || !ok()) {
        return fallback;
    }
    return wholeNumber(*member, key, fallback);
}

double MemberReader::number(const Json& object, std::string_view key, double fallback)
{
    const Json* member = MemberReader::member(object, key, JsonKind::Number);
    return member != nullptr ? finite(*member, key, fallback) : fallback;
}

const Json* MemberReader::object(const Json& object, std::string_view key)
{
    return member(object, key, JsonKind::Object);
}

const Json* MemberReader::array(const Json& object, std::string_view key)
{
    return member(object, key, JsonKind::Array);
}

bool MemberReader::isObject(const Json& value)
{
    if (!value.is_object()) {
        wrongType({}, JsonKind::Object, value);
        return false;
    }
    return ok();
}

bool MemberReader::isString(const Json& value)
{
    if (!value.is_string()) {
        wrongType({}, JsonKind::String, value);
        return false;
    }
    return ok();
}

}  // namespace cad
