#pragma once
// A group: every channel of one channel type, with the type's snapshot scopes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleList.h"
#include "platform/ShortString.h"

namespace zx {

struct tChannelBankRec;

// Object IDs of the console section's items.
inline constexpr uint16_t GroupObjectID = 202;
inline constexpr uint16_t ChannelObjectID = 203;
inline constexpr uint16_t NodalProcessorsObjectID = 209;

// A set of 0..255: bit n of byte n div 8.
using tByteSet256 = std::array<uint8_t, 32>;

class tGroup : public tConsoleListOf<tChannel> {
public:
    // Count channels of type TypeID; IDs and StereoModes (one character per channel, its
    // code the stereo mode) may be empty.
    tGroup(tConsoleList* aParent, const std::string& StereoModes, const std::vector<uint16_t>& IDs,
           int32_t aCount, uint8_t TypeID);
    // Reads a group behind its object ID.
    explicit tGroup(tPXStream& S);
    ~tGroup() override;

    uint8_t ID = 0;                 // the channel type of every channel of the group
    tShortString<31> Name;
    uint32_t GlobalModuleRecallScope = 0;
    uint32_t GlobalModuleUpdateScope = 0;
    tByteSet256 GlobalControllerRecallScope{};
    tByteSet256 GlobalControllerUpdateScope{};
    uint8_t OverviewOptions = 0;
    uint8_t DelayUnits = 0;         // 0 "mS", 1 "ft", 2 "M", 3 "bpm", 4 "fps"
    uint8_t RepeatsPerBar = 4;
    int32_t AutoChannel = -1;

    // The stored record (before the channel list).
    static constexpr uint16_t RecordSize = 108;
    static constexpr uint16_t OldRecordSize = 92;

    void Store(tPXStream& S) const override;
    std::unique_ptr<tChannel> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChannel& Item) const override;

    // Index of the first channel with the ID, -1 when none.
    int32_t FindChannelIndex(uint16_t ChannelID) const;
    void BuildGroupName();
    // Chooses the master group output (group outputs only).
    void SetMasterGroupID();
    void SetTalkbackInputRoute();
    // The locked rows of strip Strip (1..12) of a bank by the group's type.
    void SetBankDefaultRotaries(tChannelBankRec& BankRec, int32_t Strip) const;
    void SetStereoDynamicsLinks();
    void SwitchAutoMode(uint8_t NewMode);
    void AddFilterModules();
    void AddTamblorVantleModules();
    void SetCGAuxSends();
    void SetSoloSingle();

    std::string ClassName() const override { return "tGroup"; }

protected:
    // The record as stored (108 bytes).
    std::array<uint8_t, RecordSize> RecordBytes() const;
    void SetRecordBytes(const std::array<uint8_t, RecordSize>& b);
};

// The nodal processor channels (type 20), stored under their own object ID.
class tNodalProcessors : public tGroup {
public:
    explicit tNodalProcessors(tConsoleList* aParent);
    explicit tNodalProcessors(tPXStream& S);
    ~tNodalProcessors() override;
    std::string ClassName() const override { return "tNodalProcessors"; }
};

// Default module recall scope of a channel type at creation (types 28..126 excluded).
uint32_t DefaultModuleScope(uint8_t ChannelType);

} // namespace zx
