// The application object's event guard.
#include "app/shell/application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include <Standard_Failure.hxx>

#include "app/shell/crash_reports.h"

namespace cad::app {
namespace {

std::string demangled(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string receiverName(const QObject* receiver)
{
    return receiver != nullptr ? std::string(receiver->metaObject()->className()) : std::string("?");
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const int eventType = event != nullptr ? static_cast<int>(event->type()) : -1;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportEscapedException(demangled(typeid(error)), error.what(), receiverName(receiver), eventType);
    } catch (const Standard_Failure& failure) {
        const char* message = failure.GetMessageString();
        reportEscapedException(failure.DynamicType()->Name(), message != nullptr ? message : "",
                               receiverName(receiver), eventType);
    }
    return false;
}

}  // namespace cad::app
