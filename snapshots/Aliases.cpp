#include "snapshots/Aliases.h"

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

tSnapshotList& L() { return SnapshotList(); }

uint16_t High(int32_t V) { return static_cast<uint16_t>(static_cast<uint32_t>(V) >> 16); }
uint16_t Low(int32_t V) { return static_cast<uint16_t>(V & 0xFFFF); }

tChannel* ChannelOf(uint16_t ID) {
    tConsole* c = Console();
    return c ? c->FindChannelID(ID) : nullptr;
}

void Refused(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
    WriteLogLine(FormatText("Alias command %u/%u refused: index %d, value %d", Section, SubID, Index, Value), "Aliases");
}

tChannelSnapshot* CueChannel(int32_t Cue, uint16_t ChannelID) {
    tConsoleSnapshot* s = L().Snapshot(Cue);
    if (!s) return nullptr;
    const int i = s->FindChannelIndex(ChannelID);
    return i < 0 ? nullptr : s->Items(i);
}

// The cue walk of a copy or rename over cues: from the start cue (moved back to the first cue
// of its group in mode 2, to cue 0 in mode 3), every cue whose channel snapshot of the channel
// is titled Title (mode 2: in group Group) is visited. It stops after the first cue in mode 0,
// at the first other title in mode 1, at the first cue outside the group in mode 2 (with no
// group: at the end, passing grouped cues), at the end in mode 3. A cue without the channel
// ends the walk as failed. Visit gets each matching channel snapshot; Last the last visited cue.
template <class F>
bool WalkCues(int32_t Mode, int32_t Start, uint16_t ChannelID, const std::string& Title, uint8_t Group, F Visit,
              int32_t& Last) {
    tSnapshotList& l = L();
    int32_t cue = Start;
    if (Mode == 2) {
        if (Group == 0) cue = 0;
        else
            while (cue > 0 && l.Snapshot(cue - 1)->GroupNumber == Group) --cue;
    } else if (Mode == 3) {
        cue = 0;
    }
    Last = -1;
    for (; cue < l.Count(); ++cue) {
        const uint8_t group = l.Snapshot(cue)->GroupNumber;
        if (Mode == 2 && Group != 0 && group != Group) break;
        tChannelSnapshot* c = CueChannel(cue, ChannelID);
        if (!c) return false;
        const bool sameTitle = c->ChannelTitle.str() == Title;
        if (Mode == 1 && !sameTitle) break;
        if (sameTitle && (Mode != 2 || group == Group)) {
            Visit(*c);
            Last = cue;
        }
        if (Mode == 0) break;
    }
    return true;
}

void RefreshRows(int32_t Mode, int32_t From, int32_t To) {
    if (Mode == 3 || From < 0) return SnapshotForms().GetValues();
    for (int32_t i = From; i <= To; ++i) AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, i);
}

// 1840/1..4: Index target channel x 65536 + start cue; Value alias channel x 65536 + the alias
// reference as 16 signed bits.
bool CopyOverCues(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    const int32_t mode = SubID - acCopyOverCues;
    const uint16_t target = High(Index);
    const int32_t start = Low(Index);
    const int32_t reference = static_cast<int16_t>(Low(Value));
    tChannelSnapshot* alias = AliasOf(reference, High(Value));
    tChannelSnapshot* first = CueChannel(start, target);
    if (!alias || !first) {
        Refused(AliasCueCommandSection, SubID, Index, Value);
        return false;
    }
    const std::string title = first->ChannelTitle.str();
    const uint8_t group = L().Snapshot(start)->GroupNumber;
    const bool unused = reference < 0;
    int32_t last = -1;
    if (!WalkCues(mode, start, target, title, group, [&](tChannelSnapshot& c) { c.CopyFrom(*alias); }, last))
        return false;
    if (unused) L().Aliases->FreeItem(alias);
    RefreshRows(mode, start, last);
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(AliasCueCommandSection, SubID, Index, Value);
    return true;
}

// 1840/9..12: Index channel x 65536 + the alias reference as 16 signed bits; the new name.
void RenameOverCues(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
    const int32_t mode = SubID - acRenameOverCues;
    const uint16_t channel = High(Index);
    const int32_t reference = static_cast<int16_t>(Low(Index));
    tChannelSnapshot* alias = AliasOf(reference, channel);
    if (!alias) return Refused(AliasCueCommandSection, SubID, Index, 0);
    int32_t last = -1;
    if (reference < 0) {
        alias->ChannelTitle = Text;
        SnapshotForms().GetValues();
    } else {
        const std::string title = alias->ChannelTitle.str();
        const uint8_t group = L().Snapshot(reference)->GroupNumber;
        if (!WalkCues(mode, reference, channel, title, group, [&](tChannelSnapshot& c) { c.ChannelTitle = Text; }, last))
            return;
        RefreshRows(mode, reference, last);
    }
    AliasesChanged().Announce();
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommandText(AliasCueCommandSection, SubID, Index, Text);
}

// 131/1: Index the source reference; Value source channel x 65536 + target channel.
void NewAliasCopyCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tChannelSnapshot* source = AliasOf(Index, High(Value));
    tChannel* target = ChannelOf(Low(Value));
    if (!source || !target || !L().Aliases) return Refused(AliasCommandSection, SubID, Index, Value);
    std::unique_ptr<tChannelSnapshot> copy = tChannelSnapshot::CreateCopy(&L(), nullptr, *source, true);
    copy->ChannelTitle = target->DataRec.Title.str();
    L().Aliases->Add(std::move(copy));
    AliasesChanged().Announce();
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(AliasCommandSection, SubID, Index, Value);
}

// 131/2: Index the alias reference; Value channel x 65536 + keep set (16 bits). The modules not
// kept take the channel's defaults.
void NewUnusedAliasCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tChannelSnapshot* alias = AliasOf(Index, High(Value));
    tChannel* channel = ChannelOf(High(Value));
    if (!alias || !channel) return Refused(AliasCommandSection, SubID, Index, Value);
    const uint32_t keep = ExpandKeepModules(Low(Value));
    for (int i = 0; i < alias->Count(); ++i) {
        tModuleSnapshot* m = alias->Items(i);
        if (!m || (m->TypeID >= 0 && m->TypeID < 32 && (keep & (1u << m->TypeID)))) continue;
        // Another snapshot sharing these values keeps them.
        if (m->UserCount() > 1 || m->Pool) m = alias->ReplaceModuleSnapshot(i, true);
        for (tControllerSnapshot& v : m->Data)
            if (const tController* c = channel->FindController(v.ModuleID, v.BandID, v.ParameterID)) v.Value = c->DefaultValue;
    }
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(AliasCommandSection, SubID, Index, Value);
}

// 131/4: Index the position in the unused list.
void DeleteUnusedAliasCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (!L().Aliases || Index < 0 || Index >= L().Aliases->Count()) return Refused(AliasCommandSection, SubID, Index, Value);
    L().DeleteUnusedChannelSnapshot(-(Index + 1));
    AliasesChanged().Announce();
    SnapshotForms().GetValues();
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(AliasCommandSection, SubID, Index, Value);
}

// 131/6: Index the alias reference; Value alias channel x 65536 + target channel. Control-group
// and gang memberships stay as they are.
void AssignAliasCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tChannelSnapshot* alias = AliasOf(Index, High(Value));
    tChannel* target = ChannelOf(Low(Value));
    if (!alias || !target) return Refused(AliasCommandSection, SubID, Index, Value);
    tSnapshotControllerScope scope;
    for (tSet256& s : scope) s.fill(0xFF);
    IncludeSet256(scope[12 - 1], 4, false);
    IncludeSet256(scope[12 - 1], 5, false);
    if (!SnapshotGlobals().SnapshotAutoUpdate) {
        alias->Recall(*target, scope);
    } else {
        const int32_t current = L().CurrentSnapshotIndex;
        const int32_t reference = static_cast<int16_t>(Index);
        if (current < 0 || current > 0xFFFF || Index < -0x8000 || Index > 0x7FFF) return Refused(AliasCommandSection, SubID, Index, Value);
        const bool unused = Index < 0;
        const int32_t copyIndex = static_cast<int32_t>(static_cast<uint32_t>(Low(Value)) << 16 | static_cast<uint32_t>(current));
        const int32_t copyValue = static_cast<int32_t>(static_cast<uint32_t>(High(Value)) << 16 | Low(reference));
        if (!CopyOverCues(acCopyOverCues, copyIndex, copyValue, false)) return;
        tChannelSnapshot* recalled = unused ? CueChannel(current, Low(Value)) : alias;
        if (recalled) recalled->Recall(*target, scope);
        SetSnapshotsModified(true);
    }
    if (Local) LinkCalls().NetBroadcastCommand(AliasCommandSection, SubID, Index, Value);
}

} // namespace

tChannelSnapshot* AliasOf(int32_t Reference, uint16_t ChannelID) {
    if (Reference >= 0) return CueChannel(Reference, ChannelID);
    tChannelSnapshotList* unused = L().Aliases.get();
    const int64_t at = -static_cast<int64_t>(Reference) - 1;
    if (!unused || at >= unused->Count()) return nullptr;
    tChannelSnapshot* c = unused->Items(static_cast<int>(at));
    return c && c->ChannelID == ChannelID ? c : nullptr;
}

uint32_t ExpandKeepModules(uint32_t Keep16) {
    uint32_t keep = Keep16 & 0xFFFF;
    const struct {
        uint8_t With, Adds;
    } pairs[] = {{0, 19}, {12, 22}, {1, 26}, {7, 27}, {4, 28}, {5, 29}, {5, 30}};
    for (const auto& p : pairs)
        if (keep & (1u << p.With)) keep |= 1u << p.Adds;
    return keep;
}

tListenerList<>& AliasesChanged() { return SnapshotNotices().AliasesChanged; }

void RegisterAliasCommands() {
    tCommandList& list = CommandList();
    if (list.Find(AliasCommandSection, acAssignAlias)) return;
    list.CreateItem(AliasCommandSection, acNewUnusedAlias, "New unused Alias", 0, NewUnusedAliasCommand, 0, 0);
    list.CreateItem(AliasCommandSection, acAssignAlias, "Assign Alias", 0, AssignAliasCommand, 0, 0);
    list.CreateItem(AliasCommandSection, acDeleteUnusedAlias, "Delete unused Alias", 0, DeleteUnusedAliasCommand, 0, 0);
    // What the networked consoles send: received like any command, never offered to macros.
    list.CreateHiddenItem(AliasCommandSection, acNewAliasCopy, "New Alias copy", 0, NewAliasCopyCommand, 0, 0);
    for (uint16_t mode = 0; mode < 4; ++mode) {
        list.CreateHiddenItem(AliasCueCommandSection, static_cast<uint16_t>(acCopyOverCues + mode), "Copy Alias over Cues", 0,
                              [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
                                  CopyOverCues(SubID, Index, Value, Local);
                              },
                              0, 0);
        list.CreateHiddenTextItem(AliasCueCommandSection, static_cast<uint16_t>(acRenameOverCues + mode), "Rename Alias", 0,
                                  RenameOverCues);
    }
}

} // namespace zx
