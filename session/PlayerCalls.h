#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <functional>

#include "foundation/Upward.h"

namespace zx {

// What a conversion asks of the players list (expanded_forms/ implements it).
class tPlayerCalls {
public:
    virtual ~tPlayerCalls() = default;

    // Every player of the session is deleted (a conversion away from Theatre).
    virtual void DeleteAllPlayers(uint16_t /*SubID*/, int32_t /*Value*/, int32_t /*Data*/, bool /*Send*/) {
        NoteUnregisteredCall("Players.DeleteAllPlayers");
    }
    // A conversion's deletion of a channel takes the channel's players with it (called while
    // the channel is still there).
    virtual void DeletePlayersOfChannel(uint16_t /*ChannelID*/) { NoteUnregisteredCall("Players.DeletePlayersOfChannel"); }
    // A conversion's renumbering: every player follows its channel to the ID NewID gives.
    virtual void RemapPlayerChannels(const std::function<uint16_t(uint16_t)>& /*NewID*/) {
        NoteUnregisteredCall("Players.RemapPlayerChannels");
    }
};
inline tPlayerCalls& PlayerCalls() { return tUpward<tPlayerCalls>::Get(); }

} // namespace zx
