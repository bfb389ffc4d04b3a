#pragma once
// The embedded board's vendor interface as the console uses it: whether the board library is
// present, and its output-line writer. Nothing binds the library on this platform, so the flag
// stays false and every caller takes its "library missing" path unless a binding sets both.
#include <cstdint>
#include <functional>

namespace zx {

struct tBoardInterface {
    bool CGOSInstalled = false;
    // (0, all bits set) switches the output lines on, (0, 0) off again.
    std::function<void(int32_t, int32_t)> CGOSOutput;
};
tBoardInterface& BoardInterface();

} // namespace zx
