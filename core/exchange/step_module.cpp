// Loading the STEP module: from the core library's own folder only, once per process, and never
// unloaded (the kernel keeps its translators' static data for the life of the process).
#include "core/exchange/step_module.h"

#include <dlfcn.h>

#include "core/base/text_utils.h"

namespace cad {
namespace {

Error notLoaded(const std::string& reason)
{
    return Error{"The STEP translator couldn't be loaded (" + text::excerpt(reason) + ")."};
}

/// The folder of the library this function is in: the module's path never comes from the
/// environment or from a search.
std::filesystem::path coreFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&coreFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

}  // namespace

Result<const StepTranslator*> openStepTranslator(const std::filesystem::path& module)
{
    // A name with a slash in it is opened as it is, never looked up along the library path.
    const std::filesystem::path named =
        module.has_parent_path() ? module : std::filesystem::path(".") / module;
    void* handle = dlopen(named.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        return notLoaded(reason != nullptr ? reason : named.string());
    }
    using Entry = const StepTranslator* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, kStepModuleEntry));
    const StepTranslator* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr || table->version != kStepTranslatorVersion || table->read == nullptr ||
        table->write == nullptr) {
        dlclose(handle);
        return notLoaded(named.string() + " is not this build's STEP module");
    }
    return table;
}

const Result<const StepTranslator*>& stepTranslator()
{
    static const Result<const StepTranslator*> loaded = []() -> Result<const StepTranslator*> {
        const std::filesystem::path folder = coreFolder();
        if (folder.empty()) return notLoaded("the core library's folder is unknown");
        return openStepTranslator(folder / kStepModuleFile);
    }();
    return loaded;
}

}  // namespace cad
