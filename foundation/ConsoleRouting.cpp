#include "foundation/ConsoleRouting.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SocketMap.h"
#include "platform/LongJob.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Module types of the routing controllers.
constexpr uint8_t InputModule = 1;
constexpr uint8_t GateModule = 5;
constexpr uint8_t InsertModule = 8;
constexpr uint8_t OutputModule = 14;
constexpr uint8_t ConsoleRoutingInputSocketModule = 17;
constexpr uint8_t ConsoleRoutingOutputSocketModule = 18;
constexpr uint8_t SoloSourceModule = 23;
constexpr uint8_t BrandedGateModule = 30;
// Parameters.
constexpr uint8_t RouteParameter = 0;
constexpr uint8_t InsertSwitchParameter = 2;
constexpr uint8_t KeyRouteParameter = 22;
constexpr uint8_t CopiedToByParameter = 226;
constexpr uint8_t OutputRouteParameter = 254;   // insert send, output removal, copy-to

// Channel IDs of the input and output sockets.
constexpr uint16_t FirstInputSocketID = 6912;
constexpr uint16_t LastInputSocketID = 19711;
constexpr uint16_t FirstOutputSocketID = 19712;
constexpr uint16_t LastOutputSocketID = 32511;

int32_t ConsoleRoutingCurrentTimeStamp() { return TransportState().Timecode.load(); }

bool ConsoleRoutingOneOf(int32_t v, std::initializer_list<int32_t> Set) { return std::find(Set.begin(), Set.end(), v) != Set.end(); }

int32_t ConsoleRoutingRouteOf(const tController& C) { return SingleBits(C.OutputValue); }
uint16_t ConsoleRoutingRouteChannelID(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }
uint8_t ConsoleRoutingRoutePort(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }
bool RouteMatches(int32_t Route, uint16_t ChannelID) { return Route != 0 && ConsoleRoutingRouteChannelID(Route) == ChannelID; }

// The channels of the console as they are now: the routes may change, the tree must not.
std::vector<tChannel*> ConsoleRoutingChannelsOf(const tConsole& Console, std::initializer_list<int32_t> Types = {}) {
    std::vector<tChannel*> v;
    for (const tGroup* g : Console) {
        if (Types.size() != 0 && !ConsoleRoutingOneOf(g->ID, Types)) continue;
        for (tChannel* ch : *g) v.push_back(ch);
    }
    return v;
}

const tChannelRoutes& RoutesOf(const tChannel& Ch);

// Whether a route of the channel that UnrouteInputsOf or UnrouteOutputsOf would look at uses
// an ID Uses holds; only read, through the routes kept beside the channel.
template <class U> bool AnyRouteUses(const tChannel& Ch, U&& Uses) {
    const tChannelRoutes& r = RoutesOf(Ch);
    auto uses = [&](const tController* C) {
        const int32_t route = C ? ConsoleRoutingRouteOf(*C) : 0;
        return route != 0 && Uses(ConsoleRoutingRouteChannelID(route));
    };
    for (uint8_t band : {0, 1})
        if (uses(r.InputRoute[band]) || uses(r.InsertReturnRoute[band]) || uses(r.InsertSendRoute[band])) return true;
    if (uses(r.GateKeyRoute)) return true;
    if (Ch.OutputSockets)
        for (int i = 0; i < Ch.OutputSockets->Count(); ++i) {
            const int32_t route = Ch.OutputSockets->Items(i);
            if (route != 0 && Uses(ConsoleRoutingRouteChannelID(route))) return true;
        }
    return false;
}

// A route change at once: recorded as recalled from a snapshot, or as a surface move.
void SetRoute(tController& C, int32_t Route, bool FromSnapshot) {
    const float v = BitsSingle(Route);
    if (FromSnapshot) C.SetFromSnapshot(true, v);
    else C.SetFromSurfaceNow(false, v);
}

// The input routes of one channel that use a channel ID Uses holds are set to 0; Unrouted
// hears each ID whose route went.
template <class U, class R>
bool UnrouteInputsOf(tChannel& Ch, U&& Uses, R&& Unrouted, bool FromSnapshot) {
    bool unrouted = false;
    auto unroute = [&](tController* C) {
        if (!C) return;
        const int32_t route = ConsoleRoutingRouteOf(*C);
        if (route != 0 && Uses(ConsoleRoutingRouteChannelID(route))) {
            SetRoute(*C, 0, FromSnapshot);
            Unrouted(ConsoleRoutingRouteChannelID(route));
            unrouted = true;
        }
    };
    unroute(Ch.FindController(InputModule, 0, RouteParameter));
    unroute(Ch.FindController(InputModule, 1, RouteParameter));
    if (tModule* gate = Ch.FindModule(GateModule, 1)) unroute(gate->FindController(0, KeyRouteParameter));
    unroute(Ch.FindController(InsertModule, 0, RouteParameter));
    unroute(Ch.FindController(InsertModule, 1, RouteParameter));
    return unrouted;
}

template <class U, class R>
bool UnrouteOutputsOf(tChannel& Ch, U&& Uses, R&& Unrouted, bool FromSnapshot) {
    bool unrouted = false;
    auto matches = [&](int32_t Route) { return Route != 0 && Uses(ConsoleRoutingRouteChannelID(Route)); };
    for (uint8_t band : {0, 1}) {
        tController* send = Ch.FindController(InsertModule, band, OutputRouteParameter);
        if (send && matches(ConsoleRoutingRouteOf(*send))) {
            Unrouted(ConsoleRoutingRouteChannelID(ConsoleRoutingRouteOf(*send)));
            SetRoute(*send, 0, FromSnapshot);
            unrouted = true;
        }
    }
    if (!Ch.OutputSockets || Ch.OutputSockets->Count() == 0) return unrouted;
    tController* removal = Ch.FindController(OutputModule, 0, OutputRouteParameter);
    if (!removal) return unrouted;
    // The output module takes a removed route off the list while it is walked.
    std::vector<int32_t> routes;
    for (int i = 0; i < Ch.OutputSockets->Count(); ++i) routes.push_back(Ch.OutputSockets->Items(i));
    for (int32_t r : routes)
        if (matches(r)) {
            // A negative route removes that output route.
            SetRoute(*removal, -r, FromSnapshot);
            Unrouted(ConsoleRoutingRouteChannelID(r));
            unrouted = true;
        }
    return unrouted;
}

bool UnrouteInputs(tChannel& Ch, uint16_t ChannelID, bool FromSnapshot) {
    return UnrouteInputsOf(
        Ch, [ChannelID](uint16_t ID) { return ID == ChannelID; }, [](uint16_t) {}, FromSnapshot);
}

bool UnrouteOutputs(tChannel& Ch, uint16_t ChannelID, bool FromSnapshot) {
    return UnrouteOutputsOf(
        Ch, [ChannelID](uint16_t ID) { return ID == ChannelID; }, [](uint16_t) {}, FromSnapshot);
}

bool UnrouteCopies(tConsole& Console, uint16_t ChannelID) {
    const int32_t ts = ConsoleRoutingCurrentTimeStamp();
    if (ChannelID >= FirstInputSocketID && ChannelID <= LastInputSocketID) {
        tChannel* socket = Console.FindChannelID(ChannelID);
        tController* copyTo = socket ? socket->FindController(ConsoleRoutingInputSocketModule, 0, OutputRouteParameter) : nullptr;
        if (copyTo && (copyTo->OutputValue > 0 || std::isnan(copyTo->OutputValue))) {
            copyTo->DirectInput(ts, 0);
            return true;
        }
    } else if (ChannelID >= FirstOutputSocketID && ChannelID <= LastOutputSocketID) {
        tChannel* socket = Console.FindChannelID(ChannelID);
        tController* copiedBy = socket ? socket->FindController(ConsoleRoutingOutputSocketModule, 0, CopiedToByParameter) : nullptr;
        if (!copiedBy) return false;
        const uint16_t sourceID = ConsoleRoutingRouteChannelID(ConsoleRoutingRouteOf(*copiedBy));
        if (sourceID < FirstInputSocketID || sourceID > LastInputSocketID) return false;
        tChannel* source = Console.FindChannelID(sourceID);
        if (!source) return false;
        tController* copyTo = source->FindController(ConsoleRoutingInputSocketModule, 0, OutputRouteParameter);
        if (copyTo && ConsoleRoutingRouteChannelID(ConsoleRoutingRouteOf(*copyTo)) == ChannelID) copyTo->DirectInput(ts, 0);
        else copiedBy->DirectInput(ts, 0);
        return true;
    }
    return false;
}

// Decimal value of a BCD byte.
int32_t BCD(uint32_t Byte) { return static_cast<int32_t>(((Byte >> 4) & 0x0F) * 10 + (Byte & 0x0F)); }

} // namespace

tConsoleRoutingState& ConsoleRoutingState() {
    static tConsoleRoutingState s;
    return s;
}

void ResetConsoleRouting() {
    ConsoleRoutingState() = tConsoleRoutingState{};
}

bool EngineFirmwareBeforeRerouteFix() {
    const uint32_t d = ConsoleRoutingState().EngineFirmwareDate;
    const int32_t day = BCD(d & 0xFF), month = BCD((d >> 8) & 0xFF);
    const int32_t year = BCD((d >> 16) & 0xFF) * 100 + BCD(d >> 24);
    // An unreported or impossible date counts as old: the extra route 0 does no harm.
    if (day < 1 || day > 31 || month < 1 || month > 12) return true;
    return year * 10000 + month * 100 + day < 20240913;
}

// ---- Unrouting ----

bool UnrouteAllUsing(tConsole& Console, uint16_t aChannelID, bool IncludeInputs, bool IncludeOutputs,
                     bool IncludeCopies, bool FromSnapshot) {
    bool unrouted = false;
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console)) {
        if (ch->Count() == 0) continue;
        if (IncludeInputs && UnrouteInputs(*ch, aChannelID, FromSnapshot)) unrouted = true;
        if (IncludeOutputs && UnrouteOutputs(*ch, aChannelID, FromSnapshot)) unrouted = true;
    }
    if (IncludeCopies && UnrouteCopies(Console, aChannelID)) unrouted = true;
    if (!unrouted) {
        unrouted = IOCalls().ClearSourceRoutes(aChannelID);
        if (!unrouted) unrouted = IOCalls().ClearSpeakerRoutes(aChannelID);
    }
    return unrouted;
}

void UnrouteAllUsingAny(tConsole& Console, std::span<const uint16_t> ChannelIDs,
                        const std::unordered_set<const tChannel*>& Skipped) {
    auto ids = std::make_unique<std::bitset<65536>>();
    for (uint16_t id : ChannelIDs) ids->set(id);
    auto unroutedIDs = std::make_unique<std::bitset<65536>>();
    auto uses = [&ids](uint16_t ID) { return ids->test(ID); };
    auto unrouted = [&unroutedIDs](uint16_t ID) { unroutedIDs->set(ID); };
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console)) {
        if (ch->Count() == 0 || Skipped.count(ch)) continue;
        // Most channels use none of the IDs: their routes, kept beside them from the walk for
        // the kind before (a deletion walks the console once per kind that goes), are only
        // read. A channel that does is unrouted as before, each route looked up afresh.
        if (!AnyRouteUses(*ch, uses)) {
            KeepWindowsAlive();
            continue;
        }
        UnrouteInputsOf(*ch, uses, unrouted, false);
        UnrouteOutputsOf(*ch, uses, unrouted, false);
        KeepWindowsAlive();
    }
    // As UnrouteAllUsing: the monitoring's own routes only of the IDs nothing else used.
    for (uint16_t id : ChannelIDs)
        if (!unroutedIDs->test(id) && !IOCalls().ClearSourceRoutes(id)) IOCalls().ClearSpeakerRoutes(id);
}

bool UnrouteInputsUsingSolo(tConsole& Console, uint16_t aChannelID) {
    bool unrouted = false;
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console, {1, 2, 3, 4, 5, 6, 7, 15, 16}))
        if (ch->Count() != 0 && UnrouteInputs(*ch, aChannelID, false)) unrouted = true;
    if (!unrouted) unrouted = IOCalls().ClearSourceRoutes(aChannelID);
    return unrouted;
}

// ---- Rerouting ----

namespace {

// The modules of a few types of one channel, found in one walk over its modules.
class tChannelModules {
public:
    tChannelModules(const tChannel& Channel, std::initializer_list<uint8_t> Types) {
        std::bitset<256> wanted;
        for (uint8_t t : Types) wanted.set(t);
        for (tModule* m : Channel)
            if (wanted.test(m->ID.Module)) FModules.push_back(m);
    }
    const std::vector<tModule*>& Modules() const { return FModules; }
    // As tChannel::FindModule.
    tModule* Module(uint8_t Type, uint8_t Band) const {
        for (tModule* m : FModules)
            if (m->ID.Module == Type && m->ID.Band == Band) return m;
        return nullptr;
    }
    // As tChannel::FindController: the module of the band, else the modules of the type by
    // band from 0 up to the first missing one.
    tController* Controller(uint8_t Type, uint8_t Band, uint8_t Parameter) const {
        if (tModule* m = Module(Type, Band))
            if (tController* c = m->FindController(Band, Parameter)) return c;
        for (uint16_t b = 0; b <= 255; ++b) {
            tModule* m = Module(Type, static_cast<uint8_t>(b));
            if (!m) break;
            if (tController* c = m->FindController(Band, Parameter)) return c;
        }
        return nullptr;
    }

private:
    std::vector<tModule*> FModules;
};

// The route controllers of the channel. A reroute looks at every channel of the console and
// is made once per channel when a whole console is set up, so they are looked up again only
// when the channel's module list or the controllers of its route modules changed (the
// stamps): a module or controller taken away changes them, so nothing freed is kept.
const tChannelRoutes& RoutesOf(const tChannel& Ch) {
    tChannelRoutes& r = Ch.Routes;
    auto key = [](const tModule& M) { return static_cast<uint16_t>(M.ID.Module << 8 | M.ID.Band); };
    if (r.Stamp == Ch.ChangeStamp() &&
        std::all_of(r.Modules.begin(), r.Modules.end(),
                    [](const tChannelRoutes::tModuleSeen& m) { return m.Module->ChangeStamp() == m.Stamp; }))
        return r;
    const tChannelModules modules(Ch, {InputModule, GateModule, BrandedGateModule, InsertModule});
    // The channel's list changed, but its route modules are the very ones seen before, in the
    // same order, with the same controllers (a deletion takes sends away between its walks): so
    // are the route controllers. Each is in the channel now, so it is alive to be asked.
    const std::vector<tModule*>& found = modules.Modules();
    if (r.Stamp != 0 && found.size() == r.Modules.size() &&
        std::equal(found.begin(), found.end(), r.Modules.begin(), [&](const tModule* m, const tChannelRoutes::tModuleSeen& s) {
            return m == s.Module && key(*m) == s.Key && m->ChangeStamp() == s.Stamp;
        })) {
        r.Stamp = Ch.ChangeStamp();
        return r;
    }
    r = tChannelRoutes{};
    r.Stamp = Ch.ChangeStamp();
    for (const tModule* m : found) r.Modules.push_back({m, m->ChangeStamp(), key(*m)});
    for (uint8_t band : {0, 1}) {
        r.InputRoute[band] = modules.Controller(InputModule, band, RouteParameter);
        r.InsertReturnRoute[band] = modules.Controller(InsertModule, band, RouteParameter);
        r.InsertSendRoute[band] = modules.Controller(InsertModule, band, OutputRouteParameter);
    }
    // The gate is the dynamics module of band 1; the branded gate has band 0.
    r.Gate = modules.Module(GateModule, 1);
    r.GateKeyRoute = r.Gate ? r.Gate->FindController(0, KeyRouteParameter) : nullptr;
    r.BrandedGate = modules.Module(BrandedGateModule, 0);
    r.BrandedGateKeyRoute = r.BrandedGate ? r.BrandedGate->FindController(0, KeyRouteParameter) : nullptr;
    return r;
}

} // namespace

void RerouteInputs(tConsole& Console, int32_t aRoute) {
    const uint16_t id = ConsoleRoutingRouteChannelID(aRoute);
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;

    // The routes of the channels are only sent to the engine: an off-line load, which has
    // none, skips the walk over every channel (a load reroutes once per insert).
    std::vector<std::pair<int32_t, tChannel*>> channels;
    if (!ControllerSettings().OffLineLoad)
        for (const tGroup* g : Console)
            if (ConsoleRoutingOneOf(g->ID, {1, 2, 3, 4, 5, 6, 7, 12, 15, 16}))
                for (tChannel* ch : *g) channels.emplace_back(g->ID, ch);

    for (auto [t, ch] : channels) {
        // A copy: what is sent below may look the routes of this channel up again.
        const tChannelRoutes& found = RoutesOf(*ch);
        const std::array<tController*, 2> inputRoute = found.InputRoute, insertReturn = found.InsertReturnRoute;
        const std::array<std::pair<tModule*, tController*>, 2> keyRoutes{
            {{found.Gate, found.GateKeyRoute}, {found.BrandedGate, found.BrandedGateKeyRoute}}};
        const bool stereo = ch->DataRec.StereoMode >= 2;
        // The route is used here (band 1 of a stereo channel also by its second leg).
        auto uses = [&](const tController& C, uint8_t Band) {
            const int32_t r = ConsoleRoutingRouteOf(C);
            if (r == 0) return false;
            const uint16_t c = ConsoleRoutingRouteChannelID(r);
            return c == id || (Band == 1 && stereo && c == static_cast<uint16_t>(id - 1));
        };
        if (ConsoleRoutingOneOf(t, {1, 2, 3, 4, 12, 15})) {
            for (uint8_t band : {0, 1}) {
                tController* c = inputRoute[band];
                if (!c || !uses(*c, band) || !c->Parent) continue;
                if (EngineFirmwareBeforeRerouteFix()) c->Parent->SendInputRoute(0, band == 1);
                c->Parent->SendInputRoute(ConsoleRoutingRouteOf(*c), band == 1);
            }
        }
        if (ConsoleRoutingOneOf(t, {1, 2, 3, 4, 5, 6, 16})) {
            for (auto [gate, c] : keyRoutes)
                if (c && uses(*c, 0)) gate->SendKeyRoute(ConsoleRoutingRouteOf(*c));
        }
        if (ConsoleRoutingOneOf(t, {1, 2, 3, 4, 5, 6, 7, 12, 16})) {
            for (uint8_t band : {0, 1}) {
                tController* c = insertReturn[band];
                if (c && c->Parent && uses(*c, band)) c->Parent->SendReturnRoute();
            }
        }
    }
    if (!broadcast) {
        for (tChannel* ch : ConsoleRoutingChannelsOf(Console, {ctSolo})) {
            tController* c = ch->FindController(SoloSourceModule, 0, RouteParameter);
            if (c && RouteMatches(ConsoleRoutingRouteOf(*c), id)) ConsoleRoutingState().SoloReroute = !broadcast;
        }
    } else if (tModule* cr = ModuleRefs().ControlRoomModule) {
        cr->RerouteInputs(aRoute);
    }
}

void RerouteMonitorMatrixInputs() {
    for (tModule* solo : ModuleRefs().SoloModules)
        if (solo)
            if (tController* c = solo->FindController(0, 0)) solo->ProcessOutput(*c);
    ConsoleRoutingState().SoloReroute = false;
}

// ---- Resending ----

void ResendControls(tConsole& Console, const tChannelTypeSet& GroupSet) {
    if (GroupSet.test(255) && SessionCalls().DiagnosticLoggingRunning() &&
        FormCalls().Confirm("Cancel logging before continuing?"))
        SessionCalls().StopDiagnosticLogging();

    if (GroupSet.test(0)) {
        SendEngineGlobals();
        for (int32_t r = 1; r < RackCount; ++r) {
            const tRackRec& R = Rack(r);
            if (R.PortCode == 0 || R.StreamCode == 0) continue;
            if (R.PortCode == 32 || R.PortCode == 33) {
                IOCalls().ResetOptocoreDevice(r);
            }
            InitialiseRack(Console, r);
        }
        for (const tGroup* g : Console)
            if (ConsoleRoutingOneOf(g->ID, {1, 2, 3, 4, 5, 6, 7, 16}) && GroupSet.test(g->ID))
                for (tChannel* ch : *g)
                    if (ch->FaderModule) ch->FaderModule->ResendControllers();
    }

    for (const tGroup* g : Console) {
        if (!GroupSet.test(g->ID)) continue;
        for (tChannel* ch : *g)
            for (tModule* m : *ch) m->ResendControllers();
    }
}

void ResendOutputGains(tConsole& Console, const tChannelTypeSet& PortSet) {
    auto inSet = [&PortSet](int32_t Route) { return Route > 0 && PortSet.test(ConsoleRoutingRoutePort(Route)); };
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console, {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 16})) {
        for (uint8_t band : {0, 1}) {
            tController* send = ch->FindController(InsertModule, band, OutputRouteParameter);
            if (send && send->Parent && inSet(ConsoleRoutingRouteOf(*send))) send->Parent->ProcessOutput(*send);
        }
        if (!ch->OutputModule || !ch->OutputSockets) continue;
        bool used = false;
        for (int i = 0; i < ch->OutputSockets->Count() && !used; ++i) used = inSet(ch->OutputSockets->Items(i));
        if (used) ch->OutputModule->SendOutputGains(true);
    }
    if (ConsoleMapGlobals().BroadcastFlag)
        if (tModule* cr = ModuleRefs().ControlRoomModule) cr->ResendControllers();
}

// ---- Console-wide resets ----

void CheckInsertSwitches(tConsole& Console) {
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console))
        for (uint8_t band : {0, 1}) {
            tModule* insert = ch->FindModule(InsertModule, band);
            tController* sw = insert ? insert->FindController(band, InsertSwitchParameter) : nullptr;
            if (!sw || sw->OutputValue == 0) continue;
            const tController* send = insert->FindController(band, OutputRouteParameter);
            const tController* ret = insert->FindController(band, RouteParameter);
            // A switched-in insert without a send or return route is switched out.
            if ((send && send->NextValue > 0) || (ret && ret->NextValue > 0)) continue;
            sw->SetOutputValue(true, false, 0);
        }
}

void MuteSoloNodes(tConsole& Console) {
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console, {1, 2, 3, 4, 5, 6, 16}))
        if (ch->FaderModule) ch->FaderModule->MuteSoloNodes();
}

void ClearChangedSinceSnapshot(tConsole& Console) {
    Console.ForEachModule([](tModule& m) { m.ChangedSinceSnapshot = false; });
}

void ClearSnapshotGroupFaderOffsets(tConsole& Console) {
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console, {1, 2, 3, 4, 5, 6, 7, 16})) ClearSnapshotGroupRelativeOffsets(*ch);
}

void RemovePreset(tConsole& Console, const tListItem* Preset) {
    if (!Preset) return;
    for (tChannel* ch : ConsoleRoutingChannelsOf(Console))
        if (ch->DataRec.Preset.Item == Preset) ch->DataRec.Preset = tItemRef{};
}

void SetControllerDefault(tConsole& Console, uint8_t aModuleID, uint8_t aBandID, uint8_t aParameterID) {
    const int32_t ts = ConsoleRoutingCurrentTimeStamp();
    Console.ForEachModule([&](tModule& m) {
        if (m.ID.Module != aModuleID) return;
        if (tController* c = m.FindController(aBandID, aParameterID))
            if (c->Lib) c->SurfaceInput(ts, c->DefaultValue);
    });
}

void SwitchAllAutoModes(tConsole& Console, uint8_t NewMode) {
    for (tGroup* g : Console)
        if (ConsoleRoutingOneOf(g->ID, {1, 2, 3, 4, 5, 6, 16})) g->SwitchAutoMode(NewMode);
}

[[maybe_unused]] const bool ConsoleRoutingResetRegistered = RegisterUnitReset("ConsoleRouting", &ResetConsoleRouting);

} // namespace zx
