// The branded processing view of the output strips: the view switch, the processing frames of
// each view rebuilt on a switch, the bank commands that carry the view to the bank, the linked
// surface and the remote clients, and the insert position picker.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputChannel.h"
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

constexpr int32_t ViewFrameWidth = 85;
constexpr TColor PositionKeyTouched = 12931121, PositionKeyIdle = 4210752;
constexpr uint8_t ParInsertPosition = 225;
// The row modules whose rows a rebuild takes away and gives back.
bool ProcessingRowModule(uint8_t Module) {
    return Module == mtDynamics || Module == mtInputFilters || Module == mtTamblorDyn1 || Module == mtTamblorDyn2;
}

// The control belongs to the strip: it is the strip's or one of its frames'.
bool OwnedBy(const TComponent* Control, const TComponent& Strip) {
    return Control && (Control->Owner() == &Strip || (Control->Owner() && Control->Owner()->Owner() == &Strip));
}

// The position insert A (band 0) or B (band 1) takes; -1 without its controller.
int32_t InsertPosition(const tChannel* Channel, uint8_t Band) {
    const tController* k = Channel ? Channel->FindController(mtInsert, Band, ParInsertPosition) : nullptr;
    return k ? static_cast<int32_t>(k->OutputValue) : -1;
}

template <class F> void FreeFrame(F*& Frame) {
    if (!Frame) return;
    RemoveEnlargedReadouts(Frame);
    Frame->Free();
    Frame = nullptr;
}

} // namespace

bool TOutputChannelForm::InItsSlot() { return nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this; }

void TOutputChannelForm::DisplayVantleViewFrame() {
    if (VantleViewFrame) return;
    VantleViewFrame = Make<TVantleViewFrame>(this);
    TVantleViewFrame& v = *VantleViewFrame;
    v.SetParent(this);
    v.SetBounds(0, InsertBFrame->Top() + InsertBFrame->Height(), ViewFrameWidth, v.Height());
    AssignMouseHandlerAndVisualProperties(v);
    v.ZXProcViewButton->OnChange = [this](TObject* S) { ZXProcViewButtonChange(S); };
    v.VantleProcViewButton->OnChange = [this](TObject* S) { VantleProcViewButtonChange(S); };
    v.ToggleProcViewButton->OnChange = [this](TObject* S) { ToggleProcViewButtonChange(S); };
    v.ToggleProcViewButton->SetEnabled(true);
    VantlePositionFrame->SetTop(v.Top() - 2);
}

void TOutputChannelForm::PlaceProcessingFrame(TTouchFrame& Frame, int32_t Top) {
    Frame.SetParent(this);
    Frame.SetBounds(0, Top, ViewFrameWidth, Frame.Height());
    for (int32_t i = 0; i < Frame.ComponentCount(); ++i) {
        auto* c = dynamic_cast<tIndicator32*>(Frame.Components(i));
        if (!c) continue;
        if (c->MessageHeader != 0) c->OnChange = [this](TObject* S) { ControllerChange(S); };
        if (LeftButtonTouch && c->ControlType == ctlRotary) c->UseMouse = false;
    }
    AssignMouseHandlerAndVisualProperties(Frame);
    Frame.SetColor(clNone);
    SwitchFrameBackground(Frame, 1, false, IsAssigned());
}

void TOutputChannelForm::DisplayVantleProcessing(bool ViewVantle) {
    if (!VantleProcessingEnabled()) return;
    tChannel* kept = Channel;
    // Rows the rebuild takes away from this strip's surface controls, given back at the end.
    std::vector<int32_t> rows;
    const bool onScreen = nWS != 0 && InItsSlot();
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    if (onScreen) {
        tSurfaceAssigner::UnassignChannelProcessing(nWS);
        for (int32_t row = 1; row <= 3 && section; ++row) {
            const auto module = static_cast<uint8_t>(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(row)]) >> 8);
            if (!ProcessingRowModule(module)) continue;
            tSurfaceRotary* rotary = section->GetChannelRotary(row, nStrip);
            tSurfaceSwitch* key = section->GetChannelSwitch(row, nStrip);
            const TComponent* bound = rotary ? rotary->BoundComponent() : key ? key->BoundComponent() : nullptr;
            if (!OwnedBy(bound, *this)) continue;
            rows.push_back(row);
            tSurfaceAssigner::UnassignSwitch(key);
            tSurfaceAssigner::AssignRotary(rotary, nullptr);
        }
    }
    SetChannel(nullptr);

    // Filters.
    const int32_t filtersTop = FiltersPFrame->Top();
    FreeFrame(FiltersFrame);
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
        if (!PreAmpFrame) PreAmpFrame = Make<TVantlePreAmpFrame>(this);
        PlaceProcessingFrame(*PreAmpFrame, InsertAFrame->Top());
    } else {
        FreeFrame(PreAmpFrame);
    }
    // EQ.
    const int32_t eqTop = EQFrame->Top();
    FreeFrame(EQFrame);
    EQFrame = ViewVantle ? Make<TVantleEQFrame>(this) : Make<TEQFrame>(this);
    PlaceProcessingFrame(*EQFrame, eqTop);
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    // Compressor.
    const int32_t compTop = CompressorFrame->Top();
    FreeFrame(CompressorFrame);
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
    if (comp.DynamicsInMeter)
        comp.DynamicsInMeter->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsInMeterValueChange(S); };
    for (tVMeter32* m : {comp.DynamicsGR1Meter, comp.SurroundLGRMeter, comp.SurroundRGRMeter, comp.SurroundCGRMeter,
                         comp.SurroundSLGRMeter, comp.SurroundSRGRMeter, comp.SurroundLFEGRMeter})
        if (m) m->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
    if (comp.DynamicsMultiTallyButton)
        comp.DynamicsMultiTallyButton->OnValueChange = [this](TObject* S) { DynamicsMultiTallyButtonValueChange(S); };
    // Gate.
    const int32_t gateTop = GateFrame->Top();
    FreeFrame(GateFrame);
    if (ViewVantle) {
        auto* vantle = Make<TVantleGateFrame>(this);
        GateFrame = vantle;
        PlaceProcessingFrame(*GateFrame, gateTop);
        vantle->VantlePositionButton->OnTouch = [this](TObject* S) { VantlePositionButtonTouch(S); };
        vantle->VantlePositionButton->OnChange = nullptr;
        vantle->VantlePositionButton->OnValueChange = [this](TObject* S) { VantlePositionButtonValueChange(S); };
    } else {
        GateFrame = Make<TGateFrame>(this);
        PlaceProcessingFrame(*GateFrame, gateTop);
        VantlePositionFrame->SetVisible(false);
    }
    TGateFrame& gate = *GateFrame;
    gate.GateThreshReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    gate.GateRedInd->OnValueChange = [this](TObject* S) { GateFrameGateRedIndValueChange(S); };
    gate.ExtKeyLabel->OnValueChange = [this](TObject* S) { GateFrameExtKeyLabelValueChange(S); };
    gate.GateModeTallyButton->OnValueChange = [this](TObject* S) { GateFrameGateModeTallyButtonValueChange(S); };

    SetChannel(kept);
    if (VantleViewFrame) {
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
        CompressorFrame->SetMeterRects();
        CompressorFrame->SetCompSCIndicator();
    }
    if (onScreen)
        for (int32_t row : rows) AssignRow(row);
    Invalidate();
}

void TOutputChannelForm::SwitchProcessingView(bool ViewVantle) {
    TChannelForm::SwitchProcessingView(ViewVantle);
    DisplayVantleProcessing(ViewVantle);
    const tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank || nStrip < 1 || nStrip > 12 || BankStripForm(bank->Key, nStrip) != this) return;
    if (IsAssigned()) AssignModules();
    else ManualAssignment();
}

void TOutputChannelForm::CallSwitchProcessingView(bool ViewVantle) {
    if (!Channel) return;
    const bool member = Channel->ChannelGroup() == ctBusses || DisplayStereoMode != Channel->DataRec.StereoMode;
    if (member) {
        const tFaderBanksState& pair = FaderBanksState();
        if (pair.LinkedSurface != NoSurfacePair && pair.PartnerSurface != NoSurfacePair && nWS == pair.LinkedSurface)
            if (auto* partner = dynamic_cast<TOutputChannelForm*>(StripFormOn(pair.PartnerSurface, nStrip)))
                partner->SwitchProcessingView(ViewVantle);
        CommandList().Execute(FaderBanksCommandSection, fbSwitchUnfoldedProcessingView, Channel->DataRec.ID,
                              ViewVantle ? 1 : 0, true);
        ManualAssignment();
        return;
    }
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(nWS);
    if (!layout || layout->CurrentLayer >= layout->CurrentBank.size()) return;
    const int32_t address = nWS << 16 | layout->CurrentLayer << 8 | layout->CurrentBank[layout->CurrentLayer];
    CommandList().Execute(FaderBanksCommandSection, fbSwitchProcessingView, address, nStrip << 16 | (ViewVantle ? 1 : 0),
                          true);
}

void TOutputChannelForm::UpdateProcessingActiveSwitches(bool ZXActive, bool VantleActive) {
    if (!VantleViewFrame) return;
    VantleViewFrame->ZXProcActiveLabel->SetVisible(ZXActive);
    VantleViewFrame->VantleProcActiveLabel->SetVisible(VantleActive);
}

void TOutputChannelForm::ZXProcViewButtonChange(TObject* /*Sender*/) {
    if (!VantleViewFrame) return;
    tPXButton32& button = *VantleViewFrame->ZXProcViewButton;
    if (button.Value() != 0) {
        CallSwitchProcessingView(false);
        return;
    }
    button.SetValue(1);
    ManualAssignment();
}

void TOutputChannelForm::VantleProcViewButtonChange(TObject* /*Sender*/) {
    if (!VantleViewFrame) return;
    tPXButton32& button = *VantleViewFrame->VantleProcViewButton;
    if (button.Value() == 0 || ViewingVantle) {
        button.SetValue(1);
        ManualAssignment();
        return;
    }
    CallSwitchProcessingView(true);
}

void TOutputChannelForm::ToggleProcViewButtonChange(TObject* /*Sender*/) {
    if (!VantleViewFrame) return;
    CallSwitchProcessingView(!ViewingVantle);
}

void TOutputChannelForm::TubeModeReadoutValueChange(TObject* Sender) {
    const bool active = ReadoutsActive;
    ReadoutsActive = false;
    ReadoutValueChange(Sender);
    ReadoutsActive = active;
}

void TOutputChannelForm::VantlePositionButtonTouch(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    if (const tController* k = button->TagController)
        button->SetValue(static_cast<int32_t>(std::nearbyint(k->OutputValue)));
    TButtonListFrame& picker = *VantlePositionFrame;
    picker.SetVisible(!picker.Visible());
    const int32_t parentWidth = picker.Parent() ? picker.Parent()->Width() : Width();
    picker.SetBounds(static_cast<int32_t>(std::nearbyint(parentWidth / 2.0 - ViewFrameWidth / 2.0)), picker.Top(),
                     ViewFrameWidth, picker.Height());
    if (picker.Bevel) picker.Bevel->SetBounds(0, picker.Bevel->Top(), ViewFrameWidth, picker.Bevel->Height());
    for (size_t i = 0; i < 6; ++i)
        if (tPXButton32* b = picker.SelectButtons[i]) b->SetLeft(4);
    if (picker.Visible()) {
        picker.BringToFront();
        button->SetColor(PositionKeyTouched);
        DisableVantlePositionsInUse();
    } else {
        button->SetColor(PositionKeyIdle);
    }
    button->SetActiveColour(button->Color());
}

void TOutputChannelForm::DisableVantlePositionsInUse() {
    const int32_t a = InsertPosition(Channel, 0), b = InsertPosition(Channel, 1);
    for (size_t i = 0; i < 5; ++i)
        if (tPXButton32* p = VantlePositionFrame->SelectButtons[i]) {
            const auto position = static_cast<int32_t>(p->MessageHeader);
            p->SetEnabled(position != a && position != b);
        }
}

void TOutputChannelForm::VantlePositionButtonValueChange(TObject* /*Sender*/) {
    auto* gate = dynamic_cast<TVantleGateFrame*>(GateFrame);
    if (!gate) return;
    const int32_t value = gate->VantlePositionButton->Value();
    for (size_t i = 0; i < 5; ++i)
        if (tPXButton32* p = VantlePositionFrame->SelectButtons[i])
            p->SetValue(static_cast<int32_t>(p->MessageHeader) == value ? 1 : 0);
}

void TOutputChannelForm::VantlePositionFrameSelectButtonChange(TObject* Sender) {
    const auto* chosen = dynamic_cast<const tIndicator32*>(Sender);
    auto* gate = dynamic_cast<TVantleGateFrame*>(GateFrame);
    if (chosen && gate && Channel) {
        tPXButton32& button = *gate->VantlePositionButton;
        const auto position = static_cast<int32_t>(chosen->MessageHeader);
        if (position != button.Value() && button.TagController) {
            tController& k = *button.TagController;
            const bool option = OptionActive(nWS);
            k.SetFromSurface(option, static_cast<float>(position));
            CopyControllerUpdate(*Channel, k.ID, false, CopyToFolded, false, option, false, false,
                                 static_cast<float>(position));
            button.SetColor(PositionKeyIdle);
            button.SetActiveColour(PositionKeyIdle);
        }
    }
    VantlePositionFrame->SetVisible(false);
}

void TOutputChannelForm::VantleDynamicsModeTallyButtonValueChange(TObject* Sender) {
    if (!ViewingVantle) return;
    if (auto* vantle = dynamic_cast<TVantleCompressorFrame*>(CompressorFrame)) vantle->DynamicsModeTallyButtonValueChange(Sender);
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

} // namespace zx
