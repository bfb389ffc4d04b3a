#pragma once
// The channel forms' calls into the external control subsystem, which sits above them.
// Unregistered, no channel uses a number, nothing fires, and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class TComponent;
class TControl;
class TStripExternalFrame;
class tModule;

class tExternalFrameCalls {
public:
    virtual ~tExternalFrameCalls() = default;
    // A console channel already uses the external (object) number.
    virtual bool CheckForExtChannelInList(uint16_t /*Number*/) {
        NoteUnregisteredCall("ExternalFrames.CheckForExtChannelInList");
        return false;
    }
    // A strip's fader (33) or mute (34) moved on the channel of an external or soft channel
    // module: the fader-start rules of that module (its channel's fader and mute macros).
    virtual void CheckFaderStarts(tModule& /*Module*/, uint8_t /*ParameterID*/, int32_t /*OldPos*/,
                                  int32_t /*NewPos*/, int32_t /*Lower*/, int32_t /*Upper*/) {
        NoteUnregisteredCall("ExternalFrames.CheckFaderStarts");
    }
    // The AFM object frame of an input strip, owned by Owner; null while unregistered.
    virtual TStripExternalFrame* MakeAFMExternalFrame(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExternalFrames.MakeAFMExternalFrame");
        return nullptr;
    }
    // The L-ISA object frame of an input strip, owned by Owner; null while unregistered.
    virtual TStripExternalFrame* MakeLISAExternalFrame(TComponent* /*Owner*/) {
        NoteUnregisteredCall("ExternalFrames.MakeLISAExternalFrame");
        return nullptr;
    }
    // The soft command editor of Screen closes, unless it is Except.
    virtual void CloseSoftCommandForm(int32_t /*Screen*/, const TControl* /*Except*/) {
        NoteUnregisteredCall("ExternalFrames.CloseSoftCommandForm");
    }
};
inline tExternalFrameCalls& ExternalFrameCalls() { return tUpward<tExternalFrameCalls>::Get(); }

} // namespace zx
