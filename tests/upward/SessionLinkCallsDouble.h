/*
 * Turns the commands the session cycle sends over its link into lines of text in a journal owned
 * by the test, so a test can compare a whole sequence of calls at once. Several doubles can share
 * one journal, and their lines then interleave in call order. The two questions, about a file
 * transfer and a local plugin rack, are answered from flags the test sets and leave no line.
 */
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
    // Held by reference, so the journal must outlive the double. Registered stands above it and is
    // therefore constructed before J is bound.
    tJournal& J;
    bool FileTransfer = false;
    bool OwnPluginRack = false;
    explicit tSessionLinkCallsDouble(tJournal& Journal) : J(Journal) {}
    // A bool converts to 1 or 0 here, so true gives "meter hold 1".
    void SetMeterHoldTime(bool n) override { J.push_back("meter hold " + std::to_string(n)); }
    bool NetFileTransferActive() override { return FileTransfer; }
    // The uint8_t arguments are promoted to int, so they appear as numbers and not as characters:
    // 1, 2, 3 gives "optocore 1 2 3".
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
    void OptocoreCheckDeviceConfig(int32_t n, int32_t s) override {
        J.push_back("optocore check rack " + std::to_string(n) + " slot " + std::to_string(s));
    }
    // Adding 0.5 before the cast cuts off the fraction rounds a level to the nearest whole
    // percent: 0.256f gives 26.1 and then "26%".
    void SetSurfaceLevels(uint8_t lcd, float led) override {
        J.push_back("surface levels " + std::to_string(lcd) + " " + std::to_string(static_cast<int>(led * 100 + 0.5f)) + "%");
    }
    void SetMeterStandard(uint8_t m) override { J.push_back("meter standard " + std::to_string(m)); }
    void RequestEffectResources() override { J.push_back("effect resources"); }
    bool LocalPluginRack() override { return OwnPluginRack; }
};

} // namespace testsupport
