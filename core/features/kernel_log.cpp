// The kernel's messages in the log: a messenger printer and a line buffer in place of std::cout's.
#include "core/features/kernel_log.h"

#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_PrinterOStream.hxx>
#include <TCollection_AsciiString.hxx>

#include <QLoggingCategory>
#include <QString>

// Debug lines only when debug logging is switched on.
Q_LOGGING_CATEGORY(kernelLog, "kestravacad.kernel", QtWarningMsg)

namespace cad::geometry {
namespace {

/// The longest line kept; the rest of a longer one is dropped.
constexpr std::size_t kLongestLine = 4096;

void logLine(const std::string& line, bool warning)
{
    if (warning) {
        qCWarning(kernelLog).noquote() << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
    } else {
        qCDebug(kernelLog).noquote() << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
    }
}

/// Collects what is written into lines and logs each one.
class LogLineBuffer : public std::streambuf {
protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof()) return 0;
        const char byte = static_cast<char>(c);
        xsputn(&byte, 1);
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        const std::lock_guard lock(mutex_);
        for (std::streamsize i = 0; i < count; ++i) {
            if (text[i] == '\n') {
                flushLine();
            } else if (line_.size() < kLongestLine) {
                line_ += text[i];
            }
        }
        return count;
    }

    int sync() override
    {
        const std::lock_guard lock(mutex_);
        if (!line_.empty()) flushLine();
        return 0;
    }

private:
    void flushLine()
    {
        logLine(line_, false);
        line_.clear();
    }

    std::mutex mutex_;
    std::string line_;
};

/// The messenger's printer: alarms and failures as log warnings, the rest as debug lines.
class LogPrinter : public Message_Printer {
protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override
    {
        logLine(text.ToCString(), gravity >= Message_Alarm);
    }
};

}  // namespace

void routeKernelMessagesToLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
        messenger->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        messenger->AddPrinter(new LogPrinter());
    });
}

void routeStandardOutputToLog()
{
    routeKernelMessagesToLog();
    static std::once_flag once;
    std::call_once(once, [] {
        // Never destroyed, and std::cout gets its own buffer back at exit: the standard library's
        // teardown flushes std::cout after this file's statics (and the log category) are gone.
        static std::streambuf* original = nullptr;
        static auto* buffer = new LogLineBuffer();
        std::cout.flush();
        original = std::cout.rdbuf(buffer);
        std::atexit([] { std::cout.rdbuf(original); });
    });
}

}  // namespace cad::geometry
