// Typed and lenient member readers of library JSON, and the texts of their faults.
#include "core/cam/json_fields.h"

#include <cmath>
#include <limits>

#include "core/base/json_reader.h"
#include "core/base/text_utils.h"

namespace cad::cam {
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

/// Whether the value is of `type`; every kind of number counts as any number type.
bool isOfType(const Json& value, Json::value_t type)
{
    switch (type) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return value.is_number();
        default:
            return value.type() == type;
    }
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

FieldReader::Scope::Scope(FieldReader& reader, std::string_view key) : reader_(reader)
{
    reader_.places_.push_back({key, 0, false});
}

FieldReader::Scope::Scope(FieldReader& reader, std::size_t index) : reader_(reader)
{
    reader_.places_.push_back({{}, index, true});
}

FieldReader::Scope::~Scope()
{
    reader_.places_.pop_back();
}

std::string FieldReader::pointer(std::string_view key) const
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

void FieldReader::wrongType(std::string_view key, std::string_view expected, const Json& found)
{
    if (fault_ != FieldFault::None) {
        return;
    }
    fault_ = FieldFault::WrongType;
    const std::string where = pointer(key);
    faultText_ = (where.empty() ? std::string("the JSON text") : "\"" + where + "\"") + " must be " +
                 jsonKindText(expected) + ", not " + jsonKindText(found.type_name(), false);
}

void FieldReader::outOfRange(std::string_view key, std::string_view what)
{
    if (fault_ != FieldFault::None) {
        return;
    }
    fault_ = FieldFault::OutOfRange;
    faultText_ = "\"" + pointer(key) + "\": " + std::string(what);
}

std::string FieldReader::lenientString(const Json& object, std::string_view key)
{
    const Json* member = findMember(object, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string();
}

const Json* FieldReader::typedMember(const Json& object, std::string_view key, Json::value_t type,
                                     std::string_view expected)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !ok()) {
        return nullptr;
    }
    if (!isOfType(*member, type)) {
        wrongType(key, expected, *member);
        return nullptr;
    }
    return member;
}

double FieldReader::finite(const Json& member, std::string_view key, double fallback)
{
    const double value = member.get<double>();
    if (!std::isfinite(value)) {
        outOfRange(key, "the number is not finite");
        return fallback;
    }
    return value;
}

double FieldReader::lenientNumber(const Json& object, std::string_view key, double fallback)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !member->is_number() || !ok()) {
        return fallback;
    }
    return finite(*member, key, fallback);
}

std::string FieldReader::string(const Json& object, std::string_view key, std::string fallback)
{
    const Json* member = typedMember(object, key, Json::value_t::string, "string");
    return member != nullptr ? member->get<std::string>() : fallback;
}

bool FieldReader::boolean(const Json& object, std::string_view key, bool fallback)
{
    const Json* member = typedMember(object, key, Json::value_t::boolean, "boolean");
    return member != nullptr ? member->get<bool>() : fallback;
}

std::int32_t FieldReader::wholeNumber(const Json& member, std::string_view key, std::int32_t fallback)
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

std::int32_t FieldReader::int32(const Json& object, std::string_view key, std::int32_t fallback)
{
    const Json* member = typedMember(object, key, Json::value_t::number_integer, "number");
    return member != nullptr ? wholeNumber(*member, key, fallback) : fallback;
}

std::int32_t FieldReader::lenientInt32(const Json& object, std::string_view key, std::int32_t fallback)
{
    const Json* member = findMember(object, key);
    if (member == nullptr || !member->is_number() || !ok()) {
        return fallback;
    }
    return wholeNumber(*member, key, fallback);
}

double FieldReader::number(const Json& object, std::string_view key, double fallback)
{
    const Json* member = typedMember(object, key, Json::value_t::number_float, "number");
    return member != nullptr ? finite(*member, key, fallback) : fallback;
}

const Json* FieldReader::object(const Json& object, std::string_view key)
{
    return typedMember(object, key, Json::value_t::object, "object");
}

const Json* FieldReader::array(const Json& object, std::string_view key)
{
    return typedMember(object, key, Json::value_t::array, "array");
}

bool FieldReader::isObject(const Json& value)
{
    if (!value.is_object()) {
        wrongType({}, "object", value);
        return false;
    }
    return ok();
}

bool FieldReader::isString(const Json& value)
{
    if (!value.is_string()) {
        wrongType({}, "string", value);
        return false;
    }
    return ok();
}

}  // namespace cad::cam
