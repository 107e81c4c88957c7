// readGcode: each line cleaned of comments, split into words, and applied to the reader's state
// (units, distance modes, canned cycles, tool, speed, coolant) to draw moves and drilled holes.
#include "core/cam/gcode_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/base/text_utils.h"
#include "core/cam/gcode_text.h"

namespace cad::cam {
namespace {

/// Numbers larger than this aren't G-code: a line holding one can't be read.
constexpr double kLargestNumber = 1e12;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// A G-code number at `pos`: an optional sign, digits, an optional point and digits, at least one
/// digit. Moves `pos` past it.
bool readNumber(std::string_view text, std::size_t& pos, double& value)
{
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t start = at;
    std::size_t digits = 0;
    while (at < text.size() && text::isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text::isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    double magnitude = 0.0;
    const auto parsed =
        std::from_chars(text.data() + start, text.data() + at, magnitude, std::chars_format::fixed);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + at || !(magnitude <= kLargestNumber)) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    pos = at;
    return true;
}

/// The words of one cleaned line.
struct Words {
    std::vector<double> g;
    std::vector<double> m;
    std::array<double, 26> values{};
    std::uint32_t present = 0;

    void clear()
    {
        g.clear();
        m.clear();
        present = 0;
    }
    bool has(char letter) const { return (present >> (letter - 'A') & 1U) != 0; }
    double operator[](char letter) const { return values[static_cast<std::size_t>(letter - 'A')]; }
    double get(char letter, double fallback) const { return has(letter) ? (*this)[letter] : fallback; }

    /// False when a letter isn't one or no number follows it.
    bool read(std::string_view text)
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const char letter = text[pos];
            if (isBlank(letter) || letter == '%' || text::isSpace(letter)) {
                ++pos;
                continue;
            }
            if (letter < 'A' || letter > 'Z') {
                return false;
            }
            ++pos;
            while (pos < text.size() && isBlank(text[pos])) {
                ++pos;
            }
            double value = 0.0;
            if (!readNumber(text, pos, value)) {
                return false;
            }
            if (letter == 'G') {
                g.push_back(value);
            } else if (letter == 'M') {
                m.push_back(value);
            } else {
                values[static_cast<std::size_t>(letter - 'A')] = value;
                present |= 1U << (letter - 'A');
            }
        }
        return true;
    }
};

/// The comment-free, upper-case text of a line: "(...)" dropped, ";" ending it, carriage returns gone.
void clean(std::string_view raw, std::string& out)
{
    out.clear();
    int depth = 0;
    for (const char c : raw) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (depth == 0) {
            if (c == ';') {
                break;
            }
            if (c != '\r') {
                out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
        }
    }
}

bool onlyBlanks(std::string_view text)
{
    for (const char c : text) {
        if (!(text::isSpace(c) || c == '%')) {
            return false;
        }
    }
    return true;
}

class Reader {
public:
    explicit Reader(std::size_t lines) : lines_(lines) {}
    void readLine(std::string_view raw, std::size_t number);
    GcodeReading reading;

private:
    void note(std::string_view text);
    OperationOutput& startBlock();
    OperationOutput& lastBlock();
    void applyGWords(bool& motionWord, bool& home);
    void applyMWords();
    void drillLine(bool motionWord);
    void motionLine();

    std::size_t lines_ = 0;  ///< lines in the program
    std::size_t line_ = 0;
    Words words_;
    std::string cleaned_;
    Point3 position_;
    double a_ = 0.0;
    double scale_ = 1.0;
    bool incremental_ = false;
    bool absoluteCentres_ = false;
    bool retractToR_ = false;
    int motion_ = 0;
    bool inCycle_ = false;
    double initialZ_ = 0.0;
    double feed_ = 0.0;
    std::int32_t tool_ = 0;
    double speed_ = 0.0;
    bool clockwise_ = true;
    std::int32_t coolant_ = 0;
    double cycleBottom_ = 0.0;
    double cycleR_ = 0.0;
    double peck_ = 0.0;
    double dwell_ = 0.0;
};

void Reader::note(std::string_view text)
{
    if (reading.notes.size() > kMaxReadingNotes) {
        return;
    }
    std::string entry = "line " + std::to_string(line_) + ": ";
    entry +=
        reading.notes.size() == kMaxReadingNotes ? std::string_view("further problems aren't listed") : text;
    reading.notes.push_back(std::move(entry));
}

OperationOutput& Reader::startBlock()
{
    // Each of the first blocks gets room for a move per line left, so a long program's moves are
    // not copied as the list grows; the block before gives back what it didn't use.
    constexpr std::size_t kReservedBlocks = 16;
    if (!reading.blocks.empty()) {
        reading.blocks.back().toolpath.shrink_to_fit();
    }
    OperationOutput& block = reading.blocks.emplace_back();
    if (reading.blocks.size() <= kReservedBlocks && lines_ >= line_) {
        block.toolpath.reserve(lines_ - line_ + 1);
    }
    block.tool.number = tool_;
    block.rpm = speed_;
    block.clockwise = clockwise_;
    block.coolant = coolant_;
    return block;
}

OperationOutput& Reader::lastBlock()
{
    return reading.blocks.empty() ? startBlock() : reading.blocks.back();
}

/// Applies the G words in order, noting those it has no use for.
void Reader::applyGWords(bool& motionWord, bool& home)
{
    for (const double value : words_.g) {
        const auto code = static_cast<std::int64_t>(std::llround(value * 10.0));
        switch (code) {
            case 0:
            case 10:
            case 20:
            case 30:
                motion_ = static_cast<int>(code / 10);
                motionWord = true;
                inCycle_ = false;
                break;
            case 40:
            case 170:
            case 400:
            case 430:
            case 490:
            case 610:
            case 640:
            case 940:
                break;
            case 180:
            case 190:
                note("only the XY plane (G17) is drawn");
                break;
            case 200:
                scale_ = 25.4;
                break;
            case 210:
                scale_ = 1.0;
                break;
            case 280:
            case 300:
            case 530:
                home = true;
                break;
            case 730:
            case 810:
            case 820:
            case 830:
            case 840:
            case 850:
            case 890:
                if (!inCycle_) {
                    initialZ_ = position_.z;
                }
                motion_ = static_cast<int>(code / 10);
                motionWord = true;
                inCycle_ = true;
                break;
            case 800:
                inCycle_ = false;
                motion_ = -1;
                break;
            case 900:
                incremental_ = false;
                break;
            case 910:
                incremental_ = true;
                break;
            case 901:
                absoluteCentres_ = true;
                break;
            case 911:
                absoluteCentres_ = false;
                break;
            case 980:
                retractToR_ = false;
                break;
            case 990:
                retractToR_ = true;
                break;
            default:
                if (code >= 540 && code <= 599) {
                    break;
                }
                note("G" + formatNumber(value, 1) + " ignored");
                break;
        }
    }
}

void Reader::applyMWords()
{
    for (const double value : words_.m) {
        switch (std::llround(value)) {
            case 6:
                if (reading.blocks.empty() || !reading.blocks.back().toolpath.empty()) {
                    startBlock();
                } else {
                    reading.blocks.back().tool.number = tool_;
                }
                break;
            case 3:
            case 4:
                clockwise_ = std::llround(value) == 3;
                lastBlock().clockwise = clockwise_;
                break;
            case 7:
            case 8: {
                coolant_ = std::llround(value) == 7 ? 2 : 1;
                OperationOutput& block = lastBlock();
                if (block.toolpath.empty()) {
                    block.coolant = coolant_;
                }
                break;
            }
            case 9:
                coolant_ = 0;
                break;
            default:
                break;
        }
    }
}

void Reader::drillLine(bool motionWord)
{
    const bool any =
        words_.has('X') || words_.has('Y') || words_.has('Z') || words_.has('A') || words_.has('R');
    if (!any) {
        return;
    }
    if (incremental_) {
        note("incremental drilling cycles aren't drawn");
        return;
    }
    cycleBottom_ = words_.has('Z') ? words_['Z'] * scale_ : cycleBottom_;
    cycleR_ = words_.has('R') ? words_['R'] * scale_ : cycleR_;
    peck_ = words_.has('Q') ? words_['Q'] * scale_ : peck_;
    dwell_ = words_.has('P') ? words_['P'] : dwell_;
    CycleKind kind = CycleKind::Drill;
    switch (motion_) {
        case 73:
            kind = CycleKind::ChipBreak;
            break;
        case 82:
            kind = CycleKind::Dwell;
            break;
        case 83:
            kind = CycleKind::Peck;
            break;
        case 84:
            kind = CycleKind::Tap;
            break;
        case 85:
            kind = CycleKind::Bore;
            break;
        case 89:
            kind = CycleKind::BoreDwell;
            break;
        default:
            break;
    }
    const Point3 target{words_.has('X') ? words_['X'] * scale_ : position_.x,
                        words_.has('Y') ? words_['Y'] * scale_ : position_.y,
                        words_.has('Z') ? words_['Z'] * scale_ : position_.z};
    Toolpath& path = lastBlock().toolpath;
    const DrillCycle* last = path.empty() ? nullptr : std::get_if<DrillCycle>(&path.back());
    if (last == nullptr || motionWord || last->kind != kind || std::abs(last->bottom - cycleBottom_) > 1e-9 ||
        std::abs(last->retract - cycleR_) > 1e-9) {
        DrillCycle cycle;
        cycle.kind = kind;
        cycle.bottom = cycleBottom_;
        cycle.retract = cycleR_;
        cycle.peck = peck_;
        cycle.dwell = dwell_;
        cycle.feed = feed_;
        path.emplace_back(std::move(cycle));
    }
    std::get<DrillCycle>(path.back()).holes.push_back(target);
    position_ = {target.x, target.y, retractToR_ ? cycleR_ : std::max(cycleR_, initialZ_)};
}

void Reader::motionLine()
{
    const bool any = words_.has('X') || words_.has('Y') || words_.has('Z') || words_.has('A');
    if (!any || motion_ < 0 || motion_ > 3) {
        return;
    }
    if (words_.has('A')) {
        a_ = incremental_ ? a_ + words_['A'] : words_['A'];
    }
    Point3 target = position_;
    const auto axis = [&](char letter, double& coordinate) {
        if (words_.has(letter)) {
            coordinate = incremental_ ? coordinate + words_[letter] * scale_ : words_[letter] * scale_;
        }
    };
    axis('X', target.x);
    axis('Y', target.y);
    axis('Z', target.z);
    Move move;
    move.x = target.x;
    move.y = target.y;
    move.z = target.z;
    move.a = a_;
    if (motion_ == 0) {
        move.kind = MoveKind::Rapid;
        move.role = MoveRole::Rapid;
        move.feed = 0.0;
    } else if (motion_ == 1) {
        move.kind = MoveKind::Line;
        move.feed = feed_;
        move.role = MoveRole::Cut;
        if (std::hypot(target.x - position_.x, target.y - position_.y) < 1e-9) {
            if (target.z < position_.z) {
                move.role = MoveRole::Plunge;
            } else if (target.z > position_.z) {
                move.role = MoveRole::Retract;
            }
        }
    } else {
        move.kind = motion_ == 2 ? MoveKind::ClockwiseArc : MoveKind::CounterClockwiseArc;
        move.feed = feed_;
        move.role = std::abs(target.z - position_.z) > 1e-9 ? MoveRole::Entry : MoveRole::Cut;
        move.cz = target.z;
        if (words_.has('I') || words_.has('J')) {
            const double i = words_.get('I', 0.0) * scale_;
            const double j = words_.get('J', 0.0) * scale_;
            move.cx = absoluteCentres_ ? i : position_.x + i;
            move.cy = absoluteCentres_ ? j : position_.y + j;
        } else if (words_.has('R')) {
            const double r = words_['R'] * scale_;
            const double dx = target.x - position_.x;
            const double dy = target.y - position_.y;
            const double d = std::hypot(dx, dy);
            if (d < 1e-12 || d / 2.0 - 1e-6 > std::abs(r)) {
                note("an arc's radius is too small for its ends");
                return;
            }
            const double h = std::sqrt(std::max(0.0, r * r - d * d / 4.0));
            double side = motion_ == 3 ? 1.0 : -1.0;
            if (r < 0.0) {
                side = -side;
            }
            move.cx = position_.x + dx / 2.0 + side * h / d * -dy;
            move.cy = position_.y + dy / 2.0 + side * h / d * dx;
        } else {
            note("an arc without a center");
            return;
        }
    }
    lastBlock().toolpath.emplace_back(move);
    position_ = target;
}

void Reader::readLine(std::string_view raw, std::size_t number)
{
    line_ = number;
    clean(raw, cleaned_);
    words_.clear();
    if (!words_.read(cleaned_)) {
        std::string_view shown = raw;
        if (!shown.empty() && shown.back() == '\r') {
            shown.remove_suffix(1);
        }
        note("couldn't read \"" + text::excerpt(shown) + "\"");
        return;
    }
    if (onlyBlanks(cleaned_)) {
        return;
    }
    bool motionWord = false;
    bool home = false;
    applyGWords(motionWord, home);
    if (words_.has('F')) {
        feed_ = words_['F'] * scale_;
    }
    if (words_.has('S')) {
        const double speed = words_['S'];
        if (reading.blocks.empty()) {
            startBlock();
        } else if (!reading.blocks.back().toolpath.empty() &&
                   std::abs(speed - reading.blocks.back().rpm) > 1e-9) {
            const std::int32_t tool = reading.blocks.back().tool.number;
            startBlock().tool.number = tool;
        }
        speed_ = speed;
        reading.blocks.back().rpm = speed;
    }
    if (words_.has('T')) {
        const double limit = std::numeric_limits<std::int32_t>::max();
        tool_ = static_cast<std::int32_t>(std::llround(std::clamp(words_['T'], -limit, limit)));
    }
    applyMWords();
    if (home) {
        return;
    }
    if (inCycle_) {
        drillLine(motionWord);
    } else {
        motionLine();
    }
}

}  // namespace

GcodeReading readGcode(std::string_view program)
{
    Reader reader(static_cast<std::size_t>(std::count(program.begin(), program.end(), '\n')) + 1);
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < program.size()) {
        std::size_t end = program.find('\n', start);
        if (end == std::string_view::npos) {
            end = program.size();
        }
        reader.readLine(program.substr(start, end - start), ++number);
        start = end + 1;
    }
    return std::move(reader.reading);
}

}  // namespace cad::cam
