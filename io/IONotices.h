#pragma once
// The I/O subsystem's notices about the running session's data (the control room's monitor
// sources, speaker sets and toggles, the up-mix presets and group matrices, the solo mix
// matrix, the oscillator settings of the console record): one session part, so a replaced
// session drops their subscribers with it. Receivers that stay across loads subscribe through
// SubscribeSession (foundation/SessionListeners.h).
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

class tAudioSource;

struct tIONotices : tSessionPart {
    tListenerList<int32_t> MonitorTogglesChanged{"Monitor toggles changed"};
    tListenerList<uint16_t> MonitorSourcesChanged{"Monitor sources changed"};
    tListenerList<uint16_t, int32_t> SpeakerSetsChanged{"Speaker sets changed"};
    tListenerList<int32_t> UpMixPresetsChanged{"Up-mix presets"};
    tListenerList<uint16_t, const tAudioSource*> GroupMatricesChanged{"Group matrices changed"};
    tListenerList<uint8_t> SoloMixMatrixChanged{"Solo mix matrix"};
    tListenerList<> OscillatorSettingsChanged{"Oscillator.SettingsChanged"};
};

// The running session's.
tIONotices& IONotices();

} // namespace zx
