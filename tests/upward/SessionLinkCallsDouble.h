#pragma once
// A recording double of the session cycle's link calls (see tests/UpwardDoubles.h): each call goes
// into the journal the test gives, in the order it came.
#include <cstdint>
#include <string>
#include <vector>

#include "session/SessionLinkCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// Shared by the doubles of one test, in call order.
using tJournal = std::vector<std::string>;

struct tSessionLinkCallsDouble : zx::tSessionLinkCalls {
    tUpwardOverride<zx::tSessionLinkCalls> Registered{this};
    tJournal& J;
    bool FileTransfer = false;
    explicit tSessionLinkCallsDouble(tJournal& Journal) : J(Journal) {}
    void SetMeterHoldTime(bool n) override { J.push_back("meter hold " + std::to_string(n)); }
    bool NetFileTransferActive() override { return FileTransfer; }
    void SendApplicationRunning(uint8_t l, uint8_t d, uint8_t s) override {
        J.push_back("optocore " + std::to_string(l) + " " + std::to_string(d) + " " + std::to_string(s));
    }
    void OptocoreCheckDevices() override { J.push_back("optocore check"); }
    void ClearSurfaces() override { J.push_back("clear surfaces"); }
    void StopMetering() override { J.push_back("stop metering"); }
    void StartMetering() override { J.push_back("start metering"); }
    void ClearEngine() override { J.push_back("clear engine"); }
    void LocalIOResetHold(int32_t h) override { J.push_back("local I/O hold " + std::to_string(h)); }
    void ResyncEngine() override { J.push_back("resync engine"); }
    void SetLocalIOSampleRate(int32_t k) override { J.push_back("local I/O rate " + std::to_string(k)); }
    void SendCommandToBridge(int32_t c, int32_t v) override {
        J.push_back("bridge " + std::to_string(c) + "/" + std::to_string(v));
    }
    void StartRackTallies() override { J.push_back("rack tallies"); }
};

} // namespace testsupport
