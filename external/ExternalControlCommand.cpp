/*
 * Carries out the console's external control commands: opening the panel, switching the bridge
 * connections, choosing the active external systems and adding control modules to channels or
 * removing them. RegisterExternalControlCommands enters them in the command list, whose callbacks
 * hand index, value and network flag to the functions here. They share the option bits in the
 * console record, which decide the kind of module a channel gets. A typical handler resolves a
 * toggle, changes the state, refreshes the panel and then passes the command on. Spacemap messages
 * take another path: they fill a record kept by channel ID and redraw the field concerned.
 */
#include "external/ExternalControlCommand.h"

#include "external/AFMObjects.h"
#include "external/BridgeCommandSets.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlFormCalls.h"
#include "external/ExternalKlang.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "external/ProtocolLists.h"
#include "external/ZurozuCommands.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalData.h"
#include "foundation/Group.h"
#include "external/ZurozuReceivers.h"
#include "foundation/LinkCalls.h"
#include "macros/MurrenIntegration.h"
#include "platform/HostAddress.h"
#include "platform/Exceptions.h"
#include "snapshots/BridgeCalls.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ViewsChanged.h"

namespace zx {

// Several option bits may be set at once, so the order of this list is the priority: with the
// ekDnB and ekAFM bits both set the result is ekDnB. ekNone means that none of the four is chosen.
uint8_t ChosenExternalKind() {
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    for (const uint8_t kind : {ekLISA, ekDnB, ekAFM, ekSpacemap})
        if (options & (1u << kind)) return kind;
    return ekNone;
}

// ChannelID is looked up as an ID, not as a channel number, and an unknown one is ignored. Types
// other than control and view do nothing.
void ExternalControlModuleCommand(uint8_t Type, uint16_t ChannelID, int32_t Value) {
    tConsole* console = ConsoleMapGlobals().Console;
    tChannel* channel = console ? console->FindChannelID(ChannelID) : nullptr;
    if (!channel) return;
    if (Type == ExternalCommandControl) {
        const uint8_t kind = ChosenExternalKind();
        // Adding needs both a nonzero Value and a chosen kind; a nonzero Value with no kind chosen
        // goes to the removal branch, with ekNone as the kind.
        if (Value != 0 && kind != ekNone) AddExternalControlModule(*channel, kind);
        else RemoveExternalControlModule(*channel, kind);
    } else if (Type == ExternalCommandView) {
        ViewExternalControlModule(*channel, Value != 0 ? 1 : 0);
    }
}

namespace {

// Bit number in ExternalOptions, set by ChannelExternalOptionsCommand while ekLISA or ekAFM is on.
constexpr uint16_t ElementSuppressRetransmit = 14;
// Group under which SpacemapGetEverything writes its query; the Spacemap text commands are
// registered with the same number.
constexpr int32_t BridgeQueryGroup = 206;

// Gives a reference to the word in the console record, so setting or clearing a bit through it
// changes the console's own options at once.
uint16_t& Options() { return ConsoleMapGlobals().ConsoleRec.ExternalOptions; }
bool Element(uint8_t n) { return (Options() >> n) & 1; }

// A two-state value: -1 toggles the current state, 0 is off, anything else on.
bool NewState(int32_t Value, bool Current) { return Value == -1 ? !Current : Value != 0; }

// Does nothing while the panel is closed, so handlers can call it after a change without checking
// first.
void RefreshPanel() {
    if (ExternalControlFormCalls().ExternalControlPanelOpen()) ExternalControlFormCalls().RefreshExternalControlPanel();
}

// Adapts the master handler to the command list's callback form. SubID is passed through because
// several commands share this one callback.
void Master(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    ExternalMasterCommandHandler(SubID, Index, Value, ToNetwork);
}

void Klang(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    KlangCommandHandler(SubID, Index, Value, ToNetwork);
}

} // namespace

// Uses the same priority as ChosenExternalKind but ends in ekGenericOSC instead of ekNone, so a
// channel can still be given a module when none of the four systems is selected.
uint8_t ChannelControllerKind() {
    if (Element(ekLISA)) return ekLISA;
    if (Element(ekDnB)) return ekDnB;
    if (Element(ekAFM)) return ekAFM;
    if (Element(ekSpacemap)) return ekSpacemap;
    return ekGenericOSC;
}

void ExternalControlPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tExternalControlFormCalls& forms = ExternalControlFormCalls();
    // The toggle is resolved before anything else, so the broadcast below carries 0 or 1 and not
    // -1.
    if (Value == -1) Value = forms.ExternalControlPanelOpen() ? 0 : 1;
    // Without the library the forms are left alone, yet the broadcast and the ViewsChanged mark
    // below still happen.
    if (CueRelayPresent()) {
        if (Value == 0) {
            forms.CloseExternalControlPanel();
        } else if (Value == 1) {
            if (!forms.ExternalControlPanelOpen()) forms.OpenExternalControlPanel();
        } else if (Value == 2) {
            // Value 2 works in two steps: a panel that is covered or closed is brought to the
            // front, and one already on top is closed.
            if (forms.ExternalControlPanelOnTop()) forms.CloseExternalControlPanel();
            else forms.BringExternalControlPanelToFront();
        }
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ExternalControlSection, 0, Index, false, Value);
    ViewsChanged() = true;
}

// With the library absent this returns before touching the flag, so the stored state stays as it
// was and no remote command is sent.
void EnableExternalControlCommand(int32_t Value) {
    if (!CueRelayPresent()) return;
    bool& on = ControllerChangeState().ExternalControlOn;
    const bool next = NewState(Value, on);
    // There is no test for an unchanged state: a repeated 1 calls OpenConnections again and also
    // resets the receivers.
    if (next) OpenConnections();
    else CloseConnections();
    on = next;
    ResetReceiverConnections();
    RefreshPanel();
    LinkCalls().SendRemoteCommand(ExternalControlSection, 6, next ? 1 : 0, 0);
}

void ChannelExternalOptionsCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // The index is a bit number in a 16-bit word, hence the limit of 15.
    if (!CueRelayPresent() || Index < 0 || Index > 15) return;
    const auto element = static_cast<uint8_t>(Index);
    const bool next = NewState(Value, Element(element));
    const auto bit = static_cast<uint16_t>(1u << element);
    // The bit changes before the steps below, because ChannelControllerKind and the later Element
    // tests read the options anew.
    if (next) Options() |= bit;
    else Options() &= static_cast<uint16_t>(~bit);
    if (element <= ekSpacemap) {
        ExternalControlFormCalls().CloseChannelOutputForms(!next);
        // Switching a system off takes the modules from the input and group output channels.
        // ToNetwork is false here so that no broadcast goes out per channel; the option command
        // itself is mirrored once at the end.
        if (!next)
            if (tConsole* console = Console())
                for (const uint8_t type : {ctInputs, ctGroupOutputs})
                    if (tGroup* g = console->FindGroup(type))
                        for (tChannel* ch : *g) ChannelExternalControlCommand(ch->DataRec.ID, 0, false);
        BuildBridgeCommandSets();
        // Tested after the change and whichever system was switched: turning another one on or off
        // sets the bit too if ekLISA or ekAFM is still on. Nothing here clears it when both go
        // off; that takes a command with index 14.
        if (Element(ekLISA) || Element(ekAFM)) Options() |= static_cast<uint16_t>(1u << ElementSuppressRetransmit);
    } else if (next && element == 10) {
        // Options 10 and 11 exclude each other. With 10 on (0x0400), switching 11 on leaves 0x0800
        // of the two, and the levels are copied in the opposite direction. Switching either off
        // copies nothing.
        Options() &= static_cast<uint16_t>(~(1u << 11));
        CopyAuxToKlang(false, false);
    } else if (next && element == 11) {
        Options() &= static_cast<uint16_t>(~(1u << 10));
        CopyKlangToAux();
    }
    RefreshPanel();
    // The remote is told the resolved state, while the network mirror below gets Value as it came
    // in, so a toggle travels as -1.
    LinkCalls().SendRemoteCommand(ExternalControlSection, 10, next ? 1 : 0, Index);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ExternalControlSection, 10, Index, false, Value);
}

void ChannelExternalControlCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tConsole* console = Console();
    // Index is a channel ID; the upper bound keeps the cast to 16 bits from turning a larger
    // number into some other channel's ID.
    if (!console || Index < 0 || Index > 0xFFFF) return;
    tChannel* channel = console->FindChannelID(static_cast<uint16_t>(Index));
    if (!channel) return;
    const uint8_t kind = ChannelControllerKind();
    // A toggle is decided once, from the named channel: any bit in ExternalControllers counts as
    // on. The partner below gets the same result instead of toggling by its own state.
    const bool on = Value == -1 ? channel->DataRec.ExternalControllers == 0 : Value != 0;
    auto apply = [&](tChannel& ch) {
        if (on) AddExternalControlModule(ch, kind);
        else RemoveExternalControlModule(ch, kind);
    };
    apply(*channel);
    // For such a group output, BussID holds the ID of the partner channel, which must change along
    // with it. The comparison avoids applying the change twice when the ID leads back to the same
    // channel.
    if (channel->ChannelGroup() == ctGroupOutputs && channel->DataRec.StereoMode == 2)
        if (tChannel* partner = console->FindChannelID(channel->DataRec.BussID))
            if (partner != channel) apply(*partner);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ExternalControlSection, 8, Index, Value);
}

void ChannelExternalViewCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tConsole* console = Console();
    if (!console || Index < 0 || Index > 0xFFFF) return;
    tChannel* channel = console->FindChannelID(static_cast<uint16_t>(Index));
    if (!channel) return;
    const uint8_t set = channel->DataRec.ExternalControllers;
    // Bit 0 of ExternalControllers is the view state, so with that bit set a -1 gives 0.
    int32_t view = Value == -1 ? !(set & 1) : Value;
    // A channel with none of these four kinds has no view to show: the request is forced to 0 even
    // when Value is 1.
    constexpr uint8_t Viewable = (1u << ekLISA) | (1u << ekDnB) | (1u << ekAFM) | (1u << ekSpacemap);
    if (!(set & Viewable)) view = 0;
    ViewExternalControlModule(*channel, static_cast<uint8_t>(view != 0 ? 1 : 0));
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ExternalControlSection, 9, Index, Value);
}

void SetAFMLayerCommand(int32_t Value, bool ToNetwork) {
    // The layer is kept twice: the running value in full and the console option as one byte, so
    // the option holds the low 8 bits.
    CurrentAFMLayer() = Value;
    ConsoleMapGlobals().ConsoleOptions.AFMLayerID = static_cast<uint8_t>(Value);
    RefreshPanel();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ExternalControlSection, 31, 0, Value);
}

void SetAFMXYDACommand(int32_t Value, bool ToNetwork) {
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = static_cast<uint8_t>(Value);
    // Only the rebuilding of bridge commands depends on the library; the option, the notation and
    // the panel are updated without it as well.
    if (CueRelayPresent()) BuildAFMConsoleBridgeCommands();
    UpdateAFMNotation(static_cast<uint8_t>(Value));
    RefreshPanel();
    if (ToNetwork) LinkCalls().NetBroadcastCommand(ExternalControlSection, 32, 0, Value);
}

namespace {

// The input channel a Spacemap message names, or null.
tChannel* SpacemapChannel(int32_t Index) {
    tConsole* console = Console();
    // Index is an input channel number counting from 1, unlike the channel IDs used by the channel
    // commands above; 0 gives null and the message is dropped.
    if (!console || Index < 1 || Index > 0xFFFF) return nullptr;
    return console->FindChannel(ctInputs, static_cast<uint16_t>(Index));
}

} // namespace

// The record is found by the channel's ID, not by the number in the message. An unknown SubID
// returns before the redraw.
void SpacemapTextCommand(uint16_t SubID, int32_t Index, const std::string& Text) {
    tChannel* ch = SpacemapChannel(Index);
    if (!ch) return;
    tMeyerExternalControlRec& r = MeyerExternalControlRec(ch->DataRec.ID);
    switch (SubID) {
        case 22: r.SpaceMapAName = Text; break;
        case 23: r.SpaceMapBName = Text; break;
        // The status depends on the name stored so far: while that is "(unassigned)", an incoming
        // "play" is stored as "pause". A name arriving later does not revise a status already
        // stored.
        case 21: r.TrajectoryStatus = r.TrajectoryName.view() == "(unassigned)" ? std::string("pause") : Text; break;
        case 25: r.TrajectoryName = Text; break;
        case 24: r.Name = Text; break;
        default: return;
    }
    ExternalControlFormCalls().RedrawSpacemapField(ch->DataRec.ID, SubID);
}

// Values are stored as they arrive, with no range check, and are not passed on from here; the
// redraw shows the field that SubID names.
void SpacemapTouchCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    tChannel* ch = SpacemapChannel(Index);
    if (!ch) return;
    tMeyerExternalControlRec& r = MeyerExternalControlRec(ch->DataRec.ID);
    switch (SubID) {
        case 26: r.TouchXY = Value; break;
        case 27: r.TouchCrossFade = Value; break;
        case 28: r.TouchSpread = Value; break;
        case 29: r.TouchRate = Value; break;
        default: return;
    }
    ExternalControlFormCalls().RedrawSpacemapField(ch->DataRec.ID, SubID);
}

void SpacemapGetEverything() {
    // The query needs a connection in the OSC list flagged cfOtherOSC; its receive port goes into
    // the text as the port to answer to.
    const tConnectionRec* device = FindConnectionWithFlag(OSCConnectionsList(), ptOSC, cfOtherOSC);
    if (!device) return;
    std::string address, mask;
    HostNetworkAddress(address, mask);
    const std::string text =
        FormatText("osc /vmixerd/resendallosc (string)%s,(int32)%d", address.c_str(), int32_t(device->ReceivePort));
    // The whole request is in the text, so the four value bytes are zero. It reaches the
    // connections on which this command is enabled.
    WriteCommandFromConsole(BridgeControlRecord(SpacemapSection, 20), BridgeQueryGroup, 20, {0, 0, 0, 0}, text);
}

void RegisterExternalControlCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Command 0 marks the whole set as registered, so a second call adds nothing. It must stay
    // among the items created here, or the check no longer works.
    if (list.Find(ExternalControlSection, 0)) return;
    const uint16_t S = ExternalControlSection, M = SpacemapSection;
    list.CreateItem(S, 0, "External Control panel", 550, [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
        ExternalControlPanelCommand(I, V, N);
    }, 0, 1);
    // Index and network flag are dropped: this command applies to the console as a whole and is
    // reported to the remote, not broadcast.
    list.CreateItem(S, 6, "Enable External Control", 550,
                    [](tCommandList*, uint16_t, int32_t, int32_t V, bool) { EnableExternalControlCommand(V); }, 0, 1);
    list.CreateItem(S, 8, "Channel External Control", 0, [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
        ChannelExternalControlCommand(I, V, N);
    }, 0, 1);
    list.CreateItem(S, 9, "Channel External View", 0, [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
        ChannelExternalViewCommand(I, V, N);
    }, 0, 1);
    list.CreateItem(S, 10, "Channel External Options", 0, [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
        ChannelExternalOptionsCommand(I, V, N);
    }, 0, 1);
    list.CreateHiddenItem(S, 11, "Klang/RequestAll", 206, &Klang, 0, 0);
    list.CreateHiddenItem(S, 20, "Klang/Console", 550, &Klang, 0, 0);
    list.CreateHiddenItem(S, 21, "Klang/Reply", 550, &Klang, 0, 0);
    list.CreateItem(S, 12, "Enable KLANG", 550, &Klang, 0, 1);
    list.CreateItem(S, 13, "Bypass KLANG", 550, &Klang, 0, 1);
    list.CreateHiddenItem(S, 14, "Bypass KLANG request", 550, &Klang, 0, 1);
    list.CreateItem(S, 18, "Import levels to KLANG", 550, &Klang, 0, 0);
    list.CreateItem(S, 19, "Import levels & pans to KLANG", 550, &Klang, 0, 0);
    list.CreateItem(S, 39, "Enable mapped KLANG channels", 550, &Klang, 0, 0);
    list.CreateItem(S, 16, "Set L-ISA Master", 0, &Master, 0, 0);
    // One routine serves the five text commands and tells them apart by SubID; the network flag is
    // dropped, so received texts are not sent on.
    const auto text = [](tCommandList*, uint16_t Sub, int32_t I, const std::string& T, bool) {
        SpacemapTextCommand(Sub, I, T);
    };
    list.CreateHiddenTextItem(M, 22, "*/spacemap/A/name", 206, text);
    list.CreateHiddenTextItem(M, 23, "*/spacemap/B/name", 206, text);
    list.CreateHiddenTextItem(M, 21, "*/trajectory/status", 206, text);
    list.CreateHiddenTextItem(M, 25, "*/trajectory/name", 206, text);
    list.CreateHiddenTextItem(M, 24, "*/channel/name", 206, text);
    list.CreateHiddenTextItem(M, 20, "MeyerSpaceMap GetEverything", 206,
                              [](tCommandList*, uint16_t, int32_t, const std::string&, bool) { SpacemapGetEverything(); });
    const auto touch = [](tCommandList*, uint16_t Sub, int32_t I, int32_t V, bool) { SpacemapTouchCommand(Sub, I, V); };
    list.CreateItem(M, 26, "MeyerSpaceMap Touch XY", 0, touch, 0, 1);
    list.CreateItem(M, 27, "MeyerSpaceMap Touch Crossfade", 0, touch, 0, 1);
    list.CreateItem(M, 28, "MeyerSpaceMap Touch Spread", 0, touch, 0, 1);
    list.CreateItem(M, 29, "MeyerSpaceMap Touch Rate", 0, touch, 0, 1);
    list.CreateHiddenItem(S, 33, "fm/corvex/master/on", 206, &Master, 0, 1);
    list.CreateItem(S, 16, "Set L-ISA Master", 0, &Master, 0, 0);
    tCommandRec* level = list.CreateHiddenItem(S, 17, "lisa/master/level", 206, &Master, 0, 1);
    // The data type is no argument of the create call, so it is set on the returned record
    // straight away.
    level->DataType = 1;
    tCommandRec* afm = list.CreateHiddenItem(S, 34, "fm/corvex/master/level", 206, &Master, -84, 10);
    afm->DataType = 1;
    list.CreateItem(S, 31, "Set AFM Layer ID", 0,
                    [](tCommandList*, uint16_t, int32_t, int32_t V, bool N) { SetAFMLayerCommand(V, N); }, 0, 0);
    list.CreateItem(S, 32, "Set AFM XYDA ID", 0,
                    [](tCommandList*, uint16_t, int32_t, int32_t V, bool N) { SetAFMXYDACommand(V, N); }, 0, 0);
    // These sets come after the check at the top, so they too are registered once.
    RegisterZurozuCommands();
    RegisterMurrenCommands();
}

} // namespace zx
