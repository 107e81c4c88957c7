// Readying the kernel's translators: their messages off standard output, their one-time set-up.
#include "core/exchange/kernel_calls.h"

#include <iostream>
#include <mutex>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <XCAFApp_Application.hxx>

#if defined(__SANITIZE_ADDRESS__)
#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#include <sanitizer/lsan_interface.h>
#endif

namespace cad {
namespace {

void routeMessagesToStandardError()
{
    const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
    Message_SequenceOfPrinters& printers = messenger->ChangePrinters();
    bool removed = false;
    for (int i = printers.Length(); i >= 1; --i) {
        const Handle(Message_PrinterOStream) stream = Handle(Message_PrinterOStream)::DownCast(printers(i));
        if (!stream.IsNull() && &stream->GetStream() == &std::cout) {
            printers.Remove(i);
            removed = true;
        }
    }
    if (removed) {
        Handle(Message_PrinterOStream) errors = new Message_PrinterOStream("cerr", Standard_False, Message_Alarm);
        errors->SetToColorize(Standard_False);
        messenger->AddPrinter(errors);
    }
}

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
        routeMessagesToStandardError();
        setUpTranslators();
    });
}

std::string limitText(std::chrono::nanoseconds limit)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return "(more than " + std::to_string(seconds) + " s)";
}

}  // namespace cad
