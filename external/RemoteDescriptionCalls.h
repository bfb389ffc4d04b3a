#pragma once
// What the remote descriptions ask of the subsystems above the external models: the surface
// windows' state (the aux sends or an unfolded multi shown on a surface's faders, the strips
// now on it, its active strip), the touch-surface switch and the system status items.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// A surface's faders showing the sends of one channel to the auxes.
struct tRemoteAuxSendsView {
    bool Shown = false;
    // The aux bank (0-based, 12 auxes a bank) on the first bank key, and the selected bank key.
    int32_t FirstAuxBank = 0;
    int32_t SelectedBank = 1;
    // The channel whose sends are shown (may be none).
    const tChannel* SendsChannel = nullptr;
};

inline constexpr int32_t RemoteStatusRows = 18;

class tRemoteDescriptionCalls {
public:
    virtual ~tRemoteDescriptionCalls() = default;

    virtual tRemoteAuxSendsView AuxSendsView(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteDescriptions.AuxSendsView");
        return {};
    }
    // An unfolded multi-channel is shown on the surface's faders.
    virtual bool UnfoldShown(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteDescriptions.UnfoldShown");
        return false;
    }
    // The channel on strip 1..12 of the surface now; null for none.
    virtual tChannel* SurfaceStripChannel(int32_t /*Surface*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("RemoteDescriptions.SurfaceStripChannel");
        return nullptr;
    }
    // The surface's assigned strip, 0-based; -1 for none.
    virtual int32_t ActiveStrip(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteDescriptions.ActiveStrip");
        return -1;
    }
    // The flag of "Disable All Touch Surfaces".
    virtual bool TouchSurfacesDisabled() {
        NoteUnregisteredCall("RemoteDescriptions.TouchSurfacesDisabled");
        return false;
    }
    // The status items of the status panel's rows, in order (0: an empty row).
    virtual std::array<uint8_t, RemoteStatusRows> StatusItems() {
        NoteUnregisteredCall("RemoteDescriptions.StatusItems");
        return {};
    }
    // The level of a status item of console 0 (this one) or of network list entry Console - 1.
    virtual uint8_t StatusValue(int32_t /*Item*/, int32_t /*Console*/) {
        NoteUnregisteredCall("RemoteDescriptions.StatusValue");
        return 0;
    }
};

inline tRemoteDescriptionCalls& RemoteDescriptionCalls() { return tUpward<tRemoteDescriptionCalls>::Get(); }

} // namespace zx
