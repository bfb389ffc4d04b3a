// The fader module's solos: solo presses, solo routes and coefficients, the solo choice and
// auto-solo lists, and the fader starts (macros, auto PFL, backstop PFL with its clock).
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/EngineServices.h"
#include "foundation/MacroCalls.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "modules/FaderModule_p.h"
#include "modules/ModuleSurfaceCalls.h"

namespace zx {

using namespace fader;

namespace {

// Source point codes of an input in AFL into a solo buss of width 1..8, by solo signal.
constexpr std::array<std::array<uint16_t, 8>, 8> kPanPoints = {{
    {0},
    {1, 2},
    {3, 4, 5},
    {6, 7, 8, 9},
    {6, 7, 8, 10, 11},
    {6, 7, 8, 10, 11, 12},
    {13, 14, 15, 16, 17, 10, 11},
    {13, 14, 15, 16, 17, 10, 11, 12},
}};

constexpr uint16_t PFLSourcePoint = 0x1600;
// Added to a pan point rather than replacing it. The table's codes go no higher than 17, so the
// two parts do not overlap: width 2, signal 1 gives 0x602.
constexpr uint16_t PostFadeInsertPoint = 0x600;

// The channel of a solo module and its width (0 without one).
const tChannel* SoloChannel(int32_t k) {
    const tModule* m = SoloModule(k);
    return m ? m->Channel() : nullptr;
}

int32_t BusModeInputCountNow() {
    return BusModeInputCount(Session().ConsoleType, Rec().BussingMode);
}

void SetSoloTouched(tController* c, float Value) {
    if (c) c->NonSurfaceInputToAll(Now(), Value);
}

} // namespace

// The check on Signal keeps callers off the zero slots that pad the short rows. Width 3 has codes
// for signals 0 to 2, signal 2 giving 5; signal 3 returns 0 without a look into the table.
uint16_t PanPointCode(int32_t Width, int32_t Signal) {
    if (Width < 1 || Width > 8 || Signal < 0 || Signal >= Width) return 0;
    return kPanPoints[size_t(Width - 1)][size_t(Signal)];
}

// ==== Solo availability ====

bool tFaderModule::HasBussing() const {
    const tChannel* ch = Channel();
    if (!ch || ch->nAudioChannel < 0) return false;
    // The channel's last signal must lie under the input count. With a count of 96, a two-signal
    // channel starting at 94 passes (95) and one starting at 95 does not (96).
    return ch->nAudioChannel + nSignals - 1 < BusModeInputCountNow();
}

bool tFaderModule::CanSolo() const {
    const tMonitorMatrix* matrix = MonitorMatrix();
    return HasBussing() || (matrix && matrix->UnusedInputs() > 0);
}

// Choice 0 stands for the first solo buss, 1 for the second and 2 for both. One chosen buss in
// neither AFL nor solo in place is enough; a solo without a module does not count.
bool tFaderModule::IsSoloPFL() const {
    if (!IsInputType(ID.ChannelType) && PFLChoiceInputsOnly()) return false;
    const int32_t choice = SoloChoiceControl ? RoundValue(SoloChoiceControl->OutputValue) : 0;
    auto pfl = [](int32_t k) { return SoloModule(k) && !SoloAFL(k) && !SoloSIP(k); };
    if ((choice == 0 || choice == 2) && pfl(0)) return true;
    if ((choice == 1 || choice == 2) && pfl(1)) return true;
    return false;
}

// ==== Solo presses ====

void tFaderModule::ProcessSolo(tController& Controller) {
    tController& c = Controller;
    tChannel* ch = Channel();
    if (c.OutputValue != c.PrevOutputValue) {
        const bool on = c.OutputValue != 0;
        // Switching off needs no route. Switching on is refused when CanSolo finds none, and the
        // output then goes back to 0 with a warning, which is why the state is read again after
        // this block.
        if (!on || CanSolo()) {
            SetSolo(c);
            const uint8_t ct = c.ID.ChannelType;
            const bool onAux = ct == ctAuxOutputs || (ct == ctBusses && ch && (ch->DataRec.BussID >> 8) == ctAuxOutputs);
            // Leaving the aux solo takes the aux sends off the faders.
            if (!on && onAux && SoloAssignsAuxToFaders() && AuxToFadersControl) {
                AuxToFadersControl->Changes |= chInternal;
                AuxToFadersControl->SurfaceInput(Now(), 0.0f);
            }
        } else {
            c.SetOutputValue(true, false, 0.0f);
            WarnMaximumSolos(ControllerSettings().WarningScreenIndex);
        }
        const bool nowOn = c.OutputValue != 0;
        if (c.Touched() && nowOn && EffectiveBackstopPosition() != 0) {
            // A solo that lands on a buss in PFL ends a backstop solo.
            const int32_t choice = SoloChoiceControl ? RoundValue(SoloChoiceControl->OutputValue) : 0;
            if (DualAFLPFL()) {
                // The alternate solo, parameter 228, feeds the buss opposite to the choice, and ^
                // 1 swaps 0 and 1. With BackstopSoloed cleared, CheckBackstopPFL no longer cancels
                // this solo when the fader goes up.
                const int32_t buss = c.ID.Parameter == 228 ? (choice ^ 1) : choice;
                if ((buss == 0 || buss == 1) && !SoloAFL(buss)) BackstopSoloed = false;
            } else {
                const bool pfl1 = !SoloAFL(0), pfl2 = !SoloAFL(1);
                if ((choice == 0 && pfl1) || (choice == 1 && pfl2) || (choice == 2 && (pfl1 || pfl2)))
                    BackstopSoloed = false;
            }
        }
        // Decides whether fader moves may still work the solo. With on-and-off set, a solo pressed
        // on by hand suspends auto PFL; otherwise auto PFL stays active, so opening the fader can
        // clear the solo. Pressing it off returns the flag to the state of AutoPFLControl.
        if (c.Touched() && IsSoloPFL()) AutoPFLActive = nowOn ? !AutoPFLOnAndOff() : On(AutoPFLControl);
    }
    CheckGroupSolos();
}

void tFaderModule::CheckGroupSolos() {
    tChannel* ch = Channel();
    if (!ch) return;
    for (int32_t i = 0; i < MaxControlGroups; ++i)
        if (ch->DataRec.ControlGroups.test(size_t(i)))
            if (tModule* g = ControlGroupModule(i)) g->CheckSolos();
    if (ch->DataRec.MultiChannelID != 0)
        if (tConsole* console = Console())
            if (tChannel* multi = console->FindChannelID(ch->DataRec.MultiChannelID))
                if (tModule* g = multi->FindFirstModule(16)) g->CheckSolos();
}

// One message goes out for each pairing of a channel signal with a buss signal, so two signals
// into a buss of width 2 make four. Callers pass 0 for a solo that is on and 1 to mute the node.
// An empty header ends the whole run, not just its own signal.
void tFaderModule::SendSoloNodes(int32_t nSolo, uint32_t Value) {
    const tChannel* solo = SoloChannel(nSolo);
    if (!solo) return;
    const int32_t base = nSolo == 0 ? ConsoleMapGlobals().SoloEngineBuss : solo->nAudioChannel;
    const int32_t width = solo->DataRec.StereoMode;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(ParameterID(37), s);
        if (EngineHeaderEmpty(h)) return;
        h.Module = 4;
        for (int32_t j = 0; j < width; ++j) {
            SetEngineHeaderAddress(h, static_cast<uint16_t>(base + j));
            SendEngineMessage(h, Value);
        }
    }
}

void tFaderModule::SetSolo(tController& SoloController) {
    tController& c = SoloController;
    tChannel* ch = Channel();
    const bool on = c.OutputValue != 0;
    if (!on && ch) CancelNodalSolos(*ch, nullptr);
    const int32_t choice = SoloChoiceControl ? RoundValue(SoloChoiceControl->OutputValue) : 0;
    // With dual AFL/PFL each of the two solos feeds one buss and the choice decides which: at
    // choice 1 the main solo feeds the second buss and parameter 228 the first. Without it, choice
    // 2 feeds both busses from one solo.
    bool fed1, fed2;
    if (DualAFLPFL()) {
        const bool alt = c.ID.Parameter == 228;
        fed1 = choice == (alt ? 1 : 0);
        fed2 = choice == (alt ? 0 : 1);
    } else {
        fed1 = choice == 0 || choice == 2;
        fed2 = choice == 1 || choice == 2;
    }
    const bool inPlace = IsInputType(ID.ChannelType) && SoloInPlace();
    for (int32_t k = 0; k < 2; ++k) {
        if (!(k == 0 ? fed1 : fed2)) continue;
        if (inPlace) SendMute();
        else if (HasBussing()) SendSoloNodes(k, on ? 0u : 1u);
    }
    tModule* solo1 = SoloModule(0);
    tModule* solo2 = SoloModule(1);
    auto activate = [&](tModule* m) {
        if (m) m->ActivateSolo(c);
    };
    if (fed1 && fed2 && SoloSingle(1)) {
        activate(solo2);
        activate(solo1);
    } else {
        if (fed1) activate(solo1);
        if (fed2) activate(solo2);
    }
    c.StoreTallyOutput(false);
    ClearAuxSendsActivatedSolo();
}

void tFaderModule::ClearAuxSendsActivatedSolo() {
    if (tChannel* ch = Channel())
        for (tModule* m : *ch)
            if (m->ID.Module == 2) m->SetNodalSoloActivatedChannelSolo(false);
}

void tFaderModule::MuteSoloNodes() {
    if (!HasBussing()) return;
    SendSoloNodes(0, 1);
    SendSoloNodes(1, 1);
}

void tFaderModule::SetSoloCoefficients(int32_t nSolo, bool IsPFL) {
    const tChannel* ch = Channel();
    if (!ch || !HasBussing() || ID.ChannelType == ctBusses) return;
    const bool input = IsInputType(ID.ChannelType);
    if (!input && PFLChoiceInputsOnly()) IsPFL = false;
    const tChannel* solo = SoloChannel(nSolo);
    if (!solo) return;
    const int32_t soloWidth = solo->DataRec.StereoMode;
    const int32_t soloBase = solo->nAudioChannel;
    const int32_t width = nSignals;
    const uint16_t postFade = (!IsPFL && UsingPostFadeInsert(*ch)) ? PostFadeInsertPoint : 0;
    for (int32_t i = 0; i < width; ++i) {
        tEngineHeader h = GetEngineHeader(ParameterID(38), i);
        if (EngineHeaderEmpty(h)) return;
        h.Module = 4;
        for (int32_t j = 0; j < soloWidth; ++j) {
            SetEngineHeaderAddress(h, static_cast<uint16_t>(soloBase + j));
            uint32_t point;
            if (IsPFL) point = PFLSourcePoint;
            else if (!input) point = postFade;
            else point = static_cast<uint32_t>(PanPointCode(soloWidth, j) + postFade);
            // Both messages share one header, so the parameter has to return to 38 on each pass;
            // the 36 of the previous pass would otherwise still be in it.
            h.Parameter = 38;
            SendEngineMessage(h, point);
            // In AFL the panner already places an input's signal.
            const float gain = (input && !IsPFL) ? 1.0f : StereoModeMixGain(width, i, soloWidth, j);
            h.Parameter = 36;
            SendEngineMessageFloat(h, gain);
        }
    }
}

// ==== Solo choice and auto-solo lists ====

void tFaderModule::ProcessSoloChoice(tController& Controller) {
    tController& c = Controller;
    if (On(SoloControl) || On(AlternateSoloControl)) {
        // The active solo is cancelled on the buss of the old choice first.
        c.OutputValue = c.PrevOutputValue;
        tController* active = On(SoloControl) ? SoloControl : AlternateSoloControl;
        active->DirectInput(Now(), 0.0f);
        // SetSolo works out the buss from the choice's output value, so the old value was put back
        // just for the release. The new one must be in place again before SetSoloSafe reads it.
        c.OutputValue = c.Value;
    }
    if (SoloControl) SoloControl->StoreTallyOutput(true);
    SetSoloSafe();
}

void tFaderModule::SetSoloSafe() {
    tChannel* ch = Channel();
    if (!ch) return;
    const int32_t C = SoloChoiceControl ? RoundValue(SoloChoiceControl->OutputValue) : 0;
    const int32_t A = SoloSafeControl ? RoundValue(SoloSafeControl->OutputValue) : 0;
    for (int32_t k = 0; k < 2; ++k) {
        tModule* solo = SoloModule(k);
        if (!solo || !ModuleSurfaceCalls().HasAutoSoloList(*solo)) continue;
        // SoloSafeControl's value A acts as two bits, 1 for the first solo and 2 for the second,
        // and the choice C must feed that buss as well. C = 2 with A = 1 lists the channel on the
        // first solo and unlists it on the second.
        const bool listed = k == 0 ? ((C == 0 || C == 2) && (A == 1 || A == 3)) : ((C == 1 || C == 2) && (A == 2 || A == 3));
        ModuleSurfaceCalls().SetAutoSoloListed(*solo, *ch, listed);
    }
}

// ==== Fader starts ====

void tFaderModule::CheckFaderStarts(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower,
                                    int32_t Upper) {
    if (ParameterID == 33 || ParameterID == 34) CheckMacros(ParameterID, OldPos, NewPos, Lower, Upper);
    // Macros run in any mode; the PFL starts below need broadcast mode and a fader move, and the
    // backstop also ignores moves flagged chInternal.
    if (!BroadcastMode() || ParameterID != 33) return;
    if (On(AutoPFLControl)) CheckAutoPFL(33, OldPos, NewPos, Lower, Upper);
    const uint8_t t = ID.ChannelType;
    if (((t >= 1 && t <= 7) || t == ctMatrixOutputs) && FaderControl && !(FaderControl->Changes & chInternal) &&
        EffectiveBackstopPosition() != 0)
        CheckBackstopPFL(OldPos, NewPos);
}

// Both tests look for a crossing, not a position, so a fader that stays beyond a limit does not
// fire again. With limits 10 and 20, a move from 15 to 20 fires the up macro, 20 to 25 nothing,
// and 15 to 10 the down macro.
void CheckFaderLimitMacros(const tChannelRec& R, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper) {
    if (R.FaderUpMacro.Item && OldPos < Upper && Upper <= NewPos)
        MacroCalls().FaderMacroTriggered(*R.FaderUpMacro.Item, Lower, Upper);
    else if (R.FaderDownMacro.Item && NewPos <= Lower && Lower < OldPos)
        MacroCalls().FaderMacroTriggered(*R.FaderDownMacro.Item, Lower, Upper);
}

void tFaderModule::CheckMacros(uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower, int32_t Upper) {
    const tChannel* ch = Channel();
    if (!ch) return;
    // A buss uses the macros of its own output channel.
    if (ID.ChannelType == ctBusses) {
        tConsole* console = Console();
        ch = console ? console->FindChannelID(ch->DataRec.BussID) : nullptr;
        if (!ch) return;
    }
    const tChannelRec& r = ch->DataRec;
    auto& macros = MacroCalls();
    if (ParameterID == 33) {
        CheckFaderLimitMacros(r, OldPos, NewPos, Lower, Upper);
    } else if (ParameterID == 34 && ChannelMuteControl) {
        const bool muted = ChannelMuteControl->NextValue != 0;
        if (r.MuteOffMacro.Item && !muted) macros.MuteMacroTriggered(*r.MuteOffMacro.Item);
        else if (r.MuteOnMacro.Item && muted) macros.MuteMacroTriggered(*r.MuteOnMacro.Item);
    }
}

void tFaderModule::CheckAutoPFL(uint8_t ParameterID, int32_t OldPos, int32_t NewValue, int32_t Lower, int32_t Upper) {
    if (!AutoPFLActive || !IsSoloPFL() || !SoloControl) return;
    const bool onAndOff = AutoPFLOnAndOff();
    if (ParameterID == 33) {
        if (OldPos < Upper && Upper <= NewValue) SetSoloTouched(SoloControl, 0.0f);
        else if (onAndOff && NewValue <= Lower && Lower < OldPos) SetSoloTouched(SoloControl, 1.0f);
    } else if (ParameterID == 34 && onAndOff) {
        const bool closed = FaderControl && FaderControl->ResponseLUTIndex(true, FaderControl->OutputValue) < Lower;
        // PFL is wanted while the channel is muted or the fader is below Lower, so unmuting with
        // the fader down keeps it. The solo is touched only when its state differs.
        const bool wanted = NewValue != 0 || closed;
        if (On(SoloControl) != wanted) SetSoloTouched(SoloControl, wanted ? 1.0f : 0.0f);
    }
}

std::vector<tController*> tFaderModule::BackstopSolos() const {
    std::vector<tController*> solos;
    // In dual mode the solos are sorted by buss, and one whose buss is in AFL is left out; at
    // choice 1 the alternate solo belongs to the first buss. Without dual mode the main solo is
    // returned whatever its buss is set to.
    if (DualAFLPFL() && AlternateSoloControl) {
        const int32_t choice = SoloChoiceControl ? RoundValue(SoloChoiceControl->OutputValue) : 0;
        tController* buss1 = choice == 0 ? SoloControl : AlternateSoloControl;
        tController* buss2 = choice == 0 ? AlternateSoloControl : SoloControl;
        if (buss1 && !SoloAFL(0)) solos.push_back(buss1);
        if (buss2 && !SoloAFL(1)) solos.push_back(buss2);
    } else if (SoloControl) {
        solos.push_back(SoloControl);
    }
    return solos;
}

void tFaderModule::CheckBackstopPFL(int32_t OldPos, int32_t NewPos) {
    const std::vector<tController*> solos = BackstopSolos();
    const int32_t T = FaderModuleSettings().BackstopPFLTrigger;
    // Release lies one step above the trigger and start one step below, so a fader wavering onto
    // the trigger itself does nothing. With a trigger of 10, a move from 10 to 11 releases and one
    // from 10 to 9 starts the clock.
    if (OldPos < T + 1 && T + 1 <= NewPos) {
        if (BackstopSoloed && (!AutoPFLOnAndOff() || !On(AutoPFLControl) || !IsSoloPFL()))
            for (tController* s : solos) SetSoloTouched(s, 0.0f);
        // This also drops a clock that is still running, so a fader lifted in time does not solo.
        LeaveTimedBackstops();
        BackstopSoloed = false;
    } else if (NewPos <= T - 1 && T - 1 < OldPos && FaderControl && FaderControl->Touched() &&
               std::any_of(solos.begin(), solos.end(), [](const tController* s) { return s->NextValue == 0; })) {
        BackstopTimerCount = BackstopTimerTicks;
        JoinTimedBackstops();
    }
}

void tFaderModule::BackstopFaderTimer() {
    // A count of 3 acts on the third call. The module then leaves the list before anything else,
    // so one arming gives one attempt.
    if (--BackstopTimerCount > 0) return;
    LeaveTimedBackstops();
    // The fader must still be held below the trigger: its position, not its dB value.
    const int32_t T = FaderModuleSettings().BackstopPFLTrigger;
    if (!FaderControl || !FaderControl->Touched() || FaderControl->ResponseLUTIndex(true, FaderControl->NextValue) >= T)
        return;
    for (tController* s : BackstopSolos()) SetSoloTouched(s, 1.0f);
    // Set after the presses because ProcessSolo clears this flag for a touched solo that lands in
    // PFL.
    BackstopSoloed = true;
}

void tFaderModule::JoinTimedBackstops() {
    auto& list = ModuleMachinery().TimedBackStopFaders;
    // The module is listed once, so arming it again only restarts the count that CheckBackstopPFL
    // has just set.
    if (list.IndexOf(this) < 0) list.Add(this);
    StartModuleServiceClock();
}

void tFaderModule::LeaveTimedBackstops() {
    auto& list = ModuleMachinery().TimedBackStopFaders;
    while (list.Extract(this)) {
    }
}

} // namespace zx
