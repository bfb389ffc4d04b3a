/*
 * Takes changed controls off two queues, at most one control per call, and hands them to whatever
 * shows or follows them. ProcessControllerChanges serves the fader queue first. A control from the
 * tally queue goes through DispatchTallies, which tells its tally list, then the listeners, then
 * the followers, and after that through FollowChange, which clears the Changes marks and stores
 * the control for recovery. The order matters, because listeners and followers still read those
 * marks. Once the tally queue is empty, the start-up is completed and pending states move on. Both
 * state records are function-local statics that ResetControllerChanges puts back.
 */
#include "foundation/ControllerChanges.h"

#include <bit>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/NVRManager.h"
#include "foundation/RTControls.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Bits of a control's Changes word read here.
constexpr uint16_t chgValue = 0x0001;
// Has two uses in ForBridge: it keeps a soft-channel control from the bridge, and for other
// controls it becomes the External mark if the console record asks for that.
constexpr uint16_t chgExternal = 0x0008;
constexpr uint16_t chgEdited = 0x0010;
// Must survive until AnnounceChange has run, since it keeps a peer's change from going back to the
// network; FollowChange then takes it off.
constexpr uint16_t chgFromPeer = 0x0100;
constexpr uint16_t chgRecall = 0x0200;
constexpr uint16_t chgLocalOnly = 0x0800;

// Bits of the console record's ExternalOptions.
constexpr uint16_t eoAuxSendsOut = 0x0008;
// Needed in addition to eoAuxSendsOut, not instead of it: during start-up an aux send level passes
// with both bits set.
constexpr uint16_t eoAuxSendsAtStartUp = 0x2000;
constexpr uint16_t eoExternalFlag = 0x4000;
constexpr uint16_t eoExternalModuleAtStartUp = 0x8000;

// Remote-control command of the aux node shown.
constexpr int32_t rcAuxNodeCommand = 2800;
constexpr int32_t rcAuxNodeSubID = 3;

bool InSet(uint8_t v, std::initializer_list<uint8_t> Set) {
    for (uint8_t s : Set)
        if (s == v) return true;
    return false;
}

// Null for a control that is not a tController as well as for one without a channel, so callers
// test the result once for both.
tChannel* ChannelOf(tRTControl& Control) {
    auto* c = dynamic_cast<tController*>(&Control);
    return c ? c->GetChannel() : nullptr;
}

// A control without a library entry reads as type 0. Where that difference counts, as in the
// recovery step of FollowChange, Lib has to be tested as well.
uint8_t DataTypeOf(const tRTControl& Control) { return Control.Lib ? Control.Lib->DataType : 0; }

// The diagnostic line of a tally, before the part naming its item.
std::string TallyDebugLine(const tRTControl& C, float v) {
    // The value appears as raw bits and as a decimal because a route is an integer kept in the
    // float's bits, and its decimal form says nothing useful.
    return FormatText("tally: ID=%u %.8x  \"%s\"  Value=%.8x (%.4f)   Touch=%u Changes=%s",
                      static_cast<unsigned>(C.ID.ChannelType), static_cast<unsigned>(C.ID.ID32()),
                      C.Lib ? C.Lib->Name.str().c_str() : "", std::bit_cast<uint32_t>(v), static_cast<double>(v),
                      C.Touched() ? 1u : 0u, WordToBinaryText(C.Changes).c_str());
}

// Leaves a request and draws nothing itself, so many changes in a row come down to one flag.
void SetRedraw() { SurfaceSelectionState().ChannelSelectionRedraw = true; }

// Whether the console record lets the change go to the external control bridge.
bool ExternalOptionsAllow(const tRTControl& C) {
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint8_t m = C.ID.Module, p = C.ID.Parameter;
    const bool auxSendLevels = m == 2 && p >= 11 && p <= 17;
    // The start-up bits are extra conditions: module 19 is held back by its bit during start-up
    // alone, while the aux send levels must also pass the test at the end at any time.
    if (ControllerChangeState().StartUp) {
        if (m == 19 && !(options & eoExternalModuleAtStartUp)) return false;
        if (auxSendLevels && !(options & eoAuxSendsAtStartUp)) return false;
    }
    return !(auxSendLevels && !(options & eoAuxSendsOut));
}

// Whether the external control bridge takes the change, and with which mark.
bool ForBridge(const tRTControl& C, bool& External) {
    const auto& S = ControllerChangeState();
    // Written before the first return, so the caller gets a defined mark on refusal too.
    External = false;
    if (!S.ExternalControlOn || !S.ExternalOutputEnabled) return false;
    const uint8_t ct = C.ID.ChannelType;
    if (ct > 24 || (ct == ctSoftChannels && (C.Changes & chgExternal)) || DataTypeOf(C) == 3) return false;
    if (!ExternalOptionsAllow(C)) return false;
    // Needs both the option in the console record and the mark on the change itself; the change
    // goes out without the mark if either is missing.
    External = (ConsoleMapGlobals().ConsoleRec.ExternalOptions & eoExternalFlag) && (C.Changes & chgExternal);
    return true;
}

// Tells the change's listeners once which of them it is for.
void AnnounceChange(tRTControl& C) {
    auto& listeners = ControllerChangeListeners();
    // Leaves before the receivers are worked out, so the network filter is not asked when nobody
    // would hear the answer.
    if (listeners.Empty()) {
        listeners.Announce(tControllerChange{C});   // notes that nobody listens
        return;
    }
    tControllerChange change{C};
    change.ForEditors = C.Lib && C.Lib->MacroFlag != 0 && !(C.Changes & chgLocalOnly) && C.FlashLevel == 0;
    change.ForBridge = ForBridge(C, change.External);
    // Asked once, and the answer then limits three receivers: the network, the remote interface
    // and the remote clients.
    const bool filtered = LinkCalls().NetShouldSendChange(C);
    // A change from a peer is not sent back.
    change.ForNetwork = filtered && GlobalTables().ConsoleNetworkActive &&
                        !(C.Changes & (chgFromPeer | chgEdited | chgRecall | chgLocalOnly));
    change.ForRemoteInterface = filtered;
    // Looser than the network's rule. With Changes 0x0101, a value from a peer, the network is
    // left out but the remote clients still get it; with 0x0011, an edited value, both are left
    // out and the remote interface alone remains of the three.
    change.ForRemoteClients = filtered && !(C.Changes & (chgEdited | chgLocalOnly));
    listeners.Announce(change);
}

// The forms and services that mirror particular controls.
void NotifyFollowers(tRTControl& C) {
    auto& F = FormCalls();
    const uint8_t m = C.ID.Module, p = C.ID.Parameter, ct = C.ID.ChannelType;
    const bool faderModule = InSet(m, {12, 16, 20});

    tControlFollowers& followers = ControlFollowers();
    // Parameters 0, 226 and 254 count in whichever module they stand; parameter 2 counts in module
    // 11 alone.
    if (p == 0 || p == 226 || p == 254 || (m == 11 && p == 2)) followers.RoutingsChanged.Announce();
    // The channel type is tested first, so SocketType is asked just for IDs above the internal
    // socket outputs. The flag is left for others to act on.
    if (ct > ctInternalSocketOutputs && ControllerChangeState().PluginRackIntegration &&
        SocketType(C.ID.IDhi()) == 28)
        ControllerChangeState().PluginRackChanged = true;
    if (m == 12 && p == 225) followers.InputResourcesChanged.Announce();
    if (ct >= ctInternalSocketInputs || p == 255) IOCalls().CopyAudioControllerTally(C);
    if (faderModule && p == 239) {
        followers.ChannelSetMembersChanged.Announce();
        if (F.ShowsSpillSets() || F.ShowsGroupJoins()) SetRedraw();
    }
    if (m == 3 && F.ShowsGroupJoins()) SetRedraw();
    if ((m == 1 || m == 11) && p == 128) SetRedraw();
    if ((faderModule && (p == 5 || p == 240)) || m == 3 || (ct >= 20 && ct <= 23 && (p == 244 || p == 245))) {
        // Asks for a redraw only while a form that shows these marks is open.
        if (F.ShowsChannelSelection() || F.ShowsSpillSets()) SetRedraw();
    }
    if (m == 11 && p == 56) followers.OscillatorGroupsChanged.Announce();
    if (m == 16 && p == 31) {
        const int32_t spilled = SurfaceCalls().CGSpilled();
        // Concerns the spilled group alone: the control's IDhi must equal the group's number, and
        // a negative answer is ruled out first.
        if (spilled >= 0 && spilled == C.ID.IDhi()) {
            // Once to clear the spill, once to spill again.
            SurfaceCalls().SpillControlGroup(spilled);
            SurfaceCalls().SpillControlGroup(spilled);
        }
    }
}

// The first call after start-up that finds the tally queue dry.
void CompleteStartUp(tConsole& Console) {
    auto& S = ControllerChangeState();
    // Cleared first, so ExternalOptionsAllow applies its normal rules from here on and the next
    // call with a dry queue does not come back in.
    S.StartUp = false;
    SurfaceCalls().AssignMasterSurfaceControls();
    NVRManager().ClearRecovery();
    SessionCalls().EndInitialising();
    // Starts at 1 because rack 0 follows its own rule after the loop. Racks with port code 20 keep
    // their state; the others lose their linked and present bits, and those with port codes 32 and
    // 33 are announced after the bits are gone.
    for (int32_t n = 1; n < RackCount; ++n) {
        tRackRec& r = Rack(n);
        if (r.PortCode == 20) continue;
        r.State &= static_cast<uint8_t>(~(rsLinked | rsPresent));
        if (r.PortCode == 32 || r.PortCode == 33) LinkCalls().RackNotify(n);
    }
    // Console type 14 needs the engine link up before rack 0 gets its tallies; the other types
    // need just the rack present.
    if (RackPresent(0) && (S.EngineLinkOn || Session().ConsoleType != 14)) SendRackTallys(Console, 0);
    if (ConsoleMapGlobals().ConsoleRec.MiscOptions & 0x0200) ConsoleLockCalls().SetSecurityModeStart();
}

// The aux node, peer-mark and recovery steps of a control taken from the tally queue.
void FollowChange(tRTControl& C) {
    const uint8_t m = C.ID.Module, p = C.ID.Parameter;

    // Aux node views.
    const uint8_t soloDisplays = ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode;
    // Parameters 13 and 16 are collected whatever the solo option says, as IDs and not pointers,
    // so a control freed before the lists are read leaves nothing dangling. Parameter 3 opens the
    // node view only with the option on and a non-zero value.
    if (C.ID.ChannelType == ctAuxOutputs && m == 12) {
        if (p == 13) SurfaceSelectionState().AuxFaderLists[0].push_back(C.ID);
        else if (p == 16) SurfaceSelectionState().AuxFaderLists[1].push_back(C.ID);
        else if (p == 3 && soloDisplays != 0 && C.OutputValue != 0) ShowAuxNodeProcessing(C.ID.IDhi());
    } else if (soloDisplays != 0 && m == 23 && p == 3 && C.OutputValue == 0 && C.PrevOutputValue != 0) {
        // Reached on the fall from non-zero to 0, so a repeated 0 does not close the views again.
        CloseAuxNodeProcessing();
    }

    // The console network was told (not for a change from a peer); the mark has served.
    C.Changes &= static_cast<uint16_t>(~chgFromPeer);

    // A renamed or re-routed KPX output socket tells its box.
    if (C.ID.ChannelType > ctInternalSocketOutputs && SocketType(C.ID.IDhi()) == 34 && (p == 0 || p == 255) &&
        !(C.Changes & (chgRecall | chgLocalOnly))) {
        if (tChannel* ch = ChannelOf(C)) IOCalls().KPXSendChannelName(*ch);
    }

    // Comes after the tests above, which still need the recall and local-only marks. If NextValue
    // already differs from Value, another change is waiting and the marks stay for it.
    if (C.NextValue == C.Value) C.Changes = 0;

    // A negative route is a removal request that was not carried out: the route shown goes
    // back to the channel's first output route (output routing) or to none.
    if (DataTypeOf(C) == 2 && SingleBits(C.OutputValue) < 0) {
        // 0 stands for no route. Only module 14 with at least one output socket has a route to go
        // back to.
        int32_t route = 0;
        tChannel* ch = ChannelOf(C);
        if (m == 14 && ch && ch->OutputSockets && ch->OutputSockets->Count() > 0) route = ch->OutputSockets->Items(0);
        // BitsSingle puts the integer's bits into the float unchanged; a numeric conversion would
        // make SingleBits read a different route later.
        C.SetOutputValue(true, true, BitsSingle(route));
    }

    // Nothing is stored while a recovery is going on, nor for data types of 3 and above. This
    // comes after the route step, which may still change the control.
    if (!NVRManager().Recovery && C.Lib && C.Lib->DataType < 3)
        if (auto* c = dynamic_cast<tController*>(&C)) c->NVRstore();
}

} // namespace

// ==== State and hooks ====

tSurfaceSelectionState& SurfaceSelectionState() {
    // Built at the first call, so static initialisers of other units can already use it.
    static tSurfaceSelectionState state;
    return state;
}

tControllerChangeState& ControllerChangeState() {
    static tControllerChangeState state;
    return state;
}

// This list and the followers belong to the session, not to the state records here, so
// ResetControllerChanges leaves the subscriptions alone.
tListenerList<const tControllerChange&>& ControllerChangeListeners() { return Session().Notices.ControllerChanges; }

tControlFollowers& ControlFollowers() { return Session().Notices.ControlFollowers; }

// Assigns into the existing objects, so references handed out earlier stay valid. StartUp becomes
// true again, and the start-up completion will run once more when the queue is next found dry.
void ResetControllerChanges() {
    SurfaceSelectionState() = tSurfaceSelectionState{};
    ControllerChangeState() = tControllerChangeState{};
}

// ==== Processing ====

void ProcessFaderTally(tRTControl& Control) {
    // The short path for faders: the value goes out as it stands, without the flash rule of
    // DispatchTallies, and neither listeners nor followers are told.
    if (!Control.Tallys) return;
    for (int32_t i = 0; i < Control.Tallys->Count(); ++i) {
        const tTallyItem* item = Control.Tallys->Items(i);
        if (item->Kind != tkObject) continue;
        auto* object = dynamic_cast<tSurfaceTallyObject*>(item->Object);
        if (object && object->FaderTally()) SurfaceCalls().ProcessControllerTally(*object, Control, Control.Value);
    }
}

void DispatchTallies(tRTControl& C) {
    float v = C.Value;
    // Changes the local copy alone. Listeners get the control itself and therefore see its real
    // value even in the off phase.
    if (C.FlashLevel != 0 && !ControllerChangeState().FlashPhase) v = 0;

    if (C.Tallys) {
        // From the last item to the first; a handler may take items out of the list.
        for (int32_t i = C.Tallys->Count() - 1; i >= 0; --i) {
            // A handler may remove several items at once. With five items, if the one at index 4
            // takes out three, two are left: indexes 3 and 2 are skipped and the walk goes on at
            // 1.
            if (i >= C.Tallys->Count()) continue;
            // Copied, because a pointer into the list could dangle once a handler removes this
            // item.
            const tTallyItem item = *C.Tallys->Items(i);
            auto* drawn = item.Kind == tkObject ? dynamic_cast<tDrawnControl*>(item.Object) : nullptr;
            if (RTControls().DebugFlag) {
                std::string line = TallyDebugLine(C, v);
                if (item.Kind == tkHardware)
                    line += FormatText("  to: %u %u %u", unsigned(item.Surface), unsigned(item.ObjectType),
                                       unsigned(item.ObjectID));
                else if (drawn)
                    line += "  to " + drawn->OwnerName() + "." + drawn->ControlName();
                SendDebugText(line);
            }
            // Hardware items have served with the diagnostic line above; no value is sent to them
            // from here.
            if (item.Kind != tkObject || !item.Object) continue;
            if (auto* form = dynamic_cast<tChannelView*>(item.Object)) {
                // A channel view gets no value, it is just raised to the front.
                form->BringToFront();
            } else if (auto* object = dynamic_cast<tSurfaceTallyObject*>(item.Object)) {
                SurfaceCalls().ProcessControllerTally(*object, C, v);
            } else if (drawn) {
                switch (DataTypeOf(C)) {
                    case 4: {
                        auto* controller = dynamic_cast<tController*>(&C);
                        if (drawn->OnRoutingForm()) {
                            if (controller) FormCalls().ChangeSocketLabel(*drawn, *controller);
                            break;
                        }
                        // The control's own reference goes first and the changed controller is the
                        // fallback. The text below is built from the OutputValue of whichever was
                        // chosen, not from v, so flashing does not alter a caption.
                        tController* named = drawn->ReferencedController();
                        if (!named) named = controller;
                        if (named) drawn->SetCaption(GetStringValue(*named, true, named->OutputValue).str());
                        drawn->RefreshValue();
                        break;
                    }
                    case 2:
                        // The float holds a route in its bits. A negative one is a removal request
                        // and is drawn as 0 until FollowChange has put a shown route back.
                        drawn->SetValue(SingleBits(v) < 0 ? 0.0f : v);
                        if (FormCalls().ShowsChannelSelection()) SetRedraw();
                        break;
                    default: drawn->SetValue(v); break;
                }
            }
        }
    }

    AnnounceChange(C);
    NotifyFollowers(C);
}

bool ProcessControllerChanges() {
    // The steps below touch forms and unguarded state, so calls from other threads leave before a
    // queue is read.
    if (!OnRTMainThread()) return false;
    auto& rt = RTControls();
    tRTControl* C = nullptr;
    // Faders go first: while this queue holds a control, the tally queue and the work for a dry
    // queue both wait.
    if (rt.FaderTallyQueue.Retrieve(C)) {
        if (C->Changes & chgValue) ProcessFaderTally(*C);
        return true;
    }

    bool taken = false;
    if (rt.TallyQueue.Retrieve(C)) {
        taken = true;
        // A control without the value mark is dropped, yet it counts as taken, so the caller keeps
        // on calling.
        if (C->Changes & chgValue) {
            DispatchTallies(*C);
            FollowChange(*C);
        }
    }

    tConsole* console = Console();
    // Tested after the retrieval, so the call that takes the last control does this work too,
    // unless a handler queued more. It runs again on later calls that find the queue empty, which
    // is why the steps here are guarded by flags that they clear or states that they bring into
    // line.
    if (rt.TallyQueue.Empty() && console) {
        auto& S = ControllerChangeState();
        if (S.StartUp && !S.SessionStartHold) CompleteStartUp(*console);
        SnapshotCalls().ControllerQueueDry();
        if (S.SnapshotChangesPending) {
            S.SnapshotsChanged = true;
            S.SnapshotChangesPending = false;
        }
        // A reference, so the assignment below switches the console network itself. Waiting for a
        // dry queue lets the changes queued before the switch be announced under the old state,
        // which AnnounceChange reads.
        auto& network = GlobalTables().ConsoleNetworkActive;
        if (S.PendingConsoleNetwork != network && S.ConsoleNetworkSwitchAllowed) {
            network = S.PendingConsoleNetwork;
            if (S.ConsoleNetworkFollowUpAsked) S.ConsoleNetworkFollowUp = true;
        }
    }
    return taken;
}

// ==== Aux node views ====

void ShowAuxNodeProcessing(uint16_t AuxID) {
    auto& SS = SurfaceSelectionState();
    auto& surfaces = SurfaceCalls();
    SS.CurrentAuxNode = AuxID;
    // The low byte of the aux ID goes out on top of 0x500: a low byte of 3 is sent as 0x503.
    // CloseAuxNodeProcessing sends 0 instead.
    LinkCalls().SendRemoteCommand(rcAuxNodeCommand, rcAuxNodeSubID, (AuxID & 0xFF) + 0x500, 0);

    const uint8_t mode = ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode;
    tConsole* console = Console();
    // Both ends are included; the default range 0 to 3 covers four screens.
    for (int32_t screen = SS.FirstSurfaceScreen; screen <= SS.LastSurfaceScreen; ++screen) {
        tChannel* ch = surfaces.SelectedStripChannel(screen);
        if (!ch) continue;
        const uint8_t t = static_cast<uint8_t>(ch->DataRec.ID >> 8);
        // The high byte of a channel ID is its type. Strips of types 1 to 4 and group outputs may
        // show a node view; other screens stay as they are.
        if (!((t >= 1 && t <= 4) || t == ctGroupOutputs)) continue;
        bool opened = false;
        if (mode == 1) opened = surfaces.DisplayNodalProcessing(screen, AuxID);
        else if (mode == 2 && console && console->IsKlangEnabled())
            opened = surfaces.DisplayKlangProcessing(screen, AuxID);
        // The switches are assigned anew just on screens 0 and 3, and not on the one that shows
        // the aux rows.
        if (opened && (screen == 0 || screen == 3) && screen != SS.AuxRowsScreen)
            surfaces.AssignSurfaceChannelSwitches(screen);
    }
}

void CloseAuxNodeProcessing() {
    auto& SS = SurfaceSelectionState();
    // Cleared before the views close, so code that runs during the closing already finds no
    // current aux. Unlike the opening, the closing asks neither the mode nor the strip's channel
    // type.
    SS.CurrentAuxNode = 0;
    LinkCalls().SendRemoteCommand(rcAuxNodeCommand, rcAuxNodeSubID, 0, 0);
    for (int32_t screen = SS.FirstSurfaceScreen; screen <= SS.LastSurfaceScreen; ++screen)
        SurfaceCalls().CloseNodeViews(screen);
}

// The constant is there for its initialiser, which registers the reset while the program loads;
// nothing reads its value.
[[maybe_unused]] const bool ControllerChangesResetRegistered = RegisterUnitReset("ControllerChanges", &ResetControllerChanges);

} // namespace zx
