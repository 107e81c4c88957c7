// writeProgram: opening comments and header, each operation's tool change, spindle range, spindle
// and coolant codes and toolpath, the tool raised and the end of the program, and the travel check.
#include "core/cam/gcode_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/cam/gcode_motion.h"

namespace cad::cam {
namespace {

/// What one writing keeps besides the line state and the motion run.
struct RunState {
    const Tool* lastTool = nullptr;
    bool spindleOn = false;
    double lastSpeed = 0.0;
    bool lastClockwise = true;
    Coolant coolant = Coolant::Off;
    std::int32_t range = -1;
    TemplateVariables variables;
};

std::string wholeNumber(double value)
{
    return formatNumber(value, 0);
}

void stopSpindleAndCoolant(ProgramWriter& out, RunState& state)
{
    if (state.coolant != Coolant::Off) {
        out.line(out.post->coolantOff);
        state.coolant = Coolant::Off;
    }
    if (state.spindleOn) {
        out.line(out.post->spindleStop);
        state.spindleOn = false;
    }
}

void writeStop(ProgramWriter& out, RunState& state, const OperationOutput& output)
{
    stopSpindleAndCoolant(out, state);
    if (!output.stopMessage.empty()) {
        out.line(expandTemplate(out.post->message, {{"text", commentText(output.stopMessage)}}));
    }
    out.line(output.optionalStop ? "M1" : "M0");
}

/// One word of a line: its letter in upper case and its number (-1 when it has none).
struct Word {
    char letter = 0;
    double value = -1.0;
};

/// The words of a line outside its comments.
std::vector<Word> wordsOf(const std::string& line)
{
    std::vector<Word> words;
    std::size_t at = 0;
    int depth = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++at;
            continue;
        }
        if (c == ';' && depth == 0) {
            break;
        }
        const char letter = static_cast<char>(c & ~0x20);
        if (depth > 0 || letter < 'A' || letter > 'Z') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '.')) {
            ++end;
        }
        Word word{letter};
        std::from_chars(line.data() + at + 1, line.data() + end, word.value);
        words.push_back(word);
        at = end;
    }
    return words;
}

/// Whether the lines make the controller use the new tool's length: a length offset word (G43,
/// G43.1, G43.2) or a program stop (M0, M1) at which the operator sets it. Comments are skipped.
bool setsToolLength(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        for (const Word& word : wordsOf(line)) {
            if ((word.letter == 'G' && word.value >= 43.0 && word.value < 44.0) ||
                (word.letter == 'M' && (word.value == 0.0 || word.value == 1.0))) {
                return true;
            }
        }
    }
    return false;
}

/// Whether the lines take the tool up in the machine's own coordinates: a Z word beside G53, or a
/// return to a stored position (G28, G30). Comments are skipped.
bool raisesTheTool(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        const std::vector<Word> words = wordsOf(line);
        const auto has = [&](char letter, double value) {
            return std::any_of(words.begin(), words.end(), [&](const Word& word) {
                return word.letter == letter && word.value == value;
            });
        };
        const bool z =
            std::any_of(words.begin(), words.end(), [](const Word& word) { return word.letter == 'Z'; });
        if ((has('G', 53.0) && z) || has('G', 28.0) || has('G', 30.0)) {
            return true;
        }
    }
    return false;
}

/// How far above the stock's top a program leaves the tool at least, mm: the default clearance.
constexpr double kEndAboveStock = 15.0;

/// Ends the program with the tool up when the post's end lines don't take it up themselves: over
/// its last place, straight up to the highest clearance of the program's operations, and at least
/// kEndAboveStock over the stock's top, so that the part can be taken out.
void raiseAtEnd(ProgramWriter& out, MotionRun& run, const std::vector<OperationOutput>& outputs,
                const PostOptions& options, const TemplateVariables& variables)
{
    std::vector<std::string> end;
    for (const std::string& line : out.post->end) {
        end.push_back(expandTemplate(line, variables));
    }
    if (raisesTheTool(end)) {
        return;
    }
    double height = -std::numeric_limits<double>::infinity();
    for (const OperationOutput& output : outputs) {
        if (std::isfinite(output.clearance)) {
            height = std::max(height, output.clearance);
        }
    }
    if (options.stockBox && std::isfinite((*options.stockBox)[5])) {
        height = std::max(height, (*options.stockBox)[5] + kEndAboveStock);
    }
    if (!std::isfinite(height) || (out.zKnown && out.position.z >= height - 1e-9)) {
        return;
    }
    const Point3 up{out.position.x, out.position.y, height};
    run.bounds.add(up);
    out.move("G0", up, 0.0, std::nullopt, false, true);
}

void changeTool(ProgramWriter& out, RunState& state, MotionRun& run, const OperationOutput& output)
{
    const Tool& tool = output.tool;
    stopSpindleAndCoolant(out, state);
    state.variables["tool"] = std::to_string(tool.number);
    state.variables["lengthOffset"] = std::to_string(tool.lengthOffset);
    state.variables["diameterOffset"] = std::to_string(tool.diameterOffset);
    state.variables["toolDescription"] = commentText(tool.description);
    if (state.lastTool != nullptr) {
        // The first tool is set up by the operator before the start; every later one must have
        // its length taken into account, or its first moves run at the old tool's length.
        std::vector<std::string> lines;
        for (const std::string& line : out.post->toolChange) {
            lines.push_back(expandTemplate(line, state.variables));
        }
        if (!setsToolLength(lines)) {
            run.note(0,
                     "The post's tool change neither applies the new tool's length (G43) nor stops for the "
                     "operator to set it: the new tool would run at the old one's length.");
        }
    }
    out.templateLines(out.post->toolChange, state.variables);
    out.comment("T" + std::to_string(tool.number) + " D=" + out.lengthWord(tool.diameter) + " " +
                tool.description);
    out.forgetModal();
    state.lastTool = &tool;
}

bool fits(const SpindleRange& range, double speed)
{
    return range.minRpm - 1e-6 <= speed && speed <= range.maxRpm + 1e-6;
}

void changeRange(ProgramWriter& out, RunState& state, const Machine& machine, double speed)
{
    const std::vector<SpindleRange>& ranges = machine.spindleRanges;
    if (!machine.manualRangeChange || ranges.size() < 2) {
        return;
    }
    const bool current = state.range >= 0 && static_cast<std::size_t>(state.range) < ranges.size() &&
                         fits(ranges[static_cast<std::size_t>(state.range)], speed);
    if (current) {
        return;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!fits(ranges[i], speed)) {
            continue;
        }
        stopSpindleAndCoolant(out, state);
        state.variables["range"] = std::to_string(i + 1);
        state.variables["rangeName"] = commentText(ranges[i].name);
        state.variables["rangeMin"] = wholeNumber(ranges[i].minRpm);
        state.variables["rangeMax"] = wholeNumber(ranges[i].maxRpm);
        out.templateLines(out.post->rangeChange, state.variables);
        state.range = static_cast<std::int32_t>(i);
        return;
    }
}

void writeSpindle(ProgramWriter& out, RunState& state, MotionRun& run, const Machine& machine,
                  const OperationOutput& output)
{
    const double speed = output.rpm;
    if (!(speed > 0.0) || !std::isfinite(speed) || wholeNumber(speed) == "0") {
        run.note(0, "No spindle speed.");
        return;
    }
    if (!machine.spindleRanges.empty()) {
        const double low = minSpindleRpm(machine);
        const double high = maxSpindleRpm(machine);
        if (speed > high + 1e-6 || speed < low - 1e-6) {
            run.note(0, wholeNumber(speed) + " rpm is outside the spindle's " + wholeNumber(low) + "-" +
                            wholeNumber(high) + " rpm.");
        }
    }
    changeRange(out, state, machine, speed);
    if (!state.spindleOn || std::abs(speed - state.lastSpeed) > 1e-6 ||
        output.clockwise != state.lastClockwise) {
        state.variables["rpm"] = wholeNumber(speed);
        out.line(
            expandTemplate(output.clockwise ? out.post->spindleClockwise : out.post->spindleCounterClockwise,
                           state.variables));
        state.spindleOn = true;
        state.lastSpeed = speed;
        state.lastClockwise = output.clockwise;
    }
}

void writeCoolant(ProgramWriter& out, RunState& state, MotionRun& run, const Machine& machine,
                  const OperationOutput& output)
{
    const auto wanted = static_cast<Coolant>(output.coolant);
    if (wanted == state.coolant) {
        return;
    }
    if (wanted == Coolant::Off) {
        out.line(out.post->coolantOff);
        state.coolant = Coolant::Off;
        return;
    }
    const std::string name(coolantName(wanted));
    if (std::find(machine.coolants.begin(), machine.coolants.end(), wanted) == machine.coolants.end()) {
        run.note(1, machine.name + " has no " + name + " coolant; left off.");
        return;
    }
    const auto code = out.post->coolant.find(name);
    if (code == out.post->coolant.end()) {
        run.note(1, "The post has no code for " + name + " coolant; left off.");
        return;
    }
    if (state.coolant != Coolant::Off) {
        out.line(out.post->coolantOff);
    }
    out.line(code->second);
    state.coolant = wanted;
}

void writeOperation(ProgramWriter& out, RunState& state, MotionRun& run, const Machine& machine,
                    const OperationOutput& output)
{
    run.startOperation(output);
    out.comment(output.name);
    if (output.stop) {
        writeStop(out, state, output);
        return;
    }
    if (state.lastTool == nullptr || state.lastTool->number != output.tool.number ||
        state.lastTool->id != output.tool.id) {
        changeTool(out, state, run, output);
    }
    writeSpindle(out, state, run, machine, output);
    writeCoolant(out, state, run, machine, output);
    for (const ToolpathStep& step : output.toolpath) {
        writeStep(run, step);
    }
    run.endOperation();
    for (const std::string& warning : output.warnings) {
        run.note(1, warning);
    }
}

void checkTravel(MotionRun& run, const Machine& machine, bool inches)
{
    if (!run.bounds.valid) {
        return;
    }
    const ProgramBounds& bounds = run.bounds;
    const struct {
        char letter;
        double span;
    } spans[] = {{'X', bounds.max.x - bounds.min.x},
                 {'Y', bounds.max.y - bounds.min.y},
                 {'Z', bounds.max.z - bounds.min.z}};
    run.where.clear();
    for (const auto& [letter, span] : spans) {
        const MachineAxis* axis = findAxis(machine, letter);
        if (axis == nullptr || !(axis->min < axis->max)) {
            continue;
        }
        const double travel = axis->max - axis->min;
        if (span > travel + 1e-6) {
            run.note(0, "The program spans " + lengthText(span, inches) + " along " + std::string(1, letter) +
                            "; the machine travels " + lengthText(travel, inches) + ".");
        }
    }
}

}  // namespace

bool PostResult::isClean() const
{
    return std::none_of(notes.begin(), notes.end(), [](const PostNote& note) { return note.level == 0; });
}

Result<PostResult> writeProgram(const std::vector<OperationOutput>& outputs, const Machine& machine,
                                const Post& post, const PostOptions& options)
{
    if (outputs.empty()) {
        return Error{"There's nothing to post: no operations have toolpaths."};
    }
    if (machine.kind == MachineKind::Lathe) {
        return Error{machine.name + " is a lathe; lathe posts aren't available yet."};
    }
    if (std::find(kWorkOffsets.begin(), kWorkOffsets.end(), options.workOffset) == kWorkOffsets.end()) {
        return Error{"'work_offset' must be one of G54, G55, G56, G57, G58, G59."};
    }
    const bool inches = machine.programUnit == "in";
    ProgramWriter out(post, inches);
    std::size_t steps = 0;
    for (const OperationOutput& output : outputs) {
        steps += output.toolpath.size();
    }
    out.text.reserve(std::min<std::size_t>(steps, std::size_t{1} << 24) * 24 + 4096);
    MotionRun run(out, machine, options);
    RunState state;
    state.range = options.startRange;
    state.variables["programName"] = commentText(options.programName);
    state.variables["workOffset"] = options.workOffset;
    state.variables["unitCode"] = inches ? "G20" : "G21";
    state.variables["pathTolerance"] = out.lengthWord(machine.pathTolerance);

    if (post.percentLines) {
        out.rawLine("%");
    }
    out.lineCounter = post.lineNumberStart;
    out.comment(options.programName);
    out.comment("Machine: " + machine.name);
    out.comment(std::string("Units: ") + (inches ? "inches" : "millimeters"));
    out.comment("WARNING: KestravaCAD CAM is experimental and not fully tested.");
    out.comment("Verify this program in a simulator and run it carefully before cutting.");
    out.templateLines(post.header, state.variables);
    for (const OperationOutput& output : outputs) {
        writeOperation(out, state, run, machine, output);
    }
    raiseAtEnd(out, run, outputs, options, state.variables);
    run.finish();
    stopSpindleAndCoolant(out, state);
    out.templateLines(post.end, state.variables);
    if (post.percentLines) {
        out.rawLine("%");
    }
    checkTravel(run, machine, inches);
    return PostResult{std::move(out.text), std::move(run.notes)};
}

}  // namespace cad::cam
