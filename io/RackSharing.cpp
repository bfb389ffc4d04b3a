/*
 * Turns requests about shared ports into audio I/O commands and brings a rack's cards into line
 * with what the hardware reports. The two Request functions change nothing when a port would leave
 * isolate but return the question to ask; after a yes the caller uses the matching Set function.
 * Conforming cards and restoring defaults work directly on the sockets instead of going through
 * those commands. Slots count from 1, and a card of type 8 takes two of them.
 */
#include "io/RackSharing.h"

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/CardSelection.h"
#include "io/IOKinds.h"

namespace zx {

namespace {

void RackSharingRun(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
}

// The functions below test the index here before they ask for the rack; RackCount itself is
// already out of range.
bool RackSharingValidRack(int32_t nRack) { return nRack >= 0 && nRack < RackCount; }

// The number of slots from 9 up to the one before Slot that the hardware reports as Aviom:
// an odd count puts Slot in the second half of a pair.
bool SecondAviomHalf(int32_t nRack, int32_t Slot) {
    // With type 8 reported in slots 9 to 12, slot 12 has three below it and is a second half,
    // while slot 11 has two below it and starts a pair.
    int32_t below = 0;
    for (int32_t s = 9; s < Slot; ++s)
        if (OptocoreSlotCardType(nRack, s) == 8) ++below;
    return below % 2 == 1;
}

// The KPX card code whose slots carry the socket type, 0 for none.
uint8_t CardCodeOfSocketType(uint8_t Type) {
    // The codes are tried upwards, so the lowest one wins when several codes give the same socket
    // type.
    for (int32_t code = 20; code <= 37; ++code)
        if (RackTypeToSocketType(static_cast<uint8_t>(code)) == Type) return static_cast<uint8_t>(code);
    return 0;
}

inline constexpr tCodeSet ReportedCardKinds{{1, 9}, 11, 13, 20, 23, 24, 31, 32, {35, 38}};

} // namespace

// The shared mark is bit 0 of the flags on the rack's card 1. The range test comes first, so an
// invalid rack simply counts as not shared.
bool RackShared(int32_t nRack) { return RackSharingValidRack(nRack) && (Rack(nRack).Card(1).Flags & 1) != 0; }

int32_t GetGlobalSharedState() {
    int32_t common = -1;
    for (int32_t r = 0; r < RackCount; ++r) {
        if (!RackShared(r)) continue;
        const int32_t state = Rack(r).ConnectMode;
        // Two shared racks in different states end the search at once: states 1 and 2 give -1, the
        // same answer as no shared rack at all.
        if (common >= 0 && common != state) return -1;
        common = state;
    }
    return common;
}

void ShareRackPort(int32_t nRack, bool Shared) {
    if (RackSharingValidRack(nRack)) RackSharingRun(aioShareRack, nRack, Shared ? 1 : 0);
}

void SetRackConnectStateCommand(int32_t nRack, uint8_t State) {
    if (RackSharingValidRack(nRack) && State <= rcsFullControl) RackSharingRun(aioSharedRackConnectState, nRack, State);
}

std::string RequestRackConnectState(int32_t nRack, uint8_t State) {
    // An invalid rack or state changes nothing and also returns the empty text.
    if (!RackSharingValidRack(nRack) || State > rcsFullControl) return {};
    // Leaving isolate takes settings from the device or sends ours to it: asked first.
    if (State != rcsIsolate && Rack(nRack).ConnectMode == rcsIsolate)
        return State == rcsReceiveOnly ? ReceiveOnlyConfirmText : FullControlConfirmText;
    SetRackConnectStateCommand(nRack, State);
    return {};
}

std::string RequestGlobalConnectState(uint8_t State) {
    if (State > rcsFullControl) return {};
    // One isolated shared port is enough to ask, and the single question then covers all the
    // shared ports.
    if (State != rcsIsolate)
        for (int32_t r = 0; r < RackCount; ++r)
            if (RackShared(r) && Rack(r).ConnectMode == rcsIsolate)
                return State == rcsReceiveOnly ? GlobalReceiveOnlyConfirmText : GlobalFullControlConfirmText;
    SetGlobalConnectState(State);
    return {};
}

void SetGlobalConnectState(uint8_t State) {
    if (State > rcsFullControl) return;
    // Isolate is commanded on each shared rack, even one already isolated. The other states go
    // only to racks not yet in them, so a port already in full control is not commanded again.
    for (int32_t r = 0; r < RackCount; ++r)
        if (RackShared(r) && (State == rcsIsolate || Rack(r).ConnectMode != State))
            SetRackConnectStateCommand(r, State);
}

int32_t ConformCard(uint16_t SocketID) {
    int32_t nRack = 0, nSlot = 0;
    if (!RackSlotOfSocket(SocketID, nRack, nSlot)) return -1;
    const uint8_t type = OptocoreSlotCardType(nRack, nSlot);
    int32_t id = RackCardSocketID(nRack, nSlot, 0);
    // The second half is addressed through its first slot, whose sockets start 8 lower, so the
    // whole card changes type and not half of it.
    if (type == 8 && SecondAviomHalf(nRack, nSlot)) id -= 8;
    ChangeCardType(static_cast<uint16_t>(id), type);
    return id;
}

bool ConformRackCards(int32_t nRack) {
    if (!RackSharingValidRack(nRack)) return false;
    const tRackRec& R = Rack(nRack);
    if (!ReportedCardKinds.Has(R.Kind) || R.PortCode == 0 || R.StreamCode == 0) return false;
    // A rack without the present mark is left alone, except kind 20, which is conformed without
    // it.
    if (!(R.State & rsPresent) && R.Kind != 20) return false;
    int32_t slot = 1;
    while (slot <= 16) {
        const uint16_t first = RackCardSocketID(nRack, slot, 0);
        const uint8_t current = SocketType(first);
        uint8_t detected = OptocoreSlotCardType(nRack, slot);
        // On kinds 8 and 9 a reported card that the slot cannot take counts as no card, so the
        // slot ends up empty.
        if ((R.Kind == 8 || R.Kind == 9) && !RackSocketAvailable(R, slot, CardCodeOfSocketType(detected)))
            detected = 0;
        if (current != detected) {
            // When a two-slot card comes or goes, the type 8 slots directly after it are emptied
            // first, which removes halves of the old pairs. This has to happen before the slot
            // itself changes, or the second half of a new pair would be cleared again.
            if (current == 8 || detected == 8)
                for (int32_t s = slot + 1; s <= 15; ++s) {
                    const uint16_t next = RackCardSocketID(nRack, s, 0);
                    if (SocketType(next) != 8) break;
                    ChangeCardType(next, 0);
                }
            ChangeCardType(first, detected);
        }
        // A two-slot card in slot 9 also covers slot 10, so the comparison goes on at 11.
        slot += detected == 8 ? 2 : 1;
    }
    if (tConsole* c = Console()) SwitchRackConnectState(*c, nRack, Rack(nRack).ConnectMode);
    return true;
}

void DefaultRack(int32_t nRack) {
    tConsole* console = Console();
    if (!console || !RackSharingValidRack(nRack)) return;
    auto restore = [console](uint8_t Port, std::initializer_list<uint8_t> Parameters) {
        tGroup* g = console->FindGroup(Port);
        if (!g) return;
        for (tChannel* ch : *g) {
            // Only the first module of a channel is reset, with the controllers looked up in that
            // module's own band. A parameter the module lacks is skipped, so one list can serve
            // sockets with different settings.
            tModule* m = ch->Count() > 0 ? ch->Items(0) : nullptr;
            if (!m) continue;
            for (uint8_t p : Parameters)
                if (tController* c = m->FindController(m->ID.Band, p)) c->RestoreDefault(true, true);
        }
    };
    restore(InputPortOfRack(nRack), {131, 132, 134, 137, 139});
    restore(OutputPortOfRack(nRack), {144, 147});
}

} // namespace zx
