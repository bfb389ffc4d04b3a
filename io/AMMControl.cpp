/*
 * Works the weight, group and safe controllers of racks whose kind is AMMRackKind. A rack number
 * leads to the group of its input port, from there to a channel, and then to a controller in the
 * channel's first module, which SetFromSurface changes. A missing rack, group, channel or
 * controller ends that path in null, zero or -1, so the callers skip it. The last rack and the set
 * of assigned channels are shared state in AMMGlobals. That set holds channel indices without a
 * rack, so the same indices apply to whichever rack is passed in.
 */
#include "io/AMMControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr int32_t RackCountAMM = 50;
constexpr uint8_t KPXPort1 = 32, KPXPort2 = 33;

tGroup* PortGroup(uint8_t Port) {
    tConsole* c = Console();
    return c ? c->FindGroup(Port) : nullptr;
}

// The assigned channels' controllers with the parameter, in channel order.
template <class F> void ForEachAssigned(int32_t nRack, uint8_t Parameter, F&& Proc) {
    const auto& set = AMMGlobals().WeightAssignments;
    // A rack may have more channels than the set has places; those beyond MaxAMMChannels are never
    // visited.
    for (int32_t i = 0; i < std::min(AMMChannelCount(nRack), MaxAMMChannels); ++i)
        if (set.test(static_cast<size_t>(i)))
            if (tController* c = AMMControl(AMMChannel(nRack, i), Parameter)) Proc(*c);
}

} // namespace

tAMMGlobals& AMMGlobals() {
    static tAMMGlobals g;
    return g;
}

bool IsAMMRack(int32_t nRack) { return nRack >= 0 && nRack < RackCountAMM && Rack(nRack).Kind == AMMRackKind; }

// Rack 0 stands for no particular rack: with LastRack 3 still of the kind the answer is 3,
// otherwise the lowest-numbered match, or -1. Other numbers are only checked.
int32_t ResolveAMMRack(int32_t nRack) {
    if (nRack == 0) {
        if (IsAMMRack(AMMGlobals().LastRack)) return AMMGlobals().LastRack;
        for (int32_t r = 0; r < RackCountAMM; ++r)
            if (IsAMMRack(r)) return r;
        return -1;
    }
    return IsAMMRack(nRack) ? nRack : -1;
}

int32_t AMMKPXPort(int32_t nRack) {
    if (!IsAMMRack(nRack)) return -1;
    const uint8_t port = Rack(nRack).PortCode;
    return port == KPXPort1 ? 0 : port == KPXPort2 ? 1 : -1;
}

int32_t AMMRackOnKPXPort(int32_t Port) {
    for (int32_t r = 0; r < RackCountAMM; ++r)
        if (AMMKPXPort(r) == Port) return r;
    return -1;
}

bool AMMOnline(int32_t nRack) { return IsAMMRack(nRack) && (Rack(nRack).State & rsPresent) != 0; }

int32_t AMMChannelCount(int32_t nRack) {
    tGroup* g = IsAMMRack(nRack) ? PortGroup(InputPortOfRack(nRack)) : nullptr;
    return g ? g->Count() : 0;
}

tChannel* AMMChannel(int32_t nRack, int32_t Index) {
    tGroup* g = IsAMMRack(nRack) ? PortGroup(InputPortOfRack(nRack)) : nullptr;
    return (g && Index >= 0 && Index < g->Count()) ? g->Items(Index) : nullptr;
}

tChannel* AMMMaster(int32_t nRack, int32_t Master) {
    tGroup* g = IsAMMRack(nRack) ? PortGroup(OutputPortOfRack(nRack)) : nullptr;
    return (g && Master >= 0 && Master < 2 && Master < g->Count()) ? g->Items(Master) : nullptr;
}

// Accepts a null channel, so AMMChannel's result can be passed straight in.
tController* AMMControl(tChannel* Channel, uint8_t Parameter) {
    return (Channel && Channel->Count() > 0) ? Channel->Items(0)->FindController(0, Parameter) : nullptr;
}

// dPos counts steps in the response table, not weight units: from position 250, a dPos of 10 stops
// at 255 and takes the weight stored there.
void AMMWeightControl(int32_t nRack, int32_t dPos, int32_t nWS) {
    const bool option = ControllerSettings().OptionAll;
    ForEachAssigned(nRack, ammWeight, [&](tController& c) {
        if (!c.CurrentResponseLUT || !c.SecurityCheck(nWS)) return;
        const int32_t index = std::clamp(c.ResponseLUTIndex(true, c.NextValue) + dPos, 0, 255);
        c.SetFromSurface(option, (*c.CurrentResponseLUT)[static_cast<size_t>(index)]);
    });
}

void AMMGroupCycle(int32_t nRack, int32_t nWS) {
    std::optional<float> next;
    ForEachAssigned(nRack, ammGroup, [&](tController& c) {
        // The first assigned channel decides for all, even if its own security check then fails.
        // With groups 1, 0 and 2, all go to 2; from 2 the cycle returns to 0.
        if (!next) next = static_cast<float>((static_cast<int32_t>(std::lround(c.NextValue)) + 1) % 3);
        if (c.SecurityCheck(nWS)) c.SetFromSurface(false, *next);
    });
}

void AMMSetGroup(int32_t nRack, int32_t Index, int32_t Group, int32_t nWS) {
    if (Group < 0 || Group > 2) return;
    // An assigned channel carries all the other assigned ones with it; an unassigned one changes
    // alone.
    if (Index >= 0 && Index < MaxAMMChannels && AMMGlobals().WeightAssignments.test(static_cast<size_t>(Index))) {
        ForEachAssigned(nRack, ammGroup, [&](tController& c) {
            if (c.SecurityCheck(nWS)) c.SetFromSurface(false, static_cast<float>(Group));
        });
        return;
    }
    if (tController* c = AMMControl(AMMChannel(nRack, Index), ammGroup); c && c->SecurityCheck(nWS))
        c->SetFromSurface(false, static_cast<float>(Group));
}

std::optional<float> ParseAMMWeight(const std::string& Text) {
    const char* s = Text.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    while (end && *end == ' ') ++end;
    // Text without a number, or with anything but spaces after it, is refused: "-3 " passes, "-3
    // dB" does not.
    if (end == s || !end || *end != '\0') return std::nullopt;
    // NaN compares false with both limits, so clamp would let it through.
    if (std::isnan(v)) return AMMMinWeight;
    return std::clamp(v, AMMMinWeight, AMMMaxWeight);
}

void AMMSetAssignedWeights(int32_t nRack, float Weight, int32_t nWS) {
    ForEachAssigned(nRack, ammWeight, [&](tController& c) {
        if (c.SecurityCheck(nWS)) c.SetFromSurface(false, Weight);
    });
}

void AMMSetAllSafes(int32_t nRack, bool Safe) {
    for (int32_t i = 0; i < AMMChannelCount(nRack); ++i)
        if (tController* c = AMMControl(AMMChannel(nRack, i), ammSafe)) c->SetFromSurface(false, Safe ? 1.0f : 0.0f);
}

bool AMMAllSafe(int32_t nRack) {
    const int32_t n = AMMChannelCount(nRack);
    for (int32_t i = 0; i < n; ++i) {
        const tController* c = AMMControl(AMMChannel(nRack, i), ammSafe);
        if (!c || c->NextValue == 0) return false;
    }
    // A rack without channels does not count as all safe.
    return n > 0;
}

void AMMResetWeights(int32_t nRack, int32_t Group) {
    for (int32_t i = 0; i < AMMChannelCount(nRack); ++i) {
        tChannel* ch = AMMChannel(nRack, i);
        const tController* g = AMMControl(ch, ammGroup);
        // Goes by group membership alone, whether or not the channel is assigned.
        if (tController* w = AMMControl(ch, ammWeight); w && g && std::lround(g->OutputValue) == Group)
            w->SetFromSurface(false, 0);
    }
}

namespace {
// Initialising this constant registers the reset, which drops the last rack and the assignments
// together.
[[maybe_unused]] const bool AMMControlResetRegistered = RegisterUnitReset("AMMControl", [] { AMMGlobals() = tAMMGlobals(); });
} // namespace

} // namespace zx
