#pragma once
// What the console tree uses of the session lifecycle, the structure editor, the surfaces
// and the console settings: the recovery numbering, the structure editor's choices, the
// surface bank settings.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace zx {


// The crash-recovery store as the tree sees it: the numbering of controllers.
struct tNVRManager {
    // Address the next controller added to the store gets.
    uint32_t NextNVRAddress = 0;
    // True while stored controller values are replayed after a restart.
    bool Recovery = false;

    // Controllers created afterwards are numbered from 0.
    void Start() { NextNVRAddress = 0; }
};
// The running session's recovery store.
tNVRManager& NVRManager();

// Elements of the new-session structure's clear set.
inline constexpr uint8_t csClearAudioIO = 27;
inline constexpr uint8_t csRebuildBanks = 131;

// Surfaces (bank layouts 1..N) and their bank state.
inline constexpr int32_t MaxSurfaces = 8;
inline constexpr size_t SurfaceLayerBlockSize = 384;

// Program-wide values of the structure editor, the converter's main form and the surfaces.
struct tSessionServices {
    // The new-session structure's clear set (0..255).
    std::bitset<256> StructureClearSet;
    // The structure editor's bank rebuild direction: vertical (true) or horizontal.
    bool RebuildBanksVertical = true;
    // Cleared when a session load starts; read when a master group output is chosen.
    bool MasterToLocalOutput = false;
    // The variant states 2, 3 and 4 of the chosen console model.
    std::array<bool, 3> ConsoleVariantFlags{};

    // Surface bank settings: the number of surfaces (layouts in use), each surface's set
    // of free rows (bit r = row r), its six spill bank indexes and its current bank.
    uint8_t nSurfaces = 1;
    std::array<uint8_t, MaxSurfaces> FreeRows{};
    std::array<std::array<int16_t, 6>, MaxSurfaces> SpillBanks{};
    std::array<int16_t, MaxSurfaces> CurrentBank{};
    // The surface layer block of the fader banks.
    std::array<uint8_t, SurfaceLayerBlockSize> SurfaceLayerBlock{};
};

tSessionServices& SessionServices();
// Back to the start-up values (used by tests).
void ResetSessionServices();

// Variant state n (2, 3 or 4) of the chosen console model; false for other n.
bool ConsoleVariantFlag(int32_t n);

} // namespace zx
