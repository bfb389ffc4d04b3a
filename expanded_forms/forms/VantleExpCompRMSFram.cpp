/*
 * Lays out the compressor frame captioned CLASSIC and ties its controls to surface rows and
 * readouts. The constructor takes the shared controls first, then builds seven knob columns from a
 * table, and last the switches with their pairs of texts. Knobs and switches report changes
 * through the frame, while value changes of the readouts go to the owning form or recolour a pair
 * of texts. AssignRow and GetAssociatedButton each hold their own pairing of knobs and switches,
 * so a control that is added or moved has to be considered in both.
 */
#include "expanded_forms/forms/VantleExpCompRMSFram.h"

#include <cmath>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "expanded_forms/forms/VantleExpCompParts.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {


TVantleExpCompRMSFrame::TVantleExpCompRMSFrame(TComponent* AOwner) : TVantleExpCompModelFrame(AOwner) {
    SetName("VantleExpCompRMSFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 0;
    // Comes before the other controls because the link pointers copied at the end are null until
    // it has run. The link switch must be included, as GetAssociatedButton uses CompLinkButton
    // unchecked. The mark gets parameter 14, the same as the CompThreshold knob, so both follow
    // one value.
    TakeCommonControls("CLASSIC", CompDyn1(14));

    // The knob columns: knob, readout right of it, unit label after the readout, caption below.
    struct tColumnDef {
        // The address of the frame's own pointer, through which the loop stores the new control.
        tRotary32** Knob;
        tPXLabel32 **Readout, **Unit;
        const char *KnobName, *ReadoutName, *UnitName;
        // Shared by the knob and its readout, so the text follows the value the knob sets.
        uint32_t Header;
        tCurveType Curve;
        float Min, Max;
        // Null sends the readout to the general ReadoutValueChange; the columns that pass their
        // unit label to the form as well name a handler.
        void (TVantleExpCompRMSFrame::*OnReadout)(TObject*);
        const char *UnitText, *Caption;
    };
    // The filter knobs are named the other way round from their captions: HiFilterFreq is "low" on
    // band 1, LoFilterFreq is "high" on band 0.
    const tColumnDef columns[] = {
        {&CompThreshold, &CompThreshReadout, &ThreshReadoutLabel, "CompThreshold", "CompThreshReadout",
         "ThreshReadoutLabel", CompDyn1(14), cv_Lin, -60, 0, nullptr, "dB", "thresh"},
        {&CompAttack, &CompAttackReadout, &AttackReadoutLabel, "CompAttack", "CompAttackReadout", "AttackReadoutLabel",
         CompDyn1(17), cv_RevLog10, 0.0005f, 0.1f, &TVantleExpCompRMSFrame::CompAttackReadoutValueChange, "mS", "attack"},
        {&CompRelease, &CompReleaseReadout, &ReleaseReadoutLabel, "CompRelease", "CompReleaseReadout",
         "ReleaseReadoutLabel", CompDyn1(18), cv_RevLog10, 0.005f, 5, &TVantleExpCompRMSFrame::CompReleaseReadoutValueChange,
         "mS", "release"},
        {&CompRatio, &CompRatioReadout, &RatioReadoutLabel, "CompRatio", "CompRatioReadout", "RatioReadoutLabel",
         CompDyn1(16), cv_Log2, 1, 50, nullptr, ":1", "ratio"},
        {&CompressorGain, &CompGainReadout, &GainReadoutLabel, "CompressorGain", "CompGainReadout", "GainReadoutLabel",
         CompDyn1(9), cv_Lin, 0, 18, nullptr, "dB", "gain"},
        {&HiFilterFreq, &HiFilterReadout, &HiFilterReadoutLabel, "HiFilterFreq", "HiFilterReadout",
         "HiFilterReadoutLabel", CompDyn1(5, 1), cv_Log2, 20, 20000, &TVantleExpCompRMSFrame::HiFilterReadoutValueChange,
         "Hz", "low"},
        {&LoFilterFreq, &LoFilterReadout, &LoFilterReadoutLabel, "LoFilterFreq", "LoFilterReadout",
         "LoFilterReadoutLabel", CompDyn1(5, 0), cv_Log2, 20, 20000, &TVantleExpCompRMSFrame::LoFilterReadoutValueChange,
         "kHz", "high"},
    };
    // Runs parallel to the table, so a new column needs an entry here at the same index. The step
    // is 75 pixels, with a gap after 475 that leaves room for the filter switch at 560.
    const int32_t lefts[] = {175, 250, 325, 400, 475, 610, 685};
    for (size_t i = 0; i < std::size(columns); ++i) {
        const tColumnDef& d = columns[i];
        const int32_t l = lefts[i];
        *d.Knob = CompKnob(*this, d.KnobName, l, d.Header, d.Curve, d.Min, d.Max);
        // Copied out of the table because the readout's handler outlives the constructor, while
        // the table and d do not. For attack, at 250, the readout lands at 278 and the unit at
        // 309.
        const auto handler = d.OnReadout;
        *d.Readout = CompReadout(*this, d.ReadoutName, l + 28, d.Header, [this, handler](TObject* S) {
            if (handler) (this->*handler)(S);
            else ReadoutValueChange(S);
        });
        *d.Unit = PlaceLabel(*this, d.UnitName, l + 59, 10, 18, 10, d.UnitText);
        PlaceLabel(*this, "", l + 28, 22, 40, 10, d.Caption);
    }

    // The switches at height 38 stand under the knob they share a surface column with, here attack
    // at 250. Go by the texts and not the member names: HardKneeReadout shows "soft" and stands
    // for value 0, SoftKneeReadout shows "hard" for value 1.
    VantleKneeButton = CompSwitch(*this, "VantleKneeButton", 250, 38, CompDyn1(15));
    HardKneeReadout = CompChoice(*this, "HardKneeReadout", 270, 36, "soft", CompDyn1(15), [this](TObject* S) { CompKneeReadoutValueChange(S); });
    SoftKneeReadout = CompChoice(*this, "SoftKneeReadout", 270, 47, "hard");
    RMSButton = CompSwitch(*this, "RMSButton", 325, 38, CompDyn1(70));
    // Only the first text of a pair has a header and a handler; it recolours both, with "RMS" for
    // 0 and "peak" for 1.
    RMSManualReadout = CompChoice(*this, "RMSManualReadout", 345, 36, "RMS", CompDyn1(70), [this](TObject* S) { RMSManualReadoutValueChange(S); });
    RMSPeakReadout = CompChoice(*this, "RMSPeakReadout", 345, 47, "peak");
    CompSCListenButton = CompSwitch(*this, "CompSCListenButton", 475, 38, CompDyn1(23));
    PlaceLabel(*this, "SCListenLabel", 495, 42, 50, 10, "s/c listen");

    FiltersOnButton = CompSwitch(*this, "FiltersOnButton", 560, 8, CompDyn1(3));
    PlaceLabel(*this, "FilterLabel", 557, 28, 30, 10, "filter");
    FiltersOffReadout = CompChoice(*this, "FiltersOffReadout", 582, 6, "off", CompDyn1(3), [this](TObject* S) { FiltersOnReadoutValueChange(S); });
    FiltersOnReadout = CompChoice(*this, "FiltersOnReadout", 582, 17, "on");
    FiltersGraphVantleIndicator = PlaceControl<tIndicator32>(*this, "FiltersGraphVantleIndicator", 620, 42, 130, 15);
    FiltersGraphVantleIndicator->SetColor(clBlack);
    FiltersGraphVantleIndicator->SetBorderSize(1);

    // These are second pointers to controls that already exist, so they have to be set after those
    // are made.
    FiltersGraph = FiltersGraphVantleIndicator;
    StereoLinkButton = CompLinkButton;
    StereoLinkLabel = CompLinkButtonLabel;
}

// Looks only at the parameter number and ignores the band, so both filter knobs, on parameter 5,
// lead to FiltersOnButton. Unlisted parameters give null, which callers must expect.
tIndicator32* TVantleExpCompRMSFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
        case 5: return FiltersOnButton;
        case 9: return CompSCListenButton;
        // The threshold knob shares its column with the link switch, which starts hidden; while it
        // is hidden the on switch takes its place.
        case 14: return CompLinkButton->Visible() ? static_cast<tIndicator32*>(CompLinkButton) : VantleOnButton;
        case 71: return VantleOnButton;
        // Ratio has no switch of its own and borrows the one under release.
        case 16:
        case 18: return RMSButton;
        case 17: return VantleKneeButton;
        default: return nullptr;
    }
}

void TVantleExpCompRMSFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // One entry per strip, in the order of the layout from left to right; a null keeps the place
    // of a missing knob or switch, so entries must not be dropped. The table is rebuilt on each
    // call, so the row takes up a change in the link switch's visibility only when it is assigned
    // again.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {CompThreshold, WhenVisible(CompLinkButton)},
                                  {CompAttack, VantleKneeButton},
                                  {CompRelease, RMSButton},
                                  {CompRatio, nullptr},
                                  {CompressorGain, CompSCListenButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// Here GRPos is an offset added to the present place, so repeated calls add up: 5 and then -5
// restores the layout.
void TVantleExpCompRMSFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {MixReadoutLabel, ThreshReadoutLabel, AttackReadoutLabel, ReleaseReadoutLabel, RatioReadoutLabel,
                          GainReadoutLabel, HiFilterReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

void TVantleExpCompRMSFrame::HiFilterReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, HiFilterReadout, HiFilterReadoutLabel);
}
void TVantleExpCompRMSFrame::LoFilterReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, LoFilterReadout, LoFilterReadoutLabel);
}
// Hands over the unit label too, so the form can set number and unit together. Without an owning
// channel form nothing happens.
void TVantleExpCompRMSFrame::CompAttackReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompAttackReadout, AttackReadoutLabel);
}
void TVantleExpCompRMSFrame::CompReleaseReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompReleaseReadout, ReleaseReadoutLabel);
}
void TVantleExpCompRMSFrame::FiltersOnReadoutValueChange(TObject*) {
    SetMultipleTextReadout({FiltersOffReadout, FiltersOnReadout}, nullptr);
}
// The order gives the meaning: the first label carries the binding and is lit for 0, the second
// for 1. Swapping them would leave the set without a controller to read.
void TVantleExpCompRMSFrame::CompKneeReadoutValueChange(TObject*) {
    SetMultipleTextReadout({HardKneeReadout, SoftKneeReadout}, nullptr);
}
void TVantleExpCompRMSFrame::RMSManualReadoutValueChange(TObject*) {
    SetMultipleTextReadout({RMSManualReadout, RMSPeakReadout}, nullptr);
}

} // namespace zx
