#pragma once
// Racks for the tests of the Audio I/O panel: a rack with its socket groups, and one on an
// Optocore loop that this console is an engine of.
#include <cstdint>

#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Globals.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/RackSharing.h"

namespace zx::audiopaneltest {

// The rack of the kind on the port, under full control, with its socket groups.
inline void AddRack(int32_t nRack, uint8_t Kind, uint8_t Channels, uint8_t Port = 3) {
    tRackRec& R = Rack(nRack);
    R.Kind = Kind;
    R.PortCode = Port;
    R.StreamCode = Channels;
    R.ConnectMode = rcsFullControl;
    AddSocketPort(*Console(), nRack);
}

// This console as engine 4 of both Optocore loops, at Optocore version 221.
inline void JoinOptocoreLoop() {
    IOServices().OptocoreLoop = true;
    IOServices().OptocoreOwnID = {4, 4};
    Globals().OptocoreVersion = 221;
}

// The console on the loop and a 16-slot rack on it (port 130): a mic input card in slot 1 that
// is not sent to the loop, a DAC output card in slot 9 owned by the engine given (255: none).
inline tRackRec& AddOptocoreRack(int32_t nRack, uint8_t OutputOwner) {
    JoinOptocoreLoop();
    tRackRec& R = Rack(nRack);
    R.Card(1).CardType = 22;
    R.Card(1).Owner = 255;
    R.Card(9).CardType = 1;
    R.Card(9).Owner = OutputOwner;
    AddRack(nRack, 2, 56, 130);
    return R;
}

} // namespace zx::audiopaneltest
