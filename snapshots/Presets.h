#pragma once
// Channel presets: named copies of the processing settings of a channel (or of a run of
// channels, a multi-channel, a gang, or the sends of every input to one aux) that can be
// recalled onto a compatible channel within a recall scope.
//
//   tPreset        one preset: its channel snapshots (which own their module snapshots)
//   tPresetsList   the console's presets; stored in every session and alone in preset
//                  libraries
//
// The running list hangs off the session state (PresetsList()). A read makes a new list
// (tPresetsList::Load) and the caller puts it in place only when the read succeeded.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"
#include "snapshots/SnapshotData.h"

namespace zx {

class tChannel;

inline constexpr uint16_t PresetsObjectID = 219;
inline constexpr uint16_t PresetObjectID = 215;

// Lock flags.
inline constexpr uint8_t plUnlocked = 0;
inline constexpr uint8_t plLocked = 1;
inline constexpr uint8_t plProtected = 2;   // factory presets: never unlocked, renamed or deleted

// The effect resources of the factory effects presets.
inline constexpr uint16_t FirstFactoryFXResource = 20001;
inline constexpr uint16_t LastFactoryFXResource = 20122;
bool FactoryFXResource(int32_t Resource);

// Bits of the recall scope that are no module types: the input route and the gain and trim
// controls of the input module.
inline constexpr uint8_t psInputRoute = 128;
inline constexpr uint8_t psInputGain = 17;

// RecallFlags bit: multi-leg aux and group outputs take a preset as if they were mono.
inline constexpr uint16_t rfOutputsAsMono = 8192;
// RecallFlags bit: the screen recalling has its option on with the console's option-all.
inline constexpr uint16_t rfOptionAll = 16384;

class tPreset : public tPXList<tChannelSnapshot>, public tListItem {
public:
    // An empty preset (used by the reader and the copies).
    explicit tPreset(int aCapacity = 0, const std::string& aDescription = "Preset");
    // A preset of the channel (tPreset.Create): nChannels channels from it (0: its gang).
    static std::unique_ptr<tPreset> Create(tChannel& aChannel, uint16_t nChannels, bool ForceMono);
    // The sends of module type ModuleID, band BandID of every input and group (tPreset.CreateMix).
    static std::unique_ptr<tPreset> CreateMix(uint8_t ModuleID, uint8_t BandID);
    // Reads a preset (its object ID already checked).
    static std::unique_ptr<tPreset> Load(tPXStream& S);
    ~tPreset() override;

    tShortString<31> Name;
    tShortString<31> GroupName;
    tShortString<255> Notes;
    double TimeStored = 0;      // days since 30/12/1899
    uint8_t LockFlag = plUnlocked;
    uint16_t FXResource = 0;
    // Channels the preset is recalled onto; 0: the channels it was taken from (gangs).
    uint16_t ChannelCount = 0;
    bool MixPreset = false;

    static constexpr uint16_t RecordSize = 14;

    // The main channel type of the first channel snapshot; without one 14 (effects) when
    // FXResource is set, else 0.
    uint8_t GetChannelType() const;
    bool ApplicableChannelType(uint8_t aTypeID, bool MixPresets) const;
    // Same snapshot count, same time (or protected), same names and notes byte for byte.
    bool SameAs(const tPreset& aPreset) const;

    void UpdateFrom(tChannel& aChannel, uint16_t nChannels, bool ForceMono);
    void Recall(tChannel& aChannel, bool UseScope, bool RecallName, bool RecallFaderParameter4, uint16_t RecallFlags);

    void Store(tPXStream& S) const override;
    std::unique_ptr<tChannelSnapshot> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChannelSnapshot& Item) const override;
    std::string ClassName() const override { return "tPreset"; }

private:
    void AddChannelSnapshots(tChannel& aChannel, bool WithMultiMembers);
    void RecallOne(const tChannelSnapshot& CS, tChannel& aChannel, tChannel& Target,
                   const tSnapshotControllerScope& C, const std::bitset<256>& S, bool RecallName,
                   uint16_t RecallFlags) const;
    void RecallWithLegs(int r, tChannel& aChannel, tChannel& ch, const tSnapshotControllerScope& C,
                        const std::bitset<256>& S, bool RecallName, uint16_t RecallFlags) const;
};

class tPresetsList : public tPXList<tPreset>, public tSessionPart {
public:
    tPresetsList();
    // Reads the list (its section's object ID already checked) into a new list.
    static std::unique_ptr<tPresetsList> Load(tPXStream& S);

    // Creates a preset of the channel, appends it and (unless Mix) makes it the channel's.
    tPreset* CreatePreset(tChannel& aChannel, const std::string& aGroupName, bool ForceMono, bool Mix);
    // Null outside 0 .. Count - 1.
    tPreset* Preset(int32_t anIndex) const;
    // A copy of every preset, taken through the stored form.
    std::unique_ptr<tPresetsList> Copy() const;

    std::unique_ptr<tPreset> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tPreset& Item) const override;
    std::string ClassName() const override { return "tPresetsList"; }
};

// The presets of the running session (an empty list is made on first use).
tPresetsList& PresetsList();
// Null when the session has made none.
tPresetsList* FindPresetsList();
// Puts Fresh in place (a new empty list when null) and returns the old one. The channels and
// snapshots of the running session that refer to a preset of the old list no longer do.
std::unique_ptr<tPresetsList> ReplacePresetsList(std::unique_ptr<tPresetsList> Fresh);
// Appends to Target the presets of Loaded that it does not hold: factory presets
// (protected), factory effects presets and presets SameAs one of Target's are left out.
void MergePresets(tPresetsList& Target, tPresetsList& Loaded);
// Removes the presets whose effect resource is that of a factory effects preset.
void RemoveFactoryFXPresets(tPresetsList& List);

// Clears every reference of the running session's channels and snapshots to the preset.
void ForgetPreset(const tPreset* aPreset);

// The resolution of stored preset indexes (the channel records, the channel snapshots)
// against the running session's presets.
tListServices& PresetListServices();

// Program-wide preset settings.
struct tPresetsGlobals {
    // Module types (0..127) and the two input-module bits a recall takes.
    std::bitset<256> PresetRecallScope;
    // A session's presets replace the console's instead of being merged into them.
    bool LoadClearsPresets = false;
};
tPresetsGlobals& PresetsGlobals();

// Counters of a library's presets: inputs; auxes, groups and matrix outputs; type 17; type
// 15; effects or empty.
struct tPresetCounts {
    uint16_t Inputs = 0, Outputs = 0, GraphicEQs = 0, MatrixInputs = 0, Effects = 0;
};
void CountPreset(const tPreset& aPreset, tPresetCounts& Counts);

// The input-module parameters a default or recall with the scope may touch.
std::bitset<256> InputModuleParameterSet(const std::bitset<256>& Scope);
// The "Default Preset" of one channel: its modules in Scope (the input module by the scope's
// input bits, an insert-rack module always) back to their defaults, and its preset reference
// cleared; an aux or group output's buss legs as well.
void DefaultChannelPreset(tChannel& aChannel, const std::bitset<256>& Scope);

} // namespace zx
