// The one reader and writer of the kernel's B-rep text, for frozen shapes, the shapes of project
// files and the bodies of linked parts: texts from outside are checked before the kernel reads
// them, so that no text can make the read loop, recurse without end or allocate past its size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <TopoDS_Shape.hxx>

#include "core/document/result.h"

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

}  // namespace cad::geometry
