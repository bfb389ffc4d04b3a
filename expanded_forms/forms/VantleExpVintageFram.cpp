/*
 * Builds the compressor frame with compressor type 3 and maps its controls to the control surface.
 * The constructor first takes the common controls, then adds three knob columns, the side-chain
 * listen switch and the filter section, and keeps pointers to them. GetAssociatedButton and
 * AssignRow both pair knobs with buttons, one by parameter number and the other by strip, so a
 * change to a pairing belongs in both.
 */
#include "expanded_forms/forms/VantleExpVintageFram.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

TVantleExpCompVintageFrame::TVantleExpCompVintageFrame(TComponent* AOwner) : TVantleExpCompModelFrame(AOwner) {
    SetName("VantleExpCompVintageFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 3;
    TakeCommonControls("VINTAGE VCA", CompDyn1(14));
    const tCompColumn thresh = CompKnobColumn(*this, "CompThreshold", "CompThreshReadout", "ThreshReadoutLabel", 175,
                                              CompDyn1(14), cv_Lin, -60, 0, "dB", "thresh");
    // A logarithmic curve needs a range that starts above zero; 1 is also the ratio that leaves
    // the level alone.
    const tCompColumn ratio = CompKnobColumn(*this, "CompRatio", "CompRatioReadout", "RatioReadoutLabel", 325,
                                             CompDyn1(16), cv_Log2, 1, 50, ":1", "ratio");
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
    CompSCListenButton = CompSwitch(*this, "CompSCListenButton", 475, 38, CompDyn1(23));
    PlaceLabel(*this, "SCListenLabel", 495, 42, 50, 10, "s/c listen");
    MakeFilterSection(*this, mtTamblorDyn1);

    // Second pointers to controls that already exist, not new ones, so they are copied after the
    // calls above have run.
    FiltersGraph = FiltersGraphVantleIndicator;
    StereoLinkButton = CompLinkButton;
    StereoLinkLabel = CompLinkButtonLabel;
}

tIndicator32* TVantleExpCompVintageFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
    case 5: return FiltersOnButton;
    case 9: return CompSCListenButton;
    // The threshold pairs with the link button while that is shown and otherwise falls back to the
    // on button.
    case 14: return CompLinkButton->Visible() ? static_cast<tIndicator32*>(CompLinkButton) : VantleOnButton;
    default: return VantleOnButton;
    }
}

void TVantleExpCompVintageFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // WhenVisible ties the link button to its visibility, as in GetAssociatedButton. The empty
    // pairs keep later controls on their strips.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {CompThreshold, WhenVisible(CompLinkButton)},
                                  {nullptr, nullptr},
                                  {CompRatio, nullptr},
                                  {nullptr, nullptr},
                                  {CompressorGain, CompSCListenButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// Adds GRPos to the present position, so repeated calls add up.
void TVantleExpCompVintageFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {MixReadoutLabel, ThreshReadoutLabel, RatioReadoutLabel, GainReadoutLabel, HiFilterReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

} // namespace zx
