// The STEP module's work through the kernel's XCAF document layer: its one-time set-up, and the
// writer and reader behind the module's table (step_module.h). Programs reach it through
// writeStepFile and readStepFile; only tests and benchmarks that link the module call it directly.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/exchange/exchange_body.h"
#include "core/features/deadline.h"

namespace cad {

/// Readies the kernel's translators (prepareKernelTranslators) and the STEP translator's one-time
/// set-up, once per process. In builds with LeakSanitizer that set-up runs with leak detection
/// off: the kernel keeps those allocations for the life of the process where the detector cannot
/// see them.
void prepareStepTranslators();

/// Writes the bodies with a shape as the top-level parts of one STEP file at `path`, as
/// writeStepFile describes (the bodies are not empty).
Result<bool> writeStepBodies(const std::vector<ExchangeBody>& bodies, const std::string& path,
                             std::chrono::nanoseconds limit);

/// The bodies of the STEP text `bytes` of the file at `path`, as readStepFile describes, before
/// the file's stem names the unnamed ones and before the test for no bodies at all.
Result<std::vector<ExchangeBody>> readStepBodies(const std::string& path, std::string& bytes,
                                                 const Handle(geometry::Deadline) & deadline,
                                                 std::chrono::nanoseconds limit);

}  // namespace cad
