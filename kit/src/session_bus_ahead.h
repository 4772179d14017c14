// Connecting to the session bus ahead of Qt's accessibility bridge.
#pragma once

#include <thread>

namespace kit {

// Qt's accessibility bridge connects to the session bus in the event loop's first pass and holds
// the loop until the bus answers, or until one has been started for the session. Connecting on a
// thread of its own while the start-up runs lets that wait overlap it: Qt keeps one connection to
// the bus per process, so the bridge finds it made. Nothing is started where the platform has no
// such bridge (offscreen, minimal). The thread is joined when the handle goes.
std::jthread connect_session_bus_ahead();

}  // namespace kit
