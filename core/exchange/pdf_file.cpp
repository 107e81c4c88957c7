// The PDF object index, object loading with streams, and bounded FlateDecode inflation by zlib.
#include "core/exchange/pdf_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <zlib.h>

namespace cad::pdf {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isAlphanumeric(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

enum class Inflated { Done, Failed, TooLarge };

/// Inflates `raw` (with the zlib header, or raw deflate with `windowBits` -15) into `out`, giving
/// at most `limit` bytes; what it inflates, finished or not, is spent from `spent`.
Inflated inflateInto(std::string_view raw, int windowBits, std::uint64_t limit, std::string& out,
                     std::uint64_t& spent)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return Inflated::Failed;
    out.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    std::size_t inputLeft = raw.size();
    int status = Z_OK;
    Inflated result = Inflated::Failed;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inputLeft, 1u << 30));
            inputLeft -= stream.avail_in;
        }
        if (out.size() >= limit) {
            result = Inflated::TooLarge;
            break;
        }
        const std::size_t used = out.size();
        const std::size_t grow = std::min<std::uint64_t>(std::max<std::size_t>(used, 1u << 16), limit - used);
        out.resize(used + grow);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(grow);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + grow - stream.avail_out);
        spent += grow - stream.avail_out;
        if (status == Z_STREAM_END) {
            result = Inflated::Done;
            break;
        }
        if (status != Z_OK) break;  // corrupt, or no more input before the end
        if (stream.avail_out != 0 && stream.avail_in == 0 && inputLeft == 0) break;
    }
    inflateEnd(&stream);
    if (result != Inflated::Done) out.clear();
    return result;
}

std::string inflateBounded(std::string_view raw, DecodeBudget& budget)
{
    const std::uint64_t limit = std::min(kMaxStreamBytes, budget.bytesLeft);
    std::string out;
    std::uint64_t spent = 0;
    Inflated result = inflateInto(raw, 15, limit, out, spent);
    if (result == Inflated::Failed)
        result = inflateInto(raw, -15, limit - std::min(limit, spent), out, spent);
    budget.bytesLeft -= std::min(budget.bytesLeft, spent);
    if (result != Inflated::Done) return {};
    out.shrink_to_fit();
    return out;
}

/// The object number written before the "obj" at `at`, when "<digits> <white space><digits>
/// <optional white space>" stands right before it.
bool objectNumberBefore(std::string_view data, std::size_t at, std::int32_t& number)
{
    std::size_t i = at;
    while (i > 0 && isSpace(data[i - 1])) --i;
    const std::size_t generationEnd = i;
    while (i > 0 && isDigit(data[i - 1])) --i;
    if (i == generationEnd) return false;
    const std::size_t spaceEnd = i;
    while (i > 0 && isSpace(data[i - 1])) --i;
    if (i == spaceEnd) return false;
    const std::size_t numberEnd = i;
    while (i > 0 && isDigit(data[i - 1])) --i;
    if (i == numberEnd) return false;
    const auto [end, error] = std::from_chars(data.data() + i, data.data() + numberEnd, number);
    return error == std::errc() && end == data.data() + numberEnd;
}

/// A non-negative whole number that fits an int32, or nothing.
bool asObjectNumber(const Object& object, std::int32_t& number)
{
    if (object.type != ObjectType::Number || !(object.number >= 0.0 && object.number <= 2147483647.0))
        return false;
    number = static_cast<std::int32_t>(object.number);
    return true;
}

double numberOr(const Object* object, double fallback)
{
    return object && object->type == ObjectType::Number && std::isfinite(object->number) ? object->number
                                                                                         : fallback;
}

}  // namespace

std::string decodeStream(const Object& dictionary, std::string_view raw, DecodeBudget& budget)
{
    std::vector<std::string> filters;
    if (const Object* filter = dictionary.find("Filter")) {
        if (filter->type == ObjectType::Name) filters.push_back(filter->text);
        if (filter->type == ObjectType::Array) {
            for (const Object& item : filter->items) filters.push_back(item.text);
        }
    }
    for (const std::string& filter : filters) {
        if (filter != "FlateDecode" && filter != "Fl") return {};
    }
    std::string data(raw);
    for (std::size_t i = 0; i < filters.size(); ++i) data = inflateBounded(data, budget);
    return data;
}

void File::indexObjects()
{
    index.clear();
    objectStreams.clear();
    cache.clear();
    const std::string_view text(data);
    for (std::size_t at = text.find("obj"); at != std::string_view::npos; at = text.find("obj", at + 3)) {
        const std::size_t after = at + 3;
        if (after < text.size() && isAlphanumeric(text[after])) continue;
        std::int32_t number = 0;
        if (!objectNumberBefore(text, at, number)) continue;
        if (index.size() >= kMaxIndexedObjects && !index.count(number)) continue;
        index[number] = ObjectLocation{after, false, 0};
    }

    for (const std::int32_t number : objectNumbers()) {
        std::size_t end = 0;
        const Object object = parseAt(index.at(number), &end);
        const Object* type = object.find("Type");
        if (!type || !type->isName("ObjStm")) continue;
        std::size_t cursor = end;
        skipSpaceAndComments(text, cursor);
        if (text.compare(cursor, 6, "stream") != 0) continue;
        objectStreams.push_back(readStream(object, cursor + 6));
        const std::size_t streamIndex = objectStreams.size() - 1;
        const std::string_view members(objectStreams.back());
        const double count = numberOr(object.find("N"), 0.0);
        const double first = numberOr(object.find("First"), 0.0);
        std::size_t at = 0;
        for (double i = 0; i < count; ++i) {
            skipSpaceAndComments(members, at);
            if (at >= members.size()) break;  // N may promise more members than the data holds
            const Object member = parseObject(members, at);
            const Object offset = parseObject(members, at);
            std::int32_t memberNumber = 0;
            if (!asObjectNumber(member, memberNumber) || offset.type != ObjectType::Number) continue;
            const double start = first + offset.number;
            if (!(start >= 0.0 && start <= static_cast<double>(members.size()))) continue;
            if (index.count(memberNumber) || index.size() >= kMaxIndexedObjects) continue;
            index[memberNumber] = ObjectLocation{static_cast<std::size_t>(start), true, streamIndex};
        }
    }
    cache.clear();
}

std::vector<std::int32_t> File::objectNumbers() const
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(index.size());
    for (const auto& entry : index) numbers.push_back(entry.first);
    return numbers;
}

Object File::parseAt(const ObjectLocation& location, std::size_t* end) const
{
    const std::string_view text = location.inObjectStream
                                      ? std::string_view(objectStreams[location.streamIndex])
                                      : std::string_view(data);
    std::size_t cursor = std::min(location.offset, text.size());
    Object object = parseObject(text, cursor);
    if (end) *end = cursor;
    return object;
}

Object File::loadValue(std::int32_t number) const
{
    const auto found = index.find(number);
    return found == index.end() ? Object{} : parseAt(found->second, nullptr);
}

std::string File::readStream(const Object& dictionary, std::size_t start)
{
    const std::string_view text(data);
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
    double length = 0.0;
    if (const Object* value = dictionary.find("Length")) {
        if (value->type == ObjectType::Number) length = value->number;
        // Only the referenced value: a /Length that points at a stream whose /Length points back
        // must not load streams in turn.
        if (value->type == ObjectType::Reference) {
            const Object target = loadValue(value->objectNumber);
            length = numberOr(&target, 0.0);
        }
    }
    std::size_t size = 0;
    if (length >= 1.0 && length <= static_cast<double>(text.size() - start)) {
        size = static_cast<std::size_t>(length);
    } else {
        const std::size_t end = text.find("endstream", start);
        size = (end == std::string_view::npos ? text.size() : end) - start;
    }
    return decodeStream(dictionary, text.substr(start, size), budget);
}

const LoadedObject* File::load(std::int32_t number)
{
    if (const auto cached = cache.find(number); cached != cache.end()) return &cached->second;
    const auto found = index.find(number);
    if (found == index.end()) return nullptr;
    LoadedObject loaded;
    std::size_t end = 0;
    loaded.object = parseAt(found->second, &end);
    if (!found->second.inObjectStream) {
        skipSpaceAndComments(data, end);
        if (std::string_view(data).compare(end, 6, "stream") == 0) {
            loaded.hasStream = true;
            loaded.streamData = readStream(loaded.object, end + 6);
        }
    }
    return &cache.emplace(number, std::move(loaded)).first->second;
}

}  // namespace cad::pdf
