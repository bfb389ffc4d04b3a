#include "effects/CargoRackPresets.h"

#include <cstring>

#include "effects/CargoRackAllocator.h"
#include "effects/EffectPresets.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/UpwardCalls.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

constexpr uint16_t cmdRecallCargoRackPreset = 438;
constexpr uint16_t cmdCargoRackType = 445;
constexpr size_t RecordHeadSize = 44;
constexpr size_t EntrySize = 8;

template <class T> T ReadLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

tCargoRackPresetsArray ParseCargoRackPresetRecords(std::span<const uint8_t> Block) {
    tCargoRackPresetsArray records;
    size_t at = 0;
    while (true) {
        if (Block.size() - at < RecordHeadSize)
            throw EInOutError(FormatText("Damaged insert-rack presets: record cut short at %zu", at));
        tCargoRackPresetRec r;
        r.Name.FromBytes(&Block[at]);
        r.TimeStored = ReadLE<double>(&Block[at + 32]);
        r.ControllerCount = ReadLE<int32_t>(&Block[at + 40]);
        at += RecordHeadSize;
        if (r.ControllerCount == 0) break;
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

void LoadCargoRackPresetRecords(tCargoRackPresetsArray& Records) {
    // The program carries no resource of factory records: the records stay as they are.
    (void)Records;
}

int32_t FindCargoRackPresetRecord(const tCargoRackPresetsArray& Records, const std::string& Name) {
    for (size_t i = 0; i < Records.size(); ++i)
        if (Records[i].Name.view() == Name) return static_cast<int32_t>(i);
    return -1;
}

void MergeCargoRackFactoryPresets(tGroup& /*Group*/) {
    tCargoRackPresetsArray records;
    LoadCargoRackPresetRecords(records);
    // Without records the presets list stays as it is.
    if (records.empty()) return;
}

void RecallCargoRackPresetCommand(uint16_t SubID, int32_t Index, bool Local, int32_t Value) {
    tFXPresetList* list = FXPresetList();
    if (!list || Index < 0 || Index >= list->Count()) return;
    tChannel* ch = Console() ? Console()->FindChannelID(static_cast<uint16_t>(Value)) : nullptr;
    if (!ch) return;
    const bool stereo = ch->DataRec.GangMember != 0;
    const tItemRef remembered = ch->DataRec.Preset;
    const int32_t type = list->RackType(Index);
    if (type >= 0 && type != ch->CargoRackType()) {
        if (CargoRackAllocator().ObtainEngineChannels(ch, stereo, type) < 0) {
            const std::string name = CargoRackTypeNameOf(type);
            FormCalls().ShowWarning(0, name + " not available\r\nUnable to recall CargoRack processing\r\nMaximum " +
                                           name + "s in use");
            ch->DataRec.Preset = remembered;
            return;
        }
        const int32_t code = type + (stereo ? 128 : 0);
        CommandList().Execute(cmdCargoRackType, 2, ch->ChannelNumber(), code, false);
        if (stereo) CommandList().Execute(cmdCargoRackType, 2, ch->ChannelNumber() ^ 1, code, false);
    }
    list->RecallPreset(Index, *ch);
    if ((Value & 1) == 0 && ch->DataRec.GangMember != 0)
        if (tChannel* odd = Console()->FindChannelID(static_cast<uint16_t>(Value + 1))) list->RecallPreset(Index, *odd);
    SetSessionModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(cmdRecallCargoRackPreset, SubID, Index, Value);
}

void RegisterCargoRackPresetCommand() {
    tCommandList& commands = CommandList();
    if (commands.Find(cmdRecallCargoRackPreset, 212)) return;
    commands.CreateItem(cmdRecallCargoRackPreset, 212, "Recall CargoRack Preset", 0,
                        [](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool Local) {
                            RecallCargoRackPresetCommand(Sub, Index, Local, Value);
                        },
                        0, 0);
}

} // namespace zx
