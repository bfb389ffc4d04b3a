// Writing values into stored snapshots: single controllers (auto-update, range edits,
// presets), with update scopes, copy on write of shared module snapshots, players, ripple
// into other snapshots and the Theatre group rules; and new snapshots and their numbers.
#include <bit>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/AutomationServices.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/SessionState.h"
#include "foundation/ExternalCalls.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"

namespace zx {

namespace {

bool SnapshotDataStoreTheatreConsole() { return ConsoleMapGlobals().TheatreFlag; }

// Values are compared as bits: route controllers keep 32-bit route codes in them.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The type goes in the high byte and the channel in the low byte: type 2, channel 5 gives 517. IDs
// of one type are therefore consecutive, which FindFirstChannelIndex relies on.
uint16_t ChannelIDOf(const tControlID& ID) { return static_cast<uint16_t>(ID.ChannelType * 256 + ID.Channel); }

tChannel* ConsoleChannel(uint16_t ChannelID) { return Console() ? Console()->FindChannelID(ChannelID) : nullptr; }

// 0 means no section and also covers a missing channel and a stored value above 4, so a nonzero
// result minus 1 can index a section table.
uint8_t SectionOf(const tChannel* ch) { return ch && ch->DataRec.Section <= 4 ? ch->DataRec.Section : 0; }

// Out of auto-update (bit value 2) or inheriting (1).
constexpr uint8_t KeptApart = 0x03;

// A snapshot's channel snapshot, trying the position found in the previous snapshot first.
tChannelSnapshot* ChannelAt(const tConsoleSnapshot& S, uint16_t ChannelID, int& Hint) {
    // The hint is only a guess: range and ID are both checked, so a snapshot with a different
    // channel list falls through to the search.
    if (Hint >= 0 && Hint < S.Count() && S.Items(Hint)->ChannelID == ChannelID) return S.Items(Hint);
    // A failed search leaves -1 in Hint, which makes the next snapshot search afresh.
    Hint = S.FindChannelIndex(ChannelID);
    return Hint >= 0 ? S.Items(Hint) : nullptr;
}

// Whether snapshot S's group keeps relative changes of the module type for the channel.
bool KeepsRelativeChanges(const tSnapshotList& L, const tConsoleSnapshot& S, const tChannel* ch, uint8_t ModuleType) {
    return ch && ch->RelativeChangesList && S.GroupNumber != 0 && L.Groups &&
           L.Groups->ModuleMaintainsRelativeChanges(S.GroupNumber, SectionOf(ch), ModuleType);
}

// The number between two stored numbers: halfway, on a multiple of 100 or 10 when the gap
// allows. A rounding that lands on or below the number before takes the next step up, which
// the gap always leaves room for: the list stays in order.
int32_t NumberBetween(int32_t P, int32_t N) {
    // With no number after it, the new one is the next multiple of 100 above P: 250 gives 300, and
    // 300 gives 400.
    if (N == 0) return P - P % 100 + 100;
    const int32_t D = N - P;
    int32_t X = P + D / 2;
    if (D > 100) {
        X -= X % 100;
        // For 130 and 240 the halfway value 185 rounds down to 100, below P, so it becomes 200,
        // still under 240.
        if (X <= P) X += 100;
    } else if (D > 10) {
        X -= X % 10;
        // For 101 and 112 the halfway value 106 rounds down to 100 and is raised to 110.
        if (X <= P) X += 10;
    }
    return X;
}

} // namespace

// ==== Console snapshot lookups ====

int tConsoleSnapshot::FindFirstChannelIndex(uint8_t acType) const {
    // Finds the lowest index whose ID is not below the type's first ID. With IDs 257, 513 and 514,
    // type 2 starts at 512 and gives 1. If the type has no channels the result is where they would
    // stand, possibly Count(), so the caller must check the entry before using it.
    const uint16_t first = static_cast<uint16_t>(acType * 256);
    int lo = 0, hi = Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (Items(mid)->ChannelID < first) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// FindModuleIndex prefers the current player's entry, so the result can change with CurrentPlayer.
// A missing channel or module gives null.
tModuleSnapshot* tConsoleSnapshot::FindModuleSnapshot(const tControlID& ID) const {
    const int c = FindChannelIndex(ChannelIDOf(ID));
    if (c < 0) return nullptr;
    const int m = Items(c)->FindModuleIndex(ID.Module);
    return m < 0 ? nullptr : Items(c)->Items(m);
}

float tConsoleSnapshot::GetControllerValue(const tControlID& ID) const {
    const int c = FindChannelIndex(ChannelIDOf(ID));
    return c < 0 ? 0.0f : Items(c)->GetControllerValue(ID);
}

void tConsoleSnapshot::SetControllerValue(const tControlID& ID, float aValue, bool UseScope, bool Ripple,
                                          bool CheckRelativeChanges) {
    tSnapshotList& L = List ? *List : SnapshotList();
    // Cleared here and raised again by a rippled title or by a module snapshot split in the
    // channel snapshot's write, so a value left from an earlier call can't be mistaken for this
    // one's.
    L.StructureChanged = false;
    const int c = FindChannelIndex(ChannelIDOf(ID));
    if (c < 0) return;
    tChannelSnapshot* C = Items(c);
    // Parameter 255 stands for the channel title. The text comes from the console channel, and
    // aValue and UseScope play no part.
    if (ID.Parameter == 255) {
        const tChannel* ch = ConsoleChannel(C->ChannelID);
        if (!ch) return;
        if (Ripple) {
            // A copy is needed because the loop also reaches this snapshot and overwrites C's
            // title; comparing with the live title would then miss the snapshots that follow.
            const tShortString<31> old = C->ChannelTitle;
            int hint = c;
            for (tConsoleSnapshot* S : L) {
                tChannelSnapshot* Cx = ChannelAt(*S, C->ChannelID, hint);
                if (Cx && Cx->ChannelTitle == old) Cx->ChannelTitle = ch->DataRec.Title;
            }
            L.StructureChanged = true;
        } else {
            C->ChannelTitle = ch->DataRec.Title;
        }
    } else {
        if (CheckRelativeChanges && Ripple) {
            // This has to come before the write. A module snapshot still shared at that point
            // would carry the new value into groups that keep their relative changes.
            L.IsolateGroupsForRelativeChanges(ID);
            if (SnapshotDataStoreTheatreConsole() && ID.Module == 12) {
                // The channel snapshot may redirect a module 12 write to module 22 on these
                // consoles, so sharing of that module is broken up as well.
                tControlID fader = ID;
                fader.Module = 22;
                L.IsolateGroupsForRelativeChanges(fader);
            }
        }
        C->SetControllerValue(ID, aValue, UseScope, Ripple, CheckRelativeChanges);
    }
    SetSnapshotsModified(true);
}

// ==== Channel snapshot ====

void tChannelSnapshot::SetControllerValue(const tControlID& ID, float aValue, bool UseScope, bool Ripple,
                                          bool CheckRelativeChanges) {
    const bool theatre = SnapshotDataStoreTheatreConsole();
    // A writable copy, because the redirect below may change the module. The steps after it must
    // use id, not ID, or they would look in the wrong module.
    tControlID id = ID;
    // On Theatre consoles the Fader module holds the input fader level.
    if (theatre && ((id.ChannelType >= 1 && id.ChannelType <= 7) || id.ChannelType == 16) && id.Module == 12 &&
        id.Parameter == 33)
        id.Module = 22;
    int i = FindModuleIndex(id.Module);
    if (i < 0) return;
    tModuleSnapshot* M = Items(i);
    if (UseScope && !M->ControllerInUpdateScope(id, OwnerSnapshot)) return;
    // Kept from before the write: UpdateAllSnapshots recognises the snapshots to change by this
    // old value.
    const float old = M->GetControllerValue(id);
    // An equal value ends the call before anything is split, marked local or rippled.
    if (SameBits(old, aValue)) return;

    tSnapshotList* L = List;
    // FindModuleIndex falls back to another player's entry when the current player has none. If
    // the list keeps this module type per player, that entry must not be overwritten.
    const bool playerSplit = M->Player != CurrentPlayer && L && L->PlayerUpdateExcluded(M->TypeID);
    // Without ripple, writing into a shared module snapshot would change the other snapshots too,
    // so this one gets its own first. With ripple, sharing is kept unless the player calls for a
    // split.
    if ((!Ripple && M->UserCount() > 1) || playerSplit) {
        tModuleSnapshot* shared = M;
        // The replacement may drop the last use of the old module snapshot. Holding it keeps its
        // address from being freed and reused while the loop compares pointers.
        const tModuleSnapshotHold keep(*shared);   // for the comparison below
        M = ReplaceModuleSnapshot(i, false);
        if (Ripple && playerSplit && L) {
            // The other snapshots that held the old one get the current player's beside it.
            int hint = -1;
            for (tConsoleSnapshot* S : *L) {
                if (S == OwnerSnapshot) continue;
                tChannelSnapshot* Cx = ChannelAt(*S, ChannelID, hint);
                const int k = Cx ? Cx->FindModuleIndex(id.Module) : -1;
                // Inserted right behind the old entry so that entries of one type stay together;
                // FindNextModuleSnapshotIndex walks the list in such runs.
                if (k >= 0 && Cx->Items(k) == shared) Cx->Insert(k + 1, tModuleSnapshotRef(*M));
            }
        }
        if (L) L->StructureChanged = true;
    }
    if (!Ripple && M->TypeID == 12) {
        M->Name = ChannelTitle;
        M->OriginalConsoleSnapshot = OwnerSnapshot;
    }
    // Groups that have this controller out of update scope are given copies while the old value is
    // still in place. After the write below they would already share the new value.
    if (UseScope && Ripple && theatre && L)
        L->ReplaceModuleSnapshotsForGroupUpdateScope(id, M, OwnerSnapshot ? OwnerSnapshot->GroupNumber : 0);
    // The local mark is set only for a scoped Theatre write without ripple; a rippled value is
    // meant to stay common to several snapshots.
    M->SetControllerValue(id, aValue, UseScope && theatre && !Ripple);

    if (!Ripple || !theatre) return;
    const bool faderLevel = id.Module == 12 && (id.Parameter == 33 || id.Parameter == 34);
    // A fader level passes even when its module is kept apart, because UpdateAllSnapshots matches
    // it by channel title. The controller's own flags, tested next, still stop it.
    if (!faderLevel && (M->ScopeFlags & KeptApart)) return;
    if (M->GetControllerScope(id) & KeptApart) return;
    UpdateAllSnapshots(id, old, aValue, CheckRelativeChanges, M->ModuleSubType(id));
}

// Reaches snapshots that have separate module snapshots but still store the old value. A snapshot
// holding any other value was set differently and keeps it.
void tChannelSnapshot::UpdateAllSnapshots(const tControlID& ID, float OldValue, float NewValue,
                                          bool CheckRelativeChanges, int32_t aModuleSubType) {
    if (!List) return;
    tSnapshotList& L = *List;
    const bool faderLevel = ID.Module == 12 && (ID.Parameter == 33 || ID.Parameter == 34);
    const tChannel* ch = CheckRelativeChanges ? ConsoleChannel(ChannelID) : nullptr;
    const bool perPlayer = L.PlayerUpdateExcluded(ID.Module);
    int hint = -1;
    // Remembers where the record was found last. The position is used again only if parameter,
    // module and band all match there; otherwise the record is searched for.
    int32_t recordHint = -1;
    for (tConsoleSnapshot* S : L) {
        if (S == OwnerSnapshot) continue;
        if (CheckRelativeChanges && KeepsRelativeChanges(L, *S, ch, ID.Module)) continue;
        tChannelSnapshot* Cx = ChannelAt(*S, ChannelID, hint);
        if (!Cx) continue;
        int k = Cx->FindModuleIndex(ID.Module);
        if (k < 0) continue;
        tModuleSnapshot* Mx = Cx->Items(k);
        const bool qualifies = faderLevel ? Cx->ChannelTitle == ChannelTitle : (Mx->ScopeFlags & KeptApart) == 0;
        if (!qualifies || Mx->ModuleSubType(ID) != aModuleSubType) continue;
        int32_t r = recordHint;
        if (r < 0 || r >= Mx->nControls() || Mx->Data[static_cast<size_t>(r)].ParameterID != ID.Parameter ||
            Mx->Data[static_cast<size_t>(r)].ModuleID != ID.Module || Mx->Data[static_cast<size_t>(r)].BandID != ID.Band)
            r = Mx->FindControllerIndex(ID.Band, ID.Module, ID.Parameter);
        if (r < 0) continue;
        recordHint = r;
        if (Mx->Data[static_cast<size_t>(r)].Flags & KeptApart) continue;
        // Scope is asked for S, whose group may have other rules than the owner's. A snapshot
        // sharing a module snapshot already written in this loop now holds the new value and
        // normally drops out here.
        if (!SameBits(Mx->Data[static_cast<size_t>(r)].Value, OldValue) || !Mx->ControllerInUpdateScope(ID, S)) continue;
        // Another player's entry stays as it is and the current player gets a copy. The index r is
        // used on that copy too, so ReplaceModuleSnapshot has to keep the record order.
        if (Mx->Player != CurrentPlayer && perPlayer) {
            Mx = Cx->ReplaceModuleSnapshot(k, false);
            L.StructureChanged = true;
        }
        // A shared module snapshot changes for every snapshot that shares it: they all
        // stored the old value.
        Mx->Data[static_cast<size_t>(r)].Value = NewValue;
    }
}

// ==== Snapshot list ====

bool tSnapshotList::AutoUpdateExcluded(const tControlID& anID, float OldValue, float NewValue) const {
    uint8_t module = anID.Module;
    // Module 22 and parameter 34 of module 16 are looked up under module 12, so one exclusion word
    // covers these as well.
    if (module == 22 || (module == 16 && anID.Parameter == 34)) module = 12;
    const auto table = [&](const tChannel* ch) -> const tUpdateExclusions& {
        const uint8_t s = SectionOf(ch);
        return s != 0 ? SectionAutoUpdateExclusions[s - 1] : AutoUpdateExclusions;
    };
    const auto word = [&](const tChannel* ch, uint8_t Type) -> uint16_t {
        return Type >= 1 && Type <= 33 ? table(ch)[Type - 1] : 0;
    };
    const tChannel* ch = ConsoleChannel(ChannelIDOf(anID));
    const bool parameterWise = (module >= 1 && module <= 14) || module == 16 || (module >= 26 && module <= 30);
    if (parameterWise) {
        const uint16_t w = word(ch, module);
        if (w == 0xFFFF) return true;
        // The word packs two parameter numbers, one in each byte: 0x2221 excludes parameters 33
        // and 34. The value 0xFFFF, handled above, excludes the whole module.
        return w != 0 && (anID.Parameter == (w & 0xFF) || anID.Parameter == (w >> 8));
    }
    if (anID.Parameter != 0) return false;
    if (module != 15 && module != 18 && module != 21 && module != 31) return false;
    // A source route is excluded when the route it left or the one it takes is.
    const auto routeExcluded = [&](float Value) {
        // The float's bits are the route code, so a numeric conversion would destroy it. The upper
        // 16 bits are the source channel's ID and a nonzero low byte selects type 8 instead of 14:
        // 0x02050000 means channel 517, type 14.
        const uint32_t r = std::bit_cast<uint32_t>(Value);
        const tChannel* source = ConsoleChannel(static_cast<uint16_t>(r >> 16));
        return word(source, (r & 0xFF) != 0 ? 8 : 14) != 0;
    };
    return routeExcluded(OldValue) || routeExcluded(NewValue);
}

// Gives the snapshots of groups that keep relative changes their own copy of a shared module
// snapshot. It changes no values itself, and a module snapshot with a single user is left alone.
void tSnapshotList::IsolateGroupsForRelativeChanges(const tControlID& ID) {
    const uint16_t channelID = ChannelIDOf(ID);
    const tChannel* ch = ConsoleChannel(channelID);
    if (!ch || !ch->RelativeChangesList) return;
    int hint = -1;
    for (int32_t s = 0; s < Count(); ++s) {
        tConsoleSnapshot* S = Items(s);
        if (!KeepsRelativeChanges(*this, *S, ch, ID.Module)) continue;
        tChannelSnapshot* Cx = ChannelAt(*S, channelID, hint);
        int k = Cx ? Cx->FindModuleIndex(ID.Module) : -1;
        if (k < 0 || Cx->Items(k)->UserCount() <= 1) continue;
        Cx->ReplaceModuleSnapshot(k, false);
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, s);
    }
}

// Must run before the value is written. Snapshots of other groups that share the module snapshot
// and have the controller out of scope move to a copy holding the old value; those in scope keep
// sharing and take the new one.
void tSnapshotList::ReplaceModuleSnapshotsForGroupUpdateScope(const tControlID& ID, tModuleSnapshot* OldModuleSnapshot,
                                                              int32_t aGroupNumber) {
    if (!OldModuleSnapshot) return;
    const uint16_t channelID = ChannelIDOf(ID);
    // One copy per group, shared by that group's snapshots.
    std::vector<tModuleSnapshot*> copies(static_cast<size_t>((Groups ? Groups->Count() : 0) + 1), nullptr);
    int hint = -1;
    for (int32_t p = 0; p < Count(); ++p) {
        tConsoleSnapshot* P = Items(p);
        if (P->GroupNumber == aGroupNumber) continue;
        tChannelSnapshot* Cx = ChannelAt(*P, channelID, hint);
        int k = Cx ? Cx->FindModuleIndex(ID.Module) : -1;
        if (k < 0 || Cx->Items(k) != OldModuleSnapshot || OldModuleSnapshot->ControllerInUpdateScope(ID, P)) continue;
        // Three groups give four entries, with index 0 for snapshots without a group. A group
        // number beyond the table has no entry, so such a snapshot gets a copy of its own.
        tModuleSnapshot** entry = P->GroupNumber < copies.size() ? &copies[P->GroupNumber] : nullptr;
        if (entry && *entry) Cx->SetModuleSnapshot(k, tModuleSnapshotRef(**entry));
        else if (tModuleSnapshot* copy = Cx->ReplaceModuleSnapshot(k, false); entry) *entry = copy;
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, p);
    }
}

// A missing neighbour counts as 0. An empty list therefore starts at 100, appending after 250
// gives 300, and inserting before a first snapshot numbered 100 gives 50.
int32_t tSnapshotList::GetSnapshotNumber(int32_t Index) const {
    const int32_t before = Index >= 1 && Index - 1 < Count() ? Items(Index - 1)->Number : 0;
    const int32_t after = Index >= 0 && Index < Count() ? Items(Index)->Number : 0;
    return NumberBetween(before, after);
}

void tSnapshotList::CreateSnapshot(int32_t Index, TSnapshotDetail& snapshotData) {
    const auto valid = [&](int32_t i) { return i >= 0 && i < Count(); };
    // A valid index in snapshotData.value asks for a duplicate of that snapshot. Otherwise the
    // base is the current snapshot, or the last one, or none when the list is empty.
    const bool duplicate = valid(snapshotData.value);
    int32_t base = duplicate ? snapshotData.value
                   : valid(CurrentSnapshotIndex) ? CurrentSnapshotIndex
                                                 : Count() - 1;
    tConsoleSnapshot* baseSnapshot = valid(base) ? Items(base) : nullptr;
    ScopeSourceSnapshot = baseSnapshot;

    if (!valid(Index)) Index = Count();
    // The new snapshot joins the group of the one just before it; at the front it has no group.
    const uint8_t group = Index > 0 ? Items(Index - 1)->GroupNumber : 0;
    // The number and the MIDI pair are worked out before the insert, because both are derived from
    // the snapshots already in the list.
    const int32_t number = GetSnapshotNumber(Index);
    const uint16_t midi = GetNextMIDIcontrolNumber();

    std::unique_ptr<tConsoleSnapshot> s = tConsoleSnapshot::Create(this, baseSnapshot, number, duplicate, false, false, true);
    s->GroupNumber = group;
    s->MIDIcontrolNumber = midi;
    UndoRenumberValid = false;
    // The insert takes over ownership and leaves s empty, so the later steps need this plain
    // pointer.
    tConsoleSnapshot* made = s.get();
    Insert(Index, std::move(s));
    // "Playing" is the running timecode.
    if (RecordRecallTimes && TransportState().Playing.load()) made->RecallAt = TransportState().Timecode.load();

    // A duplicate is made from a stored snapshot, so the console's marks for changes since the
    // last snapshot stay set.
    if (!duplicate) {
        if (Console()) ClearChangedSinceSnapshot(*Console());
        ChangedSinceSnapshot = 0;
    }
    // The plug-in host and the cue engine keep a snapshot of their own at each position.
    const tSnapshotSettings& g = SnapshotSettings();
    if (g.PluginRackIntegration) ExternalCalls().CreatePluginRackSnapshot(Index, duplicate ? base : -1, made->Name.str());
    if (g.TransformEngineSnapshotControl && duplicate) ExternalCalls().CopyTransformEngineCue(Index, base, snapshotData.cueID);
    else if (g.TransformEngineSnapshotControl) ExternalCalls().CreateTransformEngineCue(Index, snapshotData.cueID);
}

} // namespace zx
