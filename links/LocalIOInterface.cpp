/*
 * Turns console calls into surface messages for the local I/O board and its reports into fields
 * that the console reads. LocalIOOpen hands over the link and starts a timer; each tick runs
 * LocalIOService, which drains the link into LocalIOReceive, where a report is checked before it
 * is stored. LocalIOClose stops the timer and frees the link, but the board object stays. Commands
 * go through Send, whose false result means there is no link; the timecode, control line and
 * transport commands then store their value in the board instead.
 */
#include "links/LocalIOInterface.h"

#include <algorithm>
#include <iterator>

#include "foundation/Globals_MIDI.h"
#include "platform/UnitState.h"
#include "snapshots/MIDImessages.h"

namespace zx {

namespace {

tLocalIOBoard& Board() {
    static tLocalIOBoard b;
    return b;
}

// Assigns a fresh board over the old one, which frees the link and the timer. The object keeps its
// address, so references from LocalIOBoard() stay usable.
void ResetLocalIOInterface() { Board() = tLocalIOBoard(); }

[[maybe_unused]] const bool LocalIOInterfaceResetRegistered =
    RegisterUnitReset("LocalIOInterface", &ResetLocalIOInterface, tResetPhase::Objects);

// Sends on the board's link; false without one.
bool Send(tLocalIOBoard& B, const tSurfaceMessage& m) {
    // The result tells only whether a link exists, not whether the message got through; callers
    // use false as the sign to keep the value themselves.
    if (!B.Messenger) return false;
    B.Messenger->SendMessage(m);
    return true;
}

void SetLine(uint8_t& Lines, uint8_t Line, bool On) {
    if (Line > 7) return;
    if (On) Lines = static_cast<uint8_t>(Lines | (1u << Line));
    else Lines = static_cast<uint8_t>(Lines & ~(1u << Line));
}

// The transport state word a command leaves while no board runs the machine; an unknown
// command leaves it as it is.
void KeepTransportState(uint8_t Command, uint16_t& State) {
    static const uint16_t states[] = {0, 32, 1, 3, 4, 8, 1025};
    // The command is the index: 3 stores 3 and 5 stores 8, while 7 is past the end of the table
    // and leaves State alone.
    if (Command < std::size(states)) State = states[Command];
}

void LocalIOInterfaceRefuse(tLocalIOBoard& B, const tSurfaceMessage& m, const char* Why) {
    // Dereferences the link unchecked, so call it only while Messenger is set; LocalIOReceive
    // tests that first.
    RefuseSurfaceReport(*B.Messenger, "local I/O", m, Why);
}

} // namespace

tLocalIOBoard& LocalIOBoard() { return Board(); }

void LocalIOSwitchHardware(tLocalIOBoard& Board, uint8_t Value) { Send(Board, {6, Value}); }

void LocalIOSendTransportState(tLocalIOBoard& Board, uint32_t Value) {
    // The low byte goes first: 0x04030201 is sent as 16, 1, 2, 3, 4.
    if (!Send(Board, {16, static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value >> 16),
                      static_cast<uint8_t>(Value >> 24)}))
        Board.LocatePosition = Value;
}

void LocalIOSetTimecodeMode(tLocalIOBoard& Board, uint8_t Value) {
    if (!Send(Board, {18, Value})) Board.TimecodeSource = Value;
}

void LocalIOSetFrameRate(tLocalIOBoard& Board, uint8_t Rate, bool Drop) {
    if (Board.Messenger) {
        // Drop frame is coded by adding 10 to the rate, so 30 with drop goes out as 40; the second
        // message carries the plain 30.
        Send(Board, {19, static_cast<uint8_t>(Drop ? Rate + 10 : Rate)});
        Send(Board, {20, Rate});
    } else {
        Board.FrameRate = Rate;
        Board.DropFrame = Drop;
    }
}

void LocalIOSetControlLineA(tLocalIOBoard& Board, uint8_t Line, bool On) {
    if (!Send(Board, {22, Line, static_cast<uint8_t>(On)})) SetLine(Board.TimecodeOutputLines, Line, On);
}

void LocalIOSetControlLineB(tLocalIOBoard& Board, uint8_t Line, bool On) {
    if (!Send(Board, {23, Line, static_cast<uint8_t>(On)})) SetLine(Board.TransportOutputLines, Line, On);
}

void LocalIOSetRelays(tLocalIOBoard& Board, uint32_t Bits) {
    // Stored before sending, so the bits are kept with or without a link.
    Board.RelayBits = Bits;
    tSurfaceMessage m{26, static_cast<uint8_t>(Bits), static_cast<uint8_t>(Bits >> 8)};
    // RelayCount is 0 until the board reports it, so until then only the low 16 bits are sent. A
    // count of 16 still gives two data bytes, 17 gives four.
    if (Board.RelayCount > 16) {
        m.push_back(static_cast<uint8_t>(Bits >> 16));
        m.push_back(static_cast<uint8_t>(Bits >> 24));
    }
    Send(Board, m);
}

void LocalIOSendTransportCommand(tLocalIOBoard& Board, uint8_t Command) {
    if (!Send(Board, {29, Command})) KeepTransportState(Command, Board.TransportState);
}

void LocalIOSendMIDI(tLocalIOBoard& Board, int32_t Port, const std::string& Bytes) {
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    // The first byte selects the port and the MIDI bytes follow unchanged, with no length in
    // front.
    tSurfaceMessage m{static_cast<uint8_t>(Port == 0 || Port == 1 ? 34 : 37)};
    m.insert(m.end(), Bytes.begin(), Bytes.end());
#include "platform/GccFalseWarningsEnd.h"
    Send(Board, m);
}

void LocalIOSetSampleRate(tLocalIOBoard& Board, uint8_t Value) { Send(Board, {75, Value}); }
void LocalIOSendShutdown(tLocalIOBoard& Board, uint8_t Value) { Send(Board, {81, Value}); }
void LocalIOSwitchTallying(tLocalIOBoard& Board) { Send(Board, {87}); }

int32_t LocalIOMIDIPortCount(const tLocalIOBoard& Board) {
    // The count is a public field, so it is limited here: 5 reads as 3, and a negative number as
    // 0.
    return Board.Messenger ? std::clamp(Board.MIDIPortCount, 0, 3) : 0;
}

void LocalIOOpen(tLocalIOBoard& Board, std::unique_ptr<tSurfaceLink> Link) {
    // A link already held is freed by this assignment. Connected then stays false until the next
    // service tick has asked the new port.
    Board.Messenger = std::move(Link);
    Board.Connected = false;
    if (!Board.ServiceTimer) {
        Board.ServiceTimer = std::make_unique<TTimer>(nullptr);
        Board.ServiceTimer->SetInterval(LocalIOServiceInterval);
        // The timer callback keeps this address, so the board must not move while its timer lives.
        tLocalIOBoard* board = &Board;
        Board.ServiceTimer->OnTimer = [board](TObject*) { LocalIOService(*board); };
    }
    // Passing a null link therefore stops the service instead of leaving the timer running idle.
    Board.ServiceTimer->SetEnabled(Board.Messenger != nullptr);
}

void LocalIOClose(tLocalIOBoard& Board) {
    // The timer is only disabled, as this may run inside its own tick. Readings, input states and
    // relay count keep their last values.
    if (Board.ServiceTimer) Board.ServiceTimer->SetEnabled(false);
    Board.Messenger.reset();
    Board.Connected = false;
}

void LocalIOService(tLocalIOBoard& Board) {
    // What a report sets off (a snapshot fired by MIDI, a reset) may close the link: the
    // draining stops with it.
    if (Board.Messenger)
        DrainSurfaceLink(*Board.Messenger, [&Board](const tSurfaceMessage& m) { LocalIOReceive(Board, m); });
    // Messenger is tested again because a report handled during the draining may have closed the
    // link.
    Board.Connected = Board.Messenger && Board.Messenger->PortOK();
}

void LocalIOReceive(tLocalIOBoard& Board, const tSurfaceMessage& aMessage) {
    // Without a link there is nowhere to log a refusal, so the report is dropped before any field
    // is touched.
    if (aMessage.empty() || !Board.Messenger) return;
    const size_t n = aMessage.size();
    switch (aMessage[0]) {
    case lioVoltages:
        if (n != 10) return LocalIOInterfaceRefuse(Board, aMessage, "10 bytes expected");
        // Five state bits are defined, so 31 is the highest value. This check precedes the
        // copying, so a refused report leaves the old readings whole.
        if (aMessage[9] > 31) return LocalIOInterfaceRefuse(Board, aMessage, "state bits above 4");
        // Supply 0 takes bytes 1 to 4 and supply 1 bytes 5 to 8.
        for (size_t s = 0; s < 2; ++s)
            for (size_t i = 0; i < 4; ++i) Board.SupplyReadings[s][i] = aMessage[1 + s * 4 + i];
        Board.StateBits = aMessage[9];
        break;
    case lioGPIMap:
        if (n < 2) return LocalIOInterfaceRefuse(Board, aMessage, "no input states");
        Board.GPIStates.assign(aMessage.begin() + 1, aMessage.end());
        break;
    case lioRelayCount:
        if (n != 2) return LocalIOInterfaceRefuse(Board, aMessage, "2 bytes expected");
        if (aMessage[1] > MaxRelayCount) return LocalIOInterfaceRefuse(Board, aMessage, "more than 32 relays");
        Board.RelayCount = aMessage[1];
        break;
    case lioConnected:
        if (n != 2) return LocalIOInterfaceRefuse(Board, aMessage, "2 bytes expected");
        if (aMessage[1] > 127) return LocalIOInterfaceRefuse(Board, aMessage, "unknown link bit");
        // A value of 32 sets only LinkState1, 96 sets both. The lower five bits are accepted but
        // not kept.
        Board.LinkState1 = (aMessage[1] >> 5) & 1;
        Board.LinkState2 = (aMessage[1] >> 6) & 1;
        break;
    case lioMIDIData:
    case lioMIDIData2: {
        // A copy of its own, without the leading command byte, so listeners do not depend on the
        // link's message.
        const std::string bytes(aMessage.begin() + 1, aMessage.end());
        if (!ValidMIDIMessage(bytes)) return LocalIOInterfaceRefuse(Board, aMessage, "not one MIDI message");
        const int32_t port = aMessage[0] == lioMIDIData ? 1 : 2;
        MIDIActivity().Announce(port, false);
        MIDIReceived().Announce(port, bytes);
        break;
    }
    default: break;   // the link's own reports and what the board only echoes
    }
}

float LocalIOSupplyValue(const tLocalIOBoard& Board, int32_t Supply, int32_t Item) {
    if (Supply < 0 || Supply > 1 || Item < 0 || Item > 3) return 0;
    const uint8_t v = Board.SupplyReadings[static_cast<size_t>(Supply)][static_cast<size_t>(Item)];
    // A reading of 123 gives 12.3 for items 0 to 2, and 123 for item 3.
    return Item == 3 ? static_cast<float>(v) : static_cast<float>(v) / 10.0f;
}

bool LocalIOStateBit(const tLocalIOBoard& Board, int32_t Bit) {
    // The range test comes first, so a negative Bit never reaches the shift.
    return Bit >= 0 && Bit <= 2 && (Board.StateBits >> Bit) & 1;
}

bool LocalIOSupplyOK(const tLocalIOBoard& Board, int32_t Supply) {
    // Supply 0 is bit 3 and supply 1 is bit 4, so StateBits of 16 means only supply 1 is in order.
    return Supply >= 0 && Supply <= 1 && (Board.StateBits >> (Supply + 3)) & 1;
}

} // namespace zx
