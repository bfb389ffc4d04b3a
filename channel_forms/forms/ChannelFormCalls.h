#pragma once
// The channel forms' calls into the remote-control interface, the external master control and
// the automation editor, which sit above them.
// Unregistered, they do nothing and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tController;

class tChannelFormCalls {
public:
    virtual ~tChannelFormCalls() = default;
    // A strip on screen Screen changed Controller: the remote clients hear it while the
    // remote-control hub runs.
    virtual void NotifyRemoteEQChange(tController& /*Controller*/, int32_t /*Screen*/) {
        NoteUnregisteredCall("ChannelForms.NotifyRemoteEQChange");
    }
    // A strip's fader was touched: the open automation editor adds the channel.
    virtual void AddTouchedChannel(uint16_t /*ChannelID*/) { NoteUnregisteredCall("ChannelForms.AddTouchedChannel"); }
    // A strip's fader was touched: the external master control, when it exists, reports it.
    virtual void ExternalFaderTouched(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("ChannelForms.ExternalFaderTouched");
    }
    // A strip of the channel sent a change: the external master control, when it exists,
    // reports the master channel's mute.
    virtual void ExternalMuteTouched(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("ChannelForms.ExternalMuteTouched");
    }
    // The remote-control interface, when present, gets the console's over indications again.
    virtual void SendRemoteConsoleOvers() { NoteUnregisteredCall("ChannelForms.SendRemoteConsoleOvers"); }
};
inline tChannelFormCalls& ChannelFormCalls() { return tUpward<tChannelFormCalls>::Get(); }

} // namespace zx
