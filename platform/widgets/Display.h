#pragma once
// Where a program's windows appear: the desktop session it was started from, or a window-system
// platform asked for by name. Without either, the window layer would draw off screen where
// nobody sees it, so a program refuses to start instead of seeming to hang.
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

// What a program start finds.
struct tDisplayRequest {
    std::string Display;          // DISPLAY
    std::string WaylandDisplay;   // WAYLAND_DISPLAY
    std::string Platform;         // QT_QPA_PLATFORM, or the platform named on the command line
};

enum class tDisplayChoice : uint8_t {
    Desktop,         // the desktop session named by DISPLAY or WAYLAND_DISPLAY
    AskedPlatform,   // the platform asked for by name (offscreen runs without a screen)
    NoDisplay,       // neither: the program must not start
};

tDisplayChoice ChooseDisplay(const tDisplayRequest& Request);

// Takes "-platform name" (or "--platform name") out of the arguments; returns the name, ""
// when none is given.
std::string TakePlatformArgument(std::vector<std::string>& Arguments);

// What a program started without a display prints before it ends.
extern const char* const NoDisplayMessage;
// The exit status of a program that found no display.
inline constexpr int NoDisplayExitStatus = 1;

// For a program's main: takes the platform argument out of Arguments, makes the platform asked
// for the window layer's, and chooses. On NoDisplay it writes NoDisplayMessage to the
// standard error and returns false: the program must end with NoDisplayExitStatus.
bool PrepareDisplay(std::vector<std::string>& Arguments);

} // namespace zx
