/*
 * Gives the dynamics views of a node channel their copy panel and their link to the surface's
 * dynamics section. The free functions and the tNodalCopyPanel template hold the behaviour common
 * to the single-band and multiband forms, and the forms' methods mostly forward to them. Assigning
 * a form binds keys and rotaries, hooks the meter handlers and runs these once, so the surface
 * shows present values without waiting for a change. Both forms share one remembered copy source,
 * kept in the session. Copying goes controller by controller through the target's own set call.
 */
#include "expanded_forms/forms/DynamicsNodal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "expanded_forms/forms/AuxPanelCalls.h"
#include "expanded_forms/forms/DynamicsMultibandNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// The remembered node is one of the console's, so it goes with the session, and with a console
// a restructure replaces (the node routes are allocated again).
struct tDynamicsCopySourcePart : tSessionPart {
    tDynamicsCopySourcePart() {
        // The callback captures this, so the part has to stay at one address while it is
        // subscribed. Zero means that no node is remembered.
        FReplaced = ConsoleReplaced().Subscribe([this] { Source = 0; });
    }
    uint32_t Source = 0;
    tSubscription FReplaced;
};
// Looked up through the session on each call. The reference points into the session's part, so
// don't keep it beyond the session.
uint32_t& DnCopySource() { return Session().Part<tDynamicsCopySourcePart>().Source; }

// Settings a copy leaves alone: link, key route, key solo, listen, the all-band gain and
// threshold, the safe.
constexpr uint8_t DnNoCopyParameters[] = {20, 22, 23, 24, 56, 57, 245};
// The two mode parameters get the module-copy mark in CopyNodalDynamicsModule; 48 is how
// ShowNodalInputMeter recognises the left leg.
constexpr uint8_t DnParMode2 = 11, DnParMode1 = 58, DnParInputLeft = 48;
// Controllers of this data type carry readings rather than settings, so a copy skips them.
constexpr uint8_t DnMeterDataType = 3;
// The change copies one module onto another: a section mode that changes by a copy keeps the
// copied settings instead of restoring the mode's defaults over them.
constexpr uint16_t DnChangeIsModuleCopy = 0x0040;
constexpr uint8_t DnFirstSectionBand = 0, DnSecondSectionBand = 1;
constexpr int32_t DnCopyFrameLeft = 491, DnCopyFrameTop = 34, DnCopyFrameOffset = 37;
// The nodal forms stand at the right edge of the aux node form's screen area.
constexpr int32_t DnNodalRight = 1366;
constexpr int32_t DnNodalStartStrip = 2;
// Meter values 135..255 spread over the LCD's 0..255.
constexpr int32_t DnLCDMeterFloor = 135;
// The 120 steps from 135 to 255 times 2.125 give exactly 255, so floor and scale must be changed
// together.
constexpr double DnLCDMeterScale = 2.125;

// Null when there is no surface or it has no such section; callers test for it.
tChannelSection* DnSectionOf(int32_t aWS) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(aWS) : nullptr;
}

// A missing key is ignored, while a missing control frees the key, so that it doesn't go on
// working a control of the section shown before.
void DnAssignKey(tSurfaceSwitch* Key, TControl* Control) {
    if (!Key) return;
    if (Control) tSurfaceAssigner::AssignSwitch(Key, Control);
    else tSurfaceAssigner::UnassignSwitch(Key);
}

// Clamps first, so readings below the floor give 0 and the result fits a byte. A value of 175 is
// 40 above the floor and gives 85; 139 gives 8.5, which the default rounding to even makes 8.
uint8_t DnLCDMeterLevel(int32_t Value) {
    return static_cast<uint8_t>(std::nearbyint((std::clamp(Value, DnLCDMeterFloor, 255) - DnLCDMeterFloor) * DnLCDMeterScale));
}

} // namespace

// The door for other files to the remembered node, which itself stays private here.
uint32_t& DynamicsCopySource() { return DnCopySource(); }

// ---- Shared by both nodal forms ----

TButtonListFrame* MakeNodalDynamicsDesign(TDynamicsForm& Form) {
    Form.ZXLabel->SetCaption("nodal");
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{Form.LinkRouteLabel, Form.CompLinkButtonLabel,
                                                                Form.CompLinkButton, Form.DynUndoButton}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    Form.ExpCopyToButton->SetCaption("copy");
    // The key stays down while the panel shows.
    Form.ExpCopyToButton->SetLatching(true);
    return MakeNodeCopyFrame(Form, DnCopyFrameLeft, DnCopyFrameTop);
}

// The panel's own visibility is the only state, so each press of the key flips it. The left edge
// is worked out at every opening: a key at 528 puts the panel at 491.
void ToggleNodalCopyFrame(TButtonListFrame& CopyFrame, tPXButton32& CopyButton) {
    if (CopyFrame.Visible()) {
        HideNodalCopyFrame(CopyFrame, CopyButton);
        return;
    }
    CopyFrame.SetLeft(CopyButton.Left() - DnCopyFrameOffset);
    CopyFrame.SetVisible(true);
    CopyFrame.BringToFront();
}

// Also releases the latching key, which would otherwise stay down with no panel showing.
void HideNodalCopyFrame(TButtonListFrame& CopyFrame, tPXButton32& CopyButton) {
    CopyFrame.SetVisible(false);
    CopyButton.SetValue(0);
}

// Does nothing if the id leads to no channel, if there is no node, or if the source is the node
// itself. A section that either side lacks is skipped and the other is still copied.
void CopyNodalDynamics(tChannel* Node, uint32_t anID) {
    tChannel* c = NodeCopySourceChannel(anID);
    if (!c || !Node || c == Node) return;
    for (uint8_t band : {DnFirstSectionBand, DnSecondSectionBand}) {
        const tModule* from = c->FindModule(mtDynamics, band);
        tModule* to = Node->FindModule(mtDynamics, band);
        if (from && to) CopyNodalDynamicsModule(*from, *to);
    }
}

// Walks the source's controllers and matches each by band and parameter, so the two modules need
// not hold the same set; what the target lacks is passed over.
void CopyNodalDynamicsModule(const tModule& FromModule, tModule& ToModule) {
    for (int32_t i = 0; i < FromModule.Count(); ++i) {
        const tController* k = FromModule.Items(i);
        if (!k || (k->Lib && k->Lib->DataType == DnMeterDataType)) continue;
        const uint8_t parameter = k->ID.Parameter;
        if (std::find(std::begin(DnNoCopyParameters), std::end(DnNoCopyParameters), parameter) != std::end(DnNoCopyParameters))
            continue;
        tController* to = ToModule.FindController(k->ID.Band, parameter);
        if (!to) continue;
        // The mark goes on before the value is set, so that the mode change the set brings about
        // already sees it and does not put defaults over the copied settings.
        if (parameter == DnParMode2 || parameter == DnParMode1) to->Changes |= DnChangeIsModuleCopy;
        to->SetFromSurface(false, k->OutputValue);
    }
}

// Only meters visible at this moment take the mono meter's handler, so both forms run it again at
// each SetChannel.
void ShareNodalInputMeterHandler(TDynamicsForm& Form) {
    if (!Form.MonoInputMeter) return;
    for (tVMeter32* m : {Form.LeftInputMeter, Form.RightInputMeter})
        if (m && m->Visible()) m->OnValueChange = Form.MonoInputMeter->OnValueChange;
}

// Fills the section from one set of controls, whichever form calls. A null entry frees its key or
// rotary: a de-esser, for example, gives no Gain, so the gain rotary is let go.
void AssignNodalDynamicsSection(TDynamicsForm& Form, int32_t aWS, const tNodalDynamicsControls& Controls,
                                const TNotifyEvent& InputMeterChange) {
    tChannelSection* section = DnSectionOf(aWS);
    if (!section) return;
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) {
        tSurfaceAssigner::AssignLCD(lcd, 2, Form.EQChannelLabel);
        Form.DisplaySelectedLCD(lcd);
    }
    tSurfaceAssigner::UnassignSwitch(section->GetDynamicsDisplaySwitch());
    // Runs the handler at once for the meters on show, the mono one if visible, else left and
    // right, so the LCD starts with present levels. This comes after the LCD is assigned.
    if (InputMeterChange) {
        if (Form.MonoInputMeter && Form.MonoInputMeter->Visible()) {
            InputMeterChange(Form.MonoInputMeter);
        } else {
            for (tVMeter32* m : {Form.LeftInputMeter, Form.RightInputMeter})
                if (m && m->Visible()) InputMeterChange(m);
        }
    }
    DnAssignKey(section->GetDynamicsOnSwitch(0), Controls.On0);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), Controls.Threshold0);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), Controls.Gain);
    DnAssignKey(section->GetDynamicsOnSwitch(1), Controls.On1);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1), Controls.Threshold1);
}

// Runs at each assignment, as the frames of the sections can differ from one to the next. GRMeter
// may be null when the first section has no meter to offer.
void HookNodalMeters(TDynamicsForm& Form, tVMeter32* GRMeter, const TNotifyEvent& GRChange,
                     const TNotifyEvent& GateChange) {
    for (tVMeter32* m : {GRMeter, Form.CompSCFrame ? Form.CompSCFrame->DynamicsGRMeter38 : nullptr}) {
        if (!m) continue;
        m->OnValueChange = GRChange;
        GRChange(m);
    }
    if (Form.GateFrame) {
        // Replaces whatever handler the red lamp had, which is why SendNodalGateLEDs calls the
        // gate frame's own handler itself.
        Form.GateFrame->GateRedInd->OnValueChange = GateChange;
        GateChange(Form.GateFrame->GateRedInd);
    } else if (Form.CompSCFrame) {
        // Without a gate, SendNodalGateLEDs switches the lamps off and does not look at the
        // sender. This clears what an earlier gate left lit.
        GateChange(nullptr);
    }
}

void SendNodalGateLEDs(TDynamicsForm& Form, TObject* Sender) {
    const int32_t surface = Form.SurfaceForScreen(Form.nWS);
    TExpGateFrame* gate = Form.GateFrame;
    if (!gate) {
        tSurfaceAssigner::SendGateLEDs(surface, false, false, false);
        return;
    }
    // The frame's own handler runs before the lamps are read, so that the surface gets the state
    // it leaves.
    gate->GateRedIndValueChange(Sender);
    tSurfaceAssigner::SendGateLEDs(surface, gate->GateRedInd->Value() == 0, gate->GateGreenInd->Value() != 0,
                                   2 * gate->GateYellowInd->Value() != 0);
}

// Sends one meter's level and peak. Senders that are not meters, a form without a channel and a
// surface without this LCD are ignored.
void ShowNodalInputMeter(TDynamicsForm& Form, TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter || !Form.Channel) return;
    // A form on screen 0 shows on the section of surface 3; other screen numbers are used as they
    // are.
    tChannelSection* section = DnSectionOf(Form.nWS == 0 ? 3 : Form.nWS);
    tSurfaceLCD* lcd = section ? section->GetDynamicsLCD() : nullptr;
    if (!lcd) return;
    lcd->SetMeterCount(Form.Channel->DataRec.StereoMode);
    const tController* k = TChannelForm::BoundController(meter);
    // A meter with no bound controller still tells its parameter through the low byte of its
    // message header.
    const uint8_t parameter = k ? k->ID.Parameter : static_cast<uint8_t>(meter->MessageHeader);
    // Parameter 48 goes to leg 0 and any other to leg 1.
    const int32_t leg = parameter == DnParInputLeft ? 0 : 1;
    lcd->SetMeterLevel(leg, DnLCDMeterLevel(meter->Value()));
    lcd->SetMeterPeak(leg, DnLCDMeterLevel(meter->PeakValue()));
    // As the strips' dynamics meters: sent at once, no service picks them up later.
    lcd->SendMeterLevels();
    lcd->SendMeterPeaks();
}

void ReassignNodalStrips(TDynamicsForm& Form) {
    // Keeps nWS within the Screens array; Place starts each form at 255, before a screen is set.
    if (Form.nWS >= ChannelFormScreens) return;
    if (TTouchForm* node = ChannelFormGlobals().Screens[Form.nWS].AuxNodeForm) AuxPanelCalls().AssignModules(*node);
}

// Reaches the keys through SelectButtons, since the form's named pointers are set later, in Place.
// The handlers hold the form by reference, so it must outlive them.
template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::Bind(TNodalForm& Form) {
    Form.ExpCopyToButton->OnChange = [&Form](TObject* S) { Form.ExpCopyToButtonChange(S); };
    Form.CopyFrame->SelectButtons[0]->OnChange = [&Form](TObject* S) { Form.CopyToButtonChange(S); };
    Form.CopyFrame->SelectButtons[1]->OnChange = [&Form](TObject* S) { Form.CopyFromNodeButtonChange(S); };
    Form.CopyFrame->SelectButtons[2]->OnChange = [&Form](TObject* S) { Form.CopyFromChannelButtonChange(S); };
}

// Has to run after the constructor has made CopyFrame and before a channel is set, because
// ShowSource follows CopyFromNodeButton without a test. The order of the keys, 0 copy to, 1 from
// node, 2 from channel, must match Bind.
template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::Place(TNodalForm& Form) {
    Form.nWS = 255;
    // Aligns the right edge: a form 800 wide gets its left at 566.
    Form.SetLeft(DnNodalRight - Form.Width());
    Form.StartStrip = DnNodalStartStrip;
    Form.CopyToButton = Form.CopyFrame->SelectButtons[0];
    Form.CopyFromNodeButton = Form.CopyFrame->SelectButtons[1];
    Form.CopyFromChannelButton = Form.CopyFrame->SelectButtons[2];
}

// Hands over the remembered route and this node's own route, with 0 for the latter when no channel
// is set.
template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::ShowSource(TNodalForm& Form) {
    ShowNodeCopySource(*Form.CopyFromNodeButton, DynamicsCopySource(),
                       Form.Channel ? static_cast<uint32_t>(Form.Channel->DataRec.InputRoute) : 0);
}

// The route is stored first and the "from node" key refreshed from it. Without a channel the node
// remembered earlier stays.
template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::CopyToChange(TNodalForm& Form) {
    if (Form.Channel) {
        DynamicsCopySource() = static_cast<uint32_t>(Form.Channel->DataRec.InputRoute);
        Form.SetCopyFromButton();
    }
    Form.CopyToButton->SetValue(0);
    Form.HideCopyFrame();
}

// The key is released and the panel hidden even if nothing could be copied.
template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::FromNodeChange(TNodalForm& Form) {
    Form.CopyDynamicsFrom(DynamicsCopySource());
    Form.CopyFromNodeButton->SetValue(0);
    Form.HideCopyFrame();
}

template <class TNodalForm> void tNodalCopyPanel<TNodalForm>::FromChannelChange(TNodalForm& Form) {
    // Clearing the low 16 bits drops the node's part of the route and leaves the feeding channel:
    // 0x00050203 becomes 0x00050000.
    if (Form.Channel) Form.CopyDynamicsFrom(static_cast<uint32_t>(Form.Channel->DataRec.InputRoute) & 0xFFFF0000u);
    Form.CopyFromChannelButton->SetValue(0);
    Form.HideCopyFrame();
}

// The template bodies are in this file, so other files can link only to the forms named here. A
// further nodal form needs its own line.
template struct tNodalCopyPanel<TDynamicsNodalForm>;
template struct tNodalCopyPanel<TDynamicsMultibandNodalForm>;

// ---- TDynamicsNodalForm ----

namespace {
using DnCopyPanel = tNodalCopyPanel<TDynamicsNodalForm>;
} // namespace

// The panel is made before Bind, which hooks its keys.
TDynamicsNodalForm::TDynamicsNodalForm(TComponent* AOwner) : TDynamicsForm(AOwner) {
    SetName("DynamicsNodalForm");
    CopyFrame = MakeNodalDynamicsDesign(*this);
    DnCopyPanel::Bind(*this);
    DynamicsInMeter51->OnValueChange = [this](TObject* S) { DynamicsInMeter51ValueChange(S); };
}

void TDynamicsNodalForm::FormCreate(TObject* Sender) {
    TDynamicsForm::FormCreate(Sender);
    DnCopyPanel::Place(*this);
}

void TDynamicsNodalForm::SetChannel(tChannel* aChannel) {
    TDynamicsForm::SetChannel(aChannel);
    // Done at each change of channel because what the "from node" key shows depends on this node's
    // route as well as the remembered one.
    if (aChannel) SetCopyFromButton();
    ShareNodalInputMeterHandler(*this);
}

// The base assigns the rows, then the frames that exist decide what the section gets. The first
// section is a compressor or a de-esser; with neither, its entries and gr stay null and the
// surface controls are freed.
void TDynamicsNodalForm::AssignModuleControllers(int32_t aWS) {
    TDynamicsForm::AssignModuleControllers(aWS);
    tNodalDynamicsControls c;
    tVMeter32* gr = nullptr;
    if (CompFrame) {
        c.On0 = CompFrame->CompOnRoundButton;
        c.Threshold0 = CompFrame->CompThreshold;
        c.Gain = CompFrame->CompressorGain;
        gr = CompFrame->DynamicsGRMeter38;
    } else if (DesserFrame) {
        c.On0 = DesserFrame->CompOnRoundButton;
        c.Threshold0 = DesserFrame->DesserThreshold;
        gr = DesserFrame->DynamicsGRMeter38;
    }
    // A gate takes the second key and threshold; otherwise the side-chain compressor does, if
    // there is one.
    if (GateFrame) {
        c.On1 = GateFrame->GateOnRoundButton;
        c.Threshold1 = GateFrame->GateThreshold;
    } else if (CompSCFrame) {
        c.On1 = CompSCFrame->CompOnRoundButton;
        c.Threshold1 = CompSCFrame->SCCompThreshold;
    }
    AssignNodalDynamicsSection(*this, aWS, c, [this](TObject* S) { DynamicsInMeter51ValueChange(S); });
    HookNodalMeters(*this, gr, [this](TObject* S) { CompressorGRMeterValueChange(S); },
                    [this](TObject* S) { GateRedIndValueChange(S); });
}

void TDynamicsNodalForm::UnassignModuleControllers(int32_t aWS) {
    TDynamicsForm::UnassignModuleControllers(aWS);
    // When the controls go back to the channel strips, the dynamics section is left as it is.
    if (ReassignToChannels) return;
    tChannelSection* section = DnSectionOf(aWS);
    if (!section) return;
    tSurfaceAssigner::UnassignSwitch(section->GetDynamicsOnSwitch(0));
    tSurfaceAssigner::UnassignSwitch(section->GetDynamicsOnSwitch(1));
    // A rotary is freed by assigning null, whereas a key has its own unassign call.
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(0), nullptr);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsThreshRotary(1), nullptr);
    tSurfaceAssigner::AssignRotary(section->GetDynamicsGainRotary(), nullptr);
}

// The strips are taken again after the base has switched the display, so that they follow the
// section now shown.
void TDynamicsNodalForm::DisplayDynamicsForm(int32_t BandID) {
    TDynamicsForm::DisplayDynamicsForm(BandID);
    ReassignNodalStrips(*this);
}

void TDynamicsNodalForm::SetCopyFromButton() { DnCopyPanel::ShowSource(*this); }

void TDynamicsNodalForm::CopyDynamicsFrom(uint32_t anID) { CopyNodalDynamics(Channel, anID); }

void TDynamicsNodalForm::CopyDynamicsModule(const tModule& FromModule, tModule& ToModule) {
    CopyNodalDynamicsModule(FromModule, ToModule);
}

void TDynamicsNodalForm::HideCopyFrame() { HideNodalCopyFrame(*CopyFrame, *ExpCopyToButton); }

void TDynamicsNodalForm::ExpCopyToButtonChange(TObject*) { ToggleNodalCopyFrame(*CopyFrame, *ExpCopyToButton); }

void TDynamicsNodalForm::CopyToButtonChange(TObject*) { DnCopyPanel::CopyToChange(*this); }

void TDynamicsNodalForm::CopyFromNodeButtonChange(TObject*) { DnCopyPanel::FromNodeChange(*this); }

void TDynamicsNodalForm::CopyFromChannelButtonChange(TObject*) { DnCopyPanel::FromChannelChange(*this); }

void TDynamicsNodalForm::GateRedIndValueChange(TObject* Sender) { SendNodalGateLEDs(*this, Sender); }

// The side-chain row's meter goes to index 1 and any other to 0. The clamp comes before the cut to
// a byte: 300 is sent as 255, where the bare cast would give 44.
void TDynamicsNodalForm::CompressorGRMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter) return;
    const int32_t index = CompSCFrame && meter == CompSCFrame->DynamicsGRMeter38 ? 1 : 0;
    tSurfaceAssigner::SendCompressorMeter(nWS, index, static_cast<uint8_t>(std::clamp(meter->Value(), 0, 255)));
}

void TDynamicsNodalForm::DynamicsInMeter51ValueChange(TObject* Sender) { ShowNodalInputMeter(*this, Sender); }

} // namespace zx
