// Parsing JSON texts from files through the JSON library's event interface: the value is built
// here so that nesting is bounded before it is built and members are appended without the
// library's linear search of the object for each new key.
#include "core/project/json_text.h"

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cad {
namespace {

/// Objects up to this many members find a repeated key by walking them; larger ones keep an index.
constexpr std::size_t kLinearMembers = 16;

class BoundedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit BoundedBuilder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t& /*text*/) { return place(Json(value)); }
    bool string(string_t& value) { return place(Json(std::move(value))); }
    bool binary(binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t /*elements*/) { return open(Json::object()); }
    bool start_array(std::size_t /*elements*/) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        Frame& frame = frames_.back();
        // The members as the vector they are: the map's own operator[] and emplace look keys up.
        auto& members = static_cast<Members&>(frame.value->get_ref<Json::object_t&>());
        // A repeated key keeps its first place and takes the later value, as the library does.
        if (const std::size_t at = findMember(frame, name); at != kNone) {
            slot_ = &members[at].second;
            return true;
        }
        if (!frame.index.empty() || members.size() + 1 > kLinearMembers) {
            if (frame.index.empty()) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    frame.index.emplace(members[i].first, i);
                }
            }
            frame.index.emplace(name, members.size());
        }
        members.emplace_back(std::move(name), nullptr);
        slot_ = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& error)
    {
        if (error_.empty()) {
            error_ = error.what();
        }
        return false;
    }

    Json& root() { return root_; }
    const std::string& error() const { return error_; }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    using Members = Json::object_t::Container;

    struct Frame {
        Json* value;
        /// Key -> member position, kept only for objects past kLinearMembers members.
        std::unordered_map<std::string, std::size_t> index;
    };

    std::size_t findMember(const Frame& frame, const std::string& name) const
    {
        if (!frame.index.empty()) {
            const auto it = frame.index.find(name);
            return it == frame.index.end() ? kNone : it->second;
        }
        const auto& members = static_cast<const Members&>(frame.value->get_ref<const Json::object_t&>());
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].first == name) {
                return i;
            }
        }
        return kNone;
    }

    /// Stores a finished value where the text puts it; the address of the stored value.
    Json* store(Json value)
    {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json* container = frames_.back().value;
        if (container->is_array()) {
            auto& elements = container->get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool place(Json value)
    {
        store(std::move(value));
        return true;
    }

    bool open(Json container)
    {
        if (frames_.size() >= maxDepth_) {
            error_ = "The JSON text is nested more than " + std::to_string(maxDepth_) + " levels deep.";
            return false;
        }
        // The open container is the last member of its parent, which grows no further until it
        // closes, so the address stays valid.
        frames_.push_back(Frame{store(std::move(container)), {}});
        return true;
    }

    bool close()
    {
        frames_.pop_back();
        return true;
    }

    std::size_t maxDepth_;
    Json root_;
    std::vector<Frame> frames_;
    Json* slot_ = nullptr;
    std::string error_;
};

}  // namespace

Result<Json> parseJsonText(std::string_view text, const JsonTextLimits& limits)
{
    if (text.size() > limits.maxBytes) {
        return Error{"The JSON text is larger than " + std::to_string(limits.maxBytes) + " bytes."};
    }
    try {
        auto builder = std::make_unique<BoundedBuilder>(limits.maxDepth);
        const bool parsed = Json::sax_parse(text.begin(), text.end(), builder.get());
        if (!parsed) {
            if (builder->error().empty()) {
                return Error{"The JSON text could not be read."};
            }
            return Error{builder->error()};
        }
        return std::move(builder->root());
    } catch (const std::exception& e) {
        // Out of memory, or any error the library raises outside its error events.
        return Error{std::string("The JSON text could not be read: ") + e.what()};
    }
}

}  // namespace cad
