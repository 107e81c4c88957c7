// The line state of one program being written: the text so far, line numbers, the words last
// written for each letter (modal suppression), a pending cutter compensation word and where the
// tool stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cam/gcode_text.h"
#include "core/cam/post.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// Told of each motion a written G0, G1, G2 or G3 line asks of the machine.
class MotionObserver {
public:
    virtual ~MotionObserver() = default;
    /// A G0 (`rapid`) or G1 line from `from` to `to` (mm). `xyKnown` and `zKnown` tell whether the
    /// tool's X and Y, and its Z, were known before the line (after a tool change they are not).
    virtual void straight(bool rapid, const Point3& from, bool xyKnown, bool zKnown, const Point3& to) = 0;
    /// A G2 or G3 line from `from` to `to` about (cx, cy), mm.
    virtual void arc(bool clockwise, const Point3& from, const Point3& to, double cx, double cy) = 0;
};

/// The I and J words of a G2/G3 line, as written.
struct ArcCentreWords {
    std::string i;
    std::string j;
};

/// Writes lines of one program through one post. Lengths arrive in millimetres and feeds in
/// mm/min; in an inch program they are divided by 25.4 as they are written.
class ProgramWriter {
public:
    ProgramWriter(const Post& post, bool inches);

    std::string text;  ///< the program so far, lines ended by a line feed
    const Post* post;  ///< not owned
    bool inches;       ///< an inch program
    /// The next line number. Wider than the post's numbers so that no step can overflow it.
    std::int64_t lineCounter = 0;
    std::string lastMotion;  ///< the motion word last written ("G0", "G1", "G2", "G3"), or empty
    std::string lastX;
    std::string lastY;
    std::string lastZ;
    std::string lastA;
    std::string lastF;
    std::string pendingCompensation;  ///< a G40/G41/G42 word waiting to lead the next motion line
    Point3 position;                  ///< where the tool is after the last line written, mm
    bool xyKnown = false;
    bool zKnown = false;
    MotionObserver* observer = nullptr;  ///< told of every motion line written; not owned

    /// Decimals of coordinates and lengths in this program's unit.
    int coordinateDecimals() const;
    /// Decimals of feed rates in this program's unit.
    int feedDecimals() const;
    /// A length in mm as written: converted to the program unit, coordinate decimals.
    std::string lengthWord(double millimetres) const;
    /// A feed in mm/min as written: converted to the program unit, feed decimals.
    std::string feedWord(double millimetresPerMinute) const;

    /// Adds one numbered line; an empty line is not written and takes no number.
    void line(std::string_view content);
    /// Appends the text and a line feed, never numbered.
    void rawLine(std::string_view content);
    /// Adds the comment line: the post's commentStart + commentText(text) + commentEnd.
    void comment(std::string_view content);
    /// Adds each expanded template as a line, in order.
    void templateLines(const std::vector<std::string>& templates, const TemplateVariables& variables);
    /// Forgets the last motion word, X, Y, Z, A and F texts and whether the position is known.
    void forgetModal();

    /// Adds " " + letter + value to the line being built, unless the post is modal and the value
    /// equals `remembered`; remembers the value either way.
    void word(char letter, const std::string& value, std::string& remembered);
    /// A G0/G1 line to `target` (mm) writing X and Y when `writeXY`, Z when `writeZ`, A when
    /// given (degrees) and, for G1, the feed (mm/min). False when nothing needed writing.
    bool move(std::string_view motion, const Point3& target, double feed, std::optional<double> a,
              bool writeXY, bool writeZ);
    /// One G2/G3 line to `end` about (cx, cy), mm, at `feed` mm/min, its centre written as `centre`
    /// (arcCentreWords).
    void arc(bool clockwise, const Point3& end, double cx, double cy, double feed,
             const ArcCentreWords& centre);
    /// The I and J words with which a G2/G3 line from the current position to `end` reads back,
    /// through its words as written (the post's decimals), as our arc about (cx, cy) (mm) sweeping
    /// `sweep` radians: the centre a controller takes, the written start plus I and J, lies as far
    /// from the written end as from the start within what controllers accept (0.002 mm, or 0.0001
    /// in in an inch program), more than that from the start, and the arc it describes passes the
    /// middle of ours (it does not turn the other way, or a full turn, where the digits bring the
    /// ends together). The centre as it
    /// is when it reads so; else the one of its neighbours in the last digit that misses least;
    /// none when no choice reads back (a huge radius over a short chord, ends that meet).
    std::optional<ArcCentreWords> arcCentreWords(bool clockwise, const Point3& end, double cx, double cy,
                                                 double sweep) const;
    /// The state after a canned cycle ending over `point` (mm) with `feed` (mm/min) active.
    void afterCycle(const Point3& point, double feed);

private:
    std::string words_;  ///< the words of the line being built, each after a blank
    /// Starts the motion line in `content_`: a waiting compensation word, then `motion` unless the
    /// post is modal and it is already in force. Returns the line.
    std::string& beginMotionLine(std::string_view motion);
    std::string content_;  ///< the motion line being built
};

}  // namespace cad::cam
