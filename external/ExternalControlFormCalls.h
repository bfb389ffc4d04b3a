#pragma once
// A true call from the external control commands into their windows: the external control
// panel and the channel forms that show external control. Every method's own body is what
// happens while nothing is registered (see foundation/Upward.h): the converter has no panel.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tExternalControlFormCalls {
public:
    virtual ~tExternalControlFormCalls() = default;

    virtual bool ExternalControlPanelOpen() {
        NoteUnregisteredCall("ExternalForms.ExternalControlPanelOpen");
        return false;
    }
    virtual bool ExternalControlPanelOnTop() {
        NoteUnregisteredCall("ExternalForms.ExternalControlPanelOnTop");
        return false;
    }
    // Made over the bridge's connection list when it is not open.
    virtual void OpenExternalControlPanel() { NoteUnregisteredCall("ExternalForms.OpenExternalControlPanel"); }
    virtual void CloseExternalControlPanel() { NoteUnregisteredCall("ExternalForms.CloseExternalControlPanel"); }
    virtual void BringExternalControlPanelToFront() {
        NoteUnregisteredCall("ExternalForms.BringExternalControlPanelToFront");
    }
    virtual void RefreshExternalControlPanel() { NoteUnregisteredCall("ExternalForms.RefreshExternalControlPanel"); }
    // The open channel-output forms of every screen closed; with AlsoChannelForms the further
    // channel forms too.
    virtual void CloseChannelOutputForms(bool /*AlsoChannelForms*/) {
        NoteUnregisteredCall("ExternalForms.CloseChannelOutputForms");
    }
    // On every screen the first strip (of up to 12) that shows the input channel redraws the
    // Spacemap field (the command's sub-ID).
    virtual void RedrawSpacemapField(uint16_t /*ChannelID*/, uint16_t /*Field*/) {
        NoteUnregisteredCall("ExternalForms.RedrawSpacemapField");
    }
    // A soft command came from another console: the soft strips open on soft channel Channel
    // (ChannelType 13), or every external channel panel and the open external OSC list (types 1
    // and 6), show it.
    virtual void RefreshSoftCommandViews(uint8_t /*ChannelType*/, uint8_t /*Channel*/) {
        NoteUnregisteredCall("ExternalForms.RefreshSoftCommandViews");
    }
};
inline tExternalControlFormCalls& ExternalControlFormCalls() { return tUpward<tExternalControlFormCalls>::Get(); }

} // namespace zx
