/*
 * Keeps the session's players sorted by channel and order, loads and stores them with the 32
 * player sets, and deletes them together with what refers to them. Loading builds a complete list,
 * puts it into the session part and then lets ResolveReferences turn stored numbers into pointers.
 * Deletion runs the other way: channel and snapshot references are cleared first, and the record
 * is freed last. Other units reach the list through the services and calls that
 * RegisterPlayersList wires up, and these look the list up afresh on each call.
 */
#include "expanded_forms/Players.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "session/Filing.h"
#include "session/PlayerCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// Entry i belongs to set i + 1. The entries from index 16 on also serve older files, whose sets 17
// to 32 are filled from here.
constexpr TColor kDefaultSetColours[PlayerSetCount] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x000000, 0xFFFFFF,
    0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080, 0xC0C0C0, 0x808080,
    0x8080FF, 0x80FF80, 0xFF8080, 0x80FFFF, 0xFFFF80, 0xFF80FF, 0x8040C0, 0x40FF80,
    0x8000C0, 0x00C080, 0xFF8000, 0x0080FF, 0x80FF00, 0xC00080, 0xFF8040, 0x4080C0,
};

// Network command that deletes players on the networked consoles.
constexpr uint16_t DeletePlayersCommand = 132;

// The bytes go out lowest first whatever the machine's own order: 0x0102 is written as 02 01.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by 24
// would reach the sign bit.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The sort order of the list: channel first, then the order within the channel. AddPlayer and
// ChannelPlayerIndex both depend on it.
int ComparePlayers(uint16_t ChannelA, uint16_t OrderA, uint16_t ChannelB, uint16_t OrderB) {
    if (ChannelA != ChannelB) return ChannelA < ChannelB ? -1 : 1;
    if (OrderA != OrderB) return OrderA < OrderB ? -1 : 1;
    return 0;
}

// The part owns the list. Pointers from PlayersList() are borrowed and end when a replaced list is
// freed.
struct tPlayersPart : tSessionPart {
    std::unique_ptr<tPlayersList> List;
    // Kept apart from the list, which is replaced within the session.
    tListenerList<> PlayerDeleted{"Players.PlayerDeleted"};
};

} // namespace

// ==== Records ====

tPlayerRec::tBytes tPlayerRec::ToBytes() const {
    // The layout is size at 0, channel at 2, order at 4, sets at 6 and the name from 10, a length
    // byte and 31 characters, which makes 42 bytes. The size written is the constant, not the Size
    // field.
    tBytes b{};
    Put16(&b[0], RecordSize);
    Put16(&b[2], ChannelID);
    Put16(&b[4], Order);
    Put32(&b[6], PlayerSets);
    Name.ToBytes(&b[10]);
    return b;
}

// Bytes 0 and 1 are not looked at, so LoadItem can leave the size out of the buffer.
std::unique_ptr<tPlayerRec> tPlayerRec::FromBytes(const tBytes& b) {
    auto p = std::make_unique<tPlayerRec>();
    p->ChannelID = Get16(&b[2]);
    p->Order = Get16(&b[4]);
    p->PlayerSets = Get32(&b[6]);
    p->Name.FromBytes(&b[10]);
    return p;
}

// ==== The list ====

tPlayersList::tPlayersList() : tPXList<tPlayerRec>(32, "PlayersList") { InitialiseSets(0); }

// A negative First counts as 0, and 32 or more changes nothing. InitialiseSets(16) resets "set 17"
// to "set 32" and leaves the first sixteen alone.
void tPlayersList::InitialiseSets(int32_t First) {
    for (int32_t i = std::max(First, 0); i < PlayerSetCount; ++i) {
        PlayerSets[static_cast<size_t>(i)].Name = "set " + std::to_string(i + 1);
        PlayerSets[static_cast<size_t>(i)].Colour = kDefaultSetColours[i];
    }
}

std::unique_ptr<tPlayerRec> tPlayersList::LoadItem(tPXStream& S) {
    const uint16_t V = S.Context.FileVersion;
    const uint16_t size = S.ReadValue<uint16_t>();
    // The size counts its own two bytes, so a smaller value would make the length of the read
    // below wrap around.
    if (size < 2) throw EInOutError(FormatText("Damaged players list: player record of %u bytes", size));
    tPlayerRec::tBytes b{};
    // Never more than the record holds; a longer stored record's surplus is skipped.
    const uint16_t take = std::min<uint16_t>(size, tPlayerRec::RecordSize);
    // The two size bytes are already read: a 40-byte record fills b[2] to b[39], and what a short
    // record lacks stays zero.
    S.ReadBytes(&b[2], take - 2u);
    // Skipping the surplus puts the stream at the next record. A record of 142 bytes leaves 100,
    // skipped as 64 and then 36.
    for (uint16_t left = size - take; left > 0;) {
        uint8_t skip[64];
        const uint16_t n = std::min<uint16_t>(left, sizeof skip);
        S.ReadBytes(skip, n);
        left = static_cast<uint16_t>(left - n);
    }
    if (V <= 1402 && size < tPlayerRec::RecordSize) {
        // The old record: a 16-bit set of sets 1 to 16, the name two bytes earlier.
        std::memmove(&b[10], &b[8], 32);
        // After the move these two bytes still hold the start of the old name. They are the upper
        // half of the 32-bit set mask, so left as they are they would put the player into sets 17
        // to 32 at random.
        b[8] = 0;
        b[9] = 0;
    }
    return tPlayerRec::FromBytes(b);
}

// The size travels as the first two bytes of the record, which LoadItem reads back on their own.
void tPlayersList::StoreItem(tPXStream& S, const tPlayerRec& Item) const {
    const tPlayerRec::tBytes b = Item.ToBytes();
    S.WriteBytes(b.data(), b.size());
}

std::unique_ptr<tPlayersList> tPlayersList::Load(tPXStream& S) {
    auto list = std::make_unique<tPlayersList>();
    // The static Load hides the inherited one, so the base class has to be named.
    list->tPXListBase::Load(S);
    const uint16_t V = S.Context.FileVersion;
    // Files up to this version carry no set table; the sets keep the defaults from the
    // constructor.
    if (V <= 918) return list;
    std::array<uint8_t, PlayerSetTableSize> t{};
    S.ReadLen(t.data(), PlayerSetTableSize);
    for (size_t i = 0; i < PlayerSetCount; ++i) {
        // An entry is 16 bytes of name and 4 of colour: set 3 (i = 2) starts at byte 40 and its
        // colour at 56.
        const uint8_t* p = &t[i * tPlayerSetRec::RecordSize];
        list->PlayerSets[i].Name.FromBytes(p);
        list->PlayerSets[i].Colour = Get32(p + 16);
    }
    // The limit is one version below that of the short record in LoadItem, so a 1402 file keeps
    // its stored sets 17 to 32.
    if (V <= 1401) list->InitialiseSets(16);
    return list;
}

// Players first, then the table, in the order Load reads them. A change of layout here needs a
// version branch there.
void tPlayersList::Store(tPXStream& S) const {
    tPXList<tPlayerRec>::Store(S);
    std::array<uint8_t, PlayerSetTableSize> t{};
    for (size_t i = 0; i < PlayerSetCount; ++i) {
        uint8_t* p = &t[i * tPlayerSetRec::RecordSize];
        PlayerSets[i].Name.ToBytes(p);
        Put32(p + 16, PlayerSets[i].Colour);
    }
    S.WriteLen(t.data(), PlayerSetTableSize);
}

void tPlayersList::Clear() {
    tPXList<tPlayerRec>::Clear();
    InitialiseSets(0);
}

tPlayerRec* tPlayersList::Player(int32_t Position) const {
    return (Position >= 0 && Position < Count()) ? Items(Position) : nullptr;
}

int32_t tPlayersList::ChannelPlayerIndex(uint16_t ChannelID, uint16_t Order) const {
    // The session's list is searched when there is one, and this list only otherwise.
    const tPlayersList* list = PlayersList() ? PlayersList() : this;
    int32_t i = 0;
    // Stops at the first player that is equal or greater: with orders 1, 2, 2, 5 in one channel,
    // order 2 gives position 1.
    while (i < list->Count() &&
           ComparePlayers(list->Items(i)->ChannelID, list->Items(i)->Order, ChannelID, Order) < 0)
        ++i;
    return i;
}

int32_t tPlayersList::AddPlayer(std::unique_ptr<tPlayerRec> aPlayer) {
    int32_t i = 0;
    // Equal players are passed over, so a duplicate goes behind those already there: with orders
    // 1, 2, 2, 5 a new 2 lands at position 3.
    while (i < Count() && ComparePlayers(Items(i)->ChannelID, Items(i)->Order, aPlayer->ChannelID, aPlayer->Order) <= 0)
        ++i;
    Insert(i, std::move(aPlayer));
    return i;
}

bool tPlayersList::PlayerInSet(int32_t Position, int32_t SetNumber) const {
    const tPlayerRec* p = Player(Position);
    // Set numbers run from 1, and the check keeps the shift within 0 to 31. A mask of 4 means set
    // 3.
    if (!p || SetNumber < 1 || SetNumber > PlayerSetCount) return false;
    return (p->PlayerSets >> (SetNumber - 1)) & 1u;
}

std::string tPlayersList::PlayerSetName(int32_t SetNumber) const {
    if (SetNumber < 1 || SetNumber > PlayerSetCount) return {};
    return PlayerSets[static_cast<size_t>(SetNumber - 1)].Name.str();
}

TColor tPlayersList::PlayerSetColour(int32_t SetNumber) const {
    // 0 is also the default colour of set 7, so the result alone does not tell a wrong number from
    // a black set.
    if (SetNumber < 1 || SetNumber > PlayerSetCount) return 0;
    return PlayerSets[static_cast<size_t>(SetNumber - 1)].Colour;
}

uint32_t tPlayersList::PlayerSetsInChannel(uint16_t ChannelID) const {
    uint32_t sets = 0;
    for (const tPlayerRec* p : *this)
        if (p->ChannelID == ChannelID) sets |= p->PlayerSets;
    return sets;
}

// Compares addresses without reading through aPlayer, so a pointer to a player that is gone can be
// asked about too.
int32_t tPlayersList::IndexOfPlayer(const tListItem* aPlayer) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i) == aPlayer) return i;
    return -1;
}

void tPlayersList::ResolveReferences() {
    if (tConsole* console = Console())
        if (tGroup* inputs = console->FindGroup(ctInputs))
            for (tChannel* ch : *inputs) {
                tItemRef& ref = ch->DataRec.CurrentPlayer;
                const int32_t k = ref.Stored.value_or(0);
                // Stored numbers count from 1: 3 becomes Items(2), while 0 or a number past the
                // end becomes no player. Clearing Stored makes a second run leave the resolved
                // pointer alone.
                if (ref.Stored) ref = tItemRef{(k >= 1 && k <= Count()) ? Items(k - 1) : nullptr, std::nullopt};
                SnapshotList().SetCurrentPlayer(*ch);
            }
    if (SnapshotList().Pool) SnapshotList().Pool->ConvertPlayerNumbersToPointers();
}

tPlayersList* PlayersList() {
    const tPlayersPart* part = Session().FindPart<tPlayersPart>();
    return part ? part->List.get() : nullptr;
}

std::unique_ptr<tPlayersList> ReplacePlayersList(std::unique_ptr<tPlayersList> List) {
    // The old list goes to the caller, and a caller that drops the result frees it at once.
    return std::exchange(Session().Part<tPlayersPart>().List, std::move(List));
}

// ==== Deleting ====

namespace {

// No reference to the player stays behind in the snapshots.
void ForgetPlayer(const tListItem* Player) {
    // Works by address and therefore has to run while the player still exists. Slots in a channel
    // snapshot can be null, hence the extra test there.
    tSnapshotList& list = SnapshotList();
    if (list.Pool)
        for (tModuleSnapshot* m : *list.Pool)
            if (m->Player == Player) m->Player = nullptr;
    for (tConsoleSnapshot* s : list)
        for (tChannelSnapshot* cs : *s) {
            if (cs->CurrentPlayer == Player) cs->CurrentPlayer = nullptr;
            for (tModuleSnapshot* m : *cs)
                if (m && m->Player == Player) m->Player = nullptr;
        }
}

} // namespace

bool DeletePlayer(uint16_t SubID, int32_t Position, int32_t Refresh, bool Send) {
    tPlayersList* list = PlayersList();
    tPlayerRec* player = list ? list->Player(Position) : nullptr;
    if (!player) {
        WriteLogLine("Delete player: no player at position " + std::to_string(Position));
        return false;
    }
    try {
        tChannel* ch = Console() ? Console()->FindChannelID(player->ChannelID) : nullptr;
        if (ch && ch->DataRec.CurrentPlayer.Item == player) {
            // The channel lets go first, so that SetCurrentPlayer and the open forms already see
            // it without a player.
            ch->DataRec.CurrentPlayer = tItemRef{};
            SnapshotList().SetCurrentPlayer(*ch);
            // The channel's open forms (its input setup) show that it has none.
            if (ch->ChannelForms)
                for (int32_t i = 0; i < ch->ChannelForms->Count(); ++i)
                    if (auto* view = dynamic_cast<tCurrentPlayerView*>(ch->ChannelForms->Items(i)))
                        view->UpdateCurrentPlayer();
        }
        // The order matters: both calls still need the player, and Delete ends it.
        SnapshotList().DeletePlayerSnapshots(player, player->ChannelID);
        ForgetPlayer(player);
        list->Delete(Position);
    } catch (const std::exception& e) {
        WriteLogLine(std::string("Delete player: ") + e.what());
    }
    // The options form shows whether there are players.
    if (Refresh != 0) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::RefreshAll);
        PlayerDeleted().Announce();
    }
    SetSessionModified(true);
    if (Send) LinkCalls().NetBroadcastCommand(DeletePlayersCommand, SubID, Position, Refresh);
    return true;
}

tListenerList<>& PlayerDeleted() { return Session().Part<tPlayersPart>().PlayerDeleted; }

void DeleteAllPlayers(uint16_t SubID, int32_t Value, int32_t Data, bool Send) {
    if (tPlayersList* list = PlayersList()) {
        // Players that are not their channel's current one first.
        for (int32_t i = list->Count() - 1; i >= 0; --i) {
            const tPlayerRec* p = list->Player(i);
            const tChannel* ch = Console() ? Console()->FindChannelID(p->ChannelID) : nullptr;
            if (!ch || ch->DataRec.CurrentPlayer.Item != p) DeletePlayer(9, i, 0, false);
        }
        // Takes what the first pass left. With three players, positions 2 and 1 go with Refresh 0
        // and position 0 with 1.
        for (int32_t i = list->Count() - 1; i >= 0; --i) DeletePlayer(9, i, i == 0 ? 1 : 0, false);
    }
    SetSessionModified(true);
    if (Send) LinkCalls().NetBroadcastCommand(DeletePlayersCommand, SubID, Value, Data);
}

// ==== Wiring ====

namespace {

// The players list as the channel records and the snapshots see it; every other list is
// answered by the services registered before.
class tPlayersListServices : public tListServices {
public:
    // Not owned. Null ends the chain, and unknown lists then answer false, 0, null or -1.
    tListServices* Next = nullptr;

    bool Exists(tRefList List) override {
        if (List == tRefList::Players) return PlayersList() != nullptr;
        return Next && Next->Exists(List);
    }
    int32_t Count(tRefList List) override {
        if (List == tRefList::Players) return PlayersList() ? PlayersList()->Count() : 0;
        return Next ? Next->Count(List) : 0;
    }
    tListItem* Item(tRefList List, int32_t Index) override {
        if (List == tRefList::Players) return PlayersList() ? PlayersList()->Player(Index) : nullptr;
        return Next ? Next->Item(List, Index) : nullptr;
    }
    int32_t IndexOf(tRefList List, const tListItem* aItem) override {
        if (List == tRefList::Players) return PlayersList() ? PlayersList()->IndexOfPlayer(aItem) : -1;
        return Next ? Next->IndexOf(List, aItem) : -1;
    }
};

tPlayersListServices& ListServices() {
    // A static object, because the registry keeps its address.
    static tPlayersListServices s;
    return s;
}

class tPlayerCallsImpl : public tPlayerCalls {
public:
    void DeleteAllPlayers(uint16_t SubID, int32_t Value, int32_t Data, bool Send) override {
        zx::DeleteAllPlayers(SubID, Value, Data, Send);
    }
    void DeletePlayersOfChannel(uint16_t ChannelID) override {
        if (tPlayersList* list = PlayersList())
            for (int32_t i = list->Count() - 1; i >= 0; --i)
                if (list->Player(i)->ChannelID == ChannelID) DeletePlayer(9, i, 0, false);
    }
    // The renumbering keeps the inputs in their order, so the list stays sorted.
    void RemapPlayerChannels(const std::function<uint16_t(uint16_t)>& NewID) override {
        // The IDs change in place without sorting, so a NewID that altered the order of the
        // channels would mislead the searches above.
        if (tPlayersList* list = PlayersList())
            for (tPlayerRec* p : *list) p->ChannelID = NewID(p->ChannelID);
    }
};

tPlayerCallsImpl& PlayerCallsImpl() {
    static tPlayerCallsImpl f;
    return f;
}

void LoadPlayersSection(tPXStream& S) {
    // Only a Theatre session's players are read.
    if (!ConsoleMapGlobals().TheatreFlag) return;
    S.CheckObjectID(PlayersListObjectID, "PlayersList");
    // Read completely before it is put in place: an exception on the way leaves the former list
    // untouched.
    std::unique_ptr<tPlayersList> list = tPlayersList::Load(S);
    ReplacePlayersList(std::move(list));
    // The local pointer is empty after the move, so the list is fetched from the session.
    PlayersList()->ResolveReferences();
}

void StorePlayersSection(tPXStream& S) {
    S.WriteObjectID(PlayersListObjectID);
    // Relies on the third callback in RegisterPlayersList, which reports whether there is a list
    // to store.
    PlayersList()->Store(S);
}

} // namespace

void RegisterPlayersList() {
    tPlayersListServices& services = ListServices();
    // Wired again: the chain stays as it is.
    tListServices* before = tUpward<tListServices>::Register(&services);
    // On a second call Register hands back this same object; linking it to itself would make a
    // question about another list recurse without end.
    if (before != &services) services.Next = before;
    tUpward<tPlayerCalls>::Register(&PlayerCallsImpl());
    RegisterSectionOwner(PlayersListObjectID,
                         {LoadPlayersSection, StorePlayersSection, [] { return PlayersList() != nullptr; }});
}

} // namespace zx
