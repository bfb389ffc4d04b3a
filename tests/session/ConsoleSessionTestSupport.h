#pragma once
// The running console's session cycle under test: the doubles of the links, forms and outside
// integrations it calls, the engine, and the console commands it runs, all recorded in one
// journal in the order they came.
#include <climits>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/EngineServices.h"
#include "tests/UpwardDoubles.h"
#include "tests/upward/SessionExternalCallsDouble.h"
#include "tests/upward/SessionFormCallsDouble.h"
#include "tests/upward/SessionLinkCallsDouble.h"

namespace testsupport {

// The engine's messages of the session cycle (type 22), or all of them.
struct tEngineJournal : zx::tEngineServices {
    tUpwardOverride<zx::tEngineServices> Registered{this};
    tJournal& J;
    bool All = false;
    explicit tEngineJournal(tJournal& Journal) : J(Journal) {}
    void SendMessage(const zx::tEngineHeader& H, uint32_t V) override {
        if (All || H.IDlo() == 22) J.push_back("engine " + std::to_string(H.IDlo()) + " " + std::to_string(V));
    }
    void SendMessage8(const zx::tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    void SendData(const zx::tEngineHeader&, std::span<const uint8_t>) override {}
    void AddMeter(zx::tController&) override {}
    void RemoveMeter(zx::tController&) override {}
    void NetSendNullPoint(zx::tRTControl&) override {}
    void NetSendRTControlValue(zx::tRTControl&, uint8_t) override {}
};

// The console commands the cycle runs, created in the command list to record their values.
inline void RecordCommands(tJournal& J, std::initializer_list<std::pair<uint16_t, uint16_t>> Commands) {
    zx::EnsureCommandList();
    for (const auto& [id, sub] : Commands)
        zx::CommandList().CreateHiddenItem(id, sub, "recorded", 0,
                                           [&J, id = id, sub = sub](zx::tCommandList*, uint16_t, int32_t, int32_t v, bool) {
                                               J.push_back("command " + std::to_string(id) + "/" +
                                                           std::to_string(sub) + " " + std::to_string(v));
                                           },
                                           INT_MIN, INT_MAX);
}

} // namespace testsupport
