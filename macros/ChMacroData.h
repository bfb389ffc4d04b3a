#pragma once
// Channel macros: command lists recalled on a channel from its four macro slots, the
// session's channel macro list (section 254) and the index of the channels carrying each.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "macros/MacroData.h"

namespace zx {

class tChannel;
class tController;

inline constexpr uint16_t ChMacrosListObjectID = 254;

// One command of a channel macro (26 bytes when made; a text value makes it longer).
class tChMacroCommandRec : public tChannelCommandBlock {
public:
    static constexpr uint16_t HeaderSize = 20;
    static constexpr uint16_t MinSize = 26;

    explicit tChMacroCommandRec(uint16_t aSize = MinSize) : tChannelCommandBlock(MinSize, aSize) {}
    static std::unique_ptr<tChMacroCommandRec> Read(tPXStream& S);
    // A record received as bytes: null when its size is below the header or beyond the bytes.
    static std::unique_ptr<tChMacroCommandRec> FromReceived(std::span<const uint8_t> Bytes);

    int32_t Index() const { return I32(15); }
    void SetIndex(int32_t v) { SetI32(15, v); }
    uint8_t DataType() const { return U8(19); }
    void SetDataType(uint8_t v) { SetU8(19, v); }
    int32_t IntValue() const { return I32(20); }
    void SetIntValue(int32_t v) { SetI32(20, v); }
    float FloatValue() const { return F32(20); }
    void SetFloatValue(float v) { SetF32(20, v); }
    std::string StringValue() const { return TextAt(20); }
    // Sets the text (DataType 4); a text of L characters, L from 6 on, makes the record L + 21.
    void SetStringValue(const std::string& v);

private:
    explicit tChMacroCommandRec(std::vector<uint8_t> Block) : tChannelCommandBlock(std::move(Block)) {}
};

// A console command row's group is its command's macro group, found by its ID and sub-ID:
// files and peers of old wrote a position of the command list there, which could read as a
// channel type. Controller rows (group and channel type of one family) stay as they are.
void ResolveChMacroCommandGroup(tChMacroCommandRec& Command);

class tChMacroCommandList : public tPXList<tChMacroCommandRec> {
public:
    explicit tChMacroCommandList(int aCapacity = 4, const std::string& aDescription = "Channel Macro CommandList")
        : tPXList(aCapacity, aDescription) {}
    static std::unique_ptr<tChMacroCommandList> Load(tPXStream& S);

    tChMacroCommandRec* CreateItem(int32_t AfterIndex, const tChMacroCommandRec* CommandRec);
    std::unique_ptr<tChMacroCommandRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChMacroCommandRec& Item) const override;
    int32_t GetHashTotal() const;
    // Runs the command at Index: a controller command (groups 1..24) on WhichChannel (channel
    // 0) or on its own channel range, any other as a console command. Nothing while the engine
    // link waits for a reply.
    void Recall(tChannel* WhichChannel, int32_t Index) const;
};

// One channel macro; the first three fields (38 bytes) are stored.
struct tChMacroRec : tListItem {
    static constexpr size_t StoredSize = 38;
    uint16_t ID = 0;
    tShortString<31> Name;
    TColor LEDColour = 0;
    std::unique_ptr<tChMacroCommandList> CommandList;

    std::array<uint8_t, StoredSize> ToBytes() const;
    void FromBytes(const uint8_t* b);
};
using pChMacroRec = tChMacroRec*;

class tChMacrosList : public tPXList<tChMacroRec> {
public:
    tChMacrosList();
    // Reads section 254 after its object ID, then puts the macros into the channel slots.
    static std::unique_ptr<tChMacrosList> Load(tPXStream& S);
    ~tChMacrosList() override;

    std::unique_ptr<tChMacroRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChMacroRec& Item) const override;

    // A new macro after AfterIndex, named after macro Index when Duplicate.
    pChMacroRec CreateItem(int32_t AfterIndex, int32_t Index, bool Duplicate);
    pChMacroRec DuplicateItem(int32_t Index);
    void DeleteChMacro(int32_t Index);
    // Null outside the list.
    pChMacroRec ChMacro(int32_t Index) const;
    // Stored slot positions become macros; a position outside the list an empty slot.
    void AddToChannels();
    int32_t GetHashTotal() const;
    // Runs the macro's commands in order on the channel it was fired from.
    void RecallChMacro(tChannel* WhichChannel, pChMacroRec aChMacro);
};

// The channel macros' bridge commands: one controller's value, or every controller of the
// channel ID (type x 256 + number) the bridge holds an enabled command for.
void SendChMacroControllerToBridge(tController& Controller);
void SendChannelToBridge(uint16_t ChannelID);

// The channels whose slots carry one channel macro, sorted.
struct tChMacroChannels {
    int32_t NumChannels = 0;
    std::vector<uint16_t> ChMacroChannelsArray;
};

struct tChMacroData : tSessionPart {
    tChMacroData();
    ~tChMacroData() override;
    std::unique_ptr<tChMacrosList> ChMacrosList;
    // Keys refer to macros of the list (not owned).
    std::unique_ptr<std::map<const tChMacroRec*, tChMacroChannels>> ChMacroChannelsIndex;
};

tChMacroData& ChMacroData();
tChMacrosList& ChMacrosList();
void ReplaceChMacrosList(std::unique_ptr<tChMacrosList> List);

void CreateChMacroChannelsIndex();
void RebuildChMacroChannelsIndex();
void EnsureChMacroChannelsEntry(const tChMacroRec* aMacro);
void RemoveChMacroChannelsEntry(const tChMacroRec* aMacro);
// SubID 214 assigns, 217 clears a slot of the channel; called before the slot changes.
void UpdateChMacroChannels(int32_t SubID, const tChannel& aChannel, const tChMacroRec* aMacro);
void SortChannelMacroChannelList(tChMacroChannels& Entry);
// Whether a slot holds no macro (nil or the all-ones value).
bool ChMacroSlotEmpty(const tItemRef& Slot);

// Section 254.
void LoadChMacrosSection(tPXStream& S);
void StoreChMacrosSection(tPXStream& S);

} // namespace zx
