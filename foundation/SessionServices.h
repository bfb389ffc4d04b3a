#pragma once
// What the console tree uses of the session lifecycle, the structure editor, the surfaces
// and the console settings: the recovery numbering, the structure editor's choices, the
// surface bank settings, and the hooks into the higher subsystems that the tree calls.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zx {

class tGroup;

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

// Variant state n (2, 3 or 4) of the chosen console model; false for other n.
bool ConsoleVariantFlag(int32_t n);

// Calls from the tree into higher subsystems (module definitions, presets, control room,
// forms). The converter registers none of them; an unregistered hook does nothing and
// says so in the log once.
struct tConsoleHooks {
    // Shared module response tables in mode 1 or 2.
    std::function<void(uint8_t Mode)> SetupModuleResponseTables;
    // The talkback-trim module definition from aux, group-output and matrix-output numbers.
    std::function<void(const std::vector<uint16_t>& AuxIDs, const std::vector<uint16_t>& GroupIDs,
                       const std::vector<uint16_t>& MatrixIDs)>
        BuildTBTrimModule;
    // The group-send module definition from the group-output channel IDs.
    std::function<void(const std::vector<uint16_t>& GroupIDs)> BuildGroupSendModule;
    // Factory effect presets for the FX group; OnCreation: only while the preset list is empty.
    std::function<void(tGroup& Group, bool OnCreation)> CreateFactoryFXPresets;
    // Merges the factory insert-rack presets for the insert-rack group.
    std::function<void(tGroup& Group)> UpdateFactoryRackPresets;
    // The console's automation tally changed: record and play values 0, 1 or 3 (3 flashes).
    std::function<void(uint8_t Record, uint8_t Play)> ControlRoomAutoTally;
    // Closes the open overview form / strip forms of a bank.
    std::function<void(int32_t BankIndex)> CloseBankOverviewForm;
    std::function<void(int32_t BankIndex)> CloseBankStripForms;
    // Client area of the bank overview form; false when that form does not exist.
    std::function<bool(int32_t& Width, int32_t& Height)> BankOverviewArea;
};

tConsoleHooks& ConsoleHooks();
// All hooks unregistered and the logged-once marks cleared (used by tests).
void ResetConsoleHooks();
// Logs once per name that an unregistered hook was called.
void NoteUnregisteredHook(const std::string& Name);

} // namespace zx
