// Typed key readers of project and footprint JSON, the one read error they raise with a finished
// message, and the writer helpers for numbers, points and plane frames (negative zero stored as
// zero, values the JSON text cannot hold refused).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "core/base/json.h"
#include "core/document/expression.h"

namespace cad {

/// Raised by every reader of project and footprint JSON at its first fault; `what()` is the
/// finished message ("sketch Sketch1 entity Line1: \"start\" must be 2 numbers").
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Raised by the writers for a value the JSON text cannot hold (a NaN or infinite number, which
/// the JSON library would write as null and no reader accepts); `what()` names context and key.
class JsonWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws a JsonReadError carrying `message`.
[[noreturn]] void throwReadError(std::string message);
/// Throws a JsonWriteError carrying `message`.
[[noreturn]] void throwWriteError(std::string message);

/// The value under `key` (exact, case-sensitive; the first such member); "<context>: missing
/// \"<key>\"" when `object` is not an object or has no such key.
const Json& requireKey(const Json& object, std::string_view key, std::string_view context);

/// A JSON number of any kind as a double; "<context>: \"<key>\" must be a number" otherwise.
double readNumber(const Json& object, std::string_view key, std::string_view context);

/// An array of exactly `count` numbers; "<context>: \"<key>\" must be <count> numbers" otherwise.
std::vector<double> readNumbers(const Json& object, std::string_view key, std::size_t count,
                                std::string_view context);

/// [x, y] (millimetres), as readNumbers with two.
gp_Pnt2d readPoint2(const Json& object, std::string_view key, std::string_view context);

/// [x, y, z] (millimetres), as readNumbers with three.
gp_Pnt readPoint3(const Json& object, std::string_view key, std::string_view context);

/// A plane frame stored as {"origin", "normal", "xDirection"} under `key` (millimetres and
/// directions, read in the order xDirection, normal, origin); "<context>: invalid plane" when
/// the directions make no frame.
gp_Ax3 readPlaneFrame(const Json& object, std::string_view key, std::string_view context);

/// A JSON string; "<context>: \"<key>\" must be a string" otherwise.
std::string readString(const Json& object, std::string_view key, std::string_view context);

/// The member `key` of an optional setting: `fallback` when `object` has no such member, its value
/// when it holds the fallback's JSON kind (a number for a double, true or false for a bool, a
/// string for a text); "<context>: \"<key>\" must be a number" (", true or false", ", a string")
/// when it holds another, and "<context> must be a JSON object" when `object` is none. What the
/// JSON library's value() does, with the program's own message in place of the library's.
double readNumberOr(const Json& object, std::string_view key, double fallback, std::string_view context);
bool readFlagOr(const Json& object, std::string_view key, bool fallback, std::string_view context);
std::string readStringOr(const Json& object, std::string_view key, const std::string& fallback,
                         std::string_view context);

/// An array of strings, possibly empty; "<context>: \"<key>\" must be a list of names" when not
/// an array, "<context>: names must be strings" at the first element that is not a string.
std::vector<std::string> readNames(const Json& object, std::string_view key, std::string_view context);

/// The expression stored for `key` in the object's "expressions" member; nothing (never an error)
/// when there is no such member or entry, or the entry is not an expression.
std::optional<Expression> readExpression(const Json& object, std::string_view key);

/// The value, with negative zero made zero.
double cleanNumber(double value);

/// [x, y] as two floating numbers through cleanNumber.
Json writePoint2(const gp_Pnt2d& point);

/// [x, y, z] as three floating numbers through cleanNumber.
Json writePoint3(const gp_Pnt& point);

/// Throws the JsonWriteError of a number that is not finite: "<context>: \"<key>\" must be a
/// finite number".
[[noreturn]] void throwNotFinite(std::string_view context, std::string_view key);

/// cleanNumber of the value, or a JsonWriteError "<context>: \"<key>\" must be a finite number"
/// when it is NaN or infinite.
double writableNumber(double value, std::string_view context, std::string_view key);

/// writePoint2 after the same check of both coordinates.
Json writablePoint2(const gp_Pnt2d& point, std::string_view context, std::string_view key);

/// writePoint3 after the same check of the three coordinates.
Json writablePoint3(const gp_Pnt& point, std::string_view context, std::string_view key);

/// {"origin", "normal", "xDirection"} of the frame, each through writablePoint3.
Json writablePlaneFrame(const gp_Ax3& frame, std::string_view context);

}  // namespace cad
