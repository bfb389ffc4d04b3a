#pragma once
// The strip base of every output-type channel (aux and group busses, matrix outputs, talkback
// inputs): a fixed column of processing frames above the fader frame, the leg meters and
// dynamics meters of stereo and surround channels, the output-side handlers of those frames,
// and how the strip puts its rows, processing section and dynamics meters on its surface. Each
// output strip kind derives from it and adds its output frame at the bottom of the column.
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "ui/TouchFram.h"

namespace zx {

class TBussTrimFrame;
class TButtonListFrame;
class TCompressorFrame;
class TEQFrame;
class TFaderMuteFrame;
class TFiltersFrame;
class TGateFrame;
class TInsertFrame;
class TVantlePreAmpFrame;
class TVantleViewFrame;
class tPXBevel32;
class tPXButton32;
class tSurfaceLCD;
class tSurfaceSwitch;
class tVMeter32;

// The band-half selector of an output strip's EQ: two keys that choose which four bands the
// surface's EQ section shows. A frame without code of its own.
class TEQPrePostFrame : public TTouchFrame {
public:
    explicit TEQPrePostFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* EQPreInsertButton = nullptr;
    tPXButton32* EQPostInsertButton = nullptr;
};

// The strip's width and its column.
inline constexpr int32_t OutputStripWidth = 84;
inline constexpr int32_t OutputFrameTop = 385;

class TOutputChannelForm : public TChannelForm {
public:
    explicit TOutputChannelForm(TComponent* AOwner);

    TFaderMuteFrame* FaderMuteFrame = nullptr;
    TInsertFrame* InsertAFrame = nullptr;
    TInsertFrame* InsertBFrame = nullptr;
    TEQFrame* EQFrame = nullptr;
    TCompressorFrame* CompressorFrame = nullptr;
    TGateFrame* GateFrame = nullptr;
    TBussTrimFrame* BussTrimFrame = nullptr;
    TEQPrePostFrame* FiltersPFrame = nullptr;
    TFiltersFrame* FiltersFrame = nullptr;
    TButtonListFrame* VantlePositionFrame = nullptr;

    // The legs the strip shows (1 mono, 2 stereo, 3 and up surround); set by its creator before
    // SetChannel.
    uint8_t DisplayStereoMode = 1;
    // The processing view switch and the pre-amp section of the branded view (none here).
    TVantleViewFrame* VantleViewFrame = nullptr;
    TVantlePreAmpFrame* PreAmpFrame = nullptr;
    // The descendant's output frame's FX output and external keys (set by the descendant).
    tPXButton32* FXButton = nullptr;
    tPXButton32* ExtButton = nullptr;

    void FormCreate(TObject* Sender) override;
    // The dynamics gain-reduction meter of a multiband compressor reads band 2.
    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    // The on/off key sharing a surface switch with a rotary.
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void SetChannel(tChannel* aChannel) override;
    void SetMeterStandard(int32_t aStandard) override;
    // The descendants colour their meter leg labels.
    virtual void SetOnTopMeterLabel() {}

    // Leg meter n (1 .. legs - 1) shows that leg's output meter; any other n unbinds it.
    void ProgramMeter(int32_t SignalIndex, tVMeter32* Meter);
    // The over lamp of leg n shows when that leg is routed to an output socket.
    void ProgramOver(int32_t SignalIndex, tIndicator32* Over);
    // The threshold marks beside the compressor meters for the meter scale and dynamics modes.
    void SetDynamicsIndicators();
    // The coarse delay knob works in whole milliseconds on a theatre console that asks for it.
    void SwitchDelayWholeMilliseconds();
    // The FX output key shares its place with the external key while that one shows.
    void SwitchExternalVisible(bool Visible);
    // A touch on this unfolded member (or buss leg) strip while the unfold strip to its left
    // picks links: that strip takes this member's link; true when it did.
    bool MultiLinkSelected();
    // A touch-down that picked a member link reaches no control of the strip.
    void umTouchScreen(TMessage& Message);

    // ---- Handlers ----
    void FiltersFrameHiFilterReadoutValueChange(TObject* Sender);
    void FiltersFrameLoFilterReadoutValueChange(TObject* Sender);
    void FiltersPFrameEQPrePostInsertButtonChange(TObject* Sender);
    void FiltersPFrameEQPreInsertButtonValueChange(TObject* Sender);
    void InsertAFrameInsertButtonChange(TObject* Sender);
    void InsertBFrameInsertButtonChange(TObject* Sender);
    void InsertRouteLabelValueChange(TObject* Sender);
    void GateFrameExtKeyLabelValueChange(TObject* Sender);
    void GateFrameGateModeTallyButtonValueChange(TObject* Sender);
    void GateFrameGateRedIndValueChange(TObject* Sender);
    void CompressorFrameDynamicsGRMeterValueChange(TObject* Sender);
    void CompressorFrameDynamicsInMeterValueChange(TObject* Sender);
    void DynamicsMultiTallyButtonValueChange(TObject* Sender);
    void BussTrimFrameBussLabelValueChange(TObject* Sender);
    void BussTrimFrameDelayTotalReadoutValueChange(TObject* Sender);
    void ExternalButtonChange(TObject* Sender);

    // ---- The surface ----
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    void ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row) override;
    // Row's key goes to NormButton, to Function2Button while shift is held, or to the alternate
    // solo on row 2 where the console shows it there.
    void ConditionallyAssignRowSwitch(int32_t Surface, int32_t Row, tIndicator32* Function2Button,
                                      tIndicator32* NormButton);
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void AssignModules() override;
    void AssignModuleControllers(int32_t Surface) override;
    void AssignDynamicsModuleControllers(int32_t Surface);
    // The dynamics rows and the processing section follow a changed dynamics mode.
    void RefreshDynamicsAssignment() override;
    void ChangeTopRow(int32_t Row, int32_t Direction) override;
    void SwitchShiftIndicators(bool ShiftPressed) override;
    void SwitchAssignHighlight(bool Assigned) override;

    // ---- The branded processing view ----
    // The view switch below insert B (made by the branded strip kinds only).
    void DisplayVantleViewFrame();
    // The processing frames of the view replace those of the other; nothing on a console without
    // branded processing.
    void DisplayVantleProcessing(bool ViewVantle) override;
    void SwitchProcessingView(bool ViewVantle) override;
    // The view change goes through the bank commands: a member strip's through its member's view
    // bit (and the linked partner's strip), any other through its bank strip's.
    void CallSwitchProcessingView(bool ViewVantle);
    void UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) override;
    // The positions inserts A and B take are not offered.
    void DisableVantlePositionsInUse();
    void ZXProcViewButtonChange(TObject* Sender);
    void VantleProcViewButtonChange(TObject* Sender);
    void ToggleProcViewButtonChange(TObject* Sender);
    void TubeModeReadoutValueChange(TObject* Sender);
    // The gate frame's position key opens or closes the position picker.
    void VantlePositionButtonTouch(TObject* Sender);
    void VantlePositionButtonValueChange(TObject* Sender);
    void VantlePositionFrameSelectButtonChange(TObject* Sender);
    void VantleDynamicsModeTallyButtonValueChange(TObject* Sender);

protected:
    // The row LCD of Row (1..3) on the surface; none for row 0 or without a channel.
    tSurfaceLCD* RowLCD(int32_t Surface, int32_t Row) const;
    // A row LCD in the strips' layout: the title ("*" before it on a locked row), the second
    // line (the channel's title when the LCD is bound), the key's text (the alternate solo on
    // row 2 where the console shows it), each cut to 31 characters, and the border colour.
    void WriteRowLCD(tSurfaceLCD& LCD, uint32_t RowID, int32_t Row, std::string Title, std::string Line2,
                     std::string Key, uint8_t Colour);
    bool ShiftHeld() const;

private:
    // A new processing frame at Top, bound and looking as the strip's frames do.
    void PlaceProcessingFrame(TTouchFrame& Frame, int32_t Top);
    // The strip stands at its place on its surface form.
    bool InItsSlot();
    void InsertButtonChange(TObject* Sender, int32_t Index, int32_t RouteView);
    // The key of Row at this strip: the phase key of row 0, else the aux key of the row.
    tSurfaceSwitch* RowSwitch(int32_t Surface, int32_t Row) const;
    bool MillisecondDelays() const;
};

} // namespace zx
