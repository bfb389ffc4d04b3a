#pragma once
// A recording double of the command bridge (see tests/UpwardDoubles.h).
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
    void WriteConsoleOSCCommand(const tControlID& Record, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Block) override {
        Messages.push_back("osc " + ToHex(Record.ToBytes()) + " | " + std::to_string(Group) + " " +
                           std::to_string(Index) + " " + TypeTags + " | " +
                           ToHex(std::vector<uint8_t>(Block.begin(), Block.end())));
    }
};

} // namespace testsupport
