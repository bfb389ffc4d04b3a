/*
 * Sets up and clears the patching of input channels through mixer card sockets by writing to
 * insert B's controllers. Every card socket is named by its return ID; the send ID is derived by a
 * fixed offset, and both IDs are resolved through the console's groups, so a missing console or
 * group makes the calls do nothing or report nothing in use. RouteInserts and UnrouteSockets are
 * the two writers, and the two "unused" checks read the same routes for a caller that wants to
 * know beforehand.
 */
#include "io/AMMRouting.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "modules/InsertModule.h"

namespace zx {

namespace {

// Adding this raises only the group byte: group 60, index 3 (15363) becomes group 110, index 3
// (28163).
constexpr uint16_t SendGroupOffset = 50 * 256;
constexpr uint8_t InsertB = 1;

tGroup* GroupOfID(uint16_t ID) {
    tConsole* c = Console();
    return c ? c->FindGroup(static_cast<uint8_t>(ID >> 8)) : nullptr;
}

tChannel* SocketAt(uint16_t GroupID, int32_t Index) {
    tGroup* g = GroupOfID(GroupID);
    return (g && Index >= 0 && Index < g->Count()) ? g->Items(Index) : nullptr;
}

int32_t RouteOf(const tController* C) { return C ? SingleBits(C->OutputValue) : 0; }
// A route holds the channel ID in its upper 16 bits, and the controller's float carries that
// integer's bit pattern, not its numeric value. ID 0x0102 is stored as the bits 0x01020000;
// RouteOf reads them back.
float RouteValue(uint16_t ChannelID) { return BitsSingle(static_cast<int32_t>(uint32_t{ChannelID} << 16)); }

tInsertModule* InsertBOf(tChannel& Channel) { return dynamic_cast<tInsertModule*>(Channel.FindModule(mtInsert, InsertB)); }

int32_t SourceRouteOfSocket(tChannel& Send) {
    return Send.Count() > 0 ? RouteOf(Send.Items(0)->FindController(0, 0)) : 0;
}

// The run's sockets: the group's index range from the socket's own, cut at the group's end.
int32_t SocketRunEnd(uint16_t SocketID, int32_t Count) {
    tGroup* send = GroupOfID(AMMSendSocketID(SocketID));
    const int32_t first = SocketID & 0xFF;
    // A negative Count is taken as zero and a missing send group ends the run where it starts, so
    // the callers' loops do not run. From index 60 with Count 8 in a group of 64 the end is 64,
    // four sockets.
    return send ? std::min(send->Count(), first + std::max(Count, 0)) : first;
}

void ClearSocketRoutes(tConsole& Console, uint16_t Send, uint16_t Return) {
    UnrouteAllUsing(Console, Send, false, true, true, false);
    UnrouteAllUsing(Console, Return, true, false, true, false);
}

} // namespace

uint16_t AMMSendSocketID(uint16_t SocketID) { return static_cast<uint16_t>(SocketID + SendGroupOffset); }

int32_t AMMInputChannelCount() {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(ctInputs) : nullptr;
    return g ? g->Count() : 0;
}

tChannel* AMMInputChannel(int32_t ChannelIndex) {
    tConsole* c = Console();
    tGroup* g = c ? c->FindGroup(ctInputs) : nullptr;
    return (g && ChannelIndex >= 0 && ChannelIndex < g->Count()) ? g->Items(ChannelIndex) : nullptr;
}

int32_t InputChannelSignalCount(int32_t ChannelIndex, int32_t Count) {
    int32_t n = 0;
    for (int32_t i = ChannelIndex; i < ChannelIndex + Count; ++i)
        if (tChannel* ch = AMMInputChannel(i)) n += ch->DataRec.StereoMode;
    return n;
}

bool SocketsUnused(uint16_t SocketID, int32_t Count) {
    const uint16_t send = AMMSendSocketID(SocketID);
    for (int32_t i = SocketID & 0xFF; i < SocketRunEnd(SocketID, Count); ++i)
        if (tChannel* s = SocketAt(send, i); s && SourceRouteOfSocket(*s) > 0) return false;
    return true;
}

bool InsertsUnused(int32_t ChannelIndex, int32_t Count) {
    for (int32_t i = ChannelIndex; i < ChannelIndex + Count; ++i) {
        tChannel* ch = AMMInputChannel(i);
        tInsertModule* ins = ch ? InsertBOf(*ch) : nullptr;
        if (ins && (RouteOf(ins->SendRouteControl) > 0 || RouteOf(ins->ReturnRouteControl) > 0)) return false;
    }
    return true;
}

// Stops at the first channel that is missing, has no insert B or finds no socket left; the
// channels handled before it keep their new routes.
void RouteInserts(uint16_t SocketID, int32_t ChannelIndex, int32_t Count) {
    tConsole* console = Console();
    if (!console) return;
    const uint16_t sendGroup = AMMSendSocketID(SocketID);
    tGroup* sends = GroupOfID(sendGroup);
    int32_t index = SocketID & 0xFF;
    for (int32_t i = ChannelIndex; i < ChannelIndex + Count; ++i) {
        tChannel* ch = AMMInputChannel(i);
        if (!ch || !sends || index >= sends->Count()) return;
        tInsertModule* ins = InsertBOf(*ch);
        if (!ins) return;
        tChannel* send = sends->Items(index);
        tChannel* ret = SocketAt(SocketID, index);
        if (!ret) return;
        if (SourceRouteOfSocket(*send) > 0) ClearSocketRoutes(*console, send->DataRec.ID, ret->DataRec.ID);
        // Old routes of the insert are dropped before the new ones are written further down; the
        // switch is turned on last, when both routes are in place.
        for (tController* r : {ins->SendRouteControl, ins->ReturnRouteControl})
            if (r && RouteOf(r) > 0) r->SetFromSurfaceNow(false, 0);
        if (ins->MonoToStereoControl) ins->MonoToStereoControl->SetFromSurfaceNow(false, 1);
        if (ins->PositionControl) ins->PositionControl->SetFromSurfaceNow(false, 0);
        if (ch->FaderModule) ch->FaderModule->ResendPostFadeOutputs();
        if (ins->SendRouteControl) ins->SendRouteControl->SetFromSurfaceNow(false, RouteValue(send->DataRec.ID));
        if (ins->ReturnRouteControl) ins->ReturnRouteControl->SetFromSurfaceNow(false, RouteValue(ret->DataRec.ID));
        if (ins->SwitchControl) ins->SwitchControl->SetFromSurfaceNow(false, 1);
        // Channels with StereoMode 1, 2, 1 starting at index 4 take sockets 4, 5 and 7. The
        // minimum of 1 keeps a channel with mode 0 from leaving the next one on the same socket.
        index += std::max<int32_t>(ch->DataRec.StereoMode, 1);
    }
}

void UnrouteSockets(uint16_t SocketID, int32_t Count) {
    tConsole* console = Console();
    if (!console) return;
    const uint16_t sendGroup = AMMSendSocketID(SocketID);
    for (int32_t i = SocketID & 0xFF; i < SocketRunEnd(SocketID, Count); ++i) {
        tChannel* send = SocketAt(sendGroup, i);
        tChannel* ret = SocketAt(SocketID, i);
        if (!send) break;
        // The feeding channel is found through the send socket's source route, so its insert must
        // be switched off before the routes are removed below. The switch is touched only when
        // insert B's own send names this socket, as the channel may feed it by another path.
        if (const int32_t source = SourceRouteOfSocket(*send); source > 0) {
            tChannel* feeder = console->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(source) >> 16));
            tInsertModule* ins = feeder ? InsertBOf(*feeder) : nullptr;
            if (ins && ins->SwitchControl &&
                (static_cast<uint32_t>(RouteOf(ins->SendRouteControl)) >> 16) == send->DataRec.ID)
                ins->SwitchControl->SetFromSurfaceNow(false, 0);
        }
        UnrouteAllUsing(*console, send->DataRec.ID, false, true, true, false);
        if (ret) UnrouteAllUsing(*console, ret->DataRec.ID, true, false, true, false);
    }
}

} // namespace zx
