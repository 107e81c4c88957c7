// Readying the kernel's translators: their messages in the log, their one-time set-up.
#include "core/exchange/kernel_calls.h"

#include <mutex>

#include <STEPCAFControl_Controller.hxx>
#include <XCAFApp_Application.hxx>

#include "core/features/kernel_log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#include <sanitizer/lsan_interface.h>
#endif

namespace cad {
namespace {

void setUpTranslators()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler kernelKeepsThese;
#endif
    STEPCAFControl_Controller::Init();
    XCAFApp_Application::GetApplication();
#if defined(__SANITIZE_ADDRESS__)
    // The STEP writer makes its default placement on its first transfer.
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), STEPControl_AsIs);
#endif
}

}  // namespace

void prepareKernelTranslators()
{
    static std::once_flag once;
    std::call_once(once, [] {
        geometry::routeKernelMessagesToLog();
        setUpTranslators();
    });
}

std::string limitText(std::chrono::nanoseconds limit)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return "(more than " + std::to_string(seconds) + " s)";
}

}  // namespace cad
