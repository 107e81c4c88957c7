// The D-Bus session bus the process would try at start, for Qt's accessibility bridge.
#pragma once

namespace cad::app {

/// When no session bus is named (DBUS_SESSION_BUS_ADDRESS unset or empty), none listens at
/// "$XDG_RUNTIME_DIR/bus" and no "dbus-launch" is installed to start one, names the session bus
/// "disabled:": the bus could not be reached anyway, and D-Bus would otherwise fork the whole
/// process to run the missing launcher. Call it before the application object exists.
void skipUnreachableSessionBus();

}  // namespace cad::app
