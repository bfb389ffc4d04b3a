/*
 * Builds the expander frame with gate type 2 and keeps its release display in step with the
 * controller. The constructor places the controls and ties them to parameter headers; the row,
 * meter and label methods then work on the pointers it stored. A press on the release switch steps
 * a hidden tally, whose value goes out through ControllerChange, while the marked text is chosen
 * from the value of the controller bound to SlowReadout. Mode numbers 0, 1 and 2 mean slow, medium
 * and fast on both paths, so they must change together.
 */
#include "expanded_forms/forms/VantleExpPSEFram.h"

#include <cmath>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"

namespace zx {

namespace {

// TColor keeps blue in the high byte, so this is blue F1, green DC, red C5: a pale ground that
// needs dark text.
constexpr TColor PseGroundColour = 0xF1DCC5;
constexpr uint8_t PseParRelease = 76;

} // namespace

TVantleExpPSEFrame::TVantleExpPSEFrame(TComponent* AOwner) : TVantleExpDyn2ModelFrame(AOwner) {
    SetName("VantleExpPSEFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn2;
    GateType = 2;
    ExpThreshold = MakeCommonControls("ExpThreshold", "VantlePSEExpIndicator", "mse key", clBlack);
    VantlePSEExpIndicator = Mark;
    BackgroundImage->SetColor(PseGroundColour);

    // The order of the three names fixes the indexes of Texts below: slow 0, medium 1, fast 2.
    const tCompSpeedSet release =
        CompSpeedSet(*this, "ReleaseButton", {"SlowReadout", "MediumReadout", "FastReadout"}, "ReleaseModeIndicator",
                     "release", 175, 0, Dyn2Header(PseParRelease), [this](TObject* S) { ReleaseReadoutValueChange(S); },
                     clBlack);
    ReleaseButton = release.Button;
    // The switch does not hold the mode itself, since ReleaseReadoutValueChange puts it back to 1;
    // a press therefore goes through the tally.
    ReleaseButton->OnChange = [this](TObject* S) { ReleaseModeButtonChange(S); };
    SlowReadout = release.Texts[0];
    MediumReadout = release.Texts[1];
    FastReadout = release.Texts[2];
    ReleaseModeIndicator = release.Marker;
    // Shares the release header with the switch set, so a value sent from it reaches the same
    // parameter. Its top value of 2 matches the three modes.
    ReleaseModeTallyButton = PlaceKey(*this, "ReleaseModeTallyButton", 0, 0, 13, 13, Dyn2Header(PseParRelease));
    ReleaseModeTallyButton->SetCurveMax(2);
    ReleaseModeTallyButton->SetVisible(false);
    ReleaseModeTallyButton->SetEnabled(false);
    ReleaseModeTallyButton->ValueAltersText = false;
    MakeRange(250, 40, "depth");

    DynamicsGRMeterExp = CompMeter(*this, "DynamicsGRMeterExp", CompGRMeterLeft, 7, Dyn2Header(13), true);
    DynamicsGRMeterExp->SetInverted(true);
    DynamicsGRMeterExp->SetColour(0, CompGRColour);
    SurroundGRMeterExp = CompMeter(*this, "SurroundGRMeterExp", CompGRMeterLeft, 4, Dyn2Header(13), false);
    SurroundGRMeterExp->SetInverted(true);
    // Drawn for a scale to 60 dB; the expander's reaches 40.
    const char* designed[] = {"0", "15", "30", "45", "60", "GR"};
    const char* names[] = {"GRMeterLabel1", "GRMeterLabel2", "GRMeterLabel3", "GRMeterLabel4", "GRMeterLabel5", "GRLabel"};
    for (int32_t i = 0; i < 6; ++i) {
        GRScaleLabels[i] = i < 5 ? PlaceLabel(*this, names[i], CompGRMeterLeft + 8, 2 + 9 * i, 12, 9, designed[i])
                                 : PlaceLabel(*this, names[i], CompGRMeterLeft, 48, 16, 10, designed[i]);
        if (i < 5) GRScaleLabels[i]->Font().SetSize(5);
    }
    const char* scale[] = {"0", "10", "20", "30", "40"};
    // Starts at 1 because "0" is right on both scales; the rest change from 15, 30, 45, 60 to 10,
    // 20, 30, 40.
    for (int32_t i = 1; i < 5; ++i) GRScaleLabels[i]->SetCaption(scale[i]);
    ExpanderLabel = PlaceTitle(*this, "ExpanderLabel", CompOnLeft + 12, 46, 36, 12, "MSE");
    ExpanderLabel->SetAlignment(taLeftJustify);

    // Dark texts on the light ground.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* l = dynamic_cast<tPXLabel32*>(Components(i));
            l && l != KeyRouteLabel && (l->Font().Color() == FrameCaptionColour || l->Font().Color() == clWhite))
            l->Font().SetColor(clBlack);
}

void TVantleExpPSEFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // Each pair is the knob and button of one strip, in strip order, so the empty pair must stay.
    // With aStrip 4 the threshold, third in the list, falls on strip 6.
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {nullptr, nullptr},
                                  {ExpThreshold, nullptr},
                                  {nullptr, ReleaseButton},
                                  {GateRange, CompSCButton},
                                  {nullptr, GateKeyButton},
                                  {nullptr, GateKeySoloButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

void TVantleExpPSEFrame::GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) {
    MonoGRMeter = DynamicsGRMeterExp;
    SurroundGRMeter = SurroundGRMeterExp;
}

// Sets absolute positions, so a repeated call changes nothing here. For GRPos 20, "0" stands at
// 20, the other figures at 19 and "GR" at 30.
void TVantleExpPSEFrame::MoveMeterLabels(int32_t GRPos) {
    TVantleExpDyn2ModelFrame::MoveMeterLabels(GRPos);
    GRScaleLabels[0]->SetLeft(GRPos);
    for (int32_t i = 1; i < 5; ++i) GRScaleLabels[i]->SetLeft(GRPos - 1);
    GRScaleLabels[5]->SetLeft(GRPos + 10);
}

// GRPos is a shift here, not a position: two calls with 5 move the labels by 10.
void TVantleExpPSEFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {ThreshReadoutLabel, RangeReadoutLabel, HiFilterReadoutLabel}) l->SetLeft(l->Left() + GRPos);
}

// Without a bound controller the display stays as it was. A rounded value other than 1 or 2 counts
// as slow.
void TVantleExpPSEFrame::ReleaseReadoutValueChange(TObject*) {
    const tController* k = TChannelForm::BoundController(SlowReadout);
    if (!k) return;
    const long v = std::lround(k->OutputValue);
    tPXLabel32* chosen = v == 1 ? MediumReadout : v == 2 ? FastReadout : SlowReadout;
    for (tPXLabel32* l : {SlowReadout, MediumReadout, FastReadout})
        l->SetDisabledColour(l == chosen ? CompChosenTextColour : clBlack);
    ReleaseModeIndicator->SetTop(chosen->Top() + 1);
    ReleaseButton->SetValue(1);
}

// Steps 0, 1, 2 and round again: from fast, (2 + 1) % 3 gives 0, slow.
void TVantleExpPSEFrame::ReleaseModeButtonChange(TObject*) {
    const int32_t mode = (static_cast<int32_t>(std::lround(ReleaseModeTallyButton->Value())) + 1) % 3;
    ReleaseModeTallyButton->SetValue(mode);
    ControllerChange(ReleaseModeTallyButton);
}

} // namespace zx
