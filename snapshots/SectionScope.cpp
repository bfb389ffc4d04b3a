/*
 * Commands that store, for each of four sections of a snapshot group, which modules and parameters
 * are in the recall and auto-update scope and which modules change relatively. Each one checks
 * group and section first, writes, marks the session modified, announces the group to listeners
 * and then broadcasts if asked; a refusal is logged and stops before the write. Single-section
 * commands pack the group into the high 16 bits of Index and the section, 1 to 4, into the low 16.
 * Copy commands take plain group numbers instead.
 */
#include "snapshots/SectionScope.h"

#include <span>

#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/RecallScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

// Section defaults to the scope commands; the relative-change commands pass their own, so the log
// shows the section really used.
void SectionScopeRefused(uint16_t SubID, int32_t Index, int32_t Value, const char* Why,
             uint16_t Section = SectionScopeCommandSection) {
    WriteLogLine(FormatText("Section command %d/%d refused (index %d, value %d): %s", Section, SubID, Index, Value,
                            Why));
}

// The four records of a group; group 0 is the list's own. Null for a group that does not exist.
tSectionScope* ScopeOfGroup(int32_t Group) {
    tSnapshotList& l = SnapshotList();
    if (Group == 0) return &l.SectionScope;
    // Null covers both a missing group list and a group that GroupSectionScope does not find, so
    // callers have to test the result.
    return l.Groups ? l.Groups->GroupSectionScope(Group) : nullptr;
}

tSectionScopeRec* RecordOf(int32_t Index) {
    // Unsigned, so the shift brings in no sign bits. 0x00020003 is group 2, section 3, which is
    // element 2 of the array.
    const auto i = static_cast<uint32_t>(Index);
    const uint32_t section = i & 0xFFFF;
    tSectionScope* scope = ScopeOfGroup(static_cast<int32_t>(i >> 16));
    if (!scope || section < 1 || section > 4) return nullptr;
    return &(*scope)[section - 1];
}

int32_t GroupOf(int32_t Index) { return static_cast<int32_t>(static_cast<uint32_t>(Index) >> 16); }

// The recall and auto-update panels test every cell against the section scopes too.
void Announce(int32_t Group, bool Scope) {
    if (!SectionScopeChanges().Empty()) SectionScopeChanges().Announce(Group);
    // Section scopes are not tied to one snapshot, hence -1, which listeners take as a change to
    // every snapshot's view.
    if (Scope && !ScopeChanges().Empty()) ScopeChanges().Announce(-1);
}

bool GroupExists(int32_t Group) {
    const tSnapshotList& l = SnapshotList();
    // Groups count from 1, so Count() itself is valid. Group 0, the list's own, is refused here
    // although ScopeOfGroup accepts it.
    return l.Groups && Group >= 1 && Group <= l.Groups->Count();
}

} // namespace

void SectionScopeCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    tSectionScopeRec* r = RecordOf(Index);
    if (!r) return SectionScopeRefused(SubID, Index, Value, "no such group or section");
    // Tested before the write because the conditional below would put any other sub ID into the
    // update set.
    if (SubID != ssRecallModuleScope && SubID != ssUpdateModuleScope)
        return SectionScopeRefused(SubID, Index, Value, "not a module set");
    (SubID == ssRecallModuleScope ? r->ModuleRecallScope : r->ModuleUpdateScope) =
        SyncTamblorModuleBits(static_cast<uint32_t>(Value));
    SetSessionModified(true);
    Announce(GroupOf(Index), true);
    // Value goes out as it came in; the record holds the version adjusted by
    // SyncTamblorModuleBits.
    if (Notify) LinkCalls().NetBroadcastCommand(SectionScopeCommandSection, SubID, Index, Value);
}

void SectionControllerScopeCommand(uint16_t SubID, int32_t Index, const tByteSet256& Parameters, bool Notify) {
    tSectionScopeRec* r = RecordOf(Index);
    // The set does not fit the log's value field, so 0 stands in for it.
    if (!r) return SectionScopeRefused(SubID, Index, 0, "no such group or section");
    if (SubID != ssRecallControllerScope && SubID != ssUpdateControllerScope)
        return SectionScopeRefused(SubID, Index, 0, "not a parameter set");
    (SubID == ssRecallControllerScope ? r->ControllerRecallScope : r->ControllerUpdateScope) = Parameters;
    SetSessionModified(true);
    Announce(GroupOf(Index), true);
    // The span is only a view of the caller's set and makes no copy of it.
    if (Notify)
        LinkCalls().NetBroadcastCommandData(SectionScopeCommandSection, SubID, Index,
                                            std::span<const uint8_t>(Parameters.data(), Parameters.size()));
}

void CopySectionScopeCommand(uint16_t SubID, int32_t DestGroup, int32_t SourceGroup, bool Notify) {
    tSectionScope* dest = ScopeOfGroup(DestGroup);
    const tSectionScope* source = ScopeOfGroup(SourceGroup);
    // Group 0 is valid on either side, so the list's own scopes can be copied to a group and back.
    // The assignment takes all four sections, recall and auto-update together.
    if (!dest || !source) return SectionScopeRefused(SubID, DestGroup, SourceGroup, "no such group");
    *dest = *source;
    SetSessionModified(true);
    Announce(DestGroup, true);
    if (Notify) LinkCalls().NetBroadcastCommand(SectionScopeCommandSection, SubID, DestGroup, SourceGroup);
}

void SectionRelativeChangesCommand(uint16_t SubID, int32_t Index, int32_t Value, bool Notify) {
    const auto i = static_cast<uint32_t>(Index);
    const auto group = static_cast<int32_t>(i >> 16);
    const auto section = static_cast<int32_t>(i & 0xFFFF);
    // The range check is made here because this path does not go through RecordOf.
    if (!GroupExists(group) || section < 1 || section > 4)
        return SectionScopeRefused(SubID, Index, Value, "no such group or section", RelativeChangesCommandSection);
    SnapshotList().Groups->SetGroupRelativeChanges(group, section, static_cast<uint32_t>(Value));
    SetSessionModified(true);
    // False: relative changes are no part of the scope test, so the recall and auto-update panels
    // need not read again.
    Announce(group, false);
    if (Notify) LinkCalls().NetBroadcastCommand(RelativeChangesCommandSection, SubID, Index, Value);
}

void CopyRelativeChangesCommand(uint16_t SubID, int32_t DestGroup, int32_t SourceGroup, bool Notify) {
    if (!GroupExists(DestGroup) || !GroupExists(SourceGroup))
        return SectionScopeRefused(SubID, DestGroup, SourceGroup, "no such group", RelativeChangesCommandSection);
    tSnapshotGroupsList& groups = *SnapshotList().Groups;
    // Goes through the getter and setter section by section, as relative changes are not part of
    // the section scope records.
    for (int32_t section = 1; section <= 4; ++section)
        groups.SetGroupRelativeChanges(DestGroup, section, groups.GetGroupRelativeChanges(SourceGroup, section));
    SetSessionModified(true);
    Announce(DestGroup, false);
    if (Notify) LinkCalls().NetBroadcastCommand(RelativeChangesCommandSection, SubID, DestGroup, SourceGroup);
}

tListenerList<int32_t>& SectionScopeChanges() { return SnapshotNotices().SectionScopeChanges; }

} // namespace zx
