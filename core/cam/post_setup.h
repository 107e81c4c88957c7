// Posting a setup: its operations in document order written as one program through the setup's
// post, failed operations turned into notes. The document never changes.
#pragma once

#include "core/base/result.h"
#include "core/cam/gcode_writer.h"

namespace cad {

class CamSetup;
class Document;

/// The setup's program and notes; its rapids are checked against the setup's stock as the
/// program's cuts leave it and against its bodies (a rapid through either is a serious note).
/// Fails with "<setup>: <its error>", "No post named '<id>'.", "<setup> has no operations.",
/// "<operation>: <its error>" when every operation failed, "'work_offset' must be one of G54, G55,
/// G56, G57, G58, G59.", "The part couldn't be meshed to check the program's rapids." or the
/// writer's own errors.
Result<cam::PostResult> postSetup(const Document& document, const CamSetup& setup);

}  // namespace cad
