// The input strip's changing make-up: the surround and outside panners' handlers, the branded
// processing view with its insert position picker, and the send rows assigned to KLANG.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/ProcessingView.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/VantleCompressorFram.h"
#include "channel_forms/forms/VantleFiltersFram.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalData.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The console's outside-panner options and the channel's matching bits.
constexpr uint16_t VwExtLISA = 1 << 2, VwExtDnB = 1 << 4, VwExtAFM = 1 << 5, VwExtMeyer = 1 << 6;
// A mask rather than a count: ExternalControllers is tested with & so that its other bits do not
// matter.
constexpr uint8_t VwExternalOn = 1;
// InsertAFrame gets this width back on each rebuild, because the branded view sets it to 0.
constexpr int32_t VwStripWidth = 85;
// The aux send parameters a send row drives without and with KLANG.
constexpr uint8_t VwParLevel = 1, VwParOn = 2, VwParKlangLevel = 12, VwParKlangOn = 13;

// The high byte of a channel ID names its section and the low byte its place there, so 0x0503 is
// section 5, number 3. A null channel counts as not a multi, which lets an empty strip take the
// ordinary path.
bool VwIsMulti(const tChannel* C) { return C && static_cast<uint8_t>(C->DataRec.ID >> 8) == ctMultis; }

// Gives null both for an empty slot and for a component that is not a tIndicator32, so callers
// test the result before using it.
tIndicator32* VwSlot(const tSendRec& Row, tAuxSendSlot S) { return dynamic_cast<tIndicator32*>(Row.SendComponents[S]); }

// Swaps only the lowest byte and keeps the upper three, so the control stays on the same send:
// 0x00050301 with parameter 12 becomes 0x0005030C.
uint32_t VwWithParameter(uint32_t Header, uint8_t Parameter) { return (Header & 0xFFFFFF00u) | Parameter; }

// Rounds to the nearest integer, so a controller float of 0.9999 still matches case 1, where a
// plain cast would give 0.
int32_t VwRounded(float Value) { return static_cast<int32_t>(std::lround(Value)); }

// The outside party the console's options name first; 0 none.
uint16_t VwExternalParty() {
    // Several option bits may be set at once, and the order of the list below settles it: with
    // both the LISA and the AFM bit set the answer is LISA.
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    for (uint16_t party : {VwExtLISA, VwExtDnB, VwExtAFM, VwExtMeyer})
        if (options & party) return party;
    return 0;
}

// A slider's controller takes its response table's value at Position.
void VwSetAt(TChannelForm& Form, tIndicator32* Control, int32_t Position) {
    // Missing and unbound controls are skipped, so callers may pass optional sliders unchecked.
    // Position is looked up in this control's own curve, and the control itself is not moved.
    if (Control && Control->TagController) Form.UpdateController(*Control->TagController, Control->FindCurveValue(Position));
}

} // namespace

tAFMPolar AFMPolarPosition(int32_t Value, int32_t FrontBack) {
    // Both inputs are centred on 127 and front-back is flipped, so a smaller FrontBack gives a
    // larger y. The added 0.01 keeps x and y off zero for whole-number input, so atan2 never gets
    // two zeros.
    const double x = Value - 127 + 0.01, y = 127 - FrontBack + 0.01;
    // The quarter turn moves the zero direction. Value 255 with FrontBack 127 gives x 128.01 and y
    // 0.01, an angle just over 90 and an azimuth of about 0.25, with a distance of about 1.0. A
    // corner such as 255, 0 reaches a distance of about 1.41.
    double angle = std::atan2(y, x) * 180.0 / std::numbers::pi + 90.0;
    // atan2 plus 90 runs from -90 to 270, so only the negative quarter needs wrapping. Value 0
    // with FrontBack 255 gives about -44.8, which becomes 315.2 and is returned as about 0.88.
    if (angle < 0) angle += 360.0;
    return {static_cast<float>(std::sqrt(x * x + y * y) * 2.0 / 255.0), static_cast<float>(angle / 360.0)};
}

// ---- Surround panner ----

void TInputChannelForm::SetPanBackground() {
    tJoystick32* joystick = SurroundPanFrame->Joystick;
    if (!joystick) return;
    const char* name = nullptr;
    // Buss mode 4 has one picture and does not consult the sub route key. In the other modes the
    // key's controller chooses, and without a bound controller the name stays null.
    if (MaxBussMode == 4) {
        name = "PanBackground40";
    } else if (const tController* lfe = BoundController(SurroundPanFrame->SubRouteButton)) {
        // The newest value: a touch on the key is seen before the change is carried out.
        switch (VwRounded(lfe->NextValue)) {
        case 0: name = "PanBackground50"; break;
        case 1: name = "PanBackground01"; break;
        case 2: name = "PanBackground51"; break;
        default: break;
        }
    }
    // A null name means that no picture fits the state, for instance a key value other than 0, 1
    // or 2. The joystick then keeps the picture it has.
    if (!name) return;
    if (const tBackgroundImage* picture = BackgroundsForm().Template(name)) joystick->SetBackGlyph(&picture->Bitmap);
}

void TInputChannelForm::SurroundPanFrameJoystickChange(TObject* /*Sender*/) {
    tJoystick32& joystick = *SurroundPanFrame->Joystick;
    // One joystick move feeds two controllers: its own takes the joystick's curve value here, and
    // the front-back one is written through the slider below. Without a slider only the first is
    // written.
    if (joystick.TagController) UpdateController(*joystick.TagController, joystick.CurveValue());
    tVSlider32* fb = SurroundPanFrame->PanFBSlider;
    if (!fb) return;
    // The slider's curve is read at the joystick's front-back position, because the slider itself
    // still stands at its old value until SetValue below.
    VwSetAt(*this, fb, joystick.ValueFB());
    // The slider follows without moving the joystick back.
    SurroundPanFramePanFBSliderChanging = true;
    // SetValue can set off the slider's value handler, which would call SetValueFB on the joystick
    // in the middle of its own change. The flag has to be up around exactly this call.
    fb->SetValue(joystick.ValueFB());
    SurroundPanFramePanFBSliderChanging = false;
}

void TInputChannelForm::SurroundPanFramePanFBSliderValueChange(TObject* /*Sender*/) {
    // The flag is set only while the joystick is moving the slider. Any other change of the
    // slider's value passes on to the joystick, so the two show the same position.
    if (SurroundPanFramePanFBSliderChanging) return;
    SurroundPanFrame->Joystick->SetValueFB(SurroundPanFrame->PanFBSlider->Value());
}

void TInputChannelForm::SurroundPanFrameSubRouteButtonChange(TObject* Sender) {
    // The controller change goes first because SetPanBackground picks its picture from that
    // controller's NextValue.
    ControllerChange(Sender);
    SetPanBackground();
}

// Only the picture is refreshed here, and no controller is written, since the value has already
// changed.
void TInputChannelForm::SurroundPanFrameSubRouteButtonValueChange(TObject* /*Sender*/) { SetPanBackground(); }

// ---- Outside panner ----

void TInputChannelForm::ExternalFrameJoystickChange(TObject* Sender) {
    if (!dynamic_cast<tJoystick32*>(Sender) || !ExternalFrame) return;
    TStripExternalFrame& frame = *ExternalFrame;
    // The frame handles the move first. If it writes its own controllers, the method stops at the
    // next line so that the same move is not written a second time from here.
    frame.ExtJoystickChange(Sender);
    if (frame.WritesOwnControllers()) return;
    auto* joystick = dynamic_cast<tExternalJoystick*>(Sender);
    if (!joystick) return;
    const uint16_t party = VwExternalParty();
    tVSlider32* fb = frame.GetFBControl();
    // This branch also covers the case where no party is set (0): the main pair is written and the
    // right-hand pair is left alone.
    if (party != VwExtAFM) {
        VwSetAt(*this, joystick, joystick->Value());
        // The slider's scale runs opposite to the joystick's front-back axis, so a joystick value
        // of 0 is looked up at 255 and a value of 200 at 55.
        VwSetAt(*this, fb, 255 - joystick->ValueFB());
        // LISA is the one party in this branch that also drives the second pair of controls, with
        // the distance flipped in the same way.
        if (party == VwExtLISA) {
            VwSetAt(*this, frame.RightPanSlider, joystick->RightPan());
            VwSetAt(*this, frame.RightDistanceSlider, 255 - joystick->RightDistance());
        }
        return;
    }
    // With the option at 0 the AFM controllers take plain positions, the same four writes as for
    // LISA. With any other value they take distance and azimuth, worked out below.
    if (ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue == 0) {
        VwSetAt(*this, joystick, joystick->Value());
        VwSetAt(*this, fb, 255 - joystick->ValueFB());
        VwSetAt(*this, frame.RightPanSlider, joystick->RightPan());
        VwSetAt(*this, frame.RightDistanceSlider, 255 - joystick->RightDistance());
        return;
    }
    // Distance and azimuth.
    auto polar = [this](tIndicator32* Distance, tIndicator32* Angle, const tAFMPolar& P) {
        // The polar figures go straight to the controllers without a response curve, because
        // AFMPolarPosition has already scaled them.
        if (Distance && Distance->TagController) UpdateController(*Distance->TagController, P.Distance);
        if (Angle && Angle->TagController) UpdateController(*Angle->TagController, P.Angle);
    };
    // In polar mode the meaning of the controls shifts: the joystick's controller takes the
    // distance and the front-back slider's takes the azimuth. ValueFB is passed unflipped, as
    // AFMPolarPosition does the flipping itself.
    polar(joystick, fb, AFMPolarPosition(joystick->Value(), joystick->ValueFB()));
    // The second pair follows the same pattern, so RightPanSlider's controller receives the
    // distance and RightDistanceSlider's the angle, whatever their names suggest.
    polar(frame.RightPanSlider, frame.RightDistanceSlider,
          AFMPolarPosition(joystick->RightPan(), joystick->RightDistance()));
}

void TInputChannelForm::OutputTouched(TPoint TouchPoint, uint8_t RouteView) {
    const tIndicator32* panner = BussRoutingFrame->Panner;
    const bool external = Channel && (Channel->DataRec.ExternalControllers & VwExternalOn) != 0;
    // The touch goes to the outside panner only in route view 0, with the surround panner hidden,
    // the channel's external bit set and the touch above the panner's lower edge. Everything else
    // falls through to the base class.
    if (RouteView == 0 && !SurroundPanFrame->Visible() && external && panner &&
        TouchPoint.Y < panner->Top() + panner->Height()) {
        PannerTouched();
        return;
    }
    TChannelForm::OutputTouched(TouchPoint, RouteView);
}

void TInputChannelForm::PannerTouched() {
    // Works as a toggle for this screen. The open form is looked for before the channel is
    // examined, so it can still be closed when the strip has no channel or the external bit has
    // been cleared.
    if (TTouchForm* open = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm) {
        open->Close();
        return;
    }
    if (Channel && (Channel->DataRec.ExternalControllers & VwExternalOn) != 0) DisplayExternalForm();
}

void TInputChannelForm::UpdateMeyerControls(int32_t Index) {
    if (!ExternalFrame || !Channel) return;
    ExternalFrame->updatecontrols(Index, MeyerExternalControlRec(Channel->DataRec.ID));
    // The same control may be on show twice, in the strip's frame and in the screen's open form,
    // so both are updated for this index.
    if (TTouchForm* open = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm)
        ExpandedFormCalls().UpdateMeyerControls(*open, Index);
}

void TInputChannelForm::AssignSetupForm() {
    TChannelForm::AssignSetupForm();
    // The open setup panel's routing list follows the new channel.
    if (auto* setup = dynamic_cast<TInputSetupForm*>(ChannelFormGlobals().Screens[nWS % ChannelFormScreens].SetupForm))
        setup->RefreshRouting();
}

// ---- The branded processing view ----

void TInputChannelForm::ConnectProcessingHandlers() {
    // Handlers belong to the frame objects, so this must run again after each rebuild. For the
    // filter readouts it puts a specific handler in place of any general one set while the frame
    // was being replaced.
    FiltersFrame->HiFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameHiFilterReadoutValueChange(S); };
    FiltersFrame->LoFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameLoFilterReadoutValueChange(S); };
    TCompressorFrame& comp = *CompressorFrame;
    // Some compressor frames may lack these readouts, hence the null test on each. The gate's
    // threshold readout gets the same test further down.
    for (tPXLabel32* r : {comp.CompThreshReadout, comp.CompGainReadout})
        if (r) r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    // The compressor frame hands the in-meter's handler on to the meters of every width.
    if (comp.DynamicsInMeter)
        comp.DynamicsInMeter->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsInMeterValueChange(S); };
    if (comp.DynamicsMultiTallyButton)
        comp.DynamicsMultiTallyButton->OnValueChange = [this](TObject* S) { DynamicsMultiTallyButtonValueChange(S); };
    // The mode tally is reached through the branded frame type, so with the ordinary compressor
    // frame the cast gives null and nothing is connected.
    if (auto* vantle = dynamic_cast<TVantleCompressorFrame*>(CompressorFrame))
        vantle->DynamicsModeTallyButton->OnValueChange = [this](TObject* S) {
            VantleDynamicsModeTallyButtonValueChange(S);
        };
    ConnectReductionMeters();
    TGateFrame& gate = *GateFrame;
    if (gate.GateThreshReadout) gate.GateThreshReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    gate.GateRedInd->OnValueChange = [this](TObject* S) { GateFrameGateRedIndValueChange(S); };
    gate.ExtKeyLabel->OnValueChange = [this](TObject* S) { GateFrameExtKeyLabelValueChange(S); };
    gate.GateModeTallyButton->OnValueChange = [this](TObject* S) { GateFrameGateModeTallyButtonValueChange(S); };
}

void TInputChannelForm::DisplayVantleProcessing(bool ViewVantle) {
    if (!VantleProcessingEnabled()) return;
    // The order from here matters: surface rows are released, the channel is dropped, the frames
    // are swapped and connected, the channel is set again, and only then are the rows given back.
    tChannel* kept = Channel;
    // Rows the rebuild takes from this strip's surface controls, given back at the end.
    const std::vector<int32_t> rows = OnSurfaceSlot() ? ReleaseProcessingRows(*this) : std::vector<int32_t>{};
    // Dropping the channel before the frames are freed keeps the strip from working on a channel
    // through controls that are about to go.
    SetChannel(nullptr);

    // Each section's frame of the view, at the place of the one it replaces, hidden until the end.
    auto replace = [this](auto*& Field, auto* Made) {
        // The position has to be read before the next line frees the old frame.
        const int32_t top = Field->Top();
        FreeProcessingFrame(Field);
        Made->SetVisible(false);
        PlaceProcessingFrame(*this, *Made, top);
        // Readouts show their controllers' values, as the designed frames' do.
        for (int32_t i = 0; i < Made->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<tIndicator32*>(Made->Components(i));
                c && c->ControlType == ctlLabel && c->Name().ends_with("Readout"))
                c->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        // The field is a reference to the form's own pointer, so this makes the new frame the
        // current one. Until then it still holds the address of the freed frame, and nothing in
        // between may use it.
        Field = Made;
    };
    if (ViewVantle) replace(FiltersFrame, Make<TVantleFiltersFrame>(this));
    else replace(FiltersFrame, Make<TFiltersFrame>(this));
    // Restores the full width first, since an earlier branded view may have left it at 0. The
    // branded branch sets it to 0 again.
    InsertAFrame->SetWidth(VwStripWidth);
    if (ViewVantle) {
        // Unlike the other frames, an existing pre-amp is kept when the branded view is rebuilt,
        // so only a missing one is made. Its top is then set in either case.
        if (!PreAmpFrame) {
            PreAmpFrame = Make<TVantlePreAmpFrame>(this);
            PreAmpFrame->SetVisible(false);
            PlaceProcessingFrame(*this, *PreAmpFrame, InsertAFrame->Top());
        }
        PreAmpFrame->SetTop(InsertAFrame->Top());
        // Insert A lies under the pre-amp.
        InsertAFrame->SetWidth(0);
    } else {
        FreeProcessingFrame(PreAmpFrame);
    }
    if (ViewVantle) replace(EQFrame, Make<TVantleEQFrame>(this));
    else replace(EQFrame, Make<TEQFrame>(this));
    // This is a second pointer into the EQ frame. Left alone after the swap it would point into
    // the frame just freed.
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    if (ViewVantle) replace(CompressorFrame, Make<TVantleCompressorFrame>(this));
    else replace(CompressorFrame, Make<TCompressorFrame>(this));
    if (ViewVantle) replace(GateFrame, Make<TVantleGateFrame>(this));
    else replace(GateFrame, Make<TGateFrame>(this));
    ConnectProcessingHandlers();

    if (auto* gate = dynamic_cast<TVantleGateFrame*>(GateFrame)) {
        tPXButton32& position = *gate->VantlePositionButton;
        // The test uses the kept channel because the strip has been set to no channel at this
        // point.
        if (VwIsMulti(kept)) {
            position.SetVisible(false);
        } else {
            position.OnTouch = [this](TObject* S) { VantlePositionButtonTouch(S); };
            // The button acts on touch alone: touching opens or closes the picker, and choosing a
            // position there is handled by VantlePositionFrameSelectButtonChange.
            position.OnChange = nullptr;
            position.OnValueChange = [this](TObject* S) { VantlePositionButtonValueChange(S); };
        }
    } else {
        // The ordinary gate frame has no position button to close the picker with, so a picker
        // left open is hidden here.
        VantlePositionFrame->SetVisible(false);
    }

    // The channel returns only after the frames and their handlers are in place, so the new
    // controls can take up its values.
    SetChannel(kept);
    if (VantleViewFrame) {
        // The two keys are set as a pair with opposite values, so exactly one of them shows the
        // view in use.
        VantleViewFrame->ZXProcViewButton->SetValue(ViewVantle ? 0 : 1);
        VantleViewFrame->VantleProcViewButton->SetValue(ViewVantle ? 1 : 0);
    }
    CompressorFrame->SetMeterRects();
    CompressorFrame->SetCompSCIndicator();
    // The rows are assigned last of all, when the new controls exist and the channel is back on
    // the strip.
    for (int32_t row : rows) AssignRow(row);
    // The new frames were hidden as they were made. For a multi they are not shown here, and for
    // other strips the filters also stay hidden while the channel meters take their place.
    if (!VwIsMulti(kept)) {
        FiltersFrame->SetVisible(!ChannelMetersVisible);
        for (TTouchFrame* f : std::initializer_list<TTouchFrame*>{PreAmpFrame, EQFrame, CompressorFrame, GateFrame})
            if (f) f->SetVisible(true);
    }
    Invalidate();
}

void TInputChannelForm::CallSwitchProcessingView(bool ViewVantle) {
    // A strip that is not an unfolded multi hands the whole switch to its bank. The steps below
    // are for an unfolded one, which has to tell its partner, the command list and the remote
    // interface itself.
    if (!UnfoldedMulti) {
        RequestBankProcessingView(*this, ViewVantle);
        return;
    }
    if (!Channel) return;
    SwitchPartnerProcessingView(*this, ViewVantle);
    // The view travels as 1 for branded and 0 for ordinary. The remote command further down packs
    // it with the strip: strip 3 going to branded sends 3 << 16 | 1, or 0x00030001. Its second
    // word holds nWS, 7 and the current bank, so nWS 1 with bank 2 gives 0x00010702.
    CommandList().Execute(FaderBanksCommandSection, fbSwitchUnfoldedProcessingView, Channel->DataRec.ID,
                          ViewVantle ? 1 : 0, true);
    // The remote-control interface hears it as the strip's change on the unfold layer.
    if (const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS);
        layout && layout->CurrentLayer < layout->CurrentBank.size())
        LinkCalls().SendRemoteCommand(FaderBanksCommandSection, fbSwitchProcessingView,
                                      nStrip << 16 | (ViewVantle ? 1 : 0),
                                      nWS << 16 | 7 << 8 | layout->CurrentBank[layout->CurrentLayer]);
    ManualAssignment();
}

void TInputChannelForm::UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) {
    ShowActiveProcessing(VantleViewFrame, ZXActive, VantleActive);
}

void TInputChannelForm::ZXProcViewButtonChange(TObject* /*Sender*/) {
    // Both view keys run through ViewKeyChange and differ only in the flag for their view. The
    // switch itself is left to CallSwitchProcessingView, as it is for the toggle key.
    ViewKeyChange(*this, VantleViewFrame, false, [this](bool View) { CallSwitchProcessingView(View); });
}

void TInputChannelForm::VantleProcViewButtonChange(TObject* /*Sender*/) {
    ViewKeyChange(*this, VantleViewFrame, true, [this](bool View) { CallSwitchProcessingView(View); });
}

void TInputChannelForm::ToggleProcViewButtonChange(TObject* /*Sender*/) { CallSwitchProcessingView(!ViewingVantle); }

void TInputChannelForm::TubeModeReadoutValueChange(TObject* Sender) { FormatQuietReadout(*this, Sender); }

void TInputChannelForm::VantleDynamicsModeTallyButtonValueChange(TObject* Sender) {
    // Ignored while the strip does not show the branded view, since the tally belongs to that
    // view's compressor frame.
    if (!ViewingVantle) return;
    if (auto* vantle = dynamic_cast<TVantleCompressorFrame*>(CompressorFrame))
        vantle->DynamicsModeTallyButtonValueChange(Sender);
    // The frame has dealt with the new mode by now, so the indicators and the surface's dynamics
    // controls are brought up to date after it.
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

void TInputChannelForm::DisableVantlePositionsInUse() { DisableInsertPositionsInUse(Channel, *VantlePositionFrame); }

void TInputChannelForm::VantlePositionButtonTouch(TObject* Sender) {
    // The picker frame is shared by the handlers around this one: a touch toggles it, a value
    // change marks the current position in it, and a key inside it makes the choice.
    ToggleInsertPositionPicker(*this, *VantlePositionFrame, Sender);
}

void TInputChannelForm::VantlePositionButtonValueChange(TObject* /*Sender*/) {
    MarkInsertPosition(*VantlePositionFrame, GateFrame);
}

void TInputChannelForm::VantlePositionFrameSelectButtonChange(TObject* Sender) {
    PickInsertPosition(*this, *VantlePositionFrame, GateFrame, Sender);
}

// ---- KLANG sends ----

tSendRec* TInputChannelForm::KlangRow(int32_t SendIndex) {
    // The size is cast to signed so that a negative index compares as negative. The pointer leads
    // into Sends itself, so it must not be kept across a change in that vector's size.
    if (SendIndex >= 0 && SendIndex < static_cast<int32_t>(Sends.size())) return &Sends[static_cast<size_t>(SendIndex)];
    return nullptr;
}

void TInputChannelForm::SwitchKlangAssignment(int32_t SendIndex, bool Assigned) {
    tSendRec* row = KlangRow(SendIndex);
    // Each lookup from here passes a null along to the next, so a missing row, indicator,
    // controller, console or aux ends at the single test of aux, before anything is changed.
    tIndicator32* klang = row ? VwSlot(*row, asKlang) : nullptr;
    const tController* mode = BoundController(klang);
    tConsole* console = Console();
    // Builds the aux's channel ID from section byte 5 and the controller's band: band 3 gives
    // 0x503.
    const tChannel* aux = mode && console ? console->FindChannelID(static_cast<uint16_t>(0x500 + mode->ID.Band)) : nullptr;
    if (!aux) return;
    const bool bypassed = console->IsKlangBypassed();
    const tIndicator32* solo = VwSlot(*row, asKlangSolo);
    klang->SetVisible(Assigned);
    klang->SetEnabled(!bypassed);
    // An assigned row shows 1, or 2 when its KLANG solo is on as well. The solo slot may be empty
    // and then counts as off.
    klang->SetValue((Assigned ? 1 : 0) + (solo && solo->Value() != 0 ? 1 : 0));
    // The row's own pan gives way while the row is assigned to KLANG, and otherwise shows only for
    // an aux whose StereoMode is above 1.
    if (tIndicator32* pan = VwSlot(*row, asPan)) pan->SetVisible(!Assigned && aux->DataRec.StereoMode > 1);
    tIndicator32* gain = VwSlot(*row, asGain);
    tIndicator32* on = VwSlot(*row, asOnButton);
    // The surface's rows 1 and 2 of this strip let go of the controls about to change.
    if (OnSurfaceSlot())
        if (tSurface* s = GlobalSurface())
            if (tChannelSection* section = s->GetChannelSection(nWS))
                for (int32_t r = 1; r <= 2; ++r) {
                    tSurfaceRotary* rotary = section->GetChannelRotary(r, nStrip);
                    // Only a rotary or switch bound to this very row's control is released, so
                    // assignments to other sends survive. Nothing is bound again here: the callers
                    // do that with AssignRows.
                    if (rotary && gain && rotary->BoundComponent() == gain) tSurfaceAssigner::AssignRotary(rotary, nullptr);
                    tSurfaceSwitch* key = section->GetChannelSwitch(r, nStrip);
                    if (key && on && key->BoundComponent() == on) tSurfaceAssigner::UnassignSwitch(key);
                }
    // Bypass returns the row to the ordinary parameters while its indicator stays visible but
    // disabled. An assigned row drives parameters 12 and 13 normally, and 1 and 2 under bypass.
    const bool viaKlang = Assigned && !bypassed;
    // The readout moves with the gain, so the figure shown belongs to the parameter being driven.
    for (tIndicator32* c : {gain, VwSlot(*row, asReadout)})
        if (c) ReconnectControl(*c, VwWithParameter(c->MessageHeader, viaKlang ? VwParKlangLevel : VwParLevel));
    if (on) ReconnectControl(*on, VwWithParameter(on->MessageHeader, viaKlang ? VwParKlangOn : VwParOn));
}

void TInputChannelForm::ShowPrePostForKlang(tSendRec& Row) {
    const tConsole* console = Console();
    const tIndicator32* klang = VwSlot(Row, asKlang);
    tIndicator32* prePost = VwSlot(Row, asPrePost);
    if (!prePost || !klang) return;
    const bool enabled = console && console->IsKlangEnabled(), bypassed = console && console->IsKlangBypassed();
    // The pre/post key is hidden only when the row is assigned and KLANG is both enabled and not
    // bypassed. As it reads the indicator's value, it must run after SwitchKlangAssignment has set
    // it.
    prePost->SetVisible(klang->Value() < 1 || bypassed || !enabled);
}

void TInputChannelForm::SwitchKlangBypassed() {
    const tConsole* console = Console();
    const bool enabled = console && console->IsKlangEnabled();
    for (int32_t i = 0; i < static_cast<int32_t>(Sends.size()); ++i) {
        tSendRec& row = Sends[static_cast<size_t>(i)];
        const tIndicator32* klang = VwSlot(row, asKlang);
        // Rows without the indicator, or showing 0, are passed over and keep their present
        // connections.
        if (!klang || klang->Value() == 0) continue;
        // Only the enabled state is passed on. SwitchKlangAssignment reads the bypass state from
        // the console itself.
        SwitchKlangAssignment(i, enabled);
        ShowPrePostForKlang(row);
    }
    // Done once after the loop, since each switched row may have let go of surface controls.
    if (OnSurfaceSlot()) AssignRows();
}

void TInputChannelForm::AuxSendsFrameKlangIndicatorButtonChange(TObject* Sender) {
    auto* klang = dynamic_cast<tIndicator32*>(Sender);
    const tSendRec* row = SendRowOf(Sender);
    if (!klang || !row) return;
    // A press changes nothing: the key shows the KLANG solo again.
    const tController* solo = BoundController(VwSlot(*row, asKlangSolo));
    // With no solo controller, or a next value of 0, the key goes back to 1, and otherwise to 2,
    // the same figures an assigned row shows.
    klang->SetValue(!solo || VwRounded(solo->NextValue) == 0 ? 1 : 2);
}

void TInputChannelForm::AuxSendsFrameKlangIndicatorButtonValueChange(TObject* Sender) {
    const auto* sender = dynamic_cast<const tIndicator32*>(Sender);
    if (!sender || !sender->TagController) return;
    // The hidden locked rows lie beyond the shown ones.
    const int32_t index = sender->HelpContext;
    tSendRec* row = KlangRow(index);
    // Two limits apply: KlangRow checks the index against the rows that exist, and this line
    // against those that are shown.
    if (!row || index >= MaxSendVisible) return;
    tIndicator32* klang = VwSlot(*row, asKlang);
    const tController* mode = BoundController(klang);
    if (!mode) return;
    const tConsole* console = Console();
    const bool enabled = console && console->IsKlangEnabled();
    // With KLANG disabled the row is treated as unassigned, whatever its controller says.
    const int32_t a = enabled ? VwRounded(mode->OutputValue) : 0;
    // The indicator's visibility serves as the record of what was last applied. If mode is 1 and
    // it is already visible, only the solo figure is refreshed. If mode is 0 while it is visible,
    // the row is switched back in full.
    if ((a != 0) == klang->Visible()) {
        const tController* solo = BoundController(VwSlot(*row, asKlangSolo));
        klang->SetValue(solo && VwRounded(solo->OutputValue) != 0 ? 2 : 1);
    } else {
        SwitchKlangAssignment(index, a != 0);
        // A change marked as a display echo still switches the row's controls, but does not
        // reassign the surface rows.
        const bool echo = (sender->TagController->Changes & chDisplayEcho) != 0;
        if (OnSurfaceSlot() && !echo) AssignRows();
        // The faders follow when they carry this row's aux.
        const tController* spread = ActiveAuxToFadersControl();
        const tChannel* aux = spread ? spread->GetChannel() : nullptr;
        // The low byte of the aux's ID is compared with the controller's band, so the faders are
        // refreshed only when they spread this same aux.
        if (aux && static_cast<uint8_t>(aux->DataRec.ID) == mode->ID.Band) RefreshFaderAssignment();
    }
    // Runs after both branches, because either may have changed the indicator value that decides
    // the pre/post key.
    ShowPrePostForKlang(*row);
}

} // namespace zx
