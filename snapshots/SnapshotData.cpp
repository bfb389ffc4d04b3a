/*
 * Stores the console's state as snapshots and keeps the stored ones up to date. A console snapshot
 * holds one channel snapshot per channel, sorted by ID, and these hold handles to module snapshots
 * with the controller values; module snapshots in the pool can be shared by many console
 * snapshots, so a change is made by putting a new one in place of the old. Handles count the
 * users, and the pool decides what happens when the last one goes. Updates compare the live
 * modules with the stored records and store again what differs, and UpdateSnapshotGroup carries
 * such changes on to the other members of a group. The store and its notices are parts of the
 * session, and display changes go out through AnnounceSnapshotDisplay.
 */
#include "snapshots/SnapshotData.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_Formats.h"
#include "foundation/IOCalls.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/TreeParts.h"
#include "platform/LongJob.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotices.h"

namespace zx {

namespace {

bool TheatreConsole() { return ConsoleMapGlobals().TheatreFlag; }

// The controllers of a module that a snapshot takes.
bool TakesController(const tController& c, bool IncludeSystem, bool ForPreset) {
    if (!c.Lib) return false;
    const uint8_t t = c.Lib->SnapshotType;
    // Type 1 is taken in every case, type 2 only with the system controllers and type 3 only for
    // presets; a controller of another type gets no record.
    return t == 1 || (t == 2 && IncludeSystem) || (t == 3 && ForPreset);
}

tControllerSnapshot SnapshotDataRecordOf(const tController& c) {
    tControllerSnapshot r;
    r.ParameterID = c.ID.Parameter;
    r.ModuleID = c.ID.Module;
    r.BandID = c.ID.Band;
    // Scope flags start clear. UpdateSnapshotGroup copies the old record's flags over them when it
    // stores a module again.
    r.Flags = 0;
    r.Value = c.Value;
    return r;
}

// Exact equality of stored and live values, route codes included.
bool SameValue(float a, float b) { return a == b || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Where each controller's records lie in a module snapshot, made on the first search that
// misses the next record: without it, every controller without a record walks the whole
// snapshot, which grows with the square of a channel's modules of one type.
class tRecordIndex {
public:
    // Keeps a reference: the snapshot must outlive the index, and its Data must not change once
    // the positions have been built.
    explicit tRecordIndex(const tModuleSnapshot& S) : FS(S) {}

    // The first record of the controller at or after pos, circularly; -1 when none.
    int32_t Find(const tControlID& ID, int32_t pos) {
        // pos must be a valid position, so the snapshot may not be empty; ModuleMatchesSnapshot
        // returns before this when it is.
        const int32_t n = FS.nControls();
        const tControllerSnapshot& next = FS.Data[static_cast<size_t>(pos)];
        if (next.ParameterID == ID.Parameter && next.ModuleID == ID.Module && next.BandID == ID.Band) return pos;
        if (!FBuilt) {
            // One sorted array of (key, position): a single allocation for the whole snapshot.
            FPositions.reserve(static_cast<size_t>(n));
            for (int32_t j = 0; j < n; ++j) {
                const tControllerSnapshot& r = FS.Data[static_cast<size_t>(j)];
                FPositions.emplace_back(Key(r.ParameterID, r.ModuleID, r.BandID), j);
            }
            // Pairs sort by key and then by position, so the records of one controller stand
            // together in their order in the snapshot.
            std::sort(FPositions.begin(), FPositions.end());
            FBuilt = true;
        }
        const uint32_t key = Key(ID.Parameter, ID.Module, ID.Band);
        // INT32_MIN lies below every real position, so this finds the first record of the key or
        // the place where it would stand.
        const auto first = std::lower_bound(FPositions.begin(), FPositions.end(), std::make_pair(key, INT32_MIN));
        if (first == FPositions.end() || first->first != key) return -1;
        const auto after = std::lower_bound(first, FPositions.end(), std::make_pair(key, pos));
        // With records at positions 3 and 40, a search from 10 gives 40, and one from 41 finds
        // nothing further and wraps round to 3.
        return after != FPositions.end() && after->first == key ? after->second : first->second;
    }

private:
    // Each part has 8 bits of its own, so different controllers cannot share a key: parameter 7,
    // module 4, band 2 gives 0x020407.
    static uint32_t Key(uint8_t Parameter, uint8_t Module, uint8_t Band) {
        return static_cast<uint32_t>(Parameter) | (static_cast<uint32_t>(Module) << 8) | (static_cast<uint32_t>(Band) << 16);
    }
    const tModuleSnapshot& FS;
    bool FBuilt = false;
    std::vector<std::pair<uint32_t, int32_t>> FPositions;
};

// The record indexes of one channel snapshot's module snapshots, by module type, each made once
// however many modules of that type the channel has.
class tRecordIndexes {
public:
    tRecordIndex& Of(uint8_t Type, const tModuleSnapshot& S) {
        std::unique_ptr<tRecordIndex>& index = FByType[Type];
        // S counts only on the first call for a type; later calls get the same index whatever they
        // pass. Callers must therefore stop asking for a type once its module snapshot has been
        // replaced.
        if (!index) index = std::make_unique<tRecordIndex>(S);
        return *index;
    }

private:
    std::array<std::unique_ptr<tRecordIndex>, 256> FByType;
};

// Whether the module's snapshot controllers still hold the stored values. Records are found
// circularly from where the previous search ended (pos, kept across the modules of one
// type), so aligned arrays take one pass however many bands the type has.
bool ModuleMatchesSnapshot(const tModule& Module, const tModuleSnapshot& S, tRecordIndex& Index, int32_t& pos) {
    const int32_t n = S.nControls();
    // A snapshot without records matches any module, and the search below could not start in it.
    if (n == 0) return true;
    for (const tController* c : Module) {
        // Only type 1 is compared. System and preset controllers may be stored as well, but a
        // change in them does not make a module count as changed.
        if (!c->Lib || c->Lib->SnapshotType != 1) continue;
        if (c->ID.Parameter == 255) continue;
        const int32_t found = Index.Find(c->ID, pos);
        // A controller without a record has nothing to differ from, so it is passed over and pos
        // stays where it was.
        if (found < 0) continue;
        // Continues behind the record just found, from the last one back to the start: with 4
        // records, after 3 comes 0.
        pos = (found + 1) % n;
        if (!SameValue(S.Data[static_cast<size_t>(found)].Value, c->OutputValue)) return false;
    }
    return true;
}

// The console's current nodal processor allocation: the input route of each node channel.
bool CurrentNodalAllocation(std::vector<int32_t>& Allocation) {
    const tNodalProcessors* np = ConsoleMapGlobals().NodalProcessors;
    // On false the list passed in is untouched, so UpdateSnapshot keeps the allocation stored
    // before.
    if (!np) return false;
    Allocation.clear();
    Allocation.reserve(static_cast<size_t>(np->Count()));
    for (const tChannel* ch : *np) Allocation.push_back(ch->DataRec.InputRoute);
    return true;
}

std::array<uint32_t, 2> CurrentRelayOutputs() {
    return IOCalls().RelayOutputs();
    return {};
}

} // namespace

// ==== Records ====

bool InSet256(const tSet256& Set, uint8_t Member) { return (Set[Member >> 3] >> (Member & 7)) & 1; }

// The set is a row of 32 bytes with the lowest bit first: member 10 is bit 2 of byte 1, so its
// mask is 4.
void IncludeSet256(tSet256& Set, uint8_t Member, bool On) {
    const uint8_t bit = static_cast<uint8_t>(1u << (Member & 7));
    if (On) Set[Member >> 3] |= bit;
    else Set[Member >> 3] &= static_cast<uint8_t>(~bit);
}

tSet256 FullSet256() {
    tSet256 s;
    s.fill(0xFF);
    return s;
}

// The stored record has 8 bytes: three for the controller, one for the flags, then the value in
// little-endian order. out must have room for them.
void tControllerSnapshot::ToBytes(uint8_t* out) const {
    out[0] = ParameterID;
    out[1] = ModuleID;
    out[2] = BandID;
    out[3] = Flags;
    tPXStream::ToLE<uint32_t>(ValueBits(), out + 4);
}

tControllerSnapshot tControllerSnapshot::FromBytes(const uint8_t* in) {
    tControllerSnapshot r;
    r.ParameterID = in[0];
    r.ModuleID = in[1];
    r.BandID = in[2];
    r.Flags = in[3];
    r.SetValueBits(tPXStream::FromLE<uint32_t>(in + 4));
    return r;
}

// The bits are copied, not converted as a number, so a code kept in the float comes back exactly
// as it was.
uint32_t tControllerSnapshot::ValueBits() const { return std::bit_cast<uint32_t>(Value); }
void tControllerSnapshot::SetValueBits(uint32_t Bits) { Value = std::bit_cast<float>(Bits); }

tSnapshotControllerScope DefaultSnapshotControllerScope() {
    tSnapshotControllerScope s;
    for (tSet256& e : s) e = FullSet256();
    // Entries are counted from 1, hence 10 − 1. This one starts empty while the rest start full.
    s[10 - 1] = tSet256{};
    return s;
}

// The record fills 72 bytes: two words of module scope, then the recall set at 8 and the update
// set at 40, 32 bytes each. FromBytes must keep the same offsets.
void tSectionScopeRec::ToBytes(uint8_t* out) const {
    tPXStream::ToLE<uint32_t>(ModuleRecallScope, out);
    tPXStream::ToLE<uint32_t>(ModuleUpdateScope, out + 4);
    std::memcpy(out + 8, ControllerRecallScope.data(), 32);
    std::memcpy(out + 40, ControllerUpdateScope.data(), 32);
}

tSectionScopeRec tSectionScopeRec::FromBytes(const uint8_t* in) {
    tSectionScopeRec r;
    r.ModuleRecallScope = tPXStream::FromLE<uint32_t>(in);
    r.ModuleUpdateScope = tPXStream::FromLE<uint32_t>(in + 4);
    std::memcpy(r.ControllerRecallScope.data(), in + 8, 32);
    std::memcpy(r.ControllerUpdateScope.data(), in + 40, 32);
    return r;
}

void InitialiseSectionScopeRec(tSectionScopeRec& Rec) {
    Rec.ModuleRecallScope = DefaultSectionModuleScope;
    Rec.ModuleUpdateScope = DefaultSectionModuleScope;
    Rec.ControllerRecallScope = FullSet256();
    Rec.ControllerUpdateScope = FullSet256();
}

// The name takes bytes 0 to 31, four section records of 72 bytes reach from 32 to 319, and the
// four change words follow at 320. A section record of another size would run into the fixed
// offset 320.
void tSnapshotGroupRec::ToBytes(uint8_t* out) const {
    Name.ToBytes(out);
    for (size_t k = 0; k < 4; ++k) SectionScope[k].ToBytes(out + 32 + k * tSectionScopeRec::StoredSize);
    for (size_t k = 0; k < 4; ++k) tPXStream::ToLE<uint32_t>(RelativeChanges[k], out + 320 + k * 4);
}

tSnapshotGroupRec tSnapshotGroupRec::FromBytes(const uint8_t* in) {
    tSnapshotGroupRec r;
    r.Name.FromBytes(in);
    for (size_t k = 0; k < 4; ++k) r.SectionScope[k] = tSectionScopeRec::FromBytes(in + 32 + k * tSectionScopeRec::StoredSize);
    for (size_t k = 0; k < 4; ++k) r.RelativeChanges[k] = tPXStream::FromLE<uint32_t>(in + 320 + k * 4);
    return r;
}

// ==== Module snapshot ====

tModuleSnapshot::tModuleSnapshot() = default;

namespace {

// Gives the modules in channel order, as pointers into the live channel; a null channel gives an
// empty list.
std::vector<const tModule*> ModulesOfType(const tChannel* aChannel, uint8_t aModuleType) {
    std::vector<const tModule*> modules;
    if (aChannel)
        for (const tModule* m : *aChannel)
            if (m->ID.Module == aModuleType) modules.push_back(m);
    return modules;
}

// Asks the memory ahead for the fields a snapshot reads of a module's controllers: a
// snapshot reads every controller of a tree far larger than the caches, module by module,
// and the next module's are not where the processor would guess.
void AskAheadFor(const tModule& Module) {
    for (const tController* c : Module) __builtin_prefetch(&c->Lib);
}

// The records of a module's controllers that a snapshot takes, appended to Data in order.
void TakeControllerValues(std::vector<tControllerSnapshot>& Data, const tModule& Module, bool IncludeSystem,
                          bool ForPreset) {
    for (const tController* c : Module) {
        AskAheadOfController(*c);
        if (TakesController(*c, IncludeSystem, ForPreset)) Data.push_back(SnapshotDataRecordOf(*c));
    }
}

// Counts controllers that will not be taken too, so room reserved from it is enough in any case.
// The threads filling values later rely on this: they append without allocating.
size_t ControllersOf(std::span<const tModule* const> Modules) {
    size_t controllers = 0;
    for (const tModule* m : Modules) controllers += static_cast<size_t>(m->Count());
    return controllers;
}

// The values of a channel snapshot made without them (CreateModuleSnapshots with ValuesLater):
// each module snapshot takes those of the channel's modules of its type, in channel order.
void TakeChannelValues(tChannelSnapshot& C, const tChannel& Channel, bool IncludeSystem, bool ForPreset) {
    for (tModuleSnapshot* M : C) {
        const auto type = static_cast<uint8_t>(M->TypeID);
        const tModule* last = nullptr;
        for (const tModule* m : Channel) {
            if (m->ID.Module != type) continue;
            // Works one module behind the loop, so that the next module's memory is already asked
            // for while this one's controllers are read.
            if (last) {
                AskAheadFor(*m);
                TakeControllerValues(M->Data, *last, IncludeSystem, ForPreset);
            }
            last = m;
        }
        // The last module of the type has no successor to trigger it, so it is taken here.
        if (last) TakeControllerValues(M->Data, *last, IncludeSystem, ForPreset);
    }
}

} // namespace

tModuleSnapshot::tModuleSnapshot(const tSnapshotList* Store, tChannel* aChannel, uint8_t aModuleType,
                                 uint8_t aScopeFlags, bool IncludeSystem, bool ForPreset)
    : tModuleSnapshot(Store, aChannel, ModulesOfType(aChannel, aModuleType), aModuleType, aScopeFlags, IncludeSystem,
                      ForPreset) {}

tModuleSnapshot::tModuleSnapshot(const tSnapshotList* Store, tChannel* aChannel, std::span<const tModule* const> Modules,
                                 uint8_t aModuleType, uint8_t aScopeFlags, bool IncludeSystem, bool ForPreset)
    : TypeID(aModuleType), TimeStored(DateTimeNow()), ScopeFlags(aScopeFlags), IgnoreScope(IncludeSystem) {
    // Without a channel the snapshot keeps its type, time and flags but gets no name, player or
    // values.
    if (!aChannel) return;
    Name = aChannel->DataRec.Title;
    // The player is recorded only on input channels, and only for module types kept per player. It
    // later decides whether a new module snapshot replaces the old one or stands beside it.
    if (MainChannelType(aChannel->DataRec.ID) == ctInputs && Store && Store->PlayerUpdateExcluded(aModuleType))
        Player = aChannel->DataRec.CurrentPlayer.Item;
    // Room for every controller of the modules of the type, reserved once.
    Data.reserve(ControllersOf(Modules));
    for (size_t i = 0; i < Modules.size(); ++i) {
        if (i + 1 < Modules.size()) AskAheadFor(*Modules[i + 1]);
        TakeControllerValues(Data, *Modules[i], IncludeSystem, ForPreset);
    }
}

// The copy takes neither the pool nor the users nor the original console snapshot, so the caller
// has to adopt it. Source is changed too: it lists the copy as a child.
std::unique_ptr<tModuleSnapshot> tModuleSnapshot::CreateCopy(tModuleSnapshot& Source) {
    auto m = std::make_unique<tModuleSnapshot>();
    m->TypeID = Source.TypeID;
    m->Name = Source.Name;
    m->Player = Source.Player;
    m->ScopeFlags = Source.ScopeFlags;
    m->CrossfadeTime = Source.CrossfadeTime;
    m->Data = Source.Data;
    m->TimeStored = DateTimeNow();
    m->ParentModuleSnapshot = &Source;
    Source.ChildSnapshots.Add(m.get());
    return m;
}

// Cuts the link in both directions. Parent and copy are freed in no fixed order, and whichever
// stays would otherwise keep a pointer to freed memory.
tModuleSnapshot::~tModuleSnapshot() {
    if (ParentModuleSnapshot) ParentModuleSnapshot->ChildSnapshots.Extract(this);
    for (tModuleSnapshot* child : ChildSnapshots) child->ParentModuleSnapshot = nullptr;
}

// ==== Handles ====

tModuleSnapshotRef::tModuleSnapshotRef(std::unique_ptr<tModuleSnapshot> M) : P(std::move(M)) {
    if (P) ++P->FUsers;
}

// A handle counts twice: its hold keeps the module snapshot alive, and FUsers tells the pool
// whether a channel still uses it. The pool's own hold adds no user.
tModuleSnapshotRef::tModuleSnapshotRef(tModuleSnapshot& M) : P(M) { ++P->FUsers; }

tModuleSnapshotRef::tModuleSnapshotRef(const tModuleSnapshotRef& Other) noexcept : P(Other.P) {
    if (P) ++P->FUsers;
}

// The argument is already a copy, so swapping also copes with assignment to itself, and the module
// snapshot held before leaves with Other.
tModuleSnapshotRef& tModuleSnapshotRef::operator=(tModuleSnapshotRef Other) noexcept {
    std::swap(P, Other.P);
    return *this;
}

void tModuleSnapshotRef::reset() noexcept {
    if (!P) return;
    // Held here until the pool has decided, so that it is not freed under the decision.
    tModuleSnapshotHold held = std::move(P);
    // The pool is asked only when the count reaches 0. It may drop its own hold in that call, and
    // then held is the last one and frees the module snapshot on return.
    if (--held->FUsers == 0 && held->Pool) held->Pool->LastUserGone(*held);
}

// Gives back Users handles in one step. The caller must have forgotten those handles already, or
// they would be counted down twice.
void tModuleSnapshotRef::LetGo(tModuleSnapshot& M, int32_t Users) noexcept {
    if (Users <= 0) return;
    // The last of the holds goes after the pool has decided, as for a single reset.
    M.FHolders -= Users - 1;
    // Takes over one hold that is already counted instead of adding one. With Users = 3, FHolders
    // falls by 2 above and by 1 when held goes.
    tModuleSnapshotHold held(M, tModuleSnapshotHold::tNotCounted{});
    M.FUsers -= Users;
    if (M.FUsers == 0 && M.Pool) M.Pool->LastUserGone(M);
}

// ==== Channel titles ====

namespace {

// A title as stored: the length byte and all 31 character bytes.
using tTitleBytes = std::array<uint8_t, tShortString<31>::StoredSize>;

tTitleBytes BytesOf(const tShortString<31>& s) {
    tTitleBytes b;
    s.ToBytes(b.data());
    return b;
}

uint64_t HashOf(const tTitleBytes& b) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // Reads 8 bytes at a time, so the stored size must be a multiple of 8; a title's 32 bytes make
    // four rounds.
    for (size_t i = 0; i < b.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        // Folds the high half into the low half, as the table uses the low bits and the per-thread
        // memory the top ones.
        h ^= h >> 32;
    }
    return h;
}

struct tTitleHash {
    size_t operator()(const tShortString<31>& s) const { return static_cast<size_t>(HashOf(BytesOf(s))); }
};
// Compares the same bytes that are hashed, as the set requires: titles that are equal here have
// equal hashes.
struct tTitleSame {
    bool operator()(const tShortString<31>& a, const tShortString<31>& b) const { return BytesOf(a) == BytesOf(b); }
};

// The titles of every channel snapshot, never freed: a channel snapshot may outlive its store
// (presets, copies between stores), and a title points here.
struct tTitleTable {
    std::mutex Lock;
    std::unordered_set<tShortString<31>, tTitleHash, tTitleSame> Titles;
};
tTitleTable& TitleTable() {
    static tTitleTable* t = new tTitleTable;   // lives past every static that may hold a title
    return *t;
}

} // namespace

const tShortString<31>& tChannelTitle::Blank() noexcept {
    static const tShortString<31> blank;
    return blank;
}

// Equal titles get one object that lives as long as the program. The set does not move its
// elements when it grows, so the address handed out stays valid.
const tShortString<31>& tChannelTitle::Intern(const tShortString<31>& s) {
    const tTitleBytes b = BytesOf(s);
    const uint64_t h = HashOf(b);
    // A load asks for the same few thousand titles again and again, a show's worth in turn:
    // each thread remembers the ones it was given, in room for several times a show's, so that
    // nearly every look-up finds its title there and takes no lock.
    constexpr size_t RecentBits = 14;
    // Allocated on a thread's first title, so a thread that never asks for one pays nothing; the
    // entries start as null.
    thread_local std::unique_ptr<std::array<const tShortString<31>*, size_t{1} << RecentBits>> recent;
    if (!recent) recent = std::make_unique<std::array<const tShortString<31>*, size_t{1} << RecentBits>>();
    // The top 14 bits give a place from 0 to 16383. Its neighbour at ^ 1 differs in the last bit
    // only and so is in range too.
    const size_t at = static_cast<size_t>(h >> (64 - RecentBits));
    // Two places a title may be remembered at: two titles that meet at one take turns less.
    for (size_t i : {at, at ^ 1})
        if (const tShortString<31>* p = (*recent)[i]; p && BytesOf(*p) == b) return *p;
    tTitleTable& t = TitleTable();
    const tShortString<31>* found;
    {
        // Held for the insertion alone. insert returns the element already there when another
        // thread stored the same title first.
        const std::lock_guard<std::mutex> hold(t.Lock);
        found = &*t.Titles.insert(s).first;
    }
    // The newest title takes the first place and the one that was there moves to the neighbour.
    // What the neighbour held is only forgotten by this thread; it stays in the table.
    const tShortString<31>*& first = (*recent)[at];
    (*recent)[at ^ 1] = first;
    first = found;
    return *found;
}

tChannelTitle tChannelTitle::OfChannel(uint16_t ChannelID, const tShortString<31>& s) {
    // Each channel's last title with its bytes beside it: the comparison reads the entry alone,
    // not the title somewhere in the table, and the entries of a channel type's channels lie
    // side by side, in the order a snapshot's channel snapshots come. Room only for the channel
    // types met.
    struct tLast {
        tTitleBytes Bytes;
        const tShortString<31>* P = nullptr;
    };
    using tTypeBlock = std::array<tLast, 256>;
    thread_local std::array<std::unique_ptr<tTypeBlock>, 256> last;
    // The channel type in the ID's high byte picks the block and the low byte the entry: 0x0105 is
    // entry 5 of block 1.
    std::unique_ptr<tTypeBlock>& block = last[ChannelID >> 8];
    if (!block) block = std::make_unique<tTypeBlock>();
    tLast& e = (*block)[ChannelID & 0xFF];
    const tTitleBytes b = BytesOf(s);
    // An entry that has no title yet does not count as a match, and a renamed channel overwrites
    // its entry.
    if (!e.P || e.Bytes != b) {
        e.P = &Intern(s);
        e.Bytes = b;
    }
    return tChannelTitle(e.P);
}

size_t tChannelTitle::TableSize() {
    tTitleTable& t = TitleTable();
    const std::lock_guard<std::mutex> hold(t.Lock);
    return t.Titles.size();
}

// ==== Channel snapshot ====

tChannelSnapshot::tChannelSnapshot(tSnapshotList* aList, tConsoleSnapshot* anOwner, bool IsOwnModuleSnapshots,
                                   int aCapacity, std::string_view aDescription)
    : tPXList(aCapacity, aDescription),
      List(aList),
      OwnerSnapshot(anOwner),
      OwnModuleSnapshots(IsOwnModuleSnapshots) {
    AutoFree = IsOwnModuleSnapshots;
}

// Lets the handles go here, which can make the pool free module snapshots that had no other user.
tChannelSnapshot::~tChannelSnapshot() { FItems.clear(); }

// Three outcomes: null gives an empty handle; a channel snapshot that owns its modules, or has no
// pool to use, gets a private handle; otherwise the module snapshot joins the pool and can be
// shared.
tModuleSnapshotRef tChannelSnapshot::Adopt(std::unique_ptr<tModuleSnapshot> M) const {
    if (!M) return {};
    if (OwnModuleSnapshots || !List || !List->Pool) return tModuleSnapshotRef(std::move(M));
    return List->Pool->AddSnapshot(std::move(M));
}

tModuleSnapshot* tChannelSnapshot::AppendNew(std::unique_ptr<tModuleSnapshot> M) {
    tModuleSnapshotRef r = Adopt(std::move(M));
    // Taken before the handle is moved into the list. The pointer returned is borrowed from that
    // list.
    tModuleSnapshot* p = r.get();
    Add(std::move(r));
    return p;
}

void tChannelSnapshot::AppendShared(tModuleSnapshot* M) {
    if (M) Add(tModuleSnapshotRef(*M));
}

// Replacing an entry may free the module snapshot that stood there, if this was its last user.
// Callers that go on reading it keep a tModuleSnapshotHold on it.
void tChannelSnapshot::SetModuleSnapshot(int Index, tModuleSnapshotRef M) {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
    FItems[static_cast<size_t>(Index)] = std::move(M);
    MarkChanged();
}

std::unique_ptr<tChannelSnapshot> tChannelSnapshot::Create(tSnapshotList* aList, tConsoleSnapshot* anOwner,
                                                           tChannel& aChannel, bool IsOwnModuleSnapshots,
                                                           bool IncludeSystem, bool ForPreset, bool ValuesLater) {
    // There is one module snapshot per module type, so the number of different types is the room
    // the list needs.
    std::bitset<256> types;
    for (const tModule* m : aChannel) types.set(m->ID.Module);
    auto cs = std::make_unique<tChannelSnapshot>(aList, anOwner, IsOwnModuleSnapshots,
                                                 static_cast<int>(types.count()));
    cs->ChannelID = aChannel.DataRec.ID;
    cs->ChannelTitle = aChannel.DataRec.Title;
    cs->ChannelPreset = aChannel.DataRec.Preset.Item;
    cs->StereoMode = aChannel.DataRec.StereoMode;
    cs->CurrentPlayer = aChannel.DataRec.CurrentPlayer.Item;
    cs->CreateModuleSnapshots(aChannel, IncludeSystem, ForPreset, ValuesLater);
    return cs;
}

void tChannelSnapshot::CreateModuleSnapshots(tChannel& aChannel, bool IncludeSystem, bool ForPreset,
                                             bool ValuesLater) {
    // The modules by type in one pass: types in the order they first appear, each type's
    // modules in channel order.
    std::array<uint32_t, 256> count{};
    // Not initialised: only the first types entries are written, and only those are read. The same
    // goes for start, at the types met.
    std::array<uint8_t, 256> order;
    size_t types = 0;
    for (const tModule* m : aChannel)
        if (count[m->ID.Module]++ == 0) order[types++] = m->ID.Module;
    std::array<uint32_t, 256> start;
    uint32_t at = 0;
    for (size_t i = 0; i < types; ++i) {
        // A counting sort. Modules of types 4, 1, 4, 5 give the order 4, 1, 5 and the starts 0, 2,
        // 3, and each module then goes to the next free place of its type.
        start[order[i]] = at;
        at += count[order[i]];
    }
    std::vector<const tModule*> byType(at);
    std::array<uint32_t, 256> next = start;
    for (const tModule* m : aChannel) byType[next[m->ID.Module]++] = m;
    for (size_t i = 0; i < types; ++i) {
        const uint8_t t = order[i];
        const std::span<const tModule* const> modules(byType.data() + start[t], count[t]);
        if (!ValuesLater) {
            AppendNew(std::make_unique<tModuleSnapshot>(List, &aChannel, modules, t, 0, IncludeSystem, ForPreset));
            continue;
        }
        // Made without modules, the snapshot takes no value; its room is what it would take.
        tModuleSnapshot* M = AppendNew(std::make_unique<tModuleSnapshot>(
            List, &aChannel, std::span<const tModule* const>{}, t, 0, IncludeSystem, ForPreset));
        // Reserved on the calling thread, so that TakeChannelValues can fill the values on another
        // one without touching the heap.
        M->Data.reserve(ControllersOf(modules));
    }
}

// Stores a single module of a channel, outside any console snapshot and the pool. If the channel
// has no such module the result still describes the channel but is empty; it is not null.
std::unique_ptr<tChannelSnapshot> tChannelSnapshot::CreatePartial(tSnapshotList* aList, tChannel& aChannel,
                                                                  uint8_t ModuleID, uint8_t BandID) {
    auto cs = std::make_unique<tChannelSnapshot>(aList, nullptr, true, 1, "PartialChannelSnapshot");
    cs->ChannelID = aChannel.DataRec.ID;
    cs->ChannelTitle = aChannel.DataRec.Title;
    cs->StereoMode = aChannel.DataRec.StereoMode;
    cs->CurrentPlayer = aChannel.DataRec.CurrentPlayer.Item;
    const tModule* m = aChannel.FindModule(ModuleID, BandID);
    if (!m) return cs;
    auto ms = std::make_unique<tModuleSnapshot>();
    ms->TypeID = ModuleID;
    ms->TimeStored = DateTimeNow();
    // Takes the snapshot and preset controllers, types 1 and 3, but not the system ones.
    for (const tController* c : *m)
        if (c->Lib && (c->Lib->SnapshotType == 1 || c->Lib->SnapshotType == 3)) ms->Data.push_back(SnapshotDataRecordOf(*c));
    cs->AppendNew(std::move(ms));
    return cs;
}

// A full duplicate shares or copies what the source stored. Otherwise the copy stands for the
// console as it is now: module snapshots that still match the live modules are shared, and the
// rest are made afresh from live values.
std::unique_ptr<tChannelSnapshot> tChannelSnapshot::CreateCopy(tSnapshotList* aList, tConsoleSnapshot* anOwner,
                                                               tChannelSnapshot& Source, bool FullDuplicate) {
    auto cs = std::make_unique<tChannelSnapshot>(aList, anOwner, false, Source.Count());
    cs->ChannelID = Source.ChannelID;
    tChannel* live = Console() ? Console()->FindChannelID(Source.ChannelID) : nullptr;
    if (FullDuplicate || !live) {
        cs->ChannelTitle = Source.ChannelTitle;
        cs->ChannelPreset = Source.ChannelPreset;
        cs->StereoMode = Source.StereoMode;
        cs->CurrentPlayer = Source.CurrentPlayer;
    } else {
        cs->ChannelTitle = live->DataRec.Title;
        cs->ChannelPreset = live->DataRec.Preset.Item;
        cs->StereoMode = live->DataRec.StereoMode;
        cs->CurrentPlayer = live->DataRec.CurrentPlayer.Item;
    }
    const bool players = RefListExists(tRefList::Players);
    // The live modules by type, in channel order within a type: one pass over a channel
    // rather than one per module snapshot.
    std::vector<tModule*> byType;
    if (live && !FullDuplicate) {
        byType.reserve(static_cast<size_t>(live->Count()));
        for (tModule* m : *live) byType.push_back(m);
        // The sort must be stable: records were stored in channel order within a type, and the
        // comparison below runs along them.
        std::stable_sort(byType.begin(), byType.end(),
                         [](const tModule* a, const tModule* b) { return a->ID.Module < b->ID.Module; });
    }
    for (int i = 0; i < Source.Count(); ++i) {
        tModuleSnapshot* S = Source.Items(i);
        if (!S) continue;
        bool fresh = false;
        std::vector<tModule*> modules;
        // With a player list a channel can have several module snapshots of one type. Only the one
        // FindModuleIndex gives is compared with the live modules; the others go over as they are.
        if (live && !FullDuplicate && (!players || Source.FindModuleIndex(static_cast<uint8_t>(S->TypeID)) == i)) {
            const auto lower = std::lower_bound(byType.begin(), byType.end(), S->TypeID,
                                                [](const tModule* m, auto Type) { return m->ID.Module < Type; });
            for (auto it = lower; it != byType.end() && (*it)->ID.Module == S->TypeID; ++it) modules.push_back(*it);
            // pos and index serve the type's modules together, so each search goes on where the
            // last one ended.
            int32_t pos = 0;
            tRecordIndex index(*S);
            for (const tModule* m : modules)
                if (m->ChangedSinceSnapshot || !ModuleMatchesSnapshot(*m, *S, index, pos)) {
                    fresh = true;
                    break;
                }
        }
        // A non-full copy has its crossfade times set to 0 in tConsoleSnapshot::Create. On a
        // shared module snapshot that would clear the source's time as well.
        if (!FullDuplicate && S->CrossfadeTime != 0) fresh = true;
        if (fresh) {
            // Their live values are about to be stored, so they no longer count as changed.
            for (tModule* m : modules) m->ChangedSinceSnapshot = false;
            // A channel that is gone keeps the stored values rather than an empty set.
            std::unique_ptr<tModuleSnapshot> n =
                live ? std::make_unique<tModuleSnapshot>(aList, live, static_cast<uint8_t>(S->TypeID), S->ScopeFlags,
                                                         false, false)
                     : tModuleSnapshot::CreateCopy(*S);
            n->Name = cs->ChannelTitle;
            n->OriginalConsoleSnapshot = anOwner;
            n->CopyControllerScope(*S);
            cs->AppendNew(std::move(n));
        } else if (S->Pool) {
            cs->AppendShared(S);
        } else {
            // The source owns it, so it cannot be shared: the copy gets values of its own.
            cs->AppendNew(tModuleSnapshot::CreateCopy(*S));
        }
    }
    return cs;
}

// Puts a copy in place of the module snapshot so that it can be edited without changing the other
// users of the old one. ModuleIndex is moved to the copy when that is inserted beside the old one.
tModuleSnapshot* tChannelSnapshot::ReplaceModuleSnapshot(int& ModuleIndex, bool IgnorePlayers) {
    tModuleSnapshot* old = Items(ModuleIndex);
    if (!old) return nullptr;
    tModuleSnapshotRef ref = Adopt(tModuleSnapshot::CreateCopy(*old));
    tModuleSnapshot* copy = ref.get();
    copy->Name = ChannelTitle;
    copy->OriginalConsoleSnapshot = OwnerSnapshot;
    const bool perPlayer = List && List->PlayerUpdateExcluded(copy->TypeID);
    if (IgnorePlayers || !perPlayer) {
        copy->Player = IgnorePlayers ? old->Player : nullptr;
        SetModuleSnapshot(ModuleIndex, std::move(ref));
    } else if (copy->Player != CurrentPlayer) {
        // The old one still serves the other players.
        copy->Player = CurrentPlayer;
        // With the old one at index 2, the copy goes to 3 and the caller's ModuleIndex becomes 3.
        Insert(ModuleIndex + 1, std::move(ref));
        ++ModuleIndex;
    } else {
        SetModuleSnapshot(ModuleIndex, std::move(ref));
    }
    return copy;
}

// Looks through the list for a module snapshot with the same data, flags, time and player, so that
// two equal ones need not both be kept. Returns null when there is none.
tModuleSnapshot* tChannelSnapshot::FindIdenticalModuleSnapshot(int Index, uint8_t aScopeFlags,
                                                                int32_t aCrossfadeTime) const {
    if (!OwnerSnapshot || !List || Index < 0 || Index >= Count()) return nullptr;
    const tModuleSnapshot* M = Items(Index);
    if (!M) return nullptr;
    const bool players = RefListExists(tRefList::Players);
    int hint = -1;
    const tModuleSnapshot* previous = nullptr;
    for (const tConsoleSnapshot* snap : *List) {
        const tChannelSnapshot* cs = nullptr;
        // Most snapshots hold a channel at the same place, so the last index is tried first and
        // the search runs only when it does not fit.
        if (hint >= 0 && hint < snap->Count() && snap->Items(hint)->ChannelID == ChannelID) {
            cs = snap->Items(hint);
        } else {
            hint = snap->FindChannelIndex(ChannelID);
            if (hint >= 0) cs = snap->Items(hint);
        }
        if (!cs) continue;
        tModuleSnapshot* candidate = nullptr;
        // Without players the module snapshots of a channel are looked up by position; with them a
        // channel may hold extra ones, so the type is searched for instead.
        if (!players && Index < cs->Count()) {
            candidate = cs->Items(Index);
        } else {
            const int k = cs->FindModuleIndex(static_cast<uint8_t>(M->TypeID));
            if (k >= 0) candidate = cs->Items(k);
        }
        // Neighbouring snapshots often share one module snapshot, and skipping previous avoids
        // comparing the same data again. A candidate outside the pool has an owner of its own and
        // cannot be shared.
        if (candidate && candidate != M && candidate != previous && candidate->Pool &&
            candidate->ScopeFlags == aScopeFlags && candidate->CrossfadeTime == aCrossfadeTime &&
            candidate->Player == M->Player && candidate->SameDataAs(*M))
            return candidate;
        previous = candidate;
    }
    return nullptr;
}

// ==== Console snapshot ====

tConsoleSnapshot::tConsoleSnapshot(tSnapshotList* aList, int aCapacity)
    : tSortedList<tChannelSnapshot, uint16_t>(aCapacity, "ConsoleSnapshot", CompareWordKeys), List(aList) {}

tConsoleSnapshot::~tConsoleSnapshot() {
    // Create reads the scope of new snapshots through this pointer, so it must not outlive the
    // snapshot.
    if (List && List->ScopeSourceSnapshot == this) List->ScopeSourceSnapshot = nullptr;
    FItems.clear();
}

// Makes a snapshot from another one or from the live console. Unless FullDuplicate is set, the
// part below then strips what belongs to a single snapshot and takes the present nodal allocation
// and layout. The caller adds the result to the list.
std::unique_ptr<tConsoleSnapshot> tConsoleSnapshot::Create(tSnapshotList* aList, tConsoleSnapshot* CopySnapshot,
                                                           int32_t aNumber, bool FullDuplicate,
                                                           bool OwnModuleSnapshots, bool IncludeSystem,
                                                           bool SyncChannels, unsigned Parts,
                                                           size_t RoundControllers) {
    int capacity = 0;
    if (CopySnapshot) capacity = CopySnapshot->Count();
    else if (Console())
        for (const tGroup* g : *Console()) capacity += g->Count();
    auto s = std::make_unique<tConsoleSnapshot>(aList, capacity);
    s->Number = aNumber;

    if (CopySnapshot) {
        const tConsoleSnapshot& c = *CopySnapshot;
        s->TimeStored = c.TimeStored;
        s->NotesFontName = c.NotesFontName;
        s->NotesFontColour = c.NotesFontColour;
        s->NotesColour = c.NotesColour;
        s->NotesFontCharSet = c.NotesFontCharSet;
        s->NotesFontSize = c.NotesFontSize;
        s->NotesFontStyle = c.NotesFontStyle;
        s->ControllerScope = c.ControllerScope;
        s->MiscScope = c.MiscScope;
        if (c.MIDIlist) s->MIDIlist = std::make_unique<tMIDIlist>(c.MIDIlist->MIDIstrings);
        s->RelaySnapshot = c.RelaySnapshot;
        s->LayoutSnapshot = c.LayoutSnapshot;
        s->CrossFadeTime = c.CrossFadeTime;
        s->CrossfadeWaitTime = c.CrossfadeWaitTime;
        s->GroupNumber = c.GroupNumber;
        s->SkipPrevNext = c.SkipPrevNext;
        s->RowHeight = c.RowHeight;
        s->RecallAt = c.RecallAt;
        s->Duration = c.Duration;
        s->PlayFrom = c.PlayFrom;
        s->PlayTo = c.PlayTo;
        s->LocateTo = c.LocateTo;
        s->MacroIndex = c.MacroIndex;
        // The source is sorted already.
        for (tChannelSnapshot* cs : c)
            s->AppendChannelSnapshot(tChannelSnapshot::CreateCopy(aList, s.get(), *cs, FullDuplicate));
        if (SyncChannels) s->SynchroniseChannels(false);
    } else {
        const tConsoleSnapshot* source = aList ? aList->ScopeSourceSnapshot : nullptr;
        if (source) {
            s->ControllerScope = source->ControllerScope;
            // 0x5304 is the 21252 used further down, so the bits dropped here could not have
            // stayed in any case.
            s->MiscScope = source->MiscScope & 0x5304;
        } else {
            s->SetDefaultControllerScope();
            uint16_t misc = TheatreConsole() ? msControlGroups : 0;
            const bool plain = !IncludeSystem && !OwnModuleSnapshots;
            if (SnapshotSettings().PluginRackIntegration && plain) misc |= msPluginRacks;
            if (SnapshotSettings().TransformEngineSnapshotControl && plain) misc |= msTransformEngine;
            s->MiscScope = misc;
        }
        s->CrossFadeTime = 0;
        s->CrossfadeWaitTime = 0;
        s->RelaySnapshot = CurrentRelayOutputs();
        s->NotesFontColour = 0;
        s->NotesColour = 0xFFFFFF;
        s->RowHeight = 18;
        s->NotesFontCharSet = 1;
        s->NotesFontSize = 9;
        s->NotesFontStyle = 0;
        s->NotesFontName = "Arial";
        s->MacroIndex = -1;
        s->GetChannelSnapshots(OwnModuleSnapshots, IncludeSystem, Parts, RoundControllers);
    }

    if (FullDuplicate) {
        if (CopySnapshot) s->NodalProcessorAllocation = CopySnapshot->NodalProcessorAllocation;
    } else {
        CurrentNodalAllocation(s->NodalProcessorAllocation);
        s->MIDIlist.reset();
        // 772 is 0x0304: compared with 21252 (0x5304) it also drops bits 12 and 14, the ones a
        // system or self-owned snapshot does not keep.
        s->MiscScope &= (IncludeSystem || OwnModuleSnapshots) ? 772 : 21252;
        if (s->CrossFadeTime != 0) {
            for (tChannelSnapshot* cs : *s)
                for (tModuleSnapshot* m : *cs)
                    if (m) m->CrossfadeTime = 0;
            s->CrossFadeTime = 0;
        }
        s->LayoutSnapshot = Session().ConsoleLayout;
        SetLayoutBankTypes(s->LayoutSnapshot);
        s->SkipPrevNext = false;
        s->RecallAt = s->Duration = s->PlayFrom = s->PlayTo = s->LocateTo = 0;
        s->CrossfadeWaitTime = 0;
        s->MacroIndex = -1;
    }
    // Name, notes and time start afresh in every case, a full duplicate included.
    s->Name = "";
    s->Notes.clear();
    s->TimeStored = DateTimeNow();
    return s;
}

// Stores the channel's live values again, one module type at a time. A type whose modules all
// match keeps its module snapshot and goes on sharing it; CompleteCopy stores every type anew. A
// channel the console no longer has keeps what it had.
void tChannelSnapshot::Update(bool CompleteCopy) {
    tChannel* ch = Console() ? Console()->FindChannelID(ChannelID) : nullptr;
    if (!ch) return;
    ChannelTitle = ch->DataRec.Title;
    ChannelPreset = ch->DataRec.Preset.Item;
    StereoMode = ch->DataRec.StereoMode;
    std::bitset<256> stored;
    tRecordIndexes indexes;
    for (tModule* m : *ch) {
        const auto t = static_cast<uint8_t>(m->ID.Module);
        // The module snapshot of a type holds every module of that type: once it is stored again,
        // the type's other modules need no comparing.
        if (stored[t]) {
            // This module's values were taken together with the first one of its type, so its mark
            // is cleared as well.
            m->ChangedSinceSnapshot = false;
            continue;
        }
        int i = FindModuleIndex(t);
        // The comparison below reads Items(i), so a missing module snapshot has to be settled
        // first; it is also the costly test and runs only when nothing else has decided.
        bool needed = CompleteCopy || m->ChangedSinceSnapshot || i < 0;
        if (!needed) {
            int32_t pos = 0;
            // Modules of a type need not follow each other here, so each search starts at 0. The
            // index kept per type spares it from walking the records. After a replacement
            // stored[t] prevents another use of that index.
            needed = !ModuleMatchesSnapshot(*m, *Items(i), indexes.Of(t, *Items(i)), pos);
        }
        if (!needed) continue;
        m->ChangedSinceSnapshot = false;
        stored[t] = true;
        if (i < 0) {
            AppendNew(std::make_unique<tModuleSnapshot>(List, ch, t, 0, false, false));
            continue;
        }
        tModuleSnapshot* Old = Items(i);
        // Keeps Old alive to the end of this turn, even when replacing it takes away its last
        // user.
        const tModuleSnapshotHold keepOld(*Old);
        auto made = std::make_unique<tModuleSnapshot>(List, ch, t, Old->ScopeFlags, false, false);
        made->Name = ChannelTitle;
        made->CrossfadeTime = Old->CrossfadeTime;
        made->OriginalConsoleSnapshot = OwnerSnapshot;
        made->CopyControllerScope(*Old);
        tModuleSnapshot* New = made.get();
        // A snapshot stored for another player is not overwritten; the new one goes in behind it.
        if (OwnModuleSnapshots || New->Player == Old->Player) {
            SetModuleSnapshot(i, Adopt(std::move(made)));
        } else {
            // The old one still serves the other players.
            Insert(i + 1, Adopt(std::move(made)));
            ++i;
        }
        if (OwnModuleSnapshots || t == 12 || (New->ScopeFlags & 1)) continue;
        // If an equal module snapshot is already in use elsewhere in the list, it takes the place
        // of the new one. New then loses its user and is left to the pool to decide on.
        tModuleSnapshot* same = FindIdenticalModuleSnapshot(i, New->ScopeFlags, New->CrossfadeTime);
        if (same && same != New) SetModuleSnapshot(i, tModuleSnapshotRef(*same));
    }
}

int tConsoleSnapshot::FindChannelIndex(uint16_t aChannelID) const {
    int index;
    return Search(aChannelID, index) ? index : -1;
}

// Below this many controllers a snapshot takes its values on the calling thread alone.
constexpr size_t SnapshotValuesSplitMin = 200000;
// The parts only read the tree and fill room of their own, each waiting on memory: up to six
// of them, so that the calling thread's share is smaller.
constexpr unsigned SnapshotValuesMaxParts = 6;

// Parts 1 works on the calling thread alone, 0 chooses by the size of the tree, and a higher
// number is used as given. Both ways end with the same sorted list.
void tConsoleSnapshot::GetChannelSnapshots(bool OwnModuleSnapshots, bool IncludeSystem, unsigned Parts,
                                           size_t RoundControllers) {
    tConsole* console = Console();
    if (!console) return;
    size_t channels = 0;
    if (Parts != 1) {
        for (const tGroup* g : *console) channels += static_cast<size_t>(g->Count());
        // Whether the tree reaches the split size is all the parts depend on: the count stops
        // there instead of reading every module of a large tree once more.
        size_t controllers = 0;
        if (Parts == 0) {
            for (const tGroup* g : *console) {
                for (const tChannel* ch : *g) {
                    for (const tModule* m : *ch) controllers += static_cast<size_t>(m->Count());
                    if (controllers >= SnapshotValuesSplitMin) break;
                }
                if (controllers >= SnapshotValuesSplitMin) break;
            }
            Parts = TreePassParts(controllers, SnapshotValuesSplitMin, UsableProcessors(), SnapshotValuesMaxParts);
        }
    }
    // Appended and sorted once: inserting each in order would be quadratic in channels.
    if (Parts <= 1) {
        for (tGroup* g : *console)
            for (tChannel* ch : *g) {
                AppendChannelSnapshot(tChannelSnapshot::Create(List, this, *ch, OwnModuleSnapshots, IncludeSystem, false));
                KeepWindowsAlive();
            }
        SortChannelSnapshots();
        return;
    }
    // Every object is made here, in the same order as in place, so that the heap of this thread
    // alone holds them; the other threads only read the tree and write into the room reserved.
    // They take the values of the channel snapshots made so far, a few channels at a time, while
    // this thread makes the next ones, and this thread joins them at the end of each round. No
    // window has a pass within a round: a timer could change the values the other threads read.
    // Between rounds the windows have theirs, as between channels in place.
    std::vector<tChannel*> inOrder;
    inOrder.reserve(channels);
    for (tGroup* g : *console)
        for (tChannel* ch : *g) inOrder.push_back(ch);
    // Borrowed pointers. FItems owns the channel snapshots and may move its own entries, but not
    // the objects they point to.
    std::vector<tChannelSnapshot*> made(channels, nullptr);
    constexpr size_t Open = SIZE_MAX;
    // Made so far, the next batch to take, and where the round's making stopped (Open: not yet).
    std::atomic<size_t> madeCount{0}, taken{0}, roundEnd{Open};
    std::atomic<bool> stop{false};
    constexpr size_t Batch = 8;
    const auto takeValues = [&] {
        for (;;) {
            // Each batch goes to a single thread: 16 gives channels 16 to 23. Relaxed is enough,
            // because the order that matters comes from madeCount.
            const size_t from = taken.fetch_add(Batch, std::memory_order_relaxed);
            if (from >= channels) return;
            size_t to = std::min(channels, from + Batch);
            // Ahead of the making: wait for it (it makes a channel in a few microseconds), or for
            // the round's end, after which everything up to it is made.
            while (madeCount.load(std::memory_order_acquire) < to) {
                const size_t end = roundEnd.load(std::memory_order_acquire);
                if (end != Open) {
                    // If the round stops at 20, the batch from 16 takes 16 to 19, and a batch from
                    // 24 finds nothing to do and ends the loop.
                    to = std::min(to, end);
                    break;
                }
                // Set when making a channel has failed; without it the threads waiting here would
                // spin for ever.
                if (stop.load(std::memory_order_relaxed)) return;
            }
            // A batch past the round's end is the next round's.
            if (from >= to) return;
            // made[i] was written before the count was released, so having seen the count makes
            // the entry and its reserved room visible here.
            for (size_t i = from; i < to; ++i) TakeChannelValues(*made[i], *inOrder[i], IncludeSystem, false);
        }
    };
    FItems.reserve(FItems.size() + channels);
    KeepWindowsAlive();
    for (size_t next = 0; next < channels;) {
        // The threads usually count past the round's end, so the counter is set back to the first
        // channel not yet made.
        taken.store(next, std::memory_order_relaxed);
        roundEnd.store(Open, std::memory_order_relaxed);
        // Part 0 makes channel snapshots until the round is full and then helps with the values;
        // the other parts take values from the start. The call ends when every part has finished.
        RunTreeParts(Parts, [&](unsigned p) {
            if (p == 0) {
                try {
                    size_t i = next, controllers = 0;
                    // A round runs until enough controllers have been met, and the channel that
                    // crosses the limit still belongs to it. RoundControllers must be above 0, or
                    // a round would make nothing and next would not advance.
                    while (i < channels && controllers < RoundControllers) {
                        tChannel& ch = *inOrder[i];
                        auto cs = tChannelSnapshot::Create(List, this, ch, OwnModuleSnapshots, IncludeSystem, false, true);
                        for (const tModule* m : ch) controllers += static_cast<size_t>(m->Count());
                        made[i] = cs.get();
                        AppendChannelSnapshot(std::move(cs));
                        // Released last: the pointer and the snapshot behind it must be complete
                        // before another thread sees the higher count.
                        madeCount.store(++i, std::memory_order_release);
                    }
                    roundEnd.store(i, std::memory_order_release);
                } catch (...) {
                    // Frees the waiting threads before the exception leaves this part.
                    stop = true;
                    throw;
                }
            }
            takeValues();
        });
        // The parts have been joined, so a plain read sees the final value.
        next = roundEnd.load(std::memory_order_relaxed);
        KeepWindowsAlive();
    }
    SortChannelSnapshots();
}

// Appends without sorting. The search by channel ID needs a sorted list, so the caller appends in
// order or calls SortChannelSnapshots afterwards.
void tConsoleSnapshot::AppendChannelSnapshot(std::unique_ptr<tChannelSnapshot> Item) {
    FItems.push_back(std::move(Item));
    MarkChanged();
}

void tConsoleSnapshot::SortChannelSnapshots() {
    // Mostly in order already: a stable sort would still merge everything.
    const auto byID = [](const std::unique_ptr<tChannelSnapshot>& a, const std::unique_ptr<tChannelSnapshot>& b) {
        return a->ChannelID < b->ChannelID;
    };
    if (!std::is_sorted(FItems.begin(), FItems.end(), byID)) std::stable_sort(FItems.begin(), FItems.end(), byID);
    MarkChanged();
}

// ==== Pool ====

tModuleSnapshotList::tModuleSnapshotList()
    : tPXList<tModuleSnapshot, tModuleSnapshotHold>(4096, "ModuleSnapshotList") {}

tModuleSnapshotList::~tModuleSnapshotList() {
    for (const tModuleSnapshotHold& m : FItems) {
        // A module snapshot can outlive the pool through a handle elsewhere. With Pool cleared,
        // the last handle no longer calls a pool that is gone.
        m->Pool = nullptr;
        m->OriginalConsoleSnapshot = nullptr;   // a snapshot of the store that goes with the pool
    }
    // A large show's pool takes a while to free: the windows keep painting between members.
    while (!FItems.empty()) {
        FItems.pop_back();
        KeepWindowsAlive();
    }
}

tModuleSnapshotRef tModuleSnapshotList::AddSnapshot(std::unique_ptr<tModuleSnapshot> M) {
    tModuleSnapshot* p = AddMember(std::move(M));
    return p ? tModuleSnapshotRef(*p) : tModuleSnapshotRef();
}

// Adds the module snapshot without a user. Until a handle is made for it, RemoveUnused would take
// it out.
tModuleSnapshot* tModuleSnapshotList::AddMember(std::unique_ptr<tModuleSnapshot> M) {
    if (!M) return nullptr;
    tModuleSnapshot* p = M.get();
    p->Pool = this;
    Add(std::move(M));
    return p;
}

void tModuleSnapshotList::LastUserGone(tModuleSnapshot& M) {
    // While frees are deferred unused members simply stay; whoever set DeferFrees clears them
    // later in one pass.
    if (DeferFrees || M.Pool != this) return;
    // A theatre console keeps unused members of types 1 to 31, except 10, in the pool unless
    // ForceFree is set; otherwise they are removed at once.
    const bool kept = M.TypeID >= 1 && M.TypeID <= 31 && M.TypeID != 10;
    if (TheatreConsole() && kept && !ForceFree) return;
    FreeItem(&M);
}

void tModuleSnapshotList::FreeItem(tModuleSnapshot* Item) {
    // Recent copies are the likeliest to go: search from the end.
    for (size_t i = FItems.size(); i-- > 0;)
        if (FItems[i].get() == Item) {
            // Moved out before the entry is erased, so that the list is whole and Pool is cleared
            // by the time the module snapshot can be destroyed.
            tModuleSnapshotHold gone = std::move(FItems[i]);
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
            MarkChanged();
            gone->Pool = nullptr;
            return;
        }
}

// Closes the gaps in one pass and keeps the order. The removed members are gathered first and
// destroyed only when the list is complete again.
void tModuleSnapshotList::RemoveUnused() {
    std::vector<tModuleSnapshotHold> gone;
    auto keep = FItems.begin();
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (*it && (*it)->UserCount() > 0) *keep++ = std::move(*it);
        else if (*it) gone.push_back(std::move(*it));
    }
    FItems.erase(keep, FItems.end());
    MarkChanged();
    for (auto& m : gone) m->Pool = nullptr;
    gone.clear();
}

void tModuleSnapshotList::RemoveOriginalSnapshot(const tConsoleSnapshot* aSnapshot) {
    for (tModuleSnapshot* m : *this)
        if (m->OriginalConsoleSnapshot == aSnapshot) m->OriginalConsoleSnapshot = nullptr;
}

// Loaded members know their original console snapshot by list position. Call this once the list is
// filled; a position outside it, such as -1, becomes null.
void tModuleSnapshotList::ConvertOriginalSnapshotsToPointers(const tSnapshotList& aSnapshotList) {
    for (tModuleSnapshot* m : *this) {
        const int32_t i = m->StoredOriginalIndex;
        m->OriginalConsoleSnapshot = (i >= 0 && i < aSnapshotList.Count()) ? aSnapshotList.Items(i) : nullptr;
    }
}

void tModuleSnapshotList::ConvertPlayerNumbersToPointers() {
    const int32_t n = RefListCount(tRefList::Players);
    for (tModuleSnapshot* m : *this) {
        const int32_t k = m->StoredPlayerNumber;
        // Stored player numbers count from 1: with three players, 3 is item 2 of the list, while 0
        // and 4 mean no player.
        m->Player = (k >= 1 && k <= n) ? RefListItem(tRefList::Players, k - 1) : nullptr;
    }
}

// ==== Aliases and groups ====

tChannelSnapshotList::tChannelSnapshotList(tSnapshotList* aList)
    : tPXList<tChannelSnapshot>(1024, "UnusedChannelSnapshotList"), List(aList) {}

tSnapshotGroupsList::tSnapshotGroupsList() : tPXList<tSnapshotGroupRec>(32, "SnapshotGroupsList") {}

void tSnapshotGroupsList::AddGroup(const std::string& aGroupName, int32_t CopyScopeFrom) {
    auto g = std::make_unique<tSnapshotGroupRec>();
    g->Name = aGroupName;
    // Groups are numbered from 1, so 1 copies from Items(0). Any number outside the list, 0
    // included, starts the group with the default scope.
    if (CopyScopeFrom >= 1 && CopyScopeFrom <= Count()) {
        const tSnapshotGroupRec& from = *Items(CopyScopeFrom - 1);
        g->SectionScope = from.SectionScope;
        g->RelativeChanges = from.RelativeChanges;
    } else {
        for (tSectionScopeRec& r : g->SectionScope) InitialiseSectionScopeRec(r);
    }
    Add(std::move(g));
}

// ==== Snapshot list ====

tSnapshotList::tSnapshotList()
    : tPXList<tConsoleSnapshot>(32, "SnapshotList"),
      Pool(std::make_unique<tModuleSnapshotList>()),
      Aliases(std::make_unique<tChannelSnapshotList>(this)),
      Groups(std::make_unique<tSnapshotGroupsList>()) {
    AutoUpdateExclusions[12 - 1] = 0x2200;
    CustomColours.fill(0x1FFFFFFF);
    // These tables are indexed by module type − 1. Any bit set makes PlayerUpdateExcluded true, so
    // from the start input channels keep these types per player.
    for (int t : {4, 5, 7, 27, 28, 29, 30}) PlayerUpdateExclusions[static_cast<size_t>(t - 1)] = 0xFFFF;
    for (tUpdateExclusions& e : SectionAutoUpdateExclusions) e[12 - 1] = 0x2200;
    InitialiseSectionScope();
}

tSnapshotList::~tSnapshotList() {
    // The undo snapshot's handles point into the pool, so it goes while the pool still exists.
    UndoSnapshot.reset();
    // From here on members whose last handle goes stay; the pool frees them itself, once,
    // instead of one search per member.
    if (Pool) Pool->DeferFrees = true;
    // A large show takes a while to free (a session replaced by a load): the windows keep
    // painting between its snapshots.
    while (!FItems.empty()) {
        FItems.pop_back();
        KeepWindowsAlive();
    }
    // The aliases hold module snapshots as well and must let go of them before the pool is
    // destroyed.
    Aliases.reset();
    Pool.reset();
    Groups.reset();
    ScopeSourceSnapshot = nullptr;
}

bool tSnapshotList::PlayerUpdateExcluded(int32_t ModuleType) const {
    // Types outside these ranges answer false without the table being read; type 0 would otherwise
    // index it at -1.
    const bool counts = (ModuleType >= 1 && ModuleType <= 14) || ModuleType == 22 || (ModuleType >= 26 && ModuleType <= 30);
    return counts && PlayerUpdateExclusions[static_cast<size_t>(ModuleType - 1)] != 0;
}

void tSnapshotList::InitialiseSectionScope() {
    for (tSectionScopeRec& r : SectionScope) InitialiseSectionScopeRec(r);
}

// Empties the list and resets positions, timers and section scope. Groups, colours and update
// exclusions stay as they are.
void tSnapshotList::Clear() {
    // Members are freed in one pass at the end rather than searched for one by one.
    Pool->DeferFrees = true;
    FItems.clear();
    MarkChanged();
    Aliases->Clear();
    Pool->DeferFrees = false;
    // Does the work put off above in a single pass; members that still have a user somewhere stay.
    Pool->RemoveUnused();
    CurrentSnapshotIndex = -1;
    UndoSnapshotIndex = -1;
    SurfaceSnapshotIndex = -1;
    ScrollIndex = 0;
    ChangedSinceSnapshot = 0;
    UndoRenumberValid = false;
    // Sent after the positions are reset, so that listeners no longer find an index into the
    // emptied list.
    SnapshotListCleared().Announce();
    SnapshotForms().SetTimerActiveButtons(false, false);
    CurrentDuration = 0;
    DurationSnapshotIndex = -1;
    SnapshotNextTime = -1;
    RTControls().AutoNulls.CancelCrossfade();
    InitialiseSectionScope();
}

// ==== The running store ====

tSnapshotList& SnapshotList() { return Session().Part<tSnapshotList>(); }

// The list replaced is handed back, so the caller decides when it is freed. A null Fresh installs
// an empty list. References taken from SnapshotList before this call refer to the old one.
std::unique_ptr<tSnapshotList> ReplaceSnapshotList(std::unique_ptr<tSnapshotList> Fresh) {
    if (!Fresh) Fresh = std::make_unique<tSnapshotList>();
    return Session().Parts.Replace(std::move(Fresh));
}

// ==== Unit state ====

tSnapshotGlobals& SnapshotGlobals() { return Session().Part<tSnapshotGlobals>(); }

void tSnapshotList::UpdateSnapshot(int32_t Index) {
    if (Index < 0 || Index >= Count()) return;
    tConsoleSnapshot* S = Items(Index);
    // Comes first, because the loop below only updates channels the snapshot already has.
    S->SynchroniseChannels(false);
    for (tChannelSnapshot* C : *S) C->Update(false);
    if (SnapshotSettings().PluginRackIntegration) ExternalCalls().StorePluginRackSnapshot(Index, S->Name.str());
    std::vector<int32_t> allocation;
    if (CurrentNodalAllocation(allocation)) S->NodalProcessorAllocation = std::move(allocation);
    S->LayoutSnapshot = Session().ConsoleLayout;
    SetLayoutBankTypes(S->LayoutSnapshot);
    // The count of changes refers to the current snapshot, so storing another one leaves it alone.
    if (Index == CurrentSnapshotIndex) ChangedSinceSnapshot = 0;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
}

// ==== Group update ====

namespace {

bool SameBitsOf(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool IsDBController(const tController& c) {
    // A controller without a response counts as not being in dB, so its changes are carried over
    // as absolute values.
    return c.CurrentResponseSeed && c.CurrentResponseSeed->UnitDesc.view() == "dB";
}

// The snapshots of one group between its first and last member.
struct tGroupRange {
    tSnapshotList& L;
    uint8_t Group = 0;
    int32_t First = 0, Last = -1;
    // Snapshots of other groups may lie between the first and last member, so every position in
    // the range has to be tested.
    bool Member(int32_t k) const { return L.Items(k)->GroupNumber == Group; }
    tChannelSnapshot* ChannelOf(int32_t k, uint16_t ChannelID) const {
        const int c = L.Items(k)->FindChannelIndex(ChannelID);
        return c < 0 ? nullptr : L.Items(k)->Items(c);
    }
};

// Fresh takes Old's place at Index: instead of it for the same player, else beside it.
void TakeInstead(tChannelSnapshot& C, int Index, const tModuleSnapshot& Old, tModuleSnapshot& Fresh) {
    if (Old.Player == Fresh.Player) C.SetModuleSnapshot(Index, tModuleSnapshotRef(Fresh));
    else C.Insert(Index + 1, tModuleSnapshotRef(Fresh));
}

// One controller's change carried into the other members: Absolute writes Value, otherwise
// Value is a difference added to each member's own value.
void Propagate(const tGroupRange& R, uint16_t ChannelID, uint8_t Type, const tControlID& ID, const tModuleSnapshot& Before,
               const tModuleSnapshot& Fresh, bool Absolute, float Value, bool RelativeOption) {
    const uint8_t m = ID.Module, p = ID.Parameter;
    // On a theatre console this controller's change is not carried over as a difference; an
    // absolute change still goes through.
    if (!Absolute && m == 12 && p == 33 && TheatreConsole()) return;
    const bool eq = m == 4 || m == 28;
    std::vector<uint8_t> band;   // the band's parameters that must match, and are copied along
    // An EQ change is carried over only if the member's whole band was the same as before the
    // change. With the relative option parameter 7 is left out of the test, as members may differ
    // in it.
    if (eq && Absolute && p >= 4 && p <= 7) band = RelativeOption ? std::vector<uint8_t>{4, 5, 6} : std::vector<uint8_t>{4, 5, 6, 7};
    if (eq && !Absolute && p == 7) band = {4, 5, 6};
    const auto valueOf = [&](const tModuleSnapshot& M, uint8_t Parameter) {
        tControlID v = ID;
        v.Parameter = Parameter;
        return M.GetControllerValue(v);
    };
    const auto bandMatches = [&](const tModuleSnapshot& M) {
        for (uint8_t q : band)
            if (!SameBitsOf(valueOf(M, q), valueOf(Before, q))) return false;
        return true;
    };
    for (int32_t k = R.First; k <= R.Last; ++k) {
        if (!R.Member(k)) continue;
        tChannelSnapshot* Cx = R.ChannelOf(k, ChannelID);
        const int pos = Cx ? Cx->FindModuleIndex(Type) : -1;
        if (pos < 0) continue;
        tModuleSnapshot* M = Cx->Items(pos);
        // IgnoreScope marks the members done in this pass.
        if (M == &Fresh || M->IgnoreScope) continue;
        bool qualifies = band.empty() || bandMatches(*M);
        // Members that had their own value keep it: with −10 before and −7 now, a member at −10
        // goes to −7, while one at −5 stays. A difference of +3 needs no such match and moves −5
        // to −2.
        if (Absolute && band.empty()) qualifies = SameBitsOf(M->GetControllerValue(ID), Before.GetControllerValue(ID));
        if (!qualifies || !M->ControllerInUpdateScope(ID, R.L.Items(k))) continue;
        // Setting the value may put another module snapshot in M's place. The hold keeps M's
        // address valid for the comparisons below.
        const tModuleSnapshotHold keep(*M);
        Cx->SetControllerValue(ID, Absolute ? Value : M->GetControllerValue(ID) + Value, true, false, false);
        // Looked up again, because the channel may now hold a different module snapshot.
        tModuleSnapshot* now = Cx->Items(Cx->FindModuleIndex(Type));
        if (!band.empty() && now != M)
            for (uint8_t q : band) {
                tControlID v = ID;
                v.Parameter = q;
                now->SetControllerValue(v, Fresh.GetControllerValue(v), false);
            }
        // Later members that shared M change over to the same new one, so sharing survives and the
        // change is not copied once per member.
        for (int32_t j = k + 1; j <= R.Last; ++j) {
            if (!R.Member(j)) continue;
            tChannelSnapshot* Cj = R.ChannelOf(j, ChannelID);
            const int at = Cj ? Cj->FindModuleIndex(Type) : -1;
            if (at >= 0 && Cj->Items(at) == M) TakeInstead(*Cj, at, *M, *now);
        }
        // Stops the change from being applied again when a later member holds the same module
        // snapshot; a difference of +3 would otherwise add up to +6.
        now->IgnoreScope = true;
    }
    // Takes the marks off again, so that the next controller's pass starts with none set.
    for (int32_t k = R.First; k <= R.Last; ++k) {
        if (!R.Member(k)) continue;
        tChannelSnapshot* Cx = R.ChannelOf(k, ChannelID);
        if (!Cx) continue;
        for (tModuleSnapshot* M : *Cx)
            if (M && M->TypeID == Type) M->IgnoreScope = false;
    }
}

} // namespace

// Stores the live changes in the snapshot at Index and carries them to the other members of its
// group. For each changed module type it keeps the old values in Before, stores a new module
// snapshot for the members that shared the old one, and then lets Propagate treat each changed
// controller for the remaining members.
void tSnapshotList::UpdateSnapshotGroup(int32_t Index) {
    if (Index < 0 || Index >= Count()) return;
    tConsoleSnapshot* S = Items(Index);
    // Group 0 means the snapshot belongs to no group.
    if (S->GroupNumber == 0) return;
    tGroupRange R{*this, S->GroupNumber};
    while (R.First < Count() - 1 && !R.Member(R.First)) ++R.First;
    R.Last = Count() - 1;
    while (R.Last >= R.First && !R.Member(R.Last)) --R.Last;
    if (R.Last < R.First) return;
    for (int32_t k = R.First; k <= R.Last; ++k)
        if (R.Member(k)) Items(k)->SynchroniseChannels(false);
    // Bit 0 of the options has changes of dB controllers carried over as differences instead of as
    // values.
    const bool relativeOption = (GroupOptions & 1) != 0;
    tConsole* console = Console();

    for (int c = 0; c < S->Count(); ++c) {
        tChannelSnapshot* C = S->Items(c);
        tChannel* ch = console ? console->FindChannelID(C->ChannelID) : nullptr;
        if (!ch) continue;
        if (C->ChannelTitle != ch->DataRec.Title) {
            // A copy, because the loop also renames C itself, and later members still have to be
            // compared with the old title.
            const tShortString<31> old = C->ChannelTitle;
            for (int32_t k = R.First; k <= R.Last; ++k)
                if (tChannelSnapshot* Cx = R.Member(k) ? R.ChannelOf(k, C->ChannelID) : nullptr; Cx && Cx->ChannelTitle == old)
                    Cx->ChannelTitle = ch->DataRec.Title;
        }
        std::bitset<256> handled;
        tRecordIndexes indexes;
        for (tModule* module : *ch) {
            const auto t = static_cast<uint8_t>(module->ID.Module);
            if (handled[t]) {
                module->ChangedSinceSnapshot = false;
                continue;
            }
            const int i = C->FindModuleIndex(t);
            bool needed = module->ChangedSinceSnapshot || i < 0;
            if (!needed) {
                int32_t pos = 0;
                needed = !ModuleMatchesSnapshot(*module, *C->Items(i), indexes.Of(t, *C->Items(i)), pos);
            }
            if (!needed) continue;
            module->ChangedSinceSnapshot = false;
            // With nothing stored for this type there is no old value to measure a change against.
            if (i < 0) continue;
            handled[t] = true;

            tModuleSnapshot* Old = C->Items(i);
            // Members are found by comparing pointers with Old, so it must stay alive until the
            // last of them has changed over.
            const tModuleSnapshotHold keepOld(*Old);
            // A copy of the old values: Old itself may be changed while the changes are carried
            // over, and Propagate has to compare with the state before.
            std::unique_ptr<tModuleSnapshot> Before = tModuleSnapshot::CreateCopy(*Old);
            tModuleSnapshot* Fresh = Old;
            tModuleSnapshotRef freshRef;
            if (!(Before->ScopeFlags & (1u << scAutoUpdate))) {
                auto made = std::make_unique<tModuleSnapshot>(this, ch, t, Before->ScopeFlags, false, false);
                made->CrossfadeTime = Before->CrossfadeTime;
                bool changed = false;
                for (size_t j = 0; j < made->Data.size(); ++j) {
                    tControllerSnapshot& r = made->Data[j];
                    int32_t b = -1;
                    // Usually both snapshots list the same controllers in the same order, so the
                    // record at the same position is tried before searching.
                    if (j < Before->Data.size() && Before->Data[j].BandID == r.BandID &&
                        Before->Data[j].ModuleID == r.ModuleID && Before->Data[j].ParameterID == r.ParameterID)
                        b = static_cast<int32_t>(j);
                    else
                        b = Before->FindControllerIndex(r.BandID, r.ModuleID, r.ParameterID);
                    // A controller with no old record keeps its live value, but does not count as
                    // a change.
                    if (b < 0) continue;
                    const tControllerSnapshot& old = Before->Data[static_cast<size_t>(b)];
                    const bool equal = r.ValueBits() == old.ValueBits();
                    const bool inScope = equal || (!(old.Flags & (1u << scAutoUpdate)) &&
                                                   InGlobalUpdateScope(ch, r.ModuleID, r.ParameterID, S));
                    if (inScope && !equal) changed = true;
                    // A value outside the update scope is put back, so the new module snapshot
                    // differs from the old one only where an update is allowed.
                    if (!inScope) r.SetValueBits(old.ValueBits());
                    r.Flags = old.Flags;
                }
                // If nothing in scope has changed, the new module snapshot is dropped and the
                // members go on sharing Old.
                if (changed) {
                    freshRef = C->Adopt(std::move(made));
                    Fresh = freshRef.get();
                    for (int32_t k = R.First; k <= R.Last; ++k) {
                        tChannelSnapshot* Cx = R.Member(k) ? R.ChannelOf(k, C->ChannelID) : nullptr;
                        const int at = Cx ? Cx->FindModuleIndex(t) : -1;
                        if (at >= 0 && Cx->Items(at) == Old) TakeInstead(*Cx, at, *Old, *Fresh);
                    }
                }
            }
            for (const tControllerSnapshot& b : Before->Data) {
                const tController* live = ch->FindController(b.ModuleID, b.BandID, b.ParameterID);
                if (!live || SameBitsOf(live->OutputValue, b.Value)) continue;
                const tControlID id = MakeControlID(static_cast<uint8_t>(ch->DataRec.ID >> 8),
                                                    static_cast<uint8_t>(ch->DataRec.ID & 0xFF), b.BandID, b.ModuleID,
                                                    b.ParameterID);
                const bool db = IsDBController(*live);
                // With the relative option, a fader moved from −10 to −7 dB adds 3 to each member.
                // Without it, −7 is written to the members that also stood at −10.
                if (relativeOption && db)
                    Propagate(R, C->ChannelID, t, id, *Before, *Fresh, false, live->OutputValue - b.Value, relativeOption);
                else
                    Propagate(R, C->ChannelID, t, id, *Before, *Fresh, true, live->OutputValue, relativeOption);
            }
        }
    }
    ChangedSinceSnapshot = 0;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
}

// One set for the whole program, not part of the session, so replacing the session leaves the
// settings alone.
tSnapshotSettings& SnapshotSettings() {
    static tSnapshotSettings s;
    return s;
}

void ResetSnapshotGlobals() {
    // Uses FindPart, so the globals are reset only if the session has them.
    if (tSnapshotGlobals* g = Session().FindPart<tSnapshotGlobals>()) *g = tSnapshotGlobals();
    SnapshotSettings() = tSnapshotSettings();
}

tSnapshotNotices& SnapshotNotices() { return Session().Part<tSnapshotNotices>(); }

tListenerList<const tSnapshotDisplayChange&>& SnapshotDisplayChanges() { return SnapshotNotices().DisplayChanges; }

void AnnounceSnapshotDisplay(tSnapshotDisplayChange::tKind Kind, int32_t Index) {
    // The listeners hear of the change before the forms are refreshed.
    SnapshotDisplayChanges().Announce(tSnapshotDisplayChange{Kind, Index});
    tSnapshotForms& forms = SnapshotForms();
    switch (Kind) {
    case tSnapshotDisplayChange::Repaint: forms.RepaintItem(Index, -1); break;
    // The forms count snapshots from 1 here and take 0 as the whole list, so index 4 is passed as
    // 5; Repaint takes the list position itself.
    case tSnapshotDisplayChange::Refresh: forms.RefreshList(nullptr, Index + 1, -1); break;
    case tSnapshotDisplayChange::Scroll: forms.AutoScroll(Index + 1, -1); break;
    case tSnapshotDisplayChange::RefreshAll: forms.RefreshList(nullptr, 0, -1); break;
    case tSnapshotDisplayChange::TimersOn: forms.SetTimerActiveButtons(true, true); break;
    case tSnapshotDisplayChange::TimersOff: forms.SetTimerActiveButtons(false, false); break;
    case tSnapshotDisplayChange::DurationMeters: forms.UpdateDurationMeters(0); break;
    }
}

tListenerList<>& SnapshotListCleared() { return SnapshotNotices().ListCleared; }

tListenerList<int32_t>& SnapshotChanged() { return SnapshotNotices().SnapshotChanged; }

tListenerList<>& FXChannelsChanging() { return SnapshotNotices().FXChannelsChanging; }

tListenerList<int32_t>& SnapshotRecalled() { return SnapshotNotices().Recalled; }

// Static, not a part of the session, so its listeners stay when the session is replaced; the reset
// below clears them.
tListenerList<int64_t>& SnapshotLoadProgress() {
    static tListenerList<int64_t> list("Snapshot load progress");
    return list;
}

tListenerList<double>& SnapshotSaveProgress() {
    static tListenerList<double> list("Snapshot save progress");
    return list;
}

// The reset is registered while the program's statics are initialised. Nothing reads the constant
// itself, hence the attribute.
[[maybe_unused]] const bool SnapshotDataResetRegistered = RegisterUnitReset("SnapshotData", [] {
    ResetSnapshotGlobals();
    SnapshotLoadProgress().Clear();
    SnapshotSaveProgress().Clear();
});

} // namespace zx
