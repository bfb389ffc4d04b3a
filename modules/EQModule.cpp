/*
 * Turns the controllers of a channel's equaliser into engine messages, keeps dependent controllers
 * in step and corrects curve choices that a band or console model does not allow. The controllers
 * are sorted into tables by band once, and ProcessOutput then dispatches on the parameter number.
 * Sending walks the signals through GetEngineHeader until an address comes back empty. Handlers
 * for paired bands set each other's controllers, and the tests for an unchanged value are what
 * ends that exchange. The order switch also reaches beyond the equaliser, to the insert and
 * dynamics modules of the channel.
 */
#include "modules/EQModule.h"

#include <algorithm>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"

namespace zx {

namespace {

constexpr uint8_t ctlIn = 2;
constexpr uint8_t ctlOn = 3;
constexpr uint8_t ctlCurve = 4;
constexpr uint8_t ctlFrequency = 5;
constexpr uint8_t ctlQ = 6;
constexpr uint8_t ctlGain = 7;
constexpr uint8_t ctlOverUnder = 11;
constexpr uint8_t ctlMeter = 12;
constexpr uint8_t ctlAttack = 17;
constexpr uint8_t ctlRelease = 18;
constexpr uint8_t ctlPreInserts = 123;
constexpr uint8_t ctlSymmetricQ = 124;
constexpr uint8_t ctlDynamicOn = 125;
constexpr uint8_t ctlOrder = 129;
constexpr uint8_t ctlSafe = 244;
// The gate's key route and key switch.
constexpr uint8_t ctlKeyRoute = 22;
constexpr uint8_t ctlKeyOn = 55;

// Changes bits read here.
constexpr uint16_t chgModuleCopy = 0x0040;

// The snapshot-safe member the EQ sets on its channel.
constexpr size_t EQSafeMember = 4;

// Curves whose band keeps a fixed Q and no gain, and the curves that hold Q down.
constexpr float FixedQ = 0.7071f;
constexpr float MaxShelfQ = 0.85f;
constexpr float MaxGainDB = 18.0f;

bool FromRecall(const tController& c) { return (c.Changes & chgFromSnapshot) != 0; }
bool IsOn(const tController* c) { return c && c->OutputValue != 0; }
int32_t CurveOf(const tController* c) { return c ? RoundValue(c->OutputValue) : 0; }

// Channel types whose EQ has eight bands, bands 5 to 8 in the engine's second EQ.
bool EightBandType(uint8_t t) {
    return t == ctAuxOutputs || t == ctGroupOutputs || t == ctBusses || t == ctSolo || t == ctMatrixOutputs;
}

// Models whose middle bands take the shelving and notch choices of the outer bands.
bool FullMiddleBands(uint8_t t) { return t <= 14 || t == 19 || t == 20 || t == 21 || (t >= 23 && t <= 27); }
// Models on which bands 5 to 8 pair up.
bool PairedUpperBands(uint8_t t) { return t == 14 || t == 17 || t == 19 || t == 20 || t == 21 || (t >= 23 && t <= 27); }

tController* FirstWithParameter(const tModule& Module, uint8_t Parameter) {
    for (tController* c : Module)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

} // namespace

tEQModule::tEQModule(tChannel* Channel, const tControlID& aID) : tModule(Channel, aID) { BindControllers(); }

void tEQModule::BindControllers() {
    for (tController* c : *this) {
        const uint8_t band = c->ID.Band;
        const uint8_t p = c->ID.Parameter;
        // The main switch is taken whatever its band, and the continue keeps it out of the band
        // tables.
        if (p == ctlIn) {
            OnControl = c;
            continue;
        }
        if (band < MaxBands) {
            auto& b = BandControls[band];
            switch (p) {
                case ctlOn: b[bcOn] = c; break;
                case ctlCurve: b[bcCurve] = c; break;
                case ctlFrequency: b[bcFrequency] = c; break;
                case ctlQ: b[bcQ] = c; break;
                case ctlGain: b[bcGain] = c; break;
                case ctlSymmetricQ: b[bcSymmetricQ] = c; break;
                default: break;
            }
        }
        // Dynamic controllers have tables of their own because only the first DynamicBands bands
        // can have them.
        if (band < DynamicBands) {
            switch (p) {
                case ctlOverUnder: DynModeControls[band] = c; break;
                case ctlAttack: AttackControls[band] = c; break;
                case ctlRelease: ReleaseControls[band] = c; break;
                case ctlMeter: DynamicMeters[band] = c; break;
                default: break;
            }
        }
    }
}

// A band outside the table gives null instead of reading past it, so callers may pass a raw band
// number or n ^ 1 and just test the result.
tController* tEQModule::BandControl(int32_t Band, tBandControl Kind) const {
    return (Band >= 0 && Band < MaxBands) ? BandControls[size_t(Band)][Kind] : nullptr;
}

// ==== Engine output ====

tEngineHeader tEQModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    const uint8_t band = ControlID.Band;
    // The symmetric Q choice has no engine parameter of its own; it is part of the curve word, so
    // it shares the curve's address.
    if (h.Parameter == ctlSymmetricQ) h.Parameter = ctlCurve;
    // The over/under mode swaps the engine's attack and release.
    if ((h.Parameter == ctlAttack || h.Parameter == ctlRelease) && band < DynamicBands && IsOn(DynModeControls[band]))
        h.Parameter = h.Parameter == ctlAttack ? ctlRelease : ctlAttack;
    // Bands are counted from 0: on these channel types band 6 is addressed as band 2 of engine
    // module 1, while bands 0 to 3 keep their address.
    if (band >= 4 && band < MaxBands && EightBandType(ControlID.ChannelType)) {
        h.Band = static_cast<uint16_t>(h.Band - 4);
        h.Module = 1;
    }
    return h;
}

void tEQModule::SendFloat(const tController& Controller, float Value) {
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessageIfSetFloat(h, Value);
    }
}

void tEQModule::ResendControllers() {
    tModule::ResendControllers();
    // Running the handlers again rebuilds words that combine several controllers, such as the
    // curve word, which a plain resend of single values would not.
    for (tController* c : *this) ProcessOutput(*c);
}

bool tEQModule::ProcessingActive() const { return IsOn(OnControl); }

// A band beyond the dynamic ones answers false, so the on switch of such a band is treated as
// static.
bool tEQModule::DynamicEQ(uint8_t Band) const { return Band < DynamicBands && FDynamicEQ[Band]; }

bool tEQModule::DynEQOrder() const { return FDynEQOrder; }

bool tEQModule::DynamicEQActive() const {
    return std::any_of(FDynamicEQ.begin(), FDynamicEQ.end(), [](bool b) { return b; });
}

void tEQModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    const int32_t n = c.ID.Band;
    const uint8_t ct = c.ID.ChannelType;
    switch (c.ID.Parameter) {
        case ctlIn: {
            // The engine expects the reverse of the switch: 1 when the equaliser is off or under
            // nodal bypass, 0 when it works.
            const uint32_t bypassed = (c.OutputValue == 0 || NodalBypass) ? 1 : 0;
            for (int32_t s = 0; s < nSignals; ++s) {
                const tEngineHeader h = GetEngineHeader(c.ID, s);
                if (EngineHeaderEmpty(h)) break;
                SendEngineMessage(h, bypassed);
            }
            if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
            break;
        }
        case ctlOn:
            // Only a dynamic band, a module copy or a recall may switch a band off.
            if (c.OutputValue == 0 && !DynamicEQ(static_cast<uint8_t>(n)) &&
                !(c.Changes & (chgModuleCopy | chgFromSnapshot)))
                c.SetOutputValue(true, false, 1.0f);
            // A refused switch-off has been put back to 1 by now, so the base handles the
            // corrected value.
            tModule::ProcessOutput(c);
            break;
        case ctlCurve: ProcessCurve(c); break;
        case ctlFrequency: ProcessFrequency(c); break;
        case ctlQ: {
            const int32_t curve = CurveOf(BandControl(n, bcCurve));
            // The controller itself is corrected before it is sent: with curve 3, a Q of 2 becomes
            // 0.85.
            if ((curve == 3 || curve == 4) && c.OutputValue > MaxShelfQ) c.SetOutputValue(true, false, MaxShelfQ);
            tModule::ProcessOutput(c);
            break;
        }
        // Only the sent value is limited. A controller at 24 still holds 24, while the engine gets
        // 18.
        case ctlGain: SendFloat(c, std::clamp(c.OutputValue, -MaxGainDB, MaxGainDB)); break;
        case ctlOverUnder: {
            // The mode is placed in the word as a multiple of 16, so mode 1 goes out as 16.
            const uint32_t mode = static_cast<uint32_t>(RoundValue(c.OutputValue) * 16);
            for (int32_t s = 0; s < nSignals; ++s) {
                const tEngineHeader h = GetEngineHeader(c.ID, s);
                if (EngineHeaderEmpty(h)) break;
                SendEngineMessage(h, mode);
            }
            // The mode decides which engine address attack and release get, so both are sent
            // again; otherwise the engine would keep the two times exchanged.
            if (n < DynamicBands) {
                if (AttackControls[size_t(n)]) ProcessOutput(*AttackControls[size_t(n)]);
                if (ReleaseControls[size_t(n)]) ProcessOutput(*ReleaseControls[size_t(n)]);
            }
            break;
        }
        case ctlSymmetricQ:
            // Symmetry counts only for curve 1. For other curves SendCurve would leave it out, so
            // there is nothing new to send.
            if (CurveOf(BandControl(n, bcCurve)) == 1) SendCurve(c);
            break;
        case ctlDynamicOn: ProcessDynamicEQ(c); break;
        case ctlOrder:
            if (ct != ctNodal) SwitchEQDynamicsOrder(c.OutputValue != 0);
            break;
        case ctlSafe:
            if (ct >= ctNodal && ct <= ctNodal + 3) ProcessSafe(c.OutputValue != 0);
            break;
        // Nothing goes to the engine for this switch, and the base handling is skipped as well.
        case ctlPreInserts: break;
        default: tModule::ProcessOutput(c); break;
    }
}

void tEQModule::ProcessFrequency(tController& Frequency) {
    tController& c = Frequency;
    SendFloat(c, c.EngineRangeCheck());
    const int32_t n = c.ID.Band;
    // Only bands 4 to 7 have a partner whose frequency follows.
    if (n <= 3 || n >= MaxBands) return;
    const int32_t curve = CurveOf(BandControl(n, bcCurve));
    if (curve != 0 && curve != 2) return;
    // Flipping the lowest bit finds the partner: 4 pairs with 5 and 6 with 7, in both directions.
    tController* partner = BandControl(n ^ 1, bcFrequency);
    // This test ends the exchange: the partner's own handler comes back here and finds the two
    // frequencies equal.
    if (!partner || partner->NextValue == c.OutputValue) return;
    // The partner changes in the same manner as this band, so a recall is not passed on as a move
    // on the surface.
    if (FromRecall(c)) partner->SetFromSnapshot(false, c.OutputValue);
    else partner->SetFromSurfaceNow((c.Changes & chgOptionAll) != 0, c.OutputValue);
}

// ==== Curves ====

void tEQModule::ProcessCurve(tController& Curve) {
    tController& c = Curve;
    const int32_t n = c.ID.Band;
    const uint8_t model = Session().ConsoleType;
    auto force = [&c](float v) {
        if (c.OutputValue != v) c.SetOutputValue(true, false, v);
    };
    switch (n) {
        // The outer bands choose between curve 1 and one other, 4 for the lowest and 3 for band 3.
        // The middle bands get the same choices on some models and are held at 1 on the rest.
        case 0: CheckCurveChoice(c, 4); break;
        case 3: CheckCurveChoice(c, 3); break;
        case 1:
        case 2:
            if (FullMiddleBands(model)) CheckCurveChoice(c, n == 1 ? 4 : 3);
            else force(1.0f);
            break;
        default:
            // Bands 4 and 5 may take curve 0 and bands 6 and 7 curve 2, each as the alternative to
            // 1.
            if (PairedUpperBands(model)) CheckPairedCurve(c, n < 6 ? 0 : 2);
            else force(1.0f);
            break;
    }

    const bool recall = FromRecall(c);
    // The curve is read after the corrections above, so Q and gain are fitted to the curve that
    // will really be sent.
    const int32_t curve = CurveOf(&c);
    tController* q = BandControl(n, bcQ);
    tController* gain = BandControl(n, bcGain);
    if (curve == 0 || curve == 2 || curve == 9) {
        if (q) SetCoupled(*q, FixedQ, recall);
        if (gain) SetCoupled(*gain, 0.0f, recall);
    } else if ((curve == 3 || curve == 4) && q && q->OutputValue > MaxShelfQ) {
        SetCoupled(*q, MaxShelfQ, recall);
    }
    if (tController* f = BandControl(n, bcFrequency)) f->ProcessInput();
    SendCurve(c);
}

void tEQModule::SetCoupled(tController& Target, float Value, bool Recall) {
    // Next and output value must both match. If one differs, a change is still under way and the
    // value has to be set.
    if (Target.NextValue == Value && Target.OutputValue == Value) return;
    if (Recall) Target.SetOutputValue(true, false, Value);
    else Target.SetFromSurfaceNow(false, Value);
}

void tEQModule::CheckCurveChoice(tController& Curve, int32_t Choice) {
    const int32_t curve = RoundValue(Curve.OutputValue);
    if (curve == 1 || curve == Choice) return;
    // A curve that is not allowed is taken as a wish to change and moves to the other choice. With
    // choice 4, a step from 4 to 3 gives 1, and a step from 1 to 2 gives 4.
    const int32_t corrected = RoundValue(Curve.PrevOutputValue) == Choice ? 1 : Choice;
    Curve.SetOutputValue(true, false, static_cast<float>(corrected));
}

void tEQModule::CheckPairedCurve(tController& Curve, int32_t Choice) {
    CheckCurveChoice(Curve, Choice);
    const int32_t n = Curve.ID.Band;
    tController* partner = BandControl(n ^ 1, bcCurve);
    // Setting the partner runs its own curve handling, which comes back to this band; equal values
    // stop it here.
    if (!partner || partner->NextValue == Curve.OutputValue) return;
    // A recall passes on the curve alone and leaves out the frequency step below.
    if (FromRecall(Curve)) {
        partner->SetFromSnapshot(false, Curve.OutputValue);
        return;
    }
    partner->SetFromSurfaceNow(false, Curve.OutputValue);
    // When the pair is joined by hand, the partner takes this band's frequency too, so the band
    // being changed is the one that wins.
    const tController* own = BandControl(n, bcFrequency);
    tController* partnerFrequency = BandControl(n ^ 1, bcFrequency);
    if (own && partnerFrequency && partnerFrequency->NextValue != own->OutputValue)
        partnerFrequency->SetFromSurfaceNow(false, own->OutputValue);
}

void tEQModule::SendCurve(tController& Controller) {
    const int32_t n = Controller.ID.Band;
    // The curve comes from the band table and not from Controller, which may be the symmetric Q
    // switch; Controller supplies only the band and the address.
    const int32_t curve = CurveOf(BandControl(n, bcCurve));
    int32_t word = curve;
    if (const tController* symmetric = BandControl(n, bcSymmetricQ); symmetric && curve == 1)
        word += 8 * RoundValue(symmetric->OutputValue);
    // The parts add up without overlapping: curve 1 with symmetric Q at 1 in a dynamic band gives
    // 1 + 8 + 256 = 265.
    if (n < DynamicBands && FDynamicEQ[size_t(n)]) word += 256;
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessage(h, static_cast<uint32_t>(word));
    }
}

// ==== Dynamic bands ====

void tEQModule::ProcessDynamicEQ(tController& Controller) {
    const int32_t n = Controller.ID.Band;
    if (n < 0 || n >= DynamicBands) return;
    const bool dynamic = Controller.OutputValue != 0;
    // The flag is stored first because the on switch and the curve word, both handled below, read
    // it.
    FDynamicEQ[size_t(n)] = dynamic;
    tController* on = BandControl(n, bcOn);
    // A band may be off only while it is dynamic, so one that turns static is switched on again.
    if (!dynamic && on && on->OutputValue == 0) on->SetFromSurfaceNow(false, 1.0f);
    // Processing the curve again puts the dynamic bit into its word or takes it out.
    if (tController* curve = BandControl(n, bcCurve)) ProcessOutput(*curve);
    if (tController* meter = DynamicMeters[size_t(n)]) {
        meter->SetMeterID();
        // A band without engine address has nothing to meter.
        if (dynamic && !EngineHeaderEmpty(meter->AudioID)) DMAListAddMeter(*meter);
        else DMAListRemoveMeter(*meter);
    }
}

// ==== Order, safe, nodal bypass ====

void tEQModule::SwitchEQDynamicsOrder(bool DynEQ) {
    FDynEQOrder = DynEQ;
    tChannel* ch = Channel();
    if (!ch) return;
    SetChannelPath(*ch, mtEQ);
    std::vector<tModule*> gates;
    for (tModule* m : *ch) {
        // Inserts take over the equaliser's signal count, while the band 1 dynamics modules are
        // collected for the step after the loop.
        if (m->ID.Module == mtInsert) m->nSignals = nSignals;
        else if (m->ID.Module == mtDynamics && m->ID.Band == 1) gates.push_back(m);
    }
    if (DynEQ) return;
    for (tModule* gate : gates) {
        const tController* route = FirstWithParameter(*gate, ctlKeyRoute);
        const tController* keyOn = FirstWithParameter(*gate, ctlKeyOn);
        const bool routed = route && SingleBits(route->OutputValue) != 0;
        // A gate whose key is routed and switched on keeps its source. The others get route 0 sent
        // again, now that the path of the channel has been set anew.
        if (!routed || !IsOn(keyOn)) gate->SendKeyRoute(0);
    }
}

void tEQModule::ProcessSafe(bool IsSafed) {
    tChannel* ch = Channel();
    if (!ch) return;
    ch->DataRec.SnapshotSafe.set(EQSafeMember, IsSafed);
    SetNameColour(*ch, 0);
}

void tEQModule::BypassNodalProcessor(bool IsBypassed) {
    // The bypass is stored beside the switch and merged with it in ProcessOutput, so the switch
    // keeps its own value.
    NodalBypass = IsBypassed;
    if (OnControl) ProcessOutput(*OnControl);
}

} // namespace zx
