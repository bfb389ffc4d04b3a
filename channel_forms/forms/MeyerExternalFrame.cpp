/*
 * Builds the strip's space-map section and decides which of its controls the operator may move. A
 * whole record arrives through InitMeyerSpaceMapData, a single item through updatecontrols; both
 * write label captions, and the enabling rules read those captions back as their state.
 * bAllControlEnabled keeps what the maps allow and bPlayControlEnabled whether a trajectory is
 * named. The touch keys and a playing trajectory hold single controls back on top of that, so
 * captions have to be set before the rules run.
 */
#include "channel_forms/forms/MeyerExternalFrame.h"

#include <string>

#include "channel_forms/forms/ExternalFrameCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ChannelQueries.h"

namespace zx {

namespace {

// Names are compared with this text exactly; any other text counts as an assigned map or
// trajectory.
const std::string Unassigned = "(unassigned)";
constexpr uint32_t ObjectNumberHeader = ExternalHeader(5);

tPXButton32* MeyerKey(TStripExternalFrame& Frame, tPXButton32* Key, const char* Caption) {
    (void)Frame;
    Key->SetCaption(Caption);
    Key->SetAlignment(taCenter);
    Key->Font().SetSize(5);
    Key->SetColor(0x6A6A6A);
    Key->SetActiveColour(clYellow);
    return Key;
}

} // namespace

TMeyerExternalFrame::TMeyerExternalFrame(TComponent* AOwner) : TStripExternalFrame(AOwner) {
    SetName("MeyerExternalFrame");
    SetBounds(0, 0, 140, 100);
    BackgroundBevel = AddControl<tPXBevel32>("BackgroundBevel", 0, 0, 85, 100, 0);
    BackgroundBevel->SetColor(0x3A3A3A);
    MeyerJoystick = AddControl<tJoystick32>("MeyerJoystick", 4, 4, 55, 45, ExternalHeader(10));
    MeyerJoystick->SetKnobWidth(15);
    MeyerJoystick->SetKnobHeight(15);
    MeyerJoystick->SetValue(127);
    MeyerJoystick->SetValueFB(127);
    RateSlider = AddControl<tVSlider32>("RateSlider", 64, 4, 9, 45, ExternalHeader(18));
    TouchXY = MeyerKey(*this, AddControl<tPXButton32>("TouchXY", 62, 52, 21, 10, ExternalHeader(21)), "TouchXy");
    CrossfadeSlider = AddControl<tHSlider32>("CrossfadeSlider", 4, 52, 55, 8, ExternalHeader(14));
    CrossfadeSlider->SetColor(0x505050);
    SpreadSlider = AddControl<tHSlider32>("SpreadSlider", 4, 62, 55, 8, ExternalHeader(16));
    SpreadSlider->SetColor(0x505050);
    SpreadSlider->SetCaption("spread");
    TouchCrossFade = MeyerKey(*this, AddControl<tPXButton32>("TouchCrossFade", 62, 63, 21, 10, ExternalHeader(23)),
                              "TouchCrossfade");
    touchspread = MeyerKey(*this, AddControl<tPXButton32>("touchspread", 62, 74, 21, 10, ExternalHeader(25)),
                           "TouchSpread");
    touchrate = MeyerKey(*this, AddControl<tPXButton32>("touchrate", 74, 4, 10, 20, ExternalHeader(27)), "TouchRate");
    PlayPauseButton = MeyerKey(*this, AddControl<tPXButton32>("PlayPauseButton", 4, 74, 18, 11, ExternalHeader(17)),
                               "play");
    StopButton = MeyerKey(*this, AddControl<tPXButton32>("StopButton", 24, 74, 18, 11, ExternalHeader(19)), "stop");
    TrajectoryStatus = AddControl<tPXLabel32>("TrajectoryStatus", 44, 74, 17, 11, 0);
    TrajectoryStatus->SetCaption("Stop");
    MeyerSpaceMapNameA = AddControl<tPXLabel32>("MeyerSpaceMapNameA", 2, 87, 40, 11, ExternalHeader(22));
    MeyerSpaceMapNameB = AddControl<tPXLabel32>("MeyerSpaceMapNameB", 43, 87, 40, 11, ExternalHeader(24));
    for (tPXLabel32* l : {TrajectoryStatus, MeyerSpaceMapNameA, MeyerSpaceMapNameB}) {
        l->SetColor(clBlack);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(5);
    }
    // Beyond the strip's visible width.
    ExtJoystickFBSlider = AddControl<tVSlider32>("ExtJoystickFBSlider", 90, 4, 9, 40, ExternalHeader(12));
    SubLevelSlider = AddControl<tVSlider32>("SubLevelSlider", 100, 4, 9, 40, ExternalHeader(18));
    RightPanSlider = AddControl<tVSlider32>("RightPanSlider", 110, 4, 9, 40, ExternalHeader(20));
    RightDistanceSlider = AddControl<tVSlider32>("RightDistanceSlider", 120, 4, 9, 40, ExternalHeader(22));
    RightSubLevelSlider = AddControl<tVSlider32>("RightSubLevelSlider", 130, 4, 9, 40, ExternalHeader(28));
    touchrate2 = MeyerKey(*this, AddControl<tPXButton32>("touchrate2", 90, 50, 20, 10, ExternalHeader(27)), "TouchRate");
    LeftKnob15Button = AddControl<tPXButton32>("LeftKnob15Button", 90, 62, 15, 15, 0);
    RightKnob15Button = AddControl<tPXButton32>("RightKnob15Button", 110, 62, 15, 15, 0);
    for (tIndicator32* c : {static_cast<tIndicator32*>(LeftKnob15Button), static_cast<tIndicator32*>(RightKnob15Button)})
        c->SetVisible(false);

    // The rules further down work on Joystick, because the designed pointer is null after the
    // swap. Settings made through MeyerJoystick therefore have to stand above this line.
    ReplaceJoystick(MeyerJoystick, Make<tMeyerJoystick>(this), "MeyerExternalFrameJoystick");
    // The new bar takes the designed slider's width, which is read before the swap.
    tStripWidthSlider* spread = ReplaceWidthSlider(SpreadSlider, "MeyerExternalFrameWidthSlider", SpreadSlider->Width());
    spread->SetActiveColour(0x4CB122);
    // Each track runs the full length of its slider in the direction of travel: the width of the
    // horizontal crossfade, designed as 55, and the height of the vertical rate, designed as 45.
    CrossfadeSlider->TrackLength = CrossfadeSlider->Width();
    RateSlider->TrackLength = RateSlider->Height();
    bPlayControlEnabled = false;
    // The frame's own handlers follow the common wiring, so where both set the same event the one
    // below holds.
    WireCommonEvents();
    PlayPauseButton->OnValueChange = [this](TObject* S) { MeyerTrajectoryPlayPauseStatus(S); };
    StopButton->OnValueChange = [this](TObject* S) { MeyerTrajectoryStopStatus(S); };
    TouchXY->OnValueChange = [this](TObject* S) { TouchXYChange(S); };
    // Both events of this key lead to one handler. It only derives the slider's state from the
    // key's value, so running twice for one change does no harm.
    TouchCrossFade->OnChange = [this](TObject* S) { TouchCrossFadeChange(S); };
    TouchCrossFade->OnValueChange = [this](TObject* S) { TouchCrossFadeChange(S); };
    touchspread->OnValueChange = [this](TObject* S) { TouchSpreadChange(S); };
    touchrate->OnValueChange = [this](TObject* S) { TouchRateChange(S); };
}

// Null on a strip of another kind, so callers have to check the result.
tChannel* TMeyerExternalFrame::GetChannel() const {
    auto* input = dynamic_cast<TInputChannelForm*>(Owner());
    return input ? input->Channel : nullptr;
}

// The three captions come first because RefreshSpaceMapState judges the maps and the playing state
// by the labels, not by Rec.
void TMeyerExternalFrame::InitMeyerSpaceMapData(const tMeyerExternalControlRec& Rec) {
    MeyerSpaceMapNameA->SetCaption(Rec.SpaceMapAName.str());
    MeyerSpaceMapNameB->SetCaption(Rec.SpaceMapBName.str());
    TrajectoryStatus->SetCaption(Rec.TrajectoryStatus.str());
    RefreshSpaceMapState();
    bPlayControlEnabled = Rec.TrajectoryName.str() != Unassigned;
    TChannelForm* strip = Strip();
    tController* object = strip ? strip->GetMessageHeaderController(ObjectNumberHeader) : nullptr;
    if (!object) return;
    objectNumber = RoundValue(object->OutputValue);
    // An object without a number takes its channel's, when no channel uses that yet.
    const tChannel* channel = GetChannel();
    // With object number 0 on logical channel 12, the object becomes 12 if 12 is free. If 12 is in
    // use, the number stays 0.
    if (objectNumber == 0 && channel &&
        !ExternalFrameCalls().CheckForExtChannelInList(channel->DataRec.nLogicalChannel)) {
        // The change reaches the controller through the strip's change path, queued.
        strip->UpdateController(*object, static_cast<float>(channel->DataRec.nLogicalChannel));
        // Set here directly, since the queued change may not have reached the controller yet.
        objectNumber = channel->DataRec.nLogicalChannel;
    }
}

void TMeyerExternalFrame::updatecontrols(int32_t Item, const tMeyerExternalControlRec& Rec) {
    switch (Item) {
    case 21:
        TrajectoryStatus->SetCaption(Rec.TrajectoryStatus.str());
        ReceivedTracjectoryStatusUpdate();
        break;
    case 22:
    case 23: {
        tPXLabel32* label = Item == 22 ? MeyerSpaceMapNameA : MeyerSpaceMapNameB;
        // A name label without a controller keeps its caption; the refresh below still runs and
        // judges the caption as it stands.
        if (label->TagController)
            label->SetCaption(Item == 22 ? Rec.SpaceMapAName.str() : Rec.SpaceMapBName.str());
        RefreshSpaceMapState();
        break;
    }
    case 25: bPlayControlEnabled = Rec.TrajectoryName.str() != Unassigned; break;
    default: break;
    }
}

void TMeyerExternalFrame::RefreshSpaceMapState() {
    const bool a = MeyerSpaceMapNameA->Caption() != Unassigned;
    const bool b = MeyerSpaceMapNameB->Caption() != Unassigned;
    // With only map A assigned this enables the crossfade along with the rest, and the line below
    // turns it off again. The order cannot be swapped.
    EnableAllControls(a || b);
    // Crossfading needs both maps.
    if (a != b) CrossfadeSlider->SetEnabled(false);
}

// Stores the maps' verdict, then applies it to the controls that nothing else holds. A control
// whose touch key is at 1 is left as it is; when the key is released, TouchKeyChange gives it the
// stored verdict. The joystick has a second holder, a playing trajectory.
void TMeyerExternalFrame::EnableAllControls(bool Value) {
    bAllControlEnabled = Value;
    const bool playing = bPlayControlEnabled && TrajectoryStatus->Caption() == "Play";
    if (TouchXY->Value() != 1 && !playing) Joystick->SetEnabled(Value);
    if (TouchCrossFade->Value() != 1) CrossfadeSlider->SetEnabled(Value);
    if (touchspread->Value() != 1) SpreadSlider->SetEnabled(Value);
    if (touchrate->Value() != 1) RateSlider->SetEnabled(Value);
}

// A playing trajectory owns the joystick, but only while one is named: without a name the status
// "Play" locks nothing. Any other status gives the joystick back what the maps allow.
void TMeyerExternalFrame::ReceivedTracjectoryStatusUpdate() {
    if (bPlayControlEnabled && TrajectoryStatus->Caption() == "Play") Joystick->SetEnabled(false);
    else Joystick->SetEnabled(bAllControlEnabled);
}

void TMeyerExternalFrame::MeyerTrajectoryPlayPauseStatus(TObject* /*Sender*/) {
    // The caption is the state that the joystick rule tests, so it is written before the rule
    // runs. Any nonzero key value reads as playing.
    TrajectoryStatus->SetCaption(PlayPauseButton->Value() != 0 ? "Play" : "Pause");
    ReceivedTracjectoryStatusUpdate();
}

// The key's value is not looked at: each value change it reports counts as a stop.
void TMeyerExternalFrame::MeyerTrajectoryStopStatus(TObject* /*Sender*/) {
    TrajectoryStatus->SetCaption("Stop");
    ReceivedTracjectoryStatusUpdate();
}

// At 1 the control is taken from the operator; at other values it returns to what the maps allow,
// which need not be on. With no map assigned, releasing the spread key leaves the spread slider
// disabled.
void TMeyerExternalFrame::TouchKeyChange(const tPXButton32& Key, tIndicator32& Control) {
    Control.SetEnabled(Key.Value() == 1 ? false : bAllControlEnabled);
}

void TMeyerExternalFrame::TouchXYChange(TObject* /*Sender*/) { TouchKeyChange(*TouchXY, *Joystick); }

void TMeyerExternalFrame::TouchCrossFadeChange(TObject* /*Sender*/) { TouchKeyChange(*TouchCrossFade, *CrossfadeSlider); }

void TMeyerExternalFrame::TouchSpreadChange(TObject* /*Sender*/) { TouchKeyChange(*touchspread, *SpreadSlider); }

void TMeyerExternalFrame::TouchRateChange(TObject* /*Sender*/) { TouchKeyChange(*touchrate, *RateSlider); }

} // namespace zx
