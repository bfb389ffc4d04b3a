// The Tamblor pre-amp, filters and EQ.
#include <algorithm>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/EngineServices.h"
#include "modules/VantleModules.h"
#include "modules/VantleModules_p.h"

namespace zx {

using namespace vantle;

namespace {

constexpr uint8_t ctlPreAmpType = 59;
constexpr uint8_t ctlSaturate = 58;
// The engine's parameters of the pre-amp's in switch and saturation.
constexpr uint8_t PreAmpOnEngineParameter = 28;
// The base class supplies the engine header, and GetEngineHeader puts this number in place of the
// surface number, so 58 on the surface goes out as 68.
constexpr uint8_t SaturateEngineParameter = 68;

constexpr uint8_t ctlCurve = 4;
constexpr uint8_t ctlFrequency = 5;
constexpr uint8_t ctlQ = 6;
constexpr uint8_t ctlGain = 7;
constexpr int32_t EQBands = 4;
// Upper limit of the quality factor while a band runs curve 3 or 4. It is applied both when the
// factor changes and when the curve changes, so the order of the two does not matter.
constexpr float MaxShelfQ = 0.85f;
constexpr float FixedQ = 0.7071f;
constexpr float MaxGainDB = 18.0f;

// The curve a band offers beside curve 1: band 0 curve 4, band 3 curve 3, the middle bands 9.
int32_t OwnCurve(uint8_t Band) {
    switch (Band) {
        case 0: return 4;
        case 3: return 3;
        default: return 9;
    }
}

} // namespace

// ==== Pre-amp ====

tVantlePreAmpModule::tVantlePreAmpModule(tChannel* Parent, const tControlID& aID) : tVantleModule(Parent, aID) {
    PositionControl = FindController(0, ctlPosition);
}

tEngineHeader tVantlePreAmpModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    // The base class decides whether there is an engine channel to address. An empty header goes
    // back untouched, because callers take emptiness as the sign to send nothing.
    tEngineHeader h = tVantleModule::GetEngineHeader(ControlID, nSignal);
    if (EngineHeaderEmpty(h)) return h;
    if (ControlID.Parameter == ctlOn) h.Parameter = PreAmpOnEngineParameter;
    else if (ControlID.Parameter == ctlSaturate) h.Parameter = SaturateEngineParameter;
    return h;
}

void tVantlePreAmpModule::ProcessOutput(tController& Controller) {
    // The base class handles the type first; the resets that follow from it come afterwards.
    tVantleModule::ProcessOutput(Controller);
    if (Controller.ID.Parameter == ctlPreAmpType) ProcessPreAmpMode(Controller);
}

void tVantlePreAmpModule::ProcessPreAmpMode(tController& aController) {
    // A resend repeats the stored type, which is no new choice, so the settings have to survive
    // it.
    if (Resending) return;
    // The loop walks a copy of the list, because each reset can run further controller handling
    // while the loop is still going.
    std::vector<tController*> controls(begin(), end());
    for (tController* c : controls) {
        // Routes and meters are not settings, and without a definition there is no default to go
        // back to.
        if (!c->Lib || c->Lib->DataType == dtRoute || c->Lib->DataType == dtMeter) continue;
        switch (c->ID.Parameter) {
            case ctlOn:
            case ctlPreAmpType:
            case ctlPosition:
            case ctlPreAmpSafe: continue;
            default: ResetBySurfacePath(*c, c->Lib->DefaultValue, aController);
        }
    }
}

void tVantlePreAmpModule::ResendControllers() {
    // Raised around the base resend so that the type passing through ProcessOutput does not reset
    // the settings being resent.
    Resending = true;
    tVantleModule::ResendControllers();
    Resending = false;
    // The insertion is repeated after the controllers have gone out, and only while the channel
    // holds a run.
    if (VantleChannel >= 0) RouteVantleChannel(true);
}

// ==== Filters ====

tEngineHeader tVantleFiltersModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tVantleModule::GetEngineHeader(ControlID, nSignal);
    // The engine numbers the two filters the other way round.
    if (!EngineHeaderEmpty(h)) FlipAddressBit(h);
    return h;
}

bool tVantleFiltersModule::ProcessingActive() const {
    // Reads the next value rather than the output value, so a switch that is about to go in
    // already counts when the run is allocated.
    for (const tController* c : *this)
        if (c->ID.Parameter == ctlFilterIn && c->NextValue != 0) return true;
    return false;
}

void tVantleFiltersModule::ProcessOutput(tController& Controller) {
    // The allocation comes before the base output below: without an engine channel the header is
    // empty, and the switch that asked for the run would reach nothing.
    if (Controller.ID.Parameter == ctlFilterIn) {
        CheckChannelAllocation();
        if (tChannel* ch = Channel()) UpdateProcessingModulesActive(*ch);
    }
    tVantleModule::ProcessOutput(Controller);
}

void tVantleFiltersModule::ClearProcessing() {
    for (tController* c : *this)
        if (c->ID.Parameter == ctlFilterIn) c->SetOutputValue(true, false, 0.0f);
}

// ==== EQ ====

tVantleEQModule::tVantleEQModule(tChannel* Parent, const tControlID& aID) : tVantleModule(Parent, aID) {
    for (tController* c : *this) {
        const uint8_t b = c->ID.Band;
        // Guards the table, which has four rows; a controller of a higher band is still handled as
        // a controller but gets no entry.
        if (b >= EQBands) continue;
        switch (c->ID.Parameter) {
            case ctlCurve: BandControls[b][bcCurve] = c; break;
            case ctlFrequency: BandControls[b][bcFrequency] = c; break;
            case ctlQ: BandControls[b][bcQ] = c; break;
            case ctlGain: BandControls[b][bcGain] = c; break;
            default: break;
        }
    }
}

int32_t tVantleEQModule::CurveOfBand(uint8_t Band) const {
    const tController* curve = Band < EQBands ? BandControls[Band][bcCurve] : nullptr;
    // A band without a curve controller counts as curve 1, which puts no limit on the quality
    // factor.
    return curve ? RoundValue(curve->OutputValue) : 1;
}

void tVantleEQModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case ctlCurve:
            if (c.ID.Band < EQBands) ProcessCurve(c);
            break;
        case ctlQ: {
            const int32_t curve = CurveOfBand(c.ID.Band);
            // A factor of 1.2 on curve 3 or 4 becomes 0.85 in the controller itself, so the
            // surface and the engine agree. The base output below then handles the corrected
            // value.
            if ((curve == 3 || curve == 4) && c.OutputValue > MaxShelfQ) c.SetOutputValue(true, false, MaxShelfQ);
            break;
        }
        // Unlike the quality factor, the gain is limited only in what is sent: a value of 20 goes
        // out as 18 while the controller keeps 20. The return keeps the base class from sending
        // the unlimited value.
        case ctlGain: SendFloatToSignals(c.ID, std::clamp(c.OutputValue, -MaxGainDB, MaxGainDB)); return;
        default: break;
    }
    tVantleModule::ProcessOutput(c);
}

void tVantleEQModule::ProcessCurve(tController& Curve) {
    tController& c = Curve;
    const uint8_t band = c.ID.Band;
    const int32_t own = OwnCurve(band);
    // On band 0, whose own curve is 4, a request for 9 gives curve 1 when the previous curve was
    // 4, and curve 4 when it was 1.
    const int32_t asked = RoundValue(c.OutputValue);
    // A band offers curve 1 and its own curve; asking for another one switches between them.
    if (asked != 1 && asked != own) c.SetOutputValue(true, false, RoundValue(c.PrevOutputValue) == own ? 1.0f : float(own));

    // Read again, since the correction above may have replaced the value asked for.
    const int32_t curve = RoundValue(c.OutputValue);
    tController* q = BandControls[band][bcQ];
    tController* gain = BandControls[band][bcGain];
    const bool recall = (c.Changes & chgFromSnapshot) != 0;
    // A recall writes the value directly; any other change takes the surface path and hands on the
    // option-all flag of the curve's change.
    auto follow = [&](tController* Target, float Value) {
        if (!Target) return;
        if (recall) Target->SetOutputValue(true, false, Value);
        else Target->SetFromSurfaceNow((c.Changes & chgOptionAll) != 0, Value);
    };
    if (curve == 0 || curve == 2 || curve == 9) {
        if (curve != 9) follow(q, FixedQ);
        follow(gain, 0.0f);
    } else if ((curve == 3 || curve == 4) && q && q->NextValue > MaxShelfQ) {
        q->SetOutputValue(true, false, MaxShelfQ);
    }
    if (q) q->ProcessInput();
}

} // namespace zx
