#pragma once
// Routing microphones through an automatic mic mixer card: the post-fade insert B of a run of
// input channels sends to the card's send sockets and returns from its channels of the same
// index ("ripple"), and a run of the card's sockets is cleared again.
#include <cstdint>

namespace zx {

class tChannel;

// An AMM channel by the ID of its return (input) socket: the low byte is the card channel's
// index, the high byte the rack's input socket group; the send socket has the same index in
// the output socket group 50 higher.
uint16_t AMMSendSocketID(uint16_t SocketID);
// The input channel of the list index (group 1 in order), null past its end.
tChannel* AMMInputChannel(int32_t ChannelIndex);
int32_t AMMInputChannelCount();
// The sum of the signal counts of Count input channels from ChannelIndex (cut at the group's end).
int32_t InputChannelSignalCount(int32_t ChannelIndex, int32_t Count);
// No send socket from SocketID's index, Count of them (cut at the group's end), has a source.
bool SocketsUnused(uint16_t SocketID, int32_t Count);
// None of the input channels has an insert B that sends or returns.
bool InsertsUnused(int32_t ChannelIndex, int32_t Count);
// Routes insert B of each channel to the next send socket and from the return socket of the
// same index, a stereo channel taking two card channels; sockets in use are cleared first.
void RouteInserts(uint16_t SocketID, int32_t ChannelIndex, int32_t Count);
// Clears Count sockets from SocketID's index: an insert B sending to the socket is switched
// off, then every route of the send and the return socket is removed.
void UnrouteSockets(uint16_t SocketID, int32_t Count);

} // namespace zx
