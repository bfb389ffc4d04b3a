// The gate: gate, ducker or compressor with a key input, key filters and key listen.
#include <algorithm>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "modules/DynamicsModules.h"
#include "modules/DynamicsModules_p.h"
#include "modules/InputModules.h"
#include "modules/ResponseSeeds.h"

namespace zx {

using namespace dynamics;

namespace {

constexpr uint8_t ctlOn = 2;
constexpr uint8_t ctlKeyFilter = 5;
constexpr uint8_t ctlMakeUp = 9;
constexpr uint8_t ctlRange = 10;
constexpr uint8_t ctlGateMode = 11;
constexpr uint8_t ctlGRMeter = 12;
constexpr uint8_t ctlGateMeter = 13;
constexpr uint8_t ctlThreshold = 14;
constexpr uint8_t ctlRatio = 16;
constexpr uint8_t ctlAttack = 17;
constexpr uint8_t ctlRelease = 18;
constexpr uint8_t ctlHold = 19;
constexpr uint8_t ctlLink = 20;
constexpr uint8_t ctlKeyRoute = 22;
constexpr uint8_t ctlKeyListen = 23;
constexpr uint8_t ctlBandState = 24;
constexpr uint8_t ctlKeyOn = 55;
constexpr uint8_t ctlAutoGain = 59;
constexpr uint8_t ctlCentre = 126;
constexpr uint8_t ctlWidth = 127;
constexpr uint8_t ctlResultSignal = 206;
// The EQ's key output that feeds another channel's gate.
constexpr uint8_t KeySourceEngineModule = 10;
constexpr uint16_t KeySourceAddress = 3;
constexpr uint8_t KeySourceParameter = 203;
// The band of the gate's own controllers and the address of its band states.
constexpr uint8_t GateBand = 3;
// A mode value the switch may show that runs as a gate.
constexpr int32_t GateModeToggle = 3;

bool SocketType(uint8_t t) { return t >= ctInternalSocketInputs && t <= 76; }
// Route channel types whose key comes from the source channel's EQ.
bool EQKeyType(uint8_t t) { return (t >= 1 && t <= 6) || t == ctTalkbackInput || t == ctMatrixOutputs; }

// Climbs the Parent links to the root of the tree. When that root is not a console, the global
// Console() stands in, so routes can still be looked up.
tConsole* ConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// The first module of a socket channel, which keeps the socket's users.
tModule* SocketOf(const tConsole* Console, int32_t Route) {
    if (!Console || Route == 0 || !SocketType(RouteType(Route))) return nullptr;
    tChannel* source = Console->FindChannelID(RouteChannelID(Route));
    // A socket channel without modules gives null, which ConnectKey takes as nothing to book and
    // not as a refusal.
    return (source && source->Count() > 0) ? source->Items(0) : nullptr;
}

// The meter gets its address for the gate's mode and joins the engine meter list.
void MeterOn(tController* Meter) {
    if (!Meter) return;
    // The address is worked out before the test, because an empty AudioID keeps the meter from
    // being added.
    Meter->SetMeterID();
    if (!EngineHeaderEmpty(Meter->AudioID)) DMAListAddMeter(*Meter);
}
void MeterOff(tController* Meter) {
    if (Meter) DMAListRemoveMeter(*Meter);
}

} // namespace

tGateModule::tGateModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // The pointers have to be bound first, since MeterOn takes GateMeter. ProcessGateMode later
    // exchanges this meter for GRMeter when the mode asks for it.
    BindControllers();
    MeterOn(GateMeter);
}

// The service clock must not step a gate that is gone.
tGateModule::~tGateModule() { ForgetModuleReferences(*this); }

// Sorts the controllers into pointers by parameter number. One that the module does not have
// leaves its pointer unassigned, which is why the other methods test a pointer before using it.
void tGateModule::BindControllers() {
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case ctlOn: OnControl = c; break;
            case ctlKeyFilter:
                // Both key filters carry parameter 5, so the band tells them apart: band 3 is the
                // low end of the pair and band 2 the high end.
                if (c->ID.Band == GateBand) HPFreqControl = c;
                else if (c->ID.Band == 2) LPFreqControl = c;
                break;
            case ctlCentre: CentreFreqControl = c; break;
            case ctlWidth: FreqWidthControl = c; break;
            case ctlKeyRoute: KeyRouteControl = c; break;
            case ctlKeyOn: KeyOnControl = c; break;
            case ctlThreshold: ThresholdControl = c; break;
            case ctlAttack: AttackControl = c; break;
            case ctlRelease: ReleaseControl = c; break;
            case ctlRatio: RatioControl = c; break;
            case ctlHold: HoldControl = c; break;
            case ctlRange: RangeControl = c; break;
            case ctlMakeUp: GainMakeupControl = c; break;
            case ctlAutoGain: AutoGainControl = c; break;
            case ctlKeyListen: KeyListenControl = c; break;
            case ctlGateMode: GateModeControl = c; break;
            case ctlGateMeter: GateMeter = c; break;
            case ctlGRMeter: GRMeter = c; break;
            default: break;
        }
    }
}

int32_t tGateModule::Mode() const { return GateModeControl ? RoundValue(GateModeControl->OutputValue) : 0; }

// ---- Engine addresses ----

tEngineHeader tGateModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    // An empty header goes back untouched, because the loops over the signals use it as their stop
    // mark.
    if (EngineHeaderEmpty(h)) return h;
    switch (ControlID.Parameter) {
        case ctlOn: h.Parameter = ctlBandState; break;
        // Controller numbers are not engine numbers here: the route, controller 22, is addressed
        // as parameter 0, while the key switch, controller 55, takes parameter 22, both at address
        // 1.
        case ctlKeyRoute:
            h.Parameter = 0;
            SetEngineHeaderAddress(h, 1);
            break;
        case ctlKeyOn:
            h.Parameter = ctlKeyRoute;
            SetEngineHeaderAddress(h, 1);
            break;
        default: break;
    }
    return h;
}

tEngineHeader tGateModule::ResultSignalID() const {
    tEngineHeader h = GetEngineHeader(ID, 0);
    if (!EngineHeaderEmpty(h)) h.Parameter = ctlResultSignal;
    SetEngineHeaderAddress(h, 0);
    return h;
}

bool tGateModule::ProcessingActive() const { return On(OnControl); }

void tGateModule::BypassNodalProcessor(bool IsBypassed) {
    // The bypass is kept apart from the switch and merged with it when the state is sent, so
    // lifting the bypass brings back whatever the switch says.
    NodalBypass = IsBypassed;
    if (OnControl) ProcessOutput(*OnControl);
}

// ---- Controller changes ----

void tGateModule::ProcessOutput(tController& Controller) {
    const uint8_t p = Controller.ID.Parameter;
    // Calls Send with the address of one signal after another and stops at the first empty one, so
    // signals behind it get nothing.
    auto eachSignal = [&](auto&& Send) {
        for (int32_t s = 0; s < nSignals; ++s) {
            const tEngineHeader h = GetEngineHeader(Controller.ID, s);
            if (EngineHeaderEmpty(h)) break;
            Send(h);
        }
    };
    switch (p) {
        case ctlOn: {
            // Listening ends before the new state goes out, since ProcessKeyListen writes band
            // states from OnControl alone and knows nothing of NodalBypass.
            if (On(KeyListenControl)) SetFollowing(*KeyListenControl, 0, Controller, 0);
            // The engine word is the reverse of the switch: a gate that is on sends 0; one that is
            // off or under nodal bypass sends 1.
            const uint32_t bypassed = (Controller.OutputValue == 0 || NodalBypass) ? 1 : 0;
            // While Held() is true the message is dropped, not queued. ModeChangedTimer makes up
            // for it by processing the held controllers again when the wait ends.
            if (!Held()) eachSignal([&](const tEngineHeader& h) { SendEngineMessage(h, bypassed); });
            if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
            break;
        }
        case ctlKeyFilter:
            SetCentreAndWidth(CentreFreqControl, FreqWidthControl, HPFreqControl, LPFreqControl);
            eachSignal([&](const tEngineHeader& h) { SendAsModuleBase(Controller, h); });
            break;
        case ctlMakeUp:
            if (Held()) break;
            eachSignal([&](const tEngineHeader& h) {
                SendEngineMessageIfSetFloat(h, DBToLinear(Controller.EngineRangeCheck()));
            });
            break;
        case ctlRange:
            if (Held()) break;
            // The range is stored as a positive number of decibels and sent as a loss: 20 becomes
            // -20 dB, a factor of 0.1. A negative value counts as 0, a factor of 1.
            eachSignal([&](const tEngineHeader& h) {
                SendEngineMessageIfSetFloat(h, DBToLinear(-std::max(Controller.OutputValue, 0.0f)));
            });
            break;
        case ctlGateMode: ProcessGateMode(); break;
        case ctlThreshold:
            // The threshold goes out even while other parameters are held, and ModeChangedTimer
            // does not repeat it. A Held() test added here would lose the value unless the timer's
            // list grew as well.
            eachSignal([&](const tEngineHeader& h) {
                SendEngineMessageIfSetFloat(h, DBToLinear(Controller.EngineRangeCheck()));
            });
            AutomaticMakeUp(Controller);
            break;
        case ctlAttack:
        case ctlRelease: {
            if (Held()) break;
            // The ducker runs its times twice as fast.
            const float v = Controller.EngineRangeCheck() / (Mode() == GateModeDucker ? 2.0f : 1.0f);
            // The ducker's default release of 0.4 therefore reaches the engine as 0.2, while the
            // controller still shows 0.4.
            eachSignal([&](const tEngineHeader& h) { SendEngineMessageIfSetFloat(h, v); });
            break;
        }
        case ctlHold:
            if (Held()) break;
            eachSignal([&](const tEngineHeader& h) { SendAsModuleBase(Controller, h); });
            break;
        case ctlKeyRoute: ProcessKeyRoute(Controller); break;
        case ctlKeyListen: ProcessKeyListen(Controller); break;
        // The key word depends on the switch and the route together, so the whole route is sent
        // again; SendKeyRoute reads the switch itself.
        case ctlKeyOn: SendKeyRoute(ControllerRoute(KeyRouteControl)); break;
        // Nothing is sent: the switch is only consulted by AutomaticMakeUp at the next threshold
        // change.
        case ctlAutoGain: break;
        case ctlCentre: {
            // Both filters move by the same number of table positions, so the width is kept until
            // one of them reaches an end of its table.
            const int32_t d = CentreSteps(Controller);
            MoveBySteps(HPFreqControl, d, Controller);
            MoveBySteps(LPFreqControl, d, Controller);
            break;
        }
        case ctlWidth: {
            // Each filter takes half the change in opposite directions: a width change of 10 gives
            // 5 steps, moving the low filter down 5 and the high one up 5.
            const int32_t d = WidthSteps(Controller);
            MoveBySteps(HPFreqControl, -d, Controller);
            MoveBySteps(LPFreqControl, d, Controller);
            break;
        }
        default: eachSignal([&](const tEngineHeader& h) { SendAsModuleBase(Controller, h); });
    }
}

void tGateModule::AutomaticMakeUp(const tController& Threshold) {
    // The gain is adjusted relative to its present value, so a resend or a recall must not get
    // here: the stored gain already contains the adjustment and would receive it twice.
    if (Resending || !GainMakeupControl || !On(AutoGainControl) || (Threshold.Changes & (chAutoGain | chRecall))) return;
    const float ratio = RatioControl ? RatioControl->OutputValue : 1.0f;
    if (ratio <= 0) return;
    GainMakeupControl->Changes |= chAutoGain;
    // At ratio 3, lowering the threshold from -10 to -16 adds 6 * 2 / 3 = 4 dB. A ratio of 1 adds
    // nothing, and a ratio of 0 or less has been turned away before the division.
    GainMakeupControl->SetFromSurfaceNow(
        false, (Threshold.PrevOutputValue - Threshold.OutputValue) * (ratio - 1) / ratio + GainMakeupControl->NextValue);
}

void tGateModule::ProcessKeyListen(tController& Controller) {
    const bool listening = Controller.OutputValue != 0;
    // As with the on switch, 1 means bypassed. Listening forces it; afterwards the gate's own
    // switch decides.
    const uint32_t k = (listening || !On(OnControl)) ? 1 : 0;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, listening ? 1u : 0u);
        h.Parameter = ctlBandState;
        // Listening sets the states at addresses 0 to 3. Its end restores only address 3, the
        // gate's own, and leaves the others to the compressor below.
        for (uint16_t a = listening ? 0 : GateBand; a <= GateBand; ++a) {
            SetEngineHeaderAddress(h, a);
            SendEngineMessage(h, k);
        }
    }
    if (listening) return;
    // The compressor of the channel takes its own state back.
    if (tChannel* ch = Channel())
        if (tModule* compressor = ch->FindModule(mtDynamics, 0))
            if (tController* in = compressor->FindController(0, ctlOn)) compressor->ProcessOutput(*in);
}

// ---- Keys ----

void tGateModule::ProcessKeyRoute(tController& Controller) {
    // The old route is released first. With the same route before and after, the reverse order
    // would give up the socket just taken. The route word travels as the bit pattern of the float,
    // hence SingleBits and no rounding.
    DisconnectKey(SingleBits(Controller.PrevOutputValue));
    // A refused route falls back to no key. Choosing no key also returns false, and then the 0 is
    // merely written again.
    if (!ConnectKey(SingleBits(Controller.OutputValue))) Controller.SetOutputValue(true, false, 0.0f);
}

bool tGateModule::ConnectKey(int32_t aRoute) {
    const tConsole* console = ConsoleOf(*this);
    const tChannel* source = (console && aRoute != 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    const bool recall = KeyRouteControl && FromRecall(*KeyRouteControl);
    // An existing source channel is enough for an ordinary route; a socket must also accept this
    // gate as a user.
    bool connected = source != nullptr;
    if (connected)
        if (tModule* socket = SocketOf(console, aRoute)) connected = socket->SetSocketUse(*this, true, recall);
    // The route is cleared before it is stored or sent, so the channel record, the key switch and
    // the engine agree that there is no key.
    if (!connected) aRoute = 0;
    if (tChannel* own = Channel()) own->DataRec.KeyRoute = aRoute;
    // A new route turns the key on and a cleared one turns it off, but a recall leaves the switch
    // alone. This precedes SendKeyRoute, which reads the switch.
    if (!recall && KeyOnControl) KeyOnControl->SetOutputValue(true, false, aRoute > 0 ? 1.0f : 0.0f);
    SendKeyRoute(aRoute);
    return connected;
}

void tGateModule::DisconnectKey(int32_t aRoute) {
    if (tModule* socket = SocketOf(ConsoleOf(*this), aRoute)) socket->SetSocketUse(*this, false, false);
    // The record is cleared only if it still names this route, so a different route stored
    // meanwhile survives.
    if (tChannel* own = Channel())
        if (own->DataRec.KeyRoute == aRoute) own->DataRec.KeyRoute = 0;
}

void tGateModule::SendKeyRoute(int32_t aRoute) {
    const tChannel* source = DynamicsRouteChannel(ConsoleOf(*this), aRoute);
    // A route whose source cannot be found is treated as no route, which also keeps the key word
    // below from claiming a key.
    if (!source) aRoute = 0;
    tEngineHeader from;
    // A source of these types without an EQ leaves the address as constructed; there is no
    // fallback to the channel's result signal.
    if (source && EQKeyType(RouteType(aRoute))) {
        if (const tModule* eq = source->FindModule(mtEQ, 0)) {
            from = eq->ResultSignalID();
            if (!EngineHeaderEmpty(from)) {
                from.Module = KeySourceEngineModule;
                SetEngineHeaderAddress(from, KeySourceAddress);
                from.Parameter = KeySourceParameter;
            }
        }
    } else if (source) {
        from = zx::ResultSignalID(*source);
    }
    const bool keyed = aRoute != 0 && KeyOnControl && KeyOnControl->NextValue != 0;
    // The word is 1 for a working external key, 0 for a compressor without one and 2 for the other
    // modes without one. ProcessGateMode repeats this rule, so change both together.
    const uint32_t key = keyed ? 1 : (Mode() == GateModeCompressor ? 0 : 2);
    tControlID keyRoute = KeyRouteControl ? KeyRouteControl->ID : ID;
    keyRoute.Parameter = ctlKeyRoute;
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader own = GetEngineHeader(ID, s);
        if (EngineHeaderEmpty(own)) break;
        // Setting the parameter on the finished header sidesteps the renumbering in
        // GetEngineHeader: the key word goes to parameter 22, the source address to parameter 0.
        own.Parameter = ctlKeyRoute;
        SendEngineMessage(own, key);
        SendEngineMessage8(GetEngineHeader(keyRoute, s), from.IDbytes());
        // Without a route the channel number in the source address counts up by one for each
        // signal, so no two neighbouring signals are given the same address.
        if (aRoute == 0) from.Channel = static_cast<uint16_t>(from.Channel + 1);
    }
}

// ---- Modes ----

void tGateModule::ProcessGateMode() {
    if (!GateModeControl) return;
    tController& trigger = *GateModeControl;
    // The value is replaced before Mode() reads it, so everything below sees 0 and not 3.
    if (RoundValue(trigger.OutputValue) == GateModeToggle) trigger.SetOutputValue(true, false, 0.0f);
    const int32_t mode = Mode();

    if (mode > GateModeDucker) {
        if (GRMeter) {
            GRMeter->SetMeterID();
            GRMeter->SetOutputValue(true, false, 255.0f);
            if (!EngineHeaderEmpty(GRMeter->AudioID)) DMAListAddMeter(*GRMeter);
        }
        MeterOff(GateMeter);
    } else {
        MeterOn(GateMeter);
        MeterOff(GRMeter);
    }

    ClearListens();

    // The engine numbers its modes differently: gate is 1, ducker is 2 and anything else is 0.
    const uint32_t engineMode = mode == GateModeGate ? 1 : (mode == GateModeDucker ? 2 : 0);
    const bool keyed = ControllerRoute(KeyRouteControl) != 0 && KeyOnControl && KeyOnControl->NextValue != 0;
    const uint32_t key = keyed ? 1 : (mode == GateModeCompressor ? 0 : 2);
    for (int32_t s = 0; s < nSignals; ++s) {
        tEngineHeader h = GetEngineHeader(trigger.ID, s);
        if (EngineHeaderEmpty(h)) break;
        h.Parameter = ctlKeyRoute;
        SendEngineMessage(h, key);
        h.Parameter = ctlGateMode;
        SendEngineMessage(h, engineMode);
    }

    // Engine mode 0 alone starts the wait; a switch to gate or ducker does not.
    if (engineMode == 0) {
        // The engine needs a moment in its new mode before it takes the held parameters.
        auto& list = ModuleMachinery().GateModesChanged;
        // A second change during the wait does not list the gate twice; it just starts the count
        // again from the full number of ticks.
        if (list.IndexOf(this) < 0) list.Add(this);
        ModeChangedTimerCount = GateModeChangeTicks;
        StartModuleServiceClock();
    }

    // The compressor borrows its own attack and release curves. The other modes return to the
    // curve of the controller's definition, or to none if it has no definition.
    if (mode == GateModeCompressor) {
        UseResponseSeed(AttackControl, ResponseSeedOf(rsAttack));
        UseResponseSeed(ReleaseControl, ResponseSeedOf(rsRelease));
        SetIfChanged(AutoGainControl, 0, trigger);
    } else {
        UseResponseSeed(AttackControl, AttackControl && AttackControl->Lib ? AttackControl->Lib->ResponseSeed : nullptr);
        UseResponseSeed(ReleaseControl, ReleaseControl && ReleaseControl->Lib ? ReleaseControl->Lib->ResponseSeed : nullptr);
    }

    // Defaults belong to a mode change made by hand. A resend, a module copy or a recall brings
    // its own values, which the defaults would overwrite.
    if (!Resending && !(trigger.Changes & (chModuleCopy | chRecall))) SetDefaults(trigger);
    CheckDynamicsLink();
}

void tGateModule::SetDefaults(const tController& Trigger) {
    auto byDefinition = [&](tController* c) {
        if (c && c->Lib) SetIfChanged(c, c->Lib->DefaultValue, Trigger);
    };
    switch (Mode()) {
        case GateModeGate:
            byDefinition(AttackControl);
            byDefinition(ReleaseControl);
            byDefinition(HoldControl);
            byDefinition(RangeControl);
            break;
        case GateModeDucker:
            SetIfChanged(AttackControl, 0.005f, Trigger);
            SetIfChanged(ReleaseControl, 0.4f, Trigger);
            SetIfChanged(HoldControl, 0.08f, Trigger);
            SetIfChanged(RangeControl, 15, Trigger);
            break;
        case GateModeCompressor:
            SetIfChanged(AttackControl, 0.01f, Trigger);
            SetIfChanged(ReleaseControl, 0.5f, Trigger);
            SetIfChanged(RatioControl, 3, Trigger);
            SetIfChanged(GainMakeupControl, 0, Trigger);
            SetIfChanged(AutoGainControl, 0, Trigger);
            break;
        default: break;
    }
    // For the compressor, automatic gain is already at 0 here, so resetting the threshold does not
    // disturb the make-up gain set above.
    byDefinition(ThresholdControl);
}

void tGateModule::CheckDynamicsLink() {
    tChannel* ch = Channel();
    tController* link = ch ? ch->FindController(mtDynamics, 0, ctlLink) : nullptr;
    const int32_t route = ControllerRoute(link);
    if (route == 0 || !GateModeControl) return;
    const tChannel* linked = DynamicsRouteChannel(ConsoleOf(*this), route);
    const tController* other = linked ? linked->FindController(mtDynamics, GateBand, ctlGateMode) : nullptr;
    // The link survives only while both gates are heading for the same mode, which is why next
    // values are compared. A linked channel that is missing or has no mode switch breaks it too.
    if (!other || other->NextValue != GateModeControl->NextValue) link->SetFromSurface(false, 0.0f);
}

void tGateModule::ModeChangedTimer() {
    // The count stops at 0 and never goes below it; a count of 3 would act on the third call.
    if (ModeChangedTimerCount > 0) --ModeChangedTimerCount;
    if (ModeChangedTimerCount != 0) return;
    auto& list = ModuleMachinery().GateModesChanged;
    // The gate leaves the list, with its count at 0, before the controllers are processed, because
    // ProcessOutput drops most of them while the gate is held.
    while (list.Extract(this)) {
    }
    const bool compressor = Mode() == GateModeCompressor;
    // The mode is read now and not when the wait began, so a later change picks the right pair.
    // The on switch comes last, after the values it puts to work.
    for (tController* c : {ReleaseControl, AttackControl, compressor ? RatioControl : HoldControl,
                           compressor ? GainMakeupControl : RangeControl, OnControl})
        if (c) ProcessOutput(*c);
}

void tGateModule::ClearListens() {
    if (KeyListenControl && KeyListenControl->NextValue != 0) KeyListenControl->SetFromSurface(false, 0.0f);
}

// ---- Resend ----

void tGateModule::ResendControllers() {
    tModule::ResendControllers();
    // The route is sent directly because ProcessKeyRoute would release the socket and book it
    // again.
    SendKeyRoute(ControllerRoute(KeyRouteControl));
    // The flag keeps AutomaticMakeUp and SetDefaults from altering values that are merely being
    // repeated.
    Resending = true;
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls) {
        // The route and key switch have been covered above, and processing centre or width would
        // step the filters once more.
        switch (c->ID.Parameter) {
            case ctlGRMeter:
            case ctlGateMeter:
            case ctlKeyRoute:
            case ctlKeyOn:
            case ctlAutoGain:
            case ctlCentre:
            case ctlWidth: continue;
            default: ProcessOutput(*c);
        }
    }
    Resending = false;
}

} // namespace zx
