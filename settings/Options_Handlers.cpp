// The option handlers for values rather than flags: the panel, brightness, detents, meters,
// delay units, surface controls, the master fader, the gang scope and the snapshot exclusions.
#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>
#include <vector>

#include "foundation/ViewsChanged.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/SessionState.h"
#include "links/EngineMessages.h"
#include "links/NetMessages.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "settings/Options_p.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotsPanel.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"

namespace zx {

namespace {

// Engine message types of the meter settings.
constexpr uint16_t mtMeterAttack = 3075, mtMeterRelease = 3076, mtMeterPeakHold = 3077;
constexpr uint16_t mtMeterOversHold = 3090, mtMeterLEDBrightness = 3094;

// The callers store the new value in the console record before they come here, so a change made
// while the engine is off line is kept although nothing is sent.
void SendEngineFloat(uint16_t Type, float Value) {
    if (EngineOffLine()) return;
    tEngineHeader h;
    InitEngineHeader(Type, h);
    SendEngineMessageFloat(h, Value);
}

template <class F> void ForEachSurface(F f) {
    for (const auto& s : Surfaces())
        if (s) f(*s);
}

// Every group whose type is in Types.
template <class F> void ForEachGroupOf(const std::vector<uint8_t>& Types, F f) {
    tConsole* c = Console();
    if (!c) return;
    for (int i = 0; i < c->Count(); ++i) {
        tGroup* g = c->Items(i);
        if (g && std::find(Types.begin(), Types.end(), g->ID) != Types.end()) f(*g);
    }
}

// The first group of the types, in that order, that has channels.
tGroup* FirstGroupWithChannels(std::initializer_list<uint8_t> Types) {
    tConsole* c = Console();
    if (!c) return nullptr;
    // The order of the arguments decides, not the order of the groups in the console: with {6, 16,
    // 5}, type 16 is taken only when type 6 is missing or has no channels.
    for (uint8_t t : Types)
        if (tGroup* g = c->FindGroup(t); g && g->Count() > 0) return g;
    return nullptr;
}

// The extra exclusion entries a module kind carries along.
void SetExclusion(tUpdateExclusions& Table, int32_t Kind, uint16_t Mask) {
    // The kind comes straight from a command's index, so one outside the table is dropped here.
    if (Kind < 0 || Kind >= static_cast<int32_t>(Table.size())) return;
    // put does not check k itself. Kind is checked above, but the companion entries below reach up
    // to 30, so the table has to be longer than that.
    auto put = [&](int32_t k) { Table[static_cast<size_t>(k)] = Mask; };
    put(Kind);
    // Companions get the same mask as the kind itself: Kind 5 with mask 3 writes 3 to entries 5,
    // 29 and 30. Kinds 1 and 11 share entry 26, so the one set last decides it.
    switch (Kind) {
    case 1: case 11: put(26); break;
    case 4: put(28); break;
    case 5: put(29); put(30); break;
    case 7: put(27); break;
    default: break;
    }
}

// The bits of DisableOptions with an action beyond being kept.
constexpr int32_t DisablePrevNextBit = 0, DisableAutoUpdateBit = 1, DisableJoystickBit = 2, DisableHardMuteBit = 3,
                  DisableAltInputBit = 4, DisableInsertUpdateBit = 7, DisableUpdateGroupBit = 8;
// The hard mute of the fader module: band 0, parameter 2.
constexpr uint8_t HardMuteParameter = 2;

// Every surface whose current bank has a selected strip: that strip takes its surface's
// processing section again.
void RefreshSelectedStrips() {
    // Surfaces count from 1 here. Missing banks or a missing global surface end the loop before
    // its first pass.
    const tChannelBanks* banks = ChannelBanks();
    tSurface* s = GlobalSurface();
    for (int32_t n = 1; banks && s && n <= s->ChannelSectionCount(); ++n) {
        const tChannelBankRec* bank = banks->Bank(BankLayoutCurrentChannel(n));
        // A strip number outside 1 to BankStrips means that nothing is selected on this surface,
        // and its processing section is left as it is.
        if (bank && bank->AssignedStrip >= 1 && bank->AssignedStrip <= BankStrips)
            SurfaceFormCalls().AssignStripModules(n, bank->AssignedStrip);
    }
}

// The hard mute of each surface's selected channel returns to its default.
void ResetSelectedHardMutes() {
    tSurface* s = GlobalSurface();
    for (int32_t n = 1; s && n <= s->ChannelSectionCount(); ++n) {
        tChannel* ch = SurfaceCalls().SelectedStripChannel(n);
        // The ID holds the channel type in its high byte and the number in its low byte: 0x0503 is
        // type 5, number 3. The type then decides which module is looked up as the fader module.
        const uint8_t type = ch ? static_cast<uint8_t>(ch->DataRec.ID >> 8) : 0;
        tModule* master = ch ? ch->FindModule(MasterChannelTypeOf(type), 0) : nullptr;
        if (tController* c = master ? master->FindController(0, HardMuteParameter) : nullptr) c->RestoreDefault(true, true);
    }
}

void ExclusionTail(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::All, true);
}

} // namespace

// With Normal false the engine gets the hold of setting 1, which is 0.5, whatever the record says;
// the record itself is not touched, so a later call with true brings the user's setting back.
// Settings from 2 up send one less than their number: 2 gives 1, 5 gives 4.
void SendMeterOversHold(bool Normal) {
    const uint8_t s = Normal ? Rec().MeterOversHold : 1;
    // 0 holds until cleared by hand.
    SendEngineFloat(mtMeterOversHold, s == 0 ? 10000000.0f : s == 1 ? 0.5f : static_cast<float>(s - 1));
}

// Value -1 toggles the panel, 0 closes it, 1 opens it and 2 brings it to the front, or closes it
// when it is already on top. Other values return before anything is passed on.
void OptionsPanelCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    auto& p = OptionsPanelCalls();
    const bool open = p.PanelOpen();
    switch (Value) {
    case -1: open ? p.ClosePanel() : p.OpenPanel(); break;
    case 0: if (open) p.ClosePanel(); break;
    case 1: p.OpenPanel(); break;
    case 2:
        // Bringing a closed panel to the front does not open it, but the command still goes to the
        // network below.
        if (!open) break;
        p.PanelOnTop() ? p.ClosePanel() : p.BringPanelToFront();
        break;
    default: return;
    }
    if (ToNetwork) NetBroadcastMirrorCommand(OptionsSection, SubID, Index, Value, false);
    ViewsChanged() = true;
}

// One handler for all the brightness settings: SubID picks the range, the field that keeps the
// value and the surface call that applies it. Unknown SubIDs also get a range, but the switch
// returns on them before anything is stored or announced.
void BrightnessCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    int32_t lo = 1;
    if (SubID == 1 || SubID == 140 || SubID == 141) lo = 0;
    else if (SubID == 2 || SubID == 3 || SubID == 143) lo = 13;
    else if (SubID == 4) lo = 2;
    // SubIDs 4 and 6 share one byte of the record, a half each, so they may not exceed 15.
    const int32_t hi = (SubID == 4 || SubID == 6) ? 15 : 255;
    const auto v = static_cast<uint8_t>(std::clamp(Value, lo, hi));
    switch (SubID) {
    case 1:
        Rec().BridgeLightBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetBridgeLEDBarBrightness(v); });
        break;
    case 2:
        Rec().BridgeScreenBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetBridgeScreenBrightness(v); });
        break;
    case 3:
        Rec().TouchScreenBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetTouchScreenBrightness(v); });
        break;
    case 4: {
        // The LEDs use the low half of the byte and the LCD half must survive: with 0xA7 stored, a
        // value of 9 gives 0xA9 and the surfaces get 9 / 15 = 0.6. The comparison has to come
        // before the store, and an unchanged value is not sent to the surfaces again.
        const bool changed = (Rec().SurfaceLEDBrightness & 0x0F) != v;
        Rec().SurfaceLEDBrightness = static_cast<uint8_t>((Rec().SurfaceLEDBrightness & 0xF0) | v);
        if (changed) ForEachSurface([&](tSurface& s) { s.SetLedBrightness(static_cast<float>(v) / 15.0f); });
        break;
    }
    case 6:
        // The LCD level goes to the high half and the LED half is kept: with 0xA7 stored, a value
        // of 9 gives 0x97. The surfaces get the level spread over a byte, so 9 becomes 159 and 15
        // becomes 255.
        Rec().SurfaceLEDBrightness = static_cast<uint8_t>((Rec().SurfaceLEDBrightness & 0x0F) | (v << 4));
        ForEachSurface([&](tSurface& s) { s.SetLCDBrightness(static_cast<uint8_t>(v * 16 + 15)); });
        break;
    case 140:
        Opts().LEDBarBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetRearLEDBarBrightness(v); });
        break;
    case 141:
        Opts().KeyboardBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetFrontLEDBarBrightness(v); });
        break;
    case 143:
        Opts().BankSwitchScreenBrightness = v;
        ForEachSurface([&](tSurface& s) { s.SetBankSwitchScreenBrightness(v); });
        break;
    case 144: {
        Opts().MeterLEDBrightness = v;
        // Off line only the engine message is left out; the setting is already stored and the tail
        // below still runs.
        if (EngineOffLine()) break;
        tEngineHeader h;
        InitEngineHeader(mtMeterLEDBrightness, h);
        // The engine takes steps of 16 with a floor of 2: 255 gives 15, 128 gives 8, and
        // everything below 48 gives 2.
        SendEngineMessage(h, static_cast<uint32_t>(std::max(2, v / 16)));
        break;
    }
    default: return;
    }
    // The tail gets the value as it was asked for, not the clamped one.
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

void FaderDetentCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (SubID < 70 || SubID > 73) return;
    // SubIDs 70 to 73 pick the masks 0 to 3, so the check above also guards this index.
    const uint32_t mask = FaderDetentMasks[static_cast<size_t>(SubID - 70)];
    // A toggle switches on only when every bit of the mask is clear. If even one of them is set,
    // the whole mask goes off.
    const bool on = Value < 0 ? (Rec().FaderDetents & mask) == 0 : Value != 0;
    Rec().FaderDetents = on ? (Rec().FaderDetents | mask) : (Rec().FaderDetents & ~mask);
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

void MeterBallisticsCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // The times are kept as whole milliseconds in 16 bits and sent to the engine divided by 1000,
    // so 1500 goes out as 1.5. A negative value becomes 0.
    const auto ms = static_cast<uint16_t>(std::clamp(Value, 0, 65535));
    switch (SubID) {
    case 30: Rec().MeterAttack = ms; SendEngineFloat(mtMeterAttack, static_cast<float>(ms) / 1000.0f); break;
    case 31: Rec().MeterRelease = ms; SendEngineFloat(mtMeterRelease, static_cast<float>(ms) / 1000.0f); break;
    case 32: Rec().MeterPeakHold = ms; SendEngineFloat(mtMeterPeakHold, static_cast<float>(ms) / 1000.0f); break;
    case 33: {
        const auto s = static_cast<uint8_t>(std::clamp(Value, 0, 255));
        // The record has to be written first, because SendMeterOversHold takes its setting from
        // there and not from an argument.
        Rec().MeterOversHold = s;
        // 0 holds until cleared by hand.
        SendMeterOversHold(true);
        break;
    }
    default: return;
    }
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

void MeterStandardCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // Value is the row in the table of standards; one outside the table changes nothing and is not
    // announced.
    if (Value < 0 || Value >= static_cast<int32_t>(MeterStandards.size())) return;
    Rec().MeterStandard = static_cast<uint8_t>(Value);
    const auto& row = MeterStandards[static_cast<size_t>(Value)];
    // The standard's attack and release go through the ordinary handler, which stores them and
    // sends them to the engine. ToNetwork is false for both, so that only the standard itself is
    // passed on, by the tail below. Setting a time by hand later leaves MeterStandard as it is.
    MeterBallisticsCommand(nullptr, 30, 0, row.Attack, false);
    MeterBallisticsCommand(nullptr, 31, 0, row.Release, false);
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::All, true);
}

void OperatingLevelCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // Only these five levels are accepted. Another value keeps the old level, yet the tail still
    // runs, so an open panel reads the level in force again.
    if (Value == 15 || Value == 18 || Value == 20 || Value == 22 || Value == 24)
        OptionValues().OperatingLevel = static_cast<uint8_t>(Value);
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::All, true);
}

// SubID 34 sets the bridge meter point of the input side and 35 that of the output side, by
// overwriting BridgeMeterID in every channel of the groups concerned.
void MeterBridgeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (SubID != 34 && SubID != 35) return;
    static constexpr std::array<uint16_t, 4> inputs{288, 304, 3120, 3648}, outputs{2848, 2864, 3120, 3648};
    const auto& points = SubID == 34 ? inputs : outputs;
    // Values 0 to 3 are choices from the side's table, anything else is taken as the point itself:
    // for inputs 1 gives 304, for outputs 1 gives 2864, and 3120 stays 3120 for both.
    const int32_t point = (Value >= 0 && Value <= 3) ? points[static_cast<size_t>(Value)] : Value;
    auto setAll = [](tGroup& g, int32_t p) {
        for (int i = 0; i < g.Count(); ++i)
            if (tChannel* ch = g.Items(i)) ch->DataRec.BridgeMeterID = static_cast<uint16_t>(p);
    };
    if (SubID == 34) {
        ForEachGroupOf({1, 18}, [&](tGroup& g) { setAll(g, point); });
        // Groups of type 12 never get point 3648 from this command; they take 3120 in its place,
        // while types 1 and 18 follow the choice unchanged.
        ForEachGroupOf({12}, [&](tGroup& g) { setAll(g, point == 3648 ? 3120 : point); });
    } else {
        ForEachGroupOf({5, 6, 7, 16}, [&](tGroup& g) { setAll(g, point); });
    }
    ExternalCalls().MarkRemoteLayoutChanged("Options.MeterBridgeCommand");
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

// Bit 0 of OverviewOptions is the large meter flag. SubID 36 sets it for the input side types and
// 37 for the output side types, and the other bits of each group are kept.
void OverviewMetersCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (SubID != 36 && SubID != 37) return;
    const std::vector<uint8_t> types = SubID == 36 ? std::vector<uint8_t>{1, 2, 3, 4, 12, 18} : std::vector<uint8_t>{5, 6, 16};
    bool large = Value > 0;
    // A toggle looks at one group only and gives all of them the opposite of its state, so groups
    // that differed end up alike. Without a reference group the result is large.
    if (Value < 0) {
        tGroup* first = SubID == 36 ? (Console() ? Console()->FindGroup(1) : nullptr) : FirstGroupWithChannels({6, 16, 5});
        large = !(first && (first->OverviewOptions & 1) != 0);
    }
    ForEachGroupOf(types, [&](tGroup& g) {
        g.OverviewOptions = static_cast<uint8_t>(large ? (g.OverviewOptions | 1) : (g.OverviewOptions & ~1));
    });
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

namespace {

// The delay readouts of a group's channels show their values again in the group's units: the
// FX delay (module 21, parameter 2), the matrix sends' delays (module 6, parameter 8, every
// band), the speakers' delays (module 23, parameter 8), else the channel delay's total (module
// 9, parameter 24).
void RedisplayGroupDelays(tGroup& Group) {
    // The defaults serve every group type that the switch does not name.
    uint8_t module = 9, parameter = 24;
    switch (Group.ID) {
    case 14: module = 21, parameter = 2; break;
    case 15: module = 6, parameter = 8; break;
    case 11: module = 23, parameter = 8; break;
    default: break;
    }
    for (tChannel* ch : Group)
        for (tModule* m : *ch) {
            if (m->ID.Module != module) continue;
            for (tController* c : *m)
                if (c && c->ID.Parameter == parameter) c->StoreTallyOutput(true);
        }
}

} // namespace

// SubID 89 sets the beats per bar and 90 to 93 the delay unit, each for its own group types. A
// value out of range or an unknown SubID returns before the tail, so nobody hears of it.
void SetChannelDisplayOption(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (SubID == 89) {
        if (Value < 2 || Value > 32) return;
        ForEachGroupOf({1, 5, 6, 12, 14, 15, 16}, [&](tGroup& g) {
            // The new count has to be in the group before its readouts are built again, since they
            // are worked out from the group's settings.
            g.RepeatsPerBar = static_cast<uint8_t>(Value);
            // Only a delay shown in beats changes with the beats per bar.
            if (g.DelayUnits == 3) RedisplayGroupDelays(g);
        });
    } else {
        // Five units: seconds, feet, metres, bpm, frames.
        if (Value < 0 || Value > 4) return;
        std::vector<uint8_t> types;
        switch (SubID) {
        case 90: types = {1, 12}; break;
        case 91: types = {5, 6, 7, 11, 16}; break;
        case 92: types = {14}; break;
        case 93: types = {15}; break;
        default: return;
        }
        ForEachGroupOf(types, [&](tGroup& g) {
            // Stored before the redisplay for the same reason: the readouts are shown in the unit
            // the group holds at that moment.
            g.DelayUnits = static_cast<uint8_t>(Value);
            RedisplayGroupDelays(g);
        });
    }
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::All, true);
}

// Copies bits 0, 1, 7 and 8 of DisableOptions into the snapshot settings: 0x0081 disables the
// previous/next and insert update buttons and enables the other two. It does not refresh the
// panel, so the callers do that right after it.
void ApplySnapshotDisableOptions() {
    const uint16_t d = Rec().DisableOptions;
    tSnapshotSettings& s = SnapshotSettings();
    s.DisablePrevNextButton = (d & (1u << DisablePrevNextBit)) != 0;
    s.DisableAutoUpdateButton = (d & (1u << DisableAutoUpdateBit)) != 0;
    s.DisableInsertUpdateButton = (d & (1u << DisableInsertUpdateBit)) != 0;
    s.DisableUpdateGroupButton = (d & (1u << DisableUpdateGroupBit)) != 0;
}

void DisableSurfaceControlCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // DisableOptions has 16 bits and Index is the bit number, so anything else would shift out of
    // the word.
    if (Index < 0 || Index > 15) return;
    const auto bit = static_cast<uint16_t>(1u << Index);
    const bool on = Value < 0 ? (Rec().DisableOptions & bit) == 0 : Value != 0;
    // The bit is written before the switch, because ApplySnapshotDisableOptions reads it back from
    // the record. Bits without a case below are only kept and announced.
    Rec().DisableOptions = static_cast<uint16_t>(on ? (Rec().DisableOptions | bit) : (Rec().DisableOptions & ~bit));
    switch (Index) {
    case DisablePrevNextBit: case DisableAutoUpdateBit:
        // The master section's snapshot keys go to the panel's buttons as the bits allow.
        ApplySnapshotDisableOptions();
        SnapshotsPanel().AssignSurfaceSwitches();
        break;
    case DisableJoystickBit:
        // The joysticks let go of their strips, or the selected strip of each surface takes
        // its own back.
        if (on) {
            // Sections count from 1, and a surface without a section or without a joystick is
            // passed over.
            tSurface* s = GlobalSurface();
            for (int32_t n = 1; s && n <= s->ChannelSectionCount(); ++n) {
                tChannelSection* c = s->GetChannelSection(n);
                if (tSurfacePot* joystick = c ? c->GetJoystick() : nullptr) joystick->SetBoundComponent(nullptr);
            }
        } else {
            RefreshSelectedStrips();
        }
        break;
    case DisableHardMuteBit: case DisableAltInputBit:
        // A hard mute the surface can no longer release goes back to its default first.
        if (Index == DisableHardMuteBit && on) ResetSelectedHardMutes();
        // Runs for both directions, because the processing section has to be laid out anew whether
        // the control is taken away or given back. The reset of the hard mutes above applies only
        // when they become disabled.
        RefreshSelectedStrips();
        break;
    case DisableInsertUpdateBit: case DisableUpdateGroupBit:
        // These two bits concern buttons of the panel alone, so the surface switches are not
        // assigned again; the settings must be current before the buttons are enabled from them.
        ApplySnapshotDisableOptions();
        SnapshotsPanel().EnableButtons();
        break;
    default: break;
    }
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::MirrorAsk, true);
}

void DisableMasterFaderCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    auto& g = Globals();
    // The flag is worded negatively: true means that the master group stays off the faders.
    g.DontAssignMasterFader = OptionState(Value, g.DontAssignMasterFader);
    // The master faders' slots (strips 13 and 14 of both sides) give up the master group's
    // channel, or an empty slot of the master side takes it back; the windows reassign their
    // faders on the notice.
    if (const uint8_t group = Rec().MasterGroupID; group != 255) {
        // A slot holds a channel ID with the type in the high byte and the group number in the low
        // byte; 0 marks an empty slot. MasterGroupID 255 means that there is no master group, and
        // then the slots are left alone.
        const auto master = static_cast<uint16_t>(ctGroupOutputs * 256 + group);
        auto& slots = Session().ConsoleLayout.MasterFaderChannelIDs;
        // Every slot holding the master is cleared, on both sides, while slots with other channels
        // stay.
        if (g.DontAssignMasterFader) {
            for (uint16_t& id : slots)
                if (id == master) id = 0;
        } else if (std::find(slots.begin(), slots.end(), master) == slots.end()) {
            // Only the master side, slots 2 and 3, can take the master back, and only the first
            // empty one does. If both are in use, neither is overwritten, and a master that is
            // already in some slot is not added twice.
            for (const size_t i : {size_t(2), size_t(3)})
                if (slots[i] == 0) {
                    slots[i] = master;
                    break;
                }
        }
    }
    // The remote interface hears of this change but the console network does not.
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::None, true);
}

void GangScopeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // Index packs the channel type above the low byte and the scope bit in it: 0x0503 is type 5,
    // bit 3, which is mask 8 in entry 4 of the scope table.
    const int32_t type = Index >> 8, bit = Index & 0xFF;
    if (bit > 15 || type < 1 || type > 24) return;
    auto& scope = ConsoleSettingsState().GangScope;
    const auto mask = static_cast<uint16_t>(1u << bit);
    // A reference into the table, so the assignment below lands there directly, and for type 1 the
    // copies into the next three entries take the new value.
    uint16_t& word = scope[static_cast<size_t>(type - 1)];
    const bool on = Value < 0 ? (word & mask) == 0 : Value != 0;
    word = static_cast<uint16_t>(on ? (word | mask) : (word & ~mask));
    // Inputs of every width share one scope.
    if (type == 1) scope[1] = scope[2] = scope[3] = word;
    OptionTail(SubID, Index, Value, ToNetwork, tOptionPassOn::All, true);
}

void AutoUpdateExcludeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    auto& table = SnapshotList().AutoUpdateExclusions;
    // Index is the module kind and Value the complete mask for it, which replaces the old one;
    // there is no toggle here.
    SetExclusion(table, Index, static_cast<uint16_t>(Value));
    // The control-group fader follows the fader and mute, as in the section tables.
    if (Index == 12) table[16] = static_cast<uint16_t>(Value);
    ExclusionTail(SubID, Index, Value, ToNetwork);
}

void SectionAutoUpdateExcludeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    // Index packs the section, counted from 1, above the low 16 bits and the kind in them:
    // 0x0002000C is section 2, kind 12, and writes entries 12 and 16 of that section's own table.
    const int32_t section = Index >> 16, kind = Index & 0xFFFF;
    if (section < 1 || section > 4) return;
    auto& table = SnapshotList().SectionAutoUpdateExclusions[static_cast<size_t>(section - 1)];
    SetExclusion(table, kind, static_cast<uint16_t>(Value));
    if (kind == 12) table[16] = static_cast<uint16_t>(Value);
    ExclusionTail(SubID, Index, Value, ToNetwork);
}

void PlayerUpdateExcludeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    auto& l = SnapshotList();
    // Index 0 is a flag of its own here and not a module kind, so entry 0 of the player table
    // cannot be set through this command. For the flag a negative value toggles; for the other
    // indexes Value is the mask.
    if (Index == 0) l.PrincipalsUpdatePlayers = OptionState(Value, l.PrincipalsUpdatePlayers);
    else SetExclusion(l.PlayerUpdateExclusions, Index, static_cast<uint16_t>(Value));
    ExclusionTail(SubID, Index, Value, ToNetwork);
}

} // namespace zx
