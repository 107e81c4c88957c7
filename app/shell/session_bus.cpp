// Naming the session bus "disabled:" when it could not be reached.
#include "app/shell/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include <QByteArray>
#include <QtGlobal>

namespace cad::app {
namespace {

bool isSocket(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

/// Whether an executable "dbus-launch" is in libdbus's own folder or on the PATH.
bool launcherInstalled()
{
    if (::access("/usr/bin/dbus-launch", X_OK) == 0) return true;
    const QByteArray path = qgetenv("PATH");
    std::string_view rest(path.constData(), static_cast<std::size_t>(path.size()));
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && ::access((std::string(folder) + "/dbus-launch").c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return false;
}

}  // namespace

void skipUnreachableSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isSocket(runtime.toStdString() + "/bus")) return;
    if (launcherInstalled()) return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace cad::app
