#pragma once
// The console settings kept with the session: the live security block (the set the console
// lock reads, LiveSecurityState), the gang scope block and the console options record, with
// their load-time rules.
#include <array>
#include <cstdint>

#include "foundation/SessionState.h"

namespace zx {

class tPXStream;

inline constexpr uint8_t LiveSecurityObjectID = 226;
inline constexpr uint8_t GangScopeObjectID = 208;
inline constexpr uint8_t ConsoleSettingsObjectID = 227;
inline constexpr size_t LiveSecurityBlockSize = 4;
inline constexpr size_t GangScopeBlockSize = 48;
// Sessions before this version hold a 20-byte console settings block.
inline constexpr uint16_t ConsoleSettings21Version = 2219;

// The blocks of one session.
struct tConsoleSettingsState : tSessionPart {
    // Per channel type 1..24 (index type - 1) its gang scope word.
    std::array<uint16_t, 24> GangScope{};
};
tConsoleSettingsState& ConsoleSettingsState();

void LoadLiveSecuritySection(tPXStream& S);
void StoreLiveSecuritySection(tPXStream& S);
// Below version 900 the words move to the upgraded channel types' places.
void LoadGangScopeSection(tPXStream& S);
void StoreGangScopeSection(tPXStream& S);
// Reads the console options record into the session being loaded, then: the sync sources
// follow the running console's family, invalid sync sources become 0, the brightness bytes
// become 255 when the family differs or the file is older than 1211, the last byte is set in
// files older than 2219.
void LoadConsoleSettingsSection(tPXStream& S);
void StoreConsoleSettingsSection(tPXStream& S);
// A sync-source code the console can use: below 2304; 14 only with an Optocore loop.
bool ValidSyncSource(uint16_t Code);

void RegisterSettingsSectionOwners();

} // namespace zx
