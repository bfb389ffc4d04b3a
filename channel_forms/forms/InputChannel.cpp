/*
 * Builds and runs one input channel strip: a column of section frames bound to a channel's
 * controllers through the message headers of their controls. The constructor places and wires the
 * frames, FormCreate finishes the set-up, and CreateSends turns the one designed send row into as
 * many as fit. SetChannel binds the strip to a channel and then fits meters, panner and labels to
 * its width. The panner choice, an external frame and the branded view change how many send rows
 * count as visible, so those paths go through SetMaxSendVisible. Scrolling rebinds the same rows
 * to other auxes.
 */
#include "channel_forms/forms/InputChannel.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DnBExternalFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/ExternalFrameCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalCalls.h"
#include "foundation/ExternalData.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/ResponseCurves.h"
#include "foundation/RTControls.h"
#include "foundation/Utils.h"
#include "modules/DynamicsModules.h"
#include "modules/ResponseSeeds.h"
#include "platform/Timers.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr int32_t InStripWidth = 85, InStripHeight = 1105;
// The channel kinds the strip tells apart.
constexpr uint8_t InGroupInputs = 1, InGroupBusses = 6;
// Surface rows of a new strip: input gain, the sends to the first two auxes, pan.
constexpr int32_t InRowInputGain = 134 | 1 << 8, InRowFirstSend = 1 | 2 << 8, InRowSecondSend = 1 | 2 << 8 | 1 << 16,
                  InRowPan = 35 | 13 << 8;
constexpr TColor InPositionFrameColour = 6444629, InLCRBlendColour = 16763020;
// Dynamics parameters: the gain-reduction meter, the multiband switch's output.
constexpr uint8_t InGainReductionMeter = 12;
// The console's outside-panner options and the channel's matching bits.
constexpr uint16_t InExtLISA = 1 << 2, InExtDnB = 1 << 4, InExtAFM = 1 << 5, InExtMeyer = 1 << 6;
// Bit 0 of a channel's ExternalControllers. CheckPannerType looks at the party bits only when it
// is set, and while it is set, removing the strip's external frame leaves the channel's open
// external panel alone.
constexpr uint8_t InExternalOn = 1;
// The branded dynamics modules.
constexpr uint8_t InModTamblorDyn = 29, InModTamblorGate = 30;
// Multi-channel modules-on-top bit of the input module.
constexpr uint32_t InputModuleOnTop = 1u << 1;
// The Tamblor insert positions the position list offers.
struct tInPositionButton {
    int32_t Value;
    const char* Caption;
};
// The order here decides which key of the list takes which position; the values do not run in
// sequence, and post-fader is 0.
constexpr tInPositionButton InPositionButtons[] = {
    {5, "pre-proc"}, {4, "pre-EQ/dyn"}, {3, "mid-EQ/dyn"}, {2, "pre-fader"}, {0, "post-fader"}};

// Replaces bits 16 to 23 and keeps parameter, module and top byte: header 0x00000201 with band 3
// becomes 0x00030201. The send rows are pointed at another aux this way.
uint32_t InWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }
// The aux's channel number and type in an absolute header's top bytes.
uint32_t InAbsoluteTo(uint32_t Header, uint16_t ChannelID) { return (Header & 0xFFFFu) | uint32_t{ChannelID} << 16; }

// The high byte of a channel ID is its type and the low byte its number. A null channel is no
// multi, so callers may pass an unset Channel.
bool InIsMulti(const tChannel* C) { return C && static_cast<uint8_t>(C->DataRec.ID >> 8) == ctMultis; }

// The row's name without the row number the copies append.
std::string InBaseName(const std::string& Name) {
    // Strips all the digits at the end: AuxSendGain12 gives AuxSendGain, and a name made of digits
    // alone gives an empty string.
    size_t end = Name.size();
    while (end > 0 && Name[end - 1] >= '0' && Name[end - 1] <= '9') --end;
    return Name.substr(0, end);
}

// What a copied row control takes from its template beyond the indicator's looks.
void InCopyLook(const tIndicator32& From, tIndicator32& To) {
    // The common looks come first and the type's own fields after them. CopySendControl sets the
    // bounds, header, row number and touch rectangle of the copy itself.
    CloneIndicator32(From, To);
    To.ControlType = From.ControlType;
    To.SetCurveType(From.CurveType());
    To.SetCurveMin(From.CurveMin());
    To.SetCurveMax(From.CurveMax());
    To.SetCaption(From.Caption());
    To.SetDisabledColour(From.DisabledColour());
    To.CRchar = From.CRchar;
    To.UseMouse = From.UseMouse;
    To.OnMouseDown = From.OnMouseDown;
    To.OnMouseUp = From.OnMouseUp;
    // Type-specific fields pass only when both controls are of that class; otherwise the step is
    // skipped silently.
    if (const auto* b = dynamic_cast<const tPXButton32*>(&From))
        if (auto* t = dynamic_cast<tPXButton32*>(&To)) t->SetLatching(b->Latching());
    if (const auto* s = dynamic_cast<const tVSlider32*>(&From))
        if (auto* t = dynamic_cast<tVSlider32*>(&To)) {
            t->AutoSize = s->AutoSize;
            t->TrackColour = s->TrackColour;
            t->MarkColour = s->MarkColour;
            t->SetTrackWidth(s->TrackWidth());
            t->SetGradPositions(s->GradPositions());
            t->SetGradColour(s->GradColour());
            t->Mark1Pos = s->Mark1Pos;
            t->Mark2Pos = s->Mark2Pos;
            t->FlashPos = s->FlashPos;
            t->TrackEndMark = s->TrackEndMark;
        }
    // Every send pan takes the one pan response.
    if (From.CurveType() == cv_Custom && dynamic_cast<const tHSlider32*>(&From))
        To.SetResponseCurve(*ResponseSeedOf(rsPan));
    // The value goes last, when curve, range and response of the copy are in place.
    To.SetValue(From.Value());
}

tIndicator32* InSlot(const tSendRec& Row, tAuxSendSlot S) {
    // An empty slot gives null, as does a control that is no tIndicator32, so callers test the
    // result before use.
    return dynamic_cast<tIndicator32*>(Row.SendComponents[S]);
}

} // namespace

// Keeps the routing text on the group busses' names: a renamed buss reaches the label.
class TInputChannelForm::tBussRouteTally : public tDrawnControl {
public:
    explicit tBussRouteTally(TInputChannelForm& Form) : FForm(Form) {}
    // The value itself does not matter here: the routing text is built anew whatever the buss
    // label's controller sends.
    void SetValue(float Value) override { (void)Value, Refresh(); }
    void SetCaption(const std::string& Caption) override { (void)Caption, Refresh(); }
    // The form keeps raw controller pointers. One that is destroyed has to leave the list at once,
    // or the next ConnectBussRouteTallies would reach into freed memory. Both sides are compared
    // as tRTControl pointers, so that the addresses match.
    void ControlDestroyed(tRTControl& Control) override {
        auto& list = FForm.FBussRouteControllers;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](tController* c) { return static_cast<tRTControl*>(c) == &Control; }),
                   list.end());
    }
    std::string ControlName() const override { return "BussRouteLabel"; }

private:
    void Refresh() {
        // Takes the same way as a value change of the label itself, with the label as the sender.
        if (FForm.BussRoutingFrame && FForm.BussRoutingFrame->BussRouteLabel)
            FForm.ReadoutValueChange(FForm.BussRoutingFrame->BussRouteLabel);
    }
    TInputChannelForm& FForm;
};

namespace {

// The form owns and parents the frame. One that is not Shown is made all the same, so the rest of
// the class can use its pointer without a null check.
template <class F> F* InPlaceFrame(TInputChannelForm& Form, const char* Name, int32_t Top, int32_t Height,
                                 int32_t Width = InStripWidth, bool Shown = true) {
    F* f = Make<F>(&Form);
    f->SetName(Name);
    f->SetParent(&Form);
    f->SetBounds(0, Top, Width, Height);
    if (!Shown) f->SetVisible(false);
    return f;
}

} // namespace

TInputChannelForm::TInputChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("InputChannelForm");
    // A strip is narrower than the least width of a touch form, and has no title bar.
    Constraints.MinWidth = 0;
    // These controls come from the base form; they are hidden rather than freed, so its pointers
    // to them stay valid.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetClientWidth(InStripWidth);
    SetClientHeight(InStripHeight);

    // The frames shown from the start stack without gaps: each Top is the Top plus Height of the
    // frame above, as 85 + 52 = 137 for insert A and 385 + 252 = 637 for the routing. A changed
    // height moves all frames below. The hidden frames lie over this stack; the channel meters
    // cover exactly the input and filter frames, 0 to 137.
    InputFrame = InPlaceFrame<TInputFrame>(*this, "InputFrame", 0, 85);
    ChannelMeterFrame = InPlaceFrame<TChannelMeterFrame>(*this, "ChannelMeterFrame", 0, 137, InStripWidth, false);
    FiltersFrame = InPlaceFrame<TFiltersFrame>(*this, "FiltersFrame", 85, 52);
    InsertAFrame = InPlaceFrame<TInsertFrame>(*this, "InsertAFrame", 137, 27);
    EQFrame = InPlaceFrame<TEQFrame>(*this, "EQFrame", 164, 76);
    CompressorFrame = InPlaceFrame<TCompressorFrame>(*this, "CompressorFrame", 240, 71);
    GateFrame = InPlaceFrame<TGateFrame>(*this, "GateFrame", 311, 47);
    InsertBFrame = InPlaceFrame<TInsertFrame>(*this, "InsertBFrame", 358, 27);
    AuxSendsFrame = InPlaceFrame<TAuxSendsFrame>(*this, "AuxSendsFrame", 385, 252);
    VantlePositionFrame = InPlaceFrame<TButtonListFrame>(*this, "VantlePositionFrame", 447, 156, 84, false);
    TalkDirectFrame = InPlaceFrame<TTalkDirectFrame>(*this, "TalkDirectFrame", 594, 43, 115, false);
    SurroundPanFrame = InPlaceFrame<TSurroundPanFrame>(*this, "SurroundPanFrame", 595, 76, 140, false);
    BussRoutingFrame = InPlaceFrame<TBussRoutingFrame>(*this, "BussRoutingFrame", 637, 132);
    FaderMuteFrame = InPlaceFrame<TFaderMuteFrame>(*this, "FaderMuteFrame", 769, 338);

    // The second insert and the input meter of this strip's design.
    InsertBFrame->InsertButton->MessageHeader = SectionHeader(2, mtInsert, 1);
    InsertBFrame->SendRouteLabel->MessageHeader = SectionHeader(254, mtInsert, 1);
    InsertBFrame->ReturnRouteLabel->MessageHeader = SectionHeader(0, mtInsert, 1);
    InsertBFrame->InsertLabel->SetCaption("insert B");
    // The channel type in the top byte makes this an absolute header, one that names an aux
    // instead of the strip's own channel. CreateSends fills in the aux's number.
    AuxSendsFrame->AuxSendLabel->MessageHeader = SectionHeader(255, mtBussTrim) | uint32_t{ctAuxOutputs} << 24;
    TBussRoutingFrame& r = *BussRoutingFrame;
    r.BussRouteLabel->MessageHeader = SectionHeader(10, mtGroupSend);
    r.BussRouteTallyButton->MessageHeader = SectionHeader(10, mtGroupSend);
    r.PanReadout->SetCaption("-100");
    r.SafeButton->SetCaption("SAFE");
    r.GangButton->SetColor(clSilver);
    r.LCRBlend->SetColor(InLCRBlendColour);
    FaderMuteFrame->InputMeter->MessageHeader = SectionHeader(48, mtInput);
    InputFrame->BigInputTrim->SetCurveType(cv_Custom);
    InputFrame->InputRouteLabel->SetCaption("");
    ChannelMeterFrame->MultiLabel->SetVisible(false);
    ChannelMeterFrame->MultiLabel->SetEnabled(false);

    TButtonListFrame& p = *VantlePositionFrame;
    p.SetColor(InPositionFrameColour);
    // The loop covers as many keys as the table has entries, and the key after them serves as a
    // text field.
    for (size_t i = 0; i < std::size(InPositionButtons); ++i)
        if (tPXButton32* b = p.SelectButtons[i]) {
            // The header holds the position value from the table here. This frame is therefore
            // left out of the wiring loop below, which would send any key with a header other than
            // 0 through ControllerChange.
            b->MessageHeader = static_cast<uint32_t>(InPositionButtons[i].Value);
            b->SetCaption(InPositionButtons[i].Caption);
            b->SetWidth(76);
        }
    // Index 5 is the first key past the five positions. Disabled, it only shows text. A sixth
    // table entry would land on this key and be overwritten here.
    if (tPXButton32* b = p.SelectButtons[5]) {
        b->SetBounds(b->Left(), 123, 77, 33);
        b->SetBorderSize(0);
        b->SetEnabled(false);
        b->Font().SetHeight(-9);
        b->SetDisabledColour(clSilver);
        b->SetCaption("inserted position_in Input/Trim_Snapshot Scope");
    }
    if (p.SelectScroller) p.SelectScroller->SetVisible(false);

    // The keys, knobs and sliders of the sections send their changes; their readouts and route
    // texts show their controllers' values.
    for (TComponent* frame : std::initializer_list<TComponent*>{InputFrame, ChannelMeterFrame, FiltersFrame, InsertAFrame,
                                                                EQFrame, CompressorFrame, GateFrame, InsertBFrame,
                                                                AuxSendsFrame, TalkDirectFrame, SurroundPanFrame,
                                                                BussRoutingFrame})
        for (int32_t i = 0; i < frame->ComponentCount(); ++i) {
            auto* c = dynamic_cast<tIndicator32*>(frame->Components(i));
            // Controls from TallyButtonLeft rightwards get no handlers from this loop.
            if (!c || c->Left() >= TallyButtonLeft) continue;
            const bool knob = c->ControlType == ctlButton || c->ControlType == ctlRotary ||
                              c->ControlType == ctlHSlider || c->ControlType == ctlVSlider ||
                              c->ControlType == ctlJoystick;
            // Only an empty OnChange is filled, so a handler the frame set itself stays. A control
            // with header 0 has no controller to send to.
            if (knob && !c->OnChange && c->MessageHeader != 0) c->OnChange = [this](TObject* S) { ControllerChange(S); };
            const std::string& name = c->Name();
            // Labels are picked by the end of their name: PanReadout matches, ReadoutdB does not.
            // Renaming a label can therefore cut it off from its text updates.
            if (c->ControlType == ctlLabel && !c->OnValueChange &&
                (name.ends_with("Readout") || name.ends_with("RouteLabel")))
                c->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        }
    // Set after the loop and without a test, so this handler holds whatever the frame or the loop
    // had put there.
    r.BussRouteLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    r.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    r.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    r.GangButton->OnValueChange = [this](TObject* S) { BussRoutingFrameGangButtonValueChange(S); };
    // The fader frame is not in the loop either and is wired by hand, since its mute key goes
    // through DisplayMuteChange and not straight to ControllerChange.
    TFaderMuteFrame& f = *FaderMuteFrame;
    f.Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.MuteButton1->OnChange = [this](TObject* S) { DisplayMuteChange(S); };
    f.LCDButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    f.Fader->OnTouch = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    f.Fader->OnRelease = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    f.LCDButton->OnValueChange = [this](TObject* S) { FaderMuteFrameLCDButtonValueChange(S); };
    // The timer has to come to this class first: PopupTimerEvent counts down the return of the
    // channel meters and then passes the tick to the base class.
    PopupTimer->OnTimer = [this](TObject* S) { PopupTimerEvent(S); };
    ConnectHandlers();
    // A first value for the layout; CheckPannerType reads it again each time it runs.
    if (tConsole* console = Console()) MaxBussMode = console->MaxSurroundMode();
}

// The tally object goes with the form while the busses' label controllers live on, so it has to
// leave their lists first.
TInputChannelForm::~TInputChannelForm() { ConnectBussRouteTallies(false); }

void TInputChannelForm::FormCreate(TObject* Sender) {
    // The base class goes first, so that the touch handler set below replaces the one it may have
    // installed.
    TChannelForm::FormCreate(Sender);
    // An unfolded member's touch may pick its link first.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
    ConnectSendRowHandlers();
    // Inside its owner first: a window of its own may not be that narrow.
    if (!Parent())
        if (auto* owner = dynamic_cast<TWinControl*>(Owner())) SetParent(owner);
    SetWidth(InStripWidth);
    FaderMuteFrame->Fader->Mark2Pos = 17;
    // Second pointers to controls which the frames made by the constructor own; they must not be
    // freed through these.
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    MainFaderFrame = FaderMuteFrame;
    SendsFrame = AuxSendsFrame;
    ChannelLabel = BussRoutingFrame->ChannelLabel;
    SetFaderResponse(FaderCurveBackstop() != 0);
    // Moves the sends down by one row height. SetMaxSendVisible takes one row off the count under
    // the same condition, and the two must stay in step.
    if (VantleProcessingEnabled()) DisplayVantleViewFrame();
    // The underscores in this key's caption are the character meant here.
    if (tPXButton32* b = VantlePositionFrame->SelectButtons[5]) b->CRchar = '_';
    // The index is the surface row, 0 to 3. Each entry is packed like a message header: parameter,
    // module from bit 8, band from bit 16; the second send differs from the first only by its band
    // of 1.
    AssignedRowIDs = {InRowInputGain, InRowFirstSend, InRowSecondSend, InRowPan};
    AssignedRowLocked[3] = true;
}

// ---- Send rows ----

template <class T> T* TInputChannelForm::CopySendControl(const T* Template, int32_t Row, int32_t Dy) {
    // A null template gives a null copy, so a slot that is empty in the source row stays empty in
    // the new one.
    if (!Template) return nullptr;
    // Owned by the sends frame, as row 0's are: a touch finds the row's kind through its owner.
    T* c = Make<T>(AuxSendsFrame);
    InCopyLook(*Template, *c);
    // Dy is added to the template's own place: one row height for a copy of the row above, several
    // for a copy of row 0, and 0 for a locked row.
    c->SetBounds(Template->Left(), Template->Top() + Dy, Template->Width(), Template->Height());
    c->MessageHeader = Template->MessageHeader;
    // HelpContext carries the row's number, which tells otherwise equal controls of the rows
    // apart.
    c->HelpContext = Row;
    // An empty rectangle at first: in a send row only the gain takes a touch area, and that spans
    // the whole row.
    c->TouchRect = {};
    return c;
}

// Makes the rows once for the number of auxes in the console. Row 0 uses the frame's own controls;
// each further row is copied from the one above or from row 0, bound to its aux and, for the first
// few, doubled by a hidden locked row.
void TInputChannelForm::CreateSends() {
    tConsole* console = Console();
    tGroup* auxes = console ? console->FindGroup(ctAuxOutputs) : nullptr;
    SendCount = auxes ? auxes->Count() : 0;
    // Must come before the row count is taken, since it sets MaxSendVisible.
    SetMaxSendVisible();
    // The smaller number wins: with six rows visible, 24 auxes give six rows and the rest is
    // reached by scrolling, while four auxes give four rows.
    const int32_t rows = std::min(MaxSendVisible, SendCount);
    Sends.assign(static_cast<size_t>(std::max(rows, 0)), tSendRec{});
    TAuxSendsFrame& f = *AuxSendsFrame;
    if (rows <= 0) {
        // A console without auxes: the row's template goes.
        auto drop = [](auto*& Field) {
            // The field is cleared along with the control, so that later null tests on the frame
            // see that it is gone.
            if (Field) Field->Free();
            Field = nullptr;
        };
        drop(f.AuxSendGain);
        drop(f.AuxOnButton);
        drop(f.AuxNodalProcessingIndicator);
        drop(f.AuxSendPan);
        drop(f.AuxPrePostButton);
        drop(f.AuxSendReadout);
        drop(f.ReadoutdB);
        drop(f.AuxSendLabel);
        drop(f.AuxMixSafeTallyButton);
        drop(f.AuxNodeSafeTallyButton);
        return;
    }
    const int32_t width = InStripWidth;
    auto gainTouch = [&](tRotary32& Gain) {
        // The area starts one pixel above the knob and is SendHeight tall. As the rows lie
        // SendHeight apart, the areas of neighbouring rows meet without gap or overlap.
        Gain.TouchRect = {0, Gain.Top() - 1, width, Gain.Top() - 1 + SendHeight};
    };
    // Row 0: the frame's own controls.
    tSendRec& first = Sends[0];
    // The order must be that of tAuxSendSlot, because the other rows, the scrolling and the locked
    // copies find their controls by these slots.
    first.SendComponents = {f.AuxSendGain, f.AuxOnButton, f.AuxSendReadout, f.ReadoutdB, f.AuxSendLabel, f.AuxSendPan,
                            f.AuxPrePostButton, f.AuxNodalProcessingIndicator, nullptr, f.AuxMixSafeTallyButton,
                            f.AuxNodeSoloTallyButton, f.AuxNodeSafeTallyButton, f.KlangIndicatorButton,
                            f.KlangSoloTallyButton};
    f.AuxSendGain->SetName("AuxSendGain0");
    // All rectangles of the row are emptied first and the gain's is set after that; the other way
    // round the gain would lose its own.
    for (TControl* c : first.SendComponents)
        if (auto* i = dynamic_cast<tIndicator32*>(c)) i->TouchRect = {};
    gainTouch(*f.AuxSendGain);
    if (f.AuxSendPan) {
        f.AuxSendPan->SetName("AuxSendPan0");
        f.AuxSendPan->Mark1Pos = 4;
        f.AuxSendPan->Mark2Pos = 7;
    }
    f.AuxSendReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    if (f.AuxSendPan) {
        // A hidden pan of its own, owned by the form and not by the sends frame. It is copied
        // before the bands are set below, so it keeps the header of the designed pan, and it
        // starts without a change handler.
        AuxToFaderAuxSendPan = Make<tHSlider32>(this);
        InCopyLook(*f.AuxSendPan, *AuxToFaderAuxSendPan);
        AuxToFaderAuxSendPan->SetName("AuxToFaderAuxSendPan");
        AuxToFaderAuxSendPan->SetBounds(f.AuxSendPan->Left(), f.AuxSendPan->Top(), f.AuxSendPan->Width(),
                                        f.AuxSendPan->Height());
        AuxToFaderAuxSendPan->MessageHeader = f.AuxSendPan->MessageHeader;
        AuxToFaderAuxSendPan->OnChange = nullptr;
        AuxToFaderAuxSendPan->TouchRect = {};
        AuxToFaderAuxSendPan->SetVisible(false);
    }
    // At least one row means at least one aux, so the first item exists here.
    const tChannel* aux0 = auxes->Items(0);
    const auto n0 = static_cast<uint8_t>(aux0->DataRec.ID);
    // Most controls of a row address the strip's own send, with the aux's number in the band byte.
    // The label and the mix-safe tally address the aux channel itself and take its whole ID below.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             f.AuxSendGain, f.AuxSendReadout, f.AuxSendPan, f.AuxOnButton, f.AuxPrePostButton,
             f.AuxNodalProcessingIndicator, f.AuxLinkPanTallyButton, f.AuxNodeSafeTallyButton, f.KlangIndicatorButton,
             f.KlangSoloTallyButton, f.AuxNodeSoloTallyButton})
        if (c) c->MessageHeader = InWithBand(c->MessageHeader, n0);
    f.AuxSendLabel->MessageHeader = InAbsoluteTo(f.AuxSendLabel->MessageHeader, aux0->DataRec.ID);
    f.AuxMixSafeTallyButton->MessageHeader = InAbsoluteTo(f.AuxMixSafeTallyButton->MessageHeader, aux0->DataRec.ID);
    // Mode 1 is a mono aux: there is nothing to pan, so the slider is hidden, stops sending, and
    // the dB readout stays in view. For wider auxes it is the other way round.
    if (aux0->DataRec.StereoMode == 1) {
        if (f.AuxSendPan) {
            f.AuxSendPan->SetVisible(false);
            f.AuxSendPan->OnChange = nullptr;
        }
    } else {
        if (f.AuxSendPan) f.AuxSendPan->OnChange = [this](TObject* S) { ControllerChange(S); };
        f.ReadoutdB->SetVisible(false);
    }

    // Further rows: copies of the row above, pointed at the next aux.
    for (int32_t i = 1; i < rows; ++i) {
        const tChannel* aux = auxes->Items(i);
        const auto n = static_cast<uint8_t>(aux->DataRec.ID);
        const tSendRec& above = Sends[static_cast<size_t>(i - 1)];
        tSendRec& row = Sends[static_cast<size_t>(i)];
        const int32_t dy = SendHeight;
        // Copies of the row above move by one row height, copies of row 0 by i of them. Both end
        // at the same height: in row 3 the gain lies one step below row 2's and the pan three
        // steps below row 0's.
        const int32_t dy0 = SendHeight * i;
        auto named = [&](tIndicator32* c, const char* Name) {
            if (c) c->SetName(std::string(Name) + std::to_string(i));
            return c;
        };
        // The cast decides which class CopySendControl makes. Without it the copy would be a plain
        // tIndicator32 lacking the rotary's behaviour.
        auto* gain = CopySendControl(dynamic_cast<tRotary32*>(InSlot(above, asGain)), i, dy);
        named(gain, "AuxSendGain");
        row.SendComponents[asGain] = gain;
        row.SendComponents[asOnButton] =
            named(CopySendControl(dynamic_cast<tPXButton32*>(InSlot(above, asOnButton)), i, dy), "AuxOnButton");
        row.SendComponents[asPrePost] =
            named(CopySendControl(dynamic_cast<tPXButton32*>(InSlot(above, asPrePost)), i, dy), "AuxPrePostButton");
        row.SendComponents[asNodalIndicator] =
            named(CopySendControl(InSlot(above, asNodalIndicator), i, dy), "AuxNodalProcessingIndicator");
        row.SendComponents[asNodeSolo] =
            named(CopySendControl(dynamic_cast<tPXButton32*>(InSlot(above, asNodeSolo)), i, dy), "AuxNodeSoloButton");
        row.SendComponents[asReadout] =
            named(CopySendControl(dynamic_cast<tPXLabel32*>(InSlot(above, asReadout)), i, dy), "AuxSendReadout");
        row.SendComponents[asReadoutdB] =
            named(CopySendControl(dynamic_cast<tPXLabel32*>(InSlot(above, asReadoutdB)), i, dy), "ReadoutdB");
        row.SendComponents[asLabel] =
            named(CopySendControl(dynamic_cast<tPXLabel32*>(InSlot(above, asLabel)), i, dy), "AuxSendLabel");
        // The tallies come from the frame's own, as far below as the row.
        row.SendComponents[asLinkPan] =
            named(CopySendControl(f.AuxLinkPanTallyButton, i, dy0), "AuxLinkPanTallyButton");
        row.SendComponents[asMixSafe] =
            named(CopySendControl(f.AuxMixSafeTallyButton, i, dy0), "AuxMixSafeTallyButton");
        row.SendComponents[asNodeSafe] =
            named(CopySendControl(f.AuxNodeSafeTallyButton, i, dy0), "AuxNodeSafeTallyButton");
        row.SendComponents[asKlang] = named(CopySendControl(f.KlangIndicatorButton, i, dy0), "KlangIndicatorButton");
        row.SendComponents[asKlangSolo] = named(CopySendControl(f.KlangSoloTallyButton, i, dy0), "KlangSoloButton");
        row.SendComponents[asPan] = named(CopySendControl(f.AuxSendPan, i, dy0), "AuxSendPan");
        // Each copy still carries its template's aux at this point; the loop points it at this
        // row's aux and gives it the form's mouse handlers in place of the copied ones.
        for (TControl* c : row.SendComponents) {
            auto* ind = dynamic_cast<tIndicator32*>(c);
            if (!ind) continue;
            // The same two slots are absolute in ReconnectSend; a further absolute slot has to be
            // added in both places.
            if (ind == row.SendComponents[asLabel] || ind == row.SendComponents[asMixSafe])
                ind->MessageHeader = InAbsoluteTo(ind->MessageHeader, aux->DataRec.ID);
            else
                ind->MessageHeader = InWithBand(ind->MessageHeader, n);
            ind->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseDown(S, B, Sh, X, Y);
            };
            ind->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
                IndicatorMouseUp(S, B, Sh, X, Y);
            };
        }
        // Comes after the copying, as CopySendControl leaves the touch rectangle empty.
        if (gain) gainTouch(*gain);
        auto* pan = dynamic_cast<tHSlider32*>(InSlot(row, asPan));
        tIndicator32* dB = InSlot(row, asReadoutdB);
        const tIndicator32* klang = InSlot(row, asKlang);
        if (aux->DataRec.StereoMode == 1) {
            if (pan) {
                pan->SetVisible(false);
                pan->OnChange = nullptr;
            }
            if (dB) dB->SetVisible(true);
        } else {
            if (pan) {
                // The pan gives way to a visible Klang indicator, the rule ScrollSends follows
                // too.
                pan->SetVisible(!klang || !klang->Visible());
                pan->OnChange = [this](TObject* S) { ControllerChange(S); };
            }
            if (dB) dB->SetVisible(false);
        }
        // The surface's aux rows 1..3 each have a hidden row for a locked send out of view.
        if (i <= static_cast<int32_t>(LockedSends.size()))
            LockedSends[static_cast<size_t>(i - 1)] = CopyLockedRow(row, rows + i);
    }
}

// Doubles a whole row at the same place, hidden. CreateSends passes the number of rows plus i as
// Index: with six rows the copy of row 1 is numbered 7, clear of the shown rows 0 to 5 in names
// and HelpContext.
tSendRec TInputChannelForm::CopyLockedRow(const tSendRec& Source, int32_t Index) {
    tSendRec locked;
    for (size_t k = 0; k < Source.SendComponents.size(); ++k) {
        const auto* from = dynamic_cast<const tIndicator32*>(Source.SendComponents[k]);
        if (!from) continue;
        tIndicator32* c = nullptr;
        // The copy gets the first class that fits. A control of a class not tried here is copied
        // as a plain tIndicator32, so a new kind of row control needs its own branch.
        if (const auto* r = dynamic_cast<const tRotary32*>(from)) c = CopySendControl(r, Index, 0);
        else if (const auto* s = dynamic_cast<const tHSlider32*>(from)) c = CopySendControl(s, Index, 0);
        else if (const auto* b = dynamic_cast<const tPXButton32*>(from)) c = CopySendControl(b, Index, 0);
        else if (const auto* l = dynamic_cast<const tPXLabel32*>(from)) c = CopySendControl(l, Index, 0);
        else c = CopySendControl(from, Index, 0);
        // The old number goes before the new one is added: AuxSendGain1 becomes AuxSendGain7, not
        // AuxSendGain17.
        c->SetName(InBaseName(from->Name()) + std::to_string(Index));
        // CreateSends has already settled the source's handler by now, so the copy of a mono aux's
        // pan has none either.
        c->OnChange = from->OnChange;
        c->SetVisible(false);
        c->SetEnabled(true);
        // Hidden but enabled, it must not take the mouse from the shown row at its place.
        c->SendToBack();
        locked.SendComponents[k] = c;
    }
    return locked;
}

// Lays the gains' touch areas anew from their present tops, with the form's current width in place
// of the design width.
void TInputChannelForm::SetAuxTouchRects() {
    for (const tSendRec& row : Sends)
        if (tRotary32* gain = row.SendGain()) gain->TouchRect = {0, gain->Top() - 1, Width(), gain->Top() - 1 + SendHeight};
}

// ---- Send rows on the surface ----

void TInputChannelForm::ReconnectSend(tSendRec& Row, uint16_t AuxID) {
    // Parameter and module of each control stay, only the aux changes. Slots without an indicator
    // are passed over. Both the scrolled rows and the hidden locked ones are rebound here.
    for (TControl* c : Row.SendComponents) {
        auto* control = dynamic_cast<tIndicator32*>(c);
        if (!control) continue;
        const bool absolute = control == Row.SendComponents[asLabel] || control == Row.SendComponents[asMixSafe];
        ReconnectControl(*control, absolute ? InAbsoluteTo(control->MessageHeader, AuxID)
                                            : InWithBand(control->MessageHeader, static_cast<uint8_t>(AuxID)));
    }
}

// Moves the window of visible rows over the auxes by rebinding the rows; no control moves. A
// Direction of 0 only brings the index back into range after MaxSendVisible has changed.
void TInputChannelForm::ScrollSends(int32_t Direction) {
    if (MaxSendVisible >= SendCount) return;
    // The last index still fills all visible rows. With 24 auxes and five rows it is 19; when a
    // sixth row comes back the limit drops to 18 and an index of 19 follows it.
    const int32_t index = std::clamp(SendScrollIndex + Direction, 0, SendCount - MaxSendVisible);
    // An unchanged position ends here, which spares the rebinding of every row.
    if (index == SendScrollIndex) return;
    // Only the strip form that really stands on its surface slot, 1 to 12, may touch the surface
    // rows.
    const bool onSlot = nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this;
    // Done while the sends are still bound to their old auxes; the loop below changes their
    // headers.
    if (onSlot)
        for (int32_t row = 1; row <= 2; ++row) ConditionallyAssignRowSwitch(nWS, row);
    tConsole* console = Console();
    for (size_t i = 0; i < Sends.size() && console; ++i) {
        // Aux numbers count from 1 here: at index 4 the top row shows aux 5.
        const tChannel* aux = console->FindChannel(ctAuxOutputs, static_cast<uint16_t>(index + static_cast<int32_t>(i) + 1));
        // An aux number that is not found leaves the row on its former aux.
        if (!aux) continue;
        tSendRec& row = Sends[i];
        auto* pan = dynamic_cast<tHSlider32*>(InSlot(row, asPan));
        tIndicator32* dB = InSlot(row, asReadoutdB);
        const bool mono = aux->DataRec.StereoMode == 1;
        // The pan's handler goes and comes with its visibility, as in CreateSends, so a hidden pan
        // sends nothing.
        if (pan) {
            pan->SetVisible(!mono);
            if (mono) pan->OnChange = nullptr;
            else pan->OnChange = [this](TObject* S) { ControllerChange(S); };
        }
        if (dB) dB->SetVisible(mono);
        ReconnectSend(row, aux->DataRec.ID);
        // Asked after the rebinding, so that the indicator of the new aux decides whether the pan
        // stays in view.
        if (const tIndicator32* klang = InSlot(row, asKlang); pan && pan->Visible() && klang && klang->Visible())
            pan->SetVisible(false);
    }
    // Stored before the locked rows are assigned again, so that AssignRow runs with the new
    // position in place.
    SendScrollIndex = index;
    if (onSlot)
        for (int32_t row = 1; row <= 3; ++row)
            if (AssignedRowLocked[static_cast<size_t>(row)]) AssignRow(row);
}

// Locking a surface row that holds a send binds its hidden copy to that send's aux. The scrolling
// rebinds only the rows in Sends, so the copy stays on its aux when that scrolls out of view.
void TInputChannelForm::LockAssignedRow(int32_t Row, bool Locked) {
    if (Locked && Row >= 1 && Row <= 3) {
        const auto id = static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)]);
        tConsole* console = Console();
        // Only IDs of the aux send module name an aux, through their band byte. A row that holds
        // something else, such as the pan row 3 starts with, finds none and goes straight to the
        // base class.
        const tChannel* aux = console && static_cast<uint8_t>(id >> 8) == mtAuxSend
                                  ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs << 8 | (id >> 16 & 0xFF)))
                                  : nullptr;
        // The hidden row is bound before the base class locks the surface row. Rows count from 1
        // and LockedSends from 0.
        if (aux) ReconnectSend(LockedSends[static_cast<size_t>(Row - 1)], aux->DataRec.ID);
    }
    TChannelForm::LockAssignedRow(Row, Locked);
}

// ---- Binding ----

uint8_t TInputChannelForm::ShownStereoMode(bool UseMultiOwn) const {
    // Without a channel the strip counts as mono.
    if (!Channel) return 1;
    if (InIsMulti(Channel)) {
        // A folded multi shows the channel on top, whose width counts. If that is the multi
        // itself, UseMultiOwn decides between its own width and mono: SetStereoMode asks for the
        // first, SetChannel for the second.
        const tChannel* top = GetOnTopChannel();
        if (top != Channel) return top->DataRec.StereoMode;
        return UseMultiOwn ? Channel->DataRec.StereoMode : 1;
    }
    return Channel->DataRec.StereoMode;
}

void TInputChannelForm::FreeFaderMeter(size_t Index) {
    tVMeter32*& meter = FaderMuteFrame->Meters[Index];
    // Meter 0 is kept for every width; a meter already gone is no error.
    if (!meter || Index == 0) return;
    // The controller lets go of the meter before it is freed, or it would go on writing to a dead
    // control.
    DisconnectControl(*meter);
    meter->Free();
    // The frame makes a missing meter again for a wider channel.
    meter = nullptr;
}

// Binds each existing meter again by the header it carries. Needed after SetStereoMode of the
// frame, which may have made meters that have no controller yet.
void TInputChannelForm::ReconnectFaderMeters() {
    for (tVMeter32* m : FaderMuteFrame->Meters)
        if (m) ReconnectControl(*m, m->MessageHeader);
}

// The order matters: the old buss tallies go first, the base class binds the controls, and only
// then are the frames fitted to the width and their new meters bound. A null channel stops after
// the base class, which leaves the tallies disconnected.
void TInputChannelForm::SetChannel(tChannel* aChannel) {
    if (Channel) ConnectBussRouteTallies(false);
    if (aChannel) {
        // The fold state and the places of the channel meters are settled before the base class
        // binds the controls.
        CopyToFolded = InIsMulti(aChannel) && !UnfoldedMulti;
        ChannelMeterFrame->PositionMeters(aChannel);
    }
    TChannelForm::SetChannel(aChannel);
    if (!Channel) return;
    const uint8_t mode = ShownStereoMode(false);
    // For a folded multi the number shown is that of the channel on top, not the multi's own.
    const tChannel* shown = GetOnTopChannel();
    const std::string number = ZeroPaddedNumber(shown->DataRec.nLogicalChannel, 2);
    InputFrame->NumberLabel->SetCaption(number);
    ChannelMeterFrame->NumberLabel->SetCaption(number);
    InputFrame->SetStereoMode(mode);
    // Called by hand, since the new stereo mode lays out the input frame again and the alternate
    // input's state has to be applied to that layout.
    InputFrameAltInputButtonValueChange(InputFrame->AltInputTallyButton);
    CompressorFrame->SetStereoMode(mode);
    ConnectReductionMeters();
    // Meters the mode made just now take their controllers too.
    ConnectComponents(*CompressorFrame);
    FaderMuteFrame->SetStereoMode(mode);
    if (ExternalFrame) ExternalFrame->SetStereoMode(mode);
    // The meters of the other width let go of their controllers and hide; they stay made, as
    // the wider modes copy theirs from them.
    TCompressorFrame& c = *CompressorFrame;
    const bool surround = mode > 2;
    const std::array<tVMeter32*, 3> narrow = {c.DynamicsInMeter, c.LeftDynamicsInMeter, c.RightDynamicsInMeter};
    const std::array<tVMeter32*, 3> wide = {c.SurroundLDynamicsInMeter, c.SurroundCDynamicsInMeter,
                                            c.SurroundRDynamicsInMeter};
    // Takes the set that does not fit: above mode 2 the narrow meters are let go, up to mode 2 the
    // wide ones.
    for (tVMeter32* m : surround ? narrow : wide)
        if (m) {
            DisconnectControl(*m);
            m->SetVisible(false);
        }
    // Frees the fader meters beyond the channel's width: stereo, mode 2, keeps 0 and 1 and frees 2
    // to 5. A multi keeps all of its meters, as the channel on top can change their number.
    if (!InIsMulti(Channel)) {
        if (mode < 2) FreeFaderMeter(1);
        if (mode < 3) FreeFaderMeter(2);
        if (mode < 4) FreeFaderMeter(3);
        if (mode < 6) {
            FreeFaderMeter(4);
            FreeFaderMeter(5);
        }
    }
    ReconnectFaderMeters();
    SwitchMulti();
    SetSectionLabel();
    // Follows the base class's change of channel, and pairs with the disconnect at the top of this
    // method.
    ConnectBussRouteTallies(true);
    SwitchAssignHighlight(false);
    // Builds the routing text once for the new channel; from here on the buss tallies renew it.
    ReadoutValueChange(BussRoutingFrame->BussRouteLabel);
}

// Disconnects first in either case, so connecting twice does not enter the tally twice. With
// Connect false, or without a console or busses, it stops there.
void TInputChannelForm::ConnectBussRouteTallies(bool Connect) {
    for (tController* k : FBussRouteControllers)
        if (k->Tallys) k->Tallys->RemoveObject(FBussRouteTally.get());
    FBussRouteControllers.clear();
    tConsole* console = Console();
    tGroup* busses = console ? console->FindGroup(ctGroupOutputs) : nullptr;
    if (!Connect || !busses) return;
    // Made at the first connection and kept after that; only its entries in the controllers' lists
    // come and go.
    if (!FBussRouteTally) FBussRouteTally = std::make_unique<tBussRouteTally>(*this);
    for (int32_t i = 0; i < busses->Count(); ++i) {
        tChannel* buss = busses->Items(i);
        // Of the group outputs only those of the buss kind that have a label controller are
        // followed.
        if (!buss || buss->ChannelGroup() != InGroupBusses || !buss->LabelControl) continue;
        buss->LabelControl->Tallys->AddObject(FBussRouteTally.get());
        FBussRouteControllers.push_back(buss->LabelControl);
    }
}

// Binds as the base class does, except for the dynamics' gain-reduction meter. If multiband is on,
// a header for band 0 is answered with the controller of band 2, so the one meter of the strip
// follows the multiband compressor.
tController* TInputChannelForm::GetMessageHeaderController(uint32_t aMessageHeader) const {
    const auto parameter = static_cast<uint8_t>(aMessageHeader), module = static_cast<uint8_t>(aMessageHeader >> 8),
               band = static_cast<uint8_t>(aMessageHeader >> 16), top = static_cast<uint8_t>(aMessageHeader >> 24);
    // Bands 0 to 2 only: band 3 of the dynamics belongs to the gate, as GetAssociatedButton treats
    // it too.
    if (Channel && parameter == InGainReductionMeter && module == mtDynamics && band <= 2) {
        // The multiband switch is read from the channel the strip shows, which for a multi is the
        // one on top.
        const tChannel* shown = InIsMulti(Channel) ? GetOnTopChannel() : Channel;
        const auto* dynamics = shown ? dynamic_cast<const tCompressorModule*>(shown->FindModule(mtDynamics, 0)) : nullptr;
        // A multiband compressor shows the reduction of its band 2.
        if (dynamics && dynamics->MultibandControl && dynamics->MultibandControl->OutputValue != 0) {
            tControlID id;
            id.Parameter = parameter;
            id.Module = module;
            id.Band = 2;
            if (top != 0) {
                id.Channel = band;
                id.ChannelType = top;
                tConsole* console = Console();
                return console ? console->FindControllerID(id) : nullptr;
            }
            id.Channel = static_cast<uint8_t>(shown->DataRec.ID);
            id.ChannelType = static_cast<uint8_t>(shown->DataRec.ID >> 8);
            return shown->FindController(id);
        }
    }
    return TChannelForm::GetMessageHeaderController(aMessageHeader);
}

// Finds the key that goes with a rotary by the module in its header. The base class's answer
// stands for modules not handled here, and for any header while no channel is set.
tIndicator32* TInputChannelForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    tIndicator32* button = TChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    if (!Channel) return button;
    const auto parameter = static_cast<uint8_t>(aRotaryMessageHeader),
               module = static_cast<uint8_t>(aRotaryMessageHeader >> 8),
               band = static_cast<uint8_t>(aRotaryMessageHeader >> 16);
    switch (module) {
    case mtInput: {
        const bool smallTrim = InputFrame->SmallInputTrim && InputFrame->SmallInputTrim->Visible();
        // In effect parameter 1 gets the gain-track key while the small trim shows; every other
        // input rotary, 134 included, gets the phase key.
        const bool trim = parameter == 1 || (parameter == 134 && !smallTrim);
        if (trim && smallTrim) return InputFrame->GainTrackButton;
        return InputFrame->PhaseButton;
    }
    case mtAuxSend: {
        // The on key's header differs from the gain's only in the parameter byte: 0x00030201 looks
        // for 0x00030202. The aux in the band byte thus has to match as well.
        const uint32_t on = (aRotaryMessageHeader & 0xFFFFFF00u) | 2u;
        // In the order made: the shown rows before their hidden locked copies.
        for (int32_t i = 0; i < AuxSendsFrame->ComponentCount(); ++i)
            if (auto* c = dynamic_cast<tIndicator32*>(AuxSendsFrame->Components(i)); c && c->MessageHeader == on) return c;
        return button;
    }
    case mtEQ: return EQFrame->EQOnButton;
    case mtDynamics:
    // Both dynamics modules share the bands: 3 is the gate, the others the compressor.
    case InModTamblorDyn: return band == 3 ? GateFrame->GateOnButton : CompressorFrame->CompOnButton;
    case InModTamblorGate: return GateFrame->GateOnButton;
    case mtInputFilters: return band >= 1 ? FiltersFrame->LoFilterButton : FiltersFrame->HiFilterButton;
    case mtFader:
        if (parameter == 30 || parameter == 32) return TalkDirectFrame->TalkToDirectButton;
        return button;
    case mtPanner: return BussRoutingFrame->PanPosButton;
    default: return button;
    }
}

void TInputChannelForm::SwitchMulti() {
    // Runs before the channel test, as the panner layout depends on the console too and must be
    // right for an empty strip.
    CheckPannerType();
    if (!Channel) return;
    // A member of a multi shows the link key, any other channel the gang key, never both.
    const bool member = UnfoldedMulti || Channel->DataRec.MultiChannelID != 0;
    BussRoutingFrame->LinkButton->SetVisible(member);
    BussRoutingFrame->GangButton->SetVisible(!member);
    BussRoutingFrame->MultiMemberBevel->SetValue(Channel->DataRec.MultiChannelID);
}

void TInputChannelForm::SetSectionLabel() {
    // Section 1 gives A, 3 gives C; 0, or no channel, leaves the label blank.
    const uint8_t section = Channel ? Channel->DataRec.Section : 0;
    BussRoutingFrame->SectionLabel->SetCaption(section != 0 ? std::string(1, static_cast<char>('A' + section - 1))
                                                            : std::string());
}

void TInputChannelForm::SetStereoMode() {
    TChannelForm::SetStereoMode();
    if (!Channel) return;
    // Here a multi that is itself on top counts with its own width, where SetChannel takes mono.
    const uint8_t mode = ShownStereoMode(true);
    InputFrame->SetStereoMode(mode);
    InputFrameAltInputButtonValueChange(InputFrame->AltInputTallyButton);
    ChannelMeterFrame->PositionMeters(Channel);
    CompressorFrame->SetStereoMode(mode);
    ConnectReductionMeters();
    // The compressor frame may have made meters for the new width; they have no controllers until
    // this call.
    ConnectComponents(*CompressorFrame);
    if (ExternalFrame) ExternalFrame->SetStereoMode(mode);
    // A multi's fader meters are left as they are.
    if (!InIsMulti(Channel)) {
        FaderMuteFrame->SetStereoMode(mode);
        ReconnectFaderMeters();
    }
    if (nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this) AssignBridgeMeter();
}

void TInputChannelForm::SetMeterStandard(int32_t aStandard) {
    InputFrame->SetMeterStandard(aStandard);
    ChannelMeterFrame->SetMeterStandard(aStandard);
    CompressorFrame->SetMeterStandard(aStandard);
    // Last, because it reads the standard back from the compressor frame's scale.
    SetDynamicsIndicators();
}

void TInputChannelForm::SetDynamicsIndicators() {
    // In the branded view the indicators are left as they stand.
    if (ViewingVantle) return;
    TCompressorFrame& c = *CompressorFrame;
    const int32_t s = c.MeterScale ? c.MeterScale->MeterStandard : 0;
    const int32_t m = c.DynamicsMultiTallyButton ? c.DynamicsMultiTallyButton->Value() : 0;
    const int32_t g = GateFrame->GateModeTallyButton ? GateFrame->GateModeTallyButton->Value() : 0;
    // Indicators show only for meter standards 0 and 1. With standard 0, mode 1 and gate mode 0,
    // for example, the compressor, both band indicators and the gate show; mode 2 leaves the
    // de-esser in place of the first three, and a gate mode above 1 replaces the gate indicator by
    // the side-chain one.
    const std::pair<tVSlider32*, bool> shown[] = {
        {c.CompIndicator, s <= 1 && m <= 1},   {c.Comp1Indicator, s < 2 && m == 1},
        {c.Comp2Indicator, s < 2 && m == 1},   {c.DesserIndicator, s < 2 && m == 2},
        {c.GateIndicator, s <= 1 && g <= 1},   {c.CompSCIndicator, s < 2 && g > 1}};
    for (const auto& [indicator, on] : shown) {
        if (!indicator) continue;
        indicator->SetVisible(on);
        indicator->SetTrackWidth(0);
        indicator->Mark2Pos = 0;
    }
}

// ---- Channel meters ----

void TInputChannelForm::DisplayChannelMeterFrame(bool Visible) {
    // Keeps what was asked for, apart from what is shown: the timer and CheckAutoExpandFunctions
    // go by this flag.
    ChannelMetersVisible = Visible;
    // A multi whose input module is not on top has no input section to show, so the meters cover
    // that place even when Visible is false.
    const bool inputHidden = InIsMulti(Channel) && (Channel->DataRec.MultiModulesOnTop & InputModuleOnTop) == 0;
    const bool show = Visible || inputHidden;
    ChannelMeterFrame->SetVisible(show);
    if (show) {
        ChannelMeterFrame->BringToFront();
    } else {
        FiltersFrame->SetVisible(true);
        // The meter frame lies over both frames, so each is brought to the front again.
        InputFrame->BringToFront();
        FiltersFrame->BringToFront();
    }
}

void TInputChannelForm::CheckAutoExpandFunctions(int32_t Module, int32_t Band) {
    // Where the input module is not on top the meters must stay, so they are not moved aside for a
    // touch.
    const bool inputOnTop = !InIsMulti(Channel) || (Channel->DataRec.MultiModulesOnTop & InputModuleOnTop) != 0;
    if (ChannelMetersVisible && inputOnTop && nWS < ChannelFormScreens) {
        const tChannelFormScreen& screen = ChannelFormGlobals().Screens[nWS];
        const bool autoExpandEQ = (ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x10) != 0;
        const auto* eq = dynamic_cast<const TChannelForm*>(screen.EQForm);
        const bool eqShown = eq && eq->Visible() && eq->Channel == Channel;
        // Touching an input control uncovers the input section. A filter control does so only if
        // the EQ form neither opens by itself nor already shows this channel.
        if (Module == mtInput || (Module == mtInputFilters && !autoExpandEQ && !eqShown)) {
            if (ChannelMeterFrame->Visible()) {
                ChannelMeterFrame->SetVisible(false);
                FiltersFrame->SetVisible(true);
                PopupTimer->SetEnabled(true);
            }
            // Every touch starts the count afresh. With a ModulePopupTime of 3 it is 7, and the
            // meters return on the seventh timer tick.
            GainPopupTimerCount = 2 * Globals().ModulePopupTime + 1;
        }
    }
    TChannelForm::CheckAutoExpandFunctions(Module, Band);
}

void TInputChannelForm::PopupTimerEvent(TObject* Sender) {
    if (GainPopupTimerCount > 0) {
        // If the meters were switched off or are back already, the count is dropped without
        // effect.
        if (!ChannelMetersVisible || ChannelMeterFrame->Visible()) {
            GainPopupTimerCount = 0;
        } else if (--GainPopupTimerCount == 0) {
            ChannelMeterFrame->SetVisible(true);
            ChannelMeterFrame->BringToFront();
        }
    }
    // The base class shares the timer, so it gets each tick, whatever became of the count.
    TChannelForm::PopupTimerEvent(Sender);
}

void TInputChannelForm::ControllerChange(TObject* Sender) {
    // The base class handles the change first; the external side is told afterwards, and only with
    // a channel set.
    TChannelForm::ControllerChange(Sender);
    if (Channel) ChannelFormCalls().ExternalMuteTouched(Channel->DataRec.ID);
}

// ---- Panner type and visible sends ----

void TInputChannelForm::CheckPannerType() {
    tConsole* console = Console();
    // Without a console the strip counts as stereo, so FSurround is false and the plain panner is
    // used.
    MaxBussMode = console ? console->MaxSurroundMode() : 2;
    FSurround = MaxBussMode > 3;
    // Depends on MaxBussMode and must follow it.
    SetMaxSendVisible();
    TalkDirectFrame->SetVisible(ConsoleMapGlobals().BroadcastFlag && Channel && Channel->ChannelGroup() == InGroupInputs);
    TBussRoutingFrame& r = *BussRoutingFrame;
    auto stereoPanner = [&](bool Shown) {
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{r.Panner, r.PanLabel, r.PanReadout, r.LCRBlend,
                                                                     r.LCRBlendLabel})
            if (c) c->SetVisible(Shown);
    };
    TSurroundPanFrame& s = *SurroundPanFrame;
    // A folded multi gets no panner of either kind.
    if (InIsMulti(Channel) && !UnfoldedMulti) {
        stereoPanner(false);
        if (FSurround) {
            for (int32_t i = 0; i < s.ComponentCount(); ++i)
                if (auto* c = dynamic_cast<tIndicator32*>(s.Components(i)); c && c != s.BackgroundBevel)
                    c->SetVisible(false);
            s.SetVisible(false);
        }
    } else if (!FSurround) {
        stereoPanner(true);
        s.SetVisible(false);
    } else {
        stereoPanner(false);
        // The four sub controls belong to modes above 4; in mode 4 the surround panner shows
        // without them.
        const bool lfe = MaxBussMode > 4;
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{s.SubLevel, s.SubLevelReadout, s.SubRouteButton,
                                                                     s.SubLevelLabel})
            if (c) c->SetVisible(lfe);
        s.SetVisible(true);
        s.BringToFront();
    }
    if (FSurround) SetPanBackground();
    // Without the external bit the method ends here and leaves an existing external frame alone.
    if (!Channel || (Channel->DataRec.ExternalControllers & InExternalOn) == 0) return;
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    // The first party among the console's options decides, in the same order as in
    // DisplayExternalFrame; the two lists must agree. A channel's bit for a later party has no
    // effect.
    for (uint16_t party : {InExtLISA, InExtDnB, InExtAFM, InExtMeyer})
        if (options & party) {
            DisplayExternalFrame((Channel->DataRec.ExternalControllers & party) != 0, false);
            break;
        }
}

void TInputChannelForm::SetMaxSendVisible() {
    // Surround leaves five rows, or four in broadcast; otherwise there are six, or five in
    // broadcast or beside an external frame. The branded view takes one more: surround with
    // broadcast and that view gives 4 - 1 = 3.
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    if (MaxBussMode > 3) MaxSendVisible = broadcast ? 4 : 5;
    else MaxSendVisible = broadcast || ExternalFrame ? 5 : 6;
    // The branded view switch takes a row's place.
    if (VantleProcessingEnabled()) --MaxSendVisible;
    UpdateAuxSendsFrameHeight();
}

void TInputChannelForm::UpdateAuxSendsFrameHeight() {
    AuxSendsFrame->SetHeight(SendHeight * MaxSendVisible);
    // The talk frame hangs from the lower edge of the sends, so it has to move whenever their
    // height changes.
    const int32_t bottom = AuxSendsFrame->Top() + AuxSendsFrame->Height();
    TalkDirectFrame->SetTop(bottom - 1 - TalkDirectFrame->Height());
}

// Makes or frees the frame that covers the strip's panner. Asking for the state it already has
// changes nothing but the scroll check at the end. Reassign also moves the surface joystick over,
// if the strip is assigned.
void TInputChannelForm::DisplayExternalFrame(bool Visible, bool Reassign) {
    const bool rejoin = Reassign && IsAssigned();
    if (Visible && !ExternalFrame) {
        // The first party the console names decides the frame.
        const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
        uint16_t party = 0;
        for (uint16_t p : {InExtLISA, InExtDnB, InExtAFM, InExtMeyer})
            if (!party && (options & p)) party = p;
        if (party == InExtDnB) ExternalFrame = Make<TDnBExternalFrame>(this);
        else if (party == InExtMeyer) ExternalFrame = Make<TMeyerExternalFrame>(this);
        else if (party == InExtAFM) ExternalFrame = ExternalFrameCalls().MakeAFMExternalFrame(this);
        else if (party == InExtLISA) ExternalFrame = ExternalFrameCalls().MakeLISAExternalFrame(this);
        // The calls for AFM and L-ISA frames give null while nothing is registered; the strip then
        // keeps its own panner and its number of rows.
        if (ExternalFrame) {
            ExternalFrame->SetParent(this);
            ExternalFrame->SetBounds(0, SurroundPanFrame->Top(), InStripWidth, ExternalFrame->Height());
            if (Channel && Channel->DataRec.StereoMode > 1) ExternalFrame->SetStereoMode(Channel->DataRec.StereoMode);
            for (int32_t i = 0; i < ExternalFrame->ComponentCount(); ++i) {
                auto* c = dynamic_cast<tIndicator32*>(ExternalFrame->Components(i));
                if (!c) continue;
                // Unlike the constructor's loop this one replaces handlers the frame may have set.
                // The joystick has its own handler, since one movement changes several values.
                if (c->ControlType == ctlJoystick) c->OnChange = [this](TObject* S) { ExternalFrameJoystickChange(S); };
                else if (c->MessageHeader != 0) c->OnChange = [this](TObject* S) { ControllerChange(S); };
            }
            if (auto* meyer = dynamic_cast<TMeyerExternalFrame*>(ExternalFrame); meyer && Channel) {
                // The peer sends every value again for the new frame.
                ExternalCalls().SendResendAllOSC();
                meyer->InitMeyerSpaceMapData(MeyerExternalControlRec(Channel->DataRec.ID));
            }
            if (Channel) SwitchFrameBackground(*this, Channel->ChannelGroup(), false, AssignHighlighted());
            ConnectComponents(*ExternalFrame);
            AssignMouseHandlerAndVisualProperties(*ExternalFrame);
            ExternalFrame->BringToFront();
            if (rejoin) AssignChannelJoystick(nWS);
            // Reads ExternalFrame, so it has to come after the frame is made, and after it is set
            // to null in the branch below.
            SetMaxSendVisible();
            ExternalFrame->CustomRescale();
        }
    } else if (!Visible && ExternalFrame) {
        // The open external panel closes with the frame only if it shows this very channel and the
        // channel's external bit is off.
        if (TTouchForm* panel = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm) {
            const auto* shown = dynamic_cast<const TChannelForm*>(panel);
            if (shown && shown->Channel == Channel && Channel && (Channel->DataRec.ExternalControllers & InExternalOn) == 0)
                panel->Close();
        }
        // The surface joystick lets go of the frame's joystick before that is freed. The call
        // further down assigns it again, when ExternalFrame is already null.
        if (rejoin)
            if (tSurface* s = GlobalSurface(); s && s->GetChannelSection(nWS))
                tSurfaceAssigner::AssignJoystick(s->GetChannelSection(nWS)->GetJoystick(), nullptr);
        // The touch turner and the controllers may still point at the frame's controls, so both
        // release them before the frame is freed.
        TouchTurnerCalls().TouchTurnerRelease(ExternalFrame);
        DisconnectComponents(*ExternalFrame);
        ExternalFrame->Free();
        ExternalFrame = nullptr;
        if (rejoin) AssignChannelJoystick(nWS);
        SetMaxSendVisible();
    }
    // The number of visible rows may have changed, so the scroll position is brought back into
    // range.
    ScrollSends(0);
}

void TInputChannelForm::DisplayVantleViewFrame() {
    // The frame is made once, and a second call must not push the sends down again.
    if (VantleViewFrame) return;
    VantleViewFrame = Make<TVantleViewFrame>(this);
    VantleViewFrame->SetParent(this);
    VantleViewFrame->SetBounds(0, AuxSendsFrame->Top(), InStripWidth, VantleViewFrame->Height());
    // The sends start one row lower and get one row shorter, so their lower edge stays where it
    // was.
    AuxSendsFrame->SetBounds(0, AuxSendsFrame->Top() + SendHeight, AuxSendsFrame->Width(),
                             AuxSendsFrame->Height() - SendHeight);
    AssignMouseHandlerAndVisualProperties(*VantleViewFrame);
    TVantleViewFrame& v = *VantleViewFrame;
    v.ZXProcViewButton->OnChange = [this](TObject* S) { ZXProcViewButtonChange(S); };
    v.VantleProcViewButton->OnChange = [this](TObject* S) { VantleProcViewButtonChange(S); };
    v.ToggleProcViewButton->OnChange = [this](TObject* S) { ToggleProcViewButtonChange(S); };
    v.ToggleProcViewButton->SetEnabled(true);
    // The position list ends two pixels above the view switch, whatever its own height.
    VantlePositionFrame->SetTop(VantleViewFrame->Top() - 2 - VantlePositionFrame->Height());
}

// ---- Routing frame ----

void TInputChannelForm::BussRoutingFrameGangButtonValueChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || !Channel) return;
    const int32_t gang = Channel->DataRec.GangMember;
    // The gang glyphs are those past the first: with fewer than two glyphs there are none.
    const int32_t glyphs = b->NumGlyphs();
    // Gang numbers go round the glyphs after the first: with five glyphs gangs 1 to 4 show 1 to 4
    // and gang 5 shows 1 again. No gang shows 0.
    const int32_t shown = gang != 0 && glyphs >= 2 ? (gang - 1) % (glyphs - 1) + 1 : 0;
    // SetValue can bring this handler up again. The result depends on the gang alone, so the
    // second pass finds the value equal and stops.
    if (b->Value() != shown) b->SetValue(shown);
}

} // namespace zx
