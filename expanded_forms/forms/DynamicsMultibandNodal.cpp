/*
 * Turns the three-band compressor view into the view for a node channel and ties it to the
 * surface's dynamics section. The constructor builds the copy panel and two hidden knobs,
 * FormCreate then fixes the panel's key pointers and the first window, and SetChannel relies on
 * both. AssignModuleControllers hands the surface its controls and hooks the meters, whose
 * handlers forward readings from then on. The work itself is done by the helpers shared with the
 * single-band nodal form, so a change there affects both.
 */
#include "expanded_forms/forms/DynamicsMultibandNodal.h"

#include <algorithm>
#include <string>

#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/Globals_ControlIDs.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// Parameter in the low byte, module type in the byte above it; ShowNodalInputMeter gets a
// parameter back by cutting a header to its low byte.
constexpr uint32_t MnDyn(uint8_t Parameter) { return uint32_t{Parameter} | uint32_t{mtDynamics} << 8; }
// The mid and low bands' window.
constexpr int32_t MnNodalFirstWindow = 1;

// Makes a knob that is never shown: it gives a surface rotary a range, a linear curve and a
// message header, and passes its changes to the form's ControllerChange.
tRotary32* MnSurfaceOnlyKnob(TDynamicsMultibandNodalForm* Form, const std::string& Name, int32_t L, int32_t T_,
                           int32_t Size, uint8_t Parameter, float Min, float Max) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", L, T_, Size, Size);
    r->SetColor(clNone);
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(cv_Lin);
    r->MessageHeader = MnDyn(Parameter);
    r->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    r->SetVisible(false);
    return r;
}

using MnCopyPanel = tNodalCopyPanel<TDynamicsMultibandNodalForm>;

} // namespace

TDynamicsMultibandNodalForm::TDynamicsMultibandNodalForm(TComponent* AOwner) : TDynamicsMultibandForm(AOwner) {
    SetName("DynamicsMultibandNodalForm");
    // The frame must be stored before Bind, which reaches through CopyFrame to its three keys.
    CopyFrame = MakeNodalDynamicsDesign(*this);
    MnCopyPanel::Bind(*this);
    DynamicsMultiInMeter51->OnValueChange = [this](TObject* S) { DynamicsMultiInMeter51ValueChange(S); };
    // Parameter 57 is the threshold of all bands, -60 to 0, and 56 below is their gain, 0 to 40.
    // CopyNodalDynamicsModule leaves out both.
    CompAllThresholds = MnSurfaceOnlyKnob(this, "CompAllThresholds", 697, 40, 27, 57, -60, 0);
    CompAllGains = MnSurfaceOnlyKnob(this, "CompAllGains", 730, 40, 23, 56, 0, 40);
}

void TDynamicsMultibandNodalForm::FormCreate(TObject* Sender) {
    TDynamicsMultibandForm::FormCreate(Sender);
    MnCopyPanel::Place(*this);
    // Set after the base FormCreate, so that the view opens on window 1 whatever the base left in
    // RowAssigned.
    RowAssigned = MnNodalFirstWindow;
}

void TDynamicsMultibandNodalForm::SetChannel(tChannel* aChannel) {
    TDynamicsMultibandForm::SetChannel(aChannel);
    if (aChannel) SetCopyFromButton();
    // A node's key and side-chain come from the node itself.
    if (GateFrame) GateFrame->HideGateKey();
    if (CompSCFrame) CompSCFrame->HideSCSource();
    ShareNodalInputMeterHandler(*this);
}

void TDynamicsMultibandNodalForm::AssignModuleControllers(int32_t aWS) {
    // Tested before the base call, so in this case not even the aux rows are assigned.
    if (SurfaceOptionOrMaster(aWS)) return;
    TDynamicsMultibandForm::AssignModuleControllers(aWS);
    tNodalDynamicsControls c;
    c.On0 = CompOnRoundButton;
    c.Threshold0 = CompAllThresholds;
    c.Gain = CompAllGains;
    // The second section is either a gate or a side-chain compressor. With neither frame present,
    // On1 and Threshold1 stay null and the surface's second key and rotary are freed.
    if (GateFrame) {
        c.On1 = GateFrame->GateOnRoundButton;
        c.Threshold1 = GateFrame->GateThreshold;
    } else if (CompSCFrame) {
        c.On1 = CompSCFrame->CompOnRoundButton;
        c.Threshold1 = CompSCFrame->SCCompThreshold;
    }
    AssignNodalDynamicsSection(*this, aWS, c, [this](TObject* S) { DynamicsMultiInMeter51ValueChange(S); });
    HookNodalMeters(*this, DynamicsGR2Meter38, [this](TObject* S) { CompressorGRMeterValueChange(S); },
                    [this](TObject* S) { GateRedIndValueChange(S); });
}

void TDynamicsMultibandNodalForm::DisplayDynamicsForm(int32_t BandID) {
    TDynamicsMultibandForm::DisplayDynamicsForm(BandID);
    ReassignNodalStrips(*this);
}

void TDynamicsMultibandNodalForm::SetCopyFromButton() { MnCopyPanel::ShowSource(*this); }

void TDynamicsMultibandNodalForm::CopyDynamicsFrom(uint32_t anID) { CopyNodalDynamics(Channel, anID); }

void TDynamicsMultibandNodalForm::CopyDynamicsModule(const tModule& FromModule, tModule& ToModule) {
    CopyNodalDynamicsModule(FromModule, ToModule);
}

void TDynamicsMultibandNodalForm::HideCopyFrame() { HideNodalCopyFrame(*CopyFrame, *ExpCopyToButton); }

void TDynamicsMultibandNodalForm::ExpCopyToButtonChange(TObject*) { ToggleNodalCopyFrame(*CopyFrame, *ExpCopyToButton); }

void TDynamicsMultibandNodalForm::CopyToButtonChange(TObject*) { MnCopyPanel::CopyToChange(*this); }

void TDynamicsMultibandNodalForm::CopyFromNodeButtonChange(TObject*) { MnCopyPanel::FromNodeChange(*this); }

void TDynamicsMultibandNodalForm::CopyFromChannelButtonChange(TObject*) { MnCopyPanel::FromChannelChange(*this); }

void TDynamicsMultibandNodalForm::GateRedIndValueChange(TObject* Sender) { SendNodalGateLEDs(*this, Sender); }

void TDynamicsMultibandNodalForm::CompressorGRMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    // HookNodalMeters also hooks the side-chain row's meter to this handler, so its readings are
    // dropped here; otherwise they would overwrite the mid band's on meter 0.
    if (!meter || (CompSCFrame && meter == CompSCFrame->DynamicsGRMeter38)) return;
    tSurfaceAssigner::SendCompressorMeter(nWS, 0, static_cast<uint8_t>(std::clamp(meter->Value(), 0, 255)));
}

void TDynamicsMultibandNodalForm::DynamicsMultiInMeter51ValueChange(TObject* Sender) { ShowNodalInputMeter(*this, Sender); }

} // namespace zx
