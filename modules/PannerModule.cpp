/*
 * Turns a channel's pan, width, front/back, divergence and sub settings into a row of gains for
 * each source signal and sends the rows to the engine. A controller change enters through
 * ProcessOutput, which refreshes the cached gain it affects; ApplySubandDivergence then rebuilds
 * the surround slots from those gains, and SendCoefficients transmits the result. The stereo slots
 * have to be current before that rebuild, because divergence blends them into the wider formats.
 * The pan also drives the linked aux send pans and the pan position indicator.
 */
#include "modules/PannerModule.h"

#include <algorithm>

#include "foundation/ChannelQueries.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Formats.h"
#include "foundation/RTControls.h"
#include "modules/ModuleMachinery.h"
#include "modules/SendModules_p.h"

namespace zx {

using namespace sends;

namespace {

constexpr uint8_t PanParameter = 35;
constexpr uint8_t SendPanParameter = 3;
constexpr uint8_t SendPanLinkParameter = 5;
constexpr float Root2Half = 0.7071f;

// Coefficient slots of one source signal.
enum : int32_t {
    // Slot k is sent to engine address k + 1, so renumbering a slot also moves its address.
    // kFrontLeft begins a run of three slots (5 to 7) and kFront7 a run of five (12 to 16), both
    // filled by offset.
    kStereoLeft = 0,
    kStereoRight = 1,
    kLCRLeft = 2,
    kLCRCentre = 3,
    kLCRRight = 4,
    kFrontLeft = 5,
    kBack = 8,
    kBackLeft = 9,
    kBackRight = 10,
    kSub = 11,
    kFront7 = 12,
};

const tResponseLUT& Law() { return *PanLawTable(); }
float LawAt(int32_t Position) { return Law()[size_t(std::clamp(Position, 0, 255))]; }

// b at the centre, a at full right, c at full left.
float Blend(float x, float a, float b, float c) { return x >= 0 ? b + x * (a - b) : c + (b - c) * (x + 1); }

uint8_t WidestGroupBuss(const tModule& Module) {
    const tConsole* console = ConsoleOf(Module);
    return console ? console->MaxSurroundMode() : 2;
}

} // namespace

// Maps -1..1 onto table index 0..255: 0.5 gives 1.5 * 127.5 = 191.25, so 191. Values outside the
// range end at the nearest limit.
int32_t PanLawPosition(float Pan) { return std::clamp(RoundValue((Pan + 1.0f) * 255.0f / 2.0f), 0, 255); }

// ==== Creation ====

tPannerModule::tPannerModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    const uint8_t widest = WidestGroupBuss(*this);
    // Counts the slots the widest group buss needs: 5 ends after LCR, 9 after the single back, 12
    // after the sub and 17 after the five-point front. Later steps compare against it to skip
    // formats the console lacks.
    MaxPanCoeff = widest >= 8 ? 17 : widest >= 6 ? 12 : widest >= 4 ? 9 : 5;
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case 7: LCRControl = c; break;
            case 20: PanPosControl = c; break;
            case 22: PanFBControl = c; break;
            case 23: SubLevelControl = c; break;
            case 24: SubRouteControl = c; break;
            case PanParameter: PanLRControl = c; break;
            default: break;
        }
    }
}

float tPannerModule::Pan() const { return OutputOf(PanLRControl); }

// ==== Coefficients ====

void tPannerModule::ObtainStereoCoefficients() {
    float* first = Coeffs(0);
    if (nSignals == 1) {
        // The two sides read the table from opposite ends: position 191 takes entry 191 for the
        // right and entry 64 for the left.
        const int32_t p = PanLawPosition(Pan());
        first[kStereoRight] = LawAt(p);
        first[kStereoLeft] = LawAt(255 - p);
    } else if (Stereo()) {
        const float x = Pan();
        const float w = WidthCoefficient;
        float* second = Coeffs(1);
        // At centre, width 0 keeps the two signals apart (1 and 0), while 0.5 puts half of each on
        // both sides. At full right both signals land on the right at 0.7071 and the left gets
        // nothing, whatever the width.
        first[kStereoLeft] = Blend(x, 0, 1 - w, Root2Half);
        first[kStereoRight] = Blend(x, Root2Half, w, 0);
        second[kStereoLeft] = Blend(x, 0, w, Root2Half);
        second[kStereoRight] = Blend(x, Root2Half, 1 - w, 0);
    }
}

void tPannerModule::ObtainFrontCoefficients() {
    const float* first = Coeffs(0);
    LeftGain = first[kStereoLeft];
    RightGain = first[kStereoRight];
    L7Gain = first[kStereoLeft];
    R7Gain = first[kStereoRight];
    LC7Gain = RC7Gain = 0;
    const int32_t p = PanLawPosition(Pan());
    // Each half of the pan is stretched over the whole table, crossing between one side and the
    // centre. Position 64 gives k = 128: left takes entry 127, centre entry 128 and right is 0.
    if (p < 128) {
        const int32_t k = 2 * p;
        LeftGain = LawAt(255 - k);
        RightGain = 0;
        CentreGain = LawAt(k);
    } else {
        const int32_t k = 2 * (p - 128);
        LeftGain = 0;
        RightGain = LawAt(k);
        CentreGain = LawAt(255 - k);
    }
    if (MaxPanCoeff <= 12) return;
    // The five-point front: each quarter of the pan crosses between two neighbours.
    const int32_t quarter = p / 64;
    // Position 100 lies in quarter 1, so k = 4 * 36 = 144: LC7Gain takes entry 111 and C7Gain
    // entry 144. Position 255 gives quarter 3, which keeps quarter + 1 within the five gains.
    const int32_t k = 4 * (p - 64 * quarter);
    float* gains[5] = {&L7Gain, &LC7Gain, &C7Gain, &RC7Gain, &R7Gain};
    // Only two of the five are set below, so the gains left from an earlier quarter must go first.
    for (float* g : gains) *g = 0;
    *gains[quarter] = LawAt(255 - k);
    *gains[quarter + 1] = LawAt(k);
}

void tPannerModule::ApplyDivergence() {
    const float d = DivergeGainInc;
    const float f = FrontGain;
    const float lc7 = f * d * LC7Gain;
    const float c7 = d * f * C7Gain;
    const float rc7 = f * d * RC7Gain;
    for (int32_t s = 0; s < (Stereo() ? 2 : 1); ++s) {
        float* c = Coeffs(s);
        // Divergence 0 leaves the plain stereo gains with a silent centre, and 1 gives the full
        // three-point pan. Values between mix the two in proportion.
        c[kLCRLeft] = LeftGain * d + (1 - d) * c[kStereoLeft];
        c[kLCRCentre] = d * CentreGain;
        c[kLCRRight] = d * RightGain + (1 - d) * c[kStereoRight];
        if (MaxPanCoeff > 6)
            for (int32_t k = 0; k < 3; ++k) c[kFrontLeft + k] = c[kLCRLeft + k] * f;
        if (MaxPanCoeff >= 13) {
            c[kFront7] = (L7Gain * d + (1 - d) * c[kStereoLeft]) * f;
            c[kFront7 + 1] = lc7;
            c[kFront7 + 2] = c7;
            c[kFront7 + 3] = rc7;
            c[kFront7 + 4] = f * (d * R7Gain + (1 - d) * c[kStereoRight]);
        }
    }
}

void tPannerModule::ObtainRearCoefficients() {
    for (int32_t s = 0; s < (Stereo() ? 2 : 1); ++s) {
        float* c = Coeffs(s);
        if (MaxPanCoeff > 9) {
            c[kBackLeft] = BackGain * c[kStereoLeft];
            c[kBackRight] = BackGain * c[kStereoRight];
        }
        c[kBack] = BackGain;
    }
}

void tPannerModule::ApplySubandDivergence() {
    // Has to come first: with route 1 the fill below wipes the front surround slots this call has
    // just written.
    ApplyDivergence();
    const int32_t route = SubRouteControl ? RoundValue(SubRouteControl->OutputValue) : 0;
    if (route == 1) {
        // "only": the channel reaches the stereo and LCR busses and the LFE alone.
        for (int32_t s = 0; s < 2; ++s) std::fill(Coeffs(s) + kFrontLeft, Coeffs(s) + PanCoeffsPerSignal, 0.0f);
    } else {
        ObtainRearCoefficients();
    }
    // Comes after the fill, which clears this slot too. Route 0 keeps the channel out of the sub;
    // any other route feeds it at SubGain.
    for (int32_t s = 0; s < 2; ++s) Coeffs(s)[kSub] = route != 0 ? SubGain : 0.0f;
}

// ==== Pan position ====

void tPannerModule::SetPanPosControl() {
    if (PanPosControl) PanPosControl->SetOutputValue(true, true, (BackGain == 0 && Pan() == 0) ? 1.0f : 0.0f);
}

void tPannerModule::SetFrontBack(float Value) {
    // Front and back read the table from opposite ends: 0.2 gives q = 51, so back takes entry 51
    // and front entry 204.
    const int32_t q = std::clamp(RoundValue(Value * 255.0f), 0, 255);
    BackGain = LawAt(q);
    FrontGain = LawAt(255 - q);
}

void tPannerModule::GeneratePanPosition() {
    if (!PanLRControl) return;
    // An automated pan in play mode ignores the step unless OptionB6 is set.
    if (PanLRControl->AutoMode == amPlay && !RTControls().Options.OptionB6) return;
    const uint16_t option = PanPosControl ? (PanPosControl->Changes & chUpdateOption) : 0;
    const int32_t p = PanLawPosition(Pan());
    const uint8_t widest = WidestGroupBuss(*this);
    int32_t next;
    if (p == 255) {
        next = 0;
        if (widest > 3 && PanFBControl) {
            PanFBControl->TouchModeChange();
            PanFBControl->Changes |= option;
            PanFBControl->SurfaceInput(Now(), PanFBControl->OutputValue != 1 ? 1.0f : 0.0f);
        }
    } else if (widest == 8) {
        // Steps to the next stop to the right: position 100 goes to 128 here, but to 127 on
        // narrower consoles. From 255 the branch above wraps to 0 and, when the widest buss is
        // above 3, also flips front/back between its ends.
        next = p < 64 ? 64 : p < 128 ? 128 : p < 192 ? 192 : 255;
    } else {
        next = p < 127 ? 127 : 255;
    }
    PanLRControl->TouchModeChange();
    PanLRControl->Changes |= option;
    const tResponseLUT* table = PanLRControl->CurrentResponseLUT;
    if (!table && PanLRControl->Lib) table = PanLRControl->Lib->ResponseLUT;
    // The stop is a table index, so the response table turns it into a controller value. With no
    // table on the controller or its Lib, the pan stays where it is.
    if (table) PanLRControl->SurfaceInput(Now(), (*table)[size_t(next)]);
    SetPanPosControl();
}

void tPannerModule::ProcessLinkedPans(bool UpdateOption) {
    tChannel* ch = Channel();
    if (!ch) return;
    const float pan = Pan();
    for (tModule* m : *ch) {
        if (m->ID.Module != mtAuxSend) continue;
        const tController* link = m->FindController(m->ID.Band, SendPanLinkParameter);
        tController* sendPan = m->FindController(m->ID.Band, SendPanParameter);
        // Link 0 leaves the send's own pan alone, 1 follows the channel and any other setting
        // mirrors it: a pan of 0.3 becomes -0.3.
        if (!link || !sendPan || link->OutputValue == 0) continue;
        // Marked as made by another module, so the send does not link back.
        sendPan->Changes |= chInternal;
        sendPan->SetFromSurfaceNow(UpdateOption, RoundValue(link->OutputValue) == 1 ? pan : -pan);
    }
}

// ==== Controller changes ====

void tPannerModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case 7: DivergeGainInc = c.OutputValue; break;
        // Returns early because this steps the pan and front/back controllers and changes no gain
        // itself.
        case 20: GeneratePanPosition(); return;
        case 21:
            WidthCoefficient = c.OutputValue;
            ObtainStereoCoefficients();
            break;
        case 22:
            SetFrontBack(c.OutputValue);
            SetPanPosControl();
            break;
        case 23: SubGain = DBToLinear(c.OutputValue); break;
        case PanParameter:
            ObtainStereoCoefficients();
            ObtainFrontCoefficients();
            // A recalled pan is not passed on to the linked sends.
            if (!(c.Changes & chRecalled)) ProcessLinkedPans((c.Changes & chUpdateOption) != 0);
            SetPanPosControl();
            break;
        // The sub route (24) needs no case, since ApplySubandDivergence reads its controller
        // directly.
        default: break;
    }
    ApplySubandDivergence();
    SendCoefficients();
}

void tPannerModule::SendCoefficients() {
    tControlID id = ID;
    id.Parameter = PanParameter;
    tEngineHeader h = GetEngineHeader(id, 0);
    if (EngineHeaderEmpty(h)) return;
    for (int32_t s = 0; s < (Stereo() ? 2 : 1); ++s) {
        const float* c = Coeffs(s);
        for (int32_t k = 0; k < PanCoeffsPerSignal; ++k) {
            SetEngineHeaderAddress(h, static_cast<uint16_t>(k + 1));
            SendEngineMessageFloat(h, c[k]);
        }
        // The second signal of a stereo channel is addressed as the next engine channel.
        h.Channel = static_cast<uint16_t>(h.Channel + 1);
    }
    if (Stereo() && OutputModule) OutputModule->SendOutputGains(true);
}

void tPannerModule::ResendControllers() {
    tModule::ResendControllers();
    SetFrontBack(OutputOf(PanFBControl));
    SubGain = DBToLinear(OutputOf(SubLevelControl));
    DivergeGainInc = OutputOf(LCRControl);
    // Comes last because it computes and sends every slot from the gains restored above.
    if (PanLRControl) ProcessOutput(*PanLRControl);
}

} // namespace zx
