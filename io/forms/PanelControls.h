#pragma once
// What the I/O panels share: their controls made at their designed places, the address a bound
// control carries, and the change path of the solo, talkback and mic mixer panels.
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Controller.h"
#include "ui/FormControls.h"

namespace zx {

// A control of the panel at its designed place, bound by its message header.
template <class T>
T* MakeControl(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
               int32_t Width, int32_t Height, uint32_t MessageHeader) {
    T* c = MakeControl<T>(Form, Name, Caption, Left, Top, Width, Height);
    c->MessageHeader = MessageHeader;
    return c;
}

// Control address: top byte the channel type (0 the form's channel), then channel or band,
// module and parameter.
constexpr uint32_t Address(uint8_t Type, uint8_t ChannelOrBand, uint8_t Module, uint8_t Parameter) {
    return uint32_t{Type} << 24 | uint32_t{ChannelOrBand} << 16 | uint32_t{Module} << 8 | Parameter;
}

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
