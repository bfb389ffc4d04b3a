/*
 * Drives the recorder by building OSC messages and handing them to SendToRecorder, which quietly
 * drops them when there is no bridge or recorder connection. The transport, marker and option
 * commands also broadcast themselves to the network when ToNetwork is set, whether or not the
 * recorder was reached. RegisterMurrenCommands puts the commands in the command list, and the
 * bridge registration ties an incoming "/request_names" to the channel info command. The marker
 * option is shared state in the console options: the command changes it and the snapshot listener
 * reads it at each recall.
 */
#include "macros/MurrenIntegration.h"

#include <array>
#include <span>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "macros/MacroData.h"
#include "macros/OSCMessageBuilder.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Nothing goes out without the bridge and a recorder connection; the connection is looked up
// for every message, as the user may change the connections at any time.
void SendToRecorder(tOSCMessageBuilder& Message) {
    tBridgeCalls& bridge = BridgeCalls();
    if (!bridge.BridgeLoaded()) return;
    const int32_t connection = bridge.RecorderConnection();
    if (connection < 0) return;
    const std::string bytes = Message.Finalise();
    // Passed as pointer and length because an OSC message holds zero bytes inside it and would be
    // cut short as a C string. The span points into the local string, so it is valid only during
    // this call.
    bridge.SendOSCToConnection(connection, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

const char* TransportAddress(uint16_t SubID) {
    static constexpr std::array<const char*, 7> addresses = {"/transport_play", "/transport_stop",   "/rewind",
                                                             "/ffwd",           "/goto_start",       "/rec_enable_toggle",
                                                             "/add_marker"};
    // Sub-IDs count from 1: 1 gives "/transport_play", 7 gives "/add_marker". 0 or anything above
    // 7 gives null, on which the transport command neither sends nor broadcasts.
    return SubID >= 1 && SubID <= addresses.size() ? addresses[SubID - 1u] : nullptr;
}

} // namespace

bool MurrenSendSnapshotMarkers() { return ConsoleMapGlobals().ConsoleOptions.MurrenSendSnapshotMarkers; }

tListenerList<>& MurrenMarkersChanged() { return MacroData().MurrenMarkersChanged; }

void MurrenTransportCommand(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    const char* address = TransportAddress(SubID);
    if (!address) return;
    tOSCMessageBuilder message(address);
    // The recorder gets the fixed argument 1; Index and Value travel only in the network
    // broadcast.
    message.Append(1);
    SendToRecorder(message);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(MurrenCommandSection, SubID, Index, Value);
}

void MurrenLocateMarkerCommand(int32_t Index, const std::string& Name, bool ToNetwork) {
    if (Name.empty()) return;
    tOSCMessageBuilder message("/marker");
    message.Append(Name);
    SendToRecorder(message);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(MurrenCommandSection, mrcLocateMarker, Index, Name);
}

void MurrenChannelInfoCommand() {
    tConsole* console = Console();
    const tGroup* inputs = console ? console->FindGroup(ctInputs) : nullptr;
    if (!inputs) return;
    for (int i = 0; i < inputs->Count(); ++i) {
        const tChannel* channel = (*inputs)[i];
        // The channel number is part of the address and the arguments follow in Append order:
        // logical channel 5 sends "/strip/name/5" with the type tags ",si", title first and width
        // second.
        tOSCMessageBuilder message("/strip/name/" + std::to_string(channel->DataRec.nLogicalChannel));
        message.Append(channel->DataRec.Title.str());
        message.Append(static_cast<int32_t>(channel->DataRec.StereoMode));
        SendToRecorder(message);
    }
}

void MurrenSnapshotMarkersCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    bool& on = ConsoleMapGlobals().ConsoleOptions.MurrenSendSnapshotMarkers;
    // The reference writes straight into the stored option, so listeners that read it during
    // Announce below already see the new state.
    on = Value == -1 ? !on : Value == 1;
    MurrenMarkersChanged().Announce();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MurrenCommandSection, mrcSnapshotMarkers, Index, false, Value);
}

void SendMurrenSnapshot() {
    const tSnapshotList& list = SnapshotList();
    const tConsoleSnapshot* snapshot = list.Snapshot(list.CurrentSnapshotIndex);
    if (!snapshot) return;
    std::string text = snapshot->IsGrouped() ? "+" : "";
    text += SnapshotNumberToStr(snapshot->Number) + " " + snapshot->Name.str();
    tOSCMessageBuilder message("/snapshot");
    message.Append(text);
    SendToRecorder(message);
}

void RegisterMurrenCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    auto transport = [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
        MurrenTransportCommand(SubID, Index, Value, ToNetwork);
    };
    const char* names[] = {"Play", "Stop", "Rewind", "Forward", "Return to Start", "Record Arm", "Add Marker"};
    // The names stand in the same order as the addresses in TransportAddress, so a change to one
    // table needs the same change in the other. One handler serves the seven items and tells them
    // apart by SubID.
    for (uint16_t sub = 1; sub <= 7; ++sub)
        list.CreateItem(MurrenCommandSection, sub, names[sub - 1], MurrenMacroGroup, transport, -1, -1);
    list.CreateTextItem(MurrenCommandSection, mrcLocateMarker, "Locate Marker", MurrenMacroGroup,
                        [](tCommandList*, uint16_t, int32_t Index, const std::string& Name, bool ToNetwork) {
                            MurrenLocateMarkerCommand(Index, Name, ToNetwork);
                        });
    list.CreateHiddenItem(MurrenCommandSection, mrcChannelInfo, "Send Channel Info", MurrenMacroGroup,
                          [](tCommandList*, uint16_t, int32_t, int32_t, bool) { MurrenChannelInfoCommand(); }, 0, 1);
    list.CreateItem(MurrenCommandSection, mrcSnapshotMarkers, "Send Snapshot Markers", MurrenMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MurrenSnapshotMarkersCommand(Index, Value, ToNetwork);
                    }, 0, 1);
}

void RegisterMurrenBridgeCommands() {
    constexpr uint16_t ReceiveFlags = 256;
    constexpr int32_t OSCProtocol = 0;
    // Section and sub-ID must match the hidden item made in RegisterMurrenCommands.
    BridgeCalls().StoreBridgeCommand(BridgeControlRecord(MurrenCommandSection, mrcChannelInfo), MurrenMacroGroup, 0, 0,
                                     0, 0, 0, ReceiveFlags, OSCProtocol, "/request_names", "");
}

void ListenForMurrenSnapshotRecalls() {
    static tSubscription recalls;
    // Static, so the subscription outlives this function. The option is tested at each recall, so
    // switching it needs no new subscription.
    recalls = SubscribeSession(SnapshotRecalled, [](int32_t) {
        if (MurrenSendSnapshotMarkers()) SendMurrenSnapshot();
    });
}

} // namespace zx
