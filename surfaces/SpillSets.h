#pragma once
// Channel sets for spilling: the names and colours of the 32 sets (the session's spill sets
// block), the membership operations that need no surface, and the surface bank settings
// block of the session.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/SessionState.h"
#include "foundation/Globals_Names.h"

namespace zx {

class tChannel;
class tPXStream;

inline constexpr uint8_t SpillSetsObjectID = 249;
inline constexpr uint8_t SurfaceBankSettingsObjectID = 228;
// The sets in use of the SpillSetCount records.
inline constexpr int32_t SpillSetsInUse = 24;

// The session's table: before a session is loaded every name is empty and every colour 0.
struct tChannelSetTable : tSessionPart {
    std::array<tSpillSetRec, SpillSetCount> Sets{};
    static constexpr size_t Size = tSpillSetRec::StoredSize * SpillSetCount;
    std::array<uint8_t, Size> ToBytes() const;
    void FromBytes(const std::array<uint8_t, Size>& b);
};
tChannelSetTable& ChannelSetTable();

// 1910/200: names set Index (0-based, within the sets in use) with the text's first 15
// characters; nothing for another index.
void RenameSetCommand(int32_t Index, const std::string& Text);
// Copies the channel's set membership into its two channel-set controllers (band 0 bits
// 0..23, band 1 bits 24..31, as raw bit patterns).
void SendChannelSetsToControllers(tChannel& Channel);
// Puts every member of the Index-th control group into the set (0-based; 32 and up: none).
void AddControlGroupToSet(int32_t Set, int32_t Index);

void LoadSpillSetsSection(tPXStream& S);
void StoreSpillSetsSection(tPXStream& S);
void LoadSurfaceBankSettingsSection(tPXStream& S);
void StoreSurfaceBankSettingsSection(tPXStream& S);
void RegisterSurfaceSectionOwners();

} // namespace zx
