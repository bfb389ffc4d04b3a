#pragma once
// Recording doubles of the snapshot commands' calls into the bridge, the engine and the
// surfaces' master section: one text per call.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotEngineCalls.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "tests/TestHex.h"

namespace testsupport {

// "sub index value text" per report; "osc sub tags hex" per answer. Active unless told.
struct tSnapshotBridgeDouble : zx::tBridgeCalls {
    zx::tUpwardOverride<zx::tBridgeCalls> Registered{this};
    bool Active = true;
    std::vector<std::string> Reports;
    bool BridgeLoaded() override { return Active; }
    bool BridgeEnabled() override { return Active; }
    void WriteCommandFromConsole(const zx::tControlID& Record, int32_t Group, int32_t Index, int32_t Value,
                                 const std::string& Text) override {
        std::string r = std::to_string(Record.IDlo()) + " " + std::to_string(Index) + " " + std::to_string(Value);
        if (!Text.empty()) r += " " + Text;
        if (Record.IDhi() != 1800 || Group != 1800) r += " (not 1800)";
        Reports.push_back(r);
    }
    void WriteConsoleOSCCommand(const zx::tControlID& Record, int32_t /*Group*/, int32_t /*Index*/,
                                const std::string& TypeTags, std::span<const uint8_t> Arguments) override {
        Reports.push_back("osc " + std::to_string(Record.IDlo()) + " " + TypeTags + " " +
                          ::ToHex(std::vector<uint8_t>(Arguments.begin(), Arguments.end())));
    }
};

struct tSnapshotEngineDouble : zx::tSnapshotEngineCalls {
    zx::tUpwardOverride<zx::tSnapshotEngineCalls> Registered{this};
    std::vector<int> Modes;
    void SetRecallMode(uint8_t Mode) override { Modes.push_back(Mode); }
};

// The lamps as they were last set, and each LCD's lines ("" cleared).
struct tSnapshotSurfaceDouble : zx::tSnapshotSurfaceCalls {
    zx::tUpwardOverride<zx::tSnapshotSurfaceCalls> Registered{this};
    std::array<int, 7> Leds{-1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, 2> LCDs;
    void SetSnapshotLed(zx::tSnapshotLed Led, bool On) override { Leds[static_cast<size_t>(Led)] = On ? 1 : 0; }
    void ShowSnapshotLCD(zx::tSnapshotLCD LCD, const std::array<std::string, 3>& Lines) override {
        LCDs[static_cast<size_t>(LCD)] = Lines[0] + "|" + Lines[1] + "|" + Lines[2];
    }
    void ClearSnapshotLCD(zx::tSnapshotLCD LCD) override { LCDs[static_cast<size_t>(LCD)].clear(); }
    // The switches' assignment: auto-update, previous-and-next (-1 not yet assigned).
    int AutoUpdateAssigned = -1, PrevNextAssigned = -1;
    std::array<bool, 6> OtherActive{};
    void AssignSnapshotSwitches(bool AutoUpdate, bool PrevNext) override {
        AutoUpdateAssigned = AutoUpdate ? 1 : 0;
        PrevNextAssigned = PrevNext ? 1 : 0;
    }
    bool SnapshotSwitchOtherActive(zx::tSnapshotLed Led) override { return OtherActive[static_cast<size_t>(Led)]; }
};

} // namespace testsupport
