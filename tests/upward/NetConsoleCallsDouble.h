#pragma once
// A recording double of the console network commands' calls (see tests/UpwardDoubles.h).
#include <string>
#include <vector>

#include "links/NetConsoleCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tNetConsoleCallsDouble : zx::tNetConsoleCalls {
    zx::tUpwardOverride<zx::tNetConsoleCalls> Registered{this};
    // One line per call: "triggers 1", "leave", "reset selection", "remote AB 1 <source>",
    // "remote 660/2 1 3".
    std::vector<std::string> Calls;

    void FireAudioMasterTriggers(int32_t Index) override { Calls.push_back("triggers " + std::to_string(Index)); }
    void SurfacesLeaveEngine() override { Calls.push_back("leave"); }
    void ResetSurfaceSelection() override { Calls.push_back("reset selection"); }
    void ReportRemoteAB(bool Primary, const std::string& Source) override {
        Calls.push_back("remote AB " + std::to_string(Primary) + " " + Source);
    }
    void SendRemoteCommand(uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value) override {
        Calls.push_back("remote " + std::to_string(ID) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                        std::to_string(Value));
    }
};

} // namespace testsupport
