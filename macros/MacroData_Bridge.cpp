// A changed controller as a command of the outside command bridge, and the bridge-only macro
// commands that offer a channel's controllers to it.
#include <cmath>
#include <exception>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/ExternalData.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionListeners.h"
#include "macros/MacroData.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

// Bits of the console record's ExternalOptions: the object-control options.
constexpr uint16_t eoDnB = 0x0010, eoAFM = 0x0020, eoMeyer = 0x0040;

// The external module's controllers: channel number, d&b mapping area, AFM mapping.
constexpr uint8_t pxChannelNumber = 5, pxDnBMapping = 11, pxAFMMapping = 17;

bool IsIn(uint8_t v, std::initializer_list<uint8_t> Set) {
    for (uint8_t s : Set)
        if (s == v) return true;
    return false;
}

// Reads the external module's controller in band 0. A missing controller gives 0, the same as an
// unassigned number. Halves round away from zero, so 2.5 becomes 3.
int32_t RoundedOutput(const tChannel& Channel, uint8_t Parameter) {
    const tController* c = Channel.FindController(mtExternal, 0, Parameter);
    return c ? static_cast<int32_t>(std::lround(c->OutputValue)) : 0;
}

// Builds W, a copy of the controller's ID rewritten into the numbers the bridge uses, and leaves
// the controller itself as it was. Each branch below changes W or the value for one kind of
// module.
void Send(tController& Controller, bool FromExternal) {
    tChannel* ch = Controller.GetChannel();
    const tConsole* console = Console();
    if (!ch || !console || Controller.ID.ChannelType > 24) return;
    tControlID W = Controller.ID;
    float value = Controller.Value;
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint8_t P = W.Parameter, M = W.Module;
    if ((options & eoMeyer) && (P == 10 || P == 12) &&
        MeyerExternalControlRec(ch->DataRec.ID).TrajectoryStatus.str() == "Play")
        return;
    // The external module carries its own channel number. When that is 0, an active object-control
    // option drops the command; with none active, the logical channel number stands in.
    int32_t n = ch->DataRec.nLogicalChannel;
    if (M == mtExternal) {
        n = RoundedOutput(*ch, pxChannelNumber);
        if (n == 0) {
            if (options & (eoDnB | eoAFM | eoMeyer)) return;
            n = ch->DataRec.nLogicalChannel;
        }
    }
    // Taken from the controller's own ID, because W's channel type may change in the next lines.
    const uint8_t group = MainChannelType(Controller.ID.IDhi());
    // Channel holds 8 bits, so for input and nodal channels the 256s move into the channel type.
    // Logical channel 300 becomes Channel 44 with type ctInputs + 1. ExecuteControllerCommand does
    // the reverse.
    W.Channel = static_cast<uint8_t>(n % 256);
    const uint8_t T = Controller.ID.ChannelType;
    if (T >= ctInputs && T <= ctInputs + 3) W.ChannelType = static_cast<uint8_t>(n / 256 + ctInputs);
    else if (T >= ctNodal && T <= ctNodal + 3) W.ChannelType = static_cast<uint8_t>(n / 256 + ctNodal);
    const tController* named = &Controller;
    if (M == mtAuxSend || M == mtGroupSend || M == mtMatrixSend) {
        // Band is an index into the busses, and base + Band is the buss's channel ID: an aux send
        // with Band 2 looks up 1282. Band then becomes that buss's logical number, or stays as it
        // is when no such channel exists.
        const uint16_t base = M == mtAuxSend ? 1280 : M == mtGroupSend ? 1536 : 4096;
        if (const tChannel* buss = console->FindChannelID(static_cast<uint16_t>(base + W.Band)))
            W.Band = static_cast<uint8_t>(buss->DataRec.nLogicalChannel & 0xFF);
    } else if ((M == mtInputFilters || M == mtTamblorFilters) && P == 5) {
        // ApplyMacroCommandToChannel divides by the same factor on the way in. In band 0, 1000
        // goes out as 800, and an incoming 800 becomes 1000.
        value *= MacroBandFactor(W.Band);
    } else if (M == mtGraphicEQ) {
        if (P == 0) W.Parameter = 255;
        // The text then comes from band 0's parameter 0, whichever band changed; the numeric value
        // is still the changed controller's own.
        if (W.Parameter == 255)
            if (const tController* first = ch->FindController(M, 0, 0)) named = first;
    } else if (M == mtExternal) {
        const bool dnb = options & eoDnB, afm = options & eoAFM;
        // Tested before the AFM cases, so with both options on, parameters 10 and 12 go out in the
        // d&b form. There the mapping is in Channel and the object number in Band; the AFM mapping
        // forms place them the other way round.
        if (dnb && (P == 10 || P == 12)) {
            W.Channel = static_cast<uint8_t>(RoundedOutput(*ch, pxDnBMapping));
            W.Band = static_cast<uint8_t>(n);
        } else if (afm && IsIn(P, {10, 12, 24})) {
            W.Band = static_cast<uint8_t>(RoundedOutput(*ch, pxAFMMapping));
            W.Channel = static_cast<uint8_t>(n);
        } else if (afm && IsIn(P, {20, 21, 22, 25, 27, 28, 29})) {
            W.Band = static_cast<uint8_t>(RoundedOutput(*ch, pxAFMMapping));
            W.Channel = static_cast<uint8_t>(n + 1);
        } else if (afm && (P == 13 || P == 16)) {
            W.Band = static_cast<uint8_t>(n);
            W.Channel = static_cast<uint8_t>(ExternalCalls().AFMLayer());
        } else if (afm && (P == 23 || P == 26)) {
            W.Band = static_cast<uint8_t>(n + 1);
            W.Channel = static_cast<uint8_t>(ExternalCalls().AFMLayer());
        }
    }
    tBridgeCalls& bridge = BridgeCalls();
    // Asked with the rewritten W, so this has to follow all the renumbering above.
    if (!bridge.BridgeCommandEnabled(W, group)) return;
    std::string text;
    // A controller without a library counts as kind 0 and so gets no text on that ground.
    const uint8_t kind = Controller.Lib ? Controller.Lib->DataType : 0;
    if (kind == 2 || kind == 4 || (M == mtGraphicEQ && W.Parameter == 255)) {
        if (M == mtOutputRouting && P == 254) text = ChannelOutputSocketNames(*ch);
        else text = GetStringValue(*named, false, named->Value).str();
    }
    bridge.WriteControllerFromConsole(W, group, value, text, FromExternal);
}

} // namespace

// Joins the socket names as "A; B; C" and cuts the result at 255 characters. Without output
// sockets or a console the result is empty.
std::string ChannelOutputSocketNames(const tChannel& Channel) {
    std::string names;
    const tConsole* console = Console();
    if (!Channel.OutputSockets || !console) return names;
    for (int i = 0; i < Channel.OutputSockets->Count(); ++i) {
        if (i > 0) names += "; ";
        names += console->FindSocketName(Channel.OutputSockets->Items(i));
    }
    if (names.size() > 255) names.resize(255);
    return names;
}

void SendControllerToBridge(tController& Controller, bool FromExternal) {
    // A fault while the command is built or sent is no reason to stop the change processing.
    try {
        Send(Controller, FromExternal);
    } catch (const std::exception&) {
    }
}

// Reached for macro commands with a negative Index. Module 0 with parameter 0 offers every
// controller of the channel named in the command; any other ID offers that one controller of the
// Channel passed in.
void OfferChannelToBridge(tChannel& Channel, const tMacroCommandRec& Command) {
    const tConsole* console = Console();
    if (!console || !BridgeCalls().BridgeLoaded()) return;
    const tControlID id = Command.ControlID();
    tBridgeCalls& bridge = BridgeCalls();
    if (id.Parameter == 0 && id.Module == 0) {
        tChannel* ch = console->FindChannel(id.ChannelType, id.Channel);
        if (!ch) return;
        for (tModule* m : *ch)
            for (tController* c : *m) {
                // A first check on a copy with Band 0 and the logical channel number. Send checks
                // again with the fully rewritten ID, so passing here does not yet mean the command
                // goes out.
                tControlID each = c->ID;
                each.Band = 0;
                each.Channel = static_cast<uint8_t>(ch->DataRec.nLogicalChannel & 0xFF);
                if (bridge.BridgeCommandEnabled(each, c->ID.ChannelType)) SendControllerToBridge(*c, false);
            }
        return;
    }
    tController* c = Channel.FindController(id.Module, id.Band, id.Parameter);
    if (c && bridge.BridgeCommandEnabled(id, c->ID.ChannelType)) SendControllerToBridge(*c, false);
}

void ListenForBridgeChanges() {
    // Static, so that the subscription outlives this call.
    static tSubscription changes;
    changes = SubscribeSession(ControllerChangeListeners, [](const tControllerChange& Change) {
        if (!Change.ForBridge) return;
        // The change carries a general control; anything that is not a tController is passed over.
        if (auto* c = dynamic_cast<tController*>(&Change.Control)) SendControllerToBridge(*c, Change.External);
    });
}

} // namespace zx
