// Qt's platform choice with a fallback: QT_QPA_PLATFORM may list several platforms, tried in
// order, so "offscreen" goes last; Qt's warnings during the attempt are held back and become
// the error when the fallback was taken, or are passed on when it was not.
#include "qt_start.h"

#include <QGuiApplication>
#include <QMessageLogger>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kit {
namespace {

constexpr std::string_view kFallback = "offscreen";

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// What Qt would try on its own: the Wayland platform in a Wayland session, else X11 (XWayland
// serves there too when the Wayland platform is missing).
std::string default_platforms() {
    if (env("XDG_SESSION_TYPE") == "wayland" && !env("WAYLAND_DISPLAY").empty())
        return "wayland;xcb";
    return "xcb";
}

bool lists(std::string_view platforms, std::string_view name) {
    while (!platforms.empty()) {
        const auto end = platforms.find(';');
        std::string_view entry = platforms.substr(0, end);
        entry = entry.substr(0, entry.find(':'));  // "xcb:arguments"
        if (entry == name) return true;
        if (end == std::string_view::npos) break;
        platforms.remove_prefix(end + 1);
    }
    return false;
}

struct Held {
    QtMsgType type;
    std::string category;
    std::string text;
};
std::vector<Held>* g_held = nullptr;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_held->push_back({type, context.category ? context.category : "", message.toStdString()});
}

void pass_on(const Held& m) {
    QMessageLogger logger(nullptr, 0, nullptr, m.category.c_str());
    switch (m.type) {
        case QtDebugMsg:
            logger.debug("%s", m.text.c_str());
            break;
        case QtInfoMsg:
            logger.info("%s", m.text.c_str());
            break;
        case QtWarningMsg:
            logger.warning("%s", m.text.c_str());
            break;
        default:
            logger.critical("%s", m.text.c_str());
            break;
    }
}

bool from_platform(const Held& m) {
    return m.category.rfind("qt.qpa", 0) == 0;
}

// The platform's own words, without the plugin loader's summary when there is more.
std::string reason(const std::vector<Held>& held, const std::string& platforms) {
    std::string out;
    for (bool plugin_lines : {false, true}) {
        for (const Held& m : held) {
            if (!from_platform(m) || (m.category == "qt.qpa.plugin") != plugin_lines) continue;
            if (!out.empty()) out += "; ";
            out += m.text;
        }
        if (!out.empty()) return out;
    }
    return "no platform of \"" + platforms + "\" could start";
}

}  // namespace

QtStart start_qt(int& argc, char** argv) {
    QtStart start;
    const std::string chosen = env("QT_QPA_PLATFORM");
    if (chosen.empty() && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty()) {
        start.display_error =
            "no display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        qputenv("QT_QPA_PLATFORM", QByteArray(kFallback.data(), qsizetype(kFallback.size())));
        start.app = std::make_unique<QGuiApplication>(argc, argv);
        qunsetenv("QT_QPA_PLATFORM");
        return start;
    }
    const std::string platforms = chosen.empty() ? default_platforms() : chosen;
    if (lists(platforms, kFallback)) {
        // Asked for by name (tests): nothing to fall back from.
        start.app = std::make_unique<QGuiApplication>(argc, argv);
        return start;
    }

    std::vector<Held> held;
    g_held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(hold);
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platforms + ";" + std::string(kFallback)));
    start.app = std::make_unique<QGuiApplication>(argc, argv);
    // Programs started later (the game, a new launcher) see the environment as it was.
    if (chosen.empty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(chosen));
    qInstallMessageHandler(previous);
    g_held = nullptr;

    const bool fell_back = QGuiApplication::platformName() ==
                           QLatin1String(kFallback.data(), qsizetype(kFallback.size()));
    if (fell_back) start.display_error = reason(held, platforms);
    for (const Held& m : held)
        if (!fell_back || !from_platform(m)) pass_on(m);
    return start;
}

}  // namespace kit
