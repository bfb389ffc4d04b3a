/*
 * Carries out the option commands of section 600. RegisterOptionCommands ties sub-IDs to handlers
 * in the command list; ExecuteOptionCommand works out the new state, writes it to the place that
 * owns the option, runs any side effect and ends in OptionTail, which refreshes the panel, tells
 * listeners and passes the command on. Plain on/off options need no case of their own, as a table
 * maps their sub-ID to one bit of a console record field. An unknown sub-ID, and in several cases
 * a value out of range, returns before the tail, so nobody is told of it.
 */
#include "settings/Options.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "external/WavesLink.h"
#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "links/NetConsoleCalls.h"
#include "links/NetMessages.h"
#include "modules/FaderModule.h"
#include "modules/ModuleMachinery.h"
#include "platform/UnitState.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options_p.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/Spiller.h"

namespace zx {

namespace {

tOptionValues& Values() {
    static tOptionValues v;
    return v;
}

// The casts bring the result back to the field's own width, since the arithmetic widens narrow
// fields to int. Bit 3 of 0x41 gives 0x49 when switched on and leaves 0x41 when switched off.
template <class T> void SetBit(T& Field, int Bit, bool On) {
    const T mask = static_cast<T>(T(1) << Bit);
    Field = static_cast<T>(On ? (Field | mask) : (Field & ~mask));
}
template <class T> bool BitSet(T Field, int Bit) { return ((Field >> Bit) & 1) != 0; }

// The simple bit options: sub-ID, field, bit.
enum class tField : uint8_t { LCD, Misc, MoreMisc, Input, Extra };
struct tBitOption {
    uint16_t SubID;
    tField Field;
    int Bit;
};
// The row {20, Misc, 3} makes command 20 with value 1 set 0x08 in MiscOptions. Some bits of these
// fields are handled by cases of ExecuteOptionCommand instead: LCD 0 and 4, Input 6 and Extra 3. A
// new row must not reuse them, nor a bit that another row holds.
constexpr tBitOption BitOptions[] = {
    {11, tField::Input, 4},  {12, tField::Input, 5},  {14, tField::Input, 0},   {20, tField::Misc, 3},
    {21, tField::Input, 2},  {22, tField::Input, 3},  {23, tField::Extra, 5},   {24, tField::Input, 1},
    {25, tField::Misc, 6},   {26, tField::Misc, 4},   {27, tField::LCD, 2},     {28, tField::Misc, 14},
    {65, tField::Extra, 0},  {101, tField::Extra, 4}, {105, tField::Misc, 2},   {130, tField::Misc, 8},
    {150, tField::LCD, 6},   {17, tField::Misc, 12},  {18, tField::Misc, 13},   {46, tField::Misc, 5},
    {64, tField::MoreMisc, 0}, {132, tField::MoreMisc, 1}, {5, tField::LCD, 1}, {8, tField::LCD, 3},
    {58, tField::LCD, 5},    {42, tField::Misc, 10},  {45, tField::Misc, 15},   {109, tField::Extra, 6},
};

// Null means the table has no such sub-ID, which the caller takes as an unknown command.
const tBitOption* FindBitOption(uint16_t SubID) {
    for (const auto& b : BitOptions)
        if (b.SubID == SubID) return &b;
    return nullptr;
}

bool GetBit(const tBitOption& b) {
    switch (b.Field) {
    case tField::LCD: return BitSet(Rec().LCDoptions, b.Bit);
    case tField::Misc: return BitSet(Rec().MiscOptions, b.Bit);
    case tField::MoreMisc: return BitSet(Rec().MoreMiscOptions, b.Bit);
    case tField::Input: return BitSet(Rec().InputAssignment, b.Bit);
    case tField::Extra: return BitSet(Rec().ExtraOptions, b.Bit);
    }
    return false;
}

// Must cover the same fields as GetBit. A field missing here would lose the write silently, and
// one missing there would read as off, so that every toggle switched it on.
void PutBit(const tBitOption& b, bool On) {
    switch (b.Field) {
    case tField::LCD: SetBit(Rec().LCDoptions, b.Bit, On); break;
    case tField::Misc: SetBit(Rec().MiscOptions, b.Bit, On); break;
    case tField::MoreMisc: SetBit(Rec().MoreMiscOptions, b.Bit, On); break;
    case tField::Input: SetBit(Rec().InputAssignment, b.Bit, On); break;
    case tField::Extra: SetBit(Rec().ExtraOptions, b.Bit, On); break;
    }
}

// Sub-IDs whose flag toggles only on exactly -1.
bool TogglesOnlyOnMinusOne(uint16_t SubID) {
    switch (SubID) {
    case 55: case 69: case 102: case 103: case 107: case 108: return true;
    default: return false;
    }
}

void SoloModulesSetAFL() {
    for (tModule* m : ModuleRefs().SoloModules)
        if (m) m->SetSoloAFL();
}

// A solo buss's control takes the value as an input from outside the surfaces.
void SetSoloControl(size_t Buss, uint8_t Parameter, float Value) {
    // Without the solo module, or without that controller in it, nothing happens. The input is
    // stamped with the transport's present timecode.
    tModule* solo = ModuleRefs().SoloModules[Buss];
    if (tController* c = solo ? solo->FindController(0, Parameter) : nullptr)
        c->DirectInput(TransportState().Timecode.load(), Value);
}
constexpr uint8_t SoloAFLParameter = 4, DualSoloLCDParameter = 17;

// Dual AFL/PFL goes off: the solo-clear controllers let go first.
void DualSoloOff() {
    // Shared by sub-ID 100 going off and sub-ID 13 going on, because the two options exclude each
    // other.
    ResetSoloClear();
    SetBit(Rec().ExtraOptions, 3, false);
}

// Every surface's faders, the master side's through the master faders form, take the fader
// function Code; with Only, just those whose function is one of the two codes.
void PutFaderFunction(uint8_t Code, std::initializer_list<uint8_t> Only = {}) {
    // An empty Only accepts every surface. Otherwise the function the surface has now must be in
    // the list, so a surface showing something else keeps it.
    auto wanted = [&](int32_t S) {
        if (Only.size() == 0) return true;
        const uint8_t now = FaderFunctionState().FaderFunction[static_cast<size_t>(S)];
        return std::find(Only.begin(), Only.end(), now) != Only.end();
    };
    if (wanted(0)) SurfaceFormCalls().SetSurfaceFaderFunction(0, Code);
    // Surface 0 was dealt with above through its own form call, so the loop never starts below 1.
    // With FirstSurfaceNumber 0 and SurfaceCount 3 it visits 1, 2 and 3; the second bound matters
    // because n indexes FaderFunction.
    for (int32_t n = std::max(1, Globals().FirstSurfaceNumber); n <= Globals().SurfaceCount && n < FaderFunctionSurfaces; ++n)
        if (wanted(n)) SetFormFaderFunction(n, Code);
}

} // namespace

tOptionValues& OptionValues() { return Values(); }
// Assigning a fresh object puts every member back to its declared default while references handed
// out by OptionValues stay valid.
void ResetOptionValues() { Values() = tOptionValues{}; }
[[maybe_unused]] const bool OptionValuesResetRegistered = RegisterUnitReset("Options", &ResetOptionValues);

// Built on the first call, so a listener that registers during another unit's static
// initialisation still finds a constructed list.
tListenerList<uint16_t, int32_t>& OptionChanged() {
    static tListenerList<uint16_t, int32_t> l{"Option changed"};
    return l;
}

namespace {
tNetworkAdapterSource& AdapterSource() {
    static tNetworkAdapterSource s;
    return s;
}
} // namespace

// The source is asked anew on each call, so positions in the list hold only for the moment. An
// empty source tests false and selects the platform's list.
std::vector<tNetworkAdapter> NetworkAdapterList() { return AdapterSource() ? AdapterSource()() : NetworkAdapters(); }

// The caller can keep the returned source and put it back later; passing an empty one goes back to
// the platform's list.
tNetworkAdapterSource SetNetworkAdapterSource(tNetworkAdapterSource Source) {
    return std::exchange(AdapterSource(), std::move(Source));
}

// Sub-IDs 164 and 165 arrive with a list position but store the description found there, so the
// stored choice does not shift when the adapters are later listed in another order. A negative or
// too large index gives an empty text.
std::string NetworkAdapterDescription(int32_t Index) {
    const auto list = NetworkAdapterList();
    if (Index < 0 || Index >= static_cast<int32_t>(list.size())) return {};
    return list[static_cast<size_t>(Index)].Description;
}

// With the option on, -1 gives off, 0 gives off and 7 gives on.
bool OptionState(int32_t Value, bool Current) { return Value < 0 ? !Current : Value != 0; }

// Call this after the new value is stored, because the panel reads the options again and listeners
// may do so too. Remote and ToNetwork are independent: a remote gets the command even when the
// network does not. Value goes out as it came, so a toggle travels as -1 and not as the state it
// led to.
void OptionTail(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, tOptionPassOn PassOn, bool Remote) {
    if (OptionsPanelCalls().PanelOpen()) OptionsPanelCalls().RefreshPanel();
    OptionChanged().Announce(SubID, Index);
    if (Remote) NetConsoleCalls().SendRemoteCommand(OptionsSection, SubID, Index, Value);
    if (!ToNetwork) return;
    switch (PassOn) {
    case tOptionPassOn::All: NetBroadcastCommand(OptionsSection, SubID, Index, Value); break;
    case tOptionPassOn::MirrorAsk: NetBroadcastMirrorCommand(OptionsSection, SubID, Index, Value, true); break;
    case tOptionPassOn::Mirror: NetBroadcastMirrorCommand(OptionsSection, SubID, Index, Value, false); break;
    case tOptionPassOn::None: break;
    }
}

// The modules get the stored position even while the backstop is switched off; only the fader
// curve follows ActiveBackstop.
void SetFaderModuleBackstop() {
    SetBackstopPosition(Values().Backstop);
    SetBackstopPFLTrigger(Values().BackstopTrigger);
}

void ApplyBackstop() {
    // Clamped here as well as in case 110, since sub-ID 45 comes with whatever position is stored.
    Values().Backstop = static_cast<uint8_t>(std::clamp<int32_t>(Values().Backstop, 5, 15));
    // The curve must have its new breakpoints before the modules are notified below, or the strips
    // would redraw on the old ones.
    SetFaderCurveBackstop(ActiveBackstop());
    // The strips switch their fader curves and redraw their faders on the handler's notice.
    SetFaderModuleBackstop();
}

void ApplyLCDImageOptions() {
    // The LCD images work from these copies, so every change of bits 1 and 3 has to be followed by
    // this call.
    tLCDImageOptions& o = LCDImageOptions();
    o.DimLCDButtons = BitSet(Rec().LCDoptions, 1);
    o.InvertLCDImage = BitSet(Rec().LCDoptions, 3);
}

// A stored position of 6 gives 6 with bit 15 set and 0 with it clear; the stored value survives
// the switching.
int32_t ActiveBackstop() { return BitSet(Rec().MiscOptions, 15) ? Values().Backstop : 0; }

void ExecuteOptionCommand(tCommandList* /*Sender*/, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    auto& v = Values();
    auto& g = Globals();
    const bool exact = TogglesOnlyOnMinusOne(SubID);
    // Turns the command's value into the wanted state. They differ for negative values other than
    // -1: -5 means on for the exact sub-IDs and a toggle for the rest.
    auto state = [&](bool Current) { return exact ? (Value == -1 ? !Current : Value != 0) : OptionState(Value, Current); };

    // A case that breaks goes on to the tail at the end; one that returns drops the command
    // without any notice.
    switch (SubID) {
    case 7: {
        bool& gate = SurfaceCommandState().FaderTouchGate;
        // Worked out once and then given to all surfaces, so a toggle cannot leave them with
        // different states.
        gate = state(gate);
        for (const auto& s : Surfaces())
            if (s) s->SetFaderTouchProtected(gate);
        break;
    }
    case 10: Rec().TouchKeyboard = state(Rec().TouchKeyboard != 0) ? 1 : 0; break;
    case 13: {
        const bool on = state(BitSet(Rec().InputAssignment, 6));
        // Aux to masters and dual AFL/PFL share one row of buttons.
        if (on && BitSet(Rec().ExtraOptions, 3)) DualSoloOff();
        // Going off, the controller is sent 0 while the bit is still set; case 100 releases it in
        // the same order when it takes the buttons over.
        if (!on && ModuleRefs().AuxSendsToMastersController) ModuleRefs().AuxSendsToMastersController->NonSurfaceInputToAll(0, 0.0f);
        SetBit(Rec().InputAssignment, 6, on);
        break;
    }
    case 15: case 19: {
        // Sub-ID 15 owns bit 0 and 19 owns bit 4, and switching one on switches the other off.
        // From 0x10, command 15 with value 1 gives 0x11 and then 0x01. Switching one off leaves
        // the other alone, so both may be off.
        const int bit = SubID == 15 ? 0 : 4;
        const bool on = state(BitSet(Rec().LCDoptions, bit));
        SetBit(Rec().LCDoptions, bit, on);
        if (on) SetBit(Rec().LCDoptions, SubID == 15 ? 4 : 0, false);
        break;
    }
    // Clamped before narrowing, so 300 becomes 15 and not 44. A negative value is no toggle for
    // the times: -1 gives 1.
    case 16: g.ModulePopupTime = static_cast<uint8_t>(std::clamp(Value, 1, 15)); break;
    case 29: g.AutoCancelTime = static_cast<uint8_t>(std::clamp(Value, 1, 15)); break;
    case 151: g.AutoRevertLCDTime = static_cast<uint8_t>(std::clamp(Value, 1, 15)); break;
    case 40: g.LoadStartup = state(g.LoadStartup); break;
    case 41: g.SaveOnExit = state(g.SaveOnExit); break;
    case 43: v.DefaultPositions = state(v.DefaultPositions); break;
    case 49: v.OversAlerts = state(v.OversAlerts); break;
    case 51: v.StatusAlerts = state(v.StatusAlerts); break;
    case 146: v.MeterBridgeStatusIndicator = state(v.MeterBridgeStatusIndicator); break;
    case 44:
        if (Value < 0 || Value > 3) return;
        // The console network and the Waves link each keep the mode; both are written before
        // either is told.
        NetState().MirroringMode = static_cast<uint8_t>(Value);
        WavesLink().MirroringMode = Value;
        if (NetState().NetConnected) NetSendMirroredStatus();
        if (WavesLink().WavesEnabled) Waves_SetMirroringMode();
        break;
    case 45:
        // The bit has to change first, because ApplyBackstop reads it through ActiveBackstop.
        SetBit(Rec().MiscOptions, 15, state(BitSet(Rec().MiscOptions, 15)));
        ApplyBackstop();
        break;
    case 47:
        g.AutoSave = state(g.AutoSave);
        SetAutoSaveCountdown(false);
        break;
    case 48:
        g.AutoSaveTime = std::clamp(Value, 1, 99);
        SetAutoSaveCountdown(false);
        break;
    case 50:
        v.StatusIndicators = state(v.StatusIndicators);
        OptionsPanelCalls().ShowSystemStatusForm(v.StatusIndicators);
        break;
    case 52: g.MessagePopupTime = static_cast<uint8_t>(std::clamp(Value, 0, 15)); break;
    case 53: {
        // Any of the sets 0 to 3 that is on is switched off before the option changes, so none
        // stays on across the change of behaviour.
        for (int32_t s = 0; s <= 3; ++s)
            if (BitSet(SurfaceCommandState().OptionAllSet, s)) OptionAllCommand(s, 0, false);
        v.OptionAllCueUpdate = state(v.OptionAllCueUpdate);
        break;
    }
    case 54:
        // Takes 0 to 25 or 255; any other value leaves the colour as it was.
        if (Value == 255 || (Value >= 0 && Value <= 25)) g.FaderOffLCDColour = static_cast<uint8_t>(Value);
        break;
    case 55: {
        auto& l = SnapshotList();
        l.OverviewVisible = state(l.OverviewVisible);
        // Sends the resulting state as 1 or 0, never the toggle value, so the receiver cannot end
        // up opposite. It stays off the network because the tail passes on sub-ID 55 itself.
        CommandList().Execute(1770, 0, 0, l.OverviewVisible ? 1 : 0, false);
        break;
    }
    case 57: {
        auto& l = SnapshotList();
        // Not symmetrical: on sets bits 0 and 1, off clears bit 1 only. From 0 the field goes to 3
        // and then back to 1.
        if (state(BitSet(l.GroupOptions, 1))) l.GroupOptions |= 0x03;
        else SetBit(l.GroupOptions, 1, false);
        break;
    }
    // A value outside 0 to 2 falls back to 0 instead of being refused.
    case 66: SpillSettings().SpillDirection = (Value >= 0 && Value <= 2) ? Value : 0; break;
    case 68:
        if (Value < 0 || Value > 3) return;
        v.LumoraEnabled = static_cast<uint8_t>(Value);
        break;
    case 69: v.SingleEngineOnly = state(v.SingleEngineOnly); break;
    case 102: v.BriefMuteDimsSpeakers = state(v.BriefMuteDimsSpeakers); break;
    case 81:
        v.DisplayCueModes = state(v.DisplayCueModes);
        OptionsPanelCalls().ShowCueModesForm(v.DisplayCueModes);
        break;
    case 100: {
        const bool on = state(BitSet(Rec().ExtraOptions, 3));
        if (on) {
            // The counterpart of case 13: aux to masters is released and its bit cleared before
            // bit 3 is set, so the two bits are never set together.
            if (ModuleRefs().AuxSendsToMastersController) ModuleRefs().AuxSendsToMastersController->NonSurfaceInputToAll(0, 0.0f);
            SetBit(Rec().InputAssignment, 6, false);
            SetBit(Rec().ExtraOptions, 3, true);
            // Solo 1 listens after the fader, solo 2 before it and takes the LCD keys.
            SetSoloControl(0, SoloAFLParameter, 1.0f);
            SetSoloControl(1, SoloAFLParameter, 0.0f);
            SetSoloControl(1, DualSoloLCDParameter, 1.0f);
        } else {
            DualSoloOff();
        }
        // The solo keys go back to soloing where they picked functions or solo choices.
        PutFaderFunction(ffSolo, {ffLCDMenu, ffSoloChoice});
        SoloModulesSetAFL();
        break;
    }
    case 103: {
        auto& w = WavesLink();
        w.LoopbackDisabled = state(w.LoopbackDisabled);
        if (!w.LinkUp || !w.LoopbackDisabled) SendWavesAudioState(true);
        else UpdateWavesAudioState();
        break;
    }
    case 106: {
        // The choice indexes the two solo busses: only 0 and 1 are kept.
        if (Value < 0 || Value > 1) return;
        // The buss chosen so far gives up its listen socket before the choice moves, otherwise it
        // would keep it. The mask holds the stored byte to 0 or 1 when it is used as an index.
        if (tModule* m = ModuleRefs().SoloModules[Rec().SocketListenSoloChoice & 1]) m->SetListenSocket(nullptr);
        Rec().SocketListenSoloChoice = static_cast<uint8_t>(Value);
        break;
    }
    case 107: break;
    case 108:
        g.HideCGJoinLeave = state(g.HideCGJoinLeave);
        // No filter is given here, so every surface goes to solo whatever it showed. Switching the
        // option off changes no fader function.
        if (g.HideCGJoinLeave) PutFaderFunction(ffSolo);
        break;
    case 109:
        SetBit(Rec().ExtraOptions, 6, state(BitSet(Rec().ExtraOptions, 6)));
        SoloModulesSetAFL();
        break;
    case 110:
        v.Backstop = static_cast<uint8_t>(std::clamp(Value, 5, 15));
        // Keeps the trigger below the backstop. With the trigger at 8, lowering the backstop from
        // 10 to 5 pulls it down to 4. This comes before ApplyBackstop, which hands both values to
        // the fader modules.
        if (v.BackstopTrigger >= v.Backstop) v.BackstopTrigger = static_cast<uint8_t>(v.Backstop - 1);
        ApplyBackstop();
        break;
    case 111:
        // With the backstop at 6 the trigger may be 1 to 5. std::clamp needs its upper bound not
        // below the lower one, which holds as the backstop is clamped to at least 5. The curve
        // does not depend on the trigger, so only the modules are told.
        v.BackstopTrigger = static_cast<uint8_t>(std::clamp(Value, 1, v.Backstop - 1));
        SetFaderModuleBackstop();
        break;
    case 112: v.SwitchSoloChoiceOnSolo = static_cast<uint8_t>(std::clamp(Value, 0, 2)); break;
    case 120:
        // Replaces the low seven bits and keeps bit 7, which belongs to sub-ID 121. From 0x85, a
        // value of 3 gives 0x83.
        Rec().Selected4AuxAssignment =
            static_cast<uint8_t>((Rec().Selected4AuxAssignment & 0x80) | (static_cast<uint32_t>(Value) & 0x7F));
        break;
    case 121: SetBit(Rec().Selected4AuxAssignment, 7, state(BitSet(Rec().Selected4AuxAssignment, 7))); break;
    case 122: SurfaceCommandState().MouseWheelTouchTurn = Value != 0; break;
    case 131:
        if (Value < 0 || Value > 2) return;
        // Closing needs the old kind, so it comes before the new value is stored. Going from 1 to
        // 2 closes the forms of kind 1; going from 2 to 0 also sends the remote command; repeating
        // the present value does neither.
        if (Value != Opts().SoloDisplaysAuxNode) {
            if (Value == 0) NetConsoleCalls().SendRemoteCommand(2800, 3, 0, 0);
            // The forms of the kind shown until now go.
            if (Opts().SoloDisplaysAuxNode != 0) OptionFormCalls().CloseAuxExpansionForms(Opts().SoloDisplaysAuxNode);
        }
        Opts().SoloDisplaysAuxNode = static_cast<uint8_t>(Value);
        break;
    case 135: Opts().AutoExpandExcludesOff = state(Opts().AutoExpandExcludesOff); break;
    case 145: Opts().HoldBankScreenAffectsCentreScreen = state(Opts().HoldBankScreenAffectsCentreScreen); break;
    case 142:
        Opts().BridgeColour = Value < 0 ? (Opts().BridgeColour ? 0 : 1) : (Value != 0 ? 1 : 0);
        // Replays the stored Bridge Lights brightness once the new colour is in place. It is kept
        // off the network, as the tail passes on sub-ID 142 itself.
        BrightnessCommand(nullptr, 1, 0, Rec().BridgeLightBrightness, false);
        break;
    case 159:
        if (Value < 0 || Value > 2) return;
        v.InternalCardType = static_cast<uint8_t>(Value);
        break;
    case 160:
        WavesLink().WavesEnabled = Value != 0;
        v.WavesOptionChanged = true;
        break;
    case 161: v.WavesProtocol = Value != 0 ? 1 : 0; break;
    case 162: break;
    // A negative value means off here, while 160 and 161 take it as on.
    case 163: v.Network = Value > 0; break;
    case 164: v.WavesNetworkName = NetworkAdapterDescription(Value); break;
    case 165: v.NetworkAdapterName = NetworkAdapterDescription(Value); break;
    default: {
        const tBitOption* b = FindBitOption(SubID);
        if (!b) return;
        const bool on = state(GetBit(*b));
        PutBit(*b, on);
        // Bit 4 is option 26, so solo assigning the screen does not outlast solo assigning the
        // channel. Switching 24 back on does not restore it.
        if (SubID == 24 && !on) SetBit(Rec().MiscOptions, 4, false);
        if (SubID == 21) ResendSoloSwitch();
        if (SubID == 132) ResendAuxMasterSwitch();
        // Reads the bits back from the record, so it has to come after PutBit.
        if (SubID == 5 || SubID == 8) ApplyLCDImageOptions();
        if (SubID == 58) SwitchDelayResponses();
        if (SubID == 42) {
            // The seeds must be set up before the resend below, or values would go out through the
            // former tables. On selects 2 and off selects 1; without a console the resend is
            // skipped.
            SetupModuleResponseSeeds(on ? 2 : 1);
            // Pans and sends read through the new tables: the engine gets their values again.
            if (const tConsole* c = ConsoleMapGlobals().Console)
                c->ForEachModule([](tModule& m) {
                    if (m.ID.Module == mtAuxSend || m.ID.Module == mtPanner) m.ResendControllers();
                });
        }
        break;
    }
    }
    // Sub-ID 44 is not broadcast, since its case already sends the mirrored status when the
    // network is connected. 53 and 57 go to all, and the rest take the mirror route with its ask
    // flag set.
    const tOptionPassOn passOn =
        (SubID == 53 || SubID == 57) ? tOptionPassOn::All : SubID == 44 ? tOptionPassOn::None : tOptionPassOn::MirrorAsk;
    OptionTail(SubID, Index, Value, ToNetwork, passOn, true);
}

void RegisterOptionCommands() {
    // The list must exist before the reference below is taken and entries are created in it.
    EnsureCommandList();
    auto& c = CommandList();
    using P = tCommandProc;
    const P exec = &ExecuteOptionCommand;
    const P bright = &BrightnessCommand;
    const P detent = &FaderDetentCommand;
    const P ballistics = &MeterBallisticsCommand;
    const P display = &SetChannelDisplayOption;
    auto item = [&](uint16_t SubID, const char* Text, int32_t Min, int32_t Max, const P& Proc,
                    std::initializer_list<std::string> Names = {}) {
        // The section is passed a second time as the fourth argument. Sub-IDs 39, 60, 61 and 104
        // pass 0 there, which is why they call CreateItem directly.
        c.CreateItem(OptionsSection, SubID, Text, OptionsSection, Proc, Min, Max, Names);
    };
    auto hidden = [&](uint16_t SubID, const char* Text, int32_t Min, int32_t Max, const P& Proc) {
        c.CreateHiddenItem(OptionsSection, SubID, Text, OptionsSection, Proc, Min, Max);
    };
    // The strings behind these named lists live until the function ends, so several items can
    // share one list.
    const std::initializer_list<std::string> meterPoints = {"pre-trim", "post-trim", "pre-fader", "post-fader"};
    const std::initializer_list<std::string> sizes = {"small", "large"};
    const std::initializer_list<std::string> units = {"secs", "feet", "metres", "bpm", "frames"};

    item(0, "Options panel", 0, 1, &OptionsPanelCommand);
    item(4, "Surface LEDs brightness", 2, 15, bright);
    item(6, "Surface LCDs brightness", 1, 15, bright);
    item(2, "Bridge Screen brightness", 1, 255, bright);
    item(1, "Bridge Lights brightness", 0, 255, bright);
    item(3, "Touch Screen brightness", 1, 255, bright);
    item(140, "LED Bar brightness", 0, 255, bright);
    item(141, "Keyboard brightness", 1, 255, bright);
    // Where names are given there is one for each value of the range: two for 0 to 1, four for 0
    // to 3, nine for 0 to 8. A wider range needs more names.
    item(142, "Bridge Lights colour", 0, 1, exec, {"green", "white"});
    item(10, "Use touch keyboard", 0, 1, exec);
    item(15, "Large LCD names", 0, 1, exec);
    item(19, "Large LCD names only", 0, 1, exec);
    item(11, "Auto expand EQ", 0, 1, exec);
    item(12, "Auto expand Dynamics", 0, 1, exec);
    item(135, "Auto expand excludes OFF", 0, 1, exec);
    item(42, "Panner Type", 0, 1, exec);
    item(13, "Aux To Masters on buttons", 0, 1, exec);
    item(17, "Engine A/B Switches Audio", 0, 1, exec);
    // The four detent options share one handler that receives the sub-ID; FaderDetentMasks holds
    // its masks in the same order, 70 to 73.
    item(70, "Inputs Fader Detent option", 0, 1, detent);
    item(71, "Outputs Fader Detent option", 0, 1, detent);
    item(72, "GEQs Fader Detent option", 0, 1, detent);
    item(73, "CGs Fader Detent option", 0, 1, detent);
    item(7, "Fader Touch Control", 0, 1, exec, {"Free", "Protected"});
    item(64, "Fader Response During Snapshots", 0, 1, exec, {"Standard", "Fast"});
    item(16, "Auto expand time", 1, 15, exec);
    item(52, "Message display time", 1, 15, exec);
    item(27, "Round dB readouts", 0, 1, exec);
    item(29, "Auto cancel time", 1, 15, exec);
    item(28, "Auto-Cancel 2nd Function", 0, 1, exec);
    item(65, "Global 2nd Function", 0, 1, exec);
    item(151, "Auto revert LCD time", 1, 15, exec);
    item(150, "Auto-Revert LCD Solo", 0, 1, exec);
    item(101, "Global Quick Select", 0, 1, exec);
    item(14, "Fader assigns Channel", 0, 1, exec);
    item(24, "Solo assigns Channel", 0, 1, exec);
    item(26, "Solo assigns Screen", 0, 1, exec);
    item(20, "Solo displays inserts", 0, 1, exec);
    item(105, "Solo displays outputs", 0, 1, exec);
    item(130, "Solo displays all aux sends", 0, 1, exec);
    item(131, "Solo displays aux nodal proc", 0, 2, exec, {"off", "NP", "KLANG"});
    item(21, "Solo assigns aux to faders", 0, 1, exec);
    item(22, "Solo assigns aux to rotaries", 0, 1, exec);
    item(23, "Aux to rotaries includes pans", 0, 1, exec);
    item(25, "Solo reverts to Output", 0, 1, exec);
    item(106, "Line Check Listen Solo", 0, 1, exec, {"solo 1", "solo 2"});
    item(132, "Aux to Faders includes Groups", 0, 1, exec);
    hidden(112, "Solo Choice", 0, 1, exec);
    item(38, "PPM meter standard", 0, 8, &MeterStandardCommand,
         {"ZX default", "Digital", "DIN", "Nordic", "EBU", "UK", "VU", "ABC", "CBC"});
    c.CreateItem(OptionsSection, 39, "Operating level", 0, &OperatingLevelCommand, 15, 24);
    item(30, "Meter attack rate", 1, 100, ballistics);
    item(31, "Meter release rate", 1, 5000, ballistics);
    item(32, "Meter peak hold", 1, 10000, ballistics);
    item(33, "Meter Overs hold", 0, 255, ballistics);
    item(34, "Inputs on Meter Bridge", 0, 3, &MeterBridgeCommand, meterPoints);
    item(35, "Outputs on Meter Bridge", 0, 3, &MeterBridgeCommand, meterPoints);
    item(36, "Inputs on Overview", 0, 1, &OverviewMetersCommand, sizes);
    item(37, "Outputs on Overview", 0, 1, &OverviewMetersCommand, sizes);
    item(40, "Load startup session", 0, 1, exec);
    item(41, "Save startup session", 0, 1, exec);
    item(47, "Auto-Save session", 0, 1, exec);
    item(48, "Auto-Save minutes", 1, 99, exec);
    item(43, "Default Positions", 0, 1, exec);
    item(68, "Enable Optocore", 0, 3, exec, {"off", "loop1", "loop2", "both"});
    item(69, "Single Engine Only", 0, 1, exec);
    item(50, "Display status indicators", 0, 1, exec);
    item(146, "MeterBridge Display status indi", 0, 1, exec);
    item(51, "Display system alerts", 0, 1, exec);
    item(49, "Display Overs alerts", 0, 1, exec);
    c.CreateItem(OptionsSection, 60, "Disable surface controls", 0, &DisableSurfaceControlCommand, 0, 6,
                 {"Prev/Next", "AutoUpdate", "Joystick", "HardMute", "AltInput", "Mono/Stereo", "AllMutes"});
    c.CreateItem(OptionsSection, 61, "Disable master fader", 0, &DisableMasterFaderCommand, 0, 1);
    item(55, "Snapshots on Overview", 0, 1, exec);
    item(66, "Spill Direction", 0, 2, exec, {"horiz", "left", "right"});
    item(90, "Inputs Delay units", 0, 4, display, units);
    item(91, "Outputs Delay units", 0, 4, display, units);
    item(92, "FX Delay units", 0, 4, display, units);
    item(103, "Waves Loopback disabled", 0, 1, exec);
    c.CreateItem(OptionsSection, 104, "Gang Scope", 0, &GangScopeCommand, 0, 1);
    item(143, "Bank Switch Screen brightness", 0, 255, bright);
    item(144, "Meter LED brightness", 0, 255, bright);
    hidden(159, "External Card Type", 0, 2, exec);
    hidden(160, "Waves External Option", 0, 1, exec);
    hidden(161, "Waves Legacy/Trawden Option", 0, 1, exec);
    hidden(162, "Enable Fourier", 0, 3, exec);
    hidden(163, "Enable Console Network", 0, 1, exec);
    hidden(122, "Mouse wheel touch turn", 0, 1, exec);
    item(145, "Bank Switch Hold Affects Centre", 0, 1, exec);

    // Sub-IDs the table lacks that the panel, the surfaces and macros execute: hidden entries,
    // so every caller reaches its handler through the command list.
    hidden(5, "Dim LCD buttons", 0, 1, exec);
    hidden(8, "Invert LCD image", 0, 1, exec);
    hidden(45, "Backstop PFL", 0, 1, exec);
    hidden(53, "Option/All cue auto-update", 0, 1, exec);
    hidden(57, "Snapshot group relative", 0, 1, exec);
    hidden(58, "Delays in whole ms", 0, 1, exec);
    hidden(81, "Display cue modes", 0, 1, exec);
    // Excludes sub-ID 13, so executing either one with value 1 can switch the other off.
    hidden(100, "Dual AFL/PFL", 0, 1, exec);
    hidden(102, "Brief mute dims speakers", 0, 1, exec);
    hidden(108, "Hide CG join/leave", 0, 1, exec);
    hidden(109, "Outputs AFL only", 0, 1, exec);
    hidden(121, "Fader expander touch turn", 0, 1, exec);
}

} // namespace zx
