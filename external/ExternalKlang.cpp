/*
 * Switches KLANG on, off and into bypass, tells the processor through the command bridge, and
 * copies levels between aux sends and their KLANG parameters. KlangCommandHandler picks the method
 * by sub-ID; enable and bypass share KxSwitchElement, which changes a bit in the console's
 * external options, sends the value, lets the sends and windows follow and passes the command on.
 * Whether the processor has answered is kept apart in KxState: KlangReply sets it, disabling
 * clears it, and KlangConnectionIndicator reads it.
 */
#include "external/ExternalKlang.h"

#include <cmath>
#include <string>
#include <vector>

#include "external/BridgeCommandSets.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlFormCalls.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "macros/MacroData.h"
#include "modules/CRModule.h"
#include "modules/SendModules.h"
#include "platform/HostAddress.h"
#include "platform/UnitState.h"
#include "platform/Version.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

constexpr uint16_t KlangSection = 550;
constexpr int32_t KlangGroup = 550;

tKlangState& KxState() {
    static tKlangState s;
    return s;
}
[[maybe_unused]] const bool KlangResetRegistered = RegisterUnitReset("ExternalKlang", [] { KxState() = tKlangState{}; });

uint16_t& KxOptions() { return ConsoleMapGlobals().ConsoleRec.ExternalOptions; }
bool KxElement(uint8_t n) { return (KxOptions() >> n) & 1; }
void KxSetElement(uint8_t n, bool On) {
    // Element 12 is the mask 0x1000; the other bits of the word stay as they were.
    const auto bit = static_cast<uint16_t>(1u << n);
    if (On) KxOptions() |= bit;
    else KxOptions() &= static_cast<uint16_t>(~bit);
}

// "Sent": the command with its value to the processor, through the bridge.
void KxSend(uint16_t SubID, int32_t Value) {
    // Least significant byte first: 1 goes out as 01 00 00 00. Going through unsigned keeps the
    // shifts well defined for negative values.
    const auto v = static_cast<uint32_t>(Value);
    WriteCommandFromConsole(BridgeControlRecord(KlangSection, SubID), KlangGroup, 0,
                            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                             static_cast<uint8_t>(v >> 24)},
                            "");
}

void KxRefreshPanel() {
    if (ExternalControlFormCalls().ExternalControlPanelOpen()) ExternalControlFormCalls().RefreshExternalControlPanel();
}

// The aux sends of the channels of a type, in their channels' order.
std::vector<tAuxSendModule*> KxAuxSendsOf(uint8_t ChannelType) {
    std::vector<tAuxSendModule*> sends;
    tConsole* console = Console();
    tGroup* group = console ? console->FindGroup(ChannelType) : nullptr;
    if (!group) return sends;
    for (tChannel* ch : *group)
        for (tModule* m : *ch)
            if (auto* send = dynamic_cast<tAuxSendModule*>(m)) sends.push_back(send);
    return sends;
}
std::vector<tAuxSendModule*> KxCopiedSends() {
    std::vector<tAuxSendModule*> sends = KxAuxSendsOf(ctInputs);
    for (tAuxSendModule* s : KxAuxSendsOf(ctGroupOutputs)) sends.push_back(s);
    return sends;
}

// A missing controller reads as 0, and that 0 is what the copies below then write to the other
// side.
float KxOut(const tController* C) { return C ? C->OutputValue : 0.0f; }
// A send without a mode control counts as outside KLANG; the mode is rounded first, so 0.4 is
// still 0 and 0.5 is already 1.
bool KxInKlang(const tAuxSendModule& Send) {
    return Send.KlangModeControl && std::lround(Send.KlangModeControl->OutputValue) != 0;
}
void KxSet(tController* C, float Value) {
    if (C) C->SetFromSurface(false, Value);
}

// What follows an enable or bypass change on the console itself: the sends in KLANG of the
// inputs take their nodes on or off again; the windows follow through their interface.
void KxSwitched() {
    for (tAuxSendModule* send : KxAuxSendsOf(ctInputs))
        if (KxInKlang(*send) && send->OnControl) send->ProcessOutput(*send->OnControl);
    KlangFormCalls().KlangSwitched();
}

void KxSwitchElement(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    tKlangState& st = KxState();
    const bool enable = SubID == 12;
    if (enable) {
        // The starting value 255 lets the first 0, 1 or -1 through. The value is compared as
        // received, before a toggle is worked out.
        if (Value == st.LastKlangEnableValue) return;
        st.LastKlangEnableValue = Value;
    }
    const uint8_t element = enable ? ElementKlangEnabled : ElementKlangBypassed;
    // With -1 and the bit clear, on becomes true and 1 is sent; with the bit set, on is false and
    // 0 goes out below.
    const bool on = Value < 0 ? !KxElement(element) : Value != 0;
    const int32_t sent = Value < 0 ? 1 : Value;
    if (!on) {
        // Switching off sends its 0 before the bit is cleared and the bridge set is built again;
        // switching on sends only after both.
        if (CueRelayPresent()) KxSend(SubID, 0);
        KxSetElement(element, false);
        if (enable) {
            // Disabling also drops bypass, and forgets the connection so that the next reply
            // counts as the first one.
            KxSetElement(ElementKlangBypassed, false);
            st.KlangConnected = false;
        }
    } else {
        KxSetElement(element, true);
    }
    if (enable && CueRelayPresent()) BuildKlangConsoleBridgeCommands();
    KxSwitched();
    if (on && CueRelayPresent()) KxSend(SubID, sent);
    // The value goes on as received: a toggle is passed as -1, and not as the state it led to
    // here.
    LinkCalls().SendRemoteCommand(KlangSection, SubID, Value, Index);
    KxRefreshPanel();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(KlangSection, SubID, Index, false, Value);
}

// Each word of the description block most significant byte first, as OSC carries it.
void KxAppendWord(std::vector<uint8_t>& Block, uint32_t Value) {
    // The shift must be signed, or the test against 0 would never end the loop. 258 becomes 00 00
    // 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) Block.push_back(static_cast<uint8_t>(Value >> shift));
}

} // namespace

tKlangState& KlangState() { return KxState(); }

void EnableKlangCommand(int32_t Index, int32_t Value, bool ToNetwork) { KxSwitchElement(12, Index, Value, ToNetwork); }
void BypassKlangCommand(int32_t Index, int32_t Value, bool ToNetwork) { KxSwitchElement(13, Index, Value, ToNetwork); }

void BypassKlangRequest() { KxSend(13, KxElement(ElementKlangBypassed) ? 1 : 0); }

void KlangRequestAll() {
    CommandList().Execute(1001, 2, 0, 0, false);
    CommandList().Execute(144, 2, 0, 0, false);
    KxSend(12, KxElement(ElementKlangEnabled) ? 1 : 0);
    KxSend(13, KxElement(ElementKlangBypassed) ? 1 : 0);
    tConsole* console = Console();
    if (!console) return;
    for (const uint8_t type : {ctInputs, ctGroupOutputs, ctAuxOutputs}) {
        tGroup* group = console->FindGroup(type);
        if (!group) continue;
        const uint8_t module = type == ctInputs ? mtInput : mtBussTrim;
        for (tChannel* ch : *group) {
            for (const uint8_t parameter : {uint8_t(255), uint8_t(26)})
                if (tController* c = ch->FindController(module, 0, parameter)) SendControllerToBridge(*c, false);
            if (type == ctAuxOutputs) continue;
            for (tModule* m : *ch) {
                auto* send = dynamic_cast<tAuxSendModule*>(m);
                if (!send) continue;
                // A send outside KLANG passes on its mode alone; its gain, position and solo go
                // out only while the mode is not 0.
                if (!KxInKlang(*send)) {
                    if (send->KlangModeControl) SendControllerToBridge(*send->KlangModeControl, false);
                    continue;
                }
                for (tController* c : {send->KlangModeControl, send->KlangGainControl, send->KlangUnmuteControl,
                                       send->KlangAzimuthControl, send->KlangElevationControl,
                                       send->KlangWidthControl, send->KlangSoloControl})
                    if (c) SendControllerToBridge(*c, false);
            }
        }
    }
}

void KlangConsoleDescription() {
    tConnectionList& list = OSCConnectionsList();
    const tConnectionRec* device = FindConnectionWithFlag(list, ptOSC, cfKLANG);
    if (!device) return;
    const int position = IndexOfConnection(list, device);
    if (position < 0) return;
    std::string address, mask;
    HostNetworkAddress(address, mask);
    std::vector<uint8_t> block(address.begin(), address.end());
    // An OSC string ends with a zero byte and fills up to a multiple of four: 11 characters take
    // 12 bytes, 12 take 16.
    block.push_back(0);
    while (block.size() % 4 != 0) block.push_back(0);
    KxAppendWord(block, static_cast<uint32_t>(int32_t(device->ReceivePort)));
    KxAppendWord(block, IOServices().AudioMaster ? 1u : 0u);
    KxAppendWord(block, ProgramVersion().Build);
    // The tags must match the block's order: one string, then three 32-bit integers.
    WriteOSCCommandFromConsoleToConnection(BridgeControlRecord(KlangSection, 20), KlangGroup, 0, "siii", block,
                                           position);
}

void KlangReply() {
    // Later replies return here, so the panel is refreshed once for each connection rather than at
    // every reply.
    if (KxState().KlangConnected) return;
    KxState().KlangConnected = true;
    KxRefreshPanel();
}

void EnableMappedKlangChannels(int32_t Index, int32_t Value, bool ToNetwork) {
    KxSend(39, Value);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(KlangSection, 39, Index, false, Value);
}

void CopyAuxToKlang(bool Mutes, bool Pans) {
    for (tAuxSendModule* send : KxCopiedSends()) {
        // A send without a mode control is skipped whole, its gain included.
        if (!send->KlangModeControl) continue;
        KxSet(send->KlangGainControl, KxOut(send->GainControl));
        if (Mutes) KxSet(send->KlangUnmuteControl, KxOut(send->OnControl));
        if (!Pans) continue;
        // A send with mode 0 keeps it, so copying pans brings no send into KLANG.
        if (KxInKlang(*send)) KxSet(send->KlangModeControl, 2);
        // A pan output of 0.5 gives an azimuth of 45, and -1 gives -90.
        KxSet(send->KlangAzimuthControl, KxOut(send->PanControl) * 90.0f);
        if (tChannel* ch = send->Channel(); ch && ch->DataRec.StereoMode == 2) KxSet(send->KlangWidthControl, 180);
    }
}

void CopyKlangToAux() {
    for (tAuxSendModule* send : KxCopiedSends()) {
        // Sends outside KLANG keep their aux levels. Pans have no way back: only gains and on
        // switches are returned.
        if (!KxInKlang(*send)) continue;
        KxSet(send->GainControl, KxOut(send->KlangGainControl));
        KxSet(send->OnControl, KxOut(send->KlangUnmuteControl));
    }
}

int32_t KlangConnectionIndicator() {
    if (!KxElement(ElementKlangEnabled)) return 0;
    const auto* cr = dynamic_cast<const tCRModule*>(ModuleRefs().ControlRoomModule);
    // Without a control room module or its offline control the engine counts as on line, and the
    // KLANG state decides.
    if (cr && cr->EngineOfflineControl && cr->EngineOfflineControl->OutputValue != 0) return 0;
    return KxState().KlangConnected ? 1 : 0;
}

void KlangCommandHandler(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    switch (SubID) {
        case 11: return KlangRequestAll();
        case 12: return EnableKlangCommand(Index, Value, ToNetwork);
        case 13: return BypassKlangCommand(Index, Value, ToNetwork);
        case 14: return BypassKlangRequest();
        case 18: return CopyAuxToKlang(true, false);
        case 19: return CopyAuxToKlang(true, true);
        case 20: return KlangConsoleDescription();
        case 21: return KlangReply();
        case 39: return EnableMappedKlangChannels(Index, Value, ToNetwork);
        default: return;
    }
}

} // namespace zx
