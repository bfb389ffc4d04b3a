/*
 * Connects the receiver model to the outside through console commands. RegisterZurozuCommands
 * enters the commands with their handlers in the command list, and StoreZurozuBridgeCommands gives
 * the bridge the OSC addresses that lead to them, so a message from a receiver ends in one of the
 * handlers here. Where the index is packed, the handler splits it into a low and a high word,
 * finds the receiver and passes the value to it or to its device. Property changes are then
 * forwarded through NetConsoleCalls or LinkCalls. Heartbeat answers and macros for the receivers
 * go the other way, through SendToConnection.
 */
#include "external/ZurozuCommands.h"

#include <string_view>

#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "external/ZurozuReceivers.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "links/NetConsoleCalls.h"
#include "macros/MacroData.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

// Low and High split a packed index: 196610 is 3 × 65536 + 2, so Low gives 2 and High gives 3. The
// cast to unsigned makes the shift bring in zeros for a negative index too.
uint16_t Low(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
uint16_t High(int32_t v) { return static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16); }

// One integer as the bridge's argument block: four bytes, most significant first.
std::array<uint8_t, 4> Block(int32_t Value) {
    // Shifting the unsigned value gives the same byte order on any machine: 258 becomes 0, 0, 1,
    // 2.
    const auto u = static_cast<uint32_t>(Value);
    return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
            static_cast<uint8_t>(u)};
}

// Sends one integer, hence the type tag "i" with a single four-byte block. The control record and
// macro group are formed as in StoreZurozuBridgeCommands, so the two must stay in step.
void SendToConnection(uint16_t SubID, int32_t Index, int32_t Value, int32_t Connection) {
    const std::array<uint8_t, 4> block = Block(Value);
    WriteOSCCommandFromConsoleToConnection(BridgeControlRecord(ZurozuCommandSection, SubID), ZurozuMacroGroup, Index,
                                           "i", block, Connection);
}

} // namespace

// Checks the option and the audio master role but not the registry, so macros fire without any
// receiver object. Both sides of a receiver press the same button: index 5 × 65536 + 4 comes from
// DeviceID 4, which is receiver 2, and fires button 4 (macros count from 1, buttons from 0) of 143
// + 2 = 145.
void ZurozuFireMacroCommand(int32_t anIndex) {
    if (!ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled || !IOServices().AudioMaster) return;
    const uint16_t receiver = ZurozuIDOfDeviceID(Low(anIndex));
    const uint16_t macro = High(anIndex);
    MacrosList().FireButton(static_cast<uint8_t>(143 + receiver), static_cast<uint8_t>(macro - 1));
}

// Here the index is a position in the connection list, not a packed word.
void ZurozuHeartbeatCommand(int32_t anIndex) {
    if (!CueRelayPresent() || !ControllerChangeState().ExternalControlOn) return;
    tConnectionRec* r = GetConnection(OSCConnectionsList(), anIndex);
    if (!r) return;
    // Clearing the missed count and answering come before the integration check, so the connection
    // is kept alive even while the integration is off.
    r->MissedAYTs = 0;
    const int32_t device = r->DeviceID;
    SendToConnection(zcHeartbeat, 0, 1, anIndex);
    if (!ZurozuIntegrationActive()) return;
    // A heartbeat does not create a receiver; it marks the side of a known one as connected, an
    // even DeviceID being side B. The first one after a loss makes SetConnected subscribe again.
    if (tZurozuReceiver* receiver = FindReceiverForDeviceID(device)) receiver->SetConnected(true, (device & 1) == 0);
}

// Sends a macro to both sides of the receiver whose Zurozu ID is the low word; the high word is
// the macro number. ID 3 gives DeviceIDs 5 and 6.
void FireZurozuMacroCommand(int32_t anIndex, int32_t aValue) {
    if (!ZurozuIntegrationActive()) return;
    const int32_t sideA = 2 * Low(anIndex) - 1;
    tConnectionList& list = OSCConnectionsList();
    const int a = FindEnabledZurozuConnection(list, sideA);
    if (a >= 0) SendToConnection(zcFireMacroFromReceiver, High(anIndex), aValue, a);
    // Side B exists for IDs 1 to 5, whose side A numbers are 1 to 9. ID 7 has side A 13 and stops
    // here; otherwise 14 would be looked up.
    if (sideA < 1 || sideA > 10) return;
    const int b = FindEnabledZurozuConnection(list, sideA + 1);
    if (b >= 0) SendToConnection(zcFireMacroFromReceiver, High(anIndex), aValue, b);
}

// The low word is taken as the Zurozu ID itself, unlike the other replies: which number the
// bridge puts there for this address is the bridge's business.
void ZurozuChannelCountCommand(int32_t anIndex, int32_t aValue) {
    // A count above 0 makes the receiver ask for its channel names in turn.
    if (!ZurozuIntegrationActive()) return;
    if (tZurozuReceiver* r = FindReceiver(Low(anIndex))) r->SetChannelCount(aValue);
}

// Asks for the registry rather than for ZurozuIntegrationActive, which is false while the option
// is off and would make switching on impossible. A value other than 1 switches off. The command is
// passed on even if the option already had that value.
void EnableZurozuIntegrationCommand(uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    if (!ZurozuReceivers()) return;
    SetZurozuIntegrationEnabled(aValue == 1);
    NetConsoleCalls().SendRemoteCommand(ZurozuCommandSection, anID, anIndex, aValue);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ZurozuCommandSection, anID, anIndex, true, aValue);
}

// The index is the DeviceID itself: odd means side A, even side B. A value other than 1 counts as
// disconnected.
void ZurozuConnectionStateCommand(int32_t anIndex, int32_t aValue) {
    if (!ZurozuIntegrationActive()) return;
    if (tZurozuReceiver* r = FindReceiverForDeviceID(anIndex)) r->SetConnected(aValue == 1, (anIndex & 1) == 0);
}

// Takes one property of one RF channel: the high word is the channel, the low word the DeviceID of
// the connection. Index 7 × 65536 + 3 is channel 7 of receiver 2.
void ZurozuChannelPropertyCommand(uint16_t anID, int32_t anIndex, int32_t aValue, const std::string& Text) {
    if (!ZurozuIntegrationActive()) return;
    const uint16_t rx = High(anIndex);
    tZurozuReceiver* r = FindReceiverForDeviceID(Low(anIndex));
    // A receiver has RF channels 1 to 32; a message naming another one is no channel of it.
    if (!r || rx < 1 || rx > ZurozuMaxChannels) return;
    // Cut once here, so the name list, the panel, the device and the forwarded command carry the
    // same text.
    const std::string text = Text.substr(0, ZurozuTextLength);
    if (anID == zcChannelName) {
        auto& names = r->ChannelNames();
        // Names are kept for channels without a device too. An empty name removes the entry, and
        // the panel is told of it only if there was one to remove.
        const bool removed = text.empty() && names.erase(rx) > 0;
        if (!text.empty()) names[rx] = text;
        if ((!text.empty() || removed) && ZurozuPanelCalls().ZurozuPanelOpen())
            ZurozuPanelCalls().UpdateChannelName(rx, text);
    }
    // From here on a followed channel is needed; for another one nothing is stored or forwarded.
    tZurozuDevice* d = r->GetZurozuDevice(rx);
    if (!d) return;
    switch (anID) {
        case zcChannelName: d->SetName(text); break;
        case zcChannelPower: d->SetPower(aValue); break;
        case zcChannelMute: d->SetMute(aValue); break;
        case zcChannelRec: d->SetRec(aValue); break;
        case zcNexLinkLevel: d->SetNexLinkLevel(aValue); break;
        case zcNexLinkState: d->SetNexLinkState(aValue); break;
        case zcBatteryLabel: d->SetBatteryStr(text); break;
        case zcBatteryState: d->SetBatteryState(aValue); break;
        case zcQMeter: d->SetQMeter(aValue); break;
        // Leaving here keeps an unknown sub-ID from being forwarded below.
        default: return;
    }
    // The two text properties need the string command. Forwarding does not depend on a change,
    // since the setters do not report whether they stored anything.
    if (anID == zcChannelName || anID == zcBatteryLabel)
        LinkCalls().SendRemoteStringCommand(ZurozuCommandSection, anID, anIndex, text);
    else
        NetConsoleCalls().SendRemoteCommand(ZurozuCommandSection, anID, anIndex, aValue);
}

void RegisterZurozuCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // The first command created below serves as the mark that all are registered, so it must stay
    // among those created here.
    if (list.Find(ZurozuCommandSection, zcFireMacroFromReceiver)) return;
    const uint16_t S = ZurozuCommandSection, G = ZurozuMacroGroup;
    // One handler serves all the numeric properties; the sub-ID passed in tells them apart. The
    // text handler below does the same with a value of 0.
    const auto property = [](tCommandList*, uint16_t Sub, int32_t I, int32_t V, bool) {
        ZurozuChannelPropertyCommand(Sub, I, V, "");
    };
    const auto text = [](tCommandList*, uint16_t Sub, int32_t I, const std::string& T, bool) {
        ZurozuChannelPropertyCommand(Sub, I, 0, T);
    };
    list.CreateHiddenItem(S, zcFireMacroFromReceiver, "Fire Macro from Sound Devices A", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t, bool) { ZurozuFireMacroCommand(I); }, 0, 0);
    list.CreateHiddenItem(S, zcHeartbeat, "Sound Devices Heartbeat", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t, bool) { ZurozuHeartbeatCommand(I); }, 0, 1);
    list.CreateItem(S, zcFireZurozuMacro, "Fire Zurozu Macro", G,
                    [](tCommandList*, uint16_t, int32_t I, int32_t V, bool) { FireZurozuMacroCommand(I, V); }, 1, 1);
    list.CreateHiddenItem(S, zcChannelCount, "NexusGetChannels", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t V, bool) { ZurozuChannelCountCommand(I, V); },
                          0, 0);
    list.CreateHiddenItem(S, zcEnableIntegration, "Enable Zurozu Integration", G,
                          [](tCommandList*, uint16_t Sub, int32_t I, int32_t V, bool N) {
                              EnableZurozuIntegrationCommand(Sub, I, V, N);
                          }, 0, 1);
    list.CreateHiddenItem(S, zcConnectionState, "Connection State Changed", G,
                          [](tCommandList*, uint16_t, int32_t I, int32_t V, bool) {
                              ZurozuConnectionStateCommand(I, V);
                          }, 0, 0);
    // String commands get their handler through ProcessText, as it takes a string where the
    // creation callback takes an integer.
    list.CreateStringItem(S, zcChannelName, "ChannelName", G, nullptr)->ProcessText = text;
    list.CreateHiddenItem(S, zcChannelPower, "ChannelPower", G, property, 0, 0);
    list.CreateHiddenItem(S, zcChannelMute, "ChannelMute", G, property, 0, 0);
    list.CreateHiddenItem(S, zcChannelRec, "ChannelRec", G, property, 0, 0);
    list.CreateStringItem(S, zcBatteryLabel, "ChannelBatteryLabel", G, nullptr)->ProcessText = text;
    list.CreateHiddenItem(S, zcBatteryState, "ChannelBatteryState", G, property, 0, 0);
    list.CreateHiddenItem(S, zcNexLinkLevel, "ChannelNexLinkLevel", G, property, 0, 0);
    list.CreateHiddenItem(S, zcNexLinkState, "ChannelNexLinkState", G, property, 0, 0);
    list.CreateHiddenItem(S, zcQMeter, "ChannelQMeter", G, property, 0, 0);
}

void StoreZurozuBridgeCommands() {
    // Each "*" stands for the macro or channel number that arrives in the high word of the index.
    // The rows with DataType 4 are the two whose commands take text. A new text property needs
    // that type here, a string item above and a place in the forwarding test of
    // ZurozuChannelPropertyCommand.
    const struct {
        uint16_t SubID;
        const char* Address;
        int32_t Flags;
        float Max;
        int32_t DataType;
    } rows[] = {
        {zcFireMacroFromReceiver, "/zurozu/macro/*/fire", 0x44, 0, 0},
        {zcHeartbeat, "/zurozu/heartbeat", 0x40, 1.0f, 0},
        {zcChannelCount, "/zurozu/channels/value", 0x44, 0, 0},
        {zcChannelName, "/zurozu/channels/*/name/value", 0x44, 0, 4},
        {zcChannelPower, "/zurozu/channels/*/tx_power/value", 0x44, 0, 0},
        {zcChannelMute, "/zurozu/channels/*/mute/value", 0x44, 0, 0},
        {zcBatteryLabel, "/zurozu/channels/*/battery/label/value", 0x44, 0, 4},
        {zcBatteryState, "/zurozu/channels/*/battery/state/value", 0x44, 0, 0},
        {zcNexLinkLevel, "/zurozu/channels/*/nexlink/level/value", 0x44, 0, 0},
        {zcNexLinkState, "/zurozu/channels/*/nexlink/state/value", 0x44, 0, 0},
        {zcQMeter, "/zurozu/channels/*/meters/value", 0x44, 0, 0},
    };
    constexpr int32_t OSCProtocol = 0;
    for (const auto& r : rows)
        StoreBridgeCommand(BridgeControlRecord(ZurozuCommandSection, r.SubID), ZurozuMacroGroup, 0, 0, r.DataType, 0,
                           r.Max, r.Flags, OSCProtocol, r.Address, "");
}

} // namespace zx
