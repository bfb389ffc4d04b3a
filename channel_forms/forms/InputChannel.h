#pragma once
// The touch-screen strip of an input channel: one 85-pixel column of the input, filters,
// insert A, EQ, compressor, gate, insert B, aux send rows, panner and routing and fader
// sections. The send rows are copies of the aux sends frame's row, one per visible send; rows
// beyond the visible ones are never made (scrolling points the made rows at other auxes), and
// three hidden rows serve the surface's aux rows locked to a send scrolled out of view.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TAuxSendsFrame;
class tChannel;
class TBussRoutingFrame;
class TButtonListFrame;
class TChannelMeterFrame;
class TCompressorFrame;
class TEQFrame;
class TStripExternalFrame;
class TFaderMuteFrame;
class TFiltersFrame;
class TGateFrame;
class TInputFrame;
class TInsertFrame;
class TSurroundPanFrame;
class TTalkDirectFrame;
class TVantlePreAmpFrame;
class TVantleViewFrame;
class tHSlider32;
class tTallyObject;

// The fourteen slots of a send row of the input strip.
enum tAuxSendSlot : uint8_t {
    asGain, asOnButton, asReadout, asReadoutdB, asLabel, asPan, asPrePost, asNodalIndicator, asLinkPan, asMixSafe,
    asNodeSolo, asNodeSafe, asKlang, asKlangSolo
};

class TInputChannelForm : public TChannelForm {
public:
    explicit TInputChannelForm(TComponent* AOwner);
    ~TInputChannelForm() override;

    // Designed frames, top to bottom.
    TInputFrame* InputFrame = nullptr;
    TChannelMeterFrame* ChannelMeterFrame = nullptr;   // over the input and filters, hidden at start
    TFiltersFrame* FiltersFrame = nullptr;
    TInsertFrame* InsertAFrame = nullptr;
    TEQFrame* EQFrame = nullptr;
    TCompressorFrame* CompressorFrame = nullptr;
    TGateFrame* GateFrame = nullptr;
    TInsertFrame* InsertBFrame = nullptr;
    TAuxSendsFrame* AuxSendsFrame = nullptr;
    TButtonListFrame* VantlePositionFrame = nullptr;   // hidden at start
    TTalkDirectFrame* TalkDirectFrame = nullptr;       // hidden at start
    TSurroundPanFrame* SurroundPanFrame = nullptr;     // hidden at start
    TBussRoutingFrame* BussRoutingFrame = nullptr;
    TFaderMuteFrame* FaderMuteFrame = nullptr;

    // Tick count at which the talk-to-direct button went on.
    uint32_t TalkPressedTime = 0;
    // The widest surround mode the console allows: 2 stereo, 3 LCR, 4 LCRS, 5 and above with LFE.
    uint8_t MaxBussMode = 2;
    bool SurroundPanFramePanFBSliderChanging = false;
    // The form shows one member of an unfolded multi-channel; set before SetChannel.
    bool UnfoldedMulti = false;
    // Made and freed at run time, owned by the form as components; none.
    TStripExternalFrame* ExternalFrame = nullptr;
    TVantleViewFrame* VantleViewFrame = nullptr;
    TVantlePreAmpFrame* PreAmpFrame = nullptr;
    // Hidden rows for surface aux rows 1..3 (index row - 1) locked to a send out of view; a slot
    // stays empty when the strip has too few rows to copy.
    std::array<tSendRec, 3> LockedSends{};
    // Hidden pan slider for the aux-to-faders pan on the surface; none without a send pan.
    tHSlider32* AuxToFaderAuxSendPan = nullptr;

    void FormCreate(TObject* Sender) override;
    void CreateSends() override;
    // The gain of every send row takes the whole row as its touch area.
    void SetAuxTouchRects();
    void SetChannel(tChannel* aChannel) override;
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    // The routing text follows a renamed group buss while connected.
    void ConnectBussRouteTallies(bool Connect);
    void SwitchMulti() override;
    void SetSectionLabel() override;
    void SetStereoMode() override;
    void SetMeterStandard(int32_t aStandard) override;
    void SetDynamicsIndicators();
    void DisplayChannelMeterFrame(bool Visible);
    void CheckAutoExpandFunctions(int32_t Module, int32_t Band) override;
    void PopupTimerEvent(TObject* Sender);
    // True (after selecting it) when this unfolded member is picked for linking.
    bool MultiLinkSelected();
    void umTouchScreen(TMessage& Message);
    void ControllerChange(TObject* Sender) override;

    // ---- Panner type and visible sends ----
    // The panner section by the console's widest buss mode and the channel's outside panner.
    void CheckPannerType();
    virtual void SetMaxSendVisible();
    void UpdateAuxSendsFrameHeight();
    // The outside panner's frame is made or freed.
    void DisplayExternalFrame(bool Visible, bool Reassign);
    // The standard/branded view switch above the sends (branded consoles).
    void DisplayVantleViewFrame();
    // The surround joystick's picture shows the widest mode's speakers and where the LFE goes.
    void SetPanBackground();
    // The joystick of the outside panner's frame moved: its values reach their controllers.
    void ExternalFrameJoystickChange(TObject* Sender);
    // A touch on the output section; on the stereo panner of a channel with an outside panner
    // it opens or closes the outside panner's form.
    void OutputTouched(TPoint TouchPoint, uint8_t RouteView) override;
    void PannerTouched() override;
    // The outside panner's frame and form show Meyer item Index of the channel.
    void UpdateMeyerControls(int32_t Index);
    void AssignSetupForm() override;

    // ---- Surround panner ----
    void SurroundPanFrameJoystickChange(TObject* Sender);
    void SurroundPanFramePanFBSliderValueChange(TObject* Sender);
    void SurroundPanFrameSubRouteButtonChange(TObject* Sender);
    void SurroundPanFrameSubRouteButtonValueChange(TObject* Sender);

    // ---- The branded processing view ----
    // The processing frames of the view replace those of the other; nothing on a console without
    // branded processing.
    void DisplayVantleProcessing(bool ViewVantle) override;
    // The view change goes through the bank commands (an unfolded member's through its member's
    // view bit), so that linked surfaces and consoles follow.
    void CallSwitchProcessingView(bool ViewVantle);
    void UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) override;
    void ZXProcViewButtonChange(TObject* Sender);
    void VantleProcViewButtonChange(TObject* Sender);
    void ToggleProcViewButtonChange(TObject* Sender);
    void TubeModeReadoutValueChange(TObject* Sender);
    void VantleDynamicsModeTallyButtonValueChange(TObject* Sender);
    // The positions inserts A and B take are not offered.
    void DisableVantlePositionsInUse();
    // The branded gate's position key opens or closes the position picker.
    void VantlePositionButtonTouch(TObject* Sender);
    void VantlePositionButtonValueChange(TObject* Sender);
    void VantlePositionFrameSelectButtonChange(TObject* Sender);

    // ---- KLANG sends ----
    // The row's controls drive the send's KLANG level and on key while it is assigned to KLANG
    // (and KLANG runs), else its level and on key.
    void SwitchKlangAssignment(int32_t SendIndex, bool Assigned);
    // KLANG's enable or bypass state changed: the rows in KLANG follow.
    void SwitchKlangBypassed();
    void AuxSendsFrameKlangIndicatorButtonChange(TObject* Sender);
    void AuxSendsFrameKlangIndicatorButtonValueChange(TObject* Sender);

    // ---- Send rows on the surface ----
    // The made rows show the auxes from the new scroll position on.
    void ScrollSends(int32_t Direction) override;
    // Every control of the row is pointed at the aux (its send, or the aux's own name and mix safe).
    void ReconnectSend(tSendRec& Row, uint16_t AuxID);
    // A locked aux row keeps its aux through its hidden row.
    void LockAssignedRow(int32_t Row, bool Locked) override;

    // ---- The strip on its surface ----
    // The row LCD names what the row drives: its module, parameter and on key.
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    // The row's switch: row 2's may be the aux-to-masters or the alternative solo key; else First
    // (Second while shift is held), none releasing it.
    void ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row) override {
        ConditionallyAssignRowSwitch(Surface, Row, nullptr, nullptr);
    }
    void ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row, tIndicator32* First, tIndicator32* Second);
    // The strip becomes its bank's selected strip, with its send column.
    void AssignModules() override;
    // The surface fader drives the channel's level, or its send to the aux spread on the faders.
    void AssignChannelFader(int32_t Surface, int32_t Strip) override;
    void AssignChannelMute(int32_t Surface, int32_t Strip) override;
    // The touch-turn encoder's LCD texts for a control of the strip.
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // The rows as the bank keeps them, lent by another strip of the same class where this one has none.
    void AssignRows() override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The surface's processing section while the strip is the assigned one.
    void AssignModuleControllers(int32_t Surface) override;
    void AssignInputModuleControllers(int32_t Surface) override;
    void AssignDynamicsModuleControllers(int32_t Surface);
    void AssignChannelJoystick(int32_t Surface);
    // The dynamics rows and section follow a changed dynamics mode.
    void RefreshDynamicsAssignment() override;
    void ChangeTopRow(int32_t Row, int32_t Direction) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void SwitchAssignHighlight(bool Assigned) override;
    // The strip is the slot of its bank's assigned strip on its surface form.
    bool IsAssigned() const;
    // The view is kept in the bank; the strip then takes the surface's processing again.
    void SwitchProcessingView(bool ViewVantle) override;

    // ---- Routing frame ----
    // The gang key shows the channel's gang among its glyphs past the first.
    void BussRoutingFrameGangButtonValueChange(TObject* Sender);

    // ---- Event handlers of the sections' controls ----
    // The source route: its text, the socket's keys, analog gain or trim, the surface's input rows.
    void InputFrameInputRouteLabelValueChange(TObject* Sender);
    // The input section follows the main or alternative input (band 0 or 1).
    void InputFrameAltInputButtonValueChange(TObject* Sender);
    void InputFrameAltInputButtonChange(TObject* Sender);
    // Polarity steps off/on (mono) or off/both/left/right (stereo) on the phase tally.
    void InputFramePhaseButtonChange(TObject* Sender);
    void InputFramePhaseTallyButtonChange(TObject* Sender);
    void FiltersFrameHiFilterReadoutValueChange(TObject* Sender);
    void FiltersFrameLoFilterReadoutValueChange(TObject* Sender);
    // An insert or the direct output switched on with nothing routed opens the feeds panel instead.
    void InsertAFrameInsertButtonChange(TObject* Sender);
    void InsertBFrameInsertButtonChange(TObject* Sender);
    void InsertRouteLabelValueChange(TObject* Sender);
    void BussRoutingFrameDirectButtonChange(TObject* Sender);
    void GateFrameGateModeTallyButtonValueChange(TObject* Sender);
    void DynamicsMultiTallyButtonValueChange(TObject* Sender);
    void GateFrameExtKeyLabelValueChange(TObject* Sender);
    // The assigned strip's gate lamps, reduction and input meters reach its surface's dynamics LCD.
    void GateFrameGateRedIndValueChange(TObject* Sender);
    void CompressorFrameDynamicsGRMeterValueChange(TObject* Sender);
    void CompressorFrameDynamicsInMeterValueChange(TObject* Sender);
    // The send rows' on keys (with the node solo in their glyph), safes, pan links and nodal lamps.
    void AuxSendsFrameAuxOnButtonChange(TObject* Sender);
    void AuxSendsFrameAuxOnButtonValueChange(TObject* Sender);
    void AuxSendsFrameAuxSafeTallyButtonValueChange(TObject* Sender);
    void AuxSendsFrameAuxLinkPanTallyButtonValueChange(TObject* Sender);
    void AuxSendsFrameAuxNodalProcessingIndicatorValueChange(TObject* Sender);
    // A long press of talk acts momentarily, a short one latches.
    void TalkDirectFrameTalkToDirectButtonTouch(TObject* Sender);
    void TalkDirectFrameTalkToDirectButtonRelease(TObject* Sender);
    void BussRoutingFrameKillButtonChange(TObject* Sender);
    void MuteValueChange(TObject* Sender);
    void BussRoutingFrameFaderTotReadoutValueChange(TObject* Sender);
    void BussRoutingFrameLinkButtonChange(TObject* Sender);
    void BussRoutingFrameLinkButtonValueChange(TObject* Sender);
    // The talk key's hold that turns it off on release, in console ticks.
    static constexpr uint32_t TalkHoldTicks = 50;

private:
    // The sections' controls and every send row (the hidden locked rows too) take their handlers.
    void ConnectHandlers();
    // The handlers of the filters, compressor and gate frames (made again by a view switch).
    void ConnectProcessingHandlers();
    // The made send row SendIndex; none beyond them.
    tSendRec* KlangRow(int32_t SendIndex);
    // The pre/post key shows unless the row is in KLANG while KLANG runs.
    void ShowPrePostForKlang(tSendRec& Row);
    void ConnectSendRowHandlers();
    // The gain-reduction meters, those the compressor frame makes for a wider channel too.
    void ConnectReductionMeters();
    // The send row a row control's help context names: a made row, or a hidden locked row past them.
    tSendRec* SendRowOf(const TObject* Sender);
    void InsertButtonChange(TObject* Sender, int32_t Index, int32_t RouteView);
    // Analog gain: the route's socket is of an analog kind and offers the gain control.
    static bool AnalogGainRoute(int32_t Route);
    // This form is the strip of its surface slot; the selected strip shows this form's channel.
    bool OnSurfaceSlot() const;
    bool ShowsSelectedChannel() const;
    // Dynamics show, unless a folded multi-channel lacks its dynamics on top.
    bool DynamicsShown() const;
    // The assigned strip's surface feedback applies: a current bank, no aux node panel, this form
    // the bank's assigned strip.
    bool AssignedStripFeedback() const;

public:
    // The shown channel's stereo mode: the on-top member's for a multi-channel (UseMultiOwn: the
    // multi's own when the multi is on top, else 1).
    uint8_t ShownStereoMode(bool UseMultiOwn) const;

private:
    // Places a copy of the row's template control for row Row (Dy below it).
    template <class T> T* CopySendControl(const T* Template, int32_t Row, int32_t Dy);
    // A copy of send row Source with help context Index, all its controls hidden.
    tSendRec CopyLockedRow(const tSendRec& Source, int32_t Index);
    void ReconnectFaderMeters();
    void FreeFaderMeter(size_t Index);
    class tBussRouteTally;
    std::unique_ptr<tBussRouteTally> FBussRouteTally;
    // The group-buss label controllers the route tally is on (not owned).
    std::vector<tController*> FBussRouteControllers;
    // Set while the talk-to-direct and panner sections are laid out from the console.
    bool FSurround = false;
};

// An AFM object's joystick position (0..255 each way, centre 127) as distance and azimuth: the
// distance from the centre times 2 / 255, the azimuth a part of a turn (a quarter: right of centre).
struct tAFMPolar {
    float Distance = 0, Angle = 0;
};
tAFMPolar AFMPolarPosition(int32_t Value, int32_t FrontBack);

// The open input strips of the channel, last to first, show or hide their outside panner's frame.
void ShowInputStripExternalFrames(tChannel& Channel, bool Visible);
// The input strips showing Member unfolded from its multi-channel switch their processing view.
void SwitchUnfoldedMemberProcessingView(tChannel& Member, bool View);

} // namespace zx
