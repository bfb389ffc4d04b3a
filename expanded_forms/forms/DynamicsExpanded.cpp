/*
 * Builds and runs the expanded view of a channel's two dynamics sections, drawing each section as
 * a row frame that is swapped when its mode changes. SetChannel is the centre: it lets go of what
 * the last channel held, picks frames and meters for the new one, passes it to the base class,
 * then assigns the surface rows and draws the filter curves. The mode labels call back into
 * SetChannel when a new mode no longer fits the frames, and a change into or out of multiband
 * closes this form and asks the strip for another. Frames fill the shared meter tables, so they
 * must exist before the meters are laid out. ReassignToChannels decides whether released surface
 * rows go back to their former users or are simply cleared.
 */
#include "expanded_forms/forms/DynamicsExpanded.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/DynamicsGraphs.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/DynamicsModules.h"
#include "platform/Timers.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/EQCurve.h"
#include "ui/EQGraphs.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Packs a message header with the parameter in bits 0 to 7, the module in bits 8 to 15 and the
// band from bit 16. The surround meters put a channel ID in the upper 16 bits instead, which
// overlaps the band, so they combine it only with a band 0 header.
constexpr uint32_t DxDyn(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{mtDynamics} << 8 | uint32_t{Band} << 16;
}
constexpr uint8_t ParMultiband = 58, ParGateMode = 11, ParInputLeft = 48, ParInputRight = 52, ParGR = 12;
constexpr uint8_t ParLink = 20, ParSafe = 245;
// In hexadecimal the first range is 0x0500 to 0x06FF and the last leg ID is 0x07FF. As the high
// byte of an ID is the channel type, the first range covers types 5 and 6, and going up to
// LastBussLegID adds type 7.
constexpr uint16_t DxFirstBussID = 1280, DxLastBussID = 1791, LastBussLegID = 2047;
// Where the row frames stand: the first section's, the second's (lower in the multiband view).
constexpr int32_t FrameLeft = 150, Dynamics1Top = 34, Dynamics2Top = 96, MultibandDynamics2Top = 220;
// The views have meters for six legs.
constexpr int32_t MaxLegs = 6;
// A surround gain-reduction leg changes colour at this value.
constexpr uint8_t GRLegColourChange = 220;
constexpr TColor ChosenModeColour = 255, OtherModeColour = 0xC0C0C0;
// The filter curves' area inside the rows' filter indicators.
const TRect FilterCurveRect{10, 1, 128, 7};

uint16_t ChannelID(const tChannel& C) { return C.DataRec.ID; }
uint8_t ChannelTypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// The next value of the channel's first-section controller Parameter of Band; -1 none.
int32_t ModeOf(const tChannel& C, uint8_t Parameter, uint8_t Band) {
    // Reads NextValue, not OutputValue, and rounds it to the nearest whole mode. The -1 for a
    // missing controller matters to the callers: SetDynamics1Frame then changes nothing, while
    // SetDynamics2Frame falls into its gate branch.
    const tController* k = C.FindController(mtDynamics, Band, Parameter);
    return k ? static_cast<int32_t>(std::lround(k->NextValue)) : -1;
}

// Top 47 and height 53 are fixed here, so the input meters line up whatever their left edge and
// width. A header of 0 is a placeholder that SetInputMeters replaces when it shows the meter.
tVMeter32* DxInputMeter(TForm* Form, const char* Name, int32_t L, int32_t W, uint32_t Header) {
    auto* m = MakeControl<tVMeter32>(Form, Name, "", L, 47, W, 53);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->MessageHeader = Header;
    return m;
}

// The scale is linear from -60 to 0, so a threshold of -30 stands halfway along the travel. The
// four marks are made at the same place and take turns, the section modes deciding which are
// visible.
tVSlider32* DxThresholdMark(TForm* Form, const char* Name, uint32_t Header, bool Visible) {
    auto* s = MakeControl<tVSlider32>(Form, Name, "", 121, 45, 6, 56);
    s->SetCurveMin(-60);
    s->SetCurveMax(0);
    s->SetCurveType(cv_Lin);
    s->SetColor(clNone);
    s->MessageHeader = Header;
    s->TouchRect = {};
    if (!Visible) s->SetVisible(false);
    return s;
}

// A threshold mark shows only its knob.
void DxKnobOnly(tVSlider32* Mark) {
    if (!Mark) return;
    Mark->SetGradPositions({});
    Mark->SetTrackWidth(0);
    Mark->Mark1Pos = 0;
    Mark->Mark2Pos = 0;
}

tPXButton32* DxTopButton(TForm* Form, const char* Name, const char* Caption, int32_t L, int32_t T_, int32_t W) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T_, W, 20, false);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->SetAlignment(taCenter);
    return b;
}

// The label is made disabled, so its visible text colour is the disabled colour. That is why
// DxChooseMode marks the current mode through SetDisabledColour and not through the font.
tPXLabel32* DxModeReadout(TForm* Form, const char* Name, const char* Caption, int32_t T_, uint32_t Header) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, 49, T_, 36, 11);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->SetEnabled(false);
    l->SetDisabledColour(OtherModeColour);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    l->TouchRect = {};
    return l;
}

tIndicator32* DxModeMarker(TForm* Form, const char* Name, int32_t T_) {
    auto* m = MakeControl<tIndicator32>(Form, Name, "", 38, T_, 9, 10);
    DrawKneeMarker(*m);
    m->TouchRect = {};
    return m;
}

// The label standing for mode Mode among Labels (the first for any other mode): red, the
// others silver, and the marker beside it.
void DxChooseMode(std::initializer_list<tPXLabel32*> Labels, size_t Chosen, tIndicator32& Marker) {
    // The first label is chosen before the search, so an index past the end falls back to it. With
    // comp, multi and desser at tops 44, 56 and 68, index 2 picks desser and puts the marker at
    // 71; index 0 gives 47, where the marker was created.
    size_t i = 0;
    tPXLabel32* chosen = *Labels.begin();
    for (tPXLabel32* l : Labels) {
        if (i == Chosen) chosen = l;
        ++i;
    }
    for (tPXLabel32* l : Labels) l->SetDisabledColour(l == chosen ? ChosenModeColour : OtherModeColour);
    Marker.SetTop(chosen->Top() + 3);
}

// Tells a value that is only being repeated to the display from a real change. The mode handlers
// refresh their labels on an echo but do not rebuild the view.
bool IsSeeding(const tController& K) { return (K.Changes & chDisplayEcho) != 0; }

// The rectangle grown by Dx to each side and Dy up and down.
void DxGrowTouch(tIndicator32& C, int32_t Dx, int32_t Dy) {
    // An empty touch rectangle counts as not set, and growth then starts from the control's
    // bounds: a key at 699,8 of 56 by 20 grown by 20 and 8 takes 679 to 775 across and 0 to 36
    // down. A second call grows the result further, so call this once per control.
    TRect r = C.TouchRect.IsEmpty() ? C.BoundsRect() : C.TouchRect;
    C.TouchRect = TRect{r.Left - Dx, r.Top - Dy, r.Right + Dx, r.Bottom + Dy};
}

} // namespace

// Controls are made here at design coordinates for a 765 by 160 form. Whatever relies on the base
// class's creation step, such as the final position, the meter pointers and the meter scale, waits
// for FormCreate.
TDynamicsForm::TDynamicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("DynamicsForm");
    SetBounds(0, 0, 765, 160);
    SetColor(clBlack);
    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, 765, 160);
    BackgroundImage->SetColor(0x201810);
    BackgroundImage->TouchRect = {};
    ZXLabel = MakeControl<tPXLabel32>(this, "ZXLabel", "ZX", 28, 9, 30, 14);
    Label1 = MakeControl<tPXLabel32>(this, "Label1", "dynamics", 70, 9, 90, 14);
    for (tPXLabel32* l : {ZXLabel, Label1}) {
        l->SetColor(clNone);
        l->SetBorderSize(0);
        l->Font().SetColor(clWhite);
        l->TouchRect = {};
    }
    EQChannelLabel = MakeControl<tPXLabel32>(this, "EQChannelLabel", "", 172, 8, 76, 19);
    // A starting header only: SetChannel replaces the module byte with that of the channel's first
    // module.
    EQChannelLabel->MessageHeader = 255 | 1 << 8;
    EQChannelLabel->SetColor(clWhite);
    EQChannelLabel->SetAlignment(taCenter);
    EQChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    DynUndoButton = DxTopButton(this, "DynUndoButton", "undo", 270, 7, 60);
    DynUndoButton->OnChange = [this](TObject* S) { DynUndoButtonChange(S); };
    SafeExpButton = DxTopButton(this, "SafeExpButton", "   safe", 357, 7, 60);
    SafeExpButton->SetLatching(true);
    // SetChannel switches this header to the dynamics module for a nodal channel and back to the
    // fader module for others.
    SafeExpButton->MessageHeader = uint32_t{ParSafe} | uint32_t{mtFader} << 8;
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    PresetsButton = DxTopButton(this, "PresetsButton", "presets", 443, 7, 60);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };
    ExpCopyToButton = DxTopButton(this, "ExpCopyToButton", "copy to", 528, 8, 60);
    ExpCopyToButton->SetLatching(true);
    ExpCopyToButton->OnChange = [this](TObject* S) { CopyToButtonChange(S); };
    ViewGraphButton = DxTopButton(this, "ViewGraphButton", "graph", 612, 8, 60);
    ViewGraphButton->SetLatching(true);
    ViewGraphButton->OnChange = [this](TObject* S) { ViewGraphButtonChange(S); };
    CloseButton = DxTopButton(this, "CloseButton", "CLOSE", 699, 8, 56);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    // The mono meter and the left and right pair cover the same strip of the form, 115 to 122 and
    // 114 to 122. SetInputMeters shows one or the other, or hides both for surround.
    DynamicsInMeter51 = DxInputMeter(this, "DynamicsInMeter51", 115, 7, DxDyn(ParInputLeft));
    LeftDynamicsInMeter51 = DxInputMeter(this, "LeftDynamicsInMeter51", 114, 4, DxDyn(ParInputLeft));
    RightDynamicsInMeter51 = DxInputMeter(this, "RightDynamicsInMeter51", 118, 4, DxDyn(ParInputRight));
    // Leg 0 of the surround input meters. Further legs are cloned from it on demand in
    // SetInputMeters, so changes to its look carry over to them.
    SurroundDynamicsInMeter = DxInputMeter(this, "SurroundDynamicsInMeter", 107, 6, 0);
    SurroundDynamicsInMeter->SetVisible(false);
    InputLabel = MakeControl<tPXLabel32>(this, "InputLabel", "INPUT", 104, 103, 34, 10);
    InputLabel->SetColor(clNone);
    InputLabel->SetBorderSize(0);
    InputLabel->Font().SetColor(clSilver);
    InputLabel->Font().SetSize(6);
    CompExpIndicator = DxThresholdMark(this, "CompExpIndicator", DxDyn(14), true);
    DesserExpIndicator = DxThresholdMark(this, "DesserExpIndicator", DxDyn(14, 2), false);
    GateExpIndicator = DxThresholdMark(this, "GateExpIndicator", DxDyn(14, 3), true);
    CompSCExpIndicator = DxThresholdMark(this, "CompSCExpIndicator", DxDyn(14, 3), false);

    // This key has no message header. A press advances the hidden tally button instead, and that
    // button carries the mode controller.
    CompTypeButton = DxTopButton(this, "CompTypeButton", "", 14, 53, 22);
    CompTypeButton->SetHeight(22);
    CompTypeButton->SetNumGlyphs(2);
    CompTypeButton->SetCurveMax(2);
    CompTypeButton->OnChange = [this](TObject* S) { CompTypeButtonChange(S); };
    // Of the three mode labels only this one is bound to the mode. Its value change recolours the
    // other two as well, which is why they keep a header of 0.
    CompTypeReadout = DxModeReadout(this, "CompTypeReadout", "comp", 44, DxDyn(ParMultiband));
    CompTypeReadout->OnValueChange = [this](TObject* S) { CompTypeReadoutValueChange(S); };
    MultiTypeReadout = DxModeReadout(this, "MultiTypeReadout", "multi", 56, 0);
    DesserTypeReadout = DxModeReadout(this, "DesserTypeReadout", "desser", 68, 0);
    CompTypeIndicator = DxModeMarker(this, "CompTypeIndicator", 47);
    CompTypeTallyButton = MakeButton(this, "CompTypeTallyButton", "", 0, 0, 13, 13, false);
    CompTypeTallyButton->MessageHeader = DxDyn(ParMultiband);
    GateModeButton = DxTopButton(this, "GateModeButton", "", 14, 115, 22);
    GateModeButton->SetHeight(22);
    GateModeButton->SetNumGlyphs(2);
    GateModeButton->SetCurveMax(2);
    GateModeButton->OnChange = [this](TObject* S) { GateModeButtonChange(S); };
    GateModeReadout = DxModeReadout(this, "GateModeReadout", "gate", 106, DxDyn(ParGateMode, 3));
    GateModeReadout->OnValueChange = [this](TObject* S) { GateModeReadoutValueChange(S); };
    DuckModeReadout = DxModeReadout(this, "DuckModeReadout", "duck", 118, 0);
    CompModeReadout = DxModeReadout(this, "CompModeReadout", "comp", 130, 0);
    ExpModeReadout = DxModeReadout(this, "ExpModeReadout", "exp", 142, 0);
    // The mode key steps through 0 to 2 only, so mode 3 can come only from elsewhere, and its
    // label starts hidden.
    ExpModeReadout->SetVisible(false);
    GateModeIndicator = DxModeMarker(this, "GateModeIndicator", 109);
    GateModeTallyButton = MakeButton(this, "GateModeTallyButton", "", 16, 0, 13, 13, false);
    GateModeTallyButton->MessageHeader = DxDyn(ParGateMode, 3);
    // The tallies are value holders for the two mode keys. They stay hidden and disabled, and
    // ValueAltersText is off so that counting through the modes does not touch their captions.
    for (tPXButton32* t : {CompTypeTallyButton, GateModeTallyButton}) {
        t->SetVisible(false);
        t->SetEnabled(false);
        t->ValueAltersText = false;
        t->TouchRect = {};
    }
    LinkRouteLabel = MakeControl<tPXLabel32>(this, "LinkRouteLabel", "none", 91, 116, 52, 13);
    LinkRouteLabel->MessageHeader = DxDyn(ParLink);
    LinkRouteLabel->OnValueChange = [this](TObject* S) { RouteLabelValueChange(S); };
    // The link key has no controller of its own. Its state is worked out from the route that
    // LinkRouteLabel is bound to, see CheckLinkButton.
    CompLinkButton = DxTopButton(this, "CompLinkButton", "", 101, 131, 22);
    CompLinkButton->SetHeight(22);
    CompLinkButton->SetNumGlyphs(2);
    CompLinkButton->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    CompLinkButtonLabel = MakeControl<tPXLabel32>(this, "CompLinkButtonLabel", "link", 123, 133, 30, 12);
    for (tPXLabel32* l : {LinkRouteLabel, CompLinkButtonLabel}) {
        l->SetColor(clNone);
        l->SetBorderSize(0);
        l->Font().SetColor(clSilver);
        l->Font().SetSize(7);
    }
    // The message constant needs the zx:: qualifier, because inside the class the plain name finds
    // the member function.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

TDynamicsForm::~TDynamicsForm() = default;

void TDynamicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // The touch form's own title and close key: this view has its top bar instead.
    for (TControl* c : std::initializer_list<TControl*>{TTouchForm::CloseButton, TitleLabel1, TitleLabel2}) {
        // The base class may not have made these controls, so null entries are passed over.
        if (!c) continue;
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    // The close key is a caption key, without the touch form's close glyph of the same name.
    CloseButton->SetGlyphs(nullptr);
    // The form is anchored by its right and bottom edges, so its present size is used: at 765 by
    // 160 it lands at 771, 1888.
    SetLeft(1536 - Width());
    SetTop(2048 - Height());
    // Strips are counted from 1. The mode keys go on strip 4, the link key on strip 5 and the
    // frames' controls from strip 6.
    StartStrip = 4;
    AllowButtonTouch = true;
    ChannelLabel = EQChannelLabel;
    for (tVSlider32* m : {CompExpIndicator, DesserExpIndicator, GateExpIndicator, CompSCExpIndicator}) DxKnobOnly(m);
    for (tPXButton32* b : {CloseButton, SafeExpButton, PresetsButton}) DxGrowTouch(*b, 20, 8);
    // The two bars are widened towards each other by one pixel. SetChannel later gives them fixed
    // widths from their outer edges.
    LeftDynamicsInMeter51->MeterRect.Right += 1;
    RightDynamicsInMeter51->MeterRect.Left -= 1;
    // SetInputMeters, PositionMeters and SetMeterStandard work through these pointers and not
    // through the named controls, so they must be set before the first SetChannel.
    MonoInputMeter = DynamicsInMeter51;
    LeftInputMeter = LeftDynamicsInMeter51;
    RightInputMeter = RightDynamicsInMeter51;
    SurroundInputMeters[0] = SurroundDynamicsInMeter;
    // Made from the mono meter before any channel is shown. It can be null, so later uses check
    // it.
    MeterScale = CreateMeterScale(DynamicsInMeter51, false);
    if (MeterScale) {
        MeterScale->SetLeft(MeterScale->Left() - 1);
        MeterScale->SetColor(clSilver);
        MeterScale->Font().SetColor(clSilver);
    }
}

void TDynamicsForm::CopyToButtonChange(TObject*) {
    // Closing first serves both states of the latching key: when it goes off nothing more is
    // needed, and when it goes on an earlier copy form is gone before the new one opens.
    ChannelCopyCalls().CloseChannelCopyForm();
    if (ExpCopyToButton->Value() != 0) ChannelCopyCalls().OpenChannelCopyForm(*ExpCopyToButton, mtDynamics);
}

void TDynamicsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    ChannelCopyCalls().ForgetCallingButton(*ExpCopyToButton);
    // The window's key stays as it is: the screen still wants the window next time.
    CloseGraphWindow();
    if (MainChannelForm) MainChannelForm->DynamicsPopupTimerCount = 0;
    // The screen's slot is free at once, so that the strip can open the other view meanwhile.
    if (TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].DynamicsForm; slot == this)
        slot = nullptr;
    if (nWS < ChannelFormScreens) ExpandedFormCalls().ClosePresetsForm(nWS);
    CloseRoutingForm();
    // What happens to the rows depends on ReassignToChannels: normally they return to the aux
    // sends form or the strips, but when another dynamics view is about to take over the flag is
    // false and they are only cleared. Section 3 is the centre section, which may hold a second
    // assignment.
    UnassignModuleControllers(nWS);
    if (AssignedToCentre()) UnassignModuleControllers(3);
    TChannelForm::FormClose(Sender, Action);
}

void TDynamicsForm::CloseGraphWindow() {
    // The member is cleared and both links back to this form are cut before Close, so closing the
    // window can neither write into this form nor act on its key.
    if (!DynamicsGraphForm) return;
    TDynamicsGraphForm* graph = DynamicsGraphForm;
    DynamicsGraphForm = nullptr;
    graph->SetVarPointer<TDynamicsGraphForm>(nullptr);
    graph->CallingButton = nullptr;
    graph->Close();
}

void TDynamicsForm::CloseButtonChange(TObject*) { Close(); }

void TDynamicsForm::DynUndoButtonChange(TObject*) {
    ToggleProcessingUndo(nWS, Channel, CopyToFolded, false, true, false, false);
}

void TDynamicsForm::PresetsButtonChange(TObject*) { DisplayPresetsForm(Top(), mtDynamics, PresetsButton); }

void TDynamicsForm::ViewGraphButtonChange(TObject*) {
    // A window already open is closed whichever way the key went, so there is at most one. Only
    // switching on sets the per-screen flag here; both directions are then passed to
    // ViewDynamicsGraphCommand.
    CloseGraphWindow();
    const int32_t on = ViewGraphButton->Value();
    if (on != 0) {
        DynamicsGraphForm = CreateForm<TDynamicsGraphForm>(Parent(), this, ViewGraphButton);
        // The window gets the address of this member, and CloseGraphWindow withdraws it before
        // closing.
        DynamicsGraphForm->SetVarPointer(&DynamicsGraphForm);
        DynamicsGraphForm->SetChannel(Channel);
        DynamicsGraphForm->Show();
        if (nWS < ViewDynamicsGraph().size()) ViewDynamicsGraph()[nWS] = true;
    }
    ViewDynamicsGraphCommand(nullptr, 0, nWS, true, on);
}

void TDynamicsForm::umTouchScreen(TMessage& Message) {
    // The base handler can run the touched control's action, and the close key's action closes
    // this form. The token tells whether the object still exists before its members are used
    // again.
    std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (!alive.lock()) return;
    if (MainChannelForm) MainChannelForm->DynamicsPopupTimerCount = 0;
}

// While the strip's popup timer runs, the count is put one past twice the popup time, so a setting
// of 5 gives 11. A touch on the form sets the same count back to 0.
void TDynamicsForm::CheckAutoExpandFunctions(int32_t, int32_t) {
    if (MainChannelForm && MainChannelForm->PopupTimer && MainChannelForm->PopupTimer->Enabled())
        MainChannelForm->DynamicsPopupTimerCount = Globals().ModulePopupTime * 2 + 1;
}

// Gain-reduction headers have their own layout: parameter in byte 0, band in byte 1, channel ID in
// the upper 16 bits. For example 0x0501030C is parameter 12 of band 3 on channel 0x0501. A second
// byte above 3 is no band, so such headers go to the base class with those of other parameters.
tController* TDynamicsForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    const auto parameter = static_cast<uint8_t>(aMessageHeader);
    const auto band = static_cast<uint8_t>(aMessageHeader >> 8);
    if (parameter != ParGR || band > 3) return TChannelForm::GetMessageHeaderController(aMessageHeader);
    tControlID id;
    id.Parameter = ParGR;
    id.Module = mtDynamics;
    id.Band = band;
    // Only the top byte, the channel type, is tested. When it is 0 the header means the channel on
    // show, and the lookup gives null if there is none.
    if ((aMessageHeader >> 24) != 0) {
        id.SetIDhi(static_cast<uint16_t>(aMessageHeader >> 16));
        tConsole* console = Console();
        return console ? console->FindControllerID(id) : nullptr;
    }
    return Channel ? Channel->FindController(mtDynamics, band, ParGR) : nullptr;
}

// The frame is placed in design units and scaled afterwards, so the bounds must be set before the
// rescaling calls. The form owns the frame; DropRowFrame frees it earlier when the mode changes.
template <class TFrameKind> TFrameKind* TDynamicsForm::MakeFrame(int32_t Top, const char* Name) {
    auto* f = Make<TFrameKind>(this);
    if (Name) f->SetName(Name);
    f->SetParent(this);
    f->SetBounds(FrameLeft, Top, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    if (!f->IsLoaded()) f->Loaded();
    AssignMouseHandlerAndVisualProperties(*f);
    RescaleControl(f, true, true, WideScreenFactor);
    RescaleControlsWidenBevels(*f, true, false, WideScreenFactor);
    return f;
}

namespace {

// The frame goes, and with it its row of gain-reduction legs.
template <class TFrameKind> void DropRowFrame(TFrameKind*& Frame, std::array<tVMeter32*, 24>& SurroundGRMeters,
                                              int32_t Row) {
    // The extra legs are owned by the frame's side and go when it is freed, so the table entries
    // are cleared first; row 3 clears entries 18 to 23. The mono meter entry is not cleared here,
    // and the frame setters must overwrite it.
    if (!Frame) return;
    TFrameKind* f = Frame;
    Frame = nullptr;
    for (size_t leg = 0; leg < 6; ++leg) SurroundGRMeters[static_cast<size_t>(Row) * 6 + leg] = nullptr;
    f->Free();
}

} // namespace

void TDynamicsForm::WireKeyControls(tPXButton32& KeyButton, tPXLabel32& RouteLabel) {
    // Used by both kinds of second-section frame, so KeyButtonChange and the routing code treat
    // them alike. It runs once for a newly made frame, because the touch area grows with each
    // call.
    KeyButton.OnChange = [this](TObject* S) { KeyButtonChange(S); };
    RouteLabel.OnTouch = [this](TObject* S) { RoutingButtonChange(S); };
    RouteLabel.OnValueChange = [this](TObject* S) { RouteLabelValueChange(S); };
    DxGrowTouch(RouteLabel, 2, 2);
}

void TDynamicsForm::SetDynamics1Frame(int32_t Mode) {
    // Mode 2 wants the de-esser and mode 0 the compressor. Any other value, including 1 for
    // multiband and -1 for no controller, leaves frames, marks and meters as they are. A frame of
    // the right kind is kept, and its meters are entered again in row 0 of the tables.
    if (Mode == 2) {
        DropRowFrame(CompFrame, SurroundGRMeters, 0);
        CompExpIndicator->SetVisible(false);
        DesserExpIndicator->SetVisible(true);
        if (!DesserFrame) DesserFrame = MakeFrame<TExpDesserFrame>(Dynamics1Top, nullptr);
        MonoGRMeters[0] = DesserFrame->DynamicsGRMeter38;
        SurroundGRMeters[0] = DesserFrame->SurroundGRMeter38;
    } else if (Mode == 0) {
        DropRowFrame(DesserFrame, SurroundGRMeters, 0);
        CompExpIndicator->SetVisible(true);
        DesserExpIndicator->SetVisible(false);
        if (!CompFrame) CompFrame = MakeFrame<TExpCompressorFrame>(Dynamics1Top, "CompressorFrame");
        MonoGRMeters[0] = CompFrame->DynamicsGRMeter38;
        SurroundGRMeters[0] = CompFrame->SurroundGRMeter38;
    }
}

void TDynamicsForm::SetDynamics2Frame(int32_t Mode, bool Multiband, bool Nodal) {
    // The top is used only when a frame is made; one that is kept stays where it is.
    const int32_t top = Multiband ? MultibandDynamics2Top : Dynamics2Top;
    // Modes 2 and 3 share the side-chain compressor frame, and everything below, -1 included, gets
    // the gate. Dropping the other frame first keeps the rule that only one of the two exists.
    if (Mode > 1) {
        DropRowFrame(GateFrame, SurroundGRMeters, 3);
        GateExpIndicator->SetVisible(false);
        CompSCExpIndicator->SetVisible(true);
        if (!CompSCFrame) {
            CompSCFrame = MakeFrame<TExpSCCompressorFrame>(top, "CompressorSCFrame");
            if (Nodal) CompSCFrame->HideSCSource();
            WireKeyControls(*CompSCFrame->SideChainButton, *CompSCFrame->SCRouteLabel);
        }
        MonoGRMeters[3] = CompSCFrame->DynamicsGRMeter38;
        // Legs are stored six to a row, so row 3 starts at entry 18.
        SurroundGRMeters[18] = CompSCFrame->SurroundGRMeter38;
        // The expander has no make-up gain.
        const bool gain = Mode != 3;
        for (TControl* c : std::initializer_list<TControl*>{CompSCFrame->SCCompGainLabel, CompSCFrame->CompressorGain,
                                                            CompSCFrame->CompGainReadout, CompSCFrame->CompGainReadoutLabel,
                                                            CompSCFrame->AutoGainButton, CompSCFrame->AutoGainLabel})
            c->SetVisible(gain);
        CompSCFrame->SCRouteLabel->SetCaption("self");
    } else {
        DropRowFrame(CompSCFrame, SurroundGRMeters, 3);
        GateExpIndicator->SetVisible(true);
        CompSCExpIndicator->SetVisible(false);
        if (!GateFrame) {
            GateFrame = MakeFrame<TExpGateFrame>(top, nullptr);
            if (Nodal) GateFrame->HideGateKey();
            WireKeyControls(*GateFrame->GateKeyButton, *GateFrame->KeyRouteLabel);
        }
        // The gate frame offers no gain-reduction meter, so row 3 holds null and the meter loops
        // pass over it.
        MonoGRMeters[3] = nullptr;
        GateFrame->KeyRouteLabel->SetCaption("self");
    }
}

// Lays out the input and gain-reduction meters for L legs and returns the left edge for the meter
// scale, 9 pixels left of the first visible input meter. The frames must be in place already,
// because the gain-reduction meters are taken from the tables they fill.
int32_t TDynamicsForm::SetInputMeters(const tChannel& C, int32_t L, bool Multiband) {
    for (size_t r = 0; r < 4; ++r) {
        if (MonoGRMeters[r]) MonoGRMeters[r]->SetVisible(L < 3);
        if (tVMeter32* leg0 = SurroundGRMeters[r * 6]) {
            // Leg 0 stands exactly where the mono meter does, and one of the two is visible: the
            // mono meter for one or two legs, leg 0 from three up.
            if (MonoGRMeters[r]) leg0->SetLeft(MonoGRMeters[r]->Left());
            leg0->SetVisible(L > 2);
        }
    }
    // Visibility and header are changed together, so a meter that is hidden this way also loses
    // its source.
    auto show = [](tVMeter32* m, bool Visible, uint32_t Header) {
        if (!m) return;
        m->SetVisible(Visible);
        m->MessageHeader = Header;
    };
    if (L <= 2) {
        for (tVMeter32* m : SurroundInputMeters)
            if (m) m->SetVisible(false);
        for (size_t r = 0; r < 4; ++r)
            for (size_t k = 1; k < 6; ++k) show(SurroundGRMeters[r * 6 + k], false, 0);
        if (MonoGRMeters[0]) SetGRMeterLabels(MonoGRMeters[0]->Left() + 8);
    }
    if (L <= 1) {
        show(MonoInputMeter, true, DxDyn(ParInputLeft));
        show(LeftInputMeter, false, 0);
        show(RightInputMeter, false, 0);
        return MonoInputMeter->Left() - 9;
    }
    if (L == 2) {
        show(MonoInputMeter, false, 0);
        show(LeftInputMeter, true, DxDyn(ParInputLeft));
        // The offset of 4 is the design width of the left bar, so the two bars touch.
        RightInputMeter->SetLeft(LeftInputMeter->Left() + 4);
        show(RightInputMeter, true, DxDyn(ParInputRight));
        return LeftInputMeter->Left() - 9;
    }
    // Surround: the first leg's meters name the channel itself, the others its leg channels.
    show(MonoInputMeter, false, 0);
    show(LeftInputMeter, false, 0);
    show(RightInputMeter, false, 0);
    show(SurroundInputMeters[0], true, uint32_t{ChannelID(C)} << 16 | DxDyn(ParInputLeft));
    // Leg i above 0 reads channel BussID + i - 1: with a BussID of 1536, leg 1 is 1536 and leg 5
    // is 1540. Legs beyond L are hidden but kept for a later, wider channel.
    for (int32_t i = 1; i < MaxLegs; ++i) {
        tVMeter32*& leg = SurroundInputMeters[static_cast<size_t>(i)];
        if (i >= L) {
            show(leg, false, 0);
            continue;
        }
        const tVMeter32* before = SurroundInputMeters[static_cast<size_t>(i - 1)];
        // A missing leg is cloned from the one before it. The loop runs upwards from an existing
        // leg 0, so that one is there.
        if (!leg) {
            leg = Make<tVMeter32>(this);
            CloneIndicator32(*before, *leg);
            leg->SetCurveMin(before->CurveMin());
            leg->SetCurveMax(before->CurveMax());
            leg->HelpContext = before->HelpContext;
            leg->TouchRect = {};
        }
        leg->SetGradSize(0);
        show(leg, true, uint32_t{static_cast<uint16_t>(C.DataRec.BussID + i - 1)} << 16 | DxDyn(ParInputLeft));
    }
    // The gain-reduction legs must be made before PositionMeters runs, since it skips legs that do
    // not exist.
    SetGRLegs(C, L, Multiband);
    PositionMeters(L);
    return SurroundInputMeters[0]->Left() - 9;
}

void TDynamicsForm::SetGRLegs(const tChannel& C, int32_t L, bool Multiband) {
    tConsole* console = Console();
    for (size_t r = 0; r < 4; ++r) {
        tVMeter32** legs = &SurroundGRMeters[r * 6];
        // A row without leg 0 has no surround meter in its present frame, and there is nothing to
        // clone from.
        if (!legs[0]) continue;
        for (int32_t k = 0; k < MaxLegs; ++k) {
            tVMeter32*& leg = legs[k];
            if (k >= L) {
                if (leg) {
                    leg->SetVisible(false);
                    leg->MessageHeader = 0;
                }
                continue;
            }
            if (!leg) {
                // Made on the row that holds leg 0, and freed with it.
                const tVMeter32* before = legs[k - 1];
                leg = Make<tVMeter32>(before->Owner());
                leg->SetGlyphShared(false);
                CloneIndicator32(*before, *leg);
                leg->SetCurveMin(before->CurveMin());
                leg->SetCurveMax(before->CurveMax());
                leg->SetInverted(before->Inverted());
                leg->SetColour(0, before->GetColour(0));
                leg->HelpContext = before->HelpContext;
                leg->TouchRect = {};
            }
            const auto q = static_cast<uint16_t>(k == 0 ? ChannelID(C) : C.DataRec.BussID + k - 1);
            const uint32_t legChannel = uint32_t{q} << 16;
            bool shown = true;
            // Row 3 keeps this header for band 3. For the other rows it is replaced below or the
            // leg is hidden.
            uint32_t header = legChannel | uint32_t{3} << 8 | ParGR;
            // Legs can differ in mode, so the band to meter is looked up leg by leg; a missing
            // mode controller counts as 0. In the single-band view, channel 0x0600 gets header
            // 0x0600020C for a non-zero mode and 0x0600000C for mode 0.
            if (r < 3) {
                tControlID modeID;
                modeID.SetIDhi(q);
                modeID.Module = mtDynamics;
                modeID.Parameter = ParMultiband;
                const tController* mode = console ? console->FindControllerID(modeID) : nullptr;
                const bool nonZero = mode && mode->NextValue != 0;
                // In the multiband view a leg with a non-zero mode meters the band of its row. A
                // leg in mode 0 has one band to show, so it appears in row 2 alone and is hidden
                // in rows 0 and 1.
                if (Multiband) {
                    if (nonZero) header = legChannel | uint32_t(r) << 8 | ParGR;
                    else if (r == 2) header = legChannel | ParGR;
                    else shown = false;
                } else {
                    header = nonZero ? legChannel | uint32_t{2} << 8 | ParGR : legChannel | ParGR;
                }
            }
            leg->MessageHeader = header;
            leg->SetColourPositions(tNumberString(1, char(GRLegColourChange)));
            leg->SetGradPositions({});
            leg->SetVisible(shown);
        }
    }
}

void TDynamicsForm::SetChannel(tChannel* aChannel) {
    TouchTurnerCalls().TouchTurnerRelease(this);
    if (aChannel && ExpCopyToButton->Value() != 0) ChannelCopyCalls().CloseChannelCopyForm();
    // Leaving a channel ends its listening.
    if (Channel && Channel != aChannel) {
        // The old channel's listen switches are set to 0 while it is still the current one.
        // Calling SetChannel again with the same channel, as the mode handlers do, skips this and
        // leaves listening on.
        for (int32_t i = 0; i < Channel->Count(); ++i) {
            tModule* m = Channel->Items(i);
            if (auto* comp = dynamic_cast<tCompressorModule*>(m)) {
                for (tController* listen : comp->ListenControl)
                    if (listen) UpdateController(*listen, 0);
            } else if (auto* gate = dynamic_cast<tGateModule*>(m)) {
                if (gate->KeyListenControl) UpdateController(*gate->KeyListenControl, 0);
            }
        }
    }
    // The graphs were made on the frames' filter indicators, so they are freed before the frames
    // can be swapped below. LastControlPressed is cleared if it points at one, or it would be left
    // dangling.
    for (tEQGraph** graph : {&GateEQGraph, &DesserEQGraph}) {
        if (!*graph) continue;
        tEQGraph* g = *graph;
        *graph = nullptr;
        if (LastControlPressed == g) LastControlPressed = nullptr;
        g->Free();
    }
    bool multiband = false;
    tChannel* shown = aChannel;
    if (aChannel) {
        // With CopyToFolded on, the modes are read from the on-top member of the multi. A multis
        // channel is also shown as that member, while any other type is still shown as itself.
        tChannel* mode = aChannel;
        if (CopyToFolded)
            if (tChannel* m = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) mode = m;
        if (ChannelTypeOf(*aChannel) == ctMultis) shown = mode;
        tChannel& c = *shown;
        multiband = ModeOf(*mode, ParMultiband, 0) == 1;
        const bool nodal = c.ChannelGroup() == ctNodal;
        RemoveEnlargedReadouts(this);
        // The rows are taken again further down, so they are cleared here without first passing to
        // the strips or the aux sends form.
        ReassignToChannels = false;
        UnassignModuleControllers(nWS);
        if (AssignedToCentre()) UnassignModuleControllers(3);
        // Controls are unbound before frames are swapped and headers rewritten. The base
        // SetChannel further down then works with the new headers.
        DisconnectComponents(*this);
        // A stored mode may count up to eight legs; the view has meters for six.
        int32_t legs = std::clamp<int32_t>(c.DataRec.StereoMode, 1, MaxLegs);
        // A channel in the 0x0500 to 0x06FF range counts as a single leg unless CopyToFolded is
        // on. So a six-leg channel there shows one mono meter with it off and six legs with it on.
        if (legs > 1 && ChannelID(c) >= DxFirstBussID && ChannelID(c) <= DxLastBussID && !CopyToFolded) legs = 1;
        // Both frame setters must come before SetInputMeters, which shows, places and clones the
        // meters they enter in the tables.
        SetDynamics1Frame(ModeOf(*mode, ParMultiband, 0));
        SetDynamics2Frame(ModeOf(*mode, ParGateMode, 3), multiband, nodal);
        LinkRouteLabel->SetCaption("none");
        if (nodal) EQChannelLabel->SetCaption(c.DataRec.Title.str());
        SafeExpButton->MessageHeader = uint32_t{ParSafe} | uint32_t{nodal ? mtDynamics : mtFader} << 8;
        // The name controller of the channel's first module.
        EQChannelLabel->MessageHeader = 255 | uint32_t{c.Count() > 0 ? c.Items(0)->ID.Module : uint8_t{1}} << 8;
        EQGraphIndicator = nullptr;
        PresetsButton->SetVisible(ChannelTypeOf(c) != ctTalkbackInput);
        if (!nodal) ExpCopyToButton->SetVisible(PresetsButton->Visible());
        const int32_t scale = SetInputMeters(c, legs, multiband);
        if (nodal) {
            CompLinkButton->SetVisible(false);
            CompLinkButtonLabel->SetVisible(false);
            CompLinkButton->SetEnabled(false);
        } else {
            // A stereo channel normally hides the link key, but one with an ID from 1280 to 2047
            // keeps it, and RoutingButtonChange then links its two legs to each other. Mono and
            // surround channels show it too.
            const bool linkShown = legs != 2 || (ChannelID(c) >= DxFirstBussID && ChannelID(c) <= LastBussLegID);
            CompLinkButton->SetVisible(linkShown);
            CompLinkButtonLabel->SetVisible(linkShown);
            CompLinkButton->SetEnabled(linkShown);
            if (!linkShown) CloseRoutingForm();
        }
        LinkRouteLabel->SetVisible(legs != 2 && !nodal);
        if (MeterScale) MeterScale->SetLeft(scale);
        int32_t markLeft = MonoInputMeter->Left() + 6;
        // Legs do not stand in index order, so the rightmost is found by comparing them. With six
        // legs and the mono meter at m it is leg 4 at m + 20, which puts the marks at m + 25.
        if (legs >= 3) {
            markLeft = 0;
            for (int32_t i = 0; i < legs; ++i)
                if (const tVMeter32* m = SurroundInputMeters[static_cast<size_t>(i)]) markLeft = std::max(markLeft, m->Left());
            markLeft += 5;
        }
        for (tVSlider32* m : {CompExpIndicator, DesserExpIndicator, GateExpIndicator, CompSCExpIndicator}) {
            m->SetLeft(markLeft);
            DxKnobOnly(m);
        }
    }
    TChannelForm::SetChannel(shown);
    if (Channel) {
        // The multiband view is another class of form, so this one cannot adapt. The strip pointer
        // is copied before Close, the rows are cleared for the next form to take, and nothing of
        // this form is used after the strip has been called.
        if (IsMultiBand != multiband) {
            ReassignToChannels = false;
            TChannelForm* strip = MainChannelForm;
            Close();
            if (strip) strip->DisplayDynamicsForm(0);
            return;
        }
        // Surface rows are assigned only now, when the frames exist and the link key's visibility
        // is settled, because both decide what goes on the strips.
        AssignModuleControllers(nWS);
        if (AssignedToCentre()) AssignModuleControllers(3);
        if (DesserFrame)
            if (tModule* d1 = Channel->FindModule(mtDynamics, 0)) {
                DesserEQGraph = zx::CreateEQGraph(d1, nullptr, *DesserFrame->FiltersGraphIndicator, FilterCurveRect);
                // The de-esser's band between its two filters: a high-pass at the low one, a
                // low-pass at the high one.
                if (DesserEQGraph && DesserEQGraph->BlueFiltersCurve) {
                    tEQCurve& curve = *DesserEQGraph->BlueFiltersCurve;
                    curve.EQCoeffs[0][1] = 2;
                    curve.EQCoeffs[1][1] = 0;
                    // The curve is generated again after both filter types have been set, so that
                    // it is calculated from them.
                    curve.Generate();
                }
            }
        // At most one of the two second-section frames exists, so this finds the indicator of the
        // current one or none.
        tIndicator32* keyFilters = GateFrame     ? GateFrame->FiltersGraphIndicator
                                   : CompSCFrame ? CompSCFrame->FiltersGraphIndicator
                                                 : nullptr;
        if (keyFilters)
            if (tModule* d2 = Channel->FindModule(mtDynamics, 1))
                GateEQGraph = zx::CreateEQGraph(d2, nullptr, *keyFilters, FilterCurveRect);
        // An open routing form moves to the same parameter of the new channel, and the link key is
        // then set from the new route.
        PointRoutingFormAt(*Channel);
        CheckLinkButton();
    }
    // Each bar is cut to three pixels measured from its outer edge, so the result is the same
    // however often the channel changes.
    LeftInputMeter->MeterRect.Right = LeftInputMeter->MeterRect.Left + 3;
    RightInputMeter->MeterRect.Left = RightInputMeter->MeterRect.Right - 3;
    ReassignToChannels = true;
    // The flag outlives the window, so a new view on this screen opens the graph again through the
    // key's own handler. A window already open just follows the channel.
    if (aChannel && nWS < ViewDynamicsGraph().size() && ViewDynamicsGraph()[nWS]) {
        if (!DynamicsGraphForm) {
            ViewGraphButton->SetValue(1);
            ViewGraphButtonChange(ViewGraphButton);
        }
        if (DynamicsGraphForm) DynamicsGraphForm->SetChannel(Channel);
    }
}

void TDynamicsForm::PositionMeters(int32_t L) {
    const int32_t m = MonoInputMeter->Left();
    // Input leg 0's place and the further legs' places from it, in placing order.
    struct tPlace {
        size_t Leg, From;
        int32_t Offset;
    };
    int32_t leg0 = 0;
    std::vector<tPlace> places;
    // Despite being used as an index, this is the leg that ends up furthest right, and the scale
    // labels go beside it.
    size_t lastOfRow0 = 0;
    switch (L) {
    case 3:
        leg0 = m - 7;
        places = {{1, 0, 7}, {2, 0, 14}};
        lastOfRow0 = 2;
        break;
    case 4:
        leg0 = m - 10;
        places = {{2, 0, 7}, {1, 0, 15}, {3, 1, 7}};
        lastOfRow0 = 3;
        break;
    case 6:
        leg0 = m - 17;
        places = {{2, 0, 7}, {1, 0, 15}, {5, 1, 7}, {3, 5, 8}, {4, 3, 7}};
        lastOfRow0 = 4;
        break;
    default:
        if (MonoGRMeters[0]) SetGRMeterLabels(MonoGRMeters[0]->Left() + 8);
        return;
    }
    auto place = [&](tVMeter32** Legs, int32_t First) {
        Legs[0]->SetLeft(First);
        for (const tPlace& p : places)
            if (Legs[p.Leg] && Legs[p.From]) Legs[p.Leg]->SetLeft(Legs[p.From]->Left() + p.Offset);
    };
    if (SurroundInputMeters[0]) place(SurroundInputMeters.data(), leg0);
    bool row0 = false;
    for (size_t r = 0; r < 4; ++r) {
        tVMeter32** legs = &SurroundGRMeters[r * 6];
        if (!legs[0]) continue;
        // Gain-reduction leg 0 stays in its place and the others spread out to its right. Only the
        // input row moves its leg 0 to the left.
        place(legs, legs[0]->Left());
        row0 = row0 || r == 0;
    }
    // The labels go 7 pixels right of the last leg's left edge, or 8 from the mono meter when row
    // 0 has no surround legs.
    if (row0 && SurroundGRMeters[lastOfRow0]) SetGRMeterLabels(SurroundGRMeters[lastOfRow0]->Left() + 7);
    else if (MonoGRMeters[0]) SetGRMeterLabels(MonoGRMeters[0]->Left() + 8);
}

// Moves the scale figures in whichever of these frames exist. The gate frame is left out, as it
// has no gain-reduction meter.
void TDynamicsForm::SetGRMeterLabels(int32_t X) {
    auto set = [X](tPXLabel32* L1, tPXLabel32* L2, tPXLabel32* L3, tPXLabel32* L4) {
        L1->SetLeft(X);
        L2->SetLeft(X);
        L3->SetLeft(X - 1);
        L4->SetLeft(X - 1);
    };
    if (CompFrame) set(CompFrame->GRMeterLabel1, CompFrame->GRMeterLabel2, CompFrame->GRMeterLabel3, CompFrame->GRMeterLabel4);
    if (CompSCFrame)
        set(CompSCFrame->GRMeterLabel1, CompSCFrame->GRMeterLabel2, CompSCFrame->GRMeterLabel3, CompSCFrame->GRMeterLabel4);
    if (DesserFrame)
        set(DesserFrame->GRMeterLabel1, DesserFrame->GRMeterLabel2, DesserFrame->GRMeterLabel3, DesserFrame->GRMeterLabel4);
}

void TDynamicsForm::SetMeterStandard(int32_t aStandard) {
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(std::clamp(aStandard, 0, 255)));
    for (tVMeter32* m : {MonoInputMeter, LeftInputMeter, RightInputMeter}) SetMeterColourPositions(m, aStandard);
    for (tVMeter32* m : SurroundInputMeters)
        if (m) SetMeterColourPositions(m, aStandard);
    const tController* type = BoundController(CompTypeTallyButton);
    const tController* gate = BoundController(GateModeTallyButton);
    // The threshold marks are shown for standards 0 and 1 only. An unbound mode counts as 0, so
    // the compressor and gate marks are the ones used then.
    const bool shown = aStandard == 0 || aStandard == 1;
    const float t = type ? type->OutputValue : 0;
    const float g = gate ? gate->OutputValue : 0;
    CompExpIndicator->SetVisible(shown && t < 2);
    DesserExpIndicator->SetVisible(shown && t == 2);
    GateExpIndicator->SetVisible(shown && g < 2);
    CompSCExpIndicator->SetVisible(shown && g > 1);
}

void TDynamicsForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    // Surface 0 has no strip rows to fill: with this flag set, AssignModuleControllers and
    // UnassignModuleControllers return at once.
    UsesTouchTurn = Surface == 0;
}

void TDynamicsForm::AssignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    AssignedToRotaries = true;
    // Columns count from 0 and strips from 1, so strip 4 is column 3. The two entries of each row
    // fill strips 4 and 5, and the frames carry on from strip 6.
    const int32_t first = StartStrip - 1;
    AssignRowColumns(aWS, 1, first, {tRowColumn{nullptr, CompTypeButton}, tRowColumn{}});
    // WhenVisible depends on the link key's present visibility, so a change to that needs the rows
    // to be assigned again.
    AssignRowColumns(aWS, 2, first, {tRowColumn{nullptr, GateModeButton}, tRowColumn{nullptr, WhenVisible(CompLinkButton)}});
    if (CompFrame) CompFrame->AssignRow(aWS, 1, StartStrip + 2);
    else if (DesserFrame) DesserFrame->AssignRow(aWS, 1, StartStrip + 2);
    if (GateFrame) GateFrame->AssignRow(aWS, 2, StartStrip + 2);
    else if (CompSCFrame) CompSCFrame->AssignRow(aWS, 2, StartStrip + 2);
}

void TDynamicsForm::UnassignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    AssignedToRotaries = false;
    // An aux sends form open on the screen has first claim on the rows and takes the whole range
    // back. Without one, strips 4 to 12 are handled one by one below.
    if (aWS >= 0 && aWS < ChannelFormScreens && ReassignToChannels)
        if (auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(aWS)].AuxSendsForm)) {
            for (int32_t row = 1; row <= 3; ++row) sends->ReassignControllers(row, StartStrip, StartStrip + 8);
            return;
        }
    for (int32_t strip = StartStrip; strip <= StartStrip + 8; ++strip) {
        // A strip form takes its own three rows back. With no such form, or with
        // ReassignToChannels false, the places are emptied instead.
        TChannelForm* owner = ReassignToChannels ? StripFormOn(aWS, strip) : nullptr;
        if (owner) {
            for (int32_t row = 1; row <= 3; ++row) owner->AssignRow(row);
            continue;
        }
        for (int32_t row = 1; row <= 3; ++row) AssignRowColumn(aWS, row, strip - 1, tRowColumn{});
    }
}

void TDynamicsForm::DisplayDynamicsForm(int32_t Band) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(nWS) : nullptr;
    // With a single aux row only one section fits, so the touched band decides: band 3 gives 1 for
    // the second section, any other band 0.
    if (section && section->GetAuxRowCount() == 1) RowAssigned = Band == 3 ? 1 : 0;
    AssignModules();
}

// Finds the key that goes with a turned rotary; the band is in bits 16 to 23 here. The parameter
// groups must agree with GetControllerLCDText, which names the same key's function: parameter 16
// on the compressor, for instance, gives the auto-gain key here and AUTO-GAIN there.
tIndicator32* TDynamicsForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel) return TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    const auto parameter = static_cast<uint8_t>(aRotaryMessageHeader);
    const auto band = static_cast<uint8_t>(aRotaryMessageHeader >> 16);
    auto is = [parameter](std::initializer_list<uint8_t> Set) {
        return std::find(Set.begin(), Set.end(), parameter) != Set.end();
    };
    if (band != 3) {
        if (CompFrame) return is({9, 16}) ? CompFrame->AutoGainButton : CompFrame->CompOnRoundButton;
        if (DesserFrame) return is({126, 127}) ? DesserFrame->DesserListenButton : DesserFrame->CompOnRoundButton;
    } else {
        if (GateFrame) {
            if (is({10, 126, 127})) return GateFrame->GateKeySoloButton;
            if (is({17, 18, 19})) return GateFrame->GateKeyButton;
            return GateFrame->GateOnRoundButton;
        }
        if (CompSCFrame) {
            if (is({9, 126, 127})) return CompSCFrame->GateKeySoloButton;
            if (parameter == 16) return CompSCFrame->AutoGainButton;
            return CompSCFrame->CompOnRoundButton;
        }
    }
    return TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
}

void TDynamicsForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t&) {
    const auto parameter = static_cast<uint8_t>(ControlID);
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    // The usual text for the key, overwritten below where the rotary is paired with a listen or
    // auto-gain key.
    Texts[2] = "ON/OFF";
    if (band == 3) {
        Texts[0] = "DYN 2";
        if (GateFrame && (parameter == 10 || parameter == 126 || parameter == 127)) Texts[2] = "KEY LISTEN";
        else if (!GateFrame && CompSCFrame) {
            if (parameter == 9 || parameter == 126 || parameter == 127) Texts[2] = "S/C LISTEN";
            else if (parameter == 16) Texts[2] = "AUTO-GAIN";
        }
    } else {
        Texts[0] = "DYN 1";
        if (CompFrame && (parameter == 9 || parameter == 16)) Texts[2] = "AUTO-GAIN";
        else if (!CompFrame && DesserFrame && (parameter == 126 || parameter == 127)) Texts[2] = "LISTEN";
    }
    // Parameters without an entry leave the middle text as the caller passed it.
    switch (parameter) {
    case 5:
    case 126: Texts[1] = "FREQUENCY"; break;
    case 9: Texts[1] = "GAIN"; break;
    case 10: Texts[1] = "RANGE"; break;
    case 14: Texts[1] = "THRESHOLD"; break;
    case 16: Texts[1] = "RATIO"; break;
    case 17: Texts[1] = "ATTACK"; break;
    case 18: Texts[1] = "RELEASE"; break;
    case 19: Texts[1] = "HOLD"; break;
    case 127: Texts[1] = "FREQ WIDTH"; break;
    default: break;
    }
}

// ---- Mode selectors ----

void TDynamicsForm::CompTypeButtonChange(TObject*) {
    // The tally goes 0, 1, 2 and back to 0, and is then sent as if it had been pressed. The view
    // itself changes later, when the bound readout reports the new mode.
    CompTypeTallyButton->SetValue(WrapInt(CompTypeTallyButton->Value() + 1, 0, 2));
    ControllerChange(CompTypeTallyButton);
}

void TDynamicsForm::GateModeButtonChange(TObject*) {
    GateModeTallyButton->SetValue(WrapInt(GateModeTallyButton->Value() + 1, 0, 2));
    ControllerChange(GateModeTallyButton);
}

void TDynamicsForm::SetCompTypeReadouts() {
    const tController* k = BoundController(CompTypeReadout);
    if (!k) return;
    const auto m = static_cast<int32_t>(std::lround(k->OutputValue));
    DxChooseMode({CompTypeReadout, MultiTypeReadout, DesserTypeReadout}, m == 1 ? 1 : m == 2 ? 2 : 0, *CompTypeIndicator);
    // The visible key is always put back to 1, as the mode is counted in the tally button.
    CompTypeButton->SetValue(1);
}

void TDynamicsForm::CompTypeReadoutValueChange(TObject* Sender) {
    const tController* k = BoundController(dynamic_cast<TControl*>(Sender));
    if (!k) return;
    if (IsSeeding(*k)) {
        SetCompTypeReadouts();
        return;
    }
    const auto m = static_cast<int32_t>(std::lround(k->OutputValue));
    tSurface* surface = GlobalSurface();
    // Screen numbers run from 0 up to and including this limit, which is held to the last entry of
    // the Screens table in case the surface has more sections.
    const int32_t screens = std::min(surface ? surface->ChannelSectionCount() : 0, ChannelFormScreens - 1);
    for (int32_t screen = 0; screen <= screens; ++screen)
        if (auto* other = dynamic_cast<TDynamicsForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(screen)].DynamicsForm);
            other && other != this)
            other->SetCompTypeReadouts();
    // Crossing between mode 1 and the others needs the other class of form. The strip is noted
    // before Close, and the return keeps the code below from using a form that is closing.
    if ((m == 1) != IsMultiBand) {
        // The other class of view takes over from the strip.
        ReassignToChannels = false;
        TChannelForm* strip = MainChannelForm;
        Close();
        if (strip) strip->DisplayDynamicsForm(1);
        return;
    }
    // Changing between compressor and de-esser stays in this form: SetChannel with the same
    // channel swaps the frame, and the labels are then brought up to date.
    SetChannel(Channel);
    SetCompTypeReadouts();
}

void TDynamicsForm::GateModeReadoutValueChange(TObject* Sender) {
    const tController* k = BoundController(dynamic_cast<TControl*>(Sender));
    if (!k) return;
    const auto m = static_cast<int32_t>(std::lround(k->OutputValue));
    // Modes 0 and 1 share the gate frame and the higher ones the side-chain frame, so going from 0
    // to 1 only moves the marker while going from 1 to 2 rebuilds the view.
    const bool fits = m < 2 ? GateFrame != nullptr : GateFrame == nullptr;
    if (!IsSeeding(*k) && !fits) SetChannel(Channel);
    else if (Channel) PointRoutingFormAt(*Channel);
    const size_t chosen = m >= 1 && m <= 3 ? static_cast<size_t>(m) : 0;
    DxChooseMode({GateModeReadout, DuckModeReadout, CompModeReadout, ExpModeReadout}, chosen, *GateModeIndicator);
    GateModeButton->SetValue(1);
}

// ---- Link and key routing ----

void TDynamicsForm::CloseRoutingForm() {
    // The member is cleared and the route callback removed before Close, so that closing the form
    // cannot call RouteChange or write back into this object.
    if (!RoutingForm) return;
    TTouchForm* f = RoutingForm;
    RoutingForm = nullptr;
    RoutingController = nullptr;
    f->SetVarPointer<TTouchForm>(nullptr);
    ChannelRoutingCalls().SetRoutingFormOnRouteChange(*f, nullptr);
    f->Close();
}

void TDynamicsForm::PointRoutingFormAt(tChannel& C) {
    if (!RoutingForm) return;
    const tController* now = ChannelRoutingCalls().RoutingFormRouteController(*RoutingForm);
    if (!now) return;
    // The same module, band and parameter is looked up on the new channel. If it has none, the
    // routing form stays as it was.
    tController* k = C.FindController(now->ID.Module, now->ID.Band, now->ID.Parameter);
    if (!k) return;
    const uint8_t type = ChannelTypeOf(C);
    RoutingController = k;
    ChannelRoutingCalls().SetRoutingFormController(*RoutingForm, *k,
                                                   (type == ctAuxOutputs || type == ctGroupOutputs) && !CopyToFolded, nullptr);
}

void TDynamicsForm::RoutingButtonChange(TObject* Sender) {
    const bool link = Sender == CompLinkButton;
    tController* route = nullptr;
    if (link) route = BoundController(LinkRouteLabel);
    else if (GateFrame) route = BoundController(GateFrame->KeyRouteLabel);
    else if (CompSCFrame) route = BoundController(CompSCFrame->SCRouteLabel);
    // Pressing the key of the route already open closes its form, while pressing the other one
    // closes this form and goes on to open its own.
    if (RoutingForm && ChannelRoutingCalls().RoutingFormRouteController(*RoutingForm) != route) CloseRoutingForm();
    if (RoutingForm) {
        // The control toggles its form.
        CloseRoutingForm();
    } else if (route && Channel) {
        TTouchForm* made = nullptr;
        // A buss leg may not carry the stereo mode itself, so its main channel is asked as well.
        tChannel* main = ChannelTypeOf(*Channel) == ctBusses ? GetMainChannel(*Channel) : nullptr;
        const bool pair = Channel->DataRec.StereoMode == 2 || (main && main->DataRec.StereoMode == 2);
        if (!link) {
            made = ChannelRoutingCalls().CreateRoutingForm(Parent());
            if (made) {
                made->SetLeft(Left());
                ChannelRoutingCalls().SetRoutingFormSurface(*made, nWS);
            }
        } else if (pair) {
            // The legs of a stereo pair link to each other.
            const float linked = CompLinkButton->Value() == 0 ? 0.0f : BitsSingle(int32_t(uint32_t{Channel->DataRec.BussID} << 16));
            route->SetFromSurface(false, linked);
        } else {
            made = ChannelRoutingCalls().CreateLinkRoutingForm(Parent());
            if (made) made->SetLeft(Left());
        }
        if (made) {
            made->SetVarPointer(&RoutingForm);
            RoutingForm = made;
            RoutingController = route;
            // The callback holds a pointer to this form, which is why FormClose must go through
            // CloseRoutingForm.
            ChannelRoutingCalls().SetRoutingFormOnRouteChange(*made, [this] { RouteChange(); });
            const tChannel* owner = route->Parent ? route->Parent->Channel() : nullptr;
            const uint8_t type = owner ? ChannelTypeOf(*owner) : 0;
            ChannelRoutingCalls().SetRoutingFormController(*made, *route,
                                                           (type == ctAuxOutputs || type == ctGroupOutputs) && !CopyToFolded,
                                                           nullptr);
            // The routing form stands directly above this one and is held at the top of the screen
            // if it is too tall.
            made->SetTop(std::max(0, Top() - made->Height()));
            made->Show();
        }
    }
    // The link key has changed its own value by being pressed. It is set again from the route, so
    // it shows a link only where there is one.
    if (link) CheckLinkButton();
}

void TDynamicsForm::KeyButtonChange(TObject* Sender) {
    tController* route = nullptr;
    if (GateFrame) route = BoundController(GateFrame->KeyRouteLabel);
    else if (CompSCFrame) route = BoundController(CompSCFrame->SCRouteLabel);
    // A positive route value means a key source is chosen, and the press goes through as an
    // ordinary switch change.
    if (route && route->OutputValue > 0) {
        ControllerChange(Sender);
        return;
    }
    // Nothing to key from: the routing form for the key source instead, and the switch stays off.
    RoutingButtonChange(Sender);
    if (auto* b = dynamic_cast<tIndicator32*>(Sender)) b->SetValue(0);
}

void TDynamicsForm::RouteLabelValueChange(TObject* Sender) {
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    const tController* route = BoundController(label);
    if (!route) return;
    // An open routing form that edits this route is kept in step. Its call wants the plain route
    // number, hence the shift of the value's bits by 16.
    if (RoutingForm && ChannelRoutingCalls().RoutingFormRouteController(*RoutingForm) == route)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm,
                                                  static_cast<int32_t>(static_cast<uint32_t>(SingleBits(route->OutputValue)) >> 16));
    label->SetCaption(GetStringValue(*route, false, route->OutputValue).str());
    // An echo needs no check here, because SetChannel runs CheckLinkButton itself once the channel
    // is bound.
    if (!IsSeeding(*route) && label == LinkRouteLabel) CheckLinkButton();
}

void TDynamicsForm::RouteChange() {
    tController* route = RoutingForm ? ChannelRoutingCalls().RoutingFormRouteController(*RoutingForm) : nullptr;
    // Copies the route's coming value by controller ID, with CopyToFolded and the screen's option
    // state deciding how far it spreads.
    if (Channel && route)
        CopyControllerUpdate(*Channel, route->ID, false, CopyToFolded, false, OptionActive(nWS), false, false,
                             route->NextValue);
    tSurface* surface = GlobalSurface();
    const int32_t screens = std::min(surface ? surface->ChannelSectionCount() : 0, ChannelFormScreens - 1);
    // Undo is armed only for a real section number, and only when the EQ form on the same screen
    // shows the same channel.
    if (nWS < 1 || nWS > screens) return;
    auto* eq = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[nWS].EQForm);
    if (eq && Channel && eq->Channel == Channel) ArmProcessingUndo(nWS, Channel, CopyToFolded);
}

void TDynamicsForm::CheckLinkButton() {
    const tController* route = BoundController(LinkRouteLabel);
    // The route is tested as an integer bit pattern, because it is a packed number and not a
    // level: 0x06000000 is above 0 and lights the key, 0 does not.
    CompLinkButton->SetValue(route && SingleBits(route->OutputValue) > 0 ? 1 : 0);
    tSurface* surface = GlobalSurface();
    if (!surface) return;
    for (int32_t screen = 1; screen <= surface->ChannelSectionCount(); ++screen) {
        tChannelSection* section = surface->GetChannelSection(screen);
        if (!section) continue;
        for (int32_t row = 1; row <= section->GetAuxRowCount(); ++row) {
            // The link key is assigned to strip 5, so only that switch is looked at in each
            // section's rows. The Indicator comparison makes sure the switch still belongs to this
            // key before its lamp is changed.
            tSurfaceSwitch* key = section->GetChannelSwitch(row, StartStrip + 1);
            if (key && key->Indicator() == CompLinkButton && key->Led()) key->Led()->SetOn(CompLinkButton->Value() != 0);
        }
    }
}

} // namespace zx
