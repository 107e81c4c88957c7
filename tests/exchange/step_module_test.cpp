// Loading the STEP module: the one beside the core library, and clear refusals of a module that is
// missing, not a STEP module, or named without a folder.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/exchange/step_module.h"

namespace cad {
namespace {

/// The file of the loaded object that holds `address`.
std::filesystem::path objectHolding(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::canonical(info.dli_fname);
}

TEST(StepModule, TheModuleBesideTheCoreLibraryIsLoaded)
{
    const Result<const StepTranslator*>& loaded = stepTranslator();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ((*loaded)->version, kStepTranslatorVersion);
    EXPECT_EQ(&stepTranslator(), &loaded);  // loaded once, answered again

    const std::filesystem::path core = objectHolding(reinterpret_cast<const void*>(&openStepTranslator));
    const std::filesystem::path module = objectHolding(reinterpret_cast<const void*>((*loaded)->read));
    EXPECT_EQ(module.filename(), kStepModuleFile);
    EXPECT_EQ(module.parent_path(), core.parent_path());
}

TEST(StepModule, RefusalsAreMessages)
{
    const std::string lead = "The STEP translator couldn't be loaded (";
    struct Case {
        const char* what;
        std::filesystem::path module;
        std::string mentions;
    };
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "no-such-folder" / kStepModuleFile;
    // The C library's maths library is loadable from anywhere but has no STEP entry; by its bare
    // name it must not be searched for along the library path at all.
    const std::filesystem::path maths =
        objectHolding(reinterpret_cast<const void*>(static_cast<double (*)(double)>(&::cos)));
    const Case cases[] = {
        {"missing", missing, missing.string()},
        {"not a STEP module", maths, maths.string() + " is not this build's STEP module"},
        {"a bare name", maths.filename(), "./" + maths.filename().string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<const StepTranslator*> refused = openStepTranslator(c.module);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().rfind(lead, 0), 0u) << refused.error();
        EXPECT_NE(refused.error().find(c.mentions), std::string::npos) << refused.error();
        EXPECT_EQ(refused.error().substr(refused.error().size() - 2), ").");
    }
}

}  // namespace
}  // namespace cad
