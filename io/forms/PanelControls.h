#pragma once
// The change path the solo, talkback and mic mixer panels share for their bound controls.
#include "channel_forms/forms/Channel.h"
#include "foundation/Controller.h"

namespace zx {

// A change of a bound control: nothing without a controller; the display echo only clears
// its mark; a flashing controller is set to 0 with 1 as its next value; otherwise it takes the
// control's value as a surface input (with the option-all state); then the form's automatic
// assignments run. Returns the controller that was set, or null.
inline tController* PanelControllerChange(TChannelForm& Form, const tIndicator32& Control) {
    tController* k = Control.TagController;
    if (!k) return nullptr;
    if (k->Changes & chDisplayEcho) {
        k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
        return nullptr;
    }
    const bool option = ControllerSettings().OptionAll;
    if (k->FlashLevel != 0) {
        k->NextValue = 1;
        k->SetFromSurface(option, 0);
    } else {
        k->SetFromSurface(option, Control.CurveValue());
    }
    Form.CheckAutoAssignFunctions(*k);
    return k;
}

} // namespace zx
