#pragma once
// The session structure being edited: a private copy of the console record, what the
// restructure clears and routes afresh, the resource rules that bound every count, and the
// ordered channel lists the new console is built from. Headless; the structure editor and
// the restructure drive it on the main thread.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/SessionServices.h"

namespace zx {

// Channel IDs in new-console order with their widths (one character per channel, its
// code the width). An entry's ID that exists in the running console carries its settings.
struct tChannelOrder {
    std::vector<uint16_t> IDs;
    std::string StereoModes;

    int32_t Count() const { return static_cast<int32_t>(IDs.size()); }
    uint8_t Width(int32_t i) const { return static_cast<uint8_t>(StereoModes[size_t(i)]); }
    void Clear() {
        IDs.clear();
        StereoModes.clear();
    }
};

// Bits of the clear and auto-route sets (with csClearAudioIO and csRebuildBanks).
inline constexpr size_t csInputs = 1;
inline constexpr size_t csAuxes = 5;
inline constexpr size_t csGroups = 6;
inline constexpr size_t csSources = 8;
inline constexpr size_t csComms = 9;
inline constexpr size_t csControlGroups = 10;
inline constexpr size_t csEffects = 14;
inline constexpr size_t csMatrixInputs = 15;
inline constexpr size_t csMatrixOutputs = 16;
inline constexpr size_t csGraphicEQs = 17;
inline constexpr size_t csNodal = 20;
inline constexpr size_t csCargoRack = 24;
inline constexpr size_t csSnapshots = 127;
inline constexpr size_t csMacros = 129;
inline constexpr size_t csAutomation = 130;
inline constexpr size_t csPresets = 132;
inline constexpr size_t csChannelSets = 133;
inline constexpr size_t csWaves = 134;
inline constexpr size_t csEncoders = 135;
inline constexpr size_t csChannelMacros = 136;
inline constexpr size_t csFourier = 137;
inline constexpr size_t csMixPasses = 242;

// Flags of BuildChannelOrders and AddDeleteChannels.
inline constexpr uint8_t coInputs = 0x02;
inline constexpr uint8_t coAuxes = 0x20;
inline constexpr uint8_t coGroups = 0x40;

inline constexpr const char* CannotDeleteMasterGroupText = "Session Structure\r\nCannot Delete Master Group";
inline constexpr const char* StereoGroupRequiredText =
    "Session Structure\r\nCannot delete - at least one stereo or surround group is required";

// What the resource rules allow, as the count controls show it. Arrays are by width
// (index width - 1); widths 5 and 7 are never offered and stay 0.
struct tStructureLimits {
    int32_t ProcessingLimit = 0;
    int32_t BussLimit = 0;
    int32_t SpareProcessing = 0;
    int32_t SpareBusses = 0;
    int32_t InputsMin = 32;
    int32_t InputsMax = 0;
    std::array<int32_t, 8> AuxesMax{};
    std::array<int32_t, 8> GroupsMax{};
    int32_t StereoGroupsMin = 0;
    int32_t MatrixOutputsMax = 0;
    int32_t ControlGroupsMax = 36;
    // The stereo group count was raised to 1: the channel order editor must close.
    bool StereoGroupForced = false;
};

// The counts the editor sets.
enum class tStructureCount : uint8_t { Inputs, Auxes, Groups, MatrixInputs, MatrixOutputs, ControlGroups };

class tSessionStructure {
public:
    tConsoleRec NewConsoleRec;
    tConsoleOptionsRec NewConsoleOptionsRec;
    // The clear set is program-wide: the new console reads it while it is built.
    std::bitset<256>& ClearSettings = SessionServices().StructureClearSet;
    std::bitset<256> AutoRouting;
    uint8_t AuxSendPrePost = 0;    // 0..5
    uint8_t DirectSendPrePost = 0; // 0..2
    std::bitset<256> RevertClearSettings, RevertAutoRouting;
    uint8_t RevertAuxSendPrePost = 0;
    uint8_t RevertDirectSendPrePost = 0;

    // The title field: the session title when the editor opens or reverts, empty after
    // DEFAULT ALL; the new session's title (255 characters at most).
    std::string Title;

    tChannelOrder Inputs, Auxes, Groups, Multis;
    int32_t InputStereoCount = 0;

    bool DefaultOptions = false; // the DEFAULT ALL switch as last set
    // The "ZX Rack_Default" audio I/O choice: the restructure moves to the newer I/O hardware.
    bool DefaultRackChoice = false;
    bool ChangingRanges = false;
    // Fixed when the editor opens.
    int32_t MatrixInputsMax = 0;

    // Fills the edited copy from the running console: sets empty, the input list from the
    // running console, the aux and group lists empty until first needed.
    void Open();

    // The limits of every count for NewConsoleRec on the session's console type; an input
    // count above its maximum is cut to it.
    tStructureLimits RecalcAudioResources();
    // 48 kHz (bus mode 1) or one of the 96 kHz bus modes 4, 8, 5; counts the mode cannot
    // hold fall back.
    void SetSampleRate(uint8_t BusMode);
    // A count typed or turned in: read as an integer and held within what the resource
    // rules allow (text that is not a number leaves the count as it was); the lists that
    // exist follow at once and the banks are rebuilt. Returns the count stored.
    int32_t ChangeCount(tStructureCount Kind, uint8_t Width, const std::string& Text);

    // Back to the running structure and the sets as they were when the editor opened.
    void Revert();
    // DEFAULT ALL: on, the default structure with everything cleared; off, as Revert. The
    // bus mode stays either way and the rate follows it.
    void SetDefaultAll(bool On);

    void GetInputStereoModes();
    void CheckInputStereoModes();
    void BuildChannelOrders(uint8_t Flags);
    void ClearChannelOrders();
    void AddChannels(uint8_t acType, tChannelOrder& List, uint8_t Width, int32_t Count);
    void DeleteChannels(uint8_t acType, tChannelOrder& List, uint8_t Width, int32_t Count);
    void AddDeleteChannels(uint8_t Flags);
    void ChangeMasterGroupMode(uint8_t ToMode);
    // Seeds the buss allocation of the next console build from the running console: every
    // running buss stays taken, and a kept aux or group keeps its first buss (so its buss
    // legs keep their IDs) unless the list makes it wider.
    void SetInitialBussIDs();
    // Stops every copied-audio connection of the racks' outputs.
    void ClearCopiedAudio();
    // Some rack output carries copied audio, or a rack copies its inputs to another.
    bool CopiedAudioInUse() const;

    // The channel order editor's edits on the list of inputs, auxes or groups (channel type
    // 1, 5 or 6). Rows are 1-based; a row past the end means the end. Each keeps the counts
    // in line with the list, switches "rebuild banks" on and returns false, changing
    // nothing, when refused: an unknown type or width, a count at its limit, an ID not in
    // the list, or a group the structure needs (GroupDeleteRefusal).
    bool InsertChannel(uint8_t acType, uint8_t Width, int32_t Row);
    bool MoveChannel(uint8_t acType, uint16_t ID, int32_t Row);
    bool DeleteChannel(uint8_t acType, uint16_t ID);
    // Why the group may not go: the running master group, or the last stereo or surround
    // group. Empty when it may.
    std::string GroupDeleteRefusal(uint16_t ID) const;
    // The list of inputs, auxes or groups; null for any other type.
    tChannelOrder* OrderList(uint8_t acType);
    // The list is there to edit: aux and group lists are made when first needed; false for
    // inputs numbered from scratch.
    bool PrepareOrderList(uint8_t acType);

    // Whether NewConsoleRec keeps within every upper limit of the resource rules, a count
    // the running console already has counting as within (the record is left as it was).
    bool WithinLimits();
    // 4 + the buss legs of every aux and group.
    int32_t BussesUsed() const;
    // Width 2 entries count twice.
    int32_t InputsUsed() const { return NewConsoleRec.nInputs[0] + InputStereoCount; }

private:
    void RecountInputStereo();
    int32_t MasterIndex() const;
    // The record count an entry of the type and width counts in; null for others.
    uint16_t* OrderCount(uint8_t acType, uint8_t Width);
};

} // namespace zx
