// Starts Qt's GUI application without letting an unreachable display abort the process: the
// offscreen platform is the last resort, and what the real platforms said on the way down is
// kept as the error that opening a window returns.
#pragma once

#include <memory>
#include <optional>
#include <string>

class QGuiApplication;

namespace kit {

struct QtStart {
    std::unique_ptr<QGuiApplication> app;
    // Set when no display could be reached: Qt runs offscreen, and no window can open.
    std::optional<std::string> display_error;
};

// argc and argv must outlive the application.
QtStart start_qt(int& argc, char** argv);

}  // namespace kit
