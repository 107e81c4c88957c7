// Post definitions: how the G-code writer spells a program for one kind of controller. Three
// built-in posts and the user's post files (read only) in the posts folder form the library.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"

namespace cad::cam {

/// A post definition. Templates and their placeholders are the G-code writer's.
struct Post {
    std::string id;  ///< the key in the library and in a setup's definition
    std::string name;
    std::string fileExtension = "nc";  ///< suggested for program files, without the point
    bool percentLines = false;         ///< a line "%" starts and ends the program
    bool lineNumbers = false;
    std::int32_t lineNumberStart = 10;
    std::int32_t lineNumberStep = 10;
    std::int32_t decimalsIn = 4;      ///< of coordinates and lengths in inch programs
    std::int32_t decimalsMm = 3;      ///< of coordinates and lengths in millimetre programs
    std::int32_t feedDecimalsIn = 1;  ///< of feed rates in inch programs
    std::int32_t feedDecimalsMm = 0;  ///< of feed rates in millimetre programs
    std::string commentStart = "(";
    std::string commentEnd = ")";
    std::string message = "(MSG, {text})";
    std::vector<std::string> header;
    std::vector<std::string> toolChange;
    std::vector<std::string> rangeChange;
    std::vector<std::string> end;
    std::string spindleClockwise = "S{rpm} M3";
    std::string spindleCounterClockwise = "S{rpm} M4";
    std::string spindleStop = "M5";
    /// Coolant name ("flood", "mist", "air", "through tool") to the code that turns it on.
    std::map<std::string, std::string> coolant = {{"flood", "M8"}, {"mist", "M7"}};
    std::string coolantOff = "M9";
    bool arcs = true;
    bool helicalArcs = true;
    double maxArcSweep = 0.0;         ///< degrees of one G2/G3 line; 0 or less: no limit
    double arcLineTolerance = 0.005;  ///< mm between an arc and the lines that replace it
    /// Canned drilling cycles: "drill", "dwell", "peck", "chipbreak", "tap", "bore", "boredwell".
    std::vector<std::string> cycles;
    bool cutterCompensation = true;
    bool modal = true;

    bool operator==(const Post&) const = default;
};

/// The extensions (without the point, lower case) programs are saved with, whatever the post: the
/// window's save dialog offers them and post_setup writes to them. A post's own extension is
/// accepted beside them.
inline constexpr std::array<std::string_view, 5> kProgramExtensions = {"nc", "ngc", "tap", "gcode", "cnc"};

/// Whether `extension` (without the point, any letter case) is one a program of `post` may be
/// saved with: one of kProgramExtensions or the post's own `fileExtension`.
bool isProgramExtension(const Post& post, std::string_view extension);

/// The three built-in posts, made afresh on each call.
std::vector<Post> builtInPosts();

/// The posts folder (UTF-8 path text): "posts" in the data folder. Never created.
std::string postLibraryFolder();

/// Reads a post file's object. Fails with "A post is a JSON object.", "Not an KestravaCAD post.",
/// "The post has a field of the wrong type: " + the fault, "The post has a field out of range: " +
/// the fault, or "A post needs an id.".
Result<Post> postFromJson(const Json& value);

/// The post in the form of a post file: "format", "version" 1 and every field, members in byte
/// order of their keys; postFromJson reads it back equal.
Json postToJson(const Post& post);

/// The built-ins, each replaced in place by a file post of its id, then the other file posts in
/// folder order. The folder is read on every call.
std::vector<Post> postLibrary();

/// The first post of `posts` whose id equals `id` byte for byte; points into the list.
const Post* findPost(const std::vector<Post>& posts, std::string_view id);

}  // namespace cad::cam
