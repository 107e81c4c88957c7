// Line output of the G-code writer: numbering, comments, templates and the modal G0/G1/G2/G3
// lines with their remembered words.
#include "core/cam/program_writer.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace cad::cam {
namespace {

constexpr double kMillimetresPerInch = 25.4;
/// How far a controller lets an arc's end lie from the circle through its start about its centre:
/// LinuxCNC's limit, and a common one, in millimetres and in inches.
constexpr double kArcEndToleranceMm = 0.002;
constexpr double kArcEndToleranceIn = 0.0001;

/// The number a written word gives back.
double readBack(const std::string& text)
{
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

ProgramWriter::ProgramWriter(const Post& post, bool inches)
    : post(&post), inches(inches), lineCounter(post.lineNumberStart)
{
}

int ProgramWriter::coordinateDecimals() const
{
    return inches ? post->decimalsIn : post->decimalsMm;
}

int ProgramWriter::feedDecimals() const
{
    return inches ? post->feedDecimalsIn : post->feedDecimalsMm;
}

std::string ProgramWriter::lengthWord(double millimetres) const
{
    return formatNumber(inches ? millimetres / kMillimetresPerInch : millimetres, coordinateDecimals());
}

std::string ProgramWriter::feedWord(double millimetresPerMinute) const
{
    return formatNumber(inches ? millimetresPerMinute / kMillimetresPerInch : millimetresPerMinute,
                        feedDecimals());
}

void ProgramWriter::line(std::string_view content)
{
    if (content.empty()) {
        return;
    }
    if (post->lineNumbers) {
        text += 'N';
        text += std::to_string(lineCounter);
        text += ' ';
        lineCounter += post->lineNumberStep;
    }
    text += content;
    text += '\n';
}

void ProgramWriter::rawLine(std::string_view content)
{
    text += content;
    text += '\n';
}

void ProgramWriter::comment(std::string_view content)
{
    line(post->commentStart + commentText(content) + post->commentEnd);
}

void ProgramWriter::templateLines(const std::vector<std::string>& templates,
                                  const TemplateVariables& variables)
{
    for (const std::string& entry : templates) {
        line(expandTemplate(entry, variables));
    }
}

void ProgramWriter::forgetModal()
{
    lastMotion.clear();
    lastX.clear();
    lastY.clear();
    lastZ.clear();
    lastA.clear();
    lastF.clear();
    xyKnown = false;
    zKnown = false;
}

void ProgramWriter::word(char letter, const std::string& value, std::string& remembered)
{
    if (!post->modal || value != remembered) {
        words_ += ' ';
        words_ += letter;
        words_ += value;
    }
    remembered = value;
}

std::string& ProgramWriter::beginMotionLine(std::string_view motion)
{
    std::string& content = content_;
    content.assign(pendingCompensation);
    pendingCompensation.clear();
    if (!post->modal || motion != lastMotion) {
        if (!content.empty()) {
            content += ' ';
        }
        content += motion;
    }
    return content;
}

bool ProgramWriter::move(std::string_view motion, const Point3& target, double feed, std::optional<double> a,
                         bool writeXY, bool writeZ)
{
    words_.clear();
    if (writeXY) {
        word('X', lengthWord(target.x), lastX);
        word('Y', lengthWord(target.y), lastY);
    }
    if (writeZ) {
        word('Z', lengthWord(target.z), lastZ);
    }
    if (a) {
        word('A', formatNumber(*a, 3), lastA);
    }
    if (words_.empty() && xyKnown && zKnown) {
        return false;
    }
    std::string& content = beginMotionLine(motion);
    content += words_;
    if (motion != "G0") {
        std::string feedText = feedWord(feed);
        if (!post->modal || feedText != lastF) {
            content += " F";
            content += feedText;
        }
        lastF = std::move(feedText);
    }
    lastMotion = motion;
    line(!content.empty() && content.front() == ' ' ? std::string_view(content).substr(1)
                                                    : std::string_view(content));
    if (observer != nullptr) {
        const Point3 end{writeXY ? target.x : position.x, writeXY ? target.y : position.y,
                         writeZ ? target.z : position.z};
        observer->straight(motion == "G0", position, xyKnown, zKnown, end);
    }
    if (writeXY) {
        position.x = target.x;
        position.y = target.y;
        xyKnown = true;
    }
    if (writeZ) {
        position.z = target.z;
        zKnown = true;
    }
    return true;
}

void ProgramWriter::arc(bool clockwise, const Point3& end, double cx, double cy, double feed,
                        const ArcCentreWords& centre)
{
    const std::string_view motion = clockwise ? "G2" : "G3";
    std::string& content = beginMotionLine(motion);
    lastX = lengthWord(end.x);
    lastY = lengthWord(end.y);
    words_.clear();
    words_ += " X";
    words_ += lastX;
    words_ += " Y";
    words_ += lastY;
    word('Z', lengthWord(end.z), lastZ);
    words_ += " I";
    words_ += centre.i;
    words_ += " J";
    words_ += centre.j;
    word('F', feedWord(feed), lastF);
    content += words_;
    lastMotion = motion;
    line(content.front() == ' ' ? std::string_view(content).substr(1) : std::string_view(content));
    if (observer != nullptr) {
        observer->arc(clockwise, position, end, cx, cy);
    }
    position = end;
}

std::optional<ArcCentreWords> ProgramWriter::arcCentreWords(bool clockwise, const Point3& end, double cx,
                                                            double cy, double sweep) const
{
    // Everything in program units, as the controller reads it.
    const double unit = inches ? kMillimetresPerInch : 1.0;
    const double startX = readBack(lengthWord(position.x));
    const double startY = readBack(lengthWord(position.y));
    const double endX = readBack(lengthWord(end.x));
    const double endY = readBack(lengthWord(end.y));
    const double tolerance = inches ? kArcEndToleranceIn : kArcEndToleranceMm;
    const int decimals = std::max(0, coordinateDecimals());
    const double digit = std::pow(10.0, -decimals);
    // Our arc's middle, in the same units.
    constexpr double kTurn = 2.0 * std::numbers::pi;
    const double radius = std::hypot(position.x - cx, position.y - cy) / unit;
    const double ourAngle = std::atan2(position.y - cy, position.x - cx) + (clockwise ? -sweep : sweep) / 2.0;
    const double middleX = cx / unit + radius * std::cos(ourAngle);
    const double middleY = cy / unit + radius * std::sin(ourAngle);
    // How far the end misses the start's circle about the centre the words give; none when the
    // arc they describe does not pass our middle.
    const auto miss = [&](const ArcCentreWords& words) -> std::optional<double> {
        const double centreX = startX + readBack(words.i);
        const double centreY = startY + readBack(words.j);
        const double startRadius = std::hypot(startX - centreX, startY - centreY);
        const double endRadius = std::hypot(endX - centreX, endY - centreY);
        const double off = std::abs(endRadius - startRadius);
        // Controllers take a radius within their tolerance for none and refuse the arc.
        if (!(startRadius > tolerance) || !(off <= tolerance)) {
            return std::nullopt;
        }
        // The controller's sweep, from its own start and end: a full turn when they coincide.
        const double from = std::atan2(startY - centreY, startX - centreX);
        const double to = std::atan2(endY - centreY, endX - centreX);
        double read = startX == endX && startY == endY ? kTurn : (clockwise ? from - to : to - from);
        while (read <= 1e-9) {
            read += kTurn;
        }
        const double angle = clockwise ? from - read / 2.0 : from + read / 2.0;
        const double middleRadius = (startRadius + endRadius) / 2.0;
        const double apart = std::hypot(centreX + middleRadius * std::cos(angle) - middleX,
                                        centreY + middleRadius * std::sin(angle) - middleY);
        return apart <= tolerance + digit ? std::optional<double>(off) : std::nullopt;
    };
    const ArcCentreWords plain{lengthWord(cx - position.x), lengthWord(cy - position.y)};
    if (miss(plain)) {
        return plain;
    }
    std::optional<ArcCentreWords> best;
    double least = 0.0;
    for (int di = -1; di <= 1; ++di) {
        for (int dj = -1; dj <= 1; ++dj) {
            if (di == 0 && dj == 0) {
                continue;
            }
            const ArcCentreWords words{formatNumber(readBack(plain.i) + di * digit, decimals),
                                       formatNumber(readBack(plain.j) + dj * digit, decimals)};
            if (const std::optional<double> off = miss(words); off && (!best || *off < least)) {
                best = words;
                least = *off;
            }
        }
    }
    return best;
}

void ProgramWriter::afterCycle(const Point3& point, double feed)
{
    lastMotion.clear();
    lastX = lengthWord(point.x);
    lastY = lengthWord(point.y);
    lastZ = lengthWord(point.z);
    lastF = feedWord(feed);
    position = point;
    xyKnown = true;
    zKnown = true;
}

}  // namespace cad::cam
