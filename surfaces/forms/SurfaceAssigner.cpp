// The assigner's side that knows the on-screen controls: binding surface objects to them, the
// handlers of what the objects report, and the tallies that bring a controller's changes back.
#include <algorithm>
#include <cmath>

#include "foundation/Controller.h"
#include "foundation/Banks.h"
#include "foundation/ControllerTexts.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "links/Metering.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "foundation/ConsoleMap.h"
#include "surfaces/forms/StripFormCalls.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// A null control gives null here and in the next two helpers, so an empty binding may be passed
// straight in.
tIndicator32* AsIndicator(TControl* Control) { return dynamic_cast<tIndicator32*>(Control); }
tVSlider32* AsSlider(TControl* Control) { return dynamic_cast<tVSlider32*>(Control); }
tController* ControllerOf(TControl* Control) {
    tIndicator32* i = AsIndicator(Control);
    return i ? i->TagController : nullptr;
}

// The object leaves the control it was bound to: unbound, and out of its controller's tallies.
// Release, when given, runs first on the old control (a key or fader still held lets go).
void Detach(tSurfaceObject& Object, TControl* Old, bool Release) {
    // A control that is no indicator carries no controller, so there are no tallies to leave.
    tIndicator32* i = AsIndicator(Old);
    if (!i) return;
    if (Release && i->TouchCount > 0) i->Release();
    if (tController* c = i->TagController) Object.LeaveTallys(*c);
}

// The counterpart of Detach for the tallies alone: storing the control in the object is left to
// the caller.
void Bind(tSurfaceObject& Object, TControl* Control) {
    if (tController* c = ControllerOf(Control)) Object.JoinTallys(*c);
}

bool SurfaceAssignerOn(float Value) { return !(Value == 0.0f); }   // NaN counts as on

// The clamp comes before the narrowing; without it a value of 256 would wrap to 0 and send a fader
// to the wrong end.
uint8_t RawValue(const tIndicator32& Control) {
    return static_cast<uint8_t>(std::clamp(Control.Value(), 0, 255));
}

} // namespace

// ---- Keys ----

void tSurfaceAssigner::AssignSwitch(tSurfaceSwitch& Switch, tIndicator32* Indicator) {
    // The key lets its button go first: the handler found below is then the button's own.
    Switch.Bind(nullptr, nullptr, nullptr);
    // With no indicator the call amounts to unbinding the key.
    if (!Indicator) return;
    // Unbinding puts back the handler found here; a key held down lets the button go.
    Switch.Bind(Indicator, [Indicator] { return Indicator->Value() != 0; },
                [Indicator, previous = Indicator->OnValueChange](tSurfaceSwitch& Key) {
                    // The button is released while the chained handler below is still installed,
                    // so the key still follows a value change this causes.
                    if (Key.Down && Indicator->TouchCount > 0) Indicator->Release();
                    // This copy was taken before the chained handler was installed, so restoring
                    // it takes the key out of the chain.
                    Indicator->OnValueChange = previous;
                });
    // The button's own value handler keeps running; the key follows after it, while it lives.
    Indicator->OnValueChange = [previous = Indicator->OnValueChange, alive = Switch.AliveToken(),
                                key = &Switch](TObject* Sender) {
        if (previous) previous(Sender);
        // The key is held as a raw pointer, so the token has to be tested before the key is used.
        if (!alive.expired()) key->ShowIndicatorValue();
    };
    Switch.OnChange = &tSurfaceAssigner::SurfaceSwitchReceived;
    Bind(Switch, Indicator);
    // The chained handler runs on later changes; this call shows the value the button has at
    // binding time.
    Switch.ShowIndicatorValue();
}

// A null control, or one that is no indicator, unbinds the key, so callers can pass whatever they
// hold.
void tSurfaceAssigner::AssignSwitch(tSurfaceSwitch* Switch, TControl* Control) {
    if (!Switch) return;
    if (tIndicator32* i = AsIndicator(Control)) AssignSwitch(*Switch, i);
    else UnassignSwitch(*Switch);
}

// The key's new state is read from Down, which must be set before this is called. A button gets a
// touch or a release, while a slider is put back to its default on the press and ignores the
// release.
void tSurfaceAssigner::SurfaceSwitchReceived(tSurfaceSwitch& Sender) {
    auto* b = dynamic_cast<tIndicator32*>(Sender.Indicator());
    // The slider is tested first because b is non-null for it too, and it would otherwise be
    // touched like a button.
    if (tVSlider32* slider = AsSlider(b)) {
        if (Sender.Down && slider->TagController) slider->TagController->RestoreDefault(false, false);
    } else if (b) {
        if (Sender.Down) b->Touch(0, 0);
        else b->Release();
        // Shows the button's value again even when the press left it unchanged and no value
        // handler ran.
        Sender.ShowIndicatorValue();
    }
    // Runs last, after the control has reacted, and also for a key with no control bound.
    if (Sender.OnNotify) Sender.OnNotify(Sender);
}

// Plays a full press and release through the same path as a real key, so OnNotify runs twice and
// Down ends false.
void tSurfaceAssigner::SimulateSwitch(tSurfaceSwitch* Sender) {
    if (!Sender) return;
    Sender->Down = true;
    SurfaceSwitchReceived(*Sender);
    Sender->Down = false;
    SurfaceSwitchReceived(*Sender);
}

// ---- Lamps, faders, pots, rotaries, LCDs ----

void tSurfaceAssigner::AssignLed(tSurfaceLed* Led, TControl* Control) {
    if (!Led) return;
    // The old control is read from the binding, so this has to come before the binding is
    // overwritten.
    Detach(*Led, Led->Bound<TControl>(), false);
    Led->SetBoundComponent(Control);
    Bind(*Led, Control);
    tIndicator32* i = AsIndicator(Control);
    // A lamp left without an indicator goes dark.
    Led->SetOn(i && i->Value() != 0);
}

void tSurfaceAssigner::AssignFader(tSurfaceFader* Fader, bool Detent, TControl* Control) {
    AssignFaderAt(Fader, Detent ? 1 : 0, Control);
}

void tSurfaceAssigner::AssignFaderAt(tSurfaceFader* Fader, uint8_t DetentPosition, TControl* Control) {
    if (!Fader) return;
    // A held fader lets its old slider go here. Touch reports go to whatever is bound at the time,
    // so the later release would reach the new control and leave the old one touched.
    Detach(*Fader, Fader->Bound<TControl>(), Fader->Touched());
    Fader->SetBoundComponent(Control);
    tIndicator32* i = AsIndicator(Control);
    // An unbound fader keeps its position and its handlers; these find no slider and return.
    if (!i) return;
    Fader->OnChange = &tSurfaceAssigner::SurfaceFaderReceived;
    Fader->OnTouch = &tSurfaceAssigner::SurfaceFaderTouchReceived;
    Bind(*Fader, Control);
    // Brings the fader to the value of its new control, limited to 0..255.
    Fader->SetPosition(RawValue(*i));
    Fader->SetDetent(DetentPosition);
}

// Unlike a fader, a pot joins no tallies: its position goes to the slider, but a controller's
// change is not brought back to it.
void tSurfaceAssigner::AssignPot(tSurfacePot* Pot, TControl* Control) {
    if (!Pot) return;
    Pot->SetBoundComponent(Control);
    if (AsIndicator(Control)) Pot->OnChange = &tSurfaceAssigner::SurfaceFaderReceived;
}

void tSurfaceAssigner::AssignJoystick(tSurfacePot* Joystick, TControl* Control) {
    if (Joystick) Joystick->SetBoundComponent(Control);
}

void tSurfaceAssigner::AssignRotary(tSurfaceRotary* Rotary, TControl* Control) {
    if (!Rotary) return;
    // The old knob is taken from the binding, so its look is settled before the rotary is bound
    // anew.
    if (tVSlider32* old = AsSlider(Rotary->Bound<TControl>())) {
        // The on-screen knob keeps its surface-assigned look while another section's rotary
        // still drives it.
        bool other = false;
        if (tSurface* s = GlobalSurface())
            for (int32_t n = 1; n <= s->ChannelSectionCount() && !other; ++n) {
                tChannelSection* c = s->GetChannelSection(n);
                other = c && c->OtherRotaryAssigned(Rotary);
            }
        old->SetGlyphIndex(other ? 1 : 0);
    }
    Detach(*Rotary, Rotary->Bound<TControl>(), false);
    Rotary->SetBoundComponent(Control);
    // Set even when the control is null: the handler then skips the slider but still calls
    // OnNotify, so an unbound rotary can report its turns.
    Rotary->OnChange = &tSurfaceAssigner::SurfaceRotaryReceived;
    Bind(*Rotary, Control);
    tSurfaceRGBLed* ring = Rotary->RGBLed();
    if (!ring) return;
    if (!Control) {
        ring->SetColour(0);
    } else if (tVSlider32* slider = AsSlider(Control)) {
        slider->SetGlyphIndex(1);
        auto* knob = dynamic_cast<tRotary32*>(slider);
        // A rotary knob with a curved track gives the ring its gradient colour, other sliders
        // their plain colour.
        ring->SetColour(static_cast<uint32_t>(knob && knob->CurvedTrack() ? knob->GradColour() : slider->Color()));
    }
}

void tSurfaceAssigner::AssignLCD(tSurfaceLCD* LCD, int32_t Index, TControl* Control) {
    if (!LCD || Index < 1 || Index > 3) return;
    Detach(*LCD, LCD->BoundText<TControl>(Index - 1), false);
    LCD->SetBoundTextComponent(Index - 1, Control);
    // An LCD may stand for several text objects of one controller: it leaves the tallies only
    // when none of them still names it.
    Bind(*LCD, Control);
    for (int32_t t = 0; t < 3; ++t)
        if (tController* c = ControllerOf(LCD->BoundText<TControl>(t))) LCD->JoinTallys(*c);
    LCD->OnChange = &tSurfaceAssigner::SurfaceLCDTouchReceived;
}

// Serves faders and pots alike, which is why the position is read according to the sender's type.
// A sender of another type sets the slider to the value it already has.
void tSurfaceAssigner::SurfaceFaderReceived(tSurfaceObject& Sender) {
    tVSlider32* slider = AsSlider(Sender.Bound<TControl>());
    if (!slider) return;
    const auto* pot = dynamic_cast<tSurfacePot*>(&Sender);
    const auto* fader = dynamic_cast<tSurfaceFader*>(&Sender);
    slider->SetValue(pot ? pot->Position() : fader ? fader->Position() : slider->Value());
    slider->Change();
}

void tSurfaceAssigner::SurfaceFaderTouchReceived(tSurfaceObject& Sender) {
    tVSlider32* slider = AsSlider(Sender.Bound<TControl>());
    auto* fader = dynamic_cast<tSurfaceFader*>(&Sender);
    if (!slider || !fader) return;
    // The touch count this raises on the slider is what Detach looks at when a held fader is bound
    // elsewhere.
    if (fader->Touched()) slider->Touch(0, 0);
    else slider->Release();
}

void tSurfaceAssigner::SurfaceRotaryReceived(tSurfaceObject& Sender) {
    auto* rotary = dynamic_cast<tSurfaceRotary*>(&Sender);
    if (!rotary) return;
    if (tVSlider32* slider = AsSlider(rotary->Bound<TControl>())) {
        // A rotary reports steps, not a position, so they are added to the slider's value and
        // stopped at the ends: 250 turned by 10 gives 255, and 3 turned by -5 gives 0.
        slider->SetValue(std::clamp(slider->Value() + rotary->TurnedBy(), 0, 255));
        slider->Change();
    }
    if (rotary->OnNotify) rotary->OnNotify(*rotary);
}

void tSurfaceAssigner::SurfaceLCDTouchReceived(tSurfaceObject& Sender) {
    auto* lcd = dynamic_cast<tSurfaceLCD*>(&Sender);
    tSurface* s = GlobalSurface();
    tMasterSection* m = s ? s->MasterSection() : nullptr;
    // A touch on an LCD acts as the master section's solo key of the same index; without a
    // surface, master section or such key it does nothing.
    tSurfaceSwitch* solo = m && lcd ? m->GetSoloSwitch(lcd->Index) : nullptr;
    if (!solo) return;
    // Down follows the touch, so touching presses the solo key and letting go releases it.
    solo->Down = lcd->Touched;
    SurfaceSwitchReceived(*solo);
}

// ---- Tallies ----

void tSurfaceAssigner::ProcessControllerTally(tSurfaceObject* SurfaceObject, tController* Controller,
                                              float ControllerValue) {
    (void)Controller;
    // The object's type picks the branch. A key without a lamp matches none of them and is left
    // alone.
    if (auto* key = dynamic_cast<tSurfaceSwitch*>(SurfaceObject); key && key->Led()) {
        key->LED = SurfaceAssignerOn(ControllerValue);
        key->Led()->SetOn(key->LED);
    } else if (auto* fader = dynamic_cast<tSurfaceFader*>(SurfaceObject);
               fader && AsSlider(fader->Bound<TControl>()) && !fader->Touched()) {
        // The on-screen slider turns the controller's value into a position, which the fader then
        // takes. Change is not called, unlike for a move made by hand. A touched fader does not
        // get here, so it is not driven against the hand holding it.
        tVSlider32* slider = AsSlider(fader->Bound<TControl>());
        slider->SetCurveValue(ControllerValue);
        fader->SetPosition(RawValue(*slider));
    } else if (auto* led = dynamic_cast<tSurfaceLed*>(SurfaceObject)) {
        led->SetOn(SurfaceAssignerOn(ControllerValue));
    } else if (auto* lcd = dynamic_cast<tSurfaceLCD*>(SurfaceObject)) {
        ProcessLCDTally(lcd, Controller);
    }
}

void tSurfaceAssigner::ProcessLCDTally(tSurfaceLCD* LCD, tController* Controller) {
    if (!LCD) return;
    // The fader level of a strip is not echoed while nobody holds the fader.
    auto idleFader = [](const tController& C) {
        // Holds for the fader parameter of three modules, and only while the controller is
        // untouched.
        const uint8_t m = C.ID.Module;
        return !C.Touched() && C.ID.Parameter == LCDFaderParameter &&
               (m == LCDFaderModule || m == LCDControlGroupModule || m == LCDVCAModule);
    };
    for (int32_t t = 1; t <= 3; ++t) {
        TControl* control = LCD->BoundText<TControl>(t - 1);
        // One LCD can show several controllers, so lines belonging to others are passed over. With
        // a null controller, lines whose control has none still match.
        if (!control || ControllerOf(control) != Controller) continue;
        if (t < 3) {
            // The name lines are the strip form's to draw; a control of no strip form ends the walk.
            if (!StripFormCalls().DisplayOwnerLCD(*control, *LCD)) return;
            continue;
        }
        // The name lines above can be drawn without a controller, but the value line needs one.
        if (!Controller) continue;
        // On this console type, LCDs from index BankStrips on get no value line.
        if (Session().ConsoleType == LCDNarrowConsoleType && LCD->Index >= BankStrips) continue;
        const tControllerLibrary* def = Controller->Lib;
        if (def && def->DataType == 1) {
            // Leaves the line's present text standing instead of writing the level over it.
            if (idleFader(*Controller)) continue;
            UpdateLCDLine(*LCD, 3, GetStringValue(*Controller, true, Controller->Value).str(), false);
            SetLCDControllerType(*LCD, Controller->ID);
        } else if (def && def->ResponseSeed) {
            UpdateLCDLine(*LCD, 3, GetStringValue(*Controller, false, Controller->Value).str(), false);
        } else {
            // Also reached when the controller has no library entry, since both tests above
            // require one.
            UpdateLCDLine(*LCD, 3, SwitchValueString(*Controller).str(), false);
        }
    }
}

// ---- Whole strips ----

void tSurfaceAssigner::UnassignChannelStrip(int32_t SurfaceNumber, int32_t Strip) {
    tSurface* s = GlobalSurface();
    tSurfaceSection* f = s ? s->GetFaderSection(SurfaceNumber) : nullptr;
    if (!f) return;
    auto unassignLCD = [](tSurfaceLCD* LCD) {
        for (int32_t t = 1; t <= 3; ++t) AssignLCD(LCD, t, nullptr);
    };
    auto* m = dynamic_cast<tMasterSection*>(f);
    // On a master section, strips from 13 on are the master channels, with indices from 0: strip
    // 13 is index 0. Strips up to 12 take the common path below.
    if (m && Strip > 12) {
        const int32_t i = Strip - 13;
        // Binding to null is how a control is freed: it leaves the tallies, and a held fader
        // releases its slider first.
        AssignFader(m->GetMasterFader(i), false, nullptr);
        UnassignSwitch(m->GetMasterMuteSwitch(i));
        UnassignSwitch(m->GetMasterSoloSwitch(i));
        unassignLCD(m->GetMasterChannelLCD(i));
        for (int32_t row = 0; row < 2; ++row) UnassignSwitch(m->GetMasterChannelMacroSwitch(row, i));
        BridgeList().ClearMeter(SurfaceNumber, i);
        return;
    }
    const int32_t i = Strip - 1;
    AssignFader(f->GetFader(i), false, nullptr);
    UnassignSwitch(f->GetMuteSwitch(i));
    UnassignSwitch(f->GetSoloSwitch(i));
    unassignLCD(f->GetChannelLCD(i));
    if (auto* c = dynamic_cast<tChannelSection*>(f)) {
        for (int32_t row = 0; row < 2; ++row) UnassignSwitch(c->GetChannelMacroSwitch(row, i));
        // Takes the strip number counted from 1, not the index i used above.
        UnassignRotaryRows(SurfaceNumber, Strip);
    }
}

void tSurfaceAssigner::UnassignRotaryRows(int32_t SurfaceNumber, int32_t Strip) {
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(SurfaceNumber) : nullptr;
    if (!c) return;
    // Row 0 comes on top of the counted aux rows, hence the inclusive end: a count of 2 visits
    // rows 0, 1 and 2.
    for (int32_t row = 0; row <= c->GetAuxRowCount(); ++row) {
        AssignRotary(c->GetChannelRotary(row, Strip), nullptr);
        UnassignSwitch(c->GetChannelSwitch(row, Strip));
    }
}

void tSurfaceAssigner::UnassignChannelProcessing(int32_t SurfaceNumber) {
    tSurface* s = GlobalSurface();
    tChannelSection* c = s ? s->GetChannelSection(SurfaceNumber) : nullptr;
    if (!c) return;
    UnassignSwitch(c->GetAltInputSwitch());
    UnassignSwitch(c->GetPolaritySwitch());
    // AssignRotary returns at once for a null rotary, so the getters' results need no check here.
    AssignRotary(c->GetInputGainRotary(), nullptr);
    UnassignSwitch(c->GetGainTrackSwitch());
    AssignRotary(c->GetInputTrimRotary(), nullptr);
    for (int32_t f = 0; f < 2; ++f) {
        UnassignSwitch(c->GetFilterOnSwitch(f));
        AssignRotary(c->GetFilterFreqRotary(f), nullptr);
    }
    UnassignSwitch(c->GetEQOnSwitch());
    for (int32_t band = 0; band < 4; ++band) {
        AssignRotary(c->GetEQFreqRotary(band), nullptr);
        AssignRotary(c->GetEQGainRotary(band), nullptr);
        AssignRotary(c->GetEQQRotary(band), nullptr);
        UnassignSwitch(c->GetEQCurveSwitch(band));
    }
    UnassignSwitch(c->GetEQDynamicsOrderSwitch());
    // These lamps are switched off directly, without touching a binding.
    for (int32_t i = 0; i < 2; ++i)
        if (tSurfaceLed* led = c->GetEQDynamicsOrderLed(i)) led->SetOn(false);
    UnassignSwitch(c->GetDynamicsOnSwitch(0));
    AssignRotary(c->GetDynamicsThreshRotary(0), nullptr);
    AssignRotary(c->GetDynamicsGainRotary(), nullptr);
    UnassignSwitch(c->GetDynamicsOnSwitch(1));
    AssignRotary(c->GetDynamicsThreshRotary(1), nullptr);
    UnassignSwitch(c->GetDirectSwitch());
    UnassignSwitch(c->GetInsertSwitch(0));
    UnassignSwitch(c->GetInsertSwitch(1));
    UnassignSwitch(c->GetHardMuteSwitch());
    UnassignSwitch(c->GetFullSafeSwitch());
    // The encoders' switches may have held the released channel's controls.
    SurfaceEncodersChanged().Announce(SurfaceNumber);
    if (tSurfaceLCD* lcd = c->GetDynamicsLCD()) {
        // Unbinding does not wipe the text already shown, so the LCD is cleared as well.
        AssignLCD(lcd, 2, nullptr);
        lcd->Clear();
    }
    UnassignSwitch(c->GetDynamicsDisplaySwitch());
    AssignJoystick(c->GetJoystick(), nullptr);
    // The meter and the gate LEDs are addressed by surface number, not through an object bound to
    // a control, so they are reset separately.
    SendCompressorMeter(c->GetSurfaceNumber(), 1, 255);
    SendGateLEDs(c->GetSurfaceNumber(), false, false, false);
}

} // namespace zx
