/*
 * Keeps the session's list of up-mix presets and carries out the commands that copy gains between
 * a preset and a live audio source. A command names its preset by list index and its source by a
 * packed number, which CommandAudioSource resolves to a monitor source, a solo format or a
 * channel's own matrix. A successful command changes the data, marks the session modified,
 * broadcasts if asked, and then tells the local users of what changed. Refused commands return
 * before the first change, so they are neither saved nor sent.
 */
#include "io/UpMixPresets.h"

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "io/IONotices.h"
#include "io/SoloMatrix.h"
#include "modules/CRModule.h"

namespace zx {

namespace {

constexpr uint16_t kSoloChannelID = 2816;

tAudioSource* Preset(int32_t Index) {
    tUpMixPresetsList& list = UpMixPresets();
    // The index comes unchecked from command data, so one outside the list gives null and callers
    // must test for it.
    return Index >= 0 && Index < list.Count() ? list.Items(Index) : nullptr;
}

// Values 0 to 0xFFFF are monitor source numbers; others hold a channel ID in the upper 16 bits.
// 0x09000000 means channel 0x0900, and an ID from 0x8000 up makes the value negative, hence the
// first test.
bool IsChannelSource(int32_t CommandSource) { return CommandSource < 0 || CommandSource > 0xFFFF; }

tListenerList<int32_t>& ChangedList() { return IONotices().UpMixPresetsChanged; }

void Broadcast(int32_t Action, int32_t Data, int32_t Value, bool ToNetwork) {
    if (ToNetwork)
        LinkCalls().NetBroadcastCommand(UpMixPresetCommandSection, static_cast<uint16_t>(Action), Data, Value);
}

} // namespace

void MonitorSourceChanged(const tAudioSource& Source) {
    auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule);
    const uint8_t button = Source.AssignedButton;
    // Only a source whose button is selected needs reconnecting. Button 0 counts as unassigned,
    // and the size is compared before test so that the index stays in range.
    if (!cr || button == 0 || button >= cr->SourcesSelected.size() || !cr->SourcesSelected.test(button)) return;
    // Disconnecting first makes the second call a fresh connection, made with the source's changed
    // gains.
    cr->ConnectSource(button, false);
    cr->ConnectSource(button, true);
}

// ---- tUpMixPresetsList

void tUpMixPresetsList::LoadPresets(tPXStream& S) {
    Load(S);
    Description = "UpMixPresets";
}

std::unique_ptr<tAudioSource> tUpMixPresetsList::LoadItem(tPXStream& S) {
    S.CheckObjectID(AudioSourceObjectID, "UpMixPresets");
    const int64_t at = S.Position();
    auto preset = std::make_unique<tAudioSource>(S);
    CheckLoadedAudioSource(*preset, at, "UpMixPresets");
    return preset;
}

void tUpMixPresetsList::StoreItem(tPXStream& S, const tAudioSource& Item) const {
    S.WriteObjectID(AudioSourceObjectID);
    Item.Store(S);
}

tListenerList<int32_t>& UpMixPresetsChanged() { return ChangedList(); }

tUpMixPresetsList& UpMixPresets() { return Session().Part<tUpMixPresetsList>(); }

void ReplaceUpMixPresets(std::unique_ptr<tUpMixPresetsList> List) {
    // Nothing is announced here, unlike when the solo matrix is replaced.
    Session().Parts.Replace<tUpMixPresetsList>(std::move(List)).reset();
}

// ---- Commands

tAudioSource* CommandAudioSource(int32_t CommandSource, tChannel** Channel) {
    if (Channel) *Channel = nullptr;
    if (!IsChannelSource(CommandSource)) return MonitorSources().AudioSource(CommandSource);
    // The shift is done unsigned so that a negative value yields its ID without sign bits.
    const uint16_t id = static_cast<uint16_t>(static_cast<uint32_t>(CommandSource) >> 16);
    const tConsole* c = Console();
    if ((id >> 8) == ctSolo) {
        if (Channel && c) *Channel = c->FindChannelID(kSoloChannelID);
        // For a solo ID the low byte is the stereo mode, so low byte 6 asks for the format of mode
        // 6; a mode the matrix lacks gives null. Channel gets the one solo channel whatever the
        // mode.
        return SoloMixMatrix().GetMatrix(static_cast<uint8_t>(id & 0xFF));
    }
    tChannel* ch = c ? c->FindChannelID(id) : nullptr;
    if (Channel) *Channel = ch;
    // The channel keeps ownership, and null comes back both for an unknown channel and for one
    // without a matrix.
    return ch ? ch->BussToBussMatrix.get() : nullptr;
}

void GroupMatrixChanged(uint16_t ChannelID, const tAudioSource& M) {
    if ((ChannelID >> 8) == ctSolo) {
        // The solo modules hold copies of these gains, so they are updated before listeners are
        // told.
        for (tModule* solo : ModuleRefs().SoloModules)
            if (solo) solo->UpdateSoloNodes(M.StereoMode);
        SoloMixMatrixChanged().Announce(M.StereoMode);
        return;
    }
    tChannel* c = Console() ? Console()->FindChannelID(ChannelID) : nullptr;
    if (!c) return;
    for (tModule* m : *c)
        if (m->ID.Module == mtGroupSend)
            for (tController* g : *m)
                if (g->ID.Parameter == 9) m->ProcessOutput(*g);
    GroupMatricesChanged().Announce(ChannelID, &M);
}

tListenerList<uint16_t, const tAudioSource*>& GroupMatricesChanged() { return IONotices().GroupMatricesChanged; }

// Data is the preset's index and Value the packed source. Recall copies from preset to source, new
// and update from source to preset. Renaming needs a text and has its own function, so upRename
// does nothing here.
void UpMixPresetCommand(int32_t Action, int32_t Data, int32_t Value, bool ToNetwork) {
    tChannel* channel = nullptr;
    switch (Action) {
        case upRecall: {
            tAudioSource* preset = Preset(Data);
            tAudioSource* target = CommandAudioSource(Value, &channel);
            // Legs of another stereo mode mean other signals: such a recall is refused.
            if (!preset || !target || preset->StereoMode != target->StereoMode) return;
            target->CopyNodesFrom(*preset);
            SetSessionModified(true);
            Broadcast(Action, Data, Value, ToNetwork);
            // A recall leaves the preset list as it was, so the users of the target are told
            // instead of the list's listeners.
            if (IsChannelSource(Value)) GroupMatrixChanged(static_cast<uint16_t>(static_cast<uint32_t>(Value) >> 16), *target);
            else MonitorSourceChanged(*target);
            return;
        }
        case upNew: {
            const tAudioSource* source = CommandAudioSource(Value, &channel);
            if (!source) return;
            auto preset = std::make_unique<tAudioSource>(source->StereoMode);
            preset->Name = source->Name;
            // An unnamed source lends no name, so the channel's title steps in; a monitor source
            // has no channel here and its preset may stay unnamed.
            if (preset->Name.empty() && channel) preset->Name = channel->DataRec.Title.str();
            preset->CopyNodesFrom(*source);
            UpMixPresets().Add(std::move(preset));
            SetSessionModified(true);
            Broadcast(Action, Data, Value, ToNetwork);
            ChangedList().Announce(Action);
            return;
        }
        case upUpdate: {
            tAudioSource* preset = Preset(Data);
            const tAudioSource* source = CommandAudioSource(Value);
            if (!preset || !source || preset->StereoMode != source->StereoMode) return;
            // Only the gains are overwritten; the preset keeps its name and its place in the list.
            preset->CopyNodesFrom(*source);
            SetSessionModified(true);
            Broadcast(Action, Data, Value, ToNetwork);
            ChangedList().Announce(Action);
            return;
        }
        case upDelete:
            if (tAudioSource* preset = Preset(Data)) {
                // The preset pointer is dead after this call, so what follows uses the index
                // alone.
                UpMixPresets().FreeItem(preset);
                // A deleted preset is a change to save, and peers keep the same list.
                SetSessionModified(true);
                Broadcast(Action, Data, Value, ToNetwork);
                ChangedList().Announce(Action);
            }
            return;
        default:
            return;
    }
}

void UpMixPresetRename(int32_t Data, const std::string& Text, bool ToNetwork) {
    tAudioSource* preset = Preset(Data);
    if (!preset) return;
    // An empty text is taken as it is and leaves the preset unnamed.
    preset->Name = Text;
    SetSessionModified(true);
    if (ToNetwork) LinkCalls().NetBroadcastCommandText(UpMixPresetCommandSection, upRename, Data, Text);
    ChangedList().Announce(upRename);
}

} // namespace zx
