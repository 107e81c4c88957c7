// Line output of the G-code writer: numbering, comments, templates and the modal G0/G1/G2/G3
// lines with their remembered words.
#include "core/cam/program_writer.h"

#include <string>

namespace cad::cam {
namespace {

constexpr double kMillimetresPerInch = 25.4;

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

void ProgramWriter::arc(bool clockwise, const Point3& end, double cx, double cy, double feed)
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
    words_ += lengthWord(cx - position.x);
    words_ += " J";
    words_ += lengthWord(cy - position.y);
    word('F', feedWord(feed), lastF);
    content += words_;
    lastMotion = motion;
    line(content.front() == ' ' ? std::string_view(content).substr(1) : std::string_view(content));
    if (observer != nullptr) {
        observer->arc(clockwise, position, end, cx, cy);
    }
    position = end;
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
