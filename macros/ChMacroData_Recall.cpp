// Recalling a channel macro on the channel it was fired from, and its bridge-only commands
// that hand controllers to the outside command bridge.
#include <cmath>
#include <exception>
#include <string>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "macros/ChMacroData.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

// Own names: the unity build puts this file beside the macros' own.
namespace chrecall {

// Response kinds of a controller (its library's data type).
constexpr uint8_t rkSwitch = 0, rkTrigger = 3, rkText = 4;

// With a text value these four ask for a file load instead of running through the command list.
constexpr uint16_t cmSessionLoad = 411, cmSessionLoadLocked = 419, cmPresetLoad = 431, cmPresetLoad2 = 432;
// These do nothing with a text value, but run like other commands with a number.
constexpr uint16_t cmIgnored1 = 421, cmIgnored2 = 436;
constexpr uint16_t cmSnapshots = 1800;
// Both start from the surface's current snapshot, not from the index stored in the macro.
constexpr uint16_t scPrevSnapshot = 232, scNextSnapshot = 233;
constexpr int32_t lsSnapshots = 5;

// The bit of the console record's ExternalOptions for d&b object control.
constexpr uint16_t eoDnB = 0x0010;
// The external module's channel number and d&b mapping area.
constexpr uint8_t pxChannelNumber = 5, pxDnBMapping = 11;

// Four consecutive types form one bank, each holding 256 channel numbers.
bool IsInputBank(uint8_t T) { return T >= ctInputs && T <= ctInputs + 3; }
bool IsNodalBank(uint8_t T) { return T >= ctNodal && T <= ctNodal + 3; }

// Types whose channel 0 means only the channel fired from.
bool SingleChannelType(uint8_t T) { return (T >= 1 && T <= 6) || T == ctMatrixOutputs || T == ctMultis; }

// Gives 0 both for a missing controller and for a value that rounds to 0; SendToBridge takes
// either as no number set.
int32_t RoundedOutput(const tChannel& Channel, uint8_t Parameter) {
    const tController* c = Channel.FindController(mtExternal, 0, Parameter);
    return c ? static_cast<int32_t>(std::lround(c->OutputValue)) : 0;
}

// Channel may be null. A command with a negative Index is only offered to the bridge and leaves
// the console's controller untouched.
void ApplyToChannel(tChannel* Channel, const tChMacroCommandRec& C) {
    const tControlID id = C.ControlID();
    tController* ctl = Channel ? Channel->FindController(id.Module, id.Band, id.Parameter) : nullptr;
    if (C.Index() < 0) {
        // Module and parameter both 0 name the whole channel rather than one controller.
        if (id.Parameter == 0 && id.Module == 0)
            SendChannelToBridge(static_cast<uint16_t>(id.Channel + id.ChannelType * 256));
        else if (ctl && BridgeCalls().BridgeCommandEnabled(id, ctl->ID.ChannelType))
            SendChMacroControllerToBridge(*ctl);
        return;
    }
    if (!ctl || !ctl->SecurityCheck(0)) return;
    // A controller without a library counts as kind 0, a switch.
    const uint8_t kind = ctl->Lib ? ctl->Lib->DataType : 0;
    float v = C.FloatValue();
    // On a switch, -1 means toggle: a NextValue of 0 gives 1 and any other gives 0. A trigger
    // fires with 1 whatever value was stored.
    if (kind == rkSwitch && v == -1.0f) v = ctl->NextValue == 0 ? 1.0f : 0.0f;
    else if (kind == rkTrigger) v = 1.0f;
    if (kind == rkText) {
        // The channel name is the only text a macro can set; other text controllers are passed
        // over.
        if (id.Parameter == 255) SetChannelName(*Channel, C.StringValue());
        return;
    }
    // Compared before SurfaceInput, which may move NextValue to the new value.
    const bool changed = ctl->NextValue != v;
    ctl->SurfaceInput(TransportState().Timecode.load(), v);
    if (changed && ctl->ID.ChannelType == ctBusses && ctl->ID.Module == mtFader &&
        (ctl->ID.Parameter == 3 || ctl->ID.Parameter == 228))
        ctl->Changes |= chgFurtherSignal;
}

// Runs one command on its first channel and on through the last channel number, held in Index. The
// walk ends early at the first number that has no channel.
void RecallControllerCommand(tChannel* WhichChannel, const tChMacroCommandRec& C) {
    tConsole* console = Console();
    if (!console) return;
    const tControlID id = C.ControlID();
    const uint8_t T = id.ChannelType;
    int32_t n = id.Channel;
    // Joins the bank's types into one running number: channel 44 of the second input type is 256 +
    // 44 = 300.
    if (IsInputBank(T)) n += (T - ctInputs) * 256;
    else if (IsNodalBank(T)) n += (T - ctNodal) * 256;
    // Number 0 means the channel the macro was fired from, which may be null.
    tChannel* ch = n != 0 ? console->FindChannel(T, static_cast<uint16_t>(n)) : WhichChannel;
    // A whole-channel bridge offer names no controller; any other command needs its controller
    // on the first channel, or it is skipped (its ID is no console command).
    const bool channelOffer = C.Index() < 0 && id.Parameter == 0 && id.Module == 0;
    if (!channelOffer && (!ch || !ch->FindController(id.Module, id.Band, id.Parameter))) return;
    // For a bus the command goes to its main channel.
    if (ch && ch->ChannelGroup() == ctBusses) ch = GetMainChannel(*ch);
    while (ch) {
        ApplyToChannel(ch, C);
        const uint8_t group = ch->ChannelGroup();
        // The further legs of a wide aux or group output follow from BussID: a StereoMode of 2
        // adds the channel BussID, 3 adds BussID and BussID + 1. A leg not found is passed as
        // null, which ApplyToChannel accepts.
        if ((group == ctAuxOutputs || group == ctGroupOutputs) && ch->DataRec.StereoMode > 1)
            for (int32_t k = 1; k <= ch->DataRec.StereoMode - 1; ++k)
                ApplyToChannel(console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + k - 1)), C);
        if (n == 0 && SingleChannelType(T)) break;
        ++n;
        // From 300 with Index 302 the channels 300, 301 and 302 are done. An Index below the
        // start, such as the negative bridge mark, leaves just the first.
        if (n > C.Index() || n > 0xFFFF) break;
        ch = console->FindChannel(T, static_cast<uint16_t>(n));
    }
}

void RecallConsoleCommand(const tChMacroCommandRec& C) {
    const tControlID cid = C.ControlID();
    const uint16_t ID = cid.IDhi(), Sub = cid.IDlo();
    if (ID == 0) return;
    tCommandList& list = CommandList();
    if (C.DataType() == mdtString) {
        if (ID == cmSessionLoad || ID == cmSessionLoadLocked || ID == cmPresetLoad || ID == cmPresetLoad2)
            RequestMacroFileLoad(ID, Sub, C.StringValue());
        else if (ID != cmIgnored1 && ID != cmIgnored2)
            list.ExecuteText(ID, Sub, C.Index(), C.StringValue(), true);
        return;
    }
    int32_t index = C.Index();
    if (ID == cmSnapshots) {
        // A snapshot command that is not unlocked needs the live security check, and a refusal
        // drops it silently.
        if (!SnapshotCommandUnlocked(Sub) && !ConsoleLockCalls().CheckLiveSecurity(nullptr, lsSnapshots, 0)) return;
        if (Sub == scPrevSnapshot || Sub == scNextSnapshot) index = SnapshotList().GetSurfaceSnapshotIndex();
    }
    list.Execute(ID, Sub, index, C.IntValue(), true);
}

// Works on a copy of the controller's ID, rewritten to the numbers the bridge uses, so the
// controller itself is not changed.
void SendToBridge(tController& Controller) {
    tChannel* ch = Controller.GetChannel();
    const tConsole* console = Console();
    if (!ch || !console) return;
    tControlID B = Controller.ID;
    float value = Controller.Value;
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint8_t M = B.Module, P = B.Parameter;
    int32_t n = ch->DataRec.nLogicalChannel;
    if (M == mtExternal) {
        // An external module carries its own channel number. When that is 0 the logical number
        // stands in, except under d&b control, where nothing is sent.
        n = RoundedOutput(*ch, pxChannelNumber);
        if (n == 0) {
            if (options & eoDnB) return;
            n = ch->DataRec.nLogicalChannel;
        }
    }
    // Taken before the type and channel are rewritten, so it is still the console's own channel
    // type.
    const uint8_t group = MainChannelType(B.IDhi());
    // Splits the running number again: 300 on an input gives channel 44 of the second input type.
    // Types outside the two banks keep their type and get the low byte only.
    B.Channel = static_cast<uint8_t>(n % 256);
    if (IsInputBank(B.ChannelType)) B.ChannelType = static_cast<uint8_t>(n / 256 + ctInputs);
    else if (IsNodalBank(B.ChannelType)) B.ChannelType = static_cast<uint8_t>(n / 256 + ctNodal);
    // The controller that supplies the text, which for a graphic EQ may be another than the one
    // sent.
    const tController* named = &Controller;
    if (M == mtAuxSend || M == mtGroupSend || M == mtMatrixSend) {
        // The bases are types 5, 6 and 16 times 256, so base plus band is the bus's channel ID:
        // aux send band 3 looks up 1283. The band then becomes the bus's logical number, or stays
        // when there is no such bus.
        const uint16_t base = M == mtAuxSend ? 1280 : M == mtGroupSend ? 1536 : 4096;
        if (const tChannel* buss = console->FindChannelID(static_cast<uint16_t>(base + B.Band)))
            B.Band = static_cast<uint8_t>(buss->DataRec.nLogicalChannel & 0xFF);
    } else if ((M == mtInputFilters || M == mtTamblorFilters) && P == 5) {
        value *= MacroBandFactor(B.Band);
    } else if (M == mtGraphicEQ) {
        // Parameter 0 is sent as 255, with its text read from the controller at band 0, parameter
        // 0. Without that controller nothing goes out.
        if (P == 0) B.Parameter = 255;
        if (B.Parameter == 255) {
            named = ch->FindController(M, 0, 0);
            if (!named) return;
        }
    } else if (M == mtExternal && (options & eoDnB) && (P == 10 || P == 12)) {
        // Here the mapping area takes the channel's place and the channel number moves to the
        // band.
        B.Channel = static_cast<uint8_t>(RoundedOutput(*ch, pxDnBMapping));
        B.Band = static_cast<uint8_t>(n);
    }
    tBridgeCalls& bridge = BridgeCalls();
    // Asked only now because the bridge is given the rewritten ID.
    if (!bridge.BridgeCommandEnabled(B, group)) return;
    std::string text;
    const uint8_t kind = named->Lib ? named->Lib->DataType : 0;
    if (kind == rkText || (M == mtGraphicEQ && B.Parameter == 255)) text = GetStringValue(*named, false, named->Value).str();
    bridge.WriteControllerFromConsole(B, group, value, text, false);
}

} // namespace chrecall

void tChMacroCommandList::Recall(tChannel* WhichChannel, int32_t Index) const {
    // A command met while waiting is skipped, not kept for later.
    if (LinkCalls().EngineReplyWait()) return;
    if (Index < 0 || Index >= Count()) return;
    const tChMacroCommandRec& C = *Items(Index);
    const uint16_t group = C.CommandGroup();
    if (group >= 1 && group <= 24) chrecall::RecallControllerCommand(WhichChannel, C);
    else chrecall::RecallConsoleCommand(C);
}

void tChMacrosList::RecallChMacro(tChannel* WhichChannel, pChMacroRec aChMacro) {
    // A console command may delete or change the macro: it is looked up again for each command.
    for (int32_t i = 0; aChMacro && IndexOf(aChMacro) >= 0 && aChMacro->CommandList &&
                        i < aChMacro->CommandList->Count();
         ++i)
        aChMacro->CommandList->Recall(WhichChannel, i);
}

void SendChMacroControllerToBridge(tController& Controller) {
    // The same upper limit as the controller groups in Recall.
    if (Controller.ID.ChannelType > 24) return;
    // A fault in building or sending the command does not stop the recall.
    try {
        chrecall::SendToBridge(Controller);
    } catch (const std::exception&) {
    }
}

// Splits the ID into type and number: 1283 is number 3 of type 5.
void SendChannelToBridge(uint16_t ChannelID) {
    tConsole* console = Console();
    tChannel* ch = console ? console->FindChannel(static_cast<uint8_t>(ChannelID / 256),
                                                  static_cast<uint16_t>(ChannelID % 256))
                           : nullptr;
    if (!ch) return;
    tBridgeCalls& bridge = BridgeCalls();
    for (tModule* m : *ch)
        for (tController* c : *m) {
            tControlID B = c->ID;
            B.Channel = static_cast<uint8_t>(ch->DataRec.nLogicalChannel & 0xFF);
            // Band 0 stands for all bands in this first test. SendToBridge asks again with the
            // final channel and band before anything is written.
            B.Band = 0;
            if (bridge.BridgeCommandEnabled(B, c->ID.ChannelType)) SendChMacroControllerToBridge(*c);
        }
}

} // namespace zx
