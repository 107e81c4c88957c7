// The G-code writer: the computed outputs of a setup's operations written as one program for one
// machine through one post, with notes on everything the machine or the post cannot do.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/cam/cam_outputs.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"

namespace cad::cam {

struct MaterialModel;

/// One remark on a posted program.
struct PostNote {
    std::int32_t level = 0;  ///< 0 serious ("Error"), 1 minor ("Warning")
    std::string where;       ///< the operation's name, or empty for the whole program
    std::string text;

    bool operator==(const PostNote&) const = default;
};

/// A posted program and its notes.
struct PostResult {
    std::string code;  ///< the whole program, lines ended by a line feed
    std::vector<PostNote> notes;

    /// True when no note is serious (level 0).
    bool isClean() const;
};

/// What posting hands the writer.
struct PostOptions {
    std::string programName = "program";
    /// The work offset word: one of G54 to G59.
    std::string workOffset = "G54";
    /// The stock box relative to the work zero, mm: lower x, y, z, upper x, y, z. When given,
    /// rapids through it are noted.
    std::optional<std::array<double, 6>> stockBox;
    /// Index (from 0) of the spindle range the machine starts in; -1 when not said.
    std::int32_t startRange = -1;
    /// The stock and the part. When given, rapids (those of drilling cycles and the first moves
    /// after a tool change among them) are tested against the stock as the program's cuts leave
    /// it and against the part, instead of against the stock box.
    std::shared_ptr<const MaterialModel> material;
};

/// The work offsets a program may select.
inline constexpr std::array<const char*, 6> kWorkOffsets = {"G54", "G55", "G56", "G57", "G58", "G59"};

/// Writes the outputs in order as one program. Fails with "There's nothing to post: no
/// operations have toolpaths.", "<machine> is a lathe; lathe posts aren't available yet." or
/// "'work_offset' must be one of G54, G55, G56, G57, G58, G59.".
Result<PostResult> writeProgram(const std::vector<OperationOutput>& outputs, const Machine& machine,
                                const Post& post, const PostOptions& options);

}  // namespace cad::cam
