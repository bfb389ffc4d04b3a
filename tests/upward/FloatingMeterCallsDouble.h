#pragma once
// A recording double of the floating meter windows (see tests/UpwardDoubles.h): every call is
// written to Calls as "Name(channel ID[, x, y])".
#include <string>
#include <vector>

#include "surfaces/FloatingMeterCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tFloatingMeterCallsDouble : zx::tFloatingMeterCalls {
    zx::tUpwardOverride<zx::tFloatingMeterCalls> Registered{this};
    std::vector<std::string> Calls;
    void OpenFloatingMeter(zx::tChannel& C) override { Calls.push_back("Open(" + std::to_string(C.DataRec.ID) + ")"); }
    void CloseFloatingMeter(zx::tChannel& C) override { Calls.push_back("Close(" + std::to_string(C.DataRec.ID) + ")"); }
    void MoveFloatingMeter(zx::tChannel& C, zx::tMeterPosition P) override {
        Calls.push_back("Move(" + std::to_string(C.DataRec.ID) + "," + std::to_string(P.x) + "," + std::to_string(P.y) +
                        ")");
    }
    void CloseFloatingMeters() override { Calls.push_back("CloseAll()"); }
};

} // namespace testsupport
