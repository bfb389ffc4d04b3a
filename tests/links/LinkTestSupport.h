#pragma once
// Waiting for a link's threads in tests: the main-thread queue is drained while waiting, so
// that what the threads post arrives as it would in the program.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RTControls.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"

namespace testsupport {

// Drains the main-thread queue until Done() or TimeoutMs; returns Done().
inline bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        zx::MainThreadQueue().Drain();
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The lines shown through the global message procedure while it lives.
class tMessageLines {
public:
    tMessageLines() : FOld(zx::SetMessageProc([this](const std::string& s) { Lines.push_back(s); })) {}
    ~tMessageLines() { zx::SetMessageProc(FOld); }
    bool Has(const std::string& Part) const {
        for (const auto& l : Lines)
            if (l.find(Part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;

private:
    zx::TMessageProcedure FOld;
};

// The lines sent to the main window's debug display while it lives.
class tDebugLines {
public:
    tDebugLines()
        : FOld(zx::SetRTSendMessage([this](uint32_t Msg, uintptr_t, intptr_t L) {
              if (Msg == zx::umDebugText) Lines.push_back(reinterpret_cast<const zx::tShortString<255>*>(L)->str());
          })) {}
    ~tDebugLines() { zx::SetRTSendMessage(FOld); }
    std::vector<std::string> Lines;

private:
    zx::TRTSendMessage FOld;
};

} // namespace testsupport
