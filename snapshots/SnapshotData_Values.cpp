// Value, scope and lookup operations of the snapshot store.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/Utils.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

bool SnapshotDataValuesTheatreConsole() { return ConsoleMapGlobals().TheatreFlag; }

// Out-of-scope bit of a scope ID; IDs above 7 change nothing.
uint8_t WithScopeBit(uint8_t Flags, uint8_t ScopeID, bool InScope) {
    // A set bit means out of scope: for scope ID 1, InScope false turns flags 0 into 2, and true
    // turns 2 back into 0. The limit of 7 keeps the shift inside the byte.
    if (ScopeID > 7) return Flags;
    const uint8_t bit = static_cast<uint8_t>(1u << ScopeID);
    return InScope ? static_cast<uint8_t>(Flags & ~bit) : static_cast<uint8_t>(Flags | bit);
}

// The EQ parameters that are marked local together within a band (gain, frequency, width,
// type, on-switches of the linked bands).
constexpr std::array<uint8_t, 13> LinkedEQParameters{3, 4, 5, 6, 7, 11, 14, 15, 16, 17, 18, 124, 125};
bool IsLinkedEQParameter(uint8_t p) {
    return std::find(LinkedEQParameters.begin(), LinkedEQParameters.end(), p) != LinkedEQParameters.end();
}

// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t SnapshotDataValuesRoundValue(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The module type names of the pool statistics.
constexpr std::array<const char*, 34> ModuleTypeNames{
    nullptr, "Channel Input", "Aux Send", "Group Send", "EQ", "Dynamics", "Matrix Send", "Filters", "Insert",
    "Channel Delay", "Automation", "Buss Trim", "Fader-Mute", "Panner", "Output", "Graphic EQ", "Control Group",
    "Input Socket", "Output Socket", "External", "Soft Channel", "FX", "Fader", "Solo", "Control Room",
    "Video Link", "Tamblor PreAmp", "Tamblor Filters", "Tamblor EQ", "Tamblor Dyn 1", "Tamblor Dyn 2",
    "Cargo rack", nullptr, "Talkback Trim"};

// The group whose scopes a channel follows: a buss channel follows its buss's group.
const tGroup* ScopeGroupOf(const tChannel& aChannel) {
    if ((aChannel.DataRec.ID >> 8) == ctBusses)
        return Console() ? Console()->FindGroup(static_cast<uint8_t>(aChannel.DataRec.BussID >> 8)) : nullptr;
    return aChannel.Group();
}

} // namespace

// Types past the end of the table and those without a name, such as 0 and 32, give an empty text.
std::string SnapshotModuleTypeName(uint8_t ModuleType) {
    const char* name = ModuleType < ModuleTypeNames.size() ? ModuleTypeNames[ModuleType] : nullptr;
    return name ? name : "";
}

// ==== Module snapshot ====

int32_t tModuleSnapshot::FindControllerIndex(uint8_t aBand, uint8_t aModule, uint8_t aControl) const {
    // Band, module and parameter must all match, since one module snapshot can hold the same
    // parameter for several bands. The first match wins, and -1 means not stored.
    for (size_t i = 0; i < Data.size(); ++i) {
        const tControllerSnapshot& r = Data[i];
        if (r.BandID == aBand && r.ModuleID == aModule && r.ParameterID == aControl) return static_cast<int32_t>(i);
    }
    return -1;
}

// A controller that isn't stored reads as 0, the same as a stored 0. Where the difference matters,
// use FindControllerIndex, as CopyFrom does.
float tModuleSnapshot::GetControllerValue(const tControlID& ID) const {
    const int32_t i = FindControllerIndex(ID.Band, ID.Module, ID.Parameter);
    return i >= 0 ? Data[static_cast<size_t>(i)].Value : 0.0f;
}

// A controller that isn't stored has no flags, so callers treat it as neither out of scope nor
// local.
uint8_t tModuleSnapshot::GetControllerScope(const tControlID& ID) const {
    const int32_t i = FindControllerIndex(ID.Band, ID.Module, ID.Parameter);
    return i >= 0 ? Data[static_cast<size_t>(i)].Flags : 0;
}

// Changes an existing record only; a controller that isn't stored is ignored, not added. With
// DontInherit the value is also marked local, while the record's other flags stay as they are.
void tModuleSnapshot::SetControllerValue(const tControlID& ID, float aValue, bool DontInherit) {
    const int32_t i = FindControllerIndex(ID.Band, ID.Module, ID.Parameter);
    if (i < 0) return;
    tControllerSnapshot& r = Data[static_cast<size_t>(i)];
    r.Value = aValue;
    if (!DontInherit) return;
    r.Flags |= csLocalValue;
    // An EQ band's curve is one setting: a local value of one part makes the band local.
    if ((TypeID == 4 || TypeID == 28) && IsLinkedEQParameter(ID.Parameter))
        for (tControllerSnapshot& o : Data)
            if (o.BandID == ID.Band && IsLinkedEQParameter(o.ParameterID)) o.Flags |= csLocalValue;
}

// Appends without looking for an existing record. Lookups stop at the first match, so a second
// record for the same controller would never be found by them.
void tModuleSnapshot::AddController(uint8_t aBand, uint8_t aModule, float aValue, uint8_t aFlags,
                                    uint8_t aParameter) {
    tControllerSnapshot r;
    r.ParameterID = aParameter;
    r.ModuleID = aModule;
    r.BandID = aBand;
    r.Flags = aFlags;
    r.Value = aValue;
    Data.push_back(r);
}

bool tModuleSnapshot::ControllersInherited(uint8_t ParamID) const {
    // Parameter 0 asks about the whole module snapshot, where a single local record gives false.
    // Any other number is looked up in band 0 only, and counts as inherited when it isn't stored.
    if (ParamID > 0) {
        const int32_t i = FindControllerIndex(0, static_cast<uint8_t>(TypeID), ParamID);
        return i < 0 || (Data[static_cast<size_t>(i)].Flags & csLocalValue) == 0;
    }
    return std::none_of(Data.begin(), Data.end(), [](const tControllerSnapshot& r) { return r.Flags & csLocalValue; });
}

// Three levels must agree: the module's flags, the global scope of the channel's group and
// section, and the controller's own flags. ParentSnapshot decides which list and which snapshot
// group supply the global scope.
bool tModuleSnapshot::ControllerInUpdateScope(const tControlID& ID, const tConsoleSnapshot* ParentSnapshot) const {
    const uint8_t updateBit = 1u << scAutoUpdate;
    // Type 18 isn't stopped by its module flag; its controllers are still tested one by one below.
    if ((ScopeFlags & updateBit) && TypeID != 18) return false;
    // Without a console there is no channel to ask about, so the global scope is left out.
    // Parameter 0 of module 18 isn't subject to it either.
    if (Console() && !(ID.Module == 18 && ID.Parameter == 0)) {
        const tSnapshotList& L = (ParentSnapshot && ParentSnapshot->List) ? *ParentSnapshot->List : SnapshotList();
        const tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(ID.ChannelType * 256 + ID.Channel));
        if (!L.InGlobalUpdateScope(ch, ID.Module, ID.Parameter, ParentSnapshot)) return false;
    }
    const int32_t i = FindControllerIndex(ID.Band, ID.Module, ID.Parameter);
    // A controller that isn't stored counts as in scope once the module and global tests have
    // passed.
    return i < 0 || (Data[static_cast<size_t>(i)].Flags & updateBit) == 0;
}

// Returns the stored setting that tells variants of a module apart. Modules without variants give
// -1, so the comparison in UpdateAllSnapshots finds them equal.
int32_t tModuleSnapshot::ModuleSubType(const tControlID& ID) const {
    const auto value = [&](uint8_t Band, uint8_t Parameter) {
        tControlID v = ID;
        v.Band = Band;
        v.Parameter = Parameter;
        return SnapshotDataValuesRoundValue(GetControllerValue(v));
    };
    switch (ID.Module) {
        case 5: {
            // Band 3 and the key parameters belong to the second dynamics section.
            const bool second = ID.Band == 3 || ID.Parameter == 22 || ID.Parameter == 55 ||
                                (ID.Band == 2 && ID.Parameter == 5);
            // Each section keeps its subtype in its own place. Band 2, parameter 5 reads band 3,
            // parameter 11, while band 1, parameter 5 reads band 0, parameter 58.
            return second ? value(3, 11) : value(0, 58);
        }
        case 21:
        case 31: return value(0, 128);
        case 29: return value(0, 11);
        default: return -1;
    }
}

// A plain sum, so the order of the records doesn't change it and different contents can give the
// same total. An exact comparison needs SameDataAs.
int32_t tModuleSnapshot::GetHashTotal() const {
    // Summed with 32-bit wrap-around.
    uint32_t h = static_cast<uint32_t>(TypeID) + static_cast<uint32_t>(nControls()) + ScopeFlags +
                 static_cast<uint32_t>(CrossfadeTime);
    for (const tControllerSnapshot& r : Data) h += r.ValueBits() + r.Flags;
    return static_cast<int32_t>(h);
}

// Compares record by record in order, so the same controllers in another order count as different.
// The module's ScopeFlags, CrossfadeTime and Player are not compared; a caller that cares about
// them must check them itself.
bool tModuleSnapshot::SameDataAs(const tModuleSnapshot& Other) const {
    if (TypeID != Other.TypeID || Data.size() != Other.Data.size()) return false;
    for (size_t i = 0; i < Data.size(); ++i) {
        // The records are compared in their stored byte form, so padding in the structures can't
        // make equal records look different.
        uint8_t a[tControllerSnapshot::StoredSize], b[tControllerSnapshot::StoredSize];
        Data[i].ToBytes(a);
        Other.Data[i].ToBytes(b);
        if (std::memcmp(a, b, sizeof a) != 0) return false;
    }
    return true;
}

// Copies flags only; values stay. A record with no counterpart in From keeps the flags it has.
void tModuleSnapshot::CopyControllerScope(const tModuleSnapshot& From) {
    const size_t n = From.Data.size();
    size_t next = 0;
    for (tControllerSnapshot& r : Data) {
        // The position after the last match first, so aligned arrays copy in one pass.
        int32_t found = -1;
        if (next < n) {
            const tControllerSnapshot& f = From.Data[next];
            if (f.BandID == r.BandID && f.ModuleID == r.ModuleID && f.ParameterID == r.ParameterID)
                found = static_cast<int32_t>(next);
        }
        if (found < 0) found = From.FindControllerIndex(r.BandID, r.ModuleID, r.ParameterID);
        if (found < 0) continue;
        r.Flags = From.Data[static_cast<size_t>(found)].Flags;
        // If From holds A, B, C and this one A, C, then A matches at 0, the guess at 1 fails for
        // C, and the full search finds it at 2.
        next = static_cast<size_t>(found) + 1;
    }
}

// Adds records for console controllers that this module snapshot lacks, using their default
// values. Records already present keep their values and flags.
void tModuleSnapshot::SynchroniseControllers(tChannel& aChannel) {
    // Holds the flags last seen for each parameter number, whatever the band. A record added for a
    // new band thus takes the flags of a band visited before it; if none was stored, it starts
    // with 0.
    std::array<uint8_t, 256> flags{};
    for (const tModule* m : aChannel) {
        if (m->ID.Module != TypeID) continue;
        for (const tController* c : *m) {
            // Only controllers whose library entry has snapshot type 1 are stored; the rest get no
            // record.
            if (!c->Lib || c->Lib->SnapshotType != 1) continue;
            const uint8_t p = c->ID.Parameter;
            const int32_t i = FindControllerIndex(c->ID.Band, c->ID.Module, p);
            if (i >= 0) {
                flags[p] = Data[static_cast<size_t>(i)].Flags;
            } else {
                tControllerSnapshot r;
                r.ParameterID = p;
                r.ModuleID = c->ID.Module;
                r.BandID = c->ID.Band;
                r.Flags = flags[p];
                r.Value = c->Lib->DefaultValue;
                Data.push_back(r);
            }
        }
    }
}

// ==== Channel snapshot ====

int tChannelSnapshot::FindModuleIndex(uint8_t ModuleType) const {
    // Control group channels keep under type 16 what callers ask for as type 3.
    const uint8_t type = ((ChannelID >> 8) == ctControlGroups && ModuleType == 3) ? 16 : ModuleType;
    int first = -1;
    for (int i = 0; i < Count(); ++i) {
        const tModuleSnapshot* m = Items(i);
        if (m && m->TypeID == type) {
            first = i;
            break;
        }
    }
    if (first < 0) return -1;
    // The second pass looks for the current player's entry. If there is none the first entry of
    // the type is returned, which may be another player's, so code that writes must compare Player
    // first.
    for (int i = first; i < Count(); ++i) {
        const tModuleSnapshot* m = Items(i);
        if (m && m->TypeID == type && m->Player == CurrentPlayer) return i;
    }
    return first;
}

// Steps from one run of equal types to the next and picks the entry for aPlayer in it. Start with
// -1 and continue with each result until Count() is returned. Entries of one type must stand
// together, or a type would be visited twice.
int tChannelSnapshot::FindNextModuleSnapshotIndex(int FromIndex, const tListItem* aPlayer) const {
    const int n = Count();
    // An empty entry counts as type -1, so it forms a run of its own.
    const auto typeAt = [&](int i) { return Items(i) ? Items(i)->TypeID : -1; };
    int i = 0;
    if (FromIndex >= 0) {
        if (FromIndex >= n) return n;
        const int32_t type = typeAt(FromIndex);
        i = FromIndex;
        while (i < n && typeAt(i) == type) ++i;
    }
    if (i >= n || (Items(i) && Items(i)->Player == aPlayer)) return i;
    const int32_t type = typeAt(i);
    int common = -1;
    for (int k = i; k < n && typeAt(k) == type; ++k) {
        const tModuleSnapshot* m = Items(k);
        if (!m) continue;
        if (m->Player == aPlayer) return k;
        if (!m->Player) common = k;
    }
    // The order of choice is the player's own entry, one without a player, then the first of the
    // run. In a run at 4 to 6 whose middle entry alone has no player, an unlisted player gets 5.
    return common >= 0 ? common : i;
}

float tChannelSnapshot::GetControllerValue(const tControlID& ID) const {
    const int i = FindModuleIndex(ID.Module);
    return i >= 0 ? Items(i)->GetControllerValue(ID) : 0.0f;
}

// Lets types 26 to 30 follow the scope of a standard module. Asked with scope module 4, type 28
// becomes 4 and matches; asked with 28 it stays 28, so it can also be addressed directly.
uint8_t tChannelSnapshot::ConvertedVantleID(uint8_t ScopeModuleID, uint8_t SnapshotModuleID) const {
    if (ScopeModuleID >= 26 && ScopeModuleID <= 30) return SnapshotModuleID;
    switch (SnapshotModuleID) {
        // This ID range is channel types 1 to 4, since 1279 is 4 * 256 + 255.
        case 26: return (ChannelID >= 256 && ChannelID <= 1279) ? 1 : 11;
        case 27: return 7;
        case 28: return 4;
        case 29:
        case 30: return 5;
        default: return SnapshotModuleID;
    }
}

void tChannelSnapshot::ChangeModuleScope(uint8_t ModuleID, uint8_t ScopeID, bool InScope, bool AllPlayers) {
    for (int i = Count() - 1; i >= 0; --i) {
        tModuleSnapshot* M = Items(i);
        if (!M) continue;
        const bool playerMatch = AllPlayers || !(List && List->PlayerUpdateExcluded(M->TypeID)) ||
                                 M->Player == CurrentPlayer;
        // Module 0 selects every module snapshot, whichever player it belongs to. For a particular
        // module the player test applies too.
        const bool selected =
            ModuleID == 0 || (ConvertedVantleID(ModuleID, static_cast<uint8_t>(M->TypeID)) == ModuleID && playerMatch);
        if (!selected) continue;
        const uint8_t flags = WithScopeBit(M->ScopeFlags, ScopeID, InScope);
        // With a single user the flags can change in place. A shared one must be replaced, or the
        // other snapshots would change scope as well.
        if (M->UserCount() < 2) {
            M->ScopeFlags = flags;
            continue;
        }
        // Shared: another snapshot may already hold these values with the new flags.
        tModuleSnapshot* same = nullptr;
        // No match is looked for while the module snapshot inherits or when the inherit bit itself
        // is being changed; those cases get a copy.
        if (!(M->ScopeFlags & (1u << scInherit)) && ScopeID != scInherit)
            same = FindIdenticalModuleSnapshot(i, flags, M->CrossfadeTime);
        if (same) {
            SetModuleSnapshot(i, tModuleSnapshotRef(*same));
        } else {
            // A separate variable keeps the loop counter out of the call, which takes its index as
            // something it may change.
            int at = i;
            ReplaceModuleSnapshot(at, true)->ScopeFlags = flags;
        }
    }
}

// Applies the time to the matching module snapshots of every player, with the same choice as
// ChangeModuleScope: in place, share an identical one, or copy.
void tChannelSnapshot::ChangeModuleCrossFade(uint8_t ModuleID, int32_t aCrossfadeTime) {
    int32_t resulting = 0;
    bool any = false;
    for (int i = Count() - 1; i >= 0; --i) {
        tModuleSnapshot* M = Items(i);
        if (!M || ConvertedVantleID(ModuleID, static_cast<uint8_t>(M->TypeID)) != ModuleID) continue;
        any = true;
        resulting = aCrossfadeTime;
        if (M->UserCount() < 2) {
            M->CrossfadeTime = aCrossfadeTime;
            continue;
        }
        tModuleSnapshot* same = nullptr;
        if (!(M->ScopeFlags & (1u << scInherit))) same = FindIdenticalModuleSnapshot(i, M->ScopeFlags, aCrossfadeTime);
        if (same) {
            SetModuleSnapshot(i, tModuleSnapshotRef(*same));
        } else {
            int at = i;
            ReplaceModuleSnapshot(at, true)->CrossfadeTime = aCrossfadeTime;
        }
    }
    if (!any || !OwnerSnapshot) return;
    // A longer time can be taken over directly. After a change to 0 the longest time may be gone,
    // and only a scan of the whole snapshot finds the new one.
    if (resulting != 0) {
        if (resulting > static_cast<int32_t>(OwnerSnapshot->CrossFadeTime))
            OwnerSnapshot->CrossFadeTime = static_cast<uint16_t>(resulting);
    } else {
        OwnerSnapshot->CheckCrossfades();
    }
}

void tChannelSnapshot::ChangeControllerScope(const tControlID& ID, uint8_t ScopeID, bool InScope, bool AllPlayers) {
    for (int i = Count() - 1; i >= 0; --i) {
        tModuleSnapshot* M = Items(i);
        if (!M || M->TypeID != ID.Module) continue;
        if (!(AllPlayers || !(List && List->PlayerUpdateExcluded(M->TypeID)) || M->Player == CurrentPlayer)) continue;
        // The split comes before the loop over the records, so the flags are changed in this
        // snapshot's copy and not in one that others use.
        if (M->UserCount() > 1) {
            int at = i;
            M = ReplaceModuleSnapshot(at, true);
        }
        for (tControllerSnapshot& r : M->Data) {
            if (r.ModuleID != ID.Module) continue;
            // An aux send's parameter 0 stands for every parameter of that aux.
            const bool match = ID.Module == 2
                                   ? r.BandID == ID.Band && (ID.Parameter == 0 || r.ParameterID == ID.Parameter)
                                   : r.ParameterID == ID.Parameter;
            // Outside aux sends the band isn't compared, so a change to EQ parameter 4 reaches
            // that parameter in every band.
            if (match) r.Flags = WithScopeBit(r.Flags, ScopeID, InScope);
        }
    }
}

// Takes over title, preset and module snapshots from the source. Pooled module snapshots are
// shared, others are copied, and Fader-Mute ones keep their own records apart from the fader
// level.
void tChannelSnapshot::CopyFrom(tChannelSnapshot& aChannelSnapshot) {
    // Copying onto itself has to stop here, because the items are emptied before the source is
    // read.
    if (&aChannelSnapshot == this) return;
    tChannelSnapshot& Source = aChannelSnapshot;
    // A title no other snapshot uses survives as an alias.
    if (List && List->Aliases && List->UniqueChannelName(ChannelID, ChannelTitle))
        List->Aliases->Add(CreateCopy(List, nullptr, *this, true));
    // The alias above must be made first, since it is a copy of this channel snapshot with its old
    // title.
    ChannelTitle = Source.ChannelTitle;
    ChannelPreset = Source.ChannelPreset;

    // The own Fader-Mute module snapshots stay; the rest are let go.
    std::vector<tModuleSnapshotRef> kept;
    auto old = std::move(FItems);
    // A container that has been moved from has no guaranteed content, so it is emptied explicitly
    // before the new entries are added.
    FItems.clear();
    MarkChanged();
    for (tModuleSnapshotRef& r : old)
        if (r && r->TypeID == 12) kept.push_back(std::move(r));
    // Module snapshots that both sides share survive this, because the source holds references of
    // its own.
    old.clear();

    // Each Fader-Mute position of the source takes the next kept one; with more Fader-Mute
    // module snapshots on one side than the other, the extra source ones are shared and the
    // extra kept ones let go with the kept list.
    size_t nextKept = 0;
    for (tModuleSnapshot* S : Source) {
        if (!S) continue;
        if (S->TypeID == 12 && nextKept < kept.size()) {
            int at = Add(std::move(kept[nextKept++]));
            tModuleSnapshot* K = Items(at);
            // A kept module snapshot may still be used by other snapshots, so it is split before
            // the level, name and flags are written.
            if (K->UserCount() > 1) K = ReplaceModuleSnapshot(at, true);
            tControlID fader;
            fader.Module = 12;
            fader.Parameter = 33;
            // The check matters because a missing level reads as 0, which would otherwise be
            // written over the kept one. The last argument leaves the value unmarked as local.
            if (S->FindControllerIndex(0, 12, 33) >= 0) K->SetControllerValue(fader, S->GetControllerValue(fader), false);
            K->Name = S->Name;
            K->ScopeFlags = S->ScopeFlags;
            K->CrossfadeTime = S->CrossfadeTime;
        } else if (S->Pool) {
            AppendShared(S);
        } else {
            // The source owns it: this one needs values of its own.
            AppendNew(tModuleSnapshot::CreateCopy(*S));
        }
    }
}

// Unsigned arithmetic makes overflow wrap in a defined way. Adding up characters ignores their
// order, so titles AB and BA give the same total.
int32_t tChannelSnapshot::GetHashTotal() const {
    uint32_t h = ChannelID;
    for (unsigned char c : ChannelTitle.str()) h += c;
    for (const tModuleSnapshot* m : *this)
        if (m) h += static_cast<uint32_t>(m->GetHashTotal());
    return static_cast<int32_t>(h);
}

// ==== Console snapshot ====

int32_t tSnapshotList::GetHashTotal() const {
    uint32_t h = static_cast<uint32_t>(MIDIsafe) + RelaySafe + MIDIcontrol + MIDIoutput + AutoUpdateOptions + GroupOptions;
    for (uint16_t w : AutoUpdateExclusions) h += w;
    for (int i = 0; i < Count(); ++i) h += static_cast<uint32_t>(Items(i)->GetHashTotal());
    return static_cast<int32_t>(h);
}

int32_t tConsoleSnapshot::GetHashTotal() const {
    uint32_t h = static_cast<uint32_t>(Name.size());
    for (unsigned char c : Name.view()) h += c;
    h += MiscScope;
    if (MIDIlist) h += static_cast<uint32_t>(MIDIlist->GetHashTotal());
    h += RelaySnapshot[0] + RelaySnapshot[1];
    h += static_cast<uint32_t>(Number) + CrossFadeTime + GroupNumber + (SkipPrevNext ? 1u : 0u);
    for (int32_t t : {RecallAt, Duration, PlayFrom, PlayTo, LocateTo}) h += static_cast<uint32_t>(t);
    h += NotesFontColour + NotesColour + NotesFontSize + NotesFontStyle;
    for (unsigned char c : Notes) h += c;
    for (const tChannelSnapshot* cs : *this) h += static_cast<uint32_t>(cs->GetHashTotal());
    return static_cast<int32_t>(h);
}

// Sets the snapshot's time to the longest one among its module snapshots, starting from 0, so a
// snapshot without crossfades ends up with 0.
void tConsoleSnapshot::CheckCrossfades() {
    CrossFadeTime = 0;
    for (const tChannelSnapshot* cs : *this)
        for (const tModuleSnapshot* m : *cs)
            if (m && m->CrossfadeTime > static_cast<int32_t>(CrossFadeTime))
                CrossFadeTime = static_cast<uint16_t>(m->CrossfadeTime);
}

// ==== Pool ====

void tModuleSnapshotList::ShowStatistics() const {
    std::array<int32_t, 128> counts{};
    // Types outside 0 to 127 are left out, which keeps the index inside the array.
    for (const tModuleSnapshot* m : *this)
        if (m->TypeID >= 0 && m->TypeID < 128) ++counts[static_cast<size_t>(m->TypeID)];
    MessageProc(Count() == 0 ? "no module snapshots stored" : "module snapshot totals");
    for (size_t t = 0; t < counts.size(); ++t) {
        if (counts[t] == 0) continue;
        // A type without a name is reported by number, for example as "type 32".
        const char* name = t < ModuleTypeNames.size() ? ModuleTypeNames[t] : nullptr;
        MessageProc(NumberToText(counts[t]) + " " + (name ? std::string(name) : "type " + NumberToText(static_cast<int32_t>(t))));
    }
}

// ==== Snapshot list ====

namespace {

// Pointers to members name the four sets that make up one kind of scope, so InGlobalScope can
// serve recall and update with the same code.
struct tScopeSets {
    uint32_t tGroup::*GroupModules;
    tByteSet256 tGroup::*GroupControllers;
    uint32_t tSectionScopeRec::*SectionModules;
    tSet256 tSectionScopeRec::*SectionControllers;
};
constexpr tScopeSets RecallSets{&tGroup::GlobalModuleRecallScope, &tGroup::GlobalControllerRecallScope,
                                &tSectionScopeRec::ModuleRecallScope, &tSectionScopeRec::ControllerRecallScope};
constexpr tScopeSets UpdateSets{&tGroup::GlobalModuleUpdateScope, &tGroup::GlobalControllerUpdateScope,
                                &tSectionScopeRec::ModuleUpdateScope, &tSectionScopeRec::ControllerUpdateScope};

// The set has 32 bits, so types above 31 are never in it. The test also prevents a shift wider
// than the word, which would be undefined.
bool InModuleSet(uint32_t Set, uint8_t ModuleType) { return ModuleType <= 31 && ((Set >> ModuleType) & 1u); }

// The group's sets decide first and the section's sets can only narrow the result. A channel that
// is missing or has no group is out of scope.
bool InGlobalScope(const tSnapshotList& L, const tScopeSets& Sets, const tChannel* aChannel, uint8_t ModuleType,
                   uint8_t Parameter, const tConsoleSnapshot* aSnapshot) {
    if (!aChannel) return false;
    const tGroup* g = ScopeGroupOf(*aChannel);
    if (!g) return false;
    bool result = InModuleSet(g->*Sets.GroupModules, ModuleType);
    // Parameter 0 asks about the module alone, so the controller set isn't consulted.
    if (result && Parameter != 0) result = InSet256(g->*Sets.GroupControllers, Parameter);
    const uint8_t section = aChannel->DataRec.Section;
    // Sections count only on Theatre consoles and only from 1 to 4; this also guards the section -
    // 1 index below.
    if (!result || !SnapshotDataValuesTheatreConsole() || section < 1 || section > 4) return result;
    // A snapshot of a group that no longer exists uses the list's section scope.
    const tSectionScope* scope = nullptr;
    if (aSnapshot && aSnapshot->GroupNumber != 0 && L.Groups) scope = L.Groups->GroupSectionScope(aSnapshot->GroupNumber);
    // Calls without a snapshot and snapshots in group 0 end up here too.
    if (!scope) scope = &L.SectionScope;
    const tSectionScopeRec& r = (*scope)[section - 1];
    result = InModuleSet(r.*Sets.SectionModules, ModuleType);
    if (result && Parameter != 0) result = InSet256(r.*Sets.SectionControllers, Parameter);
    return result;
}

} // namespace

bool tSnapshotList::InGlobalRecallScope(const tChannel* aChannel, uint8_t ModuleType, uint8_t Parameter,
                                        const tConsoleSnapshot* aSnapshot) const {
    return InGlobalScope(*this, RecallSets, aChannel, ModuleType, Parameter, aSnapshot);
}

bool tSnapshotList::InGlobalUpdateScope(const tChannel* aChannel, uint8_t ModuleType, uint8_t Parameter,
                                        const tConsoleSnapshot* aSnapshot) const {
    return InGlobalScope(*this, UpdateSets, aChannel, ModuleType, Parameter, aSnapshot);
}

tConsoleSnapshot* tSnapshotList::Snapshot(int32_t Index) const {
    return (Index >= 0 && Index < Count()) ? Items(Index) : nullptr;
}

// While a setlist is selected, Index is a position in the setlist, not in this list. Pair it with
// GetCurrentSnapshotIndex or GetSurfaceSnapshotIndex, which switch in the same way; Snapshot()
// takes positions in this list only.
tConsoleSnapshot* tSnapshotList::GetSnapshot(int32_t Index) const {
    auto& setlists = SnapshotServiceCalls();
    return setlists.SetlistSelected() ? setlists.SetlistSnapshot(Index) : Snapshot(Index);
}

int32_t tSnapshotList::GetCurrentSnapshotIndex() const {
    auto& setlists = SnapshotServiceCalls();
    return setlists.SetlistSelected() ? setlists.SetlistCurrentIndex() : CurrentSnapshotIndex;
}

int32_t tSnapshotList::GetSurfaceSnapshotIndex() const {
    auto& setlists = SnapshotServiceCalls();
    return setlists.SetlistSelected() ? setlists.SetlistSelectedIndex() : SurfaceSnapshotIndex;
}

std::string tSnapshotList::SnapshotNumber(int32_t anIndex) const {
    const tConsoleSnapshot* s = Snapshot(anIndex);
    return s ? SnapshotNumberToStr(s->Number) : std::string();
}

std::string tSnapshotList::SnapshotName(int32_t anIndex) const {
    const tConsoleSnapshot* s = Snapshot(anIndex);
    if (!s) return {};
    std::string text = SnapshotNumberToStr(s->Number);
    // Number 250 named Intro gives "2.50 Intro"; without a name there is no trailing space.
    if (!s->Name.str().empty()) text += " " + s->Name.str();
    return text;
}

std::string tSnapshotList::SnapshotNameOnly(int32_t anIndex) const {
    const tConsoleSnapshot* s = Snapshot(anIndex);
    return s ? s->Name.str() : std::string();
}

// The division drops the remainder, so with Divider 100 the numbers 200 to 299 all match 2 and the
// first in list order is returned. Divider 1 asks for an exact number.
int32_t tSnapshotList::FindSnapshotIndex(int32_t aNumber, int32_t Divider) const {
    if (Divider == 0) return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->Number / Divider == aNumber) return i;
    return -1;
}

uint16_t tSnapshotList::GetNextMIDIcontrolNumber() const {
    if (Count() == 1) return 16;
    // Ordered by controller number, then value.
    const auto key = [](uint16_t n) { return static_cast<uint16_t>((n & 0xFF) << 8 | n >> 8); };
    uint16_t best = 16;
    for (const tConsoleSnapshot* s : *this)
        if (key(s->MIDIcontrolNumber) > key(best)) best = s->MIDIcontrolNumber;
    uint32_t controller = best & 0xFF;
    uint32_t value = best >> 8;
    // After value 127 the next controller starts at 0: controller 16, value 127 is followed by 17,
    // value 0. A result of 0 means the range is used up.
    if (value >= 127) {
        if (controller > 18) return 0;
        ++controller;
        value = 0;
    } else {
        ++value;
    }
    // Controller 19 hands out values 0 to 125 only.
    if (controller == 19 && value >= 126) return 0;
    // For example, controller 16 with value 5 is 1296, and the next pair is 6 * 256 + 16 = 1552.
    return static_cast<uint16_t>(value << 8 | controller);
}

int32_t tSnapshotList::FindMIDIcontrolNumber(uint16_t Pair) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->MIDIcontrolNumber == Pair) return i;
    return -1;
}

bool tSnapshotList::UniqueChannelName(uint16_t aChannelID, const tShortString<31>& aChannelTitle) const {
    int32_t uses = 0;
    for (const tConsoleSnapshot* s : *this) {
        const int i = s->FindChannelIndex(aChannelID);
        // One use is allowed because the channel snapshot being asked about is normally in the
        // list itself. The second use settles the answer and ends the search.
        if (i >= 0 && s->Items(i)->ChannelTitle.str() == aChannelTitle.str() && ++uses >= 2) return false;
    }
    return true;
}

std::string SnapshotNumberToStr(int32_t aNumber) {
    char text[64];
    // Numbers are stored in hundredths, so 250 becomes "2.50" and 5 becomes "0.05".
    std::snprintf(text, sizeof text, "%.2f", aNumber / 100.0);
    return std::string(text).substr(0, 31);
}

} // namespace zx
