/*
 * Builds the levelling amplifier's panel and adapts the common compressor look to a light
 * background. The constructor takes the shared controls, adds two integer knobs, a compress/limit
 * switch, a listen switch and the filter section, and finally darkens the light captions. Its
 * parameter constants are used both to create the controls and to match knobs with switches. One
 * callback keeps the compress and limit texts in step with the switch.
 */
#include "expanded_forms/forms/VantleExpLA2AFram.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

namespace {

// Colours are written blue, green, red, so this is a pale tone with red, at 0xE0, the strongest
// part.
constexpr TColor LaGroundColour = 0xC8D8E0;
// GetAssociatedButton switches on the same constants, so a changed number stays consistent between
// a knob and its lookup.
constexpr uint8_t LaParGain = 81, LaParPeakReduction = 82, LaParLimit = 80;

} // namespace

TVantleExpCompLA2AFrame::TVantleExpCompLA2AFrame(TComponent* AOwner) : TVantleExpCompModelFrame(AOwner) {
    SetName("VantleExpCompLA2AFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 8;
    TakeCommonControls("LEVELLING AMP", CompDyn1(14), false);
    BackgroundImage->SetColor(LaGroundColour);
    VantleCompExpIndicator->SetVisible(false);

    const tCompColumn peak = CompKnobColumn(*this, "CompPeakReduction", "CompThreshReadout", "ThreshReadoutLabel", 175,
                                            CompDyn1(LaParPeakReduction), cv_Int, 0, 100, "dB", "peak");
    // This is the second line of the caption "peak", aligned at the column's left edge of 175 plus
    // 28.
    PlaceLabel(*this, "", 203, 32, 50, 10, "reduction");
    // The knob shows a plain number from 0 to 100, so the unit is hidden; the label still exists
    // and is kept in ThreshReadoutLabel.
    peak.Unit->SetVisible(false);
    const tCompColumn gain = CompKnobColumn(*this, "CompressorGain", "CompGainReadout", "GainReadoutLabel", 475,
                                            CompDyn1(LaParGain), cv_Int, 0, 100, "", "gain");
    CompPeakReduction = peak.Knob;
    CompThreshReadout = peak.Readout;
    ThreshReadoutLabel = peak.Unit;
    CompressorGain = gain.Knob;
    CompGainReadout = gain.Readout;
    // This hidden unit label has no field of its own, so it can be reached later only through the
    // frame's components.
    gain.Unit->SetVisible(false);

    LimitSwitchButton = CompSwitch(*this, "LimitSwitchButton", 250, 10, CompDyn1(LaParLimit));
    // This text carries the switch's header and the callback for both texts; the limit text below
    // has neither.
    CompressManualReadout = CompChoice(*this, "CompressManualReadout", 270, 8, "compress", CompDyn1(LaParLimit),
                                       [this](TObject* S) { CompressManualReadoutValueChange(S); });
    LimitManualReadout = CompChoice(*this, "LimitManualReadout", 270, 19, "limit");
    for (tPXLabel32* l : {CompressManualReadout, LimitManualReadout}) {
        l->SetWidth(44);
        l->SetDisabledColour(clBlack);
    }
    CompSCListenButton = CompSwitch(*this, "CompSCListenButton", 475, 38, CompDyn1(23));
    PlaceLabel(*this, "SCListenLabel", 495, 42, 50, 10, "s/c listen");
    // The filter section must be made before the loop below, which recolours only labels that
    // already exist; a white label added after it would stay white on the light ground.
    MakeFilterSection(*this, mtTamblorDyn1, clBlack);

    // Dark texts on the light ground.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* l = dynamic_cast<tPXLabel32*>(Components(i));
            l && (l->Font().Color() == FrameCaptionColour || l->Font().Color() == clWhite))
            l->Font().SetColor(clBlack);
    FiltersGraph = FiltersGraphVantleIndicator;
}

// The gain and peak-reduction knobs take the switches standing above them on the surface.
tIndicator32* TVantleExpCompLA2AFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    // The lookup goes by the knob's parameter: 82, peak reduction, gives the limit switch and 81,
    // gain, the listen switch. An unlisted parameter gives null, so callers must check.
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
    case 5: return FiltersOnButton;
    case 71: return VantleOnButton;
    case LaParGain: return CompSCListenButton;
    case LaParPeakReduction: return LimitSwitchButton;
    default: return nullptr;
    }
}

void TVantleExpCompLA2AFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // Nine columns are listed even where both halves are null, because the position in the table
    // decides the surface column.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {CompPeakReduction, nullptr},
                                  {nullptr, LimitSwitchButton},
                                  {nullptr, nullptr},
                                  {nullptr, nullptr},
                                  {CompressorGain, CompSCListenButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

void TVantleExpCompLA2AFrame::MoveReadoutLabels(int32_t GRPos) {
    // Only the mix and filter units are shifted, as the units of the two main knobs are hidden.
    // Each call adds to the last.
    for (tPXLabel32* l : {MixReadoutLabel, HiFilterReadoutLabel}) l->SetLeft(l->Left() + GRPos);
}

void TVantleExpCompLA2AFrame::CompressManualReadoutValueChange(TObject*) {
    // There is no marker on this panel, hence the null; black is passed to suit the light ground.
    SetMultipleTextReadout({CompressManualReadout, LimitManualReadout}, nullptr, clBlack);
}

} // namespace zx
