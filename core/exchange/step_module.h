// The STEP translator lives in a module of its own (libkcad_step.so beside the core library), loaded
// the first time a STEP file is read or written: programs start without the kernel's data-exchange
// libraries, which cost a good part of a start-up to load.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/exchange/exchange_body.h"
#include "core/features/deadline.h"

namespace cad {

/// The file name of the STEP module; it is looked for only in the core library's own folder.
inline constexpr const char* kStepModuleFile = "libkcad_step.so";
/// The C name of the module's one entry point, which answers its `StepTranslator`.
inline constexpr const char* kStepModuleEntry = "kcad_step_translator";
/// Changes whenever `StepTranslator` changes, so that a module of another build is refused.
inline constexpr int kStepTranslatorVersion = 1;

/// What the STEP module does; the checks before and after the kernel's work stay in the core
/// (see step_exchange.h for the messages).
struct StepTranslator {
    /// kStepTranslatorVersion of the build the module belongs to.
    int version = 0;
    /// Writes the bodies (at least one) as one STEP file at `path` (UTF-8), under the time limit.
    Result<bool> (*write)(const std::vector<ExchangeBody>& bodies, const std::string& path,
                          std::chrono::nanoseconds limit) = nullptr;
    /// The bodies of the STEP text `bytes` read from `path` (UTF-8), not yet named after the file;
    /// the kernel's reader and transfer poll `deadline`, whose time limit is `limit`. `bytes` is
    /// emptied once the kernel holds the model.
    Result<std::vector<ExchangeBody>> (*read)(const std::string& path, std::string& bytes,
                                              const Handle(geometry::Deadline) & deadline,
                                              std::chrono::nanoseconds limit) = nullptr;
};

/// The STEP module beside the core library, loaded on the first call (later calls answer the same);
/// or why it couldn't be loaded: "The STEP translator couldn't be loaded (<reason>).".
const Result<const StepTranslator*>& stepTranslator();

/// Loads the STEP module at `module` and answers its table; used by stepTranslator, and by tests
/// with a module that is missing or not a STEP module.
Result<const StepTranslator*> openStepTranslator(const std::filesystem::path& module);

}  // namespace cad
