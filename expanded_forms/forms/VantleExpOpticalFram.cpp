/*
 * Builds the optical model's panel, in which threshold, ratio and gain are knobs while attack and
 * recovery are three-way choices made with a switch. The constructor takes the common controls,
 * creates columns and choice sets through helpers that return small structs, and copies their
 * pointers into fields. Those fields then serve the callbacks that refresh each choice set and the
 * methods that answer the view about switches, surface columns and label positions. Pointers for
 * the base class are copied last, once the filter section exists.
 */
#include "expanded_forms/forms/VantleExpOpticalFram.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

TVantleExpCompOpticalFrame::TVantleExpCompOpticalFrame(TComponent* AOwner) : TVantleExpCompModelFrame(AOwner) {
    SetName("VantleExpCompOpticalFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 5;
    // Parameter 14 is the threshold knob's own parameter, so what is passed here and the column
    // below must stay the same.
    TakeCommonControls("OPTICAL", CompDyn1(14));
    const tCompColumn thresh = CompKnobColumn(*this, "CompThreshold", "CompThreshReadout", "ThreshReadoutLabel", 175,
                                              CompDyn1(14), cv_Lin, -60, 0, "dB", "thresh");
    // The knob is an integer selector with seven positions, 0 to 6, and not the ratio itself.
    const tCompColumn ratio = CompKnobColumn(*this, "CompRatio", "CompRatioReadout", "RatioReadoutLabel", 400,
                                             CompDyn1(76), cv_Int, 0, 6, ":1", "ratio");
    // The knob stays on parameter 76 while its text is switched to 16, so the readout follows
    // another controller than the knob. This has to come after the column has been created.
    ratio.Readout->MessageHeader = CompDyn1(16);
    const tCompColumn gain = CompKnobColumn(*this, "CompressorGain", "CompGainReadout", "GainReadoutLabel", 475,
                                            CompDyn1(9), cv_Lin, 0, 18, "dB", "gain");
    CompThreshold = thresh.Knob;
    CompThreshReadout = thresh.Readout;
    ThreshReadoutLabel = thresh.Unit;
    CompRatio = ratio.Knob;
    CompRatioReadout = ratio.Readout;
    RatioReadoutLabel = ratio.Unit;
    CompressorGain = gain.Knob;
    CompGainReadout = gain.Readout;
    GainReadoutLabel = gain.Unit;

    // The callback reads the text fields through this when it runs; they are null until the
    // assignments below, which must therefore precede the first value change.
    const tCompSpeedSet attack =
        CompSpeedSet(*this, "OptoAttackButton", {"Attack1Readout", "Attack2Readout", "Attack3Readout"},
                     "OptoAttackIndicator", "attack", 250, CompDyn1(72), CompDyn1(72),
                     [this](TObject* S) { AttackReadoutValueChange(S); });
    const tCompSpeedSet recovery =
        CompSpeedSet(*this, "OptoRecoveryButton", {"Recovery1Readout", "Recovery2Readout", "Recovery3Readout"},
                     "OptoRecoveryIndicator", "recovery", 325, CompDyn1(73), CompDyn1(73),
                     [this](TObject* S) { RecoveryReadoutValueChange(S); });
    OptoAttackButton = attack.Button;
    // Texts keeps the order in which the names were given, so index 0 is Attack1Readout.
    Attack1Readout = attack.Texts[0];
    Attack2Readout = attack.Texts[1];
    Attack3Readout = attack.Texts[2];
    OptoAttackIndicator = attack.Marker;
    OptoRecoveryButton = recovery.Button;
    Recovery1Readout = recovery.Texts[0];
    Recovery2Readout = recovery.Texts[1];
    Recovery3Readout = recovery.Texts[2];
    OptoRecoveryIndicator = recovery.Marker;

    CompSCListenButton = CompSwitch(*this, "CompSCListenButton", 475, 38, CompDyn1(23));
    PlaceLabel(*this, "SCListenLabel", 495, 42, 50, 10, "s/c listen");
    MakeFilterSection(*this, mtTamblorDyn1);

    // The filter graph pointer is a plain copy, so taking it before MakeFilterSection would store
    // the value from before the section was built.
    FiltersGraph = FiltersGraphVantleIndicator;
    StereoLinkButton = CompLinkButton;
    StereoLinkLabel = CompLinkButtonLabel;
}

tIndicator32* TVantleExpCompOpticalFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    // The choice switches have no knob of their own, so they are reached through others: threshold
    // (14) gives attack and ratio (76) gives recovery. The ratio is matched by the knob's
    // parameter, not by its readout's 16. Unlisted parameters return null.
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
    case 5: return FiltersOnButton;
    case 9: return CompSCListenButton;
    case 14: return OptoAttackButton;
    case 71: return VantleOnButton;
    case 76: return OptoRecoveryButton;
    default: return nullptr;
    }
}

void TVantleExpCompOpticalFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // Attack and recovery fill only the switch half of their columns, as they have no rotary. The
    // link switch is offered only while it is visible, which is checked on each call.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {CompThreshold, WhenVisible(CompLinkButton)},
                                  {nullptr, OptoAttackButton},
                                  {nullptr, OptoRecoveryButton},
                                  {CompRatio, nullptr},
                                  {CompressorGain, CompSCListenButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    // The table starts at index 0 and strips at 1, so strip 1 passes 0.
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// Attack and recovery are left out because their texts have no unit label. The offset is relative,
// so undoing a shift takes a call with the opposite sign.
void TVantleExpCompOpticalFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {MixReadoutLabel, ThreshReadoutLabel, RatioReadoutLabel, GainReadoutLabel, HiFilterReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

// All three texts and the marker are passed together, so the selected text and the marker change
// in the same update.
void TVantleExpCompOpticalFrame::AttackReadoutValueChange(TObject*) {
    SetMultipleTextReadout({Attack1Readout, Attack2Readout, Attack3Readout}, OptoAttackIndicator);
}

void TVantleExpCompOpticalFrame::RecoveryReadoutValueChange(TObject*) {
    SetMultipleTextReadout({Recovery1Readout, Recovery2Readout, Recovery3Readout}, OptoRecoveryIndicator);
}

} // namespace zx
