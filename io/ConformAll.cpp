/*
 * Brings the rack records into line with the hardware that stage racks, KPX cards and Optocore
 * devices report. The Request functions return a question to put to the user, and the Confirm
 * functions act on the answer. AutoConformAll does what can be done at once and starts a
 * one-second timer; ConformTimerEvent then steps through numbered stages, leaving time for the
 * hardware to answer, until FinishConformAll checks the Optocore limits and ends the run. The
 * stage, the racks added and the run's flags are shared through ConformState. Racks are added,
 * removed and given another kind by audio I/O commands, while some status, owner and device fields
 * are written directly.
 */
#include "io/ConformAll.h"

#include <algorithm>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Group.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/AudioIOPanelCalls.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"
#include "io/RackSharing.h"
#include "modules/InputSocketModule.h"
#include "modules/OutputSocketModule.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The listeners of ConformAllChanged are not touched. Dropping the timer also ends a run in
// progress; the next AutoConformAll makes a new one.
void ResetConformState() {
    tConformState& s = ConformState();
    s.RacksAdded.reset();
    s.ConformAllStage = 0;
    s.ConformAllRunning = s.ConformOptocoreActive = s.ConformRemapAllActive = s.DontClearConformActive = false;
    s.OptocoreCheckLimitsMessage.clear();
    s.ExtendedOptocoreDevices = false;
    s.ConformTimer.reset();
}
[[maybe_unused]] const bool ConformAllResetRegistered = RegisterUnitReset("ConformAll", &ResetConformState);

constexpr const char* RacksExceeded = "Maximum number of racks exceeded";
// The engine message with which a device on a loop reports its status.
constexpr uint16_t RackStatusRequest = 2837;
constexpr uint8_t WavesIntegration = 1;
constexpr uint8_t R47OptoDeviceCode = 51;

void ConformAllRun(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
}

void ConformAllRefreshPanel() {
    if (AudioIOFormCalls().PanelExists()) AudioIOFormCalls().RefreshPanel(prValues);
}

// Null for a port that is not on Optocore or whose index is outside the device table, so callers
// test the result before reading it.
const tOptocoreDeviceRec* DeviceOfPort(uint8_t Port) {
    if (!IsOptocorePort(Port)) return nullptr;
    const int32_t index = OptocoreIDIndex(Port);
    if (index < 0 || index >= OptocoreLoopDevices) return nullptr;
    return &IOServices().OptocoreDevices[static_cast<size_t>(OptocoreIDLoop(Port))][static_cast<size_t>(index)];
}

// The first rack 1..49 of the kind on the connection, -1 when none.
int32_t RackOfKindOn(uint8_t Kind, uint8_t Port) {
    for (int32_t r = 1; r < RackCount; ++r)
        if (Rack(r).Kind == Kind && Rack(r).PortCode == Port) return r;
    return -1;
}

// A record is free when both its codes are 0. AddOptocoreDevices asks for it before its add
// command and looks at the same record afterwards to see whether the rack was made.
int32_t FirstFreeRecord() {
    for (int32_t r = 4; r <= 48; ++r)
        if (Rack(r).StreamCode == 0 && Rack(r).PortCode == 0) return r;
    return -1;
}

// The -1 of a full table counts as not in use, so it reads as a failed add.
bool InUse(int32_t nRack) { return nRack >= 0 && (Rack(nRack).StreamCode != 0 || Rack(nRack).PortCode != 0); }

// The kind a conform adds for a device code found on a loop.
uint8_t KindOfDeviceCode(uint8_t Code) {
    // Must come before the range below, which contains 50. Code 51 gives 0, a kind still to be
    // settled from the hardware's status; 100 gives 23 and 150 gives 24.
    if (Code == 50) return 8;
    if (Code >= 48 && Code <= 67) return 0;
    switch (Code) {
    case 34: case 36: return 31;
    case 35: case 37: return 37;
    case 33: return 36;
    case 146: case 149: return 35;
    default: return Code > 143 ? 24 : 23;
    }
}

// The kinds that are an I/O device of their own, reporting their sockets as a whole.
inline constexpr tCodeSet RemoteDeviceKinds{10, 51, 79};

// Either second-port word names a port (low byte 255: none).
bool HasSecondPort(const tOptocoreDeviceRec& d) {
    return (d.SlotWords[2] & 0xFF) != 0xFF || (d.SlotWords[3] & 0xFF) != 0xFF;
}

// The number of 8-socket groups up to the highest socket with a type.
int32_t UsedSocketGroups(const std::vector<uint8_t>& Types) {
    // Empty sockets below the highest typed one count too: a highest index of 7 gives 1 group, 8
    // gives 2.
    for (size_t i = Types.size(); i > 0; --i)
        if (Types[i - 1] != 0) return static_cast<int32_t>((i - 1) / 8 + 1);
    return 0;
}

// No command is run when the kind already fits, so conforming a matching rack again changes
// nothing.
void SetKind(int32_t nRack, int32_t Kind) {
    if (Kind >= 0 && Kind != Rack(nRack).Kind) ConformAllRun(aioAudioRackType, nRack, Kind);
}

// Step 5: every present device on the loops without a rack gets one.
void AddOptocoreDevices() {
    // Version 220 has its devices at indexes 4..7 of a loop, other versions at 10..23. Index 10 on
    // the second loop is port 128 + 64 + 10 = 202.
    const bool older = Globals().OptocoreVersion == 220;
    for (uint8_t loop = 0; loop < 2; ++loop)
        for (int32_t index = older ? 4 : 10; index <= (older ? 7 : 23); ++index) {
            const tOptocoreDeviceRec& d = IOServices().OptocoreDevices[loop][static_cast<size_t>(index)];
            const uint8_t port = static_cast<uint8_t>(128 + 64 * loop + index);
            if (!(d.Flags & 1) || RackOnPort(port) >= 1) continue;
            const uint8_t kind = KindOfDeviceCode(d.DeviceCode);
            if (OptocoreLoopKinds.Has(kind) && !ConformState().ExtendedOptocoreDevices) continue;
            // Has to be asked before the add command, which returns no result; once the rack
            // exists, this would give the next free record.
            const int32_t added = FirstFreeRecord();
            ConformAllRun(aioAddAudioPort, kind, port);
            if (!InUse(added)) {
                FormCalls().ShowInformation(RacksExceeded, 0);
                continue;
            }
            // Kind 8 is one half of a box, so its other half, kind 9, is added on the same port
            // straight away.
            if (kind == 8) ConformAllRun(aioAddAudioPort, 9, port);
            // A two-port device carries its second port as a rack of its own, except at the
            // double rate, where one rack takes both ports.
            if ((kind == 31 || kind == 37) && ConsoleMapGlobals().ConsoleRec.SampleFrequency != 96000 &&
                HasSecondPort(d))
                ConformAllRun(aioAddAudioPort, kind + 1, port);
            // For other kinds the device table already tells what the rack holds. Kinds 0 and 8
            // need the device's own status, which is requested here and read in stage 0 of the
            // timer.
            if (kind != 0 && kind != 8) {
                IOOptocoreCalls().UpdateRackFromOptocoreDevice(loop, static_cast<uint8_t>(index));
            } else {
                tEngineHeader h;
                InitEngineHeaderAddress(RackStatusRequest, port, 0, h, 0);
                SendEngineMessage(h, 0);
            }
            // Marked only after a successful add; stage 0 settles the kind of marked racks alone.
            ConformState().RacksAdded.set(static_cast<size_t>(added));
        }
}

// Step 6: the other console engines report the cards of their racks.
void AskOtherEngines() {
    const uint8_t own = IOServices().OptocoreOwnID[0];
    for (uint8_t loop = 0; loop < 2; ++loop)
        for (uint8_t e = 0; e < 10; ++e) {
            const tOptocoreDeviceRec& d = IOServices().OptocoreDevices[loop][e];
            // Both bits of 0x11 must be set, and this console's own engine is left out.
            if ((d.Flags & 0x11) != 0x11 || e == own) continue;
            // Engines pair as 0/1, 2/3 and so on, so flipping the lowest bit gives the partner:
            // own 3 has partner 2.
            if (e == (own ^ 1) && IOOptocoreCalls().OptocorePartnerPresent(loop)) continue;
            if (e % 2 == 1 && OptocoreDevicePresent(loop, e)) continue;
            IOOptocoreCalls().RequestRackCardList(loop, e);
        }
}

void FinishConformAll() {
    tConformState& s = ConformState();
    s.RacksAdded.reset();
    // Stopped but kept, so that the next run can use the same timer.
    if (s.ConformTimer) s.ConformTimer->SetEnabled(false);
    // This can also fail through a lock word with the limits in order, so the message is shown
    // only when it has a text.
    const bool ok = CheckRemapOptocoreEnabled();
    if (!ok && !s.OptocoreCheckLimitsMessage.empty())
        FormCalls().ShowInformation("Optical capacity exceeded\r\n" + s.OptocoreCheckLimitsMessage, 0);
    if (s.ConformRemapAllActive) {
        if (ok) ConformAllRun(aioRemapOptocore, 0, 0);
        s.ConformRemapAllActive = false;
        ConformAllRefreshPanel();
    }
    // The flags are cleared before the announcement, so listeners that read the state already see
    // the run as ended.
    s.DontClearConformActive = false;
    s.ConformAllRunning = false;
    s.ConformAllChanged.Announce(false);
}

} // namespace

tConformState& ConformState() {
    static tConformState s;
    return s;
}

// A result of 0 means that the hardware is not known and the rack keeps its kind; a hardware word
// of 0 is an answer of its own and gives kind 2. Word 7 gives 13 or 8 depending on the device code
// at the port. Kind 9 is not given here, as it depends on the other racks of the port.
uint8_t KindOfHardware(uint16_t HardwareKind, uint8_t Port) {
    switch (HardwareKind) {
    case 0: case 2: return 2;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: {
        const tOptocoreDeviceRec* d = DeviceOfPort(Port);
        return d && d->DeviceCode == R47OptoDeviceCode ? 13 : 8;
    }
    case 8: return 10;
    case 9: return 11;
    case 133: return 20;
    default: return 0;
    }
}

// The single-console flag is raised before the answer is known. A refusal lowers it in
// ConformRemapAllConfirm; otherwise it stays up for stage 5 and FinishConformAll, which read it.
std::string RequestConformAll(bool SingleConsole) {
    if (SingleConsole) ConformState().ConformRemapAllActive = true;
    return SingleConsole ? SingleConsoleConfirmText : ConformAllConfirmText;
}

void ConformRemapAllConfirm(bool Confirmed) {
    tConformState& s = ConformState();
    if (Confirmed) {
        s.DontClearConformActive = true;
        AutoConformAll();
        return;
    }
    s.ConformRemapAllActive = false;
    ConformAllRefreshPanel();
    // No run was started, but listeners are told so that they can return to the idle state.
    s.ConformAllChanged.Announce(false);
}

std::string RequestRemapAllOptocore() {
    ConformState().ConformOptocoreActive = true;
    return RemapAllOptocoreConfirmText;
}

void ConformOptocoreConfirm(bool Confirmed) {
    tConformState& s = ConformState();
    if (Confirmed) {
        s.DontClearConformActive = true;
        // The remap runs at once, without the timer or its stages.
        ConformAllRun(aioRemapOptocore, 0, 0);
    }
    s.ConformOptocoreActive = false;
    ConformAllRefreshPanel();
}

void AutoConformAll() {
    tConformState& s = ConformState();
    // The marks and the stage go back to the start first, so a call during a run begins the
    // sequence again.
    s.RacksAdded.reset();
    s.ConformAllStage = 0;
    // Stage racks take the kind their hardware reports.
    for (int32_t r = 1; r <= 8; ++r) {
        const tRackRec& R = Rack(r);
        const bool known = (R.Kind >= 1 && R.Kind <= 11) || R.Kind == 13 || R.Kind == 20;
        // The status word is used only while the rack is linked, and only for the listed kinds;
        // kind 12, for one, is passed over.
        if (known && (R.State & rsLinked)) {
            const uint16_t hw = R.StatusWord(108);
            if (const uint8_t k = KindOfHardware(hw, R.PortCode); k != 0) SetKind(r, k);
        }
    }
    if (IOServices().IntegrationMode == WavesIntegration) {
        // Rack 0 is searched as well, and the port is added only when no rack has kind 28 yet.
        bool waves = false;
        for (int32_t r = 0; r < RackCount && !waves; ++r) waves = Rack(r).Kind == 28;
        if (!waves) ConformAllRun(aioAddAudioPort, 0, 15);
    }
    for (uint8_t slot = 0; slot < 2; ++slot) {
        const uint8_t code = IOServices().KPXCardCode[slot];
        if (code == 0) continue;
        // The local Dante card has a connection of its own.
        const uint8_t port = code == 38 ? 34 : static_cast<uint8_t>(32 + slot);
        const int32_t r = RackOnPort(port);
        // A card's kind is 20 + its code, so code 31 gives 51; code 38 is the exception with kind
        // 15. AutoConformKPX returns at once for a rack on port 34, so an existing local Dante
        // rack stays as it is.
        if (r < 1) ConformAllRun(aioAddAudioPort, code == 38 ? 15 : 20 + code, port);
        else AutoConformKPX(r);
    }
    if (IOServices().OptocoreLoop) {
        AddOptocoreDevices();
        if (Globals().OptocoreVersion > 220) AskOtherEngines();
    }
    // Made on the first run and used again later. Each tick is one stage, so the stage number is
    // roughly the seconds waited.
    if (!s.ConformTimer) {
        s.ConformTimer = std::make_unique<TTimer>(nullptr);
        s.ConformTimer->SetInterval(1000);
        s.ConformTimer->OnTimer = [](TObject*) { ConformTimerEvent(); };
    }
    s.ConformTimer->SetEnabled(true);
    s.ConformAllRunning = true;
    s.ConformAllChanged.Announce(true);
}

// Each tick handles one stage and moves on to the next, also when the stage has nothing to do. The
// last stage returns before the count is raised, since FinishConformAll has stopped the timer.
void ConformTimerEvent() {
    tConformState& s = ConformState();
    switch (s.ConformAllStage) {
    case 0:
        for (int32_t r = 1; r < RackCount; ++r) {
            if (!s.RacksAdded.test(static_cast<size_t>(r))) continue;
            const tRackRec& R = Rack(r);
            const uint16_t hw = R.StatusWord(108);
            const tOptocoreDeviceRec* d = DeviceOfPort(R.PortCode);
            if (hw == 7 && !(d && d->DeviceCode == R47OptoDeviceCode)) {
                // A TealCrate half: the second half when a first half is already there, so
                // that a connection never holds two of one half.
                if (R.Kind != 8 && R.Kind != 9) {
                    // With a kind 8 rack already on port 138, an added rack there that reports
                    // hardware 7 becomes kind 9; without one it becomes kind 8.
                    const int32_t first = RackOfKindOn(8, R.PortCode);
                    SetKind(r, first >= 1 && first != r ? 9 : 8);
                }
            } else if (const uint8_t k = KindOfHardware(hw, R.PortCode); k != 0) {
                SetKind(r, k);
            }
        }
        // A second pass, because CheckKPXBoxPorts looks for partners by kind and can add or remove
        // racks. Within the first loop it would meet racks whose kind is not settled yet.
        for (int32_t r = 1; r < RackCount; ++r) {
            const tRackRec& R = Rack(r);
            if ((R.Kind == 8 || R.Kind == 9 || R.Kind == 10 || R.Kind == 20) && IsOptocorePort(R.PortCode))
                CheckKPXBoxPorts(r, R.PortCode);
        }
        break;
    case 4:
        for (int32_t r = 1; r < RackCount; ++r)
            if (Rack(r).Kind && Rack(r).PortCode && Rack(r).StreamCode) AutoConformRack(r);
        break;
    case 5:
        // Clearing the lowest bit gives the first engine of the pair, so own engine 5 sends 4. In
        // an ordinary conform the outputs keep their engines and the racks of both loops are
        // requested instead.
        if (s.ConformRemapAllActive) {
            // Every output card goes to this console's pair.
            ConformAllRun(aioSetAllOutputEngineIDs, 0, IOServices().OptocoreOwnID[0] & 0xFE);
        } else {
            IOOptocoreCalls().SendOptocoreRackRequest(0, 255);
            IOOptocoreCalls().SendOptocoreRackRequest(1, 255);
        }
        break;
    case ConformLastStage:
        FinishConformAll();
        return;
    default:
        break;   // the hardware and the other engines answer meanwhile
    }
    ++s.ConformAllStage;
}

// Compares the card in a KPX slot with the kind of the rack on that slot's port. Codes 20 and 24
// are notified first, even when the kind then stays as it is.
void AutoConformKPX(int32_t nRack) {
    if (nRack < 1 || nRack >= RackCount) return;
    tRackRec& R = Rack(nRack);
    if (R.PortCode != 32 && R.PortCode != 33) return;
    const uint8_t slot = static_cast<uint8_t>(R.PortCode - 32);
    const uint8_t code = IOServices().KPXCardCode[slot];
    if (code == 20 || code == 24) IOOptocoreCalls().NotifyKPXBox(slot, nRack);
    const uint8_t presented = code ? static_cast<uint8_t>(20 + code) : 0;
    if (presented == 0 || presented == R.Kind) return;
    // Only a switch to or from a Dante64 card changes the port's kind.
    const bool isDante64 = R.Kind == 51 || R.Kind == 79;
    // A rack of kind 24 with card code 8 (kind 28) stays, since neither is Dante64. Kind 79 with
    // code 31 (kind 51) stays too, since both are. Kind 24 with code 31 changes to 51.
    if (isDante64 == (presented == 51)) return;
    // The link and present bits belong to the old card, so they are cleared before the rack takes
    // its new kind.
    R.State &= static_cast<uint8_t>(~(rsLinked | rsPresent));
    ConformAllRun(aioAudioRackType, nRack, presented);
    IOOptocoreCalls().AttachKPXBox(slot, false);
}

void AutoConformRack(int32_t nRack) {
    if (nRack < 1 || nRack >= RackCount) return;
    // Comes first because it can change the rack's kind, on which the choices below depend.
    if (Rack(nRack).PortCode == 32 || Rack(nRack).PortCode == 33) AutoConformKPX(nRack);
    const tRackRec& R = Rack(nRack);
    // When the cards are not conformed here, a kind 30 rack asks the engine at its port for its
    // card list, provided both flag bits are set, and a remote device is compared with what was
    // discovered.
    if (!ConformRackCards(nRack)) {
        const tOptocoreDeviceRec* d = DeviceOfPort(R.PortCode);
        if (R.Kind == 30 && d && (d->Flags & 0x11) == 0x11)
            IOOptocoreCalls().RequestRackCardList(static_cast<uint8_t>(OptocoreIDLoop(R.PortCode)),
                                                  static_cast<uint8_t>(OptocoreIDIndex(R.PortCode)));
        else if (RemoteDeviceKinds.Has(R.Kind))
            ConformRemoteDevice(nRack);
    }
    if (IsOptocorePort(Rack(nRack).PortCode)) IOOptocoreCalls().CheckOptocoreCardOrder(nRack);
    // Meters are reprogrammed only for the rack that the panel is showing.
    if (AudioIOFormCalls().PanelExists() && AudioIOFormCalls().ShownRack() == nRack) ReprogramSocketMeters(nRack);
}

// D is the device as the console holds it, H the one discovered on the same port. Nothing is done
// when either is absent or they already agree.
void ConformRemoteDevice(int32_t aRack) {
    if (aRack < 1 || aRack >= RackCount || !RemoteDeviceKinds.Has(Rack(aRack).Kind)) return;
    tRackRec& R = Rack(aRack);
    tIODevice* D = IODeviceOnPort(R.PortClassByte, R.PortIndexByte);
    const tIODevice* H = IOOptocoreCalls().DiscoveredIODeviceOnPort(R.PortClassByte, R.PortIndexByte);
    if (!D || !H || D->SameAs(*H)) return;
    // Counted before the commands below alter the types, because the Optocore part at the end
    // compares the groups before and after.
    const int32_t inGroups = UsedSocketGroups(D->InputTypes), outGroups = UsedSocketGroups(D->OutputTypes);
    D->fData.DeviceType = H->DeviceType();
    D->DeviceVersion = H->DeviceVersion;
    // A socket ID holds 256 sockets per port.
    auto conform = [&](uint8_t Port, bool Outputs) {
        const int32_t had = std::min(Outputs ? D->OutputCount() : D->InputCount(), 256);
        const int32_t has = std::min(Outputs ? H->OutputCount() : H->InputCount(), 256);
        const auto id = [Port](int32_t i) { return (int32_t(Port) << 8) + i; };
        // Surplus sockets lose their type while the device still has them, and only then is the
        // count cut. Going from 32 to 16 sends type 0 for sockets 16..31 first.
        for (int32_t i = has; i < had; ++i) ConformAllRun(aioChangeSocketTypes, id(i), 0);
        if (Outputs) D->SetOutputCount(has);
        else D->SetInputCount(has);
        // Runs after the count is set, so sockets that were just gained are compared as well; a
        // command goes out only where the type differs.
        for (int32_t i = 0; i < has; ++i) {
            const uint8_t want = Outputs ? H->GetOutputSocketType(i) : H->GetInputSocketType(i);
            if ((Outputs ? D->GetOutputSocketType(i) : D->GetInputSocketType(i)) != want)
                ConformAllRun(aioChangeSocketTypes, id(i), want);
        }
    };
    const uint8_t inPort = InputPortOfRack(aRack), outPort = OutputPortOfRack(aRack);
    conform(inPort, false);
    conform(outPort, true);
    // One single change completes the run and refreshes the panel.
    if (H->InputCount() > 0) ConformAllRun(aioChangeSocketType, inPort << 8, H->GetInputSocketType(0));
    else ConformAllRun(aioChangeSocketType, outPort << 8, H->GetOutputSocketType(0));
    if (!IsOptocorePort(R.PortCode)) return;
    const bool inChanged = UsedSocketGroups(D->InputTypes) != inGroups;
    if (inChanged || UsedSocketGroups(D->OutputTypes) != outGroups) IOOptocoreCalls().MarkRackOptocoreChanged(aRack);
    // The input starts are dropped only when the number of input groups changed; a change of the
    // outputs alone keeps them.
    if (inChanged) R.InputOptoStart.fill(0xFFFF);
    // The inputs stay enabled from the left up to the first gap.
    for (int32_t slot = 1; slot <= 8; ++slot) {
        // With cards 1 and 2 filled and 3 empty, slots 1..3 get owner 0 and 4..8 get 255. The
        // empty slot itself stays enabled, as only the slots below it are looked at.
        bool gap = false;
        for (int32_t below = slot - 1; below >= 1 && !gap; --below)
            gap = RackCardEmpty(aRack, below) || R.Card(below).Owner == 255;
        R.Card(slot).Owner = gap ? 255 : 0;
    }
}

// Switches each socket meter off and on again, so that activation runs anew for sockets whose type
// or card has changed.
void ReprogramSocketMeters(int32_t nRack) {
    tConsole* c = Console();
    if (!c || nRack < 0 || nRack >= RackCount) return;
    for (const uint8_t port : {InputPortOfRack(nRack), OutputPortOfRack(nRack)})
        if (tGroup* g = c->FindGroup(port))
            for (tChannel* ch : *g)
                for (tModule* m : *ch) {
                    if (auto* in = dynamic_cast<tInputSocketModule*>(m)) {
                        in->ActivateMeter(false);
                        in->ActivateMeter(true);
                    } else if (auto* out = dynamic_cast<tOutputSocketModule*>(m)) {
                        out->ActivateMeter(false);
                        out->ActivateMeter(true);
                    }
                }
}

void CheckKPXBoxPorts(int32_t nRack, uint8_t Port) {
    if (nRack < 1 || nRack >= RackCount) return;
    const uint8_t kind = Rack(nRack).Kind;
    // These kinds take the port as one rack, so a box half still on it is removed: the second half
    // if there is one, otherwise the first. One call removes one half at most.
    if (kind == 10 || kind == 20) {
        int32_t half = RackOfKindOn(9, Port);
        if (half < 1) half = RackOfKindOn(8, Port);
        if (half >= 1) ConformAllRun(aioRemoveAudioPort, half, 0);
        return;
    }
    if (kind != 8 && kind != 9) return;
    const uint8_t partnerKind = kind == 8 ? 9 : 8;
    const tRackRec& R = Rack(nRack);
    const uint8_t second = static_cast<uint8_t>(R.StatusWord(112) >> 8);
    // The words of the other half are read: 118 and 120 when this rack is kind 8, 114 and 116 when
    // it is kind 9. One of them must be non-zero for that half to count as reported.
    const size_t a = kind == 8 ? 118 : 114, b = kind == 8 ? 120 : 116;
    const bool reported = (second == 20 || second == 24) && (R.StatusWord(a) != 0 || R.StatusWord(b) != 0);
    const int32_t partner = RackOfKindOn(partnerKind, Port);
    if (partner < 1 && reported) {
        ConformAllRun(aioAddAudioPort, partnerKind, Port);
        // The add command returns no rack, so the new one is found as another rack on the same
        // port. Finding none means that the table was full.
        int32_t added = -1;
        for (int32_t r = 1; r < RackCount && added < 0; ++r)
            if (r != nRack && Rack(r).PortCode == Port) added = r;
        if (added < 0) {
            FormCalls().ShowInformation(RacksExceeded, 0);
            return;
        }
        // The new half takes over the status this rack has received and counts as present, without
        // waiting for a report of its own.
        Rack(added).Status = Rack(nRack).Status;
        Rack(added).State |= rsPresent;
    } else if (partner >= 1 && !reported) {
        ConformAllRun(aioRemoveAudioPort, partner, 0);
    }
}

// LimitsOK tells about the capacity alone, while the result also needs the lock words of both
// loops to be 0. The limits are checked first on each call, so the stored message is passed in
// whether or not a loop is locked.
bool CheckRemapOptocoreEnabled(bool* LimitsOK) {
    tConformState& s = ConformState();
    const bool ok = IOOptocoreCalls().CheckOptocoreLimits(s.OptocoreCheckLimitsMessage);
    if (LimitsOK) *LimitsOK = ok;
    return ok && IOOptocoreCalls().OptocoreLockWord(0) == 0 && IOOptocoreCalls().OptocoreLockWord(1) == 0;
}

} // namespace zx
