#pragma once
// The console's local I/O board: local audio, GPIO relays and inputs, MIDI ports, timecode and
// transport control lines and supply monitoring. The board speaks the surface protocol; its
// commands go out as surface messages on its link, and what it reports is kept here. Without
// a link, the timecode and transport settings are kept in the object, so that the rest of the
// console reads consistent state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/SurfaceLink.h"
#include "platform/Timers.h"

namespace zx {

class tLocalIOBoard {
public:
    std::unique_ptr<tSurfaceLink> Messenger;   // null when not connected
    bool Connected = false;
    // Per supply: three voltages in tenths of a volt, then one raw value.
    std::array<std::array<uint8_t, 4>, 2> SupplyReadings{};
    // Bits 0-2 board state flags; bits 3 and 4: supply 1 and supply 2 in order.
    uint8_t StateBits = 0;
    uint32_t LocatePosition = 0;
    uint8_t TimecodeSource = 0;
    uint8_t FrameRate = 0;
    bool DropFrame = false;
    uint8_t TimecodeOutputLines = 0;
    uint8_t TransportOutputLines = 0;
    uint16_t TransportState = 0;
    std::vector<uint8_t> GPIStates;
    int32_t RelayCount = 0;
    // The board carries two MIDI ports (16 channels each); 3 at most.
    int32_t MIDIPortCount = 2;
    uint32_t RelayBits = 0;
    // The two GPIO/MIDI units linked through the board; 1 = connected.
    int32_t LinkState1 = 0;
    int32_t LinkState2 = 0;
    // Drains the link while it is open (made with the first link, kept when it closes, so that
    // a report handled in its tick may close the link).
    std::unique_ptr<TTimer> ServiceTimer;
};

// The console's board.
tLocalIOBoard& LocalIOBoard();

// The board's reports, as it sends them.
inline constexpr uint8_t lioGPIMap = 27;         // 27, the input states (1 to 253 bytes)
inline constexpr uint8_t lioRelayCount = 26;     // 26, the number of relays (0..32)
inline constexpr uint8_t lioConnected = 82;      // 82, bits: cards 1-3, engines A/B, GPIO/MIDI A/B
inline constexpr uint8_t lioVoltages = 83;       // 83, 2 x (3 voltages, raw value), state bits (0..31)
// MIDI received at port 1 (34) or port 2 (37), the bytes as the ports send them.
inline constexpr uint8_t lioMIDIData = 34;
inline constexpr uint8_t lioMIDIData2 = 37;
inline constexpr int32_t MaxRelayCount = 32;

// Commands. Each goes out on the board's link when it has one.
void LocalIOSwitchHardware(tLocalIOBoard& Board, uint8_t Value);
// A locate time, least significant byte first (hours, minutes, seconds, frames).
void LocalIOSendTransportState(tLocalIOBoard& Board, uint32_t Value);
void LocalIOSetTimecodeMode(tLocalIOBoard& Board, uint8_t Value);
void LocalIOSetFrameRate(tLocalIOBoard& Board, uint8_t Rate, bool Drop);
void LocalIOSetControlLineA(tLocalIOBoard& Board, uint8_t Line, bool On);
void LocalIOSetControlLineB(tLocalIOBoard& Board, uint8_t Line, bool On);
// Always kept in RelayBits; sent as 2 bytes, or 4 when the board has more than 16 relays.
void LocalIOSetRelays(tLocalIOBoard& Board, uint32_t Bits);
// 1 stop, 2 play, 3 record, 4 fast forward, 5 rewind; without a link the state word follows.
void LocalIOSendTransportCommand(tLocalIOBoard& Board, uint8_t Command);
// Ports 0 and 1 on the first MIDI message, the others on the second.
void LocalIOSendMIDI(tLocalIOBoard& Board, int32_t Port, const std::string& Bytes);
void LocalIOSetSampleRate(tLocalIOBoard& Board, uint8_t Value);
void LocalIOSendShutdown(tLocalIOBoard& Board, uint8_t Value);
void LocalIOSwitchTallying(tLocalIOBoard& Board);

// How often an open link is drained.
inline constexpr uint32_t LocalIOServiceInterval = 10;   // ms
// Hands the board its link and starts draining it on the main thread (LocalIOService every
// tick of the service timer).
void LocalIOOpen(tLocalIOBoard& Board, std::unique_ptr<tSurfaceLink> Link);
// Frees the link and stops its service.
void LocalIOClose(tLocalIOBoard& Board);
// Drains the link: every report is checked and kept; a report that does not fit its layout
// is logged on the link and changes nothing. Connected follows the link's state.
void LocalIOService(tLocalIOBoard& Board);
void LocalIOReceive(tLocalIOBoard& Board, const tSurfaceMessage& aMessage);

// Volts for items 0-2, the raw value for item 3; 0 outside supplies 0-1 and items 0-3.
float LocalIOSupplyValue(const tLocalIOBoard& Board, int32_t Supply, int32_t Item);
bool LocalIOStateBit(const tLocalIOBoard& Board, int32_t Bit);
bool LocalIOSupplyOK(const tLocalIOBoard& Board, int32_t Supply);
inline const std::vector<uint8_t>& LocalIOGPIStates(const tLocalIOBoard& Board) { return Board.GPIStates; }
inline int32_t LocalIORelayCount(const tLocalIOBoard& Board) { return Board.RelayCount; }
// No MIDI port without a board.
int32_t LocalIOMIDIPortCount(const tLocalIOBoard& Board);
inline int32_t LocalIOLinkState1(const tLocalIOBoard& Board) { return Board.LinkState1; }
inline int32_t LocalIOLinkState2(const tLocalIOBoard& Board) { return Board.LinkState2; }

} // namespace zx
