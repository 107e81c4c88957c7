// Readying the kernel's translators: their messages in the log.
#include "core/exchange/kernel_calls.h"

#include <mutex>

#include "core/features/kernel_log.h"

namespace cad {

void prepareKernelTranslators()
{
    static std::once_flag once;
    std::call_once(once, [] { geometry::routeKernelMessagesToLog(); });
}

std::string limitText(std::chrono::nanoseconds limit)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return "(more than " + std::to_string(seconds) + " s)";
}

}  // namespace cad
