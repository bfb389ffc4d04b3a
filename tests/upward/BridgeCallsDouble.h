#pragma once
// A recording double of the command bridge (see tests/UpwardDoubles.h).
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "snapshots/BridgeCalls.h"
#include "tests/TestHex.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tBridgeCallsDouble : tBridgeCalls {
    tUpwardOverride<tBridgeCalls> Registered{this};
    bool Loaded = true, Enabled = true;
    // Every message as "record group index value text-bytes" or "osc record group index tags block".
    std::vector<std::string> Messages;

    bool BridgeLoaded() override { return Loaded; }
    bool BridgeEnabled() override { return Enabled; }
    void WriteCommandFromConsole(const tControlID& Record, int32_t Group, int32_t Index, int32_t Value,
                                 const std::string& Text) override {
        Messages.push_back(ToHex(Record.ToBytes()) + " | " + std::to_string(Group) + " " + std::to_string(Index) + " " +
                           std::to_string(Value) + " | " + ToHex(std::vector<uint8_t>(Text.begin(), Text.end())));
    }
    // The commands it holds enabled; none unless set.
    std::function<bool(const tControlID&, int32_t)> OnCommandEnabled;
    bool BridgeCommandEnabled(const tControlID& ID, int32_t Group) override {
        return Answer(OnCommandEnabled, false, ID, Group);
    }
    // "ctl record | group value | text-bytes" and " external" when so marked.
    void WriteControllerFromConsole(const tControlID& ID, int32_t Group, float Value, const std::string& Text,
                                    bool FromExternal) override {
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(Value));
        Messages.push_back("ctl " + ToHex(ID.ToBytes()) + " | " + std::to_string(Group) + " " + value + " | " +
                           ToHex(std::vector<uint8_t>(Text.begin(), Text.end())) + (FromExternal ? " external" : ""));
    }
    void WriteConsoleOSCCommand(const tControlID& Record, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Block) override {
        Messages.push_back("osc " + ToHex(Record.ToBytes()) + " | " + std::to_string(Group) + " " +
                           std::to_string(Index) + " " + TypeTags + " | " +
                           ToHex(std::vector<uint8_t>(Block.begin(), Block.end())));
    }
};

} // namespace testsupport
