// Keeping the kernel's translator messages off standard output.
#include "core/exchange/kernel_calls.h"

#include <iostream>
#include <mutex>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

namespace cad {

void keepKernelMessagesOffStandardOutput()
{
    static std::once_flag once;
    std::call_once(once, [] {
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
    });
}

std::string limitText(std::chrono::nanoseconds limit)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return "(more than " + std::to_string(seconds) + " s)";
}

}  // namespace cad
