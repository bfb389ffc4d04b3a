// The converter's channel population steps: deleting the channels marked in the grid with
// everything that depends on them, filling channel kinds up to the destination's limits,
// the processing modules the destination family adds, and the snapshots brought in line.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Group.h"
#include "foundation/MacroCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/LongJob.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "session/MainUnit_Convert.h"
#include "session/PlayerCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

bool MarkedForDeletion(uint16_t aChannelID) {
    const uint8_t t = static_cast<uint8_t>(aChannelID >> 8);
    if (t < 1 || t > GridChannelTypes) return false;
    return ChannelGridMarks().DeletionSets[size_t(t - 1)].test(aChannelID & 0xFF);
}

namespace {

// The marks are a part of the session state, found by a search: a walk over every send asks
// the marks it took once.
bool Marked(const tChannelGridMarks& Marks, uint8_t acType, uint8_t aNumber) {
    return acType >= 1 && acType <= GridChannelTypes && Marks.DeletionSets[size_t(acType - 1)].test(aNumber);
}

// A count of the console record lowered, never below 0 (a record that counts fewer
// channels than the console has must not wrap round).
template <class T> void Lower(T& Count, int32_t By) {
    Count = static_cast<T>(std::max<int32_t>(0, static_cast<int32_t>(Count) - By));
}

void FreeGroups(tConsole& Console, uint8_t acType) {
    while (tGroup* g = Console.FindGroup(acType)) Console.Delete(Console.IndexOf(g));
}

// Every module of the type in the channel whose Band is marked in the set of SetType.
void FreeSendModules(uint8_t acType, uint8_t ModuleType, uint8_t SetType) {
    tConsole* console = Console();
    tGroup* group = console ? console->FindGroup(acType) : nullptr;
    if (!group) return;
    // The sends of the whole kind leave the lists they share (their gangs above all: a gang
    // holds a send per bus of each of its channels) together, then go.
    const tChannelGridMarks& marks = ChannelGridMarks();
    auto goes = [&](const tModule* m) { return m->ID.Module == ModuleType && Marked(marks, SetType, m->ID.Band); };
    std::vector<tModule*> going;
    // The channels that hold one, noted in the same walk: the rest are not walked again.
    std::vector<tChannel*> holding;
    for (tChannel* ch : *group) {
        const size_t before = going.size();
        for (tModule* m : *ch)
            if (goes(m)) going.push_back(m);
        if (going.size() > before) holding.push_back(ch);
    }
    if (going.empty()) return;
    ReleaseModulesTogether(going);
    // A channel's sends go in one pass over its modules (deleted one at a time, each would be
    // searched for in the list again). A channel without one is left as it was.
    for (tChannel* ch : holding) {
        ch->RemoveIf(goes);
        KeepWindowsAlive();
    }
}

// The group-send module's own controls (the routed-groups readout and the join-leave
// switch) sit in band 0 without naming group buss 0.
constexpr uint8_t GroupSendReadoutParameter = 10;
constexpr uint8_t GroupSendJoinLeaveParameter = 222;

} // namespace

// ==== Deletion ====

void TMainForm::DeleteMacroTriggersOfChannel(uint16_t aChannelID) { MacroCalls().DeleteMacroTriggersOfChannel(aChannelID); }

void TMainForm::DeleteAuxSendModules(uint8_t acType) { FreeSendModules(acType, mtAuxSend, ctAuxOutputs); }

void TMainForm::DeleteMatrixSendModules(uint8_t acType) { FreeSendModules(acType, mtMatrixSend, ctMatrixOutputs); }

void TMainForm::DeleteGroupSendControllers(uint8_t acType) {
    tConsole* console = Console();
    tGroup* group = console ? console->FindGroup(acType) : nullptr;
    if (!group) return;
    const tChannelGridMarks& marks = ChannelGridMarks();
    // The controllers of a channel's sends go in one pass over them (deleted one at a time, each
    // would be searched for in the module's list again: a module holds some hundred).
    auto goes = [&](const tController* c) {
        return c->ID.Parameter != GroupSendReadoutParameter && c->ID.Parameter != GroupSendJoinLeaveParameter &&
               Marked(marks, ctGroupOutputs, c->ID.Band);
    };
    for (tChannel* ch : *group) {
        tModule* sends = ch->FindFirstModule(mtGroupSend);
        if (!sends) continue;
        if (std::any_of(sends->begin(), sends->end(), goes)) sends->RemoveIf(goes);
    }
}

void TMainForm::DeleteChannels() {
    tConsole* console = Console();
    if (!console) return;
    tChannelGridMarks& grid = ChannelGridMarks();
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint8_t source = Session().ConsoleType;

    for (uint8_t t = 1; t <= GridChannelTypes; ++t) {
        if (grid.DeletionSets[size_t(t - 1)].none()) continue;
        // The Solvane 8 keeps its four input banks in one group.
        tGroup* group = console->FindGroup((source == 26 && t >= 2 && t <= 4) ? ctInputs : t);
        std::array<int32_t, 8> counts{};
        // The channels of the kind that go, with the legs of wide busses, are gathered first:
        // the routes that use them and the lists they share with the rest of the console let
        // go of all of them in one walk, not one walk per channel.
        std::vector<tChannel*> going;
        std::vector<uint16_t> goingIDs;
        std::vector<uint16_t> marked;
        std::unordered_set<const tChannel*> goingSet;
        auto take = [&](tChannel* Ch) {
            if (!goingSet.insert(Ch).second) return;
            going.push_back(Ch);
            goingIDs.push_back(Ch->DataRec.ID);
        };
        if (group)
            for (int32_t i = group->Count() - 1; i >= 0; --i) {
                tChannel* ch = group->Items(i);
                const uint16_t id = ch->DataRec.ID;
                if (!MarkedForDeletion(id)) continue;
                const uint8_t mode = ch->DataRec.StereoMode;
                if (mode >= 1 && mode <= 8) ++counts[size_t(mode - 1)];
                take(ch);
                marked.push_back(id);
                if ((t == ctAuxOutputs || t == ctGroupOutputs) && mode > 1)
                    for (int32_t m = GetMultiCount(*ch) - 1; m >= 1; --m)
                        if (tChannel* member = GetMultiMember(*ch, m); member && member != ch && member->Group())
                            take(member);
                // The multi it belongs to goes when the multis' turn comes.
                if (ch->DataRec.MultiChannelID != 0)
                    grid.DeletionSets[size_t(ctMultis - 1)].set(ch->DataRec.MultiChannelID & 0xFF);
            }
        if (!going.empty()) {
            UnrouteAllUsingAny(*console, goingIDs, goingSet);
            for (uint16_t id : marked) {
                DeleteMacroTriggersOfChannel(id);
                // Left behind, a player would name whichever input takes the number next.
                if (RefListExists(tRefList::Players)) PlayerCalls().DeletePlayersOfChannel(id);
            }
            ReleaseChannelsTogether(going);
            for (tChannel* ch : going) {
                tGroup* parent = ch->Group();
                parent->Delete(parent->IndexOf(ch));
                KeepWindowsAlive();
            }
        }

        if (t == ctInputs || (source == 26 && t <= 4)) Lower(rec.nInputs[0], counts[0] + counts[1]);
        switch (t) {
            case ctAuxOutputs:
                Lower(rec.nAuxes[0], counts[0]);
                Lower(rec.nAuxes[1], counts[1]);
                for (uint8_t g : {ctInputs, ctTalkbackInput, ctGroupOutputs}) DeleteAuxSendModules(g);
                break;
            case ctGroupOutputs:
                for (size_t m = 0; m < 8; ++m) Lower(rec.nGroups[m], counts[m]);
                for (uint8_t g : {ctInputs, ctTalkbackInput, ctGroupOutputs}) DeleteGroupSendControllers(g);
                break;
            case ctControlGroups: Lower(rec.nControlGroups, counts[0]); break;
            case ctMatrixInputs: Lower(rec.nMatrixInputs, counts[0]); break;
            case ctMatrixOutputs:
                Lower(rec.nMatrixOutputs, counts[0]);
                for (uint8_t g : {ctTalkbackInput, ctMatrixInputs}) DeleteMatrixSendModules(g);
                break;
            case ctGraphicEQs: Lower(rec.nGraphicEQs, counts[0]); break;
            case ctMultis: Lower(rec.nMultiGroups, counts[0]); break;
            default: break;
        }
    }

    if (!HasVantleProcessing(DestinationChoice().DestConsoleType)) {
        FreeGroups(*console, ctNodal);
        FreeGroups(*console, ctCargoRack);
    }
    if (TChannelGridForm* form = MainUnit().ChannelGridForm) form->GetValues();
}

// ==== Addition ====

void TMainForm::AddChannelsOfType(uint8_t acType) {
    tConsole* console = Console();
    tGroup* group = console ? console->FindGroup(acType) : nullptr;
    if (!group) return;
    std::array<bool, 256> used{};
    for (const tChannel* ch : *group) used[ch->DataRec.ID & 0xFF] = true;
    const int32_t limit = ChannelKindLimit(acType);
    for (int32_t k = group->Count(); k < limit; ++k) {
        // The lowest free number from k on, counting on past 255 back to 0.
        int32_t number = -1;
        for (int32_t n = 0; n < 256 && number < 0; ++n)
            if (!used[size_t((k + n) & 0xFF)]) number = (k + n) & 0xFF;
        if (number < 0) return;
        used[size_t(number)] = true;
        group->Add(std::make_unique<tChannel>(group, 1, 0, static_cast<uint16_t>(acType * 256 + number)));
    }
}

void TMainForm::AddChannels() {
    tConsole* console = Console();
    if (!console) return;
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const tDestinationChoice& mu = DestinationChoice();
    const uint8_t dest = mu.DestConsoleType;

    auto fill = [&](uint8_t acType, uint8_t& Count) {
        const int32_t limit = ChannelKindLimit(acType);
        if (limit <= Count) return;
        AddChannelsOfType(acType);
        Count = static_cast<uint8_t>(std::min(limit, 255));
    };
    if (dest != 14 && dest != 19 && dest != 21 && dest != 26) {
        fill(ctMatrixInputs, rec.nMatrixInputs);
        fill(ctMatrixOutputs, rec.nMatrixOutputs);
        fill(ctControlGroups, rec.nControlGroups);
        // The channels with a send per matrix output (the matrix inputs just added too) get
        // the sends of the added outputs, as a load of the saved console makes them; the
        // snapshots' matrix sends are brought up to them afterwards.
        for (uint8_t t : {ctTalkbackInput, ctMatrixInputs})
            if (tGroup* g = console->FindGroup(t))
                for (tChannel* ch : *g) ch->AddMatrixSendModules();
    }
    fill(ctGraphicEQs, rec.nGraphicEQs);

    if (!HasVantleProcessing(dest)) return;
    if (!console->FindGroup(ctNodal)) console->Add(std::make_unique<tNodalProcessors>(console));
    const int32_t racks = ChannelLimit(ctCargoRack, dest, mu.DestVariantColumn);
    if (tGroup* cargo = console->FindGroup(ctCargoRack)) {
        if (racks > cargo->Count()) AddChannelsOfType(ctCargoRack);
    } else {
        console->AddCargoRack(racks);
    }
}

void TMainForm::AddFilterModules() {
    tConsole* console = Console();
    if (!console) return;
    for (uint8_t t : {ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs})
        if (tGroup* g = console->FindGroup(t)) g->AddFilterModules();
}

void TMainForm::AddTamblorModules() {
    tConsole* console = Console();
    if (!console) return;
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs})
        if (tGroup* g = console->FindGroup(t)) g->AddTamblorVantleModules();
}

// ==== Outside data and snapshots ====

void TMainForm::UnrouteSnapshots(uint16_t aChannelID) { (void)aChannelID; }

void TMainForm::UpdateFourierData() {
    if (HasVantleProcessing(DestinationChoice().DestConsoleType)) return;
    ExternalCalls().ClearTransformEngineData();
}

void TMainForm::UpdateSnapshots(bool WasVantleProcessing) {
    const tDestinationChoice& mu = DestinationChoice();
    const uint8_t source = Session().ConsoleType;
    const uint8_t dest = mu.DestConsoleType;
    tSnapshotList& list = SnapshotList();
    tConsole* console = Console();
    const auto& nodalSet = ChannelGridMarks().DeletionSets[size_t(ctNodal - 1)];
    const bool fewerTamblorPaths = TamblorAllowance(dest, mu.DestVariantColumn) <
                                   TamblorAllowance(source, ConsoleMapGlobals().ModelExtensionFlag ? 1 : 0);
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    constexpr uint8_t FilterTypes[] = {ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs};

    if (InConsoleFamilyA(source) && !InConsoleFamilyA(dest))
        for (uint8_t t : FilterTypes) list.AddChannelModules(t, mtInputFilters);
    if (HasVantleProcessing(dest) && !WasVantleProcessing)
        for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs}) list.AddTamblorModules(t);

    // Each snapshot's own steps follow its synchronisation; none reads or writes a route.
    list.SynchroniseChannels(false, {}, [&](tConsoleSnapshot& snapshot) {
        if (InConsoleFamilyA(dest) && !InConsoleFamilyA(source))
            for (uint8_t t : FilterTypes) snapshot.SynchroniseModules(t, mtEQ);

        if (nodalSet.any()) {
            std::vector<int32_t>& allocation = snapshot.NodalProcessorAllocation;
            for (int32_t n = 255; n >= 0; --n)
                if (nodalSet.test(size_t(n)) && n < static_cast<int32_t>(allocation.size()))
                    allocation.erase(allocation.begin() + n);
        }

        if (!fewerTamblorPaths || !console || !grid) return;
        for (int32_t c = 0; c < snapshot.Count(); ++c) {
            tChannelSnapshot& channelSnapshot = *snapshot.Items(c);
            const uint16_t id = channelSnapshot.ChannelID;
            const uint8_t type = static_cast<uint8_t>(id >> 8);
            if (!((type >= 1 && type <= 6) || type == ctMatrixOutputs)) continue;
            tChannel* ch = console->FindChannelID(id);
            if (!ch || grid->VantleOn(ch)) continue;
            if (ChannelGridMarks().TamblorState[size_t(type - 1) * 256 + (id & 0xFF)] == 0) continue;
            for (int32_t m = 0; m < channelSnapshot.Count(); ++m) {
                tModuleSnapshot& ms = *channelSnapshot.Items(m);
                if (ms.TypeID < mtTamblorPreAmp || ms.TypeID > mtTamblorDyn2) continue;
                const uint8_t module = static_cast<uint8_t>(ms.TypeID);
                const uint8_t parameter = module == mtTamblorFilters ? 3 : 2;
                const int32_t bands = module == mtTamblorFilters ? 2 : 1;
                for (uint8_t band = 0; band < bands; ++band) {
                    const tController* live = ch->FindController(module, band, parameter);
                    if (!live || live->OutputValue != 0) continue;
                    ms.SetControllerValue(MakeControlID(type, static_cast<uint8_t>(id & 0xFF), band, module, parameter),
                                          0, false);
                }
            }
        }
    });
}

} // namespace zx
