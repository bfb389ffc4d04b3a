/*
 * Sets groups of indicator keys so that at most the matching ones are lit, and places a pop-up
 * form. It keeps no state: the key functions go through SetOn, which skips null keys and writes
 * only where the on/off state differs.
 */
#include "surfaces/forms/ScreenRoutines.h"

#include "platform/widgets/Forms.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {

constexpr int32_t ScreenPopupTop = 410;

void SetOn(tIndicator32* Key, bool On) {
    if (Key && (Key->Value() != 0) != On) Key->SetValue(On ? 1 : 0);
}

} // namespace

void SelectViewSelectorAssignButton(tViewSelector& ViewSelector, uint32_t MessageHeader) {
    for (tIndicator32* key : ViewSelector.AssignButtons)
        SetOn(key, MessageHeader != 0 && key && key->MessageHeader == MessageHeader);
}

void ShowViewSelectorBridgeMode(tViewSelector& ViewSelector, int32_t Mode) {
    for (int32_t m = 0; m < static_cast<int32_t>(ViewSelector.BridgeViewButtons.size()); ++m)
        SetOn(ViewSelector.BridgeViewButtons[static_cast<size_t>(m)], m == Mode);
}

void ShowScreenPopupForm(TForm& Form) {
    TPoint p{TouchFormsGlobals().MainScreenLeftMargin, ScreenPopupTop};
    // The screen forms do not scroll, so the owner's scroll positions are always 0 here.
    if (const auto* owner = dynamic_cast<const TControl*>(Form.Owner())) p = owner->ClientToScreen(p);
    Form.SetBounds(p.X, p.Y, Form.Width(), Form.Height());
    Form.Show();
    Form.BringToFront();
}

void SetScreenSelectButtons(tIndicator32& FirstScreen, tIndicator32& SecondScreen, int32_t Screen) {
    SetOn(&FirstScreen, Screen == 0);
    SetOn(&SecondScreen, Screen == 1);
}

} // namespace zx
