/*
 * Moves three settings blocks between a session file and the running state: the Live restriction
 * bits, the gang scope words and the console options record. Each loader reads a fixed-size block
 * into a zeroed byte array, adapts it where the file's version or console type calls for that, and
 * only then replaces the state. Each storer writes the current layout in full.
 * RegisterSettingsSectionOwners ties each load and store pair to its object ID, which is how
 * session filing reaches them.
 */
#include "settings/ConsoleSettings.h"

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOServices.h"
#include "foundation/LiveSecurity.h"
#include "foundation/PXLists.h"
#include "session/Filing.h"
#include "session/MainUnit_Convert.h"

namespace zx {

namespace {

constexpr uint16_t GangScopeOrderVersion = 900;
constexpr uint16_t BrightnessKeptVersion = 1211;
constexpr uint16_t SyncSourceLimit = 2304;
constexpr uint16_t OptocoreSyncSource = 14;
// The brightness levels of the options record that another family's file does not set.
constexpr size_t ResetBrightnessBytes[] = {8, 9, 13, 14, 18};
constexpr size_t ZurozuByte = 20;

} // namespace

tConsoleSettingsState& ConsoleSettingsState() { return Session().Part<tConsoleSettingsState>(); }

void LoadLiveSecuritySection(tPXStream& S) {
    std::array<uint8_t, LiveSecurityBlockSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    LiveSecurityState().Sections = tPXStream::FromLE<uint32_t>(b.data());
}

void StoreLiveSecuritySection(tPXStream& S) {
    std::array<uint8_t, LiveSecurityBlockSize> b{};
    tPXStream::ToLE(LiveSecurityState().Sections, b.data());
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

void LoadGangScopeSection(tPXStream& S) {
    std::array<uint8_t, GangScopeBlockSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    std::array<uint16_t, 24> words{};
    for (size_t i = 0; i < words.size(); ++i) words[i] = tPXStream::FromLE<uint16_t>(b.data() + 2 * i);
    // The word of type 5 sits in words[4]; if UpgradeChannelType(5) gives 7, it lands in moved[6].
    // A result outside 1..24 drops the word, and a place that no old type maps to stays 0.
    if (S.Context.FileVersion < GangScopeOrderVersion) {
        // A second array is needed because moving in place could overwrite a word not yet read.
        std::array<uint16_t, 24> moved{};
        for (uint8_t t = 1; t <= 24; ++t) {
            const uint8_t to = UpgradeChannelType(t);
            if (to >= 1 && to <= 24) moved[to - 1u] = words[t - 1u];
        }
        words = moved;
    }
    ConsoleSettingsState().GangScope = words;
}

void StoreGangScopeSection(tPXStream& S) {
    std::array<uint8_t, GangScopeBlockSize> b{};
    const auto& words = ConsoleSettingsState().GangScope;
    for (size_t i = 0; i < words.size(); ++i) tPXStream::ToLE(words[i], b.data() + 2 * i);
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

bool ValidSyncSource(uint16_t Code) {
    if (Code >= SyncSourceLimit) return false;
    return Code != OptocoreSyncSource || IOServices().OptocoreLoop;
}

void LoadConsoleSettingsSection(tPXStream& S) {
    const uint16_t V = S.Context.FileVersion;
    tConsoleOptionsRec::tBytes b{};
    // An older block is one byte shorter, so b[20] is still 0 after the read and gets its value
    // below.
    const size_t size = V < ConsoleSettings21Version ? tConsoleOptionsRec::Size - 1 : tConsoleOptionsRec::Size;
    S.ReadLen(b.data(), static_cast<uint16_t>(size));

    const bool familyDiffers = HasVantleProcessing(S.Context.FileConsoleType) != HasVantleProcessing(Session().ConsoleType);
    if (familyDiffers || V < BrightnessKeptVersion)
        for (size_t i : ResetBrightnessBytes) b[i] = 255;
    if (V < ConsoleSettings21Version) b[ZurozuByte] = 1;

    tConsoleOptionsRec options = tConsoleOptionsRec::FromBytes(b);
    // Remapping comes before the validity checks, since those judge a code by what the running
    // console can use: a 14 that remains without an Optocore loop ends as 0.
    if (familyDiffers)
        RemapSyncSources(options.PrimarySyncSource, options.BackupSyncSource, HasVantleProcessing(Session().ConsoleType));
    if (!ValidSyncSource(options.PrimarySyncSource)) options.PrimarySyncSource = 0;
    if (!ValidSyncSource(options.BackupSyncSource)) options.BackupSyncSource = 0;
    ConsoleMapGlobals().ConsoleOptions = options;
}

void StoreConsoleSettingsSection(tPXStream& S) {
    const tConsoleOptionsRec::tBytes b = ConsoleMapGlobals().ConsoleOptions.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

void RegisterSettingsSectionOwners() {
    RegisterSectionOwner(LiveSecurityObjectID, {&LoadLiveSecuritySection, &StoreLiveSecuritySection, nullptr});
    RegisterSectionOwner(GangScopeObjectID, {&LoadGangScopeSection, &StoreGangScopeSection, nullptr});
    RegisterSectionOwner(ConsoleSettingsObjectID, {&LoadConsoleSettingsSection, &StoreConsoleSettingsSection, nullptr});
}

} // namespace zx
