#include "foundation/ChannelWidth.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SnapshotCalls.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Bit 16 of a route to or from an insert rack selects the odd rack of a pair.
constexpr int32_t OddRackBit = 0x10000;

uint8_t TypeOfChannel(const tChannel& Channel) { return static_cast<uint8_t>(Channel.DataRec.ID >> 8); }
uint8_t RoutePort(int32_t Route) { return static_cast<uint8_t>(static_cast<uint32_t>(Route) >> 24); }
uint16_t RouteChannelID(int32_t Route) { return static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16); }
bool IsRackRoute(int32_t Route) { return RoutePort(Route) == ctCargoRack; }

int32_t RouteOf(const tController* C) { return C ? SingleBits(C->OutputValue) : 0; }
bool RouteInUse(const tController* C) { return C && SingleBits(C->OutputValue) > 0; }

// Every change of this unit goes through the surface path at once, option off.
void SetNow(tController* C, float Value) {
    if (C) C->SetFromSurfaceNow(false, Value);
}
void SetRouteNow(tController* C, int32_t Route) { SetNow(C, BitsSingle(Route)); }

tChannel* ChannelOfRoute(int32_t Route) {
    tConsole* console = Console();
    return console ? console->FindChannelID(RouteChannelID(Route)) : nullptr;
}

// The first controller of the module with this parameter, whatever its band.
tController* ParameterOf(const tModule& Module, uint8_t Parameter) {
    for (tController* c : Module)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

bool SwitchedOn(const tController* C) { return C && C->OutputValue != 0; }

// What a width change found out about the routes it could not make again.
struct tConflicts {
    bool InUse = false;
    bool RackType = false;
};

// The rack channel of a route and its stereo partner (the one whose ID differs in bit 0).
struct tRackPair {
    tChannel* Rack = nullptr;
    tChannel* Partner = nullptr;
};
tRackPair RackPairOf(int32_t Route) {
    tRackPair p;
    p.Rack = ChannelOfRoute(Route);
    if (p.Rack && Console()) p.Partner = Console()->FindChannelID(static_cast<uint16_t>(p.Rack->DataRec.ID ^ 1));
    return p;
}

// The partner of the route's rack already takes another input.
bool RackPartnerTaken(int32_t Route) {
    const tRackPair p = RackPairOf(Route);
    return p.Rack && p.Partner && p.Partner->DataRec.InputRoute != 0 &&
           p.Partner->DataRec.InputRoute != p.Rack->DataRec.InputRoute;
}

// A stereo route to a rack pair starts at the even rack: bit 16 goes, and when it named the
// odd rack of a pair of one type, that rack's settings go to the even one.
void SettleRackRoute(int32_t& Route, tConflicts& Conflicts) {
    const tRackPair p = RackPairOf(Route);
    const bool sameType = !(p.Rack && p.Partner) || p.Rack->DataRec.ModuleSubType == p.Partner->DataRec.ModuleSubType;
    if (!sameType) Conflicts.RackType = true;
    if (!(Route & OddRackBit)) return;
    Route &= ~OddRackBit;
    if (!sameType || !p.Rack || !p.Partner) return;
    tChannel* odd = (p.Rack->DataRec.ID & 1) ? p.Rack : p.Partner;
    tChannel* even = odd == p.Rack ? p.Partner : p.Rack;
    if (tModule* rack = odd->FindFirstModule(mtCargoRack))
        rack->CargoRackCopyControllers(*even);
}

// The output route is skipped when it names an odd socket of a plug-in rack (a rack of 16
// sockets per group): the pair is made from its even socket.
bool SkippedPlugInSocket(int32_t Route) {
    const uint8_t port = RoutePort(Route);
    if (port <= ctInternalSocketOutputs) return false;
    const int32_t rack = port - ctLocalSocketOutputs;
    if (rack < 0 || rack >= RackCount || Rack(rack).Kind != IOServices().PluginRackKind) return false;
    return (RouteChannelID(Route) & 1) != 0;
}

void ShowInformation(const char* Message) {
    FormCalls().ShowInformation(Message, 0);
}

// The meters of a module whose engine addresses follow the width: (band, parameter).
std::vector<std::pair<uint8_t, uint8_t>> WidthMeters(uint8_t ModuleType) {
    std::vector<std::pair<uint8_t, uint8_t>> m;
    auto range = [&m](uint8_t Band, uint8_t First, uint8_t Last) {
        for (int p = First; p <= Last; ++p) m.emplace_back(Band, static_cast<uint8_t>(p));
    };
    switch (ModuleType) {
        case mtInput:
            range(0, 32, 39);
            range(0, 48, 55);
            range(0, 88, 95);
            break;
        case mtEQ:
            for (uint8_t b = 0; b <= 3; ++b) m.emplace_back(b, 12);
            break;
        case mtDynamics:
            m.emplace_back(0, 48);
            m.emplace_back(0, 52);
            for (uint8_t b = 0; b <= 3; ++b) m.emplace_back(b, 12);
            m.emplace_back(3, 13);
            break;
        case mtFader: range(0, 48, 55); break;
        case mtOutputRouting: range(0, 64, 71); break;
        default: break;
    }
    return m;
}

bool HasPath(uint8_t ChannelType) {
    return (ChannelType >= 1 && ChannelType <= 8) || ChannelType == ctSolo || ChannelType == ctTalkbackInput ||
           ChannelType == ctMatrixOutputs;
}

} // namespace

// ==== Settings ====

tChannelWidthSettings& ChannelWidthSettings() {
    static tChannelWidthSettings settings;
    return settings;
}

void ResetChannelWidthServices() {
    ChannelWidthSettings() = tChannelWidthSettings{};
}

// ==== Routes ====

void ClearRoutes(tChannel& Channel) {
    // Routes are removed in module order; the modules' own handlers may change the lists.
    for (int32_t i = 0; i < Channel.Count(); ++i) {
        tModule* m = Channel.Items(i);
        const uint8_t band = m->ID.Band;
        switch (m->ID.Module) {
            case mtInput:
                SetRouteNow(m->FindController(band, 0), 0);
                SetRouteNow(m->FindController(1, 0), 0);
                break;
            case mtInsert: {
                SetRouteNow(m->FindController(band, 0), 0);
                tController* out = m->FindController(band, 254);
                // A negated route removes it; one that is negative already is a removal in
                // progress and is not turned back into a route.
                if (RouteInUse(out)) SetRouteNow(out, -RouteOf(out));
                break;
            }
            case mtOutputRouting: {
                tController* routing = m->FindController(0, 254);
                if (!routing || !Channel.OutputSockets) break;
                for (int32_t k = Channel.OutputSockets->Count() - 1; k >= 0; --k) {
                    if (k >= Channel.OutputSockets->Count()) continue;
                    const int32_t route = Channel.OutputSockets->Items(k);
                    if (route > 0) SetRouteNow(routing, -route);
                }
                break;
            }
            case mtTamblorPreAmp:
                if (Channel.DataRec.VantleChannel >= 0)
                    m->ReleaseVantleChannel();
                break;
            default: break;
        }
    }
}

bool StereoRouteFree(int32_t Route, uint8_t Legs) {
    tConsole* console = Console();
    if (!console) return true;
    for (int32_t leg = 1; leg < Legs; ++leg) {
        Route = console->FindNextSocketRoute(Route);
        tChannel* socket = ChannelOfRoute(Route);
        if (!socket) continue;
        if (TypeOfChannel(*socket) == ctFX && (Route & 0xFFFF) != 0) {
            if (RouteInUse(socket->FindController(mtEffect, 1, 0))) return false;
        } else if (socket->Count() > 0) {
            if (RouteInUse(socket->Items(0)->FindController(0, 0))) return false;
        }
    }
    return true;
}

// ==== Width ====

void SetModulesStereoMode(tChannel& Channel) {
    const float link = Channel.DataRec.StereoMode == 2 ? 1.0f : 0.0f;
    for (int32_t i = 0; i < Channel.Count(); ++i) {
        tModule* m = Channel.Items(i);
        const uint8_t type = m->ID.Module;
        tController* linkControl = nullptr;
        if (type == mtDynamics && m->ID.Band == 0) linkControl = m->FindController(0, 20);
        else if (type == mtTamblorDyn1) linkControl = ParameterOf(*m, 63);
        if (linkControl) linkControl->SetOutputValue(true, true, link);

        if (Channel.nAudioChannel != -1) m->ResendControllers();

        for (const auto& [band, parameter] : WidthMeters(type)) {
            tController* meter = m->FindController(band, parameter);
            if (!meter) continue;
            // The meter leaves the list under its old address and comes back under the new one.
            DMAListRemoveMeter(*meter);
            meter->SetMeterID();
            if (!EngineHeaderEmpty(meter->AudioID)) DMAListAddMeter(*meter);
        }
    }
}

void SetNodalProcStereoMode(tChannel& Channel) {
    tConsole* console = Console();
    if (!console) return;
    for (int32_t i = 0; i < Channel.Count(); ++i) {
        tModule* m = Channel.Items(i);
        if (m->ID.Module != mtAuxSend) continue;
        const uint16_t id = m->GetNodalProcessorID();
        if (id == 0) continue;
        tChannel* node = console->FindChannelID(id);
        if (node && node != &Channel && node->DataRec.StereoMode != Channel.DataRec.StereoMode)
            SwitchStereoMode(*node, Channel.DataRec.StereoMode);
    }
}

void SwitchStereoMode(tChannel& Channel, uint8_t NewMode) {
    if (NewMode < 1 || NewMode > 8) return;
    tConflicts conflicts;

    // 1. The inputs.
    if (NewMode == 2 && IsRackRoute(Channel.DataRec.InputRoute)) Channel.DataRec.InputRoute &= ~OddRackBit;
    const int32_t inputRoute = Channel.DataRec.InputRoute;
    const int32_t altInputRoute = Channel.DataRec.AltInputRoute;

    // 2. The mix-minus buss goes from a channel that becomes wider than mono; the solo goes.
    if (NewMode != 1) SetNow(Channel.FindController(mtOutputRouting, 0, 63), 0);
    if (Channel.FaderModule) {
        tController* solo = Channel.FaderModule->FindController(0, 3);
        if (SwitchedOn(solo)) SetNow(solo, 0);
    }

    // 3. The insert routes: sources (parameter 0) and destinations (parameter 254).
    tController* sourceA = Channel.FindController(mtInsert, 0, 0);
    tController* sourceB = Channel.FindController(mtInsert, 1, 0);
    tController* destB = Channel.FindController(mtInsert, 1, 254);
    tController* destA = Channel.FindController(mtInsert, 0, 254);
    int32_t routeSourceA = RouteOf(sourceA), routeSourceB = RouteOf(sourceB);
    int32_t routeDestB = RouteOf(destB), routeDestA = RouteOf(destA);
    if (IsRackRoute(routeSourceA)) routeSourceA &= ~OddRackBit;
    if (IsRackRoute(routeSourceB)) routeSourceB &= ~OddRackBit;

    // 4. Insert destinations on a rack pair.
    if (NewMode == 2) {
        for (int32_t* route : {&routeDestB, &routeDestA}) {
            if (!IsRackRoute(*route)) continue;
            if (RackPartnerTaken(*route)) {
                *route = 0;
                conflicts.InUse = true;
            } else {
                SettleRackRoute(*route, conflicts);
            }
        }
    }

    // 5. The output routes.
    std::vector<int32_t> outputs;
    if (Channel.OutputSockets)
        for (int32_t k = 0; k < Channel.OutputSockets->Count(); ++k) outputs.push_back(Channel.OutputSockets->Items(k));
    if (NewMode == 2) {
        for (size_t k = 0; k < outputs.size();) {
            int32_t& route = outputs[k];
            if (!IsRackRoute(route)) {
                ++k;
                continue;
            }
            if (RackPartnerTaken(route)) {
                conflicts.InUse = true;
                outputs.erase(outputs.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            if (k + 1 < outputs.size() && (outputs[k + 1] ^ route) == 1)
                outputs.erase(outputs.begin() + static_cast<std::ptrdiff_t>(k + 1));
            SettleRackRoute(outputs[k], conflicts);
            ++k;
        }
    }

    // 6. Every route goes; the nodal processors on the aux sends are sent again.
    ClearRoutes(Channel);
    for (int32_t i = 0; i < Channel.Count(); ++i) {
        tModule* m = Channel.Items(i);
        if (m->ID.Module != mtAuxSend) continue;
        if (m->GetNodalProcessorID() != 0) m->SendNodalProcessor(false);
    }

    // 7. Engine channels: the old run goes back, a run of the new width is searched.
    auto& pools = ResourcePools();
    const int32_t pool = ChannelTypeClass(TypeOfChannel(Channel));
    const uint8_t oldMode = Channel.DataRec.StereoMode;
    if (Channel.nAudioChannel != -1) pools.ReleaseResourceRange(pool, Channel.nAudioChannel, oldMode);
    const int32_t run = pools.FindFreeResourceRange(pool, NewMode, 0);
    if (run < 0) {
        Channel.nAudioChannel = -1;
        return;
    }

    // 8. The new width.
    Channel.DataRec.StereoMode = NewMode;
    // The count follows the stereo inputs, so that it stays right over any sequence of widths.
    if (Channel.ChannelGroup() == ctInputs) {
        if (oldMode == 2) --ChannelAllocation().StereoInputCount;
        if (NewMode == 2) ++ChannelAllocation().StereoInputCount;
    }
    pools.ClaimResourceRange(pool, run, NewMode);
    Channel.nAudioChannel = run;
    SetNodalProcStereoMode(Channel);
    SetModulesStereoMode(Channel);
    if (tController* mode = Channel.FindController(mtInput, 0, 26)) mode->SetOutputValue(true, false, NewMode);

    // 9. The routes are made again where their destinations are free.
    for (auto [control, route] : {std::pair{destA, routeDestA}, std::pair{destB, routeDestB}}) {
        if (route <= 0 || !control) continue;
        if (StereoRouteFree(route, NewMode)) SetRouteNow(control, route);
        else conflicts.InUse = true;
    }
    if (routeSourceB != 0) SetRouteNow(sourceB, routeSourceB);
    if (routeSourceA != 0) SetRouteNow(sourceA, routeSourceA);
    if (inputRoute != 0) SetRouteNow(Channel.FindController(mtInput, 0, 0), inputRoute);
    if (NewMode == 1 && altInputRoute != 0) SetRouteNow(Channel.FindController(mtInput, 1, 0), altInputRoute);
    if (tController* routing = Channel.FindController(mtOutputRouting, 0, 254)) {
        for (int32_t route : outputs) {
            if (route <= 0 || SkippedPlugInSocket(route)) continue;
            if (StereoRouteFree(route, NewMode)) SetRouteNow(routing, route);
            else conflicts.InUse = true;
        }
    }

    // 10. What could not be made again.
    if (conflicts.InUse) ShowInformation(StereoRoutingInUseText);
    if (conflicts.RackType) ShowInformation(StereoRoutingRackTypeText);

    // 11. Status, the inputs fed by this channel, and the snapshots of a mono channel.
    if (Channel.StatusControl) Channel.StatusControl->StoreTallyOutput(false);
    if (tConsole* console = Console()) RerouteInputs(*console, static_cast<int32_t>(Channel.DataRec.ID) << 16);
    if (NewMode == 1) SnapshotCalls().RemoveOutputReferences(static_cast<int32_t>(Channel.DataRec.ID) * 65536 + 256);
}

// ==== Processing path ====

tChannelPath BuildChannelPath(const tChannelPathInputs& Inputs) {
    tChannelPath path;
    auto& order = path.Order;
    auto insertsAt = [&](int32_t Position) {
        for (int32_t i = 0; i < 3; ++i)
            if (Inputs.Pos[i] == Position) order.push_back(static_cast<uint8_t>(5 + i));
    };
    insertsAt(5);
    order.push_back(8);
    order.push_back(1);
    if (Inputs.DynFirst) {
        insertsAt(4);
        order.push_back(4);
        insertsAt(3);
        order.push_back(2);
        order.push_back(3);
    } else {
        insertsAt(4);
        order.push_back(2);
        order.push_back(3);
        insertsAt(3);
        order.push_back(4);
    }
    insertsAt(2);
    insertsAt(0);
    order.push_back(9);

    auto& P = path.Table;
    for (int k = 0; k <= 9; ++k) P[k] = 15;
    uint8_t before = 0;
    for (uint8_t stage : order) {
        P[stage - 1] = before;
        before = stage;
    }
    P[10] = P[8];
    P[12] = 15;
    P[14] = Inputs.DynFirst ? P[3] : P[1];
    P[15] = Inputs.DynFirst ? P[1] : P[3];

    // A switched-out insert is bridged by its own source.
    for (int k = 0; k < 16; ++k) {
        const int slot = P[k] - 5;
        if (slot >= 0 && slot < 3 && !Inputs.In[slot]) P[k] = P[4 + slot];
    }
    if (Inputs.In[0] && Inputs.Pos[0] == 0) P[11] = P[4];
    else if (Inputs.In[1] && Inputs.Pos[1] == 0) P[11] = P[5];
    else if (Inputs.In[2] && Inputs.Pos[2] == 0) P[11] = P[6];
    else P[11] = P[10];
    if (Inputs.PrePost) P[8] = P[11];
    P[13] = P[7];
    if (Inputs.SoloInsertHeader) {
        P[5] = 15;
        P[6] = 15;
    }

    for (int k = 0; k < 16; ++k) path.Word |= static_cast<uint64_t>(P[k] & 0x0F) << (4 * k);
    return path;
}

void SetChannelPath(tChannel& Channel, int32_t FromModuleType) {
    // The path word only goes to the engine, which an off-line load does not have.
    if (ControllerSettings().OffLineLoad) return;
    const uint8_t type = TypeOfChannel(Channel);
    if (!HasPath(type)) return;

    // 1. The insert slots, the branded processing and the EQ/dynamics order.
    tChannelPathInputs in;
    tEngineHeader header;
    bool haveInsert = false;
    bool noEngine = true;
    int32_t signals = 0;
    tModule* eq = nullptr;
    for (tModule* m : Channel) {
        const uint8_t band = m->ID.Band;
        if (m->ID.Module == mtInsert && band < 3) {
            in.In[band] = SwitchedOn(m->FindController(band, 2));
            if (const tController* pos = m->FindController(band, 225)) in.Pos[band] = RoundValue(pos->OutputValue);
            if (band == 0) {
                header = m->GetEngineHeader(m->ID, 0);
                noEngine = EngineHeaderEmpty(header);
                signals = m->nSignals;
                haveInsert = true;
            }
        } else if (m->ID.Module == mtEQ && !eq) {
            eq = m;
        }
    }
    if (eq) in.DynFirst = eq->DynEQOrder();
    bool brandedSkipped = false;
    if (type == ctSolo && !ConsoleMapGlobals().BroadcastFlag) {
        brandedSkipped = FromModuleType == mtInsert || header.Band == 0x3000;
        if (FromModuleType == mtEQ || (FromModuleType >= 26 && FromModuleType <= 30)) {
            in.In[0] = false;
            SetEngineHeaderSelector(header, 3);
            header.Channel = static_cast<uint16_t>(header.Channel + ChannelWidthSettings().SoloInsertOffset);
        }
    }
    if (!brandedSkipped) {
        for (tModule* m : Channel) {
            const uint8_t t = m->ID.Module;
            if (t < mtTamblorPreAmp || t > 30) continue;
            in.In[2] = in.In[2] || m->ProcessingActive();
            if (t == mtTamblorPreAmp)
                if (const tController* pos = m->FindController(0, 225)) in.Pos[2] = RoundValue(pos->OutputValue);
        }
    }

    // 2. A hard-muted channel bypasses everything.
    uint64_t word;
    const bool bypassable = (type >= 1 && type <= 7) || type == ctMatrixOutputs;
    if (bypassable && Channel.FaderModule && SwitchedOn(Channel.FaderModule->FindController(0, 2))) {
        word = BypassedPathWord;
    } else {
        in.PrePost = Channel.OutputModule && SwitchedOn(Channel.OutputModule->FindController(0, 62));
        in.SoloInsertHeader = type == ctSolo && header.Band == 0x3000;
        word = BuildChannelPath(in).Word;
    }

    // 10. Sent once per signal of the first insert. An empty header means the channel has
    // no engine channel: there is nowhere to send the path to.
    if (!haveInsert || noEngine) return;
    header.Parameter = 10;
    SetEngineHeaderAddress(header, 0);
    std::array<uint8_t, 8> data{};
    for (int k = 0; k < 8; ++k) data[k] = static_cast<uint8_t>(word >> (8 * k));
    for (int32_t s = 0; s < signals; ++s) {
        SendEngineMessage8(header, data);
        header.Channel = static_cast<uint16_t>(header.Channel + 1);
    }
}

// ==== Post-fade modes ====

void ResendPostFadeModes(tChannel& Channel) {
    // The solo coefficients and the aux sends' points only go to the engine: an off-line load,
    // which has none, skips them. The group send and the outputs may change stored routes.
    const bool offLine = ControllerSettings().OffLineLoad;
    if (!offLine) SendEngineMessage25(0);
    if (tModule* fader = Channel.FaderModule; fader && !offLine) {
        for (int32_t n = 0; n < 2; ++n) {
            tModule* solo = ModuleRefs().SoloModules[static_cast<size_t>(n)];
            if (solo && SwitchedOn(solo->FindController(0, 4)))
                fader->SetSoloCoefficients(n, false);
        }
    }
    // The run of aux sends from the first one on.
    int32_t i = 0;
    while (i < Channel.Count() && Channel.Items(i)->ID.Module != mtAuxSend) ++i;
    const bool haveAuxSends = i < Channel.Count();
    for (; i < Channel.Count() && Channel.Items(i)->ID.Module == mtAuxSend; ++i) {
        tModule* send = Channel.Items(i);
        const tController* prePost = send->FindController(send->ID.Band, 4);
        if (!prePost) prePost = ParameterOf(*send, 4);
        if (prePost && prePost->OutputValue == 0 && !offLine) send->ProcessPrePost();
    }
    // The first group send after them, else the first one of the channel.
    tModule* groupSend = nullptr;
    for (int32_t k = haveAuxSends ? i : 0; k < Channel.Count() && !groupSend; ++k)
        if (Channel.Items(k)->ID.Module == mtGroupSend) groupSend = Channel.Items(k);
    if (!groupSend) groupSend = Channel.FindFirstModule(mtGroupSend);
    if (groupSend) groupSend->ResendControllers();
    if (Channel.OutputModule) Channel.OutputModule->ResendPostFadeOutputs();
    if (!offLine) SendEngineMessage25(1);
}

[[maybe_unused]] const bool ChannelWidthResetRegistered = RegisterUnitReset("ChannelWidth", &ResetChannelWidthServices);

} // namespace zx
