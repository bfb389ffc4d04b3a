#pragma once
// A true call from the presets form into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// The channel forms the presets form works beside.
class tPresetsFormCalls {
public:
    virtual ~tPresetsFormCalls() = default;
    // A recall is about to change the channel: the screen's EQ form, when it shows the channel,
    // arms its processing undo (Folded: the member on top of a multi-channel).
    virtual void ArmProcessingUndo(int32_t /*Screen*/, tChannel& /*Channel*/, bool /*Folded*/) {
        NoteUnregisteredCall("PresetsForm.ArmProcessingUndo");
    }
};
inline tPresetsFormCalls& PresetsFormCalls() { return tUpward<tPresetsFormCalls>::Get(); }

} // namespace zx
