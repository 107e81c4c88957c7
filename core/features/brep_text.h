// The one reader and writer of the kernel's B-rep text, for frozen shapes, the shapes of project
// files and the bodies of linked parts: texts from outside are checked before the kernel reads
// them, so that no text can make the read loop, recurse without end or allocate past its size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <TopoDS_Shape.hxx>

#include "core/base/result.h"

namespace cad::geometry {

/// The longest B-rep text read (256 MiB).
inline constexpr std::size_t kMaxBrepText = std::size_t{256} << 20;

/// Whether the text is laid out as the kernel writes B-rep text (format 1 to 3), as far as its
/// geometry tables go: a version line, the tables in order, every count within what the rest of
/// the text can hold, curves and surfaces nested at most a few levels, location powers and
/// references bounded, and no word longer than the kernel's read buffers. Reads nothing into
/// the kernel.
bool brepTextFits(std::string_view text);

/// The shape a B-rep text holds, read in the C locale under the kernel guard. Any failure is a
/// message, never an exception: a text longer than kMaxBrepText, one that brepTextFits refuses,
/// one cut short or without a shape give `subject` + " couldn't be read."; a read the kernel
/// fails (a signal included) gives `subject` + " couldn't be read: " and the kernel's text.
Result<TopoDS_Shape> readBrepText(std::string_view text, std::string_view subject = "The shape");

/// The B-rep text of a shape as project files store it: format 3, triangulations included,
/// normals left out, written in the C locale.
std::string writeBrepText(const TopoDS_Shape& shape);

/// A shape as B-rep text that reads back to the same shape: every number of its geometry and of
/// its vertices, edges and faces (points, tolerances, ranges) written in 17 digits, and the state
/// flags of each of its parts, which the kernel's reader leaves as it finds them. Two things come
/// back in another form with the same value: the kernel writes locations in 15 digits and reads
/// each as a general transformation, and it makes each curve's and surface's frame up again from
/// two of its directions, which can give a zero of the third the other sign.
struct ExactBrepText {
    /// Format 3, no triangulations, C locale; readBrepText reads it.
    std::string text;
    /// Two hex digits per part of the shape (TopExp::MapShapes order, the shape itself first).
    std::string flags;
};

/// The exact text of a shape; none for a null shape or when the kernel fails.
std::optional<ExactBrepText> writeExactBrepText(const TopoDS_Shape& shape);

/// The shape of an exact text, with its parts' flags put back; any fault (see readBrepText, or
/// flags that do not fit the shape's parts) is a message.
Result<TopoDS_Shape> readExactBrepText(std::string_view text, std::string_view flags);

}  // namespace cad::geometry
