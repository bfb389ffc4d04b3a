// The insert's send (to output sockets and channels) and return (from input sockets and
// channels): the destinations' route controllers, the sockets' users, the engine routes of
// the return and the send and return meters.
#include <cstddef>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EffectCalls.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "modules/InputModules.h"
#include "modules/InsertModule.h"
#include "modules/InsertModule_p.h"

namespace zx {

using namespace insertmodule;

namespace {

// Re-points the next meter of the list that exists (from Next on) at Source.
void PointNextMeter(const std::array<tController*, 8>& Meters, size_t& Next, const tEngineHeader& Source) {
    while (Next < Meters.size() && !Meters[Next]) ++Next;
    // Next moves past the meter just used, so successive calls fill the list in signal order. With
    // only slots 0 and 2 present, the second call points slot 2 and a third does nothing.
    if (Next < Meters.size()) DMAListChangeMeter(*Meters[Next++], Source);
}

// What a send meter shows of a destination: its first module's result signal at the meter
// parameter, moved to the leg the route names on a destination that is no output socket.
tEngineHeader SendMeterSource(const tChannel* Destination, uint8_t RouteParameter) {
    // An empty header is the same value DisconnectOutput uses to take a meter off its source.
    if (!Destination || Destination->Count() == 0) return {};
    tEngineHeader h = Destination->Items(0)->ResultSignalID();
    if (EngineHeaderEmpty(h)) return h;
    h.Parameter = ctlSendMeterSource;
    const uint8_t type = static_cast<uint8_t>(Destination->DataRec.ID >> 8);
    // Parameter byte 1 moves the meter one channel up, to the second leg. At an output socket the
    // byte leaves the channel as it is.
    if (!IsOutputSocketType(type) && RouteParameter != 0) h.Channel = static_cast<uint16_t>(h.Channel + RouteParameter);
    return h;
}

// The signal of a return source: the source channel's result, moved to the leg the route
// names.
tEngineHeader ReturnSource(const tChannel* Source, int32_t Route) {
    if (!Source) return {};
    tEngineHeader h = ResultSignalID(*Source);
    // An empty header is left untouched, since adding a leg to it could make it look like a real
    // signal.
    if (!EngineHeaderEmpty(h)) h.Channel = static_cast<uint16_t>(h.Channel + RouteParameter(Route));
    return h;
}

// A route word held by a destination, read with the older taps of a channel's processing
// (EQ, dynamics and fader: insert B; the filters: insert A) as the insert that replaced
// them, keeping its signal offset.
int32_t AsInsertSource(int32_t Held) {
    const uint8_t module = RouteModule(Held);
    // The mask keeps the channel in the upper half and the signal offset in bits 8 to 11, and
    // drops band and module. A held 0x02030204 (module 4) becomes 0x02031208: insert B of the same
    // channel, offset 2.
    const int32_t kept = static_cast<int32_t>(static_cast<uint32_t>(Held) & 0xFFFF0F00u);
    if (module == 4 || module == 5 || module == 12) return kept | 0x1000 | mtInsert;
    if (module == mtInputFilters) return kept | mtInsert;
    return Held;
}

// Clears the graphic EQ form's gang building while a graphic EQ return is connected or
// disconnected, and gives it back afterwards.
class tGEQGangBuildingPause {
public:
    explicit tGEQGangBuildingPause(bool Active) : FActive(Active) {
        if (!FActive) return;
        // The previous state is saved, not assumed to be on, so a pause inside another pause
        // leaves building off when it ends.
        FSaved = EffectCalls().GEQGangBuilding();
        EffectCalls().SetGEQGangBuilding(0);
    }
    ~tGEQGangBuildingPause() {
        if (FActive) EffectCalls().SetGEQGangBuilding(FSaved);
    }
    // A copy would give the saved state back a second time, possibly after someone else had
    // changed it.
    tGEQGangBuildingPause(const tGEQGangBuildingPause&) = delete;
    tGEQGangBuildingPause& operator=(const tGEQGangBuildingPause&) = delete;

private:
    bool FActive = false;
    uint8_t FSaved = 0;
};

// The graphic EQ's gang switch goes to Value when it is not there yet.
void SetGEQGang(tChannel* GEQ, float Value) {
    if (!GEQ || GEQ->Count() == 0) return;
    tController* gang = GEQ->FindController(GEQ->Items(0)->ID.Module, 0, ctlGEQGang);
    // Only on and off are compared, so any nonzero setting already counts as 1 and is not written
    // again.
    if (!gang || (gang->OutputValue != 0) == (Value != 0)) return;
    gang->Changes |= chgRemoteName;
    gang->SetFromSurfaceNow(false, Value);
}

} // namespace

tChannel* tInsertModule::RouteChannel(int32_t aRoute) const {
    const tConsole* console = ConsoleOf(*this);
    // Zero and negative words name no channel. Callers rely on this null once a route has run out
    // of sockets.
    return (console && aRoute > 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
}

int32_t tInsertModule::NextRoute(int32_t aRoute) const {
    const tConsole* console = ConsoleOf(*this);
    // Once the chain ends, 0 leads to 0 again, so a loop with signals left over finds no
    // destination and empties the remaining meters.
    return (console && aRoute > 0) ? console->FindNextSocketRoute(aRoute) : 0;
}

bool tInsertModule::GEQGangHandling(int32_t aRoute, tChannel** GEQ) const {
    *GEQ = nullptr;
    const uint16_t changes = ReturnRouteControl ? ReturnRouteControl->Changes : 0;
    // The gang is handled only when the return route's change is a recall or a further signal's,
    // the source is a graphic EQ and the channel has at least two signals. GEQ may still be null
    // on true; SetGEQGang accepts that.
    if (!(changes & (chgFromSnapshot | chgFurtherSignal)) || aRoute <= 0 || RouteType(aRoute) != ctGraphicEQs ||
        StereoMode() < 2)
        return false;
    *GEQ = RouteChannel(aRoute);
    return true;
}

// ==== Send ====

bool tInsertModule::ConnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption) {
    const uint8_t m = StereoMode();
    const int32_t s = StemOrder();
    const bool monoToStereoOff = MonoToStereoOff();
    const int32_t source = GetSourceRouteID();
    // The stereo mode serves as the number of signals. Mono with the switch at 0 gives 1 + 1 = 2,
    // so the second socket is fed too.
    const int32_t signals = m + ((m == 1 && monoToStereoOff) ? 1 : 0);
    bool result = false;
    size_t meter = 0;
    int32_t r = aRoute;
    for (int32_t k = 0; k < signals; ++k) {
        // The first signal is always connected here. Later ones go to the member channels on aux
        // and group outputs, except when a mono channel feeds both sockets itself.
        if (k == 0 || !OnAuxOrGroupOutput() || monoToStereoOff) {
            tChannel* destination = RouteChannel(r);
            const uint8_t p = RouteParameter(r);
            tController* c =
                (destination && destination->Count() > 0) ? destination->Items(0)->FindController(0, p) : nullptr;
            // A later signal is written only to a mono destination or to a leg the route names;
            // otherwise it would overwrite parameter 0 of a wide destination, where the first
            // signal belongs.
            if (c && (k == 0 || destination->DataRec.StereoMode == 1 || p != 0)) {
                // With a source of 0x02030008, a signal at offset 1 is entered as 0x02030108.
                const int32_t value = source + (k == 0 ? 0 : StemOrderOffset(s, m, k)) * 256;
                if (FromSnapshot) {
                    c->Changes |= chgFromSnapshot;
                    c->SetFromSnapshot(false, BitsSingle(value));
                    // In a recall it is enough that the first destination has the controller; the
                    // value is not read back.
                    if (k == 0) result = true;
                } else {
                    c->Changes |= chgRemoteName;
                    c->SetFromSurfaceNow(UpdateOption, BitsSingle(value));
                    // The destination may refuse the route or settle on another value, so success
                    // is judged by what its controller holds afterwards.
                    if (k == 0) result = SingleBits(c->OutputValue) == value;
                }
            }
            // Only signals connected here use up a meter; those handed to members do not advance
            // the list.
            PointNextMeter(SendMeters, meter, SendMeterSource(destination, p));
        } else if (!NoMembers && !FromSnapshot) {
            if (tController* c = MemberControl(k, SendRouteControl)) {
                c->Changes |= chgRemoteName;
                c->SetFromSurfaceNow(UpdateOption, BitsSingle(r));
            }
        }
        // The route also advances past signals given to members, so member k receives the k-th
        // socket after the first.
        r = NextRoute(r);
    }
    return result;
}

void tInsertModule::DisconnectOutput(int32_t aRoute, bool FromSnapshot, bool NoMembers, bool UpdateOption) {
    const uint8_t m = StereoMode();
    const int32_t s = StemOrder();
    const bool monoToStereoOff = MonoToStereoOff();
    const int32_t source = GetSourceRouteID();
    // Signals and routes must be walked exactly as in ConnectOutput, otherwise a destination
    // connected there would stay connected.
    const int32_t signals = m + ((m == 1 && monoToStereoOff) ? 1 : 0);
    size_t meter = 0;
    int32_t r = aRoute;
    for (int32_t k = 0; k < signals; ++k) {
        if (k == 0 || !OnAuxOrGroupOutput() || monoToStereoOff) {
            tChannel* destination = RouteChannel(r);
            const uint8_t p = RouteParameter(r);
            tController* c =
                (destination && destination->Count() > 0) ? destination->Items(0)->FindController(0, p) : nullptr;
            if (c && (k == 0 || destination->DataRec.StereoMode == 1 || p != 0)) {
                const int32_t held = AsInsertSource(SingleBits(c->OutputValue));
                const int32_t withMember = source + (k == 0 ? 0 : StemOrderOffset(s, m, k)) * 256;
                // A destination is cleared only while it still names this insert, with or without
                // the signal offset. If another source has taken it in the meantime, that route
                // stays.
                if (held == source || held == withMember) {
                    if (FromSnapshot) {
                        c->SetFromSnapshot(false, 0.0f);
                    } else {
                        c->Changes |= chgRemoteName;
                        c->SetFromSurfaceNow(UpdateOption, 0.0f);
                    }
                }
            }
            PointNextMeter(SendMeters, meter, tEngineHeader{});
        } else if (!NoMembers && !FromSnapshot) {
            // ProcessSendRoute connects nothing for a negative word: it disconnects the previous
            // route and sets the controller to 0.
            if (tController* c = MemberControl(k, SendRouteControl)) c->SetFromSurfaceNow(UpdateOption, BitsSingle(-r));
        }
        r = NextRoute(r);
    }
}

// ==== Return ====

bool tInsertModule::ConnectInput(int32_t aRoute) {
    tChannel* geq = nullptr;
    const bool gang = GEQGangHandling(aRoute, &geq);
    // The pause lasts until the method returns, so it also covers the gang switch and the engine
    // messages at the end.
    const tGEQGangBuildingPause pause(gang);
    const uint16_t changes = ReturnRouteControl ? ReturnRouteControl->Changes : 0;
    const bool recall = changes & chgFromSnapshot;
    const bool toMembers = changes & (chgFromSnapshot | chgFurtherSignal);
    const int32_t signals = OnAuxOrGroupOutput() ? StereoMode() : nSignals;
    bool result = false;
    size_t meter = 0;
    int32_t r = aRoute;
    for (int32_t j = 0; j < signals; ++j) {
        if (j == 0 || !OnAuxOrGroupOutput()) {
            tChannel* source = RouteChannel(r);
            // A source that exists is accepted as such; only an input socket is asked, through
            // SetSocketUse, and may refuse.
            if (j == 0) result = source != nullptr;
            if (source && IsInputSocketType(RouteType(r)) && source->Count() > 0)
                result = source->Items(0)->SetSocketUse(*this, true, recall);
            PointNextMeter(ReturnMeters, meter, ReturnSource(source, r));
            // Nothing further of a source that is missing or refuses is taken into use.
            if (j == 0 && !result) break;
        } else if (toMembers) {
            // Members follow only in a recall or a further signal's change; on other changes their
            // return routes stay as they are.
            if (tController* c = MemberControl(j, ReturnRouteControl))
                c->SetFromSurfaceNow(changes & chgOptionAll, BitsSingle(r));
        }
        r = NextRoute(r);
    }
    if (gang && result) SetGEQGang(geq, 1.0f);
    // What is sent is the controller's current value, not aRoute. A refused route therefore goes
    // out here, and ProcessReturnRoute sends again after setting the controller to 0.
    SendReturnRoute();
    return result;
}

void tInsertModule::DisconnectInput(int32_t aRoute) {
    tChannel* geq = nullptr;
    const bool gang = GEQGangHandling(aRoute, &geq);
    const tGEQGangBuildingPause pause(gang);
    const uint16_t changes = ReturnRouteControl ? ReturnRouteControl->Changes : 0;
    const bool toMembers = changes & (chgFromSnapshot | chgFurtherSignal);
    const int32_t signals = OnAuxOrGroupOutput() ? StereoMode() : nSignals;
    int32_t r = aRoute;
    for (int32_t j = 0; j < signals; ++j) {
        if (j == 0 || !OnAuxOrGroupOutput()) {
            tChannel* source = RouteChannel(r);
            if (source && IsInputSocketType(RouteType(r)) && source->Count() > 0)
                source->Items(0)->SetSocketUse(*this, false, false);
        } else if (toMembers) {
            if (tController* c = MemberControl(j, ReturnRouteControl)) c->SetFromSurfaceNow(changes & chgOptionAll, 0.0f);
        }
        r = NextRoute(r);
    }
    if (gang) SetGEQGang(geq, 0.0f);
    // During a route change the controller already holds the new route, so this sends the new
    // source before ConnectInput has taken it.
    SendReturnRoute();
    // This must follow SendReturnRoute, which points the meters at a source again; cleared
    // earlier, they would not stay empty.
    for (tController* meter : ReturnMeters)
        if (meter) DMAListChangeMeter(*meter, tEngineHeader{});
}

void tInsertModule::SendReturnRoute() {
    int32_t r = ReturnRouteControl ? SingleBits(ReturnRouteControl->OutputValue) : 0;
    if (r < 0) r = 0;
    const uint8_t m = StereoMode();
    const int32_t s = StemOrder();
    // An aux or group output sends only its own signal; the others belong to the inserts on the
    // member channels.
    const int32_t signals = OnAuxOrGroupOutput() ? 1 : nSignals;
    tControlID returnID = ID;
    returnID.Parameter = ctlReturnRoute;
    size_t meter = 0;
    for (int32_t j = 0; j < signals; ++j) {
        const tEngineHeader source = ReturnSource(RouteChannel(r), r);
        // Sources follow the order of the sockets while destinations follow the stem order, so
        // signal j may land on another channel than j. The first signal stays at 0.
        const tEngineHeader destination = GetEngineHeader(returnID, j == 0 ? 0 : StemOrderOffset(s, m, j));
        // Without a route the source header is empty, and sending it takes the old source away
        // from the return.
        SendEngineMessage8(destination, source.IDbytes());
        PointNextMeter(ReturnMeters, meter, source);
        r = NextRoute(r);
    }
    // The gain is kept at the source sockets, so a new route needs it sent again; ProcessOutput
    // leads to SendReturnGain, which also applies the phase.
    if (ReturnGainControl) ProcessOutput(*ReturnGainControl);
}

} // namespace zx
