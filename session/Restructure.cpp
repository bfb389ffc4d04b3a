#include "session/Restructure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Gangs.h"
#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/ControlGroup.h"
#include "modules/ModuleTypes.h"
#include "platform/Files.h"
#include "session/ConsoleSession.h"
#include "session/FileSaveThread.h"
#include "session/Filing.h"
#include "session/PlayerCalls.h"
#include "session/RestructureIO.h"
#include "session/RestructureLists.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLoad.h"
#include "snapshots/Presets.h"
#include "snapshots/Setlists.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixPasses.h"
#include "snapshots/automation/Locates.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The widest group width 8..2 in the record, 1 when none.
uint8_t WidestGroup(const tConsoleRec& R) {
    for (int32_t w = 8; w >= 2; --w)
        if (R.nGroups[size_t(w - 1)] != 0) return static_cast<uint8_t>(w);
    return 1;
}

// Types whose channel settings the captured snapshot carries.
constexpr std::initializer_list<size_t> CarriedTypes = {1, 5, 6, 9, 10, 14, 15, 16, 17, 24, 27};

// Every channel leaves every channel set, as the user would take it out.
void ClearChannelSets() {
    tConsole& C = *Console();
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs, ctControlGroups, ctMultis,
                      ctSoftChannels, ctTalkbackInput})
        if (tGroup* g = C.FindGroup(t))
            for (tChannel* ch : *g)
                for (uint8_t band : {0, 1})
                    if (tController* c = ch->FindController(MasterChannelTypeOf(t), band, 239)) c->SetFromSurface(false, 0.0f);
}

// A route word carried bit for bit in a controller's value.
float Route(uint32_t Word) { return std::bit_cast<float>(Word); }

// A controller write as a snapshot recall makes it.
void Recalled(tController* C, float Value) {
    if (C) C->SetFromSnapshot(true, Value);
}

// The auto-route set's channels routed afresh, in the order inputs, auxes, groups, matrix
// inputs, matrix outputs; with the send points of cleared inputs and auxes.
void AutoRoute(const tSessionStructure& S) {
    tConsole& C = *Console();
    const std::bitset<256>& on = S.AutoRouting;
    bool& recalling = RecallState().RecallInProgress;
    const bool wasRecalling = recalling;
    recalling = true;

    // Inputs on rack 1's inputs, a socket per leg, until the port runs out.
    constexpr uint8_t rackInputs = ctLocalSocketInputs + 1, rackOutputs = ctLocalSocketOutputs + 1;
    if (on.test(csInputs))
        if (tGroup* g = C.FindGroup(ctInputs)) {
            uint32_t cursor = uint32_t(rackInputs) << 24;
            for (tChannel* ch : *g) {
                if (cursor >> 24 != rackInputs) break;
                Recalled(ch->FindController(mtInput, 0, 0), Route(cursor));
                for (int32_t leg = 0; leg < ch->DataRec.StereoMode && cursor >> 24 == rackInputs; ++leg)
                    cursor = static_cast<uint32_t>(C.FindNextSocketRoute(static_cast<int32_t>(cursor)));
            }
        }

    // Auxes, groups and matrix outputs on rack 1's outputs from its first fitted card, each
    // leg on the next socket that feeds nothing yet.
    uint32_t cursor = 0;
    for (uint32_t card = 0; card < 7 && cursor == 0; ++card)
        if (SocketType(static_cast<uint16_t>(rackOutputs * 256 + 8 * card)) != 0) cursor = (rackOutputs * 256 + 8 * card) << 16;
    if (cursor == 0) cursor = (rackOutputs * 256u + 56) << 16;
    auto routeOutputs = [&](uint8_t acType) {
        tGroup* g = C.FindGroup(acType);
        if (!g) return;
        for (tChannel* ch : *g)
            for (int32_t leg = 0; leg < std::max<int32_t>(1, ch->DataRec.StereoMode); ++leg) {
                tChannel* owner = ch;
                if (leg > 0) owner = C.FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + leg - 1));
                while (cursor != 0 && C.OutputSocketUser(static_cast<int32_t>(cursor), 1) != 0)
                    cursor = static_cast<uint32_t>(C.FindNextSocketRoute(static_cast<int32_t>(cursor)));
                if (cursor == 0 || !owner) return;
                Recalled(owner->FindController(mtOutputRouting, 0, 254), Route(cursor));
                Recalled(owner->FindController(mtOutputRouting, 0, 61), 1.0f);
                cursor = static_cast<uint32_t>(C.FindNextSocketRoute(static_cast<int32_t>(cursor)));
            }
    };
    if (on.test(csAuxes)) routeOutputs(ctAuxOutputs);
    if (on.test(csGroups)) routeOutputs(ctGroupOutputs);

    // Groups feed the matrix inputs in order, a group only while all its legs fit.
    if (on.test(csMatrixInputs))
        if (tGroup* groups = C.FindGroup(ctGroupOutputs); groups && C.FindGroup(ctMatrixInputs)) {
            tGroup& matrix = *C.FindGroup(ctMatrixInputs);
            int32_t k = 0;
            for (const tChannel* ch : *groups) {
                const int32_t legs = std::max<int32_t>(1, ch->DataRec.StereoMode);
                if (k + legs > matrix.Count()) break;
                for (int32_t leg = 0; leg < legs; ++leg, ++k)
                    Recalled(matrix.Items(k)->FindController(mtInput, 0, 0),
                             Route((uint32_t(ch->DataRec.ID) << 16) | (uint32_t(leg) << 8)));
            }
        }
    if (on.test(csMatrixOutputs)) routeOutputs(ctMatrixOutputs);

    if (S.ClearSettings.test(csInputs) && S.DirectSendPrePost != 0)
        if (tGroup* g = C.FindGroup(ctInputs))
            for (tChannel* ch : *g) Recalled(ch->FindController(mtOutputRouting, 0, 62), S.DirectSendPrePost);
    if (S.ClearSettings.test(csAuxes) && S.AuxSendPrePost != 0)
        if (tGroup* g = C.FindGroup(ctInputs); g && C.FindGroup(ctAuxOutputs))
            for (tChannel* ch : *g)
                for (const tChannel* aux : *C.FindGroup(ctAuxOutputs))
                    Recalled(ch->FindController(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID & 0xFF), 4),
                             S.AuxSendPrePost);
    recalling = wasRecalling;
}

// The master group and its buss legs.
std::vector<uint16_t> MasterAndLegs(uint16_t MasterID) {
    std::vector<uint16_t> ids;
    const tChannel* master = Console() ? Console()->FindChannelID(MasterID) : nullptr;
    if (!master) return ids;
    ids.push_back(MasterID);
    for (int32_t leg = 0; leg + 2 <= master->DataRec.StereoMode; ++leg)
        ids.push_back(static_cast<uint16_t>(master->DataRec.BussID + leg));
    return ids;
}

// The controllers that tie a channel to its outputs and inserts.
constexpr std::array<std::array<uint8_t, 3>, 7> MasterTies = {{{mtOutputRouting, 0, 254},
                                                               {mtInsert, 0, 2},
                                                               {mtInsert, 0, 0},
                                                               {mtInsert, 0, 254},
                                                               {mtInsert, 1, 2},
                                                               {mtInsert, 1, 0},
                                                               {mtInsert, 1, 254}}};

// A master changing width is built afresh: it and its legs let go of their output sockets,
// inserts and every route through them, and the kept snapshots forget them, so that no
// snapshot routes a leg the new master does not have. Returns whether there was a master.
bool CutMasterLoose(uint16_t MasterID, bool InSnapshots) {
    tConsole& C = *Console();
    const std::vector<uint16_t> ids = MasterAndLegs(MasterID);
    for (uint16_t id : ids) {
        tChannel* ch = C.FindChannelID(id);
        if (tController* out = ch->FindController(mtOutputRouting, 0, 254); out && ch->OutputSockets) {
            // The handler shrinks the list as each socket goes.
            std::vector<int32_t> sockets;
            for (int32_t k = 0; k < ch->OutputSockets->Count(); ++k) sockets.push_back(ch->OutputSockets->Items(k));
            for (int32_t s : sockets)
                if (s > 0) out->DirectInput(0, BitsSingle(-s));
        }
        for (uint8_t band : {0, 1}) {
            if (tController* c = ch->FindController(mtInsert, band, 2)) c->DirectInput(0, 0.0f);
            for (uint8_t p : {0, 254})
                if (tController* c = ch->FindController(mtInsert, band, p); c && SingleBits(c->OutputValue) > 0)
                    c->DirectInput(0, BitsSingle(-SingleBits(c->OutputValue)));
        }
        UnrouteAllUsing(C, id, true, true, false, false);
    }
    if (ids.empty() || !InSnapshots) return !ids.empty();

    const uint16_t firstLeg = ids.size() > 1 ? ids[1] : 0, lastLeg = ids.back();
    auto pointsAtMaster = [&](uint32_t Bits) {
        const uint16_t to = static_cast<uint16_t>(Bits >> 16);
        return to == MasterID || (firstLeg != 0 && to >= firstLeg && to <= lastLeg);
    };
    auto idOf = [](uint16_t Channel, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        return tControlID{Parameter, Module, Band, static_cast<uint8_t>(Channel & 0xFF), static_cast<uint8_t>(Channel >> 8)};
    };
    for (tConsoleSnapshot* snap : SnapshotList()) {
        for (uint16_t id : ids)
            for (const auto& [m, b, p] : MasterTies)
                if (snap->FindModuleSnapshot(idOf(id, m, b, p))) snap->SetControllerValue(idOf(id, m, b, p), 0.0f, false, false, false);
        // Inputs, matrix inputs, talkback and I/O channels fed from the master.
        for (int32_t i = 0; i < snap->Count(); ++i) {
            tChannelSnapshot* cs = snap->Items(i);
            const uint8_t type = static_cast<uint8_t>(cs->ChannelID >> 8);
            const bool fed = (type >= 1 && type <= 4) || type == 14 || type == 15 || type == 17 || (type >= 77 && type <= 126);
            if (!fed || cs->Count() == 0) continue;
            const tModuleSnapshot* first = cs->Items(0);
            for (const tControllerSnapshot& r : first->Data)
                if (r.ParameterID == 0) {
                    if (pointsAtMaster(r.ValueBits()))
                        cs->SetControllerValue(idOf(cs->ChannelID, r.ModuleID, r.BandID, 0), 0.0f, false, false, false);
                    break;
                }
        }
    }
    return true;
}

// The multis' member lists closed up where members went, each member told its new place.
void CloseUpMultis() {
    tGroup* multis = Console()->FindGroup(ctMultis);
    if (!multis) return;
    for (tChannel* ch : *multis) {
        auto* list = dynamic_cast<tControlGroup*>(ch->FindModule(16, 0));
        if (!list || !list->GroupMembers) continue;
        tGroupMembers& members = *list->GroupMembers;
        for (int32_t i = members.Count() - 1; i >= 0; --i)
            if (!members.Items(i)) members.RemoveAt(i);
        for (int32_t i = 0; i < members.Count(); ++i)
            if (tModule* m = members.Items(i))
                if (tController* c = m->FindController(m->ID.Band, 231))
                    c->SetOutputValue(true, false, BitsSingle(i * 65536 + ch->DataRec.ID));
    }
}

// What the restructure carries across the rebuild that the console snapshot does not: values
// kept by channel ID or channel type while no console exists.
class tRemembered {
public:
    // Taken from the running console before it goes.
    void Take(const tSessionStructure& S) {
        const std::bitset<256>& clear = S.ClearSettings;
        const tConsoleMapGlobals& cg = ConsoleMapGlobals();
        tConsole* console = Console();
        if (!console) return;
        const bool players = !clear.test(csInputs) && RefListCount(tRefList::Players) > 0;
        for (tGroup* g : *console) {
            const uint8_t t = g->ID;
            if (!clear.test(csSnapshots) && t >= 1 && t <= 126)
                Scopes[t] = {g->GlobalModuleRecallScope, g->GlobalModuleUpdateScope, g->GlobalControllerRecallScope,
                             g->GlobalControllerUpdateScope};
            if (!clear.test(csClearAudioIO) && t >= 27 && t <= 126) IOGroupNames[t] = g->Name.str();
            for (tChannel* ch : *g) {
                const tChannelRec& r = ch->DataRec;
                if (!clear.test(csChannelMacros) &&
                    std::any_of(r.ButtonMacros.begin(), r.ButtonMacros.end(), [](const tItemRef& m) { return !IsEmptySlot(m); }))
                    ButtonMacros[r.ID] = r.ButtonMacros;
                if (!clear.test(csEncoders) && EncoderTypes.contains(t)) EncoderMacros[r.ID] = r.EncoderMacros;
                if (players && t == ctInputs && r.ID < 1024) Players[r.ID] = r.CurrentPlayer;
                if (cg.TheatreFlag && SectionTypes.contains(t) && (t == ctBusses || !clear.test(t)))
                    Sections[r.ID] = r.Section;
                if (t == ctGroupOutputs && !clear.test(csGroups)) {
                    AuxSendEnabled[{r.StereoMode, r.ID}] = r.GroupAuxSendEnabled;
                    if (cg.BroadcastFlag && ch->BussToBussMatrix) GroupMatrixes[r.ID] = std::move(ch->BussToBussMatrix);
                }
                if (t >= 127 || !clear.test(t))
                    FloatingMeters.push_back({r.ID, r.FloatingMeterView, r.FloatingMeterPosition});
            }
        }
        if (!S.DefaultOptions) {
            // The input group, then the first of the group, matrix output and aux groups
            // with channels.
            auto note = [&](size_t k, std::initializer_list<uint8_t> Types) {
                for (uint8_t t : Types)
                    if (const tGroup* g = console->FindGroup(t); g && g->Count() > 0) {
                        Overview[k] = {g->OverviewOptions & 1, g->Items(0)->DataRec.BridgeMeterID};
                        return;
                    }
            };
            note(0, {ctInputs});
            note(1, {ctGroupOutputs, ctMatrixOutputs, ctAuxOutputs});
            Zurozu = ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled;
        }
    }

    // The channel-macro and encoder slots, on the new console before its values come back.
    void PutBackSlots(const tSessionStructure& S) {
        tConsole* console = Console();
        for (const auto& [id, slots] : ButtonMacros)
            if (tChannel* ch = console->FindChannelID(id)) ch->DataRec.ButtonMacros = slots;
        for (const auto& [id, slots] : EncoderMacros)
            if (tChannel* ch = console->FindChannelID(id)) ch->DataRec.EncoderMacros = slots;
        // The macros' channel indexes name the new console's channels.
        if (!S.ClearSettings.test(csMacros) || !S.ClearSettings.test(csChannelMacros))
            MacroCalls().RemapMacroTriggers([](uint16_t ID) { return ID; });
    }

    // The kept snapshots' scopes, by channel type; I/O groups recall every controller.
    void PutBackScopes() {
        tByteSet256 full{};
        full.fill(0xFF);
        for (tGroup* g : *Console()) {
            const auto it = Scopes.find(g->ID);
            if (it == Scopes.end()) continue;
            g->GlobalModuleRecallScope = it->second.ModuleRecall;
            g->GlobalModuleUpdateScope = it->second.ModuleUpdate;
            g->GlobalControllerRecallScope = g->ID > 26 ? full : it->second.ControllerRecall;
            g->GlobalControllerUpdateScope = g->ID > 26 ? full : it->second.ControllerUpdate;
        }
    }

    // Everything else, once the new console holds its values.
    void PutBack(const tSessionStructure& S) {
        tConsole* console = Console();
        for (const auto& [id, player] : Players)
            if (tChannel* ch = console->FindChannelID(id)) ch->DataRec.CurrentPlayer = player;
        for (const auto& [id, section] : Sections)
            if (tChannel* ch = console->FindChannelID(id)) ch->DataRec.Section = section;
        if (tGroup* g = console->FindGroup(ctGroupOutputs))
            for (tChannel* ch : *g) {
                tChannelRec& r = ch->DataRec;
                const auto m = GroupMatrixes.find(r.ID);
                if (m != GroupMatrixes.end() && m->second->StereoMode == r.StereoMode) ch->BussToBussMatrix = std::move(m->second);
                const auto e = AuxSendEnabled.find({r.StereoMode, r.ID});
                if (e != AuxSendEnabled.end() && r.StereoMode != 8) r.GroupAuxSendEnabled = e->second;
            }
        if (!S.DefaultOptions) {
            auto give = [&](const tOverview& O, std::initializer_list<uint8_t> Groups, std::initializer_list<uint8_t> Meters) {
                if (!O) return;
                for (uint8_t t : Groups)
                    if (tGroup* g = console->FindGroup(t))
                        g->OverviewOptions = static_cast<uint8_t>((g->OverviewOptions & ~1) | O->first);
                for (uint8_t t : Meters)
                    if (tGroup* g = console->FindGroup(t))
                        for (tChannel* ch : *g) ch->DataRec.BridgeMeterID = O->second;
            };
            give(Overview[0], {ctInputs, ctTalkbackInput, ctMultis}, {ctInputs, ctTalkbackInput, ctMultis});
            give(Overview[1], {ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs},
                 {ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs});
            if (Zurozu) ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = *Zurozu;
        }
        for (tGroup* g : *console)
            if (const auto it = IOGroupNames.find(g->ID); it != IOGroupNames.end()) g->Name = it->second;
        for (const tFloatingMeter& f : FloatingMeters)
            if (tChannel* ch = console->FindChannelID(f.ID)) {
                ch->DataRec.FloatingMeterView = f.View;
                ch->DataRec.FloatingMeterPosition = f.Position;
            }
    }

private:
    static bool IsEmptySlot(const tItemRef& R) {
        return R.Item == nullptr && (!R.Stored || *R.Stored == 0 || *R.Stored == -1);
    }
    // Channel types whose encoder assignments are kept.
    static inline const std::set<uint8_t> EncoderTypes = {0, 1, 2, 3, 4, 5, 6, 10, 12, 16, 18};
    // Channel types whose surface section the theatre keeps.
    static inline const std::set<uint8_t> SectionTypes = {ctInputs, ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs};

    struct tScopes {
        uint32_t ModuleRecall = 0, ModuleUpdate = 0;
        tByteSet256 ControllerRecall{}, ControllerUpdate{};
    };
    struct tFloatingMeter {
        uint16_t ID;
        uint8_t View;
        tMeterPosition Position;
    };
    // The overview expansion bit and the bridge meter of the inputs, and of the outputs.
    using tOverview = std::optional<std::pair<uint8_t, uint16_t>>;

    std::map<uint8_t, tScopes> Scopes;
    std::map<uint8_t, std::string> IOGroupNames;
    std::map<uint16_t, std::array<tItemRef, 4>> ButtonMacros, EncoderMacros;
    std::map<uint16_t, tItemRef> Players;
    std::map<uint16_t, uint8_t> Sections;
    std::map<std::pair<uint8_t, uint16_t>, bool> AuxSendEnabled;
    std::map<uint16_t, std::unique_ptr<tAudioSource>> GroupMatrixes;
    std::vector<tFloatingMeter> FloatingMeters;
    std::array<tOverview, 2> Overview;
    std::optional<bool> Zurozu;
};

} // namespace

bool PrepareNewConsole(tSessionStructure& S, bool DefaultAll) {
    tConsoleRec& rec = S.NewConsoleRec;
    const tConsoleRec& running = ConsoleMapGlobals().ConsoleRec;
    const bool theatre = ConsoleMapGlobals().TheatreFlag;

    rec.nSoftChannels = DefaultConsoleRec().nSoftChannels;
    if (DefaultAll || theatre) rec.MasterGroupID = 255;

    uint8_t flags = 0;
    if (S.Auxes.Count() == 0) flags |= coAuxes;
    if (S.Groups.Count() == 0) flags |= coGroups;
    if (flags) {
        S.BuildChannelOrders(flags);
        S.AddDeleteChannels(flags);
    }

    bool masterWidthChange = false;
    if (rec.MasterGroupID == 255 && !theatre) {
        rec.MasterGroupID = running.MasterGroupID;
        bool found = false;
        for (uint16_t id : S.Groups.IDs)
            if (id == uint16_t(ctGroupOutputs * 256 + rec.MasterGroupID)) found = true;
        if (!found && S.Groups.Count() > 0) {
            // The first group of the greatest width becomes the master.
            int32_t best = 0;
            for (int32_t i = 1; i < S.Groups.Count(); ++i)
                if (S.Groups.Width(i) > S.Groups.Width(best)) best = i;
            rec.MasterGroupID = static_cast<uint8_t>(S.Groups.IDs[size_t(best)] & 0xFF);
        }
    } else {
        const uint8_t w = std::max(WidestGroup(rec), WidestGroup(running));
        masterWidthChange = (rec.nGroups[size_t(w - 1)] != 0) != (running.nGroups[size_t(w - 1)] != 0);
    }

    S.ClearSettings.set(csNodal, S.ClearSettings.test(csInputs) && S.ClearSettings.test(csGroups));
    if (S.ClearSettings.test(csInputs)) rec.nMultiGroups = 0;

    if (S.ClearSettings.test(csInputs)) {
        S.Inputs.Clear();
        S.InputStereoCount = 0;
        S.Multis.Clear();
    } else {
        S.CheckInputStereoModes();
    }
    if (DefaultAll) {
        S.Inputs.Clear();
        S.InputStereoCount = 0;
        S.Auxes.Clear();
        S.Multis.Clear();
        if (rec.MasterGroupID == 255) S.Groups.Clear();
    }
    return masterWidthChange;
}

bool NewSession(tSessionStructure& S, bool DefaultAll) {
    if (!CheckNoFileTransfer()) return false;
    // The editor holds every count within the model's limits; a structure given otherwise
    // would build a console the model cannot run.
    if (!S.WithinLimits()) {
        WriteLogLine("Restructure refused: the structure is over the console's limits", "Restructure", "", "NewSession");
        return false;
    }
    // The remote-control clients hear that a new session is being made; a save still writing
    // the session finishes first.
    SessionExternalCalls().RemoteNewSessionStarts();
    WaitForSessionSave(true);
    SessionFormCalls().SetWaitCursor(true);
    SetNewSessionFlag(1);
    // A step per kept snapshot when several are synchronised, else per channel to build.
    tLoadProgress* progress = RegisteredLoadProgress();
    if (progress) {
        const tConsoleRec& r = S.NewConsoleRec;
        int64_t range = r.nInputs[0] + r.nMatrixOutputs + r.nControlGroups + r.nMultiGroups;
        for (size_t w = 0; w < r.nAuxes.size(); ++w) range += r.nAuxes[w] + r.nGroups[w];
        if (!S.ClearSettings.test(csSnapshots) && SnapshotList().Count() > 1) range = SnapshotList().Count();
        progress->ShowProgressForm(RestructuringMessage, range);
    }
    const float fromRate = ConsoleMapGlobals().ConsoleRec.SampleFrequency;
    const bool masterWidthChange = PrepareNewConsole(S, DefaultAll);
    const std::bitset<256>& clear = S.ClearSettings;
    tRemembered kept;

    const uint16_t masterID = static_cast<uint16_t>(ctGroupOutputs * 256 + S.NewConsoleRec.MasterGroupID);
    const bool masterCut = masterWidthChange && !clear.test(csGroups) && !ConsoleMapGlobals().TheatreFlag && Console() &&
                           CutMasterLoose(masterID, !clear.test(csSnapshots));

    // Channels of cleared kinds start unrouted.
    if (tConsole* console = Console())
        for (tGroup* g : *console)
            if (g->ID < 127 && clear.test(g->ID))
                for (tChannel* ch : *g) ClearRoutes(*ch);
    UnrouteClearedPluginRack(S);
    UnrouteHighRateOutputCards(fromRate, S.NewConsoleRec.SampleFrequency);
    if (clear.test(csClearAudioIO)) S.ClearCopiedAudio();
    if (clear.test(csPresets)) ReplacePresetsList(nullptr);
    ClearRestructuredSources(S);
    // Kept automation events name their controllers by ID across the rebuild: the old
    // console's controllers go with it.
    if (clear.test(csAutomation)) {
        if (clear.test(csMixPasses)) ReplaceMixPassList(nullptr);
        EventsList().ClearEvents();
        ReplaceLocatesList(nullptr);
    } else {
        EventsList().Begin_Renumbering_Events();
    }
    // Players name input channels and are recalled by snapshots: they go with either.
    if ((clear.test(csInputs) || clear.test(csSnapshots)) && RefListExists(tRefList::Players))
        PlayerCalls().DeleteAllPlayers(10, 0, 0, false);
    const tNodalProcessorAllocation nodal = RemoveClearedNodalProcessors(S);
    kept.Take(S);

    // Cleared snapshots go with their pool and groups, before the capture: the captured
    // snapshot keeps its own module snapshots but reads the running store's settings.
    if (clear.test(csSnapshots)) {
        ClearExternalSnapshots(S);
        // The setlists name snapshots: they go first. The store is emptied in place: the
        // session's own snapshot refers to it.
        ReplaceSnapshotSetList(nullptr);
        tSnapshotList& store = SnapshotList();
        store.UndoSnapshot.reset();
        store.Clear();
        store.Groups->Clear();
    }

    // The running console's values, unless every type they belong to is cleared.
    std::unique_ptr<tConsoleSnapshot> captured;
    bool anyKept = false;
    for (size_t t : CarriedTypes) anyKept = anyKept || !clear.test(t);
    if (anyKept && Console())
        captured = tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, true, true, true, false);
    if (captured) DropClearedBussLegs(*captured, clear);

    std::vector<uint16_t> runningIDs;
    if (tConsole* console = Console())
        for (const tGroup* g : *console)
            for (const tChannel* ch : *g) runningIDs.push_back(ch->DataRec.ID);

    S.SetInitialBussIDs();
    CloseConsoleSession();
    Session().Console.reset();
    // The parts that kept something of the old console let go of it.
    if (!ConsoleReplaced().Empty()) ConsoleReplaced().Announce();
    PrepareNewIO(S, fromRate);

    tConsoleOptionsRec& options = ConsoleMapGlobals().ConsoleOptions;
    if (DefaultAll) {
        options = tConsoleOptionsRec{};
        options.LEDBarBrightness = 255;
        options.KeyboardBrightness = 255;
        options.BankSwitchScreenBrightness = 255;
        options.MeterLEDBrightness = 255;
        options.AutoExpandExcludesOff = true;
        S.NewConsoleRec.ExtraOptions |= 0x10;
        // No gang and no gang module set survives.
        ModuleGangs().FreeModuleGangs();
        ModuleGangs().CreateModuleGangs();
        RenewDefaultAllLists();
    } else {
        options = S.NewConsoleOptionsRec;
        if (S.DefaultOptions) {
            options.AutoExpandExcludesOff = true;
            S.NewConsoleRec.ExtraOptions |= 0x10;
        }
    }

    Session().Console = std::make_unique<tConsole>(S.NewConsoleRec, S.Inputs.IDs, S.Auxes.IDs, S.Groups.IDs,
                                                   S.Multis.IDs, S.Inputs.StereoModes, S.Auxes.StereoModes,
                                                   S.Groups.StereoModes, S.Multis.StereoModes);
    kept.PutBackSlots(S);
    NewClearedMacroLists(S);
    // The new session is named by the editor and saved into the old one's folder.
    Session().SessionTitle = S.Title.substr(0, 255);
    Session().SessionFileName = ExtractConsoleFilePath(Session().SessionFileName);
    CreateMissingRackGroups(S);
    // Left behind, a macro trigger or a player of a channel that went would belong to
    // whichever channel takes its number next.
    for (uint16_t id : runningIDs)
        if (!Console()->FindChannelID(id)) {
            MacroCalls().DeleteMacroTriggersOfChannel(id);
            if (RefListExists(tRefList::Players)) PlayerCalls().DeletePlayersOfChannel(id);
        }

    if (!clear.test(csSnapshots)) {
        // Every kept snapshot holds exactly the new console's channels: those that went are
        // dropped, new ones take the console's values.
        tSnapshotList& list = SnapshotList();
        for (int32_t i = 0; i < list.Count(); ++i) {
            if (tConsoleSnapshot* s = list.Items(i)) s->SynchroniseChannels(false, ChannelTypes({ctFX, ctNodal}));
            if (progress) progress->UpdatePosition(i + 1);
        }
        if (list.Pool) list.Pool->RemoveUnused();
        kept.PutBackScopes();
    }

    if (captured) {
        NarrowIORecall(S);
        // Channels of cleared types keep the new console's values; the rest take every
        // value they had.
        for (int32_t i = captured->Count() - 1; i >= 0; --i) {
            tChannelSnapshot* cs = captured->Items(i);
            const uint8_t type = static_cast<uint8_t>(cs->ChannelID >> 8);
            uint8_t owner = type;
            if (type == ctMultis) owner = ctInputs;
            if (type >= 1 && type <= 4) owner = ctInputs;
            const bool cleared = owner < 127 && clear.test(owner);
            if (cleared && !RecalledWithinScope(owner)) {
                captured->Delete(i);
                continue;
            }
            for (int32_t m = 0; m < cs->Count(); ++m) cs->Items(m)->IgnoreScope = !cleared;
        }
        captured->Recall();
        captured.reset();
        WidenIORecall(S);
    }
    PutBackNodalProcessors(nodal);
    kept.PutBack(S);
    // Default options solo singly; after the recall, which would give the old mode back.
    if (DefaultAll || S.DefaultOptions)
        if (tGroup* solo = Console()->FindGroup(ctSolo)) solo->SetSoloSingle();

    StartConsoleSession();
    // The master rebuilt at its new width hands its settings to its legs.
    if (masterCut) Console()->CopyBussSettings(masterID);
    if (!clear.test(csInputs)) CloseUpMultis();
    AutoRoute(S);
    if (clear.test(csChannelSets)) ClearChannelSets();
    RebuildClearedSetNames(S);
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs}) Console()->ResetDefaultNames(t);
    if (!clear.test(csAutomation)) {
        EventsList().Delete_Unnumbered_Events();
        EventsList().End_Renumbering_Events();
    }
    if (DefaultAll) {
        S.ClearSettings = S.RevertClearSettings;
        S.AutoRouting = S.RevertAutoRouting;
    }
    SetNewSessionFlag(0);
    if (progress) progress->CloseProgressForm();
    CommandList().Execute(cmSaveSessionView, 0, 0, 1, false);
    FormCalls().ShowWarning(0, RestructuredWarning);
    SessionFormCalls().SetWaitCursor(false);
    return true;
}

} // namespace zx
