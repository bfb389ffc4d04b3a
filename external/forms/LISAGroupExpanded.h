#pragma once
// The expanded view of an L-ISA group: its pan, distance and sub-level ranges on the group
// joystick, its width range on two bars and its elevation range on two sliders, as the
// processor reports them.
#include <cstdint>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tLISAGroupJoystick;
class tVSlider32;
class tWidthSlider;

class TLISAGroupExpandedForm : public TTouchForm {
public:
    explicit TLISAGroupExpandedForm(TComponent* AOwner);

    tLISAGroupJoystick* LISAGroupJoystick = nullptr;
    tWidthSlider* MinWidthSlider = nullptr;
    tWidthSlider* MaxWidthSlider = nullptr;
    tVSlider32* MinElevationSlider = nullptr;
    tVSlider32* MaxElevationSlider = nullptr;
    int32_t GroupIndex = -1;

    // Shows group Group (0..31): its ranges from the group store.
    void SetLISAGroup(int32_t Group);
    // The width or elevation bar of the minimum (0) or maximum (1) from the store; both at
    // nothing while the range is empty (minimum 1, maximum 0).
    void SetWidthSlider(int32_t MinMax);
    void SetElevationSlider(int32_t MinMax);
    // A range from the processor (SubIDs 30-38).
    void ReceiveCommand(uint16_t SubID, int32_t MinMax, float Value);
    void Loaded() override;

private:
    tSubscription fRanges;
};

} // namespace zx
