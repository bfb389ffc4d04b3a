#pragma once
// What the console tree uses of the session lifecycle, the structure editor, the surfaces
// and the console settings: the recovery numbering, the structure editor's choices, the
// surface bank settings.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/NVRManager.h"

namespace zx {


// Elements of the new-session structure's clear set.
inline constexpr uint8_t csClearAudioIO = 27;
inline constexpr uint8_t csRebuildBanks = 131;

// Surfaces (bank layouts 1..N) and their bank state.
inline constexpr int32_t MaxSurfaces = 8;
inline constexpr size_t SurfaceLayerBlockSize = 384;

// Program-wide values of the structure editor (the surface bank settings are the session
// state's).
struct tSessionServices {
    // The new-session structure's clear set (0..255).
    std::bitset<256> StructureClearSet;
    // The structure editor's bank rebuild direction: vertical (true) or horizontal.
    bool RebuildBanksVertical = true;
};

tSessionServices& SessionServices();
// Back to the start-up values (used by tests).
void ResetSessionServices();

// A loaded session's console is being built: the parts that show the session's lists (the
// snapshot store's displays) take the new lists up.
tListenerList<>& SessionLoaded();

// Variant state n (2, 3 or 4) of the chosen console model; false for other n.
bool ConsoleVariantFlag(int32_t n);

} // namespace zx
