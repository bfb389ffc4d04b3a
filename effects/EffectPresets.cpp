/*
 * Builds, names, recalls and deletes effect presets. The functions reach the presets through the
 * registered tFXPresetList, and tSessionPresets serves that interface from the session's preset
 * list. The factory builder makes each program's module on a scratch channel and hands the channel
 * to PutPreset, which takes the snapshot. A recall first gives the FX channel the preset's
 * program, then recalls the preset's values, then tells the listeners and, when asked to, the
 * network. With no list registered, building and recalling do nothing.
 */
#include "effects/EffectPresets.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <utility>

#include "effects/FXPrograms.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "modules/SnapshotEditorCalls.h"
#include "platform/UnitState.h"
#include "snapshots/Presets.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

tFXPresetList* List() {
    tFXPresetList* list = tUpward<tFXPresetList>::Current();
    if (!list) NoteUnregisteredCall("effect presets list");
    return list;
}

// A channel ID holds the channel type in its high byte and the number in its low byte, so this is
// number 0 of the FX type.
constexpr uint16_t ScratchFXChannelID = ctFX * 256;
constexpr uint16_t cmdRecallFXPreset = 439;
constexpr uint16_t cmdDeleteFX = 440;

// The digits at the end and one blank before them come off; 0 when there are none.
int32_t TakeTrailingNumber(std::string& Text) {
    // "Hall 12" returns 12 and leaves "Hall". Only one blank comes off, so a second one stays part
    // of the name.
    size_t i = Text.size();
    while (i > 0 && Text[i - 1] >= '0' && Text[i - 1] <= '9') --i;
    if (i == Text.size()) return 0;
    // Beyond the integers a number counts as the largest one.
    const std::string digits = Text.substr(i, std::min<size_t>(Text.size() - i, 9));
    // At most nine digits reach stoi, so the result is 999999999 at the highest, and the n + 1 in
    // NextFXPresetName cannot overflow.
    const int32_t n = std::stoi(digits);
    Text.resize(i);
    if (!Text.empty() && Text.back() == ' ') Text.pop_back();
    return n;
}

// The session's preset list.
class tSessionPresets : public tFXPresetList {
public:
    int32_t Count() override { return PresetsList().Count(); }
    uint16_t FXResource(int32_t Index) override {
        const tPreset* p = PresetsList().Preset(Index);
        return p ? p->FXResource : 0;
    }
    uint8_t LockFlag(int32_t Index) override {
        const tPreset* p = PresetsList().Preset(Index);
        return p ? p->LockFlag : 0;
    }
    std::string Name(int32_t Index) override {
        const tPreset* p = PresetsList().Preset(Index);
        return p ? p->Name.str() : std::string();
    }
    void PutPreset(int32_t Index, tChannel& Source, const tFXPresetFields& Fields) override {
        // The snapshot is taken before the list is touched, so the old preset stays in place until
        // its successor is complete.
        std::unique_ptr<tPreset> p = tPreset::Create(Source, 1, true);
        p->Name = Fields.Name;
        p->GroupName = Fields.GroupName;
        p->FXResource = Fields.FXResource;
        p->LockFlag = Fields.LockFlag;
        p->TimeStored = Fields.TimeStored;
        if (p->Count() > 0) {
            tChannelSnapshot& cs = *p->First();
            cs.ChannelTitle = Source.DataRec.Title.str();
            // The preset holds the program in its "fx resource" value.
            const tControlID resource = MakeControlID(ctFX, static_cast<uint8_t>(Source.DataRec.ID & 0xFF), 0, mtFX, 128);
            for (tModuleSnapshot* m : cs)
                if (m && m->TypeID == mtFX) m->SetControllerValue(resource, static_cast<float>(Fields.FXResource), false);
        }
        tPresetsList& list = PresetsList();
        // An Index without a preset, such as the -1 of CreateFactoryFXPresets, finds nothing here
        // and leads to the append.
        tPreset* old = list.Preset(Index);
        if (!old) {
            list.Add(std::move(p));
            return;
        }
        // The new preset takes the old one's place; nothing keeps referring to the old one.
        list.Insert(Index, std::move(p));
        // References are dropped before the preset is freed, otherwise they would dangle. FreeItem
        // goes by pointer because Index now belongs to the new preset.
        ForgetPreset(old);
        list.FreeItem(old);
    }
    bool RecallFXPreset(int32_t Index, tChannel& Channel) override {
        tPreset* p = PresetsList().Preset(Index);
        if (!p) return false;
        // The recall scope is shared state, so it is cleared and narrowed to the effect module
        // before Recall runs. RecallPreset leaves the scope as it finds it.
        std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        scope.reset();
        scope.set(mtFX);
        Recall(*p, Channel);
        return true;
    }
    int32_t RackType(int32_t Index) override {
        const tPreset* p = PresetsList().Preset(Index);
        if (!p || p->Count() == 0) return -1;
        const tChannelSnapshot& cs = *p->First();
        const int m = cs.FindModuleIndex(mtCargoRack);
        const tModuleSnapshot* ms = m >= 0 ? cs.Items(m) : nullptr;
        // The rack type is kept as a controller value of the rack module. A preset without a
        // snapshot, without that module or without that controller gives -1, which keeps "no rack"
        // apart from a type 0.
        const int32_t i = ms ? ms->FindControllerIndex(0, mtCargoRack, 128) : -1;
        if (i < 0) return -1;
        return RoundValue(ms->Data[static_cast<size_t>(i)].Value);
    }
    bool RecallPreset(int32_t Index, tChannel& Channel) override {
        tPreset* p = PresetsList().Preset(Index);
        if (!p) return false;
        Recall(*p, Channel);
        return true;
    }

private:
    // As the general preset recall does it; the preset becomes the channel's.
    static void Recall(tPreset& Preset, tChannel& Channel) {
        Preset.Recall(Channel, true, true, true, 0);
        // The reference is reset as a whole before Item is set, so nothing else in it survives
        // from the channel's former preset.
        Channel.DataRec.Preset = tItemRef{};
        Channel.DataRec.Preset.Item = &Preset;
    }
};

} // namespace

tFXPresetList& SessionFXPresetList() {
    // The object holds no data of its own and asks PresetsList() on each call, so one instance can
    // serve for the whole run.
    static tSessionPresets list;
    return list;
}

tFXPresetList* FXPresetList() { return List(); }

std::string FXPresetGroupName(uint16_t ProgramID) {
    // The ranges have gaps: 20160 is a room reverb, while 20168 falls between two groups and gets
    // an empty name.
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
    // On creation a list that already holds presets is left as it is. Otherwise the factory
    // presets are renewed in place.
    if (!list || (OnCreation && list->Count() > 0)) return;
    // A channel of the group that the group never lists: each program's module is made on it
    // in turn and the preset taken from it.
    tChannel scratch(&FXGroup, 1, 0, ScratchFXChannelID);
    for (const tFXProgramRec& program : FXProgramTable()) {
        tControlID id;
        id.Module = mtFX;
        // The band of an effect module's ID carries the program as its distance from
        // FXProgramBase; tFXModule adds the base again to get the program ID.
        id.Band = static_cast<uint8_t>(program.ID - FXProgramBase);
        id.Channel = 0;
        id.ChannelType = ctFX;
        // The module only lends its controllers' defaults: its program is never loaded, so
        // nothing reaches the engine. The preset gets the program in its "fx resource" value.
        if (std::unique_ptr<tModule> m = CreateModule(scratch, id)) scratch.Add(std::move(m));
        scratch.DataRec.Title = program.Name.str();
        tFXPresetFields f;
        f.Name = program.Name.str();
        f.GroupName = FXPresetGroupName(program.ID);
        f.FXResource = program.ID;
        f.LockFlag = 2;
        f.TimeStored = 0;
        // Both the program and lock flag 2 must match, so a user preset of the same program is not
        // replaced. With no match, at stays -1 and PutPreset appends.
        int32_t at = -1;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (list->FXResource(i) == program.ID && list->LockFlag(i) == 2) {
                at = i;
                break;
            }
        list->PutPreset(at, scratch, f);
        // The module must go before the next program's is added: an effect module claims an engine
        // channel when it is made and gives it back when it is destroyed.
        scratch.Clear();
    }
}

std::string NextFXPresetName(const std::string& Title) {
    std::string base = Title.substr(0, 31);
    // The search starts from the title's own number. Title "Hall 3" with presets "Hall 2" and
    // "Hall 7" gives base "Hall", a highest number of 7 and the result "Hall 8".
    int32_t n = TakeTrailingNumber(base);
    if (tFXPresetList* list = List())
        for (int32_t i = 0; i < list->Count(); ++i) {
            // A program of 0 marks a preset that is not an effect preset, so its number does not
            // count.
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
    // Data packs the channel ID into bits 0 to 15 and the stereo mode into bits 16 to 23:
    // 0x00020105 means channel 0x0105 in mode 2.
    const uint16_t channelID = static_cast<uint16_t>(Data & 0xFFFF);
    const uint8_t stereo = static_cast<uint8_t>(static_cast<uint32_t>(Data) >> 16);
    // The program has to be on the channel before the preset's values are recalled, and the
    // channel is looked up only afterwards. If it is not found, nothing is announced or broadcast.
    const bool effectChanged = RecallFXChannel(channelID, list->FXResource(PresetIndex), stereo);
    tChannel* ch = Console() ? Console()->FindChannelID(channelID) : nullptr;
    if (!ch) return;
    list->RecallFXPreset(PresetIndex, *ch);
    // The same effect again shows nothing new; another one changes the panels and the FX
    // commands the macro editor offers.
    if (effectChanged) {
        FXListeners().ChannelsChanged.Announce();
        FXListeners().EffectChanged.Announce();
    }
    // The snapshots being edited together all take the channel.
    if (SnapshotEditorCalls().SnapshotEditorOpen() && SnapshotEditorCalls().SnapshotEditorRangeEdit()) {
        // Waiting input is processed first, so the channel goes into the snapshots only after
        // that.
        ProcessInputQueue();
        SnapshotEditorCalls().AddChannelToSnapshots(*ch);
    }
    // Only the preset's index travels, not its contents, so the receivers look it up in their own
    // lists.
    if (Send) LinkCalls().NetBroadcastCommand(cmdRecallFXPreset, 200, PresetIndex, Data);
}

void DeleteFXCommand(int32_t Data, bool Send) {
    // From here on only the ID is used, both for the snapshots and for the broadcast, because the
    // channel itself has been freed.
    const uint16_t channelID = static_cast<uint16_t>(Data & 0xFFFF);
    FreeFXChannel(channelID, false);
    // The snapshots being edited together lose the channel as well.
    if (SnapshotEditorCalls().SnapshotEditorOpen() && SnapshotEditorCalls().SnapshotEditorRangeEdit())
        SnapshotEditorCalls().RemoveChannelFromSnapshots(channelID);
    FXListeners().ChannelsChanged.Announce();
    if (Send) LinkCalls().NetBroadcastCommand(cmdDeleteFX, 0, 0, Data);
}

void RegisterFXPresetCommands() {
    tCommandList& commands = CommandList();
    // Each command is created only if it is not found, so registering again adds no second entry.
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

tFXListeners& FXListeners() { return Session().Part<tFXListeners>(); }

} // namespace zx
