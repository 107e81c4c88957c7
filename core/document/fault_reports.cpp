// The process's reporter of caught faults.
#include "core/document/fault_reports.h"

#include <memory>
#include <mutex>

namespace cad {
namespace {

std::mutex gReporterMutex;
std::shared_ptr<const FaultReporter> gReporter;

}  // namespace

void setFaultReporter(FaultReporter reporter)
{
    std::shared_ptr<const FaultReporter> installed;
    if (reporter) {
        installed = std::make_shared<const FaultReporter>(std::move(reporter));
    }
    const std::lock_guard lock(gReporterMutex);
    gReporter = std::move(installed);
}

void reportFault(std::string_view place, std::string_view message)
{
    std::shared_ptr<const FaultReporter> reporter;
    {
        const std::lock_guard lock(gReporterMutex);
        reporter = gReporter;
    }
    if (reporter == nullptr) {
        return;
    }
    try {
        (*reporter)(place, message);
    } catch (...) {
        // A report that cannot be written is not a reason to fail what was being saved from a fault.
    }
}

}  // namespace cad
