/*
 * Merges factory rack presets from a binary block into the session's preset list, and recalls
 * presets onto rack channels. A merge parses the block into records, gives each one to the
 * protected rack preset of the same name, and appends the records left over; a preset with another
 * controller layout is first rebuilt from a temporary channel. A recall checks that an engine
 * channel exists for the preset's rack type, switches the type by command where it differs, and
 * only then recalls the values.
 */
#include "effects/CargoRackPresets.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "effects/CargoRackAllocator.h"
#include "effects/EffectPresets.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "snapshots/Presets.h"

namespace zx {

namespace {

constexpr uint16_t cmdRecallCargoRackPreset = 438;
constexpr uint16_t cmdCargoRackType = 445;
// The head is 32 bytes of name, an 8-byte time at 32 and a 4-byte count at 40. An entry is four
// single bytes followed by a 4-byte float.
constexpr size_t RecordHeadSize = 44;
constexpr size_t EntrySize = 8;

// Copying avoids unaligned access: the second record's time can lie at 44 + 8n + 32, which is not
// a multiple of 8. The bytes are taken in the host's order, so the host has to be little-endian.
template <class T> T ReadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The block is made on first use, so it is there whatever the order in which static objects are
// initialised.
std::vector<uint8_t>& ResourceBlock() {
    static std::vector<uint8_t> block;
    return block;
}
const bool ResourceResetRegistered = RegisterUnitReset("CargoRackPresetResource", [] { ResourceBlock().clear(); });

constexpr uint16_t ScratchRackChannelID = ctCargoRack * 256;
constexpr uint8_t ctlRackType = 128;

// The temporary rack channel of one merge, made on first use: every new factory preset of the
// merge is taken from it. It is no channel of the session: the engine channel it took is
// given back to whoever held it before.
class tMergeSource {
public:
    explicit tMergeSource(tGroup& Group) : FGroup(Group) {}
    ~tMergeSource() {
        if (!FChannel) return;
        // The channel goes first, because its destruction may still change the allocator. Putting
        // the saved state back before that would let the destruction disturb it.
        FChannel.reset();
        CargoRackAllocator() = FAllocator;
    }
    tChannel& Channel() {
        if (!FChannel) {
            // The copy is taken before the channel is made, since its construction may claim an
            // engine channel. The whole allocator is restored later, so assignments made by
            // session channels during the merge would be lost.
            FAllocator = CargoRackAllocator();
            FChannel = std::make_unique<tChannel>(&FGroup, 1, 0, ScratchRackChannelID);
        }
        return *FChannel;
    }

private:
    tGroup& FGroup;
    std::unique_ptr<tChannel> FChannel;
    tCargoRackAllocator FAllocator;
};

// A new factory preset of the rack module's defaults at Index (the preset there is freed), or
// appended when Index is beyond the list.
tPreset& ReplaceCargoRackPreset(int32_t Index, tMergeSource& Source) {
    std::unique_ptr<tPreset> p = tPreset::Create(Source.Channel(), 1, true);
    p->LockFlag = plProtected;
    // The object stays where it is when its ownership moves to the list, so this reference remains
    // valid for the caller.
    tPreset& made = *p;
    tPresetsList& list = PresetsList();
    tPreset* old = list.Preset(Index);
    if (!old) {
        list.Add(std::move(p));
        return made;
    }
    // The insertion pushes the old preset one place up and freeing it closes the gap. The count
    // and the places of the other presets stay the same, which the merge loop relies on while it
    // walks by index.
    list.Insert(Index, std::move(p));
    ForgetPreset(old);
    list.FreeItem(old);
    return made;
}

} // namespace

tCargoRackPresetsArray ParseCargoRackPresetRecords(std::span<const uint8_t> Block) {
    tCargoRackPresetsArray records;
    size_t at = 0;
    while (true) {
        // The offset never passes the end of the block, so the unsigned subtraction can't wrap.
        // The closing record needs a full head too, which means an empty block is refused as well.
        if (Block.size() - at < RecordHeadSize)
            throw EInOutError(FormatText("Damaged insert-rack presets: record cut short at %zu", at));
        tCargoRackPresetRec r;
        r.Name.FromBytes(&Block[at]);
        r.TimeStored = ReadLE<double>(&Block[at + 32]);
        r.ControllerCount = ReadLE<int32_t>(&Block[at + 40]);
        at += RecordHeadSize;
        if (r.ControllerCount == 0) break;
        // Dividing the remaining bytes avoids an overflow in count times size. With 20 bytes left
        // there is room for 2 entries, so a count of 3 is refused.
        if (r.ControllerCount < 0 || static_cast<size_t>(r.ControllerCount) > (Block.size() - at) / EntrySize)
            throw EInOutError(FormatText("Damaged insert-rack presets: %d controllers at %zu", r.ControllerCount, at));
        for (int32_t i = 0; i < r.ControllerCount; ++i, at += EntrySize)
            r.ControllerData.push_back(
                {Block[at], Block[at + 1], Block[at + 2], Block[at + 3], ReadLE<float>(&Block[at + 4])});
        if (records.size() == records.capacity()) records.reserve(records.size() + 12);
        records.push_back(std::move(r));
    }
    records.shrink_to_fit();
    return records;
}

void SetCargoRackPresetResource(std::vector<uint8_t> Block) { ResourceBlock() = std::move(Block); }

void LoadCargoRackPresetRecords(tCargoRackPresetsArray& Records) {
    // The program carries no block of factory records: the records stay as they are.
    if (ResourceBlock().empty()) return;
    // A parse that throws does so before the assignment, so Records keeps its former contents.
    Records = ParseCargoRackPresetRecords(ResourceBlock());
}

int32_t FindCargoRackPresetRecord(const tCargoRackPresetsArray& Records, const std::string& Name) {
    for (size_t i = 0; i < Records.size(); ++i)
        if (Records[i].Name.view() == Name) return static_cast<int32_t>(i);
    return -1;
}

bool ApplyCargoRackPresetRecord(tPreset& Preset, const tCargoRackPresetRec& Record) {
    // Name and time are written before the layout is checked, so a preset that gets false has
    // already been changed. The merge then replaces it and applies the record again.
    Preset.Name = Record.Name.str();
    Preset.TimeStored = Record.TimeStored;
    tModuleSnapshot* m = Preset.Count() > 0 && Preset.First()->Count() > 0 ? Preset.First()->Items(0) : nullptr;
    if (!m || m->nControls() != Record.ControllerCount ||
        Record.ControllerData.size() != static_cast<size_t>(Record.ControllerCount))
        return false;
    bool result = true;
    for (size_t i = 0; i < Record.ControllerData.size(); ++i) {
        const tControllerSnapshotEntry& r = Record.ControllerData[i];
        tControllerSnapshot& e = m->Data[i];
        // A mismatch skips only this entry. The loop goes on, so later entries that match still
        // take their values.
        if (r.BandID != e.BandID || r.ParameterID != e.ParameterID) {
            result = false;
            continue;
        }
        e.Value = r.Value;
        if (e.ParameterID == ctlRackType && std::lround(e.Value) == 0) Preset.GroupName = CargoRackTypeNameOf(0);
    }
    return result;
}

void MergeCargoRackFactoryPresets(tGroup& Group) {
    tCargoRackPresetsArray records;
    try {
        LoadCargoRackPresetRecords(records);
    } catch (const std::exception& e) {
        // A damaged block of the program's own changes no preset.
        WriteLogLine(std::string("Insert-rack factory presets not merged: ") + e.what());
        return;
    }
    // Without records the presets list stays as it is.
    if (records.empty()) return;
    tMergeSource source(Group);
    tPresetsList& list = PresetsList();
    // Replacing a preset keeps the count, and appending starts only after this loop, so the count
    // taken here holds throughout.
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        tPreset* p = list.Preset(i);
        if (!p || p->GetChannelType() != ctCargoRack || p->LockFlag != plProtected) continue;
        const int32_t k = FindCargoRackPresetRecord(records, p->Name.str());
        if (k < 0) continue;
        tCargoRackPresetRec& r = records[static_cast<size_t>(k)];
        if (!ApplyCargoRackPresetRecord(*p, r)) ApplyCargoRackPresetRecord(ReplaceCargoRackPreset(i, source), r);
        // Taken: the record ends empty.
        r = tCargoRackPresetRec{};
    }
    // Parsed records always have at least one controller, so a count of 0 marks those already
    // taken. The list's count is an index just beyond its end, which makes the replacement an
    // append.
    for (const tCargoRackPresetRec& r : records)
        if (r.ControllerCount != 0) ApplyCargoRackPresetRecord(ReplaceCargoRackPreset(list.Count(), source), r);
}

void RecallCargoRackPresetCommand(uint16_t SubID, int32_t Index, bool Local, int32_t Value) {
    tFXPresetList* list = FXPresetList();
    if (!list || Index < 0 || Index >= list->Count()) return;
    tChannel* ch = Console() ? Console()->FindChannelID(static_cast<uint16_t>(Value)) : nullptr;
    if (!ch) return;
    const bool stereo = ch->DataRec.GangMember != 0;
    // Kept so that a refused recall leaves the channel with the preset it had.
    const tItemRef remembered = ch->DataRec.Preset;
    const int32_t type = list->RackType(Index);
    // A negative type from the list asks for no change, and a rack already of the right type is
    // not rebuilt.
    if (type >= 0 && type != ch->CargoRackType()) {
        if (CargoRackAllocator().ObtainEngineChannels(ch, stereo, type) < 0) {
            const std::string name = CargoRackTypeNameOf(type);
            FormCalls().ShowWarning(0, name + " not available\r\nUnable to recall CargoRack processing\r\nMaximum " +
                                           name + "s in use");
            ch->DataRec.Preset = remembered;
            return;
        }
        // The type command takes type and stereo in one number: type 1 on a paired channel gives
        // 129. Both halves get the same code, and the XOR finds the partner from either side, 4
        // from 5 or 5 from 4.
        const int32_t code = type + (stereo ? 128 : 0);
        CommandList().Execute(cmdCargoRackType, 2, ch->ChannelNumber(), code, false);
        if (stereo) CommandList().Execute(cmdCargoRackType, 2, ch->ChannelNumber() ^ 1, code, false);
    }
    list->RecallPreset(Index, *ch);
    // An even ID takes its odd partner along at ID + 1, whereas an odd ID recalls that channel
    // alone. The pairing is read again because the type commands may have undone and remade it.
    if ((Value & 1) == 0 && ch->DataRec.GangMember != 0)
        if (tChannel* odd = Console()->FindChannelID(static_cast<uint16_t>(Value + 1))) list->RecallPreset(Index, *odd);
    SetSessionModified(true);
    // Only the side where the recall began sends it on, so a received command is not echoed.
    if (Local) LinkCalls().NetBroadcastCommand(cmdRecallCargoRackPreset, SubID, Index, Value);
}

void RegisterCargoRackPresetCommand() {
    tCommandList& commands = CommandList();
    // A repeated call finds the command and adds no second one.
    if (commands.Find(cmdRecallCargoRackPreset, 212)) return;
    commands.CreateItem(cmdRecallCargoRackPreset, 212, "Recall CargoRack Preset", 0,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Local) {
                            RecallCargoRackPresetCommand(Sub, Index, Local, Value);
                        },
                        0, 0);
}

} // namespace zx
