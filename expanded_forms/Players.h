#pragma once
// The players of a Theatre session: named alternatives of an input channel, each keeping
// its own module settings in the snapshots, and the 32 player sets they belong to. The list
// travels in the session as section 206.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ChannelServices.h"
#include "foundation/CurrentPlayerView.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

using TColor = uint32_t;

class tPlayerRec : public tListItem {
public:
    static constexpr uint16_t RecordSize = 42;
    static constexpr uint16_t OldRecordSize = 40;   // sets 1 to 16 only (before 1403)
    using tBytes = std::array<uint8_t, RecordSize>;

    uint16_t Size = RecordSize;
    uint16_t ChannelID = 0;
    uint16_t Order = 0;
    uint32_t PlayerSets = 0;   // bit n: player set n + 1
    tShortString<31> Name;

    tBytes ToBytes() const;
    static std::unique_ptr<tPlayerRec> FromBytes(const tBytes& b);
};

struct tPlayerSetRec {
    static constexpr uint16_t RecordSize = 20;
    tShortString<15> Name;
    TColor Colour = 0;
};

inline constexpr uint16_t PlayersListObjectID = 206;
inline constexpr int32_t PlayerSetCount = 32;
inline constexpr uint16_t PlayerSetTableSize = PlayerSetCount * tPlayerSetRec::RecordSize;   // 640

class tPlayersList : public tPXList<tPlayerRec> {
public:
    tPlayersList();
    // Reads the section body behind its object ID; the file's version chooses the layouts.
    // References are not resolved here (ResolveReferences).
    static std::unique_ptr<tPlayersList> Load(tPXStream& S);

    std::array<tPlayerSetRec, PlayerSetCount> PlayerSets;

    void Store(tPXStream& S) const override;
    std::unique_ptr<tPlayerRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tPlayerRec& Item) const override;
    // Frees every player and restores the default sets.
    void Clear() override;
    std::string ClassName() const override { return "tPlayersList"; }

    // Sets with 0-based index First..31 get their default name and colour.
    void InitialiseSets(int32_t First);
    // Null outside the list.
    tPlayerRec* Player(int32_t Position) const;
    // Where the player (channel, order) stands or would be inserted.
    int32_t ChannelPlayerIndex(uint16_t ChannelID, uint16_t Order) const;
    // Inserts the player at its sorted place; returns the position.
    int32_t AddPlayer(std::unique_ptr<tPlayerRec> Player);
    bool PlayerInSet(int32_t Position, int32_t SetNumber) const;
    std::string PlayerSetName(int32_t SetNumber) const;
    TColor PlayerSetColour(int32_t SetNumber) const;
    uint32_t PlayerSetsInChannel(uint16_t ChannelID) const;
    // The position of the player; -1 when it is not in the list.
    int32_t IndexOfPlayer(const tListItem* Player) const;

    // The stored player numbers of the input channels and the module snapshot pool become
    // players (numbers outside 1..count none); the snapshots follow the channels.
    void ResolveReferences();
};

// The session's players list; null until a session brings one.
tPlayersList* PlayersList();
// Puts a list in place (null: none); returns the one before.
std::unique_ptr<tPlayersList> ReplacePlayersList(std::unique_ptr<tPlayersList> List);

// A player was deleted (with Refresh): whatever shows whether there are players (the options
// form) reads it again. The running session's list.
tListenerList<>& PlayerDeleted();

// Deletes the player at Position: it leaves its channel and the snapshots, with Refresh the
// snapshot views read their values again and PlayerDeleted is announced, the session is marked
// modified and, with Send, the command goes to the networked consoles. A position
// outside the list deletes nothing, changes nothing and is logged; returns whether a player
// went.
bool DeletePlayer(uint16_t SubID, int32_t Position, int32_t Refresh, bool Send);
// Deletes every player, the channels' current players last.
void DeleteAllPlayers(uint16_t SubID, int32_t Value, int32_t Data, bool Send);

// Section 206's owner, the players list of the channel records and the conversion's
// deletion (called by the composition root).
void RegisterPlayersList();

} // namespace zx
