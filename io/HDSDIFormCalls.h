#pragma once
// What the audio I/O and HD-SDI commands ask of the HD-SDI card panel. Unregistered there is
// no panel: each call does nothing and logs once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

enum tHDSDIChange : uint8_t { hcCommand, hcVideoDetails, hcReport };

class tHDSDIFormCalls {
public:
    virtual ~tHDSDIFormCalls() = default;
    virtual void CloseHDSDIForm() { NoteUnregisteredCall("HDSDIForm.CloseHDSDIForm"); }
    // A changed record of the rack and slot: the panel showing it re-reads it, at once for a
    // command and for the video details, at its next poll for the card's other reports.
    virtual void HDSDIRecordChanged(int32_t nRack, int32_t Slot, tHDSDIChange What) {
        (void)nRack;
        (void)Slot;
        (void)What;
        NoteUnregisteredCall("HDSDIForm.HDSDIRecordChanged");
    }
    // The rack's control state changed: an open panel of that rack re-reads its values.
    virtual void HDSDIRackChanged(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("HDSDIForm.HDSDIRackChanged");
    }
};

inline tHDSDIFormCalls& HDSDIFormCalls() { return tUpward<tHDSDIFormCalls>::Get(); }

} // namespace zx
