// The main-loop end of the foreground executor: a QObject that lives on the main thread, and
// the lock that lets other threads post to it only while it exists.
#pragma once

#include <QObject>
#include <functional>
#include <mutex>

#include "kit/executor.h"

namespace kit {

struct ForegroundExecutor::Dispatcher {
    std::mutex mutex;
    QObject* receiver = nullptr;
    // What timers measure their deadlines by (main thread only); the steady clock when unset.
    std::function<Instant()> clock;
};

}  // namespace kit
