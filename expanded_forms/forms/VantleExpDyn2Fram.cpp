/*
 * Builds the controls that the lower-half dynamics frames share and hands them to the view on
 * request. A concrete frame's constructor sets its name and size, calls MakeCommonControls, then
 * adds its own knobs, using MakeRange for the depth column. MakeCommonControls also copies
 * pointers into the generic fields of TVantleExpDyn2Frame, so a caller can reach the controls
 * without knowing the model. Value changes travel the other way, through the frame to the channel
 * form that owns it.
 */
#include "expanded_forms/forms/VantleExpDyn2Fram.h"

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

TVantleExpDyn2Frame::TVantleExpDyn2Frame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("VantleExpDyn2Frame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn2;
    SetColor(clBtnFace);
}

// The owning form is looked up on each call, and with no form the change is dropped, so a frame
// may exist outside a channel form.
void TVantleExpDyn2Frame::ControllerChange(TObject* Sender) {
    if (TChannelForm* form = CompOwningForm(this)) form->ControllerChange(Sender);
}

void TVantleExpDyn2Frame::ReadoutValueChange(TObject* Sender) {
    if (TChannelForm* form = CompOwningForm(this)) form->ReadoutValueChange(Sender);
}

namespace {

// A touch area grown by Side to the left and right and Vertical up and down.
void D2GrowTouch(tIndicator32& C, int32_t Side, int32_t Vertical) {
    const TRect r = C.BoundsRect();
    C.TouchRect = {r.Left - Side, r.Top - Vertical, r.Right + Side, r.Bottom + Vertical};
}

// The line is one pixel high at top 49, the middle of the key section's captions, which stand at
// top 44 and are 10 high.
tPXBevel32* D2Connector(TTouchFrame& Frame, const char* Name, int32_t L, int32_t W) {
    auto* b = PlaceControl<tPXBevel32>(Frame, Name, L, 49, W, 1);
    b->SetColor(clSilver);
    b->TouchRect = {};
    return b;
}

} // namespace

tRotary32* TVantleExpDyn2ModelFrame::MakeCommonControls(const char* ThresholdName, const char* MarkName,
                                                        const char* KeyCaption, TColor OtherText) {
    BackgroundImage = PlaceBackground(*this, CompFrameWidth, CompFrameHeight);
    BackgroundImage->SetName("BackgroundImage");
    GateDynamicsInMeter = CompMeter(*this, "GateDynamicsInMeter", CompInMeterLeft, 8, Dyn2Header(48), true);
    // The mono and left meters share parameter 48 and the right one has 52, while the surround
    // meter is created with header 0.
    LeftGateDynamicsInMeter = CompMeter(*this, "LeftGateDynamicsInMeter", CompInMeterLeft - 2, 5, Dyn2Header(48), false);
    RightGateDynamicsInMeter = CompMeter(*this, "RightGateDynamicsInMeter", CompInMeterLeft + 5, 5, Dyn2Header(52), false);
    SurroundGateDynamicsInMeter = CompMeter(*this, "SurroundGateDynamicsInMeter", CompInMeterLeft, 4, 0, false);
    InputLabel = PlaceLabel(*this, "InputLabel", CompInMeterLeft - 10, 48, 30, 10, "input");
    Mark = CompThresholdMark(*this, MarkName, Dyn2Header(14));
    VantleOnButton = CompSwitch(*this, "VantleOnButton", CompOnLeft, 10, Dyn2Header(2));
    PlaceLabel(*this, "OnLabel", CompOnLeft + 2, 30, 20, 10, "on");

    // The knob, readout and mark all use parameter 14, so they follow the same threshold, from -60
    // to 0 dB.
    const tCompColumn thresh = CompKnobColumn(*this, ThresholdName, "ThreshReadout", "ThreshReadoutLabel", 100,
                                              Dyn2Header(14), cv_Lin, -60, 0, "dB", "thresh");
    ThreshReadout = thresh.Readout;
    ThreshReadoutLabel = thresh.Unit;

    // The key section along the foot: where the key comes from, the compressor's side-chain
    // switch, the key switch and its listen.
    ExternalKeyLabel = PlaceLabel(*this, "ExternalKeyLabel", 134, 44, 94, 10, "external key/side-chain");
    SCBevel = D2Connector(*this, "SCBevel", 176, 3);
    // This switch belongs to the compressor although it stands in this frame: its header is
    // CompDyn1(55), while the gate key below has the same parameter number under Dyn2Header.
    CompSCButton = CompSwitch(*this, "CompSCButton", 266, 38, CompDyn1(55));
    CompSCLabel = PlaceLabel(*this, "CompSCLabel", 286, 44, 40, 10, "comp s/c");
    SCBevel2 = D2Connector(*this, "SCBevel2", 251, 5);
    GateKeyButton = CompSwitch(*this, "GateKeyButton", 354, 38, Dyn2Header(55));
    PlaceLabel(*this, "GateKeyLabel", 374, 44, 40, 10, KeyCaption);
    GateKeySoloButton = CompSwitch(*this, "GateKeySoloButton", 430, 38, Dyn2Header(23));
    PlaceLabel(*this, "GateKeySoloLabel", 450, 44, 46, 10, "key listen");
    KeyRouteLabel = PlaceLabel(*this, "KeyRouteLabel", 500, 40, 54, 14, "self", Dyn2Header(22));
    KeyRouteLabel->SetColor(clBlack);
    KeyRouteLabel->SetBorderSize(1);
    KeyRouteLabel->SetAlignment(taCenter);
    KeyRouteLabel->Font().SetColor(clWhite);
    // Both lines are moved into the gaps of the key row. SCBevel goes from 176 to 234 and becomes
    // 12 wide, between the key caption ending at 228 and the switch at 266; SCBevel2 goes from 251
    // to 328, also 12 wide, before the switch at 354.
    SCBevel->SetBounds(SCBevel->Left() + 58, SCBevel->Top(), SCBevel->Width() + 9, SCBevel->Height());
    SCBevel2->SetBounds(SCBevel2->Left() + 77, SCBevel2->Top(), SCBevel2->Width() + 7, SCBevel2->Height());
    // The label spans 500 to 554 by 40 to 54, so its touch area becomes 480 to 574 by 30 to 64.
    D2GrowTouch(*KeyRouteLabel, 20, 10);

    MakeFilterSection(*this, mtTamblorDyn2, OtherText);

    // These are plain copies for the base class's fields, so they must come after the filter
    // section and switches have been made. StereoLinkButton and its label are not set here and
    // stay null.
    FiltersGraph = FiltersGraphVantleIndicator;
    SCButton = CompSCButton;
    SCLabel = CompSCLabel;
    GateButton = GateKeyButton;
    RouteLabel = KeyRouteLabel;
    VantleButton = VantleOnButton;
    FiltersButton = FiltersOnButton;
    GateSoloButton = GateKeySoloButton;
    // The knob is returned rather than stored, because each concrete frame keeps it under a field
    // name of its own.
    return thresh.Knob;
}

// Until this has run the three range fields are null, and TVantleExpGateFrame::MoveReadoutLabels
// uses the unit label without a check.
void TVantleExpDyn2ModelFrame::MakeRange(int32_t Left, float Max, const char* Caption) {
    const tCompColumn range = CompKnobColumn(*this, "GateRange", "GateRangeReadout", "RangeReadoutLabel", Left,
                                             Dyn2Header(10), cv_Lin, 0, Max, "dB", Caption);
    GateRange = range.Knob;
    GateRangeReadout = range.Readout;
    RangeReadoutLabel = range.Unit;
}

// The arguments are references to the caller's pointers and are overwritten; the meters still
// belong to the frame.
void TVantleExpDyn2ModelFrame::GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter,
                                         tVMeter32*& RightInputMeter, tVMeter32*& SurroundInputMeter) {
    MonoInputMeter = GateDynamicsInMeter;
    LeftInputMeter = LeftGateDynamicsInMeter;
    RightInputMeter = RightGateDynamicsInMeter;
    SurroundInputMeter = SurroundGateDynamicsInMeter;
}

void TVantleExpDyn2ModelFrame::GetThresholdIndicators(tVSlider32*& ThresholdIndicator) { ThresholdIndicator = Mark; }

// The offset is ignored and the caption is placed from the surround meter's current position, so
// move the meter first. A meter at 60 puts the caption at 28; repeating the call changes nothing,
// and a hidden meter leaves the caption where it is.
void TVantleExpDyn2ModelFrame::MoveMeterLabels(int32_t) {
    if (SurroundGateDynamicsInMeter->Visible()) InputLabel->SetLeft(SurroundGateDynamicsInMeter->Left() - 32);
}

} // namespace zx
