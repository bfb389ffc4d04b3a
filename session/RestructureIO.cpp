/*
 * Carries routes, racks and I/O groups through a console rebuild, steered by the clear set and by
 * whether the sample rate crosses 96 kHz. The unrouting steps work on the console that is still
 * running; PrepareNewIO then settles the rack table, and CreateMissingRackGroups reads that table
 * to fill gaps in the new console. NarrowIORecall and WidenIORecall bracket the recall of the
 * captured snapshot. The steps share the global rack table, the current console and the clear set,
 * so they depend on their order.
 */
#include "session/RestructureIO.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "session/SessionExternalCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

constexpr float HighRate = 96000.0f;
// The plug-in rack and transform.engine elements of the clear set.
constexpr size_t PluginRackBit = csWaves;
constexpr size_t FourierBit = csFourier;

// The I/O channel types: internal, local and rack sockets.
bool IsIOType(uint8_t acType) { return acType >= ctInternalSocketInputs && acType <= 126; }

// Stage racks whose 96 kHz output cards drop their routes.
bool StageRackKind(uint8_t Kind) { return Kind == 2 || (Kind >= 4 && Kind <= 7) || Kind == 11; }

// Channel types whose cleared channels take nothing of the captured snapshot: their module
// recall scope is none while it is recalled.
bool StartsAfresh(uint8_t acType) {
    switch (acType) {
        case ctInputs: case ctAuxOutputs: case ctGroupOutputs: case ctControlGroups: case ctFX:
        case ctMatrixInputs: case ctMatrixOutputs: case ctGraphicEQs: case ctCargoRack: return true;
        default: return false;
    }
}

// The first rack 1..49 on the port code; null when none.
tRackRec* RackOnPortCode(tRackTable& Table, uint8_t Code) {
    // Record 0 is skipped, and of two racks on one code the lower number wins. Code 0 would match
    // a rack without a port, so callers ask only for codes 1 to 8.
    for (int32_t r = 1; r < RackCount; ++r)
        if (Table.Racks[size_t(r)].PortCode == Code) return &Table.Racks[size_t(r)];
    return nullptr;
}

void LosePort(tRackRec* R) {
    if (R) R->PortCode = 0;
}

// An odd MADI port at 96 kHz carries the rack alone with the port after it.
void TakePair(tRackRec& R) {
    if (R.Kind == 1) R.Kind = 2;
    R.State |= rsDualPort;
}

// Records that are not in use, or whose links are cleared on load, are neither linked nor
// present.
void ClearLinkFlags(tRackTable& Table) {
    for (tRackRec& r : Table.Racks)
        if (r.Kind == 0 || r.PortCode == 0 || r.ConnectMode == 1) r.State &= static_cast<uint8_t>(~(rsLinked | rsPresent));
}

} // namespace

// 48000 to 96000 passes; 96000 to 96000 does not, as the start must lie below the limit. Swapping
// the arguments detects the way down.
bool RateGoesTo96kHz(float From, float To) { return From < HighRate && To >= HighRate; }

void UnrouteClearedPluginRack(const tSessionStructure& S) {
    if (S.ClearSettings.test(PluginRackBit) && SessionExternalCalls().PluginRackActive())
        SessionExternalCalls().UnrouteWavesRack();
}

void UnrouteHighRateOutputCards(float FromRate, float ToRate) {
    tConsole* console = Console();
    if (!console || !RateGoesTo96kHz(FromRate, ToRate)) return;
    std::vector<uint16_t> sockets;
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& rack = Rack(r);
        const uint8_t port = OutputPortOfRack(r);
        if (rack.PortCode == 0 || !StageRackKind(rack.Kind) || !IsIOType(port)) continue;
        for (int32_t card = 0; card < RackCardSlots; ++card) {
            const uint8_t type = rack.OutputCards[size_t(card)].CardType;
            if (type != 6 && type != 8) continue;
            // A socket ID holds the port type in its high byte and the socket in its low byte,
            // eight to a card: card 2 gives low bytes 16 to 23.
            for (int32_t i = 0; i < 8; ++i) sockets.push_back(static_cast<uint16_t>(port * 256 + card * 8 + i));
        }
    }
    if (!sockets.empty()) UnrouteAllUsingAny(*console, sockets, {});
}

void ClearRestructuredSources(const tSessionStructure& S) {
    if (S.ClearSettings.test(csSources)) RestructureIOCalls().ClearMonitorSources();
}

void ClearExternalSnapshots(const tSessionStructure& S) {
    // A plug-in rack starting a session of its own loses its snapshots with it.
    if (SessionExternalCalls().PluginRackActive() && !S.ClearSettings.test(PluginRackBit)) {
        // The pointers come from the live snapshot list, so this has to run while the snapshots
        // are still in it.
        std::vector<tConsoleSnapshot*> all;
        for (tConsoleSnapshot* s : SnapshotList()) all.push_back(s);
        SessionExternalCalls().Waves_DeleteSnapshots(all);
    }
    RestructureIOCalls().ClearTransformEngineCues();
}

void PrepareNewIO(const tSessionStructure& S, float FromRate) {
    const std::bitset<256>& clear = S.ClearSettings;
    if (S.DefaultRackChoice) Globals().OptocoreVersion = 221;

    tSessionExternalCalls& external = SessionExternalCalls();
    if (clear.test(PluginRackBit) && external.PluginRackActive()) external.Waves_NewSession();
    if (external.FourierPresent()) {
        external.FourierNewSession(clear.test(FourierBit));
        // Only when the console's snapshots go but the transform.engine's session stays is it told
        // the sync state and resynchronised; either auto-update flag is enough to turn sync on.
        if (clear.test(csSnapshots) && !clear.test(FourierBit)) {
            const tSnapshotGlobals& g = SnapshotGlobals();
            external.FourierSetSyncState(g.SnapshotAutoUpdate || g.SnapshotAutoUpdateRequest);
            external.FourierResyncSnapshots(clear.test(FourierBit));
        }
    }

    tRackTable& table = RackTable();
    const float toRate = S.NewConsoleRec.SampleFrequency;
    if (clear.test(csClearAudioIO)) {
        // The new console builds the default socket groups and racks for its rate.
        InputSocketGroups().Clear();
        OutputSocketGroups().Clear();
        table = tRackTable{};
        RestructureIOCalls().ClearTransformRacks();
        ResetRackTable();
        // A cleared table holds no old ports to pair or flags to drop, so the rate change below is
        // skipped.
        return;
    }
    if (RateGoesTo96kHz(FromRate, toRate)) {
        // Pairing can take a rack's port away, so the link flags are cleared afterwards, when the
        // final port codes are known.
        PairRackPortsFor96kHz(table);
        ClearLinkFlags(table);
    } else if (RateGoesTo96kHz(toRate, FromRate)) {
        // Going down only ends the pairing: racks keep the port codes and kinds they have, and a
        // rack that lost its port going up does not get it back here.
        for (tRackRec& r : table.Racks) r.State &= static_cast<uint8_t>(~rsDualPort);
        ClearLinkFlags(table);
    }
}

void PairRackPortsFor96kHz(tRackTable& Table) {
    for (int32_t r = 1; r < RackCount; ++r) {
        tRackRec& rack = Table.Racks[size_t(r)];
        if ((rack.Kind == 32 || rack.Kind == 38 || rack.Kind == 79) && (rack.PortCode < 1 || rack.PortCode > 8))
            rack.PortCode = 0;
    }
    // Searches the table afresh at each call, because the steps below move and remove port codes
    // as they go.
    auto on = [&Table](uint8_t Code) { return RackOnPortCode(Table, Code); };
    if (tRackRec* first = on(1)) TakePair(*first);
    // A pair starts on an odd port, so a rack on port 2 must move or go. Kind 1 becomes kind 2 and
    // moves to port 3, displacing the rack there, unless that one is already kind 2; then the rack
    // on port 2 loses its port. A rack of kind 2 always moves; other kinds lose their port.
    if (tRackRec* second = on(2)) {
        tRackRec* third = on(3);
        if (second->Kind == 1 && !(third && third->Kind == 2)) second->Kind = 2;
        if (second->Kind == 2) {
            LosePort(third);
            second->PortCode = 3;
            second->State |= rsDualPort;
        } else {
            LosePort(second);
        }
    }
    // Ascending order lets each pair claim its even port before the next odd one is looked at.
    // With racks on 5, 6 and 7, the rack on 5 takes the pair, 6 loses its port, and 7 then finds
    // nothing before it and pairs too.
    for (uint8_t port : {3, 5, 7}) {
        tRackRec* rack = on(port);
        if (!rack) continue;
        const tRackRec* before = on(static_cast<uint8_t>(port - 1));
        if (before && (before->State & rsDualPort)) {
            LosePort(rack);
        } else {
            TakePair(*rack);
            // The even port belongs to the pair now.
            LosePort(on(static_cast<uint8_t>(port + 1)));
        }
    }
    // Class and index are derived from the port code, so they are worked out again for every
    // record once the codes have settled.
    for (tRackRec& r : Table.Racks) {
        r.PortClassByte = PortClass(r.PortCode);
        r.PortIndexByte = PortClassIndex(r.PortCode);
        if (r.PortClassByte == 2) r.State &= static_cast<uint8_t>(~0x40);
    }
}

void CreateMissingRackGroups(const tSessionStructure& S) {
    tConsole* console = Console();
    if (!console || S.ClearSettings.test(csClearAudioIO)) return;
    for (int32_t r = 5; r < RackCount; ++r) {
        const tRackRec& rack = Rack(r);
        // The lowest bit is masked off, so a stream code of 57 gives 56 channels; 0 or 1 gives
        // none and the rack is skipped unless its kind fixes the count at 64.
        int32_t count = rack.StreamCode & 0xFE;
        if (rack.Kind == 8 || rack.Kind == 9) count = 64;
        if (count == 0) continue;
        for (uint8_t type : {InputPortOfRack(r), OutputPortOfRack(r)}) {
            // Rack 49 has no socket ports: its types would be those of other groups.
            if (!IsIOType(type) || type == ctInternalSocketOutputs || console->FindGroup(type)) continue;
            console->Add(std::make_unique<tGroup>(console, "", std::vector<uint16_t>{}, count, type));
        }
    }
}

void NarrowIORecall(tSessionStructure& S) {
    if (!S.ClearSettings.test(csClearAudioIO)) return;
    tByteSet256 onlyFirst{};
    onlyFirst[0] = 1;
    for (tGroup* g : *Console())
        if (IsIOType(g->ID)) g->GlobalControllerRecallScope = onlyFirst;
    // These bits stay set in the caller's clear set; WidenIORecall restores the group scopes only.
    for (size_t t = ctInternalSocketInputs; t <= 126; ++t) S.ClearSettings.set(t);
}

void WidenIORecall(const tSessionStructure& S) {
    if (!S.ClearSettings.test(csClearAudioIO)) return;
    for (tGroup* g : *Console())
        if (IsIOType(g->ID)) g->GlobalControllerRecallScope.fill(0xFF);
}

bool RecalledWithinScope(uint8_t acType) { return !StartsAfresh(acType); }

void DropClearedBussLegs(tConsoleSnapshot& Captured, const std::bitset<256>& Clear) {
    const tConsole* console = Console();
    if (!console) return;
    // Runs from the last entry down, so that a deletion does not shift the entries still to be
    // visited.
    for (int32_t i = Captured.Count() - 1; i >= 0; --i) {
        const uint16_t id = Captured.Items(i)->ChannelID;
        if (id >> 8 != ctBusses) continue;
        const tChannel* leg = console->FindChannelID(id);
        // The high byte of the leg's BussID is the owner's channel type, which also indexes the
        // clear set. A leg the console lacks gives 0 and stays in the snapshot.
        const uint8_t owner = leg ? static_cast<uint8_t>(leg->DataRec.BussID >> 8) : 0;
        if (owner != 0 && owner < 127 && Clear.test(owner) && StartsAfresh(owner)) Captured.Delete(i);
    }
}

} // namespace zx
