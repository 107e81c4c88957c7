// Turns kernel exceptions into text for user-facing messages; the kernel algorithms' failure test.
#include "core/features/kernel_error.h"

#include <BRepAlgoAPI_Algo.hxx>
#include <Message_Report.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include "core/document/text_utils.h"

namespace cad::geometry {

std::string kernelText(const Standard_Failure& failure)
{
    const char* text = failure.GetMessageString();
    if (text != nullptr && *text != '\0') {
        return text::toValidUtf8(text);
    }
    const Handle(Standard_Type) type = failure.DynamicType();
    return type.IsNull() ? std::string("unknown error") : text::toValidUtf8(type->Name());
}

std::string kernelText(const std::exception& failure)
{
    const char* text = failure.what();
    if (text == nullptr || *text == '\0') {
        return "unknown error";
    }
    return text::toValidUtf8(text);
}

bool algorithmFailed(const BRepAlgoAPI_Algo& algorithm)
{
    if (!algorithm.IsDone()) return true;
    const Handle(Message_Report)& report = algorithm.GetReport();
    return !report.IsNull() && report->GetAlerts(Message_Fail).Extent() > 0;
}

}  // namespace cad::geometry
