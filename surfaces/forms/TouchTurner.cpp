/*
 * Moves one hardware encoder between on-screen controls and keeps the lit control, the ring and
 * the held button in step with each move. Calls from the touch forms come in through the
 * registered services object and end in a single shared turner, whose Assign does the handover.
 * Release is an Assign with nulls, which then offers the encoder to the default holders. Surface
 * objects are looked up afresh at each use, while the controls are remembered through references
 * that turn null once the control is gone.
 */
#include "surfaces/forms/TouchTurner.h"

#include "platform/UnitState.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

tTouchTurner FTouchTurner;

// Only the references are forgotten: a lit control, the ring and the LCD stay as they are.
void ResetTouchTurner() { FTouchTurner = {}; }

// Rotaries and horizontal sliders show the encoder by their glyph, vertical sliders not at
// all, anything else by its value.
void Light(TControl* Control, bool On) {
    // The order of the tests matters: rotaries and sliders must be caught before the general
    // indicator case, which would overwrite their value. A null Control fails every cast and
    // nothing happens.
    if (dynamic_cast<tRotary32*>(Control) || dynamic_cast<tHSlider32*>(Control))
        static_cast<tIndicator32*>(Control)->SetGlyphIndex(On ? 1 : 0);
    else if (dynamic_cast<tVSlider32*>(Control))
        return;
    else if (auto* i = dynamic_cast<tIndicator32*>(Control))
        i->SetValue(On ? 1 : 0);
}

bool BelongsTo(const TControl* Control, const TComponent* Form) {
    if (!Control) return false;
    const TComponent* owner = Control->Owner();
    return owner == Form || (owner && owner->Owner() == Form);
}

tMasterSection* Master() {
    tSurface* s = GlobalSurface();
    return s ? s->MasterSection() : nullptr;
}

class tTouchTurnerServices : public tTouchTurnerCalls {
public:
    void TouchTurnerRelease(TComponent* Form) override { TouchTurner().Release(Form); }
    TControl* TouchTurnerControl() override { return TouchTurner().ValueControl(); }
    void TouchTurnerAssign(TControl* Control, TControl* TouchArea) override {
        // The touch area serves as both the held button and the lit control; the rotary variant
        // below lights the rotary itself.
        TouchTurner().Assign(Control, TouchArea, TouchArea, TouchTurnYellow);
    }
    void TouchTurnerSetLCD(const std::string& Title, const std::string& Name, const std::string& Line3,
                           const std::string& Line4) override {
        TouchTurner().SetLCD(Title, Name, Line3, Line4, TouchTurnYellow);
    }
    void TouchTurnerAssignRotary(TControl* Rotary, TControl* Button, uint32_t Colour) override {
        TouchTurner().Assign(Rotary, Button, Rotary, Colour);
    }
    void TouchTurnerSetLCDColour(const std::string& Title, const std::string& Name, const std::string& Line3,
                                 const std::string& Line4, uint32_t Colour) override {
        TouchTurner().SetLCD(Title, Name, Line3, Line4, Colour);
    }
};

} // namespace

void tTouchTurner::tRef::Set(TControl* C) {
    Control = C;
    // The token is taken together with the pointer, so Get never hands out a destroyed control; an
    // empty token counts as expired.
    Alive = C ? C->AliveToken() : std::weak_ptr<bool>();
}

TControl* tTouchTurner::ValueControl() const { return FValueControl.Get(); }
TControl* tTouchTurner::TouchedButton() const { return FTouchedButton.Get(); }
TControl* tTouchTurner::DrivenControl() const { return FDrivenControl.Get(); }
tSurfaceRotary* tTouchTurner::TurnRotary() const { return Master() ? Master()->GetTouchTurnRotary() : nullptr; }
tSurfaceSwitch* tTouchTurner::TurnSwitch() const { return Master() ? Master()->GetTouchTurnSwitch() : nullptr; }
tSurfaceLCD* tTouchTurner::TurnLCD() const { return Master() ? Master()->GetTouchTurnLCD() : nullptr; }

void tTouchTurner::Assign(TControl* V, TControl* B, TControl* D, uint32_t Colour) {
    if (V && !V->Enabled()) return;
    // Both must be read before the references are overwritten below.
    TControl* previousValue = ValueControl();
    TControl* previousDriven = DrivenControl();
    FValueControl.Set(V);
    FDrivenControl.Set(D);
    // When D stays the same, it is not switched off and the old label keeps its editable state.
    if (previousDriven && previousDriven != D) {
        Light(previousDriven, false);
        if (auto* label = dynamic_cast<tPXLabel32*>(previousValue)) label->SetEditable(false);
    }
    SetRingColour(V ? Colour : 0);
    Light(D, true);
    // Only one button stays held.
    auto* previousButton = dynamic_cast<tIndicator32*>(TouchedButton());
    // TouchedButton still yields the old button here, as B is stored only afterwards.
    if (previousButton && previousButton != B && previousButton->TouchCount > 0 && GetDown(TurnSwitch()))
        previousButton->Release();
    FTouchedButton.Set(B);

    tTouchTurnHolderCalls& holders = TouchTurnHolderCalls();
    // With the encoder freed, a plug-in host that holds it keeps it; otherwise the matrix inputs
    // come before the aux nodes.
    if (!V) {
        if (holders.PluginHostHoldsTouchTurn()) return;
        if (holders.MatrixInputsTouchTurnActive()) holders.MatrixInputsAssignTouchTurn(true);
        else if (holders.AuxNodesTouchTurnActive()) holders.AuxNodesAssignTouchTurn();
    } else {
        holders.TakeTouchTurnFromPluginHost();
    }
}

void tTouchTurner::Release(TComponent* Form) {
    if (Form && !BelongsTo(ValueControl(), Form) && !BelongsTo(TouchedButton(), Form)) return;
    // Cleared before Assign, since a default holder may take the encoder there and its text must
    // not be wiped.
    if (tSurfaceLCD* lcd = TurnLCD()) lcd->Clear();
    Assign(nullptr, nullptr, nullptr, TouchTurnYellow);
}

void tTouchTurner::SetLCD(const std::string& Line1, const std::string& Line2, const std::string& Line3,
                          const std::string& Line4, uint32_t Colour) {
    tSurfaceLCD* lcd = TurnLCD();
    if (!lcd) return;
    auto cut = [](const std::string& s) { return s.substr(0, MaxLCDLineLength); };
    lcd->SetContext(lcdContextTouchTurn);
    lcd->SetBorderColour(Colour);
    lcd->SendText(6, 7, cut(Line1));
    lcd->SendText(7, 1, cut(Line2));
    lcd->SendText(9, 1, cut(Line3));
    lcd->SendText(10, 1, cut(Line4));
}

void tTouchTurner::SetRingColour(uint32_t Colour) {
    tSurfaceRotary* r = TurnRotary();
    if (tSurfaceRGBLed* ring = r ? r->RGBLed() : nullptr) ring->SetColour(Colour);
}

tTouchTurner& TouchTurner() { return FTouchTurner; }

void RegisterTouchTurner() {
    // Static because its address is registered and used after this function returns.
    static tTouchTurnerServices services;
    tUpward<tTouchTurnerCalls>::Register(&services);
}

[[maybe_unused]] const bool TouchTurnerResetRegistered = RegisterUnitReset("TouchTurner", &ResetTouchTurner);

} // namespace zx
