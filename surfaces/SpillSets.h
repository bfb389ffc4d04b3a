#pragma once
// Channel sets for spilling: the names and colours of the 32 sets (the session's spill sets
// block), the membership operations that need no surface, and the surface bank settings
// block of the session.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Globals_Names.h"
#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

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

// The commands: 1910/200 renames a set, 1910/220 spills or clears a set, 1720/0 opens and
// closes the spill sets form.
inline constexpr uint16_t ChannelSetCommandSection = 1910;
inline constexpr uint16_t RenameSetSubID = 200;
inline constexpr uint16_t SpillSetSubID = 220;
inline constexpr uint16_t SpillSetsPanelCommandSection = 1720;
inline constexpr uint16_t SpillSetsMacroGroup = 202;
// The control-group spill, cleared before a set is spilled.
inline constexpr uint16_t SpillControlGroupCommandSection = 1920;

// 1910/200: names set Index (0-based, within the sets in use) with the text's first 15
// characters and announces it on ChannelSetsChanged; nothing for another index. ToNetwork
// passes the new name to the networked consoles.
void RenameSetCommand(int32_t Index, const std::string& Text, bool ToNetwork = false);
// 1910/220: Index is the set from 1 (0: none); Value 1 spills it, 0 clears the set spill, -1
// toggles. The spill itself is the surfaces' (tSurfaceCalls); SetSpillChanged hears the set
// spilled afterwards (-1: none).
void SpillSetCommand(int32_t Index, int32_t Value, bool ToNetwork);
tListenerList<>& ChannelSetsChanged();
tListenerList<int32_t>& SetSpillChanged();
// 1910/200 and 1910/220; the panel's 1720/0 belongs to the spill sets form.
void RegisterSpillSetCommands();
// Names the 32 sets "Set 1" .. "Set 32" (colours kept) and announces it on ChannelSetsChanged.
void BuildControllerSetNames();
// Copies the channel's set membership into its two channel-set controllers (band 0 bits
// 0..23, band 1 bits 24..31, as raw bit patterns).
void SendChannelSetsToControllers(tChannel& Channel);
bool HasChannelSetControllers(tChannel& Channel);
// Puts every member of the Index-th control group into the set (0-based; 32 and up: none).
void AddControlGroupToSet(int32_t Set, int32_t Index);

void LoadSpillSetsSection(tPXStream& S);
void StoreSpillSetsSection(tPXStream& S);
void LoadSurfaceBankSettingsSection(tPXStream& S);
void StoreSurfaceBankSettingsSection(tPXStream& S);
void RegisterSurfaceSectionOwners();

} // namespace zx
