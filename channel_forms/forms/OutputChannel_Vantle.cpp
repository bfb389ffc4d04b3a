// The branded processing view of the output strips: the view switch, the processing frames of
// each view rebuilt on a switch, the bank commands that carry the view to the bank, the linked
// surface and the remote clients, and the insert position picker.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputChannel.h"
#include "channel_forms/forms/ProcessingView.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/VantleCompressorFram.h"
#include "channel_forms/forms/VantleFiltersFram.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Width given to the view frame, and also the reference for an ordinary strip: a form whose width
// differs from 85 has its rebuilt processing frames widened. Changing it alters both.
constexpr int32_t ViewFrameWidth = 85;

} // namespace

// The range test runs first, so the lookup is made only with strip numbers 1 to 12. A form that is
// not the one registered for its strip number gets false, and its rows are then left alone on a
// rebuild.
bool TOutputChannelForm::InItsSlot() { return nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this; }

void TOutputChannelForm::DisplayVantleViewFrame() {
    // The frame is built once per form. Later calls return here, so its handlers and position are
    // set a single time.
    if (VantleViewFrame) return;
    VantleViewFrame = Make<TVantleViewFrame>(this);
    TVantleViewFrame& v = *VantleViewFrame;
    v.SetParent(this);
    // Stacked directly under insert B. With that frame at top 100 and height 20, this one lands at
    // 120 and the position picker, set below to two less, at 118.
    v.SetBounds(0, InsertBFrame->Top() + InsertBFrame->Height(), ViewFrameWidth, v.Height());
    AssignMouseHandlerAndVisualProperties(v);
    v.ZXProcViewButton->OnChange = [this](TObject* S) { ZXProcViewButtonChange(S); };
    v.VantleProcViewButton->OnChange = [this](TObject* S) { VantleProcViewButtonChange(S); };
    v.ToggleProcViewButton->OnChange = [this](TObject* S) { ToggleProcViewButtonChange(S); };
    v.ToggleProcViewButton->SetEnabled(true);
    VantlePositionFrame->SetTop(v.Top() - 2);
}

void TOutputChannelForm::PlaceProcessingFrame(TTouchFrame& Frame, int32_t Top) { zx::PlaceProcessingFrame(*this, Frame, Top); }

// Rebuilds the strip for one view by detaching the channel, replacing the frames at their old
// tops, wiring their handlers, then attaching the channel again. The order matters: the channel
// must not be bound to controls that are being freed, and the new controls must exist before it
// returns. Nothing happens when the branded processing is not enabled.
void TOutputChannelForm::DisplayVantleProcessing(bool ViewVantle) {
    if (!VantleProcessingEnabled()) return;
    tChannel* kept = Channel;
    // Rows the rebuild takes away from this strip's surface controls, given back at the end.
    const bool onScreen = nWS != 0 && InItsSlot();
    // An off-screen form, or one not in its slot, releases nothing and gets an empty list, so no
    // row is reassigned at the end either.
    const std::vector<int32_t> rows = onScreen ? ReleaseProcessingRows(*this) : std::vector<int32_t>{};
    SetChannel(nullptr);

    // Filters.
    const int32_t filtersTop = FiltersPFrame->Top();
    FreeProcessingFrame(FiltersFrame);
    FiltersFrame = ViewVantle ? Make<TVantleFiltersFrame>(this) : Make<TFiltersFrame>(this);
    PlaceProcessingFrame(*FiltersFrame, filtersTop);
    FiltersFrame->HiFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameHiFilterReadoutValueChange(S); };
    FiltersFrame->LoFilterReadout->OnValueChange = [this](TObject* S) { FiltersFrameLoFilterReadoutValueChange(S); };
    if (!ViewVantle) {
        // The channel's kind decides (SetChannel) whether the filters or the band-half keys show.
        FiltersPFrame->SetVisible(true);
        FiltersFrame->SetVisible(false);
    }
    // Pre-amp.
    if (ViewVantle) {
        // Unlike the other frames, an existing pre-amp frame is kept and only placed again. This
        // test and the widening loop below both rely on the pointer being null when the strip has
        // no pre-amp frame.
        if (!PreAmpFrame) PreAmpFrame = Make<TVantlePreAmpFrame>(this);
        PlaceProcessingFrame(*PreAmpFrame, InsertAFrame->Top());
    } else {
        FreeProcessingFrame(PreAmpFrame);
    }
    // EQ.
    const int32_t eqTop = EQFrame->Top();
    // The top has to be read before this call, because the frame that supplies it is the one being
    // freed. The compressor and gate follow the same order.
    FreeProcessingFrame(EQFrame);
    EQFrame = ViewVantle ? Make<TVantleEQFrame>(this) : Make<TEQFrame>(this);
    PlaceProcessingFrame(*EQFrame, eqTop);
    // This member points at a control inside the EQ frame, so it must be renewed with each rebuild
    // or it would still refer to the freed frame.
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    // Compressor.
    const int32_t compTop = CompressorFrame->Top();
    FreeProcessingFrame(CompressorFrame);
    if (ViewVantle) {
        auto* vantle = Make<TVantleCompressorFrame>(this);
        vantle->DynamicsModeTallyButton->OnValueChange = [this](TObject* S) { VantleDynamicsModeTallyButtonValueChange(S); };
        CompressorFrame = vantle;
    } else {
        CompressorFrame = Make<TCompressorFrame>(this);
    }
    PlaceProcessingFrame(*CompressorFrame, compTop);
    TCompressorFrame& comp = *CompressorFrame;
    for (tPXLabel32* r : {comp.CompThreshReadout, comp.CompGainReadout})
        r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    // The meters and the multi tally button may be null, depending on the compressor frame built,
    // so each is tested before wiring. The two readouts above are expected on both kinds.
    if (comp.DynamicsInMeter)
        comp.DynamicsInMeter->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsInMeterValueChange(S); };
    for (tVMeter32* m : {comp.DynamicsGR1Meter, comp.SurroundLGRMeter, comp.SurroundRGRMeter, comp.SurroundCGRMeter,
                         comp.SurroundSLGRMeter, comp.SurroundSRGRMeter, comp.SurroundLFEGRMeter})
        if (m) m->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
    if (comp.DynamicsMultiTallyButton)
        comp.DynamicsMultiTallyButton->OnValueChange = [this](TObject* S) { DynamicsMultiTallyButtonValueChange(S); };
    // Gate.
    const int32_t gateTop = GateFrame->Top();
    FreeProcessingFrame(GateFrame);
    if (ViewVantle) {
        auto* vantle = Make<TVantleGateFrame>(this);
        GateFrame = vantle;
        PlaceProcessingFrame(*GateFrame, gateTop);
        vantle->VantlePositionButton->OnTouch = [this](TObject* S) { VantlePositionButtonTouch(S); };
        // Presses on this button go through OnTouch, which toggles the picker. OnChange is cleared
        // so that a press has no second handler.
        vantle->VantlePositionButton->OnChange = nullptr;
        vantle->VantlePositionButton->OnValueChange = [this](TObject* S) { VantlePositionButtonValueChange(S); };
    } else {
        GateFrame = Make<TGateFrame>(this);
        PlaceProcessingFrame(*GateFrame, gateTop);
        // The button that opens the picker belongs to the branded gate frame, so a picker left
        // open would have nothing to close it in this view.
        VantlePositionFrame->SetVisible(false);
    }
    TGateFrame& gate = *GateFrame;
    gate.GateThreshReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    gate.GateRedInd->OnValueChange = [this](TObject* S) { GateFrameGateRedIndValueChange(S); };
    gate.ExtKeyLabel->OnValueChange = [this](TObject* S) { GateFrameExtKeyLabelValueChange(S); };
    gate.GateModeTallyButton->OnValueChange = [this](TObject* S) { GateFrameGateModeTallyButtonValueChange(S); };

    // Attached only after all handlers are wired, so value changes raised while the new controls
    // fill reach this form. A strip that had no channel gets null back.
    SetChannel(kept);
    if (VantleViewFrame) {
        // Exactly one of the two keys holds 1: the branded view sets 0 and 1, the other view 1 and
        // 0.
        VantleViewFrame->ZXProcViewButton->SetValue(ViewVantle ? 0 : 1);
        VantleViewFrame->VantleProcViewButton->SetValue(ViewVantle ? 1 : 0);
    }
    // A wide screen's strip: each new frame widened and re-centred, its controls shifted.
    if (Width() != ViewFrameWidth)
        for (TWinControl* frame : std::initializer_list<TWinControl*>{PreAmpFrame, FiltersFrame, EQFrame, CompressorFrame,
                                                                     GateFrame})
            if (frame) {
                RescaleControl(frame, true, true, WideScreenFactor);
                ShiftFrameControls(*frame, true, WideScreenFactor);
            }
    if (CompressorFrame) {
        // Done after any widening, so the meter rectangles are set on frames at their final size.
        CompressorFrame->SetMeterRects();
        CompressorFrame->SetCompSCIndicator();
    }
    // Rows go back last, when the channel is attached and the new controls are in place to be
    // assigned.
    if (onScreen)
        for (int32_t row : rows) AssignRow(row);
    Invalidate();
}

void TOutputChannelForm::SwitchProcessingView(bool ViewVantle) {
    TChannelForm::SwitchProcessingView(ViewVantle);
    DisplayVantleProcessing(ViewVantle);
    // Surface assignment is refreshed only if the bank currently laid out on this surface holds
    // this very form at its strip number. A missing bank list or bank ends the switch after the
    // rebuild.
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank || nStrip < 1 || nStrip > 12 || BankStripForm(bank->Key, nStrip) != this) return;
    if (IsAssigned()) AssignModules();
    else ManualAssignment();
}

void TOutputChannelForm::CallSwitchProcessingView(bool ViewVantle) {
    if (!Channel) return;
    // A buss, or a strip whose displayed stereo mode differs from the one in its channel record,
    // is switched on its own together with its partner. Other strips ask for the whole bank to
    // change view.
    const bool member = Channel->ChannelGroup() == ctBusses || DisplayStereoMode != Channel->DataRec.StereoMode;
    if (!member) {
        RequestBankProcessingView(*this, ViewVantle);
        return;
    }
    SwitchPartnerProcessingView(*this, ViewVantle);
    // The command identifies the channel by its ID and carries the view as a number, 1 for branded
    // and 0 for the other.
    CommandList().Execute(FaderBanksCommandSection, fbSwitchUnfoldedProcessingView, Channel->DataRec.ID,
                          ViewVantle ? 1 : 0, true);
    ManualAssignment();
}

void TOutputChannelForm::UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) {
    ShowActiveProcessing(VantleViewFrame, ZXActive, VantleActive);
}

void TOutputChannelForm::ZXProcViewButtonChange(TObject* /*Sender*/) {
    ViewKeyChange(*this, VantleViewFrame, false, [this](bool View) { CallSwitchProcessingView(View); });
}

void TOutputChannelForm::VantleProcViewButtonChange(TObject* /*Sender*/) {
    ViewKeyChange(*this, VantleViewFrame, true, [this](bool View) { CallSwitchProcessingView(View); });
}

void TOutputChannelForm::ToggleProcViewButtonChange(TObject* /*Sender*/) {
    if (!VantleViewFrame) return;
    // Asks for the opposite of the current view through the same route as the two view keys.
    CallSwitchProcessingView(!ViewingVantle);
}

void TOutputChannelForm::TubeModeReadoutValueChange(TObject* Sender) {
    FormatQuietReadout(*this, Sender);
}

void TOutputChannelForm::VantlePositionButtonTouch(TObject* Sender) {
    ToggleInsertPositionPicker(*this, *VantlePositionFrame, Sender);
}

void TOutputChannelForm::DisableVantlePositionsInUse() {
    DisableInsertPositionsInUse(Channel, *VantlePositionFrame);
}

void TOutputChannelForm::VantlePositionButtonValueChange(TObject* /*Sender*/) {
    MarkInsertPosition(*VantlePositionFrame, GateFrame);
}

void TOutputChannelForm::VantlePositionFrameSelectButtonChange(TObject* Sender) {
    PickInsertPosition(*this, *VantlePositionFrame, GateFrame, Sender);
}

void TOutputChannelForm::VantleDynamicsModeTallyButtonValueChange(TObject* Sender) {
    if (!ViewingVantle) return;
    // The cast yields null if the current compressor frame is the plain one. The indicators and
    // the dynamics assignment are still refreshed in that case.
    if (auto* vantle = dynamic_cast<TVantleCompressorFrame*>(CompressorFrame)) vantle->DynamicsModeTallyButtonValueChange(Sender);
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

} // namespace zx
