/*
 * Lays out the limiter model's panel and keeps its texts in step with the controllers. The
 * constructor takes the common compressor controls, builds four knob columns from a table, then
 * adds the five-way ratio switch with its captions and marker. Readout changes come back through
 * callbacks: attack and release have their own formatting handlers, the ratio has one handler for
 * all five captions, and the other readouts use the general one. The remaining methods tell the
 * view which switch goes with a knob, what sits in each surface column and how far to shift the
 * unit labels.
 */
#include "expanded_forms/forms/VantleExpFETLimiterFram.h"

#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "expanded_forms/forms/VantleExpCompParts.h"
#include "expanded_forms/forms/VantleExpCompRMSFram.h"
#include "modules/ResponseSeeds.h"

namespace zx {

TVantleExpCompLimiterFrame::TVantleExpCompLimiterFrame(TComponent* AOwner) : TVantleExpCompModelFrame(AOwner) {
    SetName("VantleExpCompLimiterFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 4;
    // The threshold mark shows the limiter's input level here.
    TakeCommonControls("FET LIMITER", CompDyn1(65));

    // Knob, Readout and Unit hold the addresses of the frame's fields, so the loop can fill those
    // fields as it creates the controls.
    struct tColumnDef {
        tRotary32** Knob;
        tPXLabel32 **Readout, **Unit;
        const char *KnobName, *ReadoutName, *UnitName;
        uint32_t Header;
        tCurveType Curve;
        float Min, Max;
        void (TVantleExpCompLimiterFrame::*OnReadout)(TObject*);
        const char *UnitText, *Caption;
        int32_t Left;
    };
    // A null OnReadout selects the general readout handling. Left jumps from 325 to 475 because
    // the ratio switch and its captions take the place between.
    const tColumnDef columns[] = {
        {&Amp76InputGain, &CompThreshReadout, &InputReadoutLabel, "Amp76InputGain", "CompThreshReadout",
         "InputReadoutLabel", CompDyn1(65), cv_Lin, -60, 0, nullptr, "dB", "input", 175},
        {&CompAttack, &CompAttackReadout, &AttackReadoutLabel, "CompAttack", "CompAttackReadout", "AttackReadoutLabel",
         CompDyn1(17), cv_RevLog10, 0.00035f, 0.005f, &TVantleExpCompLimiterFrame::CompAttackReadoutValueChange, "mS",
         "attack", 250},
        {&CompRelease, &CompReleaseReadout, &ReleaseReadoutLabel, "CompRelease", "CompReleaseReadout",
         "ReleaseReadoutLabel", CompDyn1(18), cv_RevLog10, 0.04f, 1.05f,
         &TVantleExpCompLimiterFrame::CompReleaseReadoutValueChange, "mS", "release", 325},
        {&CompressorGain, &CompGainReadout, &GainReadoutLabel, "CompressorGain", "CompGainReadout", "GainReadoutLabel",
         CompDyn1(77), cv_Lin, -24, 18, nullptr, "dB", "output", 475},
    };
    for (const tColumnDef& d : columns) {
        *d.Knob = CompKnob(*this, d.KnobName, d.Left, d.Header, d.Curve, d.Min, d.Max);
        // The handler is copied out because the callback outlives this constructor, while d refers
        // to a local table that does not.
        const auto handler = d.OnReadout;
        *d.Readout = CompReadout(*this, d.ReadoutName, d.Left + 28, d.Header, [this, handler](TObject* S) {
            // The method reads its label fields through this when it runs, so the fields need only
            // be filled before the first value change.
            if (handler) (this->*handler)(S);
            else ReadoutValueChange(S);
        });
        *d.Unit = PlaceLabel(*this, d.UnitName, d.Left + 59, 10, 18, 10, d.UnitText);
        // For the input column at 175 the readout and caption start at 203 and the unit at 234.
        PlaceLabel(*this, "", d.Left + 28, 22, 40, 10, d.Caption);
    }
    // The output knob reads its controller's own curve, flat at 0 dB across the centre.
    if (const tResponseSeed* seed = ResponseSeedOf(rsGain24to18)) CompressorGain->SetResponseCurve(*seed);

    LimiterRatioButton = CompSwitch(*this, "LimiterRatioButton", 400, 10, CompDyn1(74));
    // The highest value is 4 because the five captions are numbered from 0; adding a ratio means
    // extending this limit, the three arrays, the loop and the handler's list.
    LimiterRatioButton->SetCurveMax(4);
    PlaceLabel(*this, "RatioLabel", 398, 32, 30, 10, "ratio");
    tPXLabel32** texts[] = {&LimiterRatio0Readout, &LimiterRatio1Readout, &LimiterRatio2Readout, &LimiterRatio3Readout,
                            &LimiterRatio4Readout};
    const char* names[] = {"LimiterRatio0Readout", "LimiterRatio1Readout", "LimiterRatio2Readout",
                           "LimiterRatio3Readout", "LimiterRatio4Readout"};
    const char* captions[] = {"ALL", "4", "8", "12", "20"};
    // The captions stand 11 apart, at tops 2, 13, 24, 35 and 46, beside the marker, which ends at
    // 435.
    for (int32_t i = 0; i < 5; ++i)
        *texts[i] = CompChoice(*this, names[i], 436, 2 + 11 * i, captions[i]);
    // Only the first caption carries the header and the callback; its handler refreshes the whole
    // group, so one change causes one update.
    LimiterRatio0Readout->MessageHeader = CompDyn1(74);
    LimiterRatio0Readout->OnValueChange = [this](TObject* S) { LimiterRatioReadoutValueChange(S); };
    LimiterRatioIndicator = PlaceControl<tIndicator32>(*this, "LimiterRatioIndicator", 429, 3, 6, 7);
    DrawChoiceMarker(*LimiterRatioIndicator);

    StereoLinkButton = CompLinkButton;
    StereoLinkLabel = CompLinkButtonLabel;
}

tIndicator32* TVantleExpCompLimiterFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    // Attack (17) and release (18) take the ratio switch. Any other parameter, even one without a
    // knob here, gets the on switch, so the result is not null once the controls exist.
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
        case 17:
        case 18: return LimiterRatioButton;
        default: return VantleOnButton;
    }
}

void TVantleExpCompLimiterFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // Each entry pairs a rotary with a switch for one surface column, and a null leaves that half
    // empty. The table is rebuilt on every call, so the link switch is judged by its visibility at
    // that moment.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {Amp76InputGain, WhenVisible(CompLinkButton)},
                                  {CompAttack, nullptr},
                                  {CompRelease, nullptr},
                                  {nullptr, LimiterRatioButton},
                                  {CompressorGain, nullptr},
                                  {nullptr, nullptr},
                                  {nullptr, nullptr}};
    // Strips count from 1 and the column offset from 0, so strip 3 passes 2.
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// GRPos is added to the current position, so calls add up: 10 followed by -10 restores the labels,
// while 10 twice moves them by 20.
void TVantleExpCompLimiterFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {MixReadoutLabel, InputReadoutLabel, AttackReadoutLabel, ReleaseReadoutLabel, GainReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

void TVantleExpCompLimiterFrame::CompAttackReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompAttackReadout, AttackReadoutLabel);
}
void TVantleExpCompLimiterFrame::CompReleaseReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompReleaseReadout, ReleaseReadoutLabel);
}
void TVantleExpCompLimiterFrame::LimiterRatioReadoutValueChange(TObject*) {
    SetMultipleTextReadout({LimiterRatio0Readout, LimiterRatio1Readout, LimiterRatio2Readout, LimiterRatio3Readout,
                            LimiterRatio4Readout},
                           LimiterRatioIndicator);
}

} // namespace zx
