/*
 * Declares six frame classes for the input side of a strip, each built on TTouchFrame and
 * constructed with an owning component. Controls are public raw pointers that start null, so code
 * that holds a frame reaches a control directly instead of through accessors. Handlers take a
 * TObject* sender, the shape of the OnChange and OnValueChange events that the setup form
 * attaches. Frames without such handlers, like the filters, declare only a constructor and their
 * controls.
 */
#pragma once
// The input side's section frames of a channel strip: input (source, gain or trim, phase, pad,
// phantom, main or alternative input, meters, and the tube and delay controls a strip may
// show), buss routing (pan, mute, gang, link, safe, control groups, routes, the name), insert A,
// the filters, and the matrix input strips' send and name frames. The owning strip binds their
// controls by their headers; the frames only re-lay controls for the stereo mode and follow
// their hidden tallies.
#include <array>
#include <cstdint>

#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

// Besides its controls this frame keeps two pieces of state of its own, the meter scale and a
// label colour. Stereo mode and meter standard come in through setters, so a caller has to pass
// both again when either changes; the frame holds no channel pointer to read them from.
class TInputFrame : public TTouchFrame {
public:
    explicit TInputFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* NumberLabel = nullptr;
    tPXLabel32* InputRouteLabel = nullptr;
    tPXButton32* Phantom48Button = nullptr;
    tPXButton32* PhaseButton = nullptr;
    tPXButton32* RightPhaseButton = nullptr;
    tRotary32* BigInputTrim = nullptr;
    tRotary32* InputGain = nullptr;
    tPXLabel32* InputGainReadout = nullptr;
    tPXLabel32* InputGaindBLabel = nullptr;
    tPXLabel32* InputGainLabel = nullptr;
    tPXButton32* InputPadChButton = nullptr;
    tPXButton32* AltInputButton = nullptr;
    tVMeter32* InputMeter = nullptr;
    tVMeter32* RightInputMeter = nullptr;
    tPXLabel32* GainTrackLabel = nullptr;
    tPXButton32* GainTrackButton = nullptr;
    tPXLabel32* TrimLabel = nullptr;
    tRotary32* SmallInputTrim = nullptr;
    tPXLabel32* TrimReadout = nullptr;
    tPXLabel32* TrimdBLabel = nullptr;
    tRotary32* InputTubeDrive = nullptr;
    tRotary32* InputTubeBias = nullptr;
    tPXButton32* InputTubeOnButton = nullptr;
    tRotary32* InputCoarseDelay = nullptr;
    tRotary32* InputFineDelay = nullptr;
    tPXButton32* InputDelayOnButton = nullptr;
    tPXButton32* AltInputTallyButton = nullptr;
    tPXButton32* InputSafeTallyButton = nullptr;
    tPXButton32* PhaseTallyButton = nullptr;

    // Made beside InputMeter (on its right), owned by the frame.
    tMeterScale* MeterScale = nullptr;
    // Starts at 0, which is black as a TColor, until a real colour is stored. It is public here,
    // while the buss routing frame keeps its label colours private.
    TColor LabelColour = 0;

    // Takes the channel's width as its record stores it: the setup form writes 1 for mono and 2
    // for stereo, so this is a mode number and not a flag.
    void SetStereoMode(uint8_t StereoMode);
    void SetMeterStandard(int32_t aStandard);
    void InputSafeTallyButtonValueChange(TObject* Sender);
    // Phase 0 off, 1 both legs, 2 left, 3 right.
    void PhaseTallyButtonValueChange(TObject* Sender);
};

// Four safe tallies have a handler here, for pan, buss, output and fader, but only three label
// colours are stored, for pan, buss and output. A new safe that recolours a label needs both a
// handler and a stored colour, or the label has nothing to return to once the safe is released.
class TBussRoutingFrame : public TTouchFrame {
public:
    explicit TBussRoutingFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tRotary32* LCRBlend = nullptr;
    tPXLabel32* LCRBlendLabel = nullptr;
    tPXLabel32* PanReadout = nullptr;
    tPXLabel32* PanLabel = nullptr;
    tHSlider32* Panner = nullptr;
    tPXButton32* MuteButton = nullptr;
    tPXButton32* KillButton = nullptr;
    tPXBevel32* HardMuteBevel = nullptr;
    tPXButton32* CGMuteButton = nullptr;
    tPXLabel32* FaderTotReadout = nullptr;
    tPXLabel32* FaderTotdBLabel = nullptr;
    tPXBevel32* MultiMemberBevel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXLabel32* BussLabel = nullptr;
    tPXLabel32* BussRouteLabel = nullptr;
    tPXLabel32* OutputLabel = nullptr;
    tPXLabel32* DirectRouteLabel = nullptr;
    tPXButton32* DirectButton = nullptr;
    tPXLabel32* CGLabel = nullptr;
    tPXLabel32* ControlGroupsLabel = nullptr;
    tPXButton32* GangButton = nullptr;
    tPXButton32* LinkButton = nullptr;
    tPXButton32* SafeButton = nullptr;
    tPXLabel32* SectionLabel = nullptr;
    tPXButton32* PanPosButton = nullptr;
    tPXButton32* PanSafeTallyButton = nullptr;
    tPXButton32* BussSafeTallyButton = nullptr;
    tPXButton32* OutputSafeTallyButton = nullptr;
    tPXButton32* FaderSafeTallyButton = nullptr;
    tPXButton32* BussRouteTallyButton = nullptr;

    void MultiMemberBevelValueChange(TObject* Sender);
    void PanSafeTallyButtonValueChange(TObject* Sender);
    void BussSafeTallyButtonValueChange(TObject* Sender);
    void OutputSafeTallyButtonValueChange(TObject* Sender);
    void FaderSafeTallyButtonValueChange(TObject* Sender);

private:
    // Design colours of the labels the safes turn red.
    TColor FPanLabelColour = 0, FBussLabelColour = 0, FOutputLabelColour = 0;
};

// Send and return each have a caption and a separate route label, so a route's text can change
// without touching its caption. The one tally has a handler, and LabelColour is kept beside it.
class TInsertFrame : public TTouchFrame {
public:
    explicit TInsertFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* InsertButton = nullptr;
    tPXLabel32* InsertLabel = nullptr;
    tPXLabel32* SendLabel = nullptr;
    tPXLabel32* SendRouteLabel = nullptr;
    tPXLabel32* ReturnLabel = nullptr;
    tPXLabel32* ReturnRouteLabel = nullptr;
    tPXButton32* InsertSafeTallyButton = nullptr;

    TColor LabelColour = 0;

    void InsertSafeTallyButtonValueChange(TObject* Sender);
};

// The high and low filters have matching sets of seven controls. A change to the layout or binding
// of one set normally has to be made to the other as well.
class TFiltersFrame : public TTouchFrame {
public:
    explicit TFiltersFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* HiFilterButton = nullptr;
    tIndicator32* HiFilterIndicator = nullptr;
    tIndicator32* HiFilterWhiteIndicator = nullptr;
    tRotary32* HiFilterFreq = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterUnitLabel = nullptr;
    tPXButton32* LoFilterButton = nullptr;
    tIndicator32* LoFilterIndicator = nullptr;
    tIndicator32* LoFilterWhiteIndicator = nullptr;
    tRotary32* LoFilterFreq = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterUnitLabel = nullptr;
};

// The send's gain and its delay each have a knob, a key, a readout and a unit label; the delay
// also has a meter. The frame declares no handlers and keeps no values of its own.
class TMatrixInSendsFrame : public TTouchFrame {
public:
    explicit TMatrixInSendsFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* MatrixSendLabel = nullptr;
    tRotary32* MatrixSendGain = nullptr;
    tRotary32* SendDelay = nullptr;
    tPXLabel32* MatrixSendReadout = nullptr;
    tPXLabel32* MatrixSenddBLabel = nullptr;
    tPXButton32* MatrixOnButton = nullptr;
    tPXButton32* SendDelayButton = nullptr;
    tPXLabel32* SendDelayReadout = nullptr;
    tPXLabel32* SendDelayUnitLabel = nullptr;
    tHMeter32* SendDelayMeter = nullptr;
    tPXLabel32* SendDelayLabel = nullptr;
};

class TMatrixInputFrame : public TTouchFrame {
public:
    explicit TMatrixInputFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXLabel32* BussLabel = nullptr;
    tPXLabel32* InputNumberLabel = nullptr;
};

} // namespace zx
