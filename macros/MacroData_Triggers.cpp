// When macros fire: trigger events paired by the state sets, the master section's keys,
// conditions on faders, switches and meters, and the lamps and LCDs of the smart keys.
#include <algorithm>
#include <array>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Turns button events and control changes into macro firings. A button event enters at FireButton,
// which picks the on or off type from the stored button states, collects the matching macros and
// recalls them by command. A control change enters at ProcessMacroTriggers, which builds a key
// from the control and the direction of change, finds the macro in the shared trigger index and
// tests its conditions against the controllers. Each condition's Condition flag is a latch that
// stops a level from firing again until the value has gone back. The rest edits conditions and
// passes lamp updates on.
constexpr int32_t ReservableBanks = 16;   // the banks ReservedForTransport can name

// Trigger types whose every macro fires; of the others only the first.
bool FiresEveryMacro(uint8_t Type) {
    return Type == matGPIOn || Type == matGPIOff || IsOSCButton(Type) || (Type >= 128 && Type <= 154);
}

// Zero means the type has no partner, and FireButton then makes no second scan.
uint8_t PairedType(uint8_t Type) {
    switch (Type) {
        case matGPIOn: return matGPIOff;
        case matGPIOff: return matGPIOn;
        case matSmartKeyOn: return matSmartKeyOff;
        case matSmartKeyOff: return matSmartKeyOn;
        case matOSCOn: return matOSCOff;
        case matOSCOff: return matOSCOn;
        default: return 0;
    }
}

// ---- Controller classes ----

bool IsFader(const tControlID& ID) {
    return (ID.Module == mtFader || ID.Module == mtControlGroup || ID.Module == mtSoft) && ID.Parameter == 33;
}

bool CheckIsMeterControlID(const tControlID& ID) {
    const uint8_t P = ID.Parameter;
    switch (ID.Module) {
        case mtInput:
        case mtBussTrim: return (P >= 32 && P <= 39) || (P >= 48 && P <= 55);
        case mtFader:
        case mtSolo: return P >= 48 && P <= 55;
        case mtOutputRouting: return P >= 64 && P <= 71;
        default: return false;
    }
}

bool IsSwitch(const tControlID& ID) { return ID.Parameter == 34 || ID.Parameter == 3; }

// A meter is keyed by the first parameter of its group.
uint8_t MeterKeyParameter(const tControlID& ID) {
    // For example, an mtInput meter 37 becomes 32 and 50 becomes 48, while mtOutputRouting 70
    // becomes 64. Parameters outside the groups are returned unchanged.
    const uint8_t P = ID.Parameter;
    const uint8_t M = ID.Module;
    if ((M == mtInput || M == mtBussTrim) && P >= 33 && P <= 39) return 32;
    if ((M == mtInput || M == mtBussTrim || M == mtFader || M == mtSolo) && P >= 49 && P <= 55) return 48;
    if (M == mtOutputRouting && P >= 65 && P <= 71) return 64;
    return P;
}

bool SameKey(const tMacroTriggerRec& c, const tMacroTriggerKey& Key) { return tMacroTriggerKey::Of(c) == Key; }

// Fader and meter conditions share their rules.
bool CheckLevelTrigger(tMacroTriggerRec& c, const tControlID& ID, float aValue, bool isActive) {
    const tConsole* console = Console();
    const tController* C = console ? console->FindControllerID(ID) : nullptr;
    if (!C) return false;
    const float CV = c.ConditionalValue;
    // Only the control that is changing is judged by the incoming value, because its OutputValue
    // still holds the old one. The others are judged by their OutputValue.
    if (!isActive) aValue = C->OutputValue;
    else if ((c.AssignedType == mtkRises && CV >= aValue && CV < C->OutputValue) ||
             (c.AssignedType == mtkFalls && CV <= aValue && CV > C->OutputValue))
        c.Condition = false;
    // Both comparisons are strict, so a value exactly on the threshold meets neither direction.
    if (c.AssignedType == mtkRises) return aValue > CV;
    if (c.AssignedType == mtkFalls) return aValue < CV;
    return false;
}

// With duplicate conditions the first in list order is the one tested and latched.
tMacroTriggerRec* FirstEqualCondition(tMacroRec& M, const tMacroTriggerKey& Key) {
    if (!M.TriggerList) return nullptr;
    for (tMacroTriggerRec* c : *M.TriggerList)
        if (SameKey(*c, Key)) return c;
    return nullptr;
}

// Clears the latch when the value crosses back over the threshold. With a rise condition at 0.5, a
// move from 0.7 to 0.4 clears it, and so does one that stops at 0.5. OutputValue must still be the
// old value here, or no crossing is seen.
void ResetConditionState(tMacroRec& M, const tMacroTriggerKey& Key, float aValue, const tControlID& ID) {
    const tConsole* console = Console();
    const tController* C = console ? console->FindControllerID(ID) : nullptr;
    tMacroTriggerRec* c = C ? FirstEqualCondition(M, Key) : nullptr;
    if (!c) return;
    const float CV = c->ConditionalValue;
    if ((c->AssignedType == mtkRises && CV >= aValue && CV < C->OutputValue) ||
        (c->AssignedType == mtkFalls && CV <= aValue && CV > C->OutputValue))
        c->Condition = false;
}

// Unlike ResetConditionState this needs no crossing, only that the new value has not passed the
// threshold. A rise condition at 0.5 is cleared by a move from 0.2 to 0.3.
void ResetControllerConditionState(tMacroRec& M, const tMacroTriggerKey& Key, float aValue, const tControlID& ID) {
    const tConsole* console = Console();
    const tController* C = console ? console->FindControllerID(ID) : nullptr;
    tMacroTriggerRec* c = C ? FirstEqualCondition(M, Key) : nullptr;
    if (!c) return;
    const float CV = c->ConditionalValue;
    if ((c->AssignedType == mtkRises && CV >= aValue) || (c->AssignedType == mtkFalls && CV <= aValue))
        c->Condition = false;
}

// Tests just the condition that the event's key names. A level fires once per crossing: with a
// rise at 0.5, a move from 0.4 to 0.6 fires and 0.6 to 0.7 does not, as the latch is set. Switches
// ignore the latch, and a ConditionalValue of -1 accepts every value.
bool CheckAnyTrigger(tMacroRec& M, const tMacroTriggerKey& Key, float aValue, const tControlID& ID) {
    tMacroTriggerRec* c = FirstEqualCondition(M, Key);
    if (!c) return false;
    bool result;
    if (c->ControlID.Parameter == 33 || CheckIsMeterControlID(c->ControlID))
        result = CheckLevelTrigger(*c, ID, aValue, true) && !c->Condition;
    else
        result = c->ConditionalValue == aValue || c->ConditionalValue == -1.0f;
    if (result) c->Condition = true;
    return result;
}

// Fires when every condition of the macro holds and the latch of the one that the event touched
// was clear. Each condition is tried on the legs of its channel, and r counts its hits. The first
// condition left without a hit ends the test.
bool CheckAllTriggers(tMacroRec& M, const tMacroTriggerKey& Key, float aValue, const tControlID& ID) {
    if (!M.TriggerList) return false;
    const tConsole* console = Console();
    if (!console) return false;
    const uint32_t O = ID.ID32();
    int32_t satisfied = 0;
    tMacroTriggerRec* active = nullptr;
    for (tMacroTriggerRec* c : *M.TriggerList) {
        const tChannel* ch = console->FindChannelID(c->ChannelID());
        // A channel that is not found gives one pass, on the condition's own control.
        const int32_t legs = ch ? ch->DataRec.StereoMode : 0;
        tControlID W = c->ControlID;
        int32_t r = 0;
        for (int32_t k = 0; k <= legs; ++k) {
            const bool isKey = SameKey(*c, Key);
            if (k != legs && ch) {
                const uint8_t group = ch->ChannelGroup();
                if (group == ctAuxOutputs || group == ctGroupOutputs) {
                    if (const tChannel* member = GetMultiMember(*ch, k)) W.SetIDhi(member->DataRec.ID);
                } else if (group >= ctInputs && group <= ctInputs + 3 && legs > 1) {
                    // W keeps its change from pass to pass, so the parameter flips between the two
                    // halves of the meter group. With legs at 2 and parameter 32, the passes test
                    // 36, 32 and 32.
                    uint8_t& P = W.Parameter;
                    if (P == 32 || P == 48 || P == 64) P = static_cast<uint8_t>(P + 4);
                    else if (P == 36 || P == 52 || P == 68) P = static_cast<uint8_t>(P - 4);
                }
            }
            const bool isOrig = isKey && W.ID32() == O;
            // Hits from earlier legs are dropped, because for the control that changed only its
            // incoming value may count.
            if (isOrig) {
                r = 0;
                active = c;
            }
            const uint8_t kind = c->AssignedType;
            // A condition without a direction or switch state counts as met.
            if (kind != mtkRises && kind != mtkFalls && kind != mtkSwitchedOn && kind != mtkSwitchedOff) ++r;
            if (c->ControlID.Parameter == 33) {
                if (CheckLevelTrigger(*c, W, aValue, isOrig)) {
                    ++r;
                    if (M.AssignedIndex == 0 && isOrig) break;
                }
            } else if (CheckIsMeterControlID(c->ControlID)) {
                if (isKey) r = 0;
                if (CheckLevelTrigger(*c, W, aValue, isOrig)) ++r;
            } else {
                const tController* C = console->FindControllerID(W);
                if (!C) {
                    // A switch whose controller does not exist counts as met on this pass.
                    ++r;
                    continue;
                }
                // NextValue serves the switches that are not changing now. Clearing the latch lets
                // a switch condition fire on each matching event, where a level has to go back
                // first.
                if (C->NextValue == c->ConditionalValue || (isOrig && aValue == c->ConditionalValue)) {
                    c->Condition = false;
                    ++r;
                }
            }
            if (isOrig) {
                if (r > 0) break;
            } else {
                // For a condition with another key, one leg that holds is enough. A condition with
                // the event's key must be met by the very control that changed, so hits on its
                // other legs are discarded.
                if (r > 0 && !isKey) break;
                if (isKey && r > 0) r = 0;
            }
        }
        if (r <= 0) return false;
        ++satisfied;
    }
    // An empty list ends here too, since no condition was touched by the event.
    if (!active) return false;
    if (satisfied == M.TriggerList->Count()) {
        // The latch is set only once all conditions hold. If a fader passes 0.5 while a required
        // switch is off, its latch stays clear, and a later move from 0.6 to 0.7 with the switch
        // on still fires.
        const bool wasClear = !active->Condition;
        active->Condition = true;
        return wasClear;
    }
    return false;
}

} // namespace

// ---- Trigger events ----

void tMacrosList::FireButton(uint8_t aType, uint8_t anIndex) {
    // While the list form waits for a key, the press assigns that key to the highlighted macro and
    // fires nothing.
    if (aType == matSmartKeyOn) {
        int32_t highlighted = -1;
        if (MacroFormCalls().AssignPending(highlighted)) {
            MacroTriggerCommand(highlighted, MacroTriggerValue(aType, anIndex), true);
            MacroFormCalls().ResetAction();
            return;
        }
    }
    const bool ignoreOff = MacroGlobals().IgnoreGPIoff;
    switch (aType) {
        case matGPIOn:
            // With IgnoreGPIoff set, the stored state decides and not the edge: an on event for an
            // input already on looks for the off macro.
            if (anIndex < GPIStates.size() && GPIStates[anIndex] && ignoreOff) aType = matGPIOff;
            break;
        case matGPIOff:
            if (anIndex < GPIStates.size() && !GPIStates[anIndex] && ignoreOff) aType = matGPIOn;
            break;
        case matSmartKeyOn:
            // A press of a key that is already on becomes an off, so one key can alternate between
            // two macros.
            if (ButtonStates[anIndex]) aType = matSmartKeyOff;
            break;
        case matSmartKeyOff:
            if (!ButtonStates[anIndex]) aType = matSmartKeyOn;
            break;
        case matOSCOn:
            if (ExtButtonStates[anIndex]) aType = matOSCOff;
            break;
        case matOSCOff:
            if (!ExtButtonStates[anIndex]) aType = matOSCOn;
            break;
        default: break;
    }
    auto scan = [&](uint8_t Type) {
        // Firing may change the list: the macros to fire are chosen first.
        std::vector<int32_t> chosen;
        for (int32_t i = 0; i < Count(); ++i) {
            const tMacroRec* m = Items(i);
            if (m->AssignedType != Type || m->AssignedIndex != anIndex) continue;
            chosen.push_back(i);
            if (!FiresEveryMacro(Type)) break;
        }
        // Local: fired here, executed here and passed on to the networked consoles.
        for (int32_t i : chosen) MacroListCommand(mcRecallMacro, i, 0, true);
        return !chosen.empty();
    };
    // If no macro has the chosen type, its partner is tried. A key that is on and has just an on
    // macro therefore fires that macro again on the next press.
    if (!scan(aType) && PairedType(aType) != 0) scan(PairedType(aType));
}

// Releases are ignored, and so are presses while the current bank is reserved. The range test
// comes before the shift, which needs a bank from 0 to 15.
void tMacrosList::MacroButtonPress(int32_t ButtonIndex, bool IsPressed) {
    if (!IsPressed || SmartKeyBank < 0 || SmartKeyBank >= ReservableBanks || ((ReservedForTransport >> SmartKeyBank) & 1))
        return;
    // With 10 switches, button 3 on bank 2 gives key 23. Keys must fit the uint8_t index of
    // FireButton.
    const int32_t key = ButtonIndex + MacroSurfaceCalls().MacroSwitchCount() * SmartKeyBank;
    if (key < 0 || key > 255) return;
    FireButton(matSmartKeyOn, static_cast<uint8_t>(key));
}

void tMacrosList::BankButtonPress(int32_t BankIndex, bool IsPressed) {
    if (IsPressed) CommandList().Execute(MacroCommandSection, mcSmartKeyBank, 0, BankIndex, true);
}

void tMacrosList::AssignButtonPress(bool IsPressed) {
    if (IsPressed) CommandList().Execute(MacroCommandSection, mcMacrosPanel, 0, -1, true);
}

// ---- Conditions ----

void tMacrosList::ProcessMacroTriggers(tController& aController, float aValue, float aPreviousMeterValue) {
    // The index is shared and points into the current macro list, so any other list object must
    // not fire from it.
    auto* index = MacroData().MacroTriggerIndex.get();
    if (!index || index->empty() || this != &MacrosList()) return;
    const tControlID id = aController.ID;
    // A flashing control group switch is taken as off, whatever value came in.
    if (aController.FlashLevel > 0 && id.Parameter == 34 && id.Module == mtControlGroup) aValue = 0;
    const bool fader = IsFader(id), meter = CheckIsMeterControlID(id), switched = IsSwitch(id);
    tControlID keyID = id;
    uint8_t kind = 0;
    // The direction comes from comparing with OutputValue, so a fader change must arrive here
    // before it is stored. Meters bring their previous value along. Parameter 34 of mtInput is
    // both meter and switch, and a change there is read as a meter's direction first.
    if (fader && aController.OutputValue < aValue) kind = mtkRises;
    else if (fader && aController.OutputValue > aValue) kind = mtkFalls;
    else if (meter && aPreviousMeterValue < aValue) kind = mtkRises;
    else if (meter && aValue < aPreviousMeterValue) kind = mtkFalls;
    else if (switched && aValue == 1.0f) kind = mtkSwitchedOn;
    else if (switched && aValue == 0.0f) kind = mtkSwitchedOff;
    if (meter) keyID.Parameter = MeterKeyParameter(id);
    // Buss conditions are found by BussID. The unchanged id still goes to the checks, which need
    // it to find the controller.
    if (id.ChannelType == ctBusses)
        if (const tChannel* ch = aController.GetChannel()) keyID.SetIDhi(ch->DataRec.BussID);
    tMacroTriggerKey key{keyID.ID32(), keyID.ChannelType, kind};

    if (kind == mtkRises || kind == mtkFalls) {
        // A rising value may clear the latch of a fall condition and the reverse, so the opposite
        // key is looked up before the event's own key is tested.
        tMacroTriggerKey swapped = key;
        swapped.AssignedType = kind == mtkRises ? mtkFalls : mtkRises;
        if (auto it = index->find(swapped); it != index->end() && (meter || fader))
            ResetConditionState(*it->second, swapped, aValue, id);
        if (auto it = index->find(key); it != index->end() && fader)
            ResetControllerConditionState(*it->second, key, aValue, id);
    }
    auto it = index->find(key);
    if (it == index->end()) return;
    tMacroRec& m = *it->second;
    bool fire = false;
    // For conditional macros AssignedIndex is the mode: 0 fires on any condition, 1 needs all of
    // them, and other values do not fire.
    if (m.AssignedIndex == 0) fire = CheckAnyTrigger(m, key, aValue, id);
    else if (m.AssignedIndex == 1) fire = CheckAllTriggers(m, key, aValue, id);
    if (fire) Fire(IndexOf(&m), false);
}

// A blank condition, with neither parameter nor type, is reported as not found. ConditionalValue
// is compared for switches only, so a level trigger matches whatever its threshold.
tMacrosList::TTriggerExists tMacrosList::ContainsTrigger(const tControlID& ControlID, uint8_t AssignedType,
                                                         float ConditionalValue) const {
    TTriggerExists found;
    if (ControlID.Parameter == 0 && AssignedType == 0) return found;
    const bool byValue = ControlID.Parameter == 34 || ControlID.Parameter == 3;
    for (tMacroRec* m : *this) {
        if (!m->TriggerList) continue;
        for (const tMacroTriggerRec* c : *m->TriggerList)
            if (c->ControlID.ID32() == ControlID.ID32() && c->ControlID.ChannelType == ControlID.ChannelType &&
                c->AssignedType == AssignedType && (!byValue || c->ConditionalValue == ConditionalValue)) {
                // The break leaves the inner loop only, so among several macros with this trigger
                // the last in list order is returned.
                found = {true, m};
                break;
            }
    }
    return found;
}

// Looks for two typed conditions on the same switch, whatever value each asks for. Repeated faders
// and meters are not reported.
bool tMacrosList::ContainsSameAssignedTrigger(const tMacroRec* aMacro) const {
    if (!aMacro || !aMacro->TriggerList) return false;
    const tTriggerList& list = *aMacro->TriggerList;
    for (int32_t i = 0; i < list.Count(); ++i)
        for (int32_t j = i + 1; j < list.Count(); ++j) {
            const tMacroTriggerRec &a = *list.Items(i), &b = *list.Items(j);
            if (a.AssignedType != 0 && b.AssignedType != 0 && a.ControlID == b.ControlID &&
                (a.ControlID.Parameter == 34 || a.ControlID.Parameter == 3))
                return true;
        }
    return false;
}

// Only the channel half of the ID is filled in. The caller owns the record, which is in no list
// yet.
std::unique_ptr<tMacroTriggerRec> tMacrosList::CreateMacroTrigger(const tChannel& aChannel) {
    auto c = std::make_unique<tMacroTriggerRec>();
    c->ControlID.SetIDhi(aChannel.DataRec.ID);
    return c;
}

// Blanks the condition and takes just the channel from the given record; its parameter, value and
// type are not copied. Indexes out of range change nothing.
void tMacrosList::SetMacroTrigger(int32_t anIndex, int32_t triggerIndex, bool /*Assigned*/,
                                  const tMacroTriggerRec& aMacroTriggerRec) {
    tMacroRec* m = Macro(anIndex);
    if (!m || !m->TriggerList || triggerIndex < 0 || triggerIndex >= m->TriggerList->Count()) return;
    tMacroTriggerRec& c = *m->TriggerList->Items(triggerIndex);
    c.ControlID = tControlID{};
    c.ControlID.SetIDhi(aMacroTriggerRec.ChannelID());
    c.ConditionalValue = 0;
    c.AssignedType = 0;
}

// Sets every snapshot that recalls this macro to -1, no macro.
void tMacrosList::ClearSnapshotMacro(int32_t anIndex) {
    tSnapshotList& snapshots = SnapshotList();
    for (int32_t s = 0; s < snapshots.Count(); ++s)
        if (snapshots.Items(s)->MacroIndex == anIndex) SetSnapshotMacroIndex(s, -1, false);
}

// ---- Lamps and LCDs ----

void tMacrosList::TallySmartKeys() { MacroSurfaceCalls().TallySmartKeys(); }

void tMacrosList::TallyMacroButtons() { MacroSurfaceCalls().TallyMacroButtons(); }

// Only keys of the bank now shown have a lamp to update. With 10 keys per bank, key 23 belongs to
// bank 2.
void tMacrosList::TallyButton(int32_t Index) {
    const tMacroRec* m = Macro(Index);
    if (m && IsSmartKey(m->AssignedType) && m->AssignedIndex / SmartKeysPerBank == SmartKeyBank)
        MacroSurfaceCalls().TallyButton(Index);
}

void tMacrosList::ToggleTallyButton(int32_t ButtonID, bool IsOn, TColor aColour) {
    MacroSurfaceCalls().ToggleTallyButton(ButtonID, IsOn, aColour);
}

void tMacrosList::TallyOSCMacros() { MacroBridgeQuery(mcButtonsRefresh, 0); }

// The bridge is asked by the button's AssignedIndex, not by the macro's place in the list.
void tMacrosList::TallyExtButton(int32_t Index) {
    const tMacroRec* m = Macro(Index);
    if (m && IsOSCButton(m->AssignedType)) MacroBridgeQuery(mcButtonState, m->AssignedIndex);
}

} // namespace zx
