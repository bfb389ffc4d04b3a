#pragma once
// The snapshot store: the console's controller values kept as cues.
//
//   tSnapshotList          the session's snapshots in show order; owns the pool of shared
//                          module snapshots, the aliases and the snapshot groups
//   tConsoleSnapshot       one cue: its settings and its channel snapshots, sorted by channel ID
//   tChannelSnapshot       one channel: title, preset, stereo mode and its module snapshots
//   tModuleSnapshot        the values of one module type of one channel (8-byte records)
//
// Module snapshots are shared through the pool (tModuleSnapshotList); a channel snapshot
// holds each of its module snapshots by a counted handle (tModuleSnapshotRef), and a
// channel snapshot that must change a shared one first takes a private copy. Channel
// snapshots that own their module snapshots outright (the session snapshot, presets,
// partial snapshots) keep them out of the pool.
//
// The running store hangs off the session state (SnapshotList()). A session load reads a
// fresh store (tSnapshotList::Load) and puts it in place only when the read succeeded
// (ReplaceSnapshotList); a failed read leaves the running one untouched.
#include <array>
#include <bitset>
#include <span>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "platform/ShortString.h"

namespace zx {

class tChannel;
class tModule;
class tController;
class tConsoleSnapshot;
class tChannelSnapshot;
class tModuleSnapshot;
class tModuleSnapshotList;
class tSnapshotList;
class tChannelSyncWalk;
class tChannelSyncPart;
struct TSnapshotDetail;

// ---- Object IDs of the session sections and their nested objects ----

inline constexpr uint16_t SnapshotListObjectID = 210;
inline constexpr uint16_t ConsoleSnapshotObjectID = 211;   // also the session snapshot section
inline constexpr uint16_t ChannelSnapshotObjectID = 213;
inline constexpr uint16_t ModuleSnapshotObjectID = 218;

// ---- Scope IDs: bit positions in byte-sized flag sets; a set bit means out of scope ----

inline constexpr uint8_t scInherit = 0;
inline constexpr uint8_t scAutoUpdate = 1;
inline constexpr uint8_t scRecall = 2;

// Bit 0 of a record's Flags: the value was set locally, not inherited from an alias.
inline constexpr uint8_t csLocalValue = 0x01;

// ---- MiscScope bits of a console snapshot ----

inline constexpr uint16_t msSendMIDI = 0x0001;
inline constexpr uint16_t msRelays = 0x0002;
inline constexpr uint16_t msLayout = 0x0004;
inline constexpr uint16_t msTimed = 0x0008;
inline constexpr uint16_t msPlayFrom = 0x0010;
inline constexpr uint16_t msPlayTo = 0x0020;
inline constexpr uint16_t msLocateTo = 0x0040;
inline constexpr uint16_t msRecallAt = 0x0080;
inline constexpr uint16_t msControlGroups = 0x0100;
inline constexpr uint16_t msGangs = 0x0200;
inline constexpr uint16_t msTransportStop = 0x0400;
inline constexpr uint16_t msTransportPlay = 0x0800;
inline constexpr uint16_t msPluginRacks = 0x1000;
inline constexpr uint16_t msLocked = 0x2000;
inline constexpr uint16_t msTransformEngine = 0x4000;

// ---- Stored records ----

// A 256-bit set: bit n of byte n div 8 is member n.
using tSet256 = tByteSet256;
bool InSet256(const tSet256& Set, uint8_t Member);
void IncludeSet256(tSet256& Set, uint8_t Member, bool On = true);
tSet256 FullSet256();

// One stored controller value (8 bytes). For route controllers (library data type 2) the
// four value bytes hold a 32-bit route code, so values are copied and compared as bits.
struct tControllerSnapshot {
    uint8_t ParameterID = 0;
    uint8_t ModuleID = 0;
    uint8_t BandID = 0;
    uint8_t Flags = 0;      // bit 0 local value; bits 1..7 out of scope IDs 1..7
    float Value = 0;

    static constexpr size_t StoredSize = 8;
    void ToBytes(uint8_t* out) const;
    static tControllerSnapshot FromBytes(const uint8_t* in);
    uint32_t ValueBits() const;
    void SetValueBits(uint32_t Bits);
};

// Per module type 1..31 (element k - 1) the parameter numbers a snapshot recalls
// (992 bytes). The console tree's tControllerScope is a different thing, hence the name.
using tSnapshotControllerScope = std::array<tSet256, 31>;
inline constexpr size_t SnapshotControllerScopeSize = 31 * 32;
// Every parameter of every module type, except module type 10 (empty).
tSnapshotControllerScope DefaultSnapshotControllerScope();

// A set of channel types (bit n = channel type n); types of 128 and above are never members.
using tSnapshotChannelTypes = std::bitset<128>;
bool InChannelTypes(const tSnapshotChannelTypes& Set, uint32_t ChannelType);
tSnapshotChannelTypes ChannelTypes(std::initializer_list<uint8_t> Types);
tSnapshotChannelTypes AllChannelTypesBut(std::initializer_list<uint8_t> Types);
// A set of module types is a 32-bit word (bit n = module type n); types of 32 and above are
// never members.
bool InModuleTypes(uint32_t Set, int32_t ModuleType);
inline constexpr uint32_t TheatreFaderModuleTypes = 0x00400000;   // module type 22
inline constexpr uint32_t TamblorModuleTypes = 0x7C000000;        // module types 26..30

// Per module type 1..33 (element type - 1): 0 nothing excluded, $FFFF the whole module,
// otherwise the parameters in its low and high bytes (66 bytes).
using tUpdateExclusions = std::array<uint16_t, 33>;
inline constexpr size_t UpdateExclusionsSize = 66;

// Recall and update scope of one surface section (72 bytes).
struct tSectionScopeRec {
    uint32_t ModuleRecallScope = 0;   // module types 0..31
    uint32_t ModuleUpdateScope = 0;
    tSet256 ControllerRecallScope{};  // parameter numbers
    tSet256 ControllerUpdateScope{};

    static constexpr size_t StoredSize = 72;
    void ToBytes(uint8_t* out) const;
    static tSectionScopeRec FromBytes(const uint8_t* in);
    friend bool operator==(const tSectionScopeRec&, const tSectionScopeRec&) = default;
};
// Module types 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 14, 19, 22, 26..30.
inline constexpr uint32_t DefaultSectionModuleScope = 0x7C4873BE;
void InitialiseSectionScopeRec(tSectionScopeRec& Rec);

// Surface sections 1..4 (element section - 1), 288 bytes.
using tSectionScope = std::array<tSectionScopeRec, 4>;
inline constexpr size_t SectionScopeSize = 288;
// Section auto-update exclusions, 264 bytes.
using tSectionAutoUpdateExclusions = std::array<tUpdateExclusions, 4>;
inline constexpr size_t SectionAutoUpdateExclusionsSize = 264;

// A snapshot group (336 bytes): name, per-section scopes and per-section module types whose
// changes are kept as relative offsets.
struct tSnapshotGroupRec {
    tShortString<31> Name;
    tSectionScope SectionScope{};
    std::array<uint32_t, 4> RelativeChanges{};

    static constexpr size_t StoredSize = 336;
    void ToBytes(uint8_t* out) const;
    static tSnapshotGroupRec FromBytes(const uint8_t* in);
};

// The MIDI messages a snapshot sends on recall, one after another: a length byte, the port
// selector (64 + port, bit 7 disabled), then the MIDI bytes. Stored as it is.
// Messages are found by walking the length bytes from the start; there is no index. An
// index below 0 names message 0.
class tMIDIlist {
public:
    explicit tMIDIlist(std::string aMIDIstrings = {}) : MIDIstrings(std::move(aMIDIstrings)) {}
    std::string MIDIstrings;

    // A final length byte that is the last byte of the string is no message.
    int32_t Count() const;
    // 1-based position of the length byte of message Index; -1 when none.
    int32_t GetMessagePos(int32_t Index) const;
    // The message bytes (port selector first) with the disabled bit cleared; empty when none.
    std::string GetMessage(int32_t Index) const;
    // Before message Index; appended when there is none.
    void Insert(int32_t Index, const std::string& aMsg);
    // In place when the length is the same, else deleted and inserted; keeps it disabled.
    void Replace(int32_t Index, const std::string& aMsg);
    void MoveMessage(int32_t Index, int32_t Direction);
    void Delete(int32_t Index);
    bool Disabled(int32_t Index) const;
    void Disable(int32_t Index, bool IsDisabled);
    // The first message for the same port and the same note or controller (two data bytes),
    // the same status (one data byte), or the same bytes (system messages); -1 when none.
    int32_t FindMessageIndex(const std::string& aMsg) const;
    // Sends an enabled message to its surface MIDI port.
    void SendMessage(int32_t Index) const;
    // The byte values summed, the last byte left out.
    int32_t GetHashTotal() const;

private:
    struct tSpan {
        size_t Pos = 0;     // 0-based position of the length byte
        size_t Length = 0;  // bytes present after it (a cut final message holds fewer than stated)
    };
    bool Find(int32_t Index, tSpan& Span) const;
    size_t EndOfMessages() const;
};

// ---- Module snapshot ----

// Shared ownership of a module snapshot by its handles and its pool: the count of holders
// lives in the module snapshot itself, and the last holder to let go frees it. Eight bytes a
// holder and no atomic counting: a show holds millions of handles, all on the main thread.
class tModuleSnapshotHold {
public:
    tModuleSnapshotHold() noexcept = default;
    // Takes over a new module snapshot.
    tModuleSnapshotHold(std::unique_ptr<tModuleSnapshot> M) noexcept;   // NOLINT: converting on purpose
    // One more holder of a module snapshot held elsewhere.
    explicit tModuleSnapshotHold(tModuleSnapshot& M) noexcept;
    tModuleSnapshotHold(const tModuleSnapshotHold& Other) noexcept;
    tModuleSnapshotHold(tModuleSnapshotHold&& Other) noexcept : P(std::exchange(Other.P, nullptr)) {}
    tModuleSnapshotHold& operator=(tModuleSnapshotHold Other) noexcept {
        std::swap(P, Other.P);
        return *this;
    }
    ~tModuleSnapshotHold() { reset(); }
    // One more holder, counted later by the maker (tModuleSnapshotRef::AddUsers).
    struct tNotCounted {};
    tModuleSnapshotHold(tModuleSnapshot& M, tNotCounted) noexcept : P(&M) {}

    tModuleSnapshot* get() const noexcept { return P; }
    tModuleSnapshot* operator->() const noexcept { return P; }
    tModuleSnapshot& operator*() const noexcept { return *P; }
    explicit operator bool() const noexcept { return P != nullptr; }
    void reset() noexcept;
    // Lets go without a count: the caller takes the hold over (tModuleSnapshotRef::LetGo).
    tModuleSnapshot* ReleaseNotCounted() noexcept { return std::exchange(P, nullptr); }

private:
    tModuleSnapshot* P = nullptr;
};

class tModuleSnapshot {
public:
    tModuleSnapshot();
    // The values of every module of type aModuleType of the channel (none without a
    // channel): controllers of snapshot type 1, plus 2 with IncludeSystem, plus 3 with
    // ForPreset. Store gives the player rule (may be null: no player).
    tModuleSnapshot(const tSnapshotList* Store, tChannel* aChannel, uint8_t aModuleType, uint8_t aScopeFlags,
                    bool IncludeSystem, bool ForPreset);
    // The same, given the channel's modules of that type in channel order.
    tModuleSnapshot(const tSnapshotList* Store, tChannel* aChannel, std::span<const tModule* const> Modules,
                    uint8_t aModuleType, uint8_t aScopeFlags, bool IncludeSystem, bool ForPreset);
    // A copy of another's values; it becomes a child of the source.
    static std::unique_ptr<tModuleSnapshot> CreateCopy(tModuleSnapshot& Source);
    // Leaves its parent's children; its children lose their parent.
    ~tModuleSnapshot();
    tModuleSnapshot(const tModuleSnapshot&) = delete;
    tModuleSnapshot& operator=(const tModuleSnapshot&) = delete;
    // A list read makes tens of thousands: from the pool in a fill scope.
    static void* operator new(std::size_t Size) { return AllocatePooled(Size); }
    static void operator delete(void* P, std::size_t Size) noexcept { FreePooled(P, Size); }

    int32_t TypeID = 0;
    tShortString<31> Name;           // the channel title when the values were taken
    double TimeStored = 0;           // days since 30/12/1899
    uint8_t ScopeFlags = 0;          // module-level out-of-scope bits by scope ID
    int32_t CrossfadeTime = 0;
    bool IgnoreScope = false;        // recall every value (session snapshot)
    // As read from a file. Only a module snapshot in no pool stores it again: a pool member
    // stores its UserCount.
    int32_t StoredUserCount = 0;
    std::vector<tControllerSnapshot> Data;
    tConsoleSnapshot* OriginalConsoleSnapshot = nullptr;   // not owned
    tListItem* Player = nullptr;                           // not owned; null: all players
    tModuleSnapshot* ParentModuleSnapshot = nullptr;       // not owned
    // Not owned. Most have no children: no room is taken for them ahead (a show holds tens of
    // thousands of module snapshots).
    tPXList<tModuleSnapshot, tModuleSnapshot*> ChildSnapshots{0, "ChildSnapshots"};
    // Position in the pool at the last store; -1 none; -2 read from a session older than
    // version 900 and still awaiting its route conversion.
    int32_t ListIndex = -1;
    // The pool holding it (kept by the pool); null when it is in none.
    tModuleSnapshotList* Pool = nullptr;
    // As read from a file, until the pool resolves them (pool members only).
    int32_t StoredOriginalIndex = -1;
    int32_t StoredPlayerNumber = 0;

    int32_t nControls() const { return static_cast<int32_t>(Data.size()); }
    // The handles that hold it: for a pool member, the channel snapshots that use it.
    int32_t UserCount() const { return FUsers; }

    // ---- Values and lookups ----
    // First record with this band, module and parameter; -1 when none.
    int32_t FindControllerIndex(uint8_t aBand, uint8_t aModule, uint8_t aControl) const;
    // The record's value / Flags; 0 when there is none.
    float GetControllerValue(const tControlID& ID) const;
    uint8_t GetControllerScope(const tControlID& ID) const;
    // Sets an existing record's value; DontInherit marks it local (with the linked EQ
    // parameters of its band). No record: nothing.
    void SetControllerValue(const tControlID& ID, float aValue, bool DontInherit);
    void AddController(uint8_t aBand, uint8_t aModule, float aValue, uint8_t aFlags, uint8_t aParameter);
    // ParamID 0: no record is local; otherwise the record (band 0) is absent or not local.
    bool ControllersInherited(uint8_t ParamID) const;
    bool ControllerInUpdateScope(const tControlID& ID, const tConsoleSnapshot* ParentSnapshot) const;
    // The variant of the module the value belongs to, read from the stored values; -1 for
    // module types without variants.
    int32_t ModuleSubType(const tControlID& ID) const;
    int32_t GetHashTotal() const;
    // Same type, same count, byte-identical records.
    bool SameDataAs(const tModuleSnapshot& Other) const;
    // Takes the Flags of the matching records of the source; values are not touched.
    void CopyControllerScope(const tModuleSnapshot& From);
    // Appends a record (default value) for every snapshot controller of the channel's modules
    // of this type that has none yet.
    void SynchroniseControllers(tChannel& aChannel);

    // ---- Recall ----
    // Puts the values onto the channel's controllers. During a console or channel recall
    // they are set as a recall sets them; outside one (a channel preset) they are fed as
    // surface input marked with ChangeBits. UseGlobalScope also asks the group scopes.
    void Recall(tChannel& aChannel, tSnapshotControllerScope ControllerScope, uint16_t ChangeBits,
                bool UseGlobalScope);
    // Sets one controller from a stored value: relative offset, input gain tracking and
    // crossfade included.
    void RecallController(tController& aController, float aValue);

private:
    // What the trim adds for a socket gain the recall leaves alone (input gain tracking).
    float GainTrackingOffset(const tController& aController) const;

public:

    // ---- Session format ----
    void Store(tPXStream& S) const;
    // Reads a module snapshot record; parent indexes resolve against CurrentPool (the
    // members read so far when a pool is being read).
    static std::unique_ptr<tModuleSnapshot> Load(tPXStream& S, tModuleSnapshotList* CurrentPool);
    // Upgrades of older sessions.
    void v900_ConvertRouteIDs(uint16_t aChannelID);
    void v967_ConvertPanValues();
    void v1500_Correct_KlangFlags();

private:
    friend class tModuleSnapshotRef;
    friend class tModuleSnapshotHold;
    int32_t FUsers = 0;
    int32_t FHolders = 0;   // handles and the pool
};

// A module snapshot's count of users closes the object: its last bytes are fetched ahead.
inline void PrefetchUserCount(const tModuleSnapshot* M) noexcept {
    __builtin_prefetch(reinterpret_cast<const char*>(M + 1) - 8, 1);
}

inline tModuleSnapshotHold::tModuleSnapshotHold(std::unique_ptr<tModuleSnapshot> M) noexcept : P(M.release()) {
    if (P) ++P->FHolders;
}
inline tModuleSnapshotHold::tModuleSnapshotHold(tModuleSnapshot& M) noexcept : P(&M) { ++P->FHolders; }
inline tModuleSnapshotHold::tModuleSnapshotHold(const tModuleSnapshotHold& Other) noexcept : P(Other.P) {
    if (P) ++P->FHolders;
}
inline void tModuleSnapshotHold::reset() noexcept {
    tModuleSnapshot* m = std::exchange(P, nullptr);
    if (m && --m->FHolders == 0) std::unique_ptr<tModuleSnapshot> last(m);
}

// A channel snapshot's hold on a module snapshot. Every handle is one user; a module
// snapshot lives as long as a handle or its pool holds it, so that no path, a failed read
// included, can free one that something still refers to. When the last handle of a pool
// member goes, the pool decides whether the member stays.
class tModuleSnapshotRef {
public:
    tModuleSnapshotRef() noexcept = default;
    // A new module snapshot, held by this handle alone.
    explicit tModuleSnapshotRef(std::unique_ptr<tModuleSnapshot> M);
    // One more user of a module snapshot that a pool or another handle holds.
    explicit tModuleSnapshotRef(tModuleSnapshot& M);
    // One more user of a pool member, not counted yet: a reader on one of several threads
    // counts its handles on its own and adds them (AddUsers) before any of them goes.
    struct tNotCounted {};
    tModuleSnapshotRef(tModuleSnapshot& M, tNotCounted) noexcept : P(M, tModuleSnapshotHold::tNotCounted{}) {}
    // Counts Users handles of M made not counted.
    static void AddUsers(tModuleSnapshot& M, int32_t Users) noexcept;
    tModuleSnapshotRef(const tModuleSnapshotRef& Other) noexcept;
    tModuleSnapshotRef(tModuleSnapshotRef&& Other) noexcept = default;
    tModuleSnapshotRef& operator=(tModuleSnapshotRef Other) noexcept;
    ~tModuleSnapshotRef() { reset(); }

    tModuleSnapshot* get() const noexcept { return P.get(); }
    tModuleSnapshot* operator->() const noexcept { return P.get(); }
    tModuleSnapshot& operator*() const noexcept { return *P; }
    explicit operator bool() const noexcept { return P.get() != nullptr; }
    // Lets go: one user less.
    void reset() noexcept;
    // Lets go without touching the module snapshot, which it returns: the caller lets go of
    // it later (LetGo), as many handles at once as it gathered of it.
    tModuleSnapshot* ReleaseNotCounted() noexcept { return P.ReleaseNotCounted(); }
    // What Users resets of handles on M do, at once.
    static void LetGo(tModuleSnapshot& M, int32_t Users) noexcept;

private:
    tModuleSnapshotHold P;
};

inline void tModuleSnapshotRef::AddUsers(tModuleSnapshot& M, int32_t Users) noexcept {
    M.FUsers += Users;
    M.FHolders += Users;
}

// ---- Channel snapshot ----

// A channel snapshot's title. A show repeats each channel's title in every snapshot: each
// title is kept once, in a table for the whole process, and a channel snapshot points at it
// (8 bytes instead of 32). The table keeps a title byte for byte as given, what lies after its
// length included, so that it is written back as it was read; it keeps every title it was
// given, which for real shows is a few thousand.
class tChannelTitle {
public:
    tChannelTitle() noexcept : P(&Blank()) {}
    tChannelTitle(const tShortString<31>& s) : P(&Intern(s)) {}   // NOLINT: converting on purpose
    tChannelTitle(std::string_view s) : tChannelTitle(tShortString<31>(s)) {}   // NOLINT
    tChannelTitle(const std::string& s) : tChannelTitle(tShortString<31>(s)) {}   // NOLINT
    tChannelTitle(const char* s) : tChannelTitle(tShortString<31>(s)) {}   // NOLINT

    operator const tShortString<31>&() const noexcept { return *P; }   // NOLINT
    explicit operator std::string() const { return P->str(); }
    const tShortString<31>& Title() const noexcept { return *P; }
    std::string str() const { return P->str(); }
    std::string_view view() const noexcept { return P->view(); }
    size_t size() const noexcept { return P->size(); }
    bool empty() const noexcept { return P->empty(); }
    void ToBytes(uint8_t* out) const { P->ToBytes(out); }

    friend bool operator==(const tChannelTitle& a, const tChannelTitle& b) noexcept {
        return a.P == b.P || a.view() == b.view();
    }
    friend bool operator==(const tChannelTitle& a, const tShortString<31>& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const tChannelTitle& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const tChannelTitle& a, const char* b) noexcept { return a.view() == std::string_view(b); }

    // The title of a channel as read from a file: a channel has the same title in nearly every
    // snapshot, so the one it had last comes first, without a search of the table.
    static tChannelTitle OfChannel(uint16_t ChannelID, const tShortString<31>& s);
    // Titles the table holds (for tests).
    static size_t TableSize();

private:
    explicit tChannelTitle(const tShortString<31>* Interned) noexcept : P(Interned) {}
    static const tShortString<31>& Blank() noexcept;
    static const tShortString<31>& Intern(const tShortString<31>& s);
    const tShortString<31>* P;
};

// Most channel snapshots hold one module snapshot or more than a dozen: the list keeps one
// inside and the others in a block of their own.
class tChannelSnapshot : public tPXList<tModuleSnapshot, tModuleSnapshotRef, tCompactItems<tModuleSnapshotRef>> {
public:
    // Empty; Own decides whether its module snapshots are its own or pool members.
    tChannelSnapshot(tSnapshotList* aList, tConsoleSnapshot* anOwner, bool IsOwnModuleSnapshots, int aCapacity,
                     std::string_view aDescription = "ChannelSnapshot");
    // The channel's values now (tChannelSnapshot.Create).
    static std::unique_ptr<tChannelSnapshot> Create(tSnapshotList* aList, tConsoleSnapshot* anOwner,
                                                    tChannel& aChannel, bool IsOwnModuleSnapshots,
                                                    bool IncludeSystem, bool ForPreset, bool ValuesLater = false);
    // One module of the channel, for channel presets.
    static std::unique_ptr<tChannelSnapshot> CreatePartial(tSnapshotList* aList, tChannel& aChannel,
                                                           uint8_t ModuleID, uint8_t BandID);
    // The copy for a new snapshot: unchanged module snapshots shared, changed ones fresh.
    static std::unique_ptr<tChannelSnapshot> CreateCopy(tSnapshotList* aList, tConsoleSnapshot* anOwner,
                                                        tChannelSnapshot& Source, bool FullDuplicate);
    // Reads a channel snapshot record (its object ID already checked).
    static std::unique_ptr<tChannelSnapshot> Load(tPXStream& S, tSnapshotList* aList, tConsoleSnapshot* anOwner);
    // Lets go of its module snapshots.
    ~tChannelSnapshot() override;
    // A list read makes hundreds of thousands: from the pool in a fill scope.
    static void* operator new(std::size_t Size) { return AllocatePooled(Size); }
    static void operator delete(void* P, std::size_t Size) noexcept { FreePooled(P, Size); }

    // A show holds hundreds of thousands of these: the fields are ordered so that none pads.
    // The store whose pool, settings and snapshots it uses (not owned).
    tSnapshotList* List = nullptr;
    tListItem* ChannelPreset = nullptr;      // not owned
    tConsoleSnapshot* OwnerSnapshot = nullptr;   // null for aliases
    tListItem* CurrentPlayer = nullptr;      // not owned
    tChannelTitle ChannelTitle;
    uint16_t ChannelID = 0;
    uint8_t StereoMode = 1;
    const bool OwnModuleSnapshots;

    // Asks the memory ahead for the list of its module snapshots (a walk over many channel
    // snapshots waits on each one's list otherwise).
    void PrefetchModuleSnapshots() const {
        if (!FItems.empty()) __builtin_prefetch(FItems.data());
    }
    // Its handles, for those letting go of many (tModuleSnapshotRef::ReleaseNotCounted).
    std::span<tModuleSnapshotRef> Handles() noexcept { return {FItems.data(), FItems.size()}; }

    // A handle on a new module snapshot: held by an own channel snapshot alone, else put
    // into the pool.
    tModuleSnapshotRef Adopt(std::unique_ptr<tModuleSnapshot> M) const;
    // Appends a new module snapshot (as Adopt); returns it.
    tModuleSnapshot* AppendNew(std::unique_ptr<tModuleSnapshot> M);
    // Appends one more use of a pool member; null is ignored.
    void AppendShared(tModuleSnapshot* M);
    // Replaces the item at Index; the old one is let go.
    void SetModuleSnapshot(int Index, tModuleSnapshotRef M);

    // Gives the channel snapshot a private copy of the module snapshot at ModuleIndex
    // (copy on write); ModuleIndex moves to the copy. Returns the copy.
    tModuleSnapshot* ReplaceModuleSnapshot(int& ModuleIndex, bool IgnorePlayers);
    // A module snapshot of another snapshot identical to the one at Index but with these
    // scope flags and crossfade time; null when none.
    tModuleSnapshot* FindIdenticalModuleSnapshot(int Index, uint8_t aScopeFlags, int32_t aCrossfadeTime) const;
    // The module snapshot used for a module type (the current player's, else the first);
    // -1 when none.
    int FindModuleIndex(uint8_t ModuleType) const;
    // The module snapshot to recall from the run of module types after the one at FromIndex
    // (from the start when FromIndex < 0); Count() past the end.
    int FindNextModuleSnapshotIndex(int FromIndex, const tListItem* aPlayer) const;
    float GetControllerValue(const tControlID& ID) const;
    // The module type whose scope settings a module snapshot follows when a scope of
    // ScopeModuleID is edited (branded processing follows the standard type).
    uint8_t ConvertedVantleID(uint8_t ScopeModuleID, uint8_t SnapshotModuleID) const;
    // Scope and crossfade changes; shared module snapshots are re-pointed or copied first.
    void ChangeModuleScope(uint8_t ModuleID, uint8_t ScopeID, bool InScope, bool AllPlayers);
    void ChangeModuleCrossFade(uint8_t ModuleID, int32_t aCrossfadeTime);
    void ChangeControllerScope(const tControlID& ID, uint8_t ScopeID, bool InScope, bool AllPlayers);
    // Takes another channel snapshot's title, preset and values; the own Fader-Mute module
    // snapshots stay, with the source's fader level.
    void CopyFrom(tChannelSnapshot& aChannelSnapshot);
    // Recalls every module snapshot onto the channel in player order, then its preset and title.
    void Recall(tChannel& aChannel, tSnapshotControllerScope ControllerScope);

    // ---- Storing ----
    // Takes the channel's values: module types whose modules changed since the last store or
    // no longer match (all with CompleteCopy) get a fresh module snapshot; identical ones are
    // shared again through the pool.
    void Update(bool CompleteCopy);
    // Writes one stored value. A shared module snapshot is copied first unless Ripple carries
    // the change to everyone sharing it; with UseScope only a value in the update scope is
    // written.
    void SetControllerValue(const tControlID& ID, float aValue, bool UseScope, bool Ripple, bool CheckRelativeChanges);
    // The change from OldValue to NewValue, carried into every other snapshot that stored
    // OldValue for the controller.
    void UpdateAllSnapshots(const tControlID& ID, float OldValue, float NewValue, bool CheckRelativeChanges,
                            int32_t aModuleSubType);
    int32_t GetHashTotal() const;

    void Store(tPXStream& S) const override;
    tModuleSnapshotRef LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tModuleSnapshot& Item) const override;
    std::string ClassName() const override { return "tChannelSnapshot"; }

private:
    // ValuesLater: the module snapshots are made with room for their values but without them.
    void CreateModuleSnapshots(tChannel& aChannel, bool IncludeSystem, bool ForPreset, bool ValuesLater);
};

// At 104 bytes or less the heap gives each a chunk of 112 bytes, not 144 as at 136 bytes: a
// large show holds a million.
static_assert(sizeof(tChannelSnapshot) <= 104, "a larger channel snapshot costs every show megabytes");

// ---- Console snapshot ----

class tConsoleSnapshot : public tSortedList<tChannelSnapshot, uint16_t> {
public:
    explicit tConsoleSnapshot(tSnapshotList* aList, int aCapacity = 0);
    // tConsoleSnapshot.Create: a copy of CopySnapshot, or the console's values now, taken in
    // Parts parts side by side in rounds (as GetChannelSnapshots).
    static std::unique_ptr<tConsoleSnapshot> Create(tSnapshotList* aList, tConsoleSnapshot* CopySnapshot,
                                                    int32_t aNumber, bool FullDuplicate, bool OwnModuleSnapshots,
                                                    bool IncludeSystem, bool SyncChannels, unsigned Parts = 1,
                                                    size_t RoundControllers = ValuesRoundControllers);
    // Reads a console snapshot record (its object ID already checked); also the session
    // snapshot of section 211.
    static std::unique_ptr<tConsoleSnapshot> Load(tPXStream& S, tSnapshotList* aList);
    ~tConsoleSnapshot() override;

    tSnapshotList* List = nullptr;           // the store (not owned)
    tShortString<31> Name;
    double TimeStored = 0;
    tSnapshotControllerScope ControllerScope{};
    uint16_t MiscScope = 0;
    std::unique_ptr<tMIDIlist> MIDIlist;     // null: no MIDI
    // Relay n (1..32): bit n - 1 of the first set for states 1 and 2, of the second for 2.
    std::array<uint32_t, 2> RelaySnapshot{};
    tConsoleLayoutRec LayoutSnapshot;
    int32_t Number = 0;                      // snapshot number × 100
    uint16_t CrossFadeTime = 0;
    uint8_t GroupNumber = 0;                 // 1-based; 0 none
    bool SkipPrevNext = false;
    uint16_t RowHeight = 0;
    int32_t RecallAt = 0, Duration = 0, PlayFrom = 0, PlayTo = 0, LocateTo = 0;
    TColor NotesFontColour = 0, NotesColour = 0;
    uint8_t NotesFontCharSet = 0, NotesFontSize = 0;
    uint8_t NotesFontStyle = 0;              // set of 4 font styles
    tShortString<31> NotesFontName;
    uint16_t MIDIcontrolNumber = 0;          // low byte controller, high byte value; 0 none
    uint16_t CrossfadeWaitTime = 0;
    int32_t MacroIndex = -1;
    std::string Notes;                       // empty: no notes (at most 65535 characters stored)
    std::vector<int32_t> NodalProcessorAllocation;
    int32_t UndoNumber = 0;                  // run-time only
    int32_t ListIndex = -1;                  // position in the list at the last store

    uint16_t KeyOf(const tChannelSnapshot& Item) const override { return Item.ChannelID; }
    // Index of the first channel snapshot with the ID (binary search); -1 when none.
    int FindChannelIndex(uint16_t aChannelID) const;
    // Index of the first channel snapshot of the channel type or above; Count() when none.
    int FindFirstChannelIndex(uint8_t acType) const;
    // The module snapshot of the controller's module type in its channel snapshot; null when none.
    tModuleSnapshot* FindModuleSnapshot(const tControlID& ID) const;
    // The stored value; 0 when the channel or module snapshot is absent.
    float GetControllerValue(const tControlID& ID) const;
    // Writes one value (parameter 255: the channel's current title, with Ripple into every
    // snapshot that still had the old title) and marks the snapshots modified.
    void SetControllerValue(const tControlID& ID, float aValue, bool UseScope, bool Ripple, bool CheckRelativeChanges);
    // A channel snapshot of every channel of every group of the console, in ID order.
    // Parts: how many threads take the values side by side (0: as the tree's size and the
    // processors make worth it; 1: this thread alone). Side by side they go in rounds, each
    // ending once its channels hold RoundControllers controllers, with a pass for the windows
    // between rounds. The result is the same.
    static constexpr size_t ValuesRoundControllers = size_t(1) << 20;
    void GetChannelSnapshots(bool OwnModuleSnapshots, bool IncludeSystem, unsigned Parts = 1,
                             size_t RoundControllers = ValuesRoundControllers);
    // Appends at the end (the caller keeps the order; Add inserts in key order).
    void AppendChannelSnapshot(std::unique_ptr<tChannelSnapshot> Item);
    // Stable sort by channel ID.
    void SortChannelSnapshots();
    // CrossFadeTime := the longest module crossfade time.
    void CheckCrossfades();
    // Every module crossfade time and CrossFadeTime := 0 (shared module snapshots included).
    void ClearCrossfades();

    // ---- Recall ----
    // Puts the whole snapshot onto the console: FX channels, engine allocations, every
    // channel's values, relays, MIDI, layout, timing, transport and macro.
    void Recall();
    // The live relay outputs take the recalled relays that are in scope; sent once.
    void RecallRelays();
    // Branded processing that the snapshot switches off is recalled first, so that its
    // engine resources are free before other channels claim them.
    void DeallocateVantleProcessing();
    // Insert-rack channels whose rack type changes give their engine channels back; those
    // without engine channels are given them from the snapshot.
    void DeallocateCargoRackProcessing();
    void ReallocateCargoRackProcessing();
    bool IsGrouped() const;
    bool IsInGroup(int32_t aGroup) const;
    // Position in its list; -1 when it is in none (the session snapshot, undo).
    int32_t IndexInList() const;
    // A wrapping sum over the stored content, to compare sessions between consoles: name,
    // options, MIDI list, relays, number, crossfade, group, skip flag, notes style and text,
    // and the channel snapshots.
    int32_t GetHashTotal() const;

private:
    void RecallNodalAllocation();
    void RecallFXChannels();
    void RecallTiming(tSnapshotList& L, int32_t Index);
    void RecallTransport();

public:

    // ---- Bringing the snapshot in line with the console tree ----
    // One channel snapshot per console channel, in ID order: those of channels that are gone
    // (with every stored route to them) and repeated ones are dropped; a channel that has none
    // gets a copy of the nearest earlier snapshot's, else the console's values. A buss channel
    // takes its owner's values when it is new, and always with CopyBuss. Channel types in
    // Excluded are neither dropped nor added.
    void SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded = {});
    // Every pool member of the send module type (2, 3 or 6) gets the send records that the
    // reference channel stores and it lacks.
    void SynchroniseSendModules(int32_t amType);
    // The module snapshots of one module type on the channels of one channel type get the
    // records that channel 1 of that type stores and they lack.
    void SynchroniseModules(int32_t acType, int32_t amType);
    // Stored routes whose top 16 bits are those of SourceRoute become 0 (no route).
    void RemoveOutputReferences(int32_t SourceRoute);
    // Of channel snapshots with one channel ID, the first stays.
    void RemoveDuplicates();
    // Every parameter of every module type except automation.
    void SetDefaultControllerScope();
    // Fader module snapshots from the Fader-Mute ones (a snapshot owning its module snapshots,
    // as the session snapshot). Channels of types 1..7 or 16 without one are passed over.
    void ConvertToTheatreFaderModules();
    // Removes the module snapshots of the module types in the set.
    void DeleteModules(uint32_t ModuleTypes);
    // The stored titles of the plug-in rack's sockets from the console's channels.
    void ReplaceWavesNames();

    void Store(tPXStream& S) const override;
    std::unique_ptr<tChannelSnapshot> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChannelSnapshot& Item) const override;
    std::string ClassName() const override { return "tConsoleSnapshot"; }

    // The 81-byte timing block (Number .. MacroIndex).
    static constexpr size_t TimingBlockSize = 81;
    std::array<uint8_t, TimingBlockSize> TimingBlock() const;
    void SetTimingBlock(const std::array<uint8_t, TimingBlockSize>& b);

private:
    friend class tSnapshotList;
    // As the public one, within a walk over several snapshots that shares its route clearing.
    void SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded, tChannelSyncWalk& Walk);
    // On one of several threads, SynchroniseChannels without a buss copy as far as it only
    // reads: which channel snapshots go (Drop, one per channel snapshot) and the route
    // clearings, handed to Part. False where it would add a channel snapshot or sort: the
    // snapshots are then synchronised in place.
    bool PlanSynchronisation(tChannelSyncPart& Part, std::span<uint8_t> Drop) const;
    // The channel snapshots marked in Drop go, the others close up in order (the clearings
    // done, on the main thread; SynchroniseChannels in place ends with it too).
    void DropPlanned(std::span<const uint8_t> Drop);
    // A buss channel's snapshot B takes the values of its owner's snapshot P.
    void RefreshBussChannel(tChannelSnapshot& P, tChannelSnapshot& B);
    // A route of the owner's insert or output, moved on to the buss channel's leg.
    void AdjustBussRoute(tControllerSnapshot& E, const tChannelSnapshot& B, const tChannel& Owner);
};

// ---- Pool, aliases, groups ----

// The shared module snapshots. The pool holds every member, and channel snapshots hold the
// members they use by handles; a member whose last handle goes leaves the pool (on a
// Theatre console module types 1..9 and 11..31 stay, unless ForceFree).
class tModuleSnapshotList : public tPXList<tModuleSnapshot, tModuleSnapshotHold> {
public:
    tModuleSnapshotList();
    // Members still held by handles leave the pool and live on.
    ~tModuleSnapshotList() override;

    mutable int32_t StoredIndex = 0;   // run-time counter of the store
    bool ForceFree = false;    // free at zero users even where the Theatre rule keeps them

    // The member at a position known to be in the pool.
    tModuleSnapshot* MemberAt(size_t Index) const noexcept { return FItems[Index].get(); }
    // A new module snapshot joins the pool; returns its first handle.
    tModuleSnapshotRef AddSnapshot(std::unique_ptr<tModuleSnapshot> M);
    // A module snapshot joins the pool without users (read from a file); returns it.
    tModuleSnapshot* AddMember(std::unique_ptr<tModuleSnapshot> M);
    // Frees the members without users.
    void RemoveUnused();
    // Member counts by module type through the message procedure.
    void ShowStatistics() const;
    // Forgets a snapshot that is being deleted.
    void RemoveOriginalSnapshot(const tConsoleSnapshot* aSnapshot);
    // After a load: stored snapshot indexes become snapshots of the list (null out of range).
    void ConvertOriginalSnapshotsToPointers(const tSnapshotList& aSnapshotList);
    // After the players list is read: stored player numbers 1..count become players.
    void ConvertPlayerNumbersToPointers();

    // Takes the member out of the pool; handles that still hold it keep it alive.
    void FreeItem(tModuleSnapshot* Item) override;
    void Store(tPXStream& S) const override;
    tModuleSnapshotHold LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tModuleSnapshot& Item) const override;
    std::string ClassName() const override { return "tModuleSnapshotList"; }

    // While set, members whose last handle goes stay; RemoveUnused or the end of the pool
    // frees them (set while the store is read, cleared and freed).
    bool DeferFrees = false;

protected:
    void LoadAndAppendItem(tPXStream& S) override;

private:
    friend class tModuleSnapshotRef;
    void LastUserGone(tModuleSnapshot& M);
};

// The aliases: unused channel snapshots that snapshots can inherit from; owns them.
class tChannelSnapshotList : public tPXList<tChannelSnapshot> {
public:
    explicit tChannelSnapshotList(tSnapshotList* aList);
    tSnapshotList* List = nullptr;   // not owned
    std::unique_ptr<tChannelSnapshot> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tChannelSnapshot& Item) const override;
    std::string ClassName() const override { return "tChannelSnapshotList"; }
};

// The snapshot groups, numbered from 1 in list order; owns their records.
class tSnapshotGroupsList : public tPXList<tSnapshotGroupRec> {
public:
    tSnapshotGroupsList();
    // A new group named aGroupName (cut to 31); with CopyScopeFrom 1..count it copies that
    // group's scopes and relative-change sets, else default scopes and no relative changes.
    void AddGroup(const std::string& aGroupName, int32_t CopyScopeFrom);
    // Group numbers run from 1; out of range: empty name, null scope, no relative changes.
    std::string GroupName(int32_t GroupNumber) const;
    tSectionScope* GroupSectionScope(int32_t GroupNumber) const;
    void SetGroupRelativeChanges(int32_t GroupNumber, int32_t SectionNumber, uint32_t Modules);
    uint32_t GetGroupRelativeChanges(int32_t GroupNumber, int32_t SectionNumber) const;
    bool ModuleMaintainsRelativeChanges(int32_t GroupNumber, int32_t SectionNumber, int32_t ModuleID) const;
    bool RelativeChangesInGroup(int32_t GroupNumber) const;
    std::unique_ptr<tSnapshotGroupRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tSnapshotGroupRec& Item) const override;
    std::string ClassName() const override { return "tSnapshotGroupsList"; }
};

// The channel IDs of the console as the synchronisation finds them, to tell whether a snapshot
// is in line with them already: one channel snapshot for each channel and no other, in ID
// order. Synchronising such a snapshot without a buss copy or excluded types changes nothing.
class tChannelLine {
public:
    explicit tChannelLine(const tConsole& Console);
    // IDs: the snapshot's channel IDs in list order.
    bool InLine(std::span<const uint16_t> IDs) const;

private:
    std::unique_ptr<std::bitset<65536>> FIDs;
    size_t FCount = 0;
};

// ---- Snapshot list ----

class tSnapshotList : public tPXList<tConsoleSnapshot>, public tSessionPart {
public:
    // An empty store with its default settings (tSnapshotList.Create).
    tSnapshotList();
    // Reads items 2 to 9 of section 210 into a new store (the caller has checked the
    // section marker). The running store is not touched.
    static std::unique_ptr<tSnapshotList> Load(tPXStream& S);
    // Frees the undo snapshot, the snapshots, then the aliases, the pool and the groups.
    ~tSnapshotList() override;

    std::unique_ptr<tModuleSnapshotList> Pool;
    std::unique_ptr<tChannelSnapshotList> Aliases;
    std::unique_ptr<tSnapshotGroupsList> Groups;
    // The snapshot whose scopes a new snapshot takes (not owned); cleared when it goes.
    tConsoleSnapshot* ScopeSourceSnapshot = nullptr;

    // -- the settings block (237 bytes, 236 before session version 2010) --
    int32_t CurrentSnapshotIndex = -1;
    int32_t UndoSnapshotIndex = 0;
    int32_t SurfaceSnapshotIndex = -1;
    int32_t ScrollIndex = 0;
    int32_t CurrentAutoMode = 0;
    bool AutoSafe = false, Visible = false, ViewScope = false, ViewTimed = false;
    bool MIDIcontrol = false, MIDIoutput = false, ScopePreview = false, TouchToRecall = false;
    // Refreshed by every store from the auto-update switches.
    mutable uint8_t AutoUpdateOptions = 0;
    uint8_t GroupOptions = 0;
    bool UndoEnabled = true;
    uint32_t ChangedSinceSnapshot = 0;       // library data types 0..31
    bool MIDIsafe = false, RelaySafe = false, NotesVisible = false, OverviewVisible = false;
    tUpdateExclusions AutoUpdateExclusions{};
    int32_t ChannelSnapshotColumn = 0;
    bool WavesSafe = false;
    std::array<TColor, 12> CustomColours{};
    bool PrincipalsUpdatePlayers = false;
    tUpdateExclusions PlayerUpdateExclusions{};
    uint32_t RelayScope = 0;
    bool LargeRows = false, WhiteText = false, UseNotesColour = true;
    uint8_t BackgroundBrightness = 163;
    uint8_t RippleDownOptions = 1;
    bool RecordRecallTimes = false, KlangPositionsSafe = false, FourierSafe = false;
    // -- stored in blocks of their own --
    tSectionScope SectionScope{};
    tSectionAutoUpdateExclusions SectionAutoUpdateExclusions{};
    // -- run-time only --
    uint32_t UndoChangedSinceSnapshot = 0;
    std::unique_ptr<tConsoleSnapshot> UndoSnapshot;
    bool UndoRenumberValid = false;
    int32_t CurrentDuration = 0;
    int32_t DurationSnapshotIndex = -1;
    int32_t SnapshotNextTime = -1;
    int32_t LastTimecodeChecked = 0;

    static constexpr size_t SettingsBlockSize = 237;
    static constexpr size_t SettingsBlockSizeBefore2010 = 236;
    std::array<uint8_t, SettingsBlockSize> SettingsBlock() const;
    void SetSettingsBlock(const std::array<uint8_t, SettingsBlockSize>& b);

    // Whether module snapshots of the type are kept per player.
    bool PlayerUpdateExcluded(int32_t ModuleType) const;

    // ---- Creating, updating and storing values ----
    // Set by a value write that replaced or inserted module snapshots or renamed other
    // snapshots' channels; cleared at the start of each tConsoleSnapshot::SetControllerValue.
    bool StructureChanged = false;
    // The number (× 100) a snapshot inserted at Index gets.
    int32_t GetSnapshotNumber(int32_t Index) const;
    // Inserts a snapshot at Index (appended when Index is outside the list): a duplicate of
    // the snapshot at snapshotData.value when that is a list position, else the console's
    // values now, sharing what did not change with the current snapshot.
    void CreateSnapshot(int32_t Index, TSnapshotDetail& snapshotData);
    // Stores the console's changed values into the snapshot; nothing out of range.
    void UpdateSnapshot(int32_t Index);
    // Updates the snapshot's group from the console: its changed module snapshots replace
    // the ones the members shared with it, and each changed controller reaches the members
    // that stored the same value (or, for dB controllers with GroupOptions bit value 1, the
    // same difference).
    void UpdateSnapshotGroup(int32_t Index);
    // ---- Editing the list ----
    // Moves a snapshot (ToIndex clamped to the list), renumbers it between its new neighbours
    // and keeps the current, surface and duration indexes on their snapshots.
    void MoveSnapshot(int32_t FromIndex, int32_t ToIndex);
    // Frees a snapshot, takes it out of the setlists and the pool's memory, and shifts the
    // indexes after it; the current index of the deleted snapshot becomes -1.
    void DeleteSnapshot(int32_t Index);
    // Shares identical module snapshots again (from the last snapshot down to the second) and
    // drops unused pool members; Progress (may be empty) hears how many are done.
    void CompressSnapshots(const std::function<void(int32_t)>& Progress);
    // Takes the group out of every snapshot; higher groups move down by one.
    void RemoveGroup(int32_t aGroupNumber);
    void MergeGroups(int32_t FromGroupNumber, int32_t ToGroupNumber);
    // A snapshot's channel snapshot, or for Index -1, -2, ... an alias; null when none.
    tChannelSnapshot* GetChannelSnapshot(int32_t Index, uint16_t ChannelID) const;
    // Frees the alias at -1, -2, ...; nothing otherwise.
    void DeleteUnusedChannelSnapshot(int32_t anIndex);
    // Every reference to a deleted channel preset is cleared.
    void RemovePreset(const tListItem* aPreset);
    // Whether a change of the controller is left out of auto-update.
    bool AutoUpdateExcluded(const tControlID& anID, float OldValue, float NewValue) const;
    // Snapshots of groups that keep relative changes of the module type get private copies.
    void IsolateGroupsForRelativeChanges(const tControlID& ID);
    // Snapshots of other groups for which the controller is out of update scope let go of
    // OldModuleSnapshot: one private copy per group, shared by that group's snapshots.
    void ReplaceModuleSnapshotsForGroupUpdateScope(const tControlID& ID, tModuleSnapshot* OldModuleSnapshot,
                                                   int32_t aGroupNumber);

    // ---- Scopes and lookups ----
    // The channel's group scope, then on Theatre consoles the section scope of the
    // snapshot's group (or of the list). Parameter 0 stands for the whole module.
    bool InGlobalRecallScope(const tChannel* aChannel, uint8_t ModuleType, uint8_t Parameter,
                             const tConsoleSnapshot* aSnapshot) const;
    bool InGlobalUpdateScope(const tChannel* aChannel, uint8_t ModuleType, uint8_t Parameter,
                             const tConsoleSnapshot* aSnapshot) const;
    // Null out of range.
    tConsoleSnapshot* Snapshot(int32_t Index) const;
    // Through the selected setlist when there is one.
    tConsoleSnapshot* GetSnapshot(int32_t Index) const;
    int32_t GetCurrentSnapshotIndex() const;
    int32_t GetSurfaceSnapshotIndex() const;
    // The option words and every snapshot's hash total, wrapping: compared between networked
    // consoles.
    int32_t GetHashTotal() const;
    // Texts of a list position; empty out of range.
    std::string SnapshotNumber(int32_t anIndex) const;
    std::string SnapshotName(int32_t anIndex) const;
    std::string SnapshotNameOnly(int32_t anIndex) const;
    // First position whose Number div Divider equals Number; -1 when none.
    int32_t FindSnapshotIndex(int32_t aNumber, int32_t Divider) const;
    // The MIDI control change for a new snapshot: low byte controller 16..19, high byte value.
    uint16_t GetNextMIDIcontrolNumber() const;
    // The list position of the snapshot holding the MIDI control pair; -1 when none.
    int32_t FindMIDIcontrolNumber(uint16_t Pair) const;
    // Fewer than two snapshots give the channel this title.
    bool UniqueChannelName(uint16_t aChannelID, const tShortString<31>& aChannelTitle) const;
    void InitialiseSectionScope();
    void Clear() override;

    // ---- Bringing the snapshots in line with the console tree ----
    // tConsoleSnapshot.SynchroniseChannels on every snapshot in turn, After (when set) on
    // each right after its own. A pool member that several snapshots share has its routes
    // cleared once, not once per snapshot: meanwhile the console keeps its channels, and
    // After reads and writes no stored route, frees no module snapshot and asks none for its
    // users (those the drops let go of are counted when the walk ends). Without a buss copy
    // a large list is planned on several threads (SetChannelSyncParts) while this thread takes
    // the plans in list order, up to the first snapshot that a channel snapshot is to be added
    // to (or that is out of order): from there on the list is walked in place.
    void SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded = {},
                             const std::function<void(tConsoleSnapshot&)>& After = {});
    // SynchroniseChannels(false), passing over the snapshots InLine marks (by position): those
    // known to be in line with the console (tChannelLine), which it would leave as they are.
    void SynchroniseChannels(const std::vector<bool>& InLine);
    // tConsoleSnapshot.RemoveOutputReferences and DeleteModules on every snapshot.
    void RemoveOutputReferences(int32_t SourceRoute);
    void DeleteModules(uint32_t ModuleTypes);
    // Every snapshot's channel snapshot of the channel takes the channel's current player.
    void SetCurrentPlayer(const tChannel& aChannel);
    // Every snapshot's module snapshots of the player on its channel: removed where another
    // of the same module type stands next to it, else handed to the channel snapshot's
    // current player.
    void DeletePlayerSnapshots(const tListItem* Player, uint16_t ChannelID);
    // Fader module snapshots from the Fader-Mute ones, shared through the pool where the
    // values are the same; the channel groups add module type 22 to their global scopes where
    // they hold the fader (parameter 33). A channel of types 1..7 or 16 whose snapshot in the
    // first snapshot has no Fader-Mute module snapshot is passed over.
    void ConvertToTheatreFaderModules();
    // Every snapshot holding the channel gets a module snapshot of the type: the one of the
    // nearest earlier snapshot that has one, else one of the channel's values now.
    void AddModuleSnapshotToChannel(tChannel& aChannel, int32_t amType);
    // The same for every channel of the channel type that has a module of the type.
    void AddChannelModules(int32_t acType, int32_t amType);
    // The branded-processing module snapshots (types 26..30) for the channels of the type,
    // full controller scopes for them, and module scopes that follow the standard modules'.
    void AddTamblorModules(int32_t acType);
    // Aux send module snapshots for the group channels and the buss channels of groups.
    void ConvertAuxSendsOnGroups();
    // Runs of snapshots with a group mark become the groups "A", "B", ... (older sessions).
    void v950_ConvertSnapshotGroups();

    // ---- Recall and its bookkeeping ----
    // Recalls the snapshot at Index and makes it current; nothing out of range.
    void RecallSnapshot(int32_t Index);
    // The snapshot's MIDI control change to surface MIDI port 1 (when MIDI output is on).
    void SendMIDIcontrol(int32_t Index);
    // The console's values before the recall of BeforeIndex, to go back to.
    void StoreUndoSnapshot(int32_t BeforeIndex);
    void RecallUndoSnapshot();
    void DiscardUndoSnapshot();
    // Marks a change of the controller since the last recall or store.
    void UpdateChangedSinceSnapshot(tController& aController);

    void Store(tPXStream& S) const override;
    std::unique_ptr<tConsoleSnapshot> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tConsoleSnapshot& Item) const override;
    std::string ClassName() const override { return "tSnapshotList"; }

private:
    void LoadSection(tPXStream& S);
    // The snapshots: read in parts on several threads when the list is read beside the main
    // thread (tSnapshotListReadScope) and can be; from where those stop, in place.
    void LoadSnapshots(tPXStream& S);
    // Reads the first Count of them in parts; returns how many it appended, with S at their end.
    int32_t LoadSnapshotsInParts(tPXStream& S, int32_t Count);
    // SynchroniseChannels without a buss copy, its planning shared out between threads; false,
    // with nothing changed, where it is to run in place.
    bool SynchroniseChannelsInParts(const tSnapshotChannelTypes& Excluded,
                                    const std::function<void(tConsoleSnapshot&)>& After);
};

// How many threads a list's SynchroniseChannels (and ReadSnapshotsInParts) shares its reading
// out to: 0 as the usable processors allow, 1 in place (tests). How many threads planned the
// last SynchroniseChannels (1: in place from its first snapshot on).
void SetChannelSyncParts(unsigned Parts);
unsigned LastChannelSyncParts();

// Calls Read(Part, Snapshot) for every snapshot of the list, in runs of snapshots one after
// another shared out between up to Parts threads (fewer as the usable processors allow, and
// none for a short list; Part 0 is the main thread's). Read only reads the list and writes only
// what is Part's own; the windows are kept alive meanwhile. A failure of Read is raised here
// once every part is done. Returns the number of parts.
unsigned ReadSnapshotsInParts(const tSnapshotList& List, unsigned Parts,
                              const std::function<void(unsigned, const tConsoleSnapshot&)>& Read);

// What a new snapshot is made from (20 bytes): value, the list position of a snapshot to
// duplicate (any other value: the console's values); cueID, handed on to the cue engine.
struct TSnapshotDetail {
    int32_t value = -1;
    std::array<uint8_t, 16> cueID{};
    static constexpr size_t StoredSize = 20;
};

// Number / 100 with two decimals ("12.50").
std::string SnapshotNumberToStr(int32_t aNumber);
// The name of a module type ("Aux Send"); empty for a type without one.
std::string SnapshotModuleTypeName(uint8_t ModuleType);

// ---- FX channels on recall ----

inline constexpr int32_t MaxFXChannels = 64;
// Makes the FX channel hold the effect: true when it was created or lost another effect (the
// recall then builds the effect module); false when it held the effect already or the FX
// group is full ("Some FX not recalled", once per recall).
bool RecallFXChannel(uint16_t ChannelID, int32_t FXResource, uint8_t StereoMode);
// Unroutes and deletes the FX channel when it exists.
void FreeFXChannel(uint16_t ChannelID, bool FromSnapshot);
// Announced before a recall or a deletion changes an FX channel: the effects display clears.
tListenerList<>& FXChannelsChanging();

// ---- The running store ----

// The snapshot list of the running session (an empty one is made on first use).
tSnapshotList& SnapshotList();
// Puts Fresh in place of the running store (a new empty one when null) and returns the old.
std::unique_ptr<tSnapshotList> ReplaceSnapshotList(std::unique_ptr<tSnapshotList> Fresh);

// ---- Unit state and the calls into later or higher subsystems ----

// The running session's snapshot switches (a session part: each load starts with its own).
struct tSnapshotGlobals : tSessionPart {
    // The snapshot auto-update switch and its pending request.
    bool SnapshotAutoUpdate = false;
    bool SnapshotAutoUpdateRequest = false;
    // The Theatre-only second auto-update option of the options section.
    bool TheatreAutoUpdateOption = false;
    // Changes not yet stored.
    bool SnapshotsModified = false;
};

// The integration switches read when a snapshot is created or recalled: they follow the
// links and options of the program, not the session.
struct tSnapshotSettings {
    bool PluginRackIntegration = false;
    bool TransformEngineSnapshotControl = false;   // enabled, with session and snapshot control, no sync error
    // Module crossfades run through the controllers' response tables during recall.
    bool ResponseTableCrossfades = true;
    // Times are shown with decimal fractions instead of frames (command "Frames or Decimal").
    bool TimecodeDisplayDecimal = false;
    // Faders follow a recall at once: the surfaces' fader input stays enabled.
    bool FaderResponseFast = false;
    // A deleted snapshot keeps its automation events (set at start-up).
    bool NoTimecodeAutomation = true;
    // The snapshots panel's buttons and switches the console's settings take away.
    bool DisableInsertUpdateButton = false;
    bool DisableUpdateGroupButton = false;
    bool DisableAutoUpdateButton = false;
    bool DisablePrevNextButton = false;
};

// What a recall keeps while it runs; a session part, since it points into the session's
// snapshots.
struct tRecallState : tSessionPart {
    // The console snapshot being recalled (not owned); null outside a console recall.
    const tConsoleSnapshot* RecallSnapshot = nullptr;
    // True while a console or channel recall runs: module recall then sets values instead of
    // feeding them as surface input (preset recall).
    bool RecallInProgress = false;
    // The first output routing conflict of the running RecallSnapshot; empty when none.
    std::string RoutingConflictMessage;
    // Automation clock values of the crossfade a recall started; 0 when none.
    uint32_t CrossfadeStartTime = 0;
    uint32_t CrossfadeEndTime = 0;
    // The "Some FX not recalled" warning is showing (once per console recall).
    bool FXWarningShowing = false;
};

tSnapshotGlobals& SnapshotGlobals();
tSnapshotSettings& SnapshotSettings();
tRecallState& RecallState();
// Start-up values of the switches and settings (used by tests).
void ResetSnapshotGlobals();

// Calls from the snapshot store into the setlists above it.
// Unregistered, they do nothing and answer as if no setlist were selected; the log says so
// once (tUpward in UpwardCalls.h).
class tSnapshotServiceCalls {
public:
    virtual ~tSnapshotServiceCalls() = default;

    // The selected setlist: whether one is selected, the snapshot of an entry, and its current
    // and selected entry positions.
    virtual bool SetlistSelected() {
        NoteUnregisteredCall("SnapshotServices.SetlistSelected");
        return false;
    }
    virtual tConsoleSnapshot* SetlistSnapshot(int32_t /*Position*/) { return nullptr; }
    virtual int32_t SetlistCurrentIndex() { return -1; }
    virtual int32_t SetlistSelectedIndex() { return -1; }

    // ---- What a recall asks of the setlists and the transport ----
    // The selected setlist follows the current and surface snapshots.
    virtual void UpdateSetlistIndexes() { NoteUnregisteredCall("SnapshotServices.UpdateSetlistIndexes"); }
    // The transport: locate, arm the automatic stop (WaitForLocate: after the locate), the
    // locate time after an automatic stop, and its play and stop controls pressed.
    virtual void TransportLocateTo(int32_t /*Time*/) { NoteUnregisteredCall("SnapshotServices.TransportLocateTo"); }
    virtual void TransportSetAutomaticStopTime(int32_t /*Time*/, bool /*WaitForLocate*/) {
        NoteUnregisteredCall("SnapshotServices.TransportSetAutomaticStopTime");
    }
    virtual void TransportSetAutoStopLocateTime(int32_t /*Time*/) {
        NoteUnregisteredCall("SnapshotServices.TransportSetAutoStopLocateTime");
    }
    virtual void TransportPlay() { NoteUnregisteredCall("SnapshotServices.TransportPlay"); }
    virtual void TransportStop() { NoteUnregisteredCall("SnapshotServices.TransportStop"); }
};
inline tSnapshotServiceCalls& SnapshotServiceCalls() { return tUpward<tSnapshotServiceCalls>::Get(); }

// What the snapshot displays (list, overview, setlist views) show again after a change of the
// store: one row repainted, one row's values read again, one row scrolled into view, every
// display read again, the timer buttons on or off, the duration meters.
struct tSnapshotDisplayChange {
    enum tKind : uint8_t { Repaint, Refresh, Scroll, RefreshAll, TimersOn, TimersOff, DurationMeters };
    tKind Kind = RefreshAll;
    int32_t Index = -1;   // the list row; -1 none
};
tListenerList<const tSnapshotDisplayChange&>& SnapshotDisplayChanges();
void AnnounceSnapshotDisplay(tSnapshotDisplayChange::tKind Kind, int32_t Index = -1);

// The snapshot list's progress while it is read (the stream position after each snapshot)
// and written (the percent each snapshot adds); the load and save progress displays listen.
tListenerList<int64_t>& SnapshotLoadProgress();
// The list was cleared: the snapshot displays switch their timer buttons off.
tListenerList<>& SnapshotListCleared();
// A field of the snapshot at a list position changed outside the snapshot commands (its
// macro): the snapshot list shows it again.
tListenerList<int32_t>& SnapshotChanged();
// A recall made the snapshot at the list position the current one (the recorder link marks it).
tListenerList<int32_t>& SnapshotRecalled();
tListenerList<double>& SnapshotSaveProgress();


} // namespace zx
