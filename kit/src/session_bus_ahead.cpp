// The session bus connected on a thread of its own, for Qt's accessibility bridge to find.
#include "session_bus_ahead.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <system_error>

namespace kit {

std::jthread connect_session_bus_ahead() {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) return {};
    try {
        return std::jthread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        return {};  // no thread to be had: the bridge connects as it would have
    }
}

}  // namespace kit
