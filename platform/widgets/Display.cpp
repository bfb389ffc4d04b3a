/*
 * Decides at program start whether there is a display to show windows on. PrepareDisplay gathers
 * the environment and the platform argument, lets ChooseDisplay judge them, and prints the message
 * when nothing was found. It must run before the window layer starts, which reads the platform
 * from the environment.
 */
#include "platform/widgets/Display.h"

#include <cstdio>
#include <cstdlib>

namespace zx {

namespace {

std::string Environment(const char* Name) {
    const char* value = std::getenv(Name);
    return value ? std::string(value) : std::string();
}

} // namespace

const char* const NoDisplayMessage =
    "ZXconvert: no display to show its window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
    "Start it from a desktop session, or run it without a screen by asking for the offscreen "
    "platform: QT_QPA_PLATFORM=offscreen or -platform offscreen.";

tDisplayChoice ChooseDisplay(const tDisplayRequest& Request) {
    // A platform asked for by name wins over a desktop session. Empty strings count as not set.
    if (!Request.Platform.empty()) return tDisplayChoice::AskedPlatform;
    if (!Request.Display.empty() || !Request.WaylandDisplay.empty()) return tDisplayChoice::Desktop;
    return tDisplayChoice::NoDisplay;
}

std::string TakePlatformArgument(std::vector<std::string>& Arguments) {
    std::string platform;
    // The index moves on only when nothing was erased. Of several platforms the last one wins, and
    // a final "-platform" without a value stays in the list.
    for (size_t i = 0; i < Arguments.size();) {
        if ((Arguments[i] == "-platform" || Arguments[i] == "--platform") && i + 1 < Arguments.size()) {
            platform = Arguments[i + 1];
            Arguments.erase(Arguments.begin() + std::ptrdiff_t(i), Arguments.begin() + std::ptrdiff_t(i + 2));
        } else {
            ++i;
        }
    }
    return platform;
}

bool PrepareDisplay(std::vector<std::string>& Arguments) {
    tDisplayRequest request{Environment("DISPLAY"), Environment("WAYLAND_DISPLAY"), Environment("QT_QPA_PLATFORM")};
    // The window layer starts its application without the command line: the platform named
    // there reaches it through the environment.
    if (std::string asked = TakePlatformArgument(Arguments); !asked.empty()) {
        setenv("QT_QPA_PLATFORM", asked.c_str(), 1);
        request.Platform = asked;
    }
    if (ChooseDisplay(request) != tDisplayChoice::NoDisplay) return true;
    std::fprintf(stderr, "%s\n", NoDisplayMessage);
    std::fflush(stderr);
    return false;
}

} // namespace zx
