// The PDF value parser: one recursive descent bounded in depth (deeper values are passed over by
// a bracket count) and in the values one top-level value keeps.
#include "core/exchange/pdf_objects.h"

#include <clocale>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace cad::pdf {
namespace {

bool isPdfSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
}
bool isPdfDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' ||
           std::string_view("/[]<>()%{}").find(c) != std::string_view::npos;
}

locale_t cLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

/// Moves `cursor` past the literal string that starts there, nested parentheses included.
void skipLiteralString(std::string_view text, std::size_t& cursor, std::string* out)
{
    int open = 0;
    ++cursor;
    while (cursor < text.size()) {
        const char c = text[cursor++];
        if (c == '\\') {
            ++cursor;
            continue;
        }
        if (c == '(') ++open;
        if (c == ')' && open-- == 0) return;
        if (out) out->push_back(c);
    }
}

/// Moves `cursor` past the array or dictionary that opens there, without building it.
void skipNested(std::string_view text, std::size_t& cursor)
{
    std::size_t open = 0;
    while (cursor < text.size()) {
        const char c = text[cursor];
        if (c == '(') {
            skipLiteralString(text, cursor, nullptr);
            continue;
        }
        if (c == '%') {
            skipSpaceAndComments(text, cursor);
            continue;
        }
        if (c == '[' || (c == '<' && cursor + 1 < text.size() && text[cursor + 1] == '<')) {
            ++open;
            cursor += c == '[' ? 1 : 2;
        } else if (c == ']' || (c == '>' && cursor + 1 < text.size() && text[cursor + 1] == '>')) {
            cursor += c == ']' ? 1 : 2;
            if (open == 0 || --open == 0) return;
        } else if (c == '<') {
            const std::size_t end = text.find('>', cursor);
            cursor = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            ++cursor;
        }
    }
}

struct Parser {
    std::string_view text;
    std::size_t& cursor;
    std::size_t valuesLeft = kMaxValuesPerObject;

    bool keep()
    {
        if (valuesLeft == 0) return false;
        --valuesLeft;
        return true;
    }

    Object parse(int depth)
    {
        skipSpaceAndComments(text, cursor);
        Object object;
        if (cursor >= text.size()) return object;
        const char c = text[cursor];
        const bool dictionary = c == '<' && cursor + 1 < text.size() && text[cursor + 1] == '<';
        if ((dictionary || c == '[') && depth >= kMaxNesting) {
            skipNested(text, cursor);
            return object;
        }
        if (dictionary) return parseDictionary(depth);
        if (c == '[') return parseArray(depth);
        if (c == '<') {
            const std::size_t end = text.find('>', cursor);
            cursor = end == std::string_view::npos ? text.size() : end + 1;
            object.type = ObjectType::String;
            return object;
        }
        if (c == '/') {
            const std::size_t start = ++cursor;
            while (cursor < text.size() && !isNameEnd(text[cursor])) ++cursor;
            object.type = ObjectType::Name;
            object.text = std::string(text.substr(start, cursor - start));
            return object;
        }
        if (c == '(') {
            object.type = ObjectType::String;
            skipLiteralString(text, cursor, &object.text);
            return object;
        }
        if (isPdfDigit(c) || c == '+' || c == '-' || c == '.') return parseNumberOrReference();
        const std::size_t start = cursor;
        while (cursor < text.size() && isLetter(text[cursor])) ++cursor;
        if (cursor == start) {
            ++cursor;
            return object;
        }
        const std::string_view word = text.substr(start, cursor - start);
        if (word == "true" || word == "false") {
            object.type = ObjectType::Boolean;
            object.number = word == "true" ? 1.0 : 0.0;
        }
        return object;
    }

    Object parseDictionary(int depth)
    {
        Object object;
        object.type = ObjectType::Dictionary;
        cursor += 2;
        for (;;) {
            skipSpaceAndComments(text, cursor);
            if (cursor >= text.size()) break;
            if (text.compare(cursor, 2, ">>") == 0) {
                cursor += 2;
                break;
            }
            Object key = parse(depth + 1);
            if (key.type != ObjectType::Name) break;
            Object value = parse(depth + 1);
            if (keep()) object.entries.emplace_back(std::move(key.text), std::move(value));
        }
        return object;
    }

    Object parseArray(int depth)
    {
        Object object;
        object.type = ObjectType::Array;
        ++cursor;
        for (;;) {
            skipSpaceAndComments(text, cursor);
            if (cursor >= text.size()) break;
            if (text[cursor] == ']') {
                ++cursor;
                break;
            }
            Object item = parse(depth + 1);
            if (keep()) object.items.push_back(std::move(item));
        }
        return object;
    }

    Object parseNumberOrReference()
    {
        const std::size_t start = cursor;
        while (cursor < text.size() && (isPdfDigit(text[cursor]) || text[cursor] == '-' ||
                                        text[cursor] == '+' || text[cursor] == '.')) {
            ++cursor;
        }
        Object object;
        object.type = ObjectType::Number;
        object.number = readNumber(text.substr(start, cursor - start));

        std::size_t at = cursor;
        skipSpaceAndComments(text, at);
        const std::size_t generation = at;
        while (at < text.size() && isPdfDigit(text[at])) ++at;
        if (at == generation) return object;
        skipSpaceAndComments(text, at);
        if (at >= text.size() || text[at] != 'R') return object;
        if (at + 1 < text.size() && (isLetter(text[at + 1]) || isPdfDigit(text[at + 1]))) return object;
        if (!(object.number >= 0.0 && object.number <= std::numeric_limits<std::int32_t>::max()))
            return object;
        object.type = ObjectType::Reference;
        object.objectNumber = static_cast<std::int32_t>(object.number);
        cursor = at + 1;
        return object;
    }
};

}  // namespace

const Object* Object::find(std::string_view key) const
{
    for (const auto& [name, value] : entries) {
        if (name == key) return &value;
    }
    return nullptr;
}

void skipSpaceAndComments(std::string_view text, std::size_t& cursor)
{
    while (cursor < text.size()) {
        const char c = text[cursor];
        if (isPdfSpace(c)) {
            ++cursor;
        } else if (c == '%') {
            while (cursor < text.size() && text[cursor] != '\n' && text[cursor] != '\r') ++cursor;
        } else {
            return;
        }
    }
}

Object parseObject(std::string_view text, std::size_t& cursor)
{
    Parser parser{text, cursor};
    return parser.parse(0);
}

namespace {

/// strtod in the C locale over `text` (which need not end in a NUL); the characters it read.
std::size_t readC(std::string_view text, double& value)
{
    char buffer[64];
    std::string long_;
    const char* start = buffer;
    if (text.size() < sizeof buffer) {
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
    } else {
        long_ = std::string(text);
        start = long_.c_str();
    }
    char* end = nullptr;
    value = ::strtod_l(start, &end, cLocale());
    return static_cast<std::size_t>(end - start);
}

}  // namespace

double readNumber(std::string_view text)
{
    double value = 0.0;
    readC(text, value);
    return value;
}

bool readWholeNumber(std::string_view text, double& value)
{
    // Every number strtod reads starts with one of these (after white space, which a token lacks).
    if (text.empty() || std::string_view("0123456789+-.iInN").find(text.front()) == std::string_view::npos) {
        return false;
    }
    return readC(text, value) == text.size();
}

}  // namespace cad::pdf
