#include "effects/EffectPresets.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "effects/FXPrograms.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/UpwardCalls.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

tFXPresetList*& Registered() {
    static tFXPresetList* list = nullptr;
    return list;
}
const bool PresetListResetRegistered = RegisterUnitReset("FXPresetList", [] { Registered() = nullptr; });

tFXPresetList* List() {
    if (!Registered()) NoteUnregisteredCall("effect presets list");
    return Registered();
}

constexpr uint16_t ScratchFXChannelID = ctFX * 256;
constexpr uint16_t cmdRecallFXPreset = 439;
constexpr uint16_t cmdDeleteFX = 440;

// The digits at the end and one blank before them come off; 0 when there are none.
int32_t TakeTrailingNumber(std::string& Text) {
    size_t i = Text.size();
    while (i > 0 && Text[i - 1] >= '0' && Text[i - 1] <= '9') --i;
    if (i == Text.size()) return 0;
    // Beyond the integers a number counts as the largest one.
    const std::string digits = Text.substr(i, std::min<size_t>(Text.size() - i, 9));
    const int32_t n = std::stoi(digits);
    Text.resize(i);
    if (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return n;
}

} // namespace

tFXPresetList* RegisterFXPresetList(tFXPresetList* aList) { return std::exchange(Registered(), aList); }

tFXPresetList* FXPresetList() { return List(); }

std::string FXPresetGroupName(uint16_t ProgramID) {
    const uint16_t id = ProgramID;
    if (id >= 20151 && id <= 20157) return "Hall Reverbs";
    if (id >= 20158 && id <= 20162) return "Room Reverbs";
    if (id >= 20163 && id <= 20167) return "Plate Reverbs";
    if (id >= 20171 && id <= 20175) return "Non-Lin Reverbs";
    if (id == 20229) return "Specials";
    if (id >= 20234 && id <= 20239) return "Pitch Shifters";
    if (id >= 20246 && id <= 20249) return "Choruses";
    if (id >= 20253 && id <= 20255) return "Delays";
    return {};
}

void CreateFactoryFXPresets(tGroup& FXGroup, bool OnCreation) {
    tFXPresetList* list = List();
    if (!list || (OnCreation && list->Count() > 0)) return;
    // A channel of the group that the group never lists: each program's module is made on it
    // in turn and the preset taken from it.
    tChannel scratch(&FXGroup, 1, 0, ScratchFXChannelID);
    for (const tFXProgramRec& program : FXProgramTable()) {
        tControlID id;
        id.Module = mtFX;
        id.Band = static_cast<uint8_t>(program.ID - FXProgramBase);
        id.Channel = 0;
        id.ChannelType = ctFX;
        if (std::unique_ptr<tModule> m = CreateModule(scratch, id)) {
            // The preset holds the program in its "fx resource" value.
            if (tController* resource = m->FindController(0, 128))
                resource->SetOutputValueBase(true, true, static_cast<float>(program.ID));
            scratch.Add(std::move(m));
        }
        scratch.DataRec.Title = program.Name.str();
        tFXPresetFields f;
        f.Name = program.Name.str();
        f.GroupName = FXPresetGroupName(program.ID);
        f.FXResource = program.ID;
        f.LockFlag = 2;
        f.TimeStored = 0;
        int32_t at = -1;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (list->FXResource(i) == program.ID && list->LockFlag(i) == 2) {
                at = i;
                break;
            }
        list->PutPreset(at, scratch, f);
        scratch.Clear();
    }
}

std::string NextFXPresetName(const std::string& Title) {
    std::string base = Title.substr(0, 31);
    int32_t n = TakeTrailingNumber(base);
    if (tFXPresetList* list = List())
        for (int32_t i = 0; i < list->Count(); ++i) {
            if (list->FXResource(i) == 0) continue;
            std::string name = list->Name(i);
            if (name.compare(0, base.size(), base) != 0) continue;
            n = std::max(n, TakeTrailingNumber(name));
        }
    return (base + " " + std::to_string(n + 1)).substr(0, 31);
}

void RecallFXPresetCommand(int32_t PresetIndex, int32_t Data, bool Send) {
    tFXPresetList* list = List();
    if (!list || PresetIndex < 0 || PresetIndex >= list->Count()) return;
    const uint16_t channelID = static_cast<uint16_t>(Data & 0xFFFF);
    const uint8_t stereo = static_cast<uint8_t>(static_cast<uint32_t>(Data) >> 16);
    const bool changed = RecallFXChannel(channelID, list->FXResource(PresetIndex), stereo);
    tChannel* ch = Console() ? Console()->FindChannelID(channelID) : nullptr;
    if (!ch) return;
    list->RecallFXPreset(PresetIndex, *ch);
    if (changed) EffectCalls().ClearEffectsDisplay();
    if (Send) LinkCalls().NetBroadcastCommand(cmdRecallFXPreset, 200, PresetIndex, Data);
}

void DeleteFXCommand(int32_t Data, bool Send) {
    FreeFXChannel(static_cast<uint16_t>(Data & 0xFFFF), false);
    EffectCalls().ClearEffectsDisplay();
    if (Send) LinkCalls().NetBroadcastCommand(cmdDeleteFX, 0, 0, Data);
}

void RegisterFXPresetCommands() {
    tCommandList& commands = CommandList();
    if (!commands.Find(cmdRecallFXPreset, 200))
        commands.CreateItem(cmdRecallFXPreset, 200, "Recall FX Preset", 0,
                            [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Send) {
                                RecallFXPresetCommand(Index, Value, Send);
                            },
                            0, 0);
    if (!commands.Find(cmdDeleteFX, 0))
        commands.CreateItem(cmdDeleteFX, 0, "Delete FX", 0,
                            [](tCommandList*, uint16_t, int32_t, int32_t Value, bool Send) { DeleteFXCommand(Value, Send); },
                            0, 0);
}

} // namespace zx
