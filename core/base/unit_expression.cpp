// The unit-expression parser: numbers with units, feet and inches, fractions, mixed numbers,
// arithmetic, parentheses and parameter names, read into millimetres or plain numbers.
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/base/text_utils.h"
#include "core/base/units.h"

namespace cad::units {
namespace {

// The process-wide context: the innermost ScopedLookup, and the defaults behind it.
const ParameterLookup* gScopedLookup = nullptr;
Length gScopedUnit = Length::Millimeters;
ParameterLookup gDefaultLookup;
std::function<Length()> gDefaultUnitSource;

// Deeper nesting than this is refused instead of risking the stack.
constexpr int kMaxNesting = 200;

const char* const kTooLarge = "The value is too large.";

bool isDigitOrPoint(char c)
{
    return text::isDigit(c) || c == '.';
}
bool isWordStart(char c)
{
    return text::isAlpha(c) || c == '_';
}
bool isWordChar(char c)
{
    return text::isAlnum(c) || c == '_';
}

// Converts a run of digits and at most one '.'; a '.' alone is zero. Values too small for a
// double read as zero; values too large are refused.
Result<double> convertRun(std::string_view run)
{
    if (run == ".") {
        return 0.0;
    }
    double value = 0.0;
    const auto res = std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    if (res.ec == std::errc::result_out_of_range) {
        const std::size_t firstNonZero = run.find_first_not_of("0");
        const bool large = firstNonZero != std::string_view::npos && run[firstNonZero] != '.';
        if (large) {
            return Error{"That number is too large."};
        }
        return 0.0;
    }
    if (res.ec != std::errc() || res.ptr != run.data() + run.size() || !std::isfinite(value)) {
        return Error{"That number is too large."};
    }
    return value;
}

std::size_t runEnd(std::string_view s, std::size_t pos)
{
    while (pos < s.size() && isDigitOrPoint(s[pos])) {
        ++pos;
    }
    return pos;
}

Result<std::vector<Token>> tokenize(std::string_view s, bool allowLengths)
{
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (true) {
        while (pos < s.size() && text::isSpace(s[pos])) {
            ++pos;
        }
        if (pos >= s.size()) {
            tokens.push_back(Token{});
            return tokens;
        }
        const char c = s[pos];
        if (isDigitOrPoint(c)) {
            const std::size_t end = runEnd(s, pos);
            const std::string_view run = s.substr(pos, end - pos);
            if (run.find('.') != run.rfind('.')) {
                return Error{"That number isn't valid."};
            }
            Result<double> first = convertRun(run);
            if (!first) {
                return Error{first.error()};
            }
            Token token;
            token.kind = Token::Kind::Number;
            token.value = *first;
            pos = end;
            // A quotient written as one number ("3/8").
            std::size_t look = pos;
            while (look < s.size() && text::isSpace(s[look])) {
                ++look;
            }
            if (look < s.size() && s[look] == '/') {
                ++look;
                while (look < s.size() && text::isSpace(s[look])) {
                    ++look;
                }
                if (look < s.size() && isDigitOrPoint(s[look])) {
                    const std::size_t end2 = runEnd(s, look);
                    const std::string_view run2 = s.substr(look, end2 - look);
                    if (run2.find('.') == run2.rfind('.')) {
                        Result<double> second = convertRun(run2);
                        if (!second) {
                            return Error{second.error()};
                        }
                        if (*second == 0.0) {
                            return Error{"Division by zero."};
                        }
                        token.value = *first / *second;
                        if (!std::isfinite(token.value)) {
                            return Error{kTooLarge};
                        }
                        token.fraction = true;
                        pos = end2;
                    }
                }
            }
            tokens.push_back(token);
            continue;
        }
        if (isWordStart(c) || c == '"' || c == '\'') {
            std::size_t end = pos + 1;
            if (c != '"' && c != '\'') {
                while (end < s.size() && isWordChar(s[end])) {
                    ++end;
                }
            }
            std::string_view word = s.substr(pos, end - pos);
            // Right after a number, a unit run straight into digits ("2ft6", "2ft6in") is the
            // unit and then a number; a name could not stand there anyway.
            if (!tokens.empty() && tokens.back().kind == Token::Kind::Number && !parseUnit(word)) {
                std::size_t letters = 0;
                while (letters < word.size() && text::isAlpha(word[letters])) {
                    ++letters;
                }
                const std::string_view rest = word.substr(letters);
                if (letters > 0 && !rest.empty() && text::isDigit(rest.front()) &&
                    parseUnit(word.substr(0, letters))) {
                    word = word.substr(0, letters);
                    end = pos + letters;
                }
            }
            Token token;
            if (const std::optional<Length> unit = parseUnit(word)) {
                if (!allowLengths) {
                    return Error{"Enter a plain number here (no units)."};
                }
                token.kind = Token::Kind::Unit;
                token.unit = *unit;
            } else {
                token.kind = Token::Kind::Name;
                token.text = std::string(word);
            }
            tokens.push_back(std::move(token));
            pos = end;
            continue;
        }
        if (c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/') {
            Token token;
            token.kind = Token::Kind::Operator;
            token.op = c;
            tokens.push_back(token);
            ++pos;
            continue;
        }
        return Error{"Unexpected character '" + text::characterAt(s, pos) + "'."};
    }
}

Result<Quantity> combine(char op, Quantity a, Quantity b, double f)
{
    Quantity r;
    switch (op) {
        case '+':
        case '-': {
            const double sign = op == '+' ? 1.0 : -1.0;
            if (a.isLength || b.isLength) {
                const double left = a.isLength ? a.value : a.value * f;
                const double right = b.isLength ? b.value : b.value * f;
                r = {left + sign * right, true};
            } else {
                r = {a.value + sign * b.value, false};
            }
            break;
        }
        case '*':
            if (a.isLength && b.isLength) {
                return Error{"Multiplying two lengths gives an area, not a length."};
            }
            r = {a.value * b.value, a.isLength || b.isLength};
            break;
        case '/':
            if (b.value == 0.0) {
                return Error{"Division by zero."};
            }
            if (!a.isLength && b.isLength) {
                return Error{"Dividing a number by a length doesn't give a length."};
            }
            r = {a.value / b.value, a.isLength && !b.isLength};
            break;
        default:
            return Error{"Unknown operator."};
    }
    if (!std::isfinite(r.value)) {
        return Error{kTooLarge};
    }
    return r;
}

class ExpressionParser {
public:
    ExpressionParser(std::vector<Token> tokens, Length defaultUnit, bool allowLengths)
        : tokens_(std::move(tokens)), defaultUnit_(defaultUnit), allowLengths_(allowLengths)
    {
    }

    Result<Quantity> parse()
    {
        if (current().kind == Token::Kind::End) {
            return Error{"Enter a value."};
        }
        Result<Quantity> value = expression();
        if (value && current().kind != Token::Kind::End) {
            return Error{"Unexpected text after the value."};
        }
        return value;
    }

private:
    const Token& current() const { return tokens_[index_]; }
    bool atOperator(char op) const { return current().kind == Token::Kind::Operator && current().op == op; }
    void advance()
    {
        if (index_ + 1 < tokens_.size()) {
            ++index_;
        }
    }

    Result<Quantity> expression()
    {
        if (++depth_ > kMaxNesting) {
            return Error{"The expression is nested too deeply."};
        }
        Result<Quantity> left = term();
        while (left && (atOperator('+') || atOperator('-'))) {
            const char op = current().op;
            advance();
            Result<Quantity> right = term();
            if (!right) {
                return right;
            }
            left = combine(op, *left, *right, toMillimeters(defaultUnit_));
        }
        --depth_;
        return left;
    }

    Result<Quantity> term()
    {
        Result<Quantity> left = unary();
        while (left && (atOperator('*') || atOperator('/'))) {
            const char op = current().op;
            advance();
            Result<Quantity> right = unary();
            if (!right) {
                return right;
            }
            left = combine(op, *left, *right, toMillimeters(defaultUnit_));
        }
        return left;
    }

    // Signs are counted in a loop, so a long run of them cannot exhaust the stack.
    Result<Quantity> unary()
    {
        bool negate = false;
        while (atOperator('+') || atOperator('-')) {
            negate ^= current().op == '-';
            advance();
        }
        Result<Quantity> value = primary();
        if (value && negate) {
            value->value = -value->value;
        }
        return value;
    }

    Result<Quantity> primary()
    {
        const Token& token = current();
        switch (token.kind) {
            case Token::Kind::Operator:
                if (token.op == '(') {
                    advance();
                    Result<Quantity> inner = expression();
                    if (!inner) {
                        return inner;
                    }
                    if (!atOperator(')')) {
                        return Error{"Missing ')'."};
                    }
                    advance();
                    return unitSuffix(*inner);
                }
                return Error{"Expected a number."};
            case Token::Kind::Name:
                return name(token.text);
            case Token::Kind::Number:
                return number();
            case Token::Kind::End:
                return Error{"The value is incomplete."};
            case Token::Kind::Unit:
                break;
        }
        return Error{"Expected a number."};
    }

    Result<Quantity> name(const std::string& word)
    {
        advance();
        const ParameterLookup* lookup = gScopedLookup;
        if (lookup == nullptr && gDefaultLookup) {
            lookup = &gDefaultLookup;
        }
        if (lookup == nullptr) {
            return Error{"Unknown unit or parameter '" + text::excerpt(word) +
                         "' (units: mm, cm, m, in, ft)."};
        }
        Result<Quantity> value = (*lookup)(word);
        if (!value) {
            return value;
        }
        if (value->isLength && !allowLengths_) {
            return Error{"'" + text::excerpt(word) + "' is a length; a plain number is needed here."};
        }
        return unitSuffix(*value);
    }

    bool tokenIsUnit(std::size_t i, Length unit) const
    {
        return i < tokens_.size() && tokens_[i].kind == Token::Kind::Unit && tokens_[i].unit == unit;
    }
    bool tokenIsFraction(std::size_t i) const
    {
        return i < tokens_.size() && tokens_[i].kind == Token::Kind::Number && tokens_[i].fraction;
    }

    // A number with an optional following fraction (a mixed number such as "2 1/2").
    Result<double> mixedNumber()
    {
        double value = current().value;
        advance();
        if (tokenIsFraction(index_)) {
            value += current().value;
            advance();
            if (!std::isfinite(value)) {
                return Error{kTooLarge};
            }
        }
        return value;
    }

    Result<Quantity> number()
    {
        const std::size_t after = tokenIsFraction(index_ + 1) ? index_ + 2 : index_ + 1;
        const bool feet = tokenIsUnit(after, Length::Feet);
        Result<double> whole = mixedNumber();
        if (!whole) {
            return Error{whole.error()};
        }
        Result<Quantity> value = unitSuffix(Quantity{*whole, false});
        if (!value || !feet || current().kind != Token::Kind::Number) {
            return value;
        }
        Result<double> inches = mixedNumber();
        if (!inches) {
            return Error{inches.error()};
        }
        if (current().kind == Token::Kind::Unit) {
            if (current().unit != Length::Inches) {
                return Error{"After feet, give inches (e.g. 2'6\")."};
            }
            advance();
        }
        const double total = value->value + 25.4 * *inches;
        if (!std::isfinite(total)) {
            return Error{kTooLarge};
        }
        return Quantity{total, true};
    }

    Result<Quantity> unitSuffix(Quantity value)
    {
        if (current().kind != Token::Kind::Unit) {
            return value;
        }
        const Length unit = current().unit;
        advance();
        if (value.isLength) {
            return Error{"A value has two units."};
        }
        const double mm = value.value * toMillimeters(unit);
        if (!std::isfinite(mm)) {
            return Error{kTooLarge};
        }
        return Quantity{mm, true};
    }

    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    Length defaultUnit_;
    bool allowLengths_;
    int depth_ = 0;
};

Result<Quantity> parse(std::string_view s, Length defaultUnit, bool allowLengths)
{
    Result<std::vector<Token>> tokens = tokenize(s, allowLengths);
    if (!tokens) {
        return Error{tokens.error()};
    }
    ExpressionParser parser(std::move(tokens).value(), defaultUnit, allowLengths);
    return parser.parse();
}

// Walks a text as the name scanners do, calling `onWord` for each word and `onOther` for every
// digit run and other character.
template <class OnWord, class OnOther>
void scanWords(std::string_view s, OnWord onWord, OnOther onOther)
{
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char c = s[pos];
        std::size_t end = pos + 1;
        if (isDigitOrPoint(c)) {
            end = runEnd(s, pos);
            onOther(s.substr(pos, end - pos));
        } else if (isWordStart(c)) {
            while (end < s.size() && isWordChar(s[end])) {
                ++end;
            }
            onWord(s.substr(pos, end - pos));
        } else {
            onOther(s.substr(pos, 1));
        }
        pos = end;
    }
}

}  // namespace

Result<double> parseLength(std::string_view text, Length defaultUnit)
{
    Result<Quantity> q = parse(text, defaultUnit, true);
    if (!q) {
        return Error{q.error()};
    }
    if (q->isLength) {
        return q->value;
    }
    const double mm = q->value * toMillimeters(defaultUnit);
    if (!std::isfinite(mm)) {
        return Error{kTooLarge};
    }
    return mm;
}

Result<double> parseNumber(std::string_view text)
{
    Result<Quantity> q = parse(text, Length::Millimeters, false);
    if (!q) {
        return Error{q.error()};
    }
    return q->value;
}

Result<Quantity> parseQuantity(std::string_view text, Length defaultUnit)
{
    return parse(text, defaultUnit, true);
}

ScopedLookup::ScopedLookup(ParameterLookup lookup, Length unit)
    : lookup_(std::move(lookup)), savedLookup_(gScopedLookup), savedUnit_(gScopedUnit)
{
    gScopedLookup = &lookup_;
    gScopedUnit = unit;
}

ScopedLookup::~ScopedLookup()
{
    gScopedLookup = savedLookup_;
    gScopedUnit = savedUnit_;
}

void setDefaultUnitSource(ParameterLookup lookup, std::function<Length()> unitSource)
{
    gDefaultLookup = std::move(lookup);
    gDefaultUnitSource = std::move(unitSource);
}

Length currentUnit()
{
    if (gScopedLookup != nullptr) {
        return gScopedUnit;
    }
    if (gDefaultUnitSource) {
        return gDefaultUnitSource();
    }
    return Length::Millimeters;
}

std::vector<std::string> parameterNames(std::string_view text)
{
    std::vector<std::string> names;
    scanWords(
        text,
        [&](std::string_view word) {
            if (parseUnit(word)) {
                return;
            }
            for (const std::string& n : names) {
                if (n == word) {
                    return;
                }
            }
            names.emplace_back(word);
        },
        [](std::string_view) {});
    return names;
}

bool referencesParameters(std::string_view text)
{
    return !parameterNames(text).empty();
}

std::string renameInText(std::string_view text, std::string_view oldName, std::string_view newName)
{
    std::string out;
    out.reserve(text.size());
    scanWords(
        text, [&](std::string_view word) { out += (word == oldName) ? newName : word; },
        [&](std::string_view other) { out += other; });
    return out;
}

Result<void> validateName(std::string_view name)
{
    if (name.empty()) {
        return Error{"A parameter needs a name."};
    }
    if (!isWordStart(name.front())) {
        return Error{"A parameter's name starts with a letter or _ (e.g. panel_width)."};
    }
    for (char c : name) {
        if (!isWordChar(c)) {
            return Error{"A parameter's name has only letters, digits and _ (e.g. panel_width)."};
        }
    }
    if (parseUnit(name)) {
        return Error{"'" + std::string(name) + "' is a unit; pick another name."};
    }
    return {};
}

}  // namespace cad::units
