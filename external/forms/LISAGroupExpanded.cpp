/*
 * Shows the limits of a group's pan, distance, sub level, width and elevation on controls that are
 * disabled, so nothing here writes back to the store. SetLISAGroup fills the whole display from
 * the LISAGroups() store. After that the RangeReceived notices keep it current, one limit at a
 * time, through ReceiveCommand. Throughout, index 0 is the minimum and 1 the maximum.
 */
#include "external/forms/LISAGroupExpanded.h"

#include "external/LISAGroups.h"
#include "external/forms/ExternalObjectControls.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// A range of exactly minimum 1 and maximum 0 holds nothing.
bool EmptyRange(uint16_t SubID) {
    // The comparison is exact, and 1 and 0 have exact float values. A range of 0.9 to 0.1 is also
    // reversed but does not count as empty.
    const tLISAGroupStore& s = LISAGroups();
    return s.Range(SubID, 0) == 1.0f && s.Range(SubID, 1) == 0.0f;
}

// The processor's ranges run from 0 to 1.
template <class T> void UnitRange(T& Control) {
    // With a linear curve from 0 to 1 the store's values can be used as curve values unchanged:
    // 0.25 stands a quarter of the way along.
    Control.SetCurveMin(0);
    Control.SetCurveMax(1);
    Control.SetCurveType(cv_Lin);
}

} // namespace

// Subscribing to the notices comes last, when every control that ReceiveCommand writes to exists.
// The callback captures this, so it must not run after the form is gone.
TLISAGroupExpandedForm::TLISAGroupExpandedForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("LISAGroupExpandedForm");
    SetTitle("Group");
    SetBounds(Left(), Top(), 330, 330);
    LISAGroupJoystick = MakeControl<tLISAGroupJoystick>(this, "LISAGroupExpandedJoystick", "", 10, 40, 256, 256);
    LISAGroupJoystick->SetKnobWidth(25);
    LISAGroupJoystick->SetKnobHeight(25);
    LISAGroupJoystick->SetBounds(10, 40, 256, 256);
    LISAGroupJoystick->SetColor(0x302010);
    LISAGroupJoystick->TrackColour = clSilver;
    LISAGroupJoystick->MarkColour = 0xC17100;
    LISAGroupJoystick->SetEnabled(false);
    UnitRange(*LISAGroupJoystick);
    // The width bars under the joystick, the maximum 12 pixels below the minimum.
    for (int32_t i = 0; i < 2; ++i) {
        // The designed bar gives way to a width bar of its place and look.
        auto* designed = MakeControl<tHSlider32>(this, "WidthTemplate", "", 10, 300 + 12 * i, 256, 9);
        designed->SetColor(0x00C0FF);
        designed->SetCurveMin(0);
        designed->SetCurveMax(1);
        designed->SetCurveType(cv_Lin);
        auto* w = Make<tWidthSlider>(this);
        w->SetName(i == 0 ? "LISAExpandedMinWidthSlider" : "LISAExpandedMaxWidthSlider");
        w->SetBounds(designed->Left(), designed->Top(), designed->Width(), designed->Height());
        w->CopyProperties(*designed, nullptr);
        designed->Free();
        w->SetEnabled(false);
        (i == 0 ? MinWidthSlider : MaxWidthSlider) = w;
    }
    for (int32_t i = 0; i < 2; ++i) {
        // The bars stand side by side at 280 and 302, each 16 wide, which leaves 6 pixels between
        // them.
        tVSlider32* e = MakeControl<tVSlider32>(this, i == 0 ? "MinElevationSlider" : "MaxElevationSlider", "",
                                                280 + 22 * i, 40, 16, 256);
        UnitRange(*e);
        e->SetEnabled(false);
        (i == 0 ? MinElevationSlider : MaxElevationSlider) = e;
    }
    fRanges = LISANotices().RangeReceived.Subscribe(
        [this](uint16_t Sub, int32_t MinMax, float V) { ReceiveCommand(Sub, MinMax, V); });
}

void TLISAGroupExpandedForm::Loaded() {
    TTouchForm::Loaded();
    // A slider's load clears its caption.
    MinWidthSlider->SetCaption("min");
    MaxWidthSlider->SetCaption("max");
}

// The order of the two passes does not matter, because each setter reads what it needs from the
// store.
void TLISAGroupExpandedForm::SetLISAGroup(int32_t Group) {
    GroupIndex = Group;
    const tLISAGroupStore& s = LISAGroups();
    for (int32_t m = 0; m < 2; ++m) {
        LISAGroupJoystick->SetPanLimit(m, s.Range(lisaPanRange, m));
        LISAGroupJoystick->SetDistanceLimit(m, s.Range(lisaDistanceRange, m));
        LISAGroupJoystick->SetSubLevelLimit(m, s.Range(lisaSubLevelRange, m));
        SetWidthSlider(m);
        SetElevationSlider(m);
    }
}

// An empty range puts both bars at 0, whichever limit was asked for; shown as stored, the minimum
// would stand at full width and the maximum at nothing.
void TLISAGroupExpandedForm::SetWidthSlider(int32_t MinMax) {
    if (EmptyRange(lisaWidthRange)) {
        MinWidthSlider->SetValue(0);
        MaxWidthSlider->SetValue(0);
        return;
    }
    (MinMax == 0 ? MinWidthSlider : MaxWidthSlider)->SetCurveValue(LISAGroups().Range(lisaWidthRange, MinMax));
}

// Follows the same rule as the width: limits of 0.2 and 0.7 are shown as they are, while 1 and 0
// put both bars at the bottom value.
void TLISAGroupExpandedForm::SetElevationSlider(int32_t MinMax) {
    if (EmptyRange(lisaElevationRange)) {
        MinElevationSlider->SetValue(0);
        MaxElevationSlider->SetValue(0);
        return;
    }
    (MinMax == 0 ? MinElevationSlider : MaxElevationSlider)
        ->SetCurveValue(LISAGroups().Range(lisaElevationRange, MinMax));
}

// Pan, distance and sub level use the value received. Width and elevation ignore it and read the
// store, since the test for an empty range needs both limits; they show what the store holds when
// the notice arrives. Other SubIDs are ignored.
void TLISAGroupExpandedForm::ReceiveCommand(uint16_t SubID, int32_t MinMax, float Value) {
    switch (SubID) {
        case lisaPanRange: LISAGroupJoystick->SetPanLimit(MinMax, Value); break;
        case lisaDistanceRange: LISAGroupJoystick->SetDistanceLimit(MinMax, Value); break;
        case lisaSubLevelRange: LISAGroupJoystick->SetSubLevelLimit(MinMax, Value); break;
        case lisaWidthRange: SetWidthSlider(MinMax); break;
        case lisaElevationRange: SetElevationSlider(MinMax); break;
        default: break;
    }
}

} // namespace zx
