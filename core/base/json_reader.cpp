// A JSON reader over the library's event parser: it builds the insertion-ordered value itself,
// appending members without the linear key search of the ordered map's own insert (which makes
// an object of n keys cost n² steps), and settles repeated keys once per object at its end.
#include "core/base/json_reader.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "core/base/text_utils.h"

namespace cad {
namespace {

using Members = Json::object_t::Container;

/// Objects up to this size look for repeated keys pair by pair; larger ones through a hash map.
constexpr std::size_t kPairwiseMembers = 16;
/// How many characters of the library's explanation a syntax error quotes.
constexpr std::size_t kMaxExplanation = 300;
/// How many characters of a number too large for a double the message quotes.
constexpr std::size_t kMaxNumberCharacters = 40;

std::string decimal(std::size_t value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

/// "at line L, column C" of the byte at `offset` (counted from 0; line and column from 1).
std::string where(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    const std::size_t end = std::min(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "at line " + decimal(line) + ", column " + decimal(end - lineStart + 1);
}

/// For each member, the index of the first member with the same key: an open-addressing table of
/// member indices, one probe sequence per key, no allocation per member.
std::vector<std::size_t> firstOfEachKey(const Members& members)
{
    const std::size_t n = members.size();
    std::size_t capacity = 16;
    while (capacity < 2 * n) {
        capacity *= 2;
    }
    constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    std::vector<std::size_t> slots(capacity, kEmpty);
    std::vector<std::size_t> first(n);
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view key = members[i].first;
        for (std::size_t slot = hash(key) & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            if (slots[slot] == kEmpty) {
                slots[slot] = i;
                first[i] = i;
                break;
            }
            if (members[slots[slot]].first == key) {
                first[i] = slots[slot];
                break;
            }
        }
    }
    return first;
}

/// The members of `object` with each repeated key kept once, at its first place, with its last value.
void settleRepeatedKeys(Json& object)
{
    Members& members = object.get_ref<Json::object_t&>();
    const std::size_t n = members.size();
    if (n < 2) {
        return;
    }
    if (n <= kPairwiseMembers) {
        bool repeated = false;
        for (std::size_t i = 1; i < n && !repeated; ++i) {
            for (std::size_t j = 0; j < i && !repeated; ++j) {
                repeated = members[i].first == members[j].first;
            }
        }
        if (!repeated) {
            return;
        }
    }
    const std::vector<std::size_t> first = firstOfEachKey(members);
    std::vector<std::size_t> last(n);  // for a key's first member: the index of its last one
    std::size_t keys = 0;
    for (std::size_t i = 0; i < n; ++i) {
        last[first[i]] = i;
        keys += first[i] == i ? 1 : 0;
    }
    if (keys == n) {
        return;
    }
    Members settled;
    settled.reserve(keys);
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i] == i) {
            settled.emplace_back(members[i].first, std::move(members[last[i]].second));
        }
    }
    members = std::move(settled);
}

/// The event handler of the library's parser: builds the value and enforces the limits.
class Builder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Builder(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

    bool null() { return add(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return add(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) { return add(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return add(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t& /*text*/) { return add(Json(value)) != nullptr; }
    bool string(string_t& value) { return add(Json(std::move(value))) != nullptr; }
    bool binary(binary_t& /*value*/) { return fail(JsonFailure::Syntax, "binary values are not JSON"); }

    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool key(string_t& key)
    {
        key_ = std::move(key);
        return true;
    }
    bool end_object()
    {
        settleRepeatedKeys(*open_.back());
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_array()
    {
        open_.pop_back();
        return true;
    }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error)
    {
        if (error.id == 406) {  // a number beyond the range of a double; `position` is just past it
            const std::size_t start = position >= lastToken.size() ? position - lastToken.size() : 0;
            return fail(JsonFailure::Syntax, where(text_, start) + ": the number " +
                                                 text::excerpt(lastToken, kMaxNumberCharacters) +
                                                 " is too large for a double.");
        }
        // The library's own explanation, without its "[json.exception...] parse error" lead.
        std::string_view detail = error.what();
        if (const std::size_t tag = detail.find("] "); tag != std::string_view::npos) {
            detail.remove_prefix(tag + 2);
        }
        constexpr std::string_view kLead = "parse error ";
        if (detail.substr(0, kLead.size()) == kLead) {
            detail.remove_prefix(kLead.size());
        }
        return fail(JsonFailure::Syntax, text::excerpt(detail, kMaxExplanation));
    }

    bool fail(JsonFailure failure, std::string message)
    {
        if (result_.failure == JsonFailure::None) {
            result_.failure = failure;
            result_.message = std::move(message);
        }
        return false;
    }

    JsonReadResult take()
    {
        if (result_.ok()) {
            result_.value = std::move(root_);
        }
        return std::move(result_);
    }

private:
    /// Places a finished value (or a new, still empty container) into the open container, or
    /// as the root; answers where it now lives, or null when a limit was passed.
    Json* add(Json value)
    {
        if (++values_ > limits_.maxValues) {
            fail(JsonFailure::TooManyValues, {});
            return nullptr;
        }
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *open_.back();
        if (parent.is_array()) {
            Json::array_t& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        Members& members = parent.get_ref<Json::object_t&>();
        members.emplace_back(std::move(key_), std::move(value));
        key_.clear();
        return &members.back().second;
    }

    bool open(Json container)
    {
        if (open_.size() >= limits_.maxDepth) {
            return fail(JsonFailure::TooDeep, {});
        }
        Json* placed = add(std::move(container));
        if (placed == nullptr) {
            return false;
        }
        // Only the newest member of a container is ever open, so the addresses on this stack stay
        // valid while later members are appended to the containers below it.
        open_.push_back(placed);
        return true;
    }

    std::string_view text_;
    JsonLimits limits_;
    Json root_;
    std::vector<Json*> open_;
    std::string key_;
    std::size_t values_ = 0;
    JsonReadResult result_;
};

}  // namespace

std::string jsonKindText(std::string_view kind, bool wanted)
{
    if (kind == "string") return "a string";
    if (kind == "number") return "a number";
    if (kind == "boolean") return wanted ? "true or false" : "a boolean";
    if (kind == "object") return "an object";
    if (kind == "array") return "an array";
    return std::string(kind);
}

std::string jsonFaultText(const Json::exception& error)
{
    // The library's type errors read "type must be <kind>, but is <kind>" (302) or "cannot use
    // <operation> with <kind>" (an object was wanted); the kinds are all this takes from them.
    const std::string_view text = error.what();
    const std::string_view must = "type must be ";
    const std::string_view but = ", but is ";
    if (const std::size_t at = text.find(must); at != std::string_view::npos) {
        const std::size_t split = text.find(but, at);
        if (split != std::string_view::npos) {
            const std::string_view wanted = text.substr(at + must.size(), split - at - must.size());
            const std::string_view found = text.substr(split + but.size());
            return jsonKindText(wanted) + " was expected where there is " + jsonKindText(found, false);
        }
    }
    const std::string_view with = " with ";
    if (text.find("cannot use ") != std::string_view::npos) {
        if (const std::size_t at = text.rfind(with); at != std::string_view::npos) {
            return "an object was expected where there is " +
                   jsonKindText(text.substr(at + with.size()), false);
        }
    }
    return "a value is not of the kind expected";
}

JsonReadResult readJson(std::string_view text, const JsonLimits& limits)
{
    // The library's lexer takes a NUL byte for the end of the input and would ignore what follows.
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        JsonReadResult refused;
        refused.failure = JsonFailure::Syntax;
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        refused.message = where(text, offset) + ": a NUL byte is not allowed.";
        return refused;
    }
    Builder builder(text, limits);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
            builder.fail(JsonFailure::Syntax, "the text is not JSON.");
        }
    } catch (const std::exception& error) {
        builder.fail(JsonFailure::Syntax, text::excerpt(error.what(), kMaxExplanation));
    }
    return builder.take();
}

}  // namespace cad
