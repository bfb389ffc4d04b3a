/*
 * Turns the output strip it derives from into a strip for the talkback input, with an input frame
 * on top and a level meter in place of the fader. It has two layouts, gain and trim, picked by the
 * type of the socket in the current route. Switching between main and alternative input reconnects
 * the input controls to the other band, and the route handler then shows or hides them. That
 * visibility is the stored layout: TrimLayout reads it back, and the row, key and LCD code follow
 * it, so controls must be shown or hidden before a row is assigned.
 */
#include "channel_forms/forms/TalkbackInputChannel.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SocketMap.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t TalkbackStripWidth = 85;
constexpr int32_t MeterFrameWidth = 140, MeterFrameHeight = 384;
constexpr int32_t InputFrameHeight = 85;
constexpr int32_t HiddenTrimFrameTop = 488;
constexpr uint8_t TbParRoute = 0, TbParTrim = 1, TbParMainAlt = 14, TbParPhantom = 131, TbParAnalogGain = 134,
                  TbParInputPad = 137, TbParMeterLeft = 48, TbParName = 255;
// The surface rows the strip starts with: analog gain, compressor threshold and gain, gate
// threshold.
constexpr int32_t InitialRows[] = {390, 1337, 1336, 197902};
// The console's option that takes the alternative input away.
constexpr uint16_t AltInputDisabled = 1u << 4;

// Null while there is no surface; callers check the section before they use it.
tChannelSection* TalkbackSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

// A missing rotary and one without a colour both come out as the LCD colour nearest to 0.
uint8_t LCDColourOf(const tIndicator32* Rotary) {
    const TColor c = Rotary ? Rotary->ActiveColour() : clNone;
    return NearestLCDColourIndex(c == clNone ? 0 : c);
}

} // namespace

// The one test for the gain layout: the route handler and the band handler both call it, so a type
// added here changes the visible controls and the gain readout together. A type not listed gets
// the trim layout.
bool IsGainSocketType(uint8_t SocketType) {
    switch (SocketType) {
        case 1: case 2: case 10: case 21: case 22: case 24: case 35: case 80: case 81: case 84: case 85: return true;
        default: return false;
    }
}

// ---- The talkback meter frame ----

TTalkbackMeterFrame::TTalkbackMeterFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("TalkbackMeterFrame");
    SetBounds(0, 0, MeterFrameWidth, MeterFrameHeight);
    HelpContext = mtFader;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, 385);
    TalkbackChannelMeter =
        PlaceControl<tVMeter32>(*this, "TalkbackChannelMeter", 37, 32, 9, 237, SectionHeader(TbParMeterLeft, mtFader));
    TalkbackChannelMeter->SetCurveMin(0);
    TalkbackChannelMeter->SetCurveMax(255);
    TalkbackChannelMeter->SetGradPositions({});
    TalkbackChannelMeter->SetBounds(37, 32, 9, 237);
    TitleLabel1 = PlaceLabel(*this, "TitleLabel1", 0, 276, SectionFrameWidth, 12, "talkback");
    TitleLabel2 = PlaceLabel(*this, "TitleLabel2", 0, 288, SectionFrameWidth, 12, "input");
    for (tPXLabel32* l : {TitleLabel1, TitleLabel2}) {
        l->SetAlignment(taCenter);
        l->Font().SetColor(FrameTitleColour);
        l->Font().SetSize(8);
    }
    ChannelLabel = PlaceLabel(*this, "ChannelLabel", 4, 324, 76, 20, "", SectionHeader(TbParName, mtInput), false);
    ChannelLabel->SetEnabled(false);
    MeterScale = CreateMeterScale(TalkbackChannelMeter, false);
    // The scale can be missing, which is why SetMeterStandard tests it again. The empty touch
    // rectangle leaves the scale no area of its own to take touches.
    if (MeterScale) {
        MeterScale->SetLeft(MeterScale->Left() - 1);
        MeterScale->TouchRect = {};
    }
}

void TTalkbackMeterFrame::SetMeterStandard(int32_t aStandard) {
    // The meter's colours follow the standard even when there is no scale to switch.
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    SetMeterColourPositions(TalkbackChannelMeter, aStandard);
}

// ---- The strip ----

TTalkbackInputChannelForm::TTalkbackInputChannelForm(TComponent* AOwner) : TOutputChannelForm(AOwner) {
    SetName("TalkbackInputChannelForm");
    DisplayStereoMode = 1;
    InputFrame = Make<TInputFrame>(this);
    InputFrame->SetParent(this);
    InputFrame->SetBounds(0, 0, OutputStripWidth, InputFrameHeight);
    TalkbackMeterFrame = Make<TTalkbackMeterFrame>(this);
    TalkbackMeterFrame->SetParent(this);
    TalkbackMeterFrame->SetBounds(0, OutputFrameTop, MeterFrameWidth, MeterFrameHeight);

    // The filters sit below the input frame; the band-half keys and the buss trim go.
    FiltersFrame->SetBounds(0, InputFrameHeight, FiltersFrame->Width(), FiltersFrame->Height());
    FiltersFrame->SetVisible(true);
    FiltersPFrame->SetVisible(false);
    BussTrimFrame->SetVisible(false);
    BussTrimFrame->SetTop(HiddenTrimFrameTop);
    // Hiding the trim frame would leave its controls naming their parameters, so their headers are
    // cleared as well. The cast passes over components that are not indicators.
    for (int32_t i = 0; i < BussTrimFrame->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(BussTrimFrame->Components(i))) c->MessageHeader = 0;

    // No fader: the meter of the talkback input stands in the fader frame.
    TFaderMuteFrame& fader = *FaderMuteFrame;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{fader.RedInd, fader.GreenInd, fader.MuteButton1,
                                                                fader.Fader, fader.GradLabel})
        c->SetVisible(false);
    // Not the same set as the hidden ones: the LCD button and the aux-to-masters button lose only
    // their header here, and keep their visibility.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{fader.MuteButton1, fader.LCDButton, fader.Fader,
                                                                fader.GreenInd, fader.AuxToMastersButton})
        c->MessageHeader = 0;
    fader.InputMeter->MessageHeader = SectionHeader(TbParMeterLeft, mtInput);

    TInputFrame& in = *InputFrame;
    in.NumberLabel->SetCaption("TB");
    in.InputPadChButton->SetVisible(false);
    in.InputRouteLabel->SetCaption("");
    in.AltInputButton->SetCaption("Main|Alt");
    // These controls need no more than to pass their change on. The handlers hold the form's
    // pointer, and the input frame is made with this form as its owner.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.BigInputTrim, in.InputGain, in.Phantom48Button,
                                                                in.GainTrackButton, in.SmallInputTrim})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    // The phase key carries no controller of its own: a press toggles the phase tally, which sends.
    in.PhaseButton->OnChange = [this](TObject* /*S*/) {
        // Any value other than 0 becomes 1. The tally's handler is called directly, so the change
        // is sent without relying on SetValue to raise it.
        InputFrame->PhaseTallyButton->SetValue(InputFrame->PhaseButton->Value() != 0 ? 1 : 0);
        InputFramePhaseTallyButtonChange(InputFrame->PhaseTallyButton);
    };
    in.InputRouteLabel->OnValueChange = [this](TObject* S) { InputFrameInputRouteLabelValueChange(S); };
    for (tPXLabel32* l : {in.InputGainReadout, in.TrimReadout})
        l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    // Two handlers on one button: OnChange first brings the value into range and then runs the
    // OnValueChange handler itself, so both ways end with the controls on the right band.
    in.AltInputButton->OnChange = [this](TObject* S) { InputFrameAltInputButtonChange(S); };
    in.AltInputButton->OnValueChange = [this](TObject* S) { InputFrameAltInputButtonValueChange(S); };
    in.PhaseTallyButton->OnChange = [this](TObject* S) { InputFramePhaseTallyButtonChange(S); };
}

void TTalkbackInputChannelForm::FormCreate(TObject* Sender) {
    // The base goes first, so that the width, label and row ids set below are the ones that stand.
    TOutputChannelForm::FormCreate(Sender);
    SetWidth(TalkbackStripWidth);
    EQGraphIndicator = EQFrame->EQGraphIndicator;
    MainFaderFrame = FaderMuteFrame;
    ChannelLabel = TalkbackMeterFrame->ChannelLabel;
    for (size_t i = 0; i < std::size(InitialRows); ++i) AssignedRowIDs[i] = InitialRows[i];
}

// The layout is read from the small trim's visibility, which the route handler sets only for a
// gain socket. Hiding or showing that control elsewhere would change what the rows, keys and LCDs
// do.
bool TTalkbackInputChannelForm::TrimLayout() const { return !InputFrame->SmallInputTrim->Visible(); }

// The route is held as the bit pattern of the controller's value, not as a number to round or
// scale. The upper 16 bits are the socket: 0x00050002 means socket 5. Without a controller the
// route is 0, which counts as not routed.
uint32_t TTalkbackInputChannelForm::Route() const {
    const tController* k = InputFrame->InputRouteLabel->TagController;
    return k ? static_cast<uint32_t>(SingleBits(k->OutputValue)) : 0;
}

// Read from the channel's controller and not from the button; 0 is the main input, 1 the
// alternative, and no channel or no controller counts as main.
uint8_t TTalkbackInputChannelForm::InputBand() const {
    const tController* k = Channel ? Channel->FindController(mtInput, 0, TbParMainAlt) : nullptr;
    return k && k->OutputValue != 0 ? 1 : 0;
}

// False for a bank strip while an unfolded multi-channel covers its place, so a route change on
// the covered strip leaves the surface's row controls alone.
bool TTalkbackInputChannelForm::AtSurfacePosition() { return nStrip >= 1 && StripFormOn(nWS, nStrip) == this; }

// Compares channels, not forms: this strip counts as selected when the form now on the selected
// strip has the same channel on top. A selected strip outside 1 to 12 means nothing is selected.
bool TTalkbackInputChannelForm::SelectedOnSurface() const {
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!Channel || !bank || bank->AssignedStrip < 1 || bank->AssignedStrip > 12) return false;
    const TChannelForm* selected = StripFormOn(nWS, bank->AssignedStrip);
    return selected && selected->GetOnTopChannel() == Channel;
}

// The key that goes with a rotary depends on the layout. Trim pairs with gain track while the gain
// is shown; in the trim layout both the gain and the trim header give the phase key. Without a
// channel, or for another module, the base decides.
tIndicator32* TTalkbackInputChannelForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel || HeaderModule(aRotaryMessageHeader) != mtInput)
        return TOutputChannelForm::GetAssociatedButton(aRotaryMessageHeader);
    uint8_t parameter = HeaderParameter(aRotaryMessageHeader);
    if (parameter == TbParAnalogGain && TrimLayout()) parameter = TbParTrim;
    if (parameter == TbParTrim && !TrimLayout()) return InputFrame->GainTrackButton;
    return InputFrame->PhaseButton;
}

void TTalkbackInputChannelForm::SetChannel(tChannel* aChannel) {
    TOutputChannelForm::SetChannel(aChannel);
    // The base binds the strip first; then the input controls are reconnected to the band the
    // button shows. With a null channel there is nothing to reconnect.
    if (aChannel) InputFrameAltInputButtonValueChange(InputFrame->AltInputButton);
}

// ---- The input frame ----

void TTalkbackInputChannelForm::InputFrameInputRouteLabelValueChange(TObject* /*Sender*/) {
    TInputFrame& in = *InputFrame;
    const tController* k = in.InputRouteLabel->TagController;
    in.InputRouteLabel->SetCaption(k ? GetStringValue(*k, false, k->OutputValue).str() : std::string());
    const uint32_t route = Route();
    const auto socket = static_cast<uint16_t>(route >> 16);
    SetSocketButtons(route, in.Phantom48Button, in.InputPadChButton, nullptr, nullptr);
    // The signed test takes a route with its top bit set as not routed, the same as 0.
    const bool routed = static_cast<int32_t>(route) > 0;
    in.AltInputButton->SetEnabled(routed);
    const bool atPosition = AtSurfacePosition();
    tChannelSection* section = TalkbackSectionOf(nWS);
    // Row 0 lets go of its key and rotary before the layout changes, and AssignRow at the end
    // binds them again. Without this they would stay tied to controls that may be about to be
    // hidden.
    if (atPosition && section) {
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(0, nStrip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(0, nStrip), nullptr);
    }
    const uint8_t band = InputBand();
    // Socket 0 is tested first, so no type is looked up for an input without a socket.
    const bool analog = socket != 0 && IsGainSocketType(SocketType(socket));
    const bool selected = SelectedOnSurface();
    if (analog) {
        ReconnectControl(*in.InputGainReadout, SectionHeader(TbParAnalogGain, mtInput, band));
        // Only the returned flag matters here: an adjustable socket shows the pad key, another
        // shows the "analog" label, so one of the two is always hidden.
        float least = 0;
        const bool adjustable = SocketGainRange(socket, least);
        in.InputPadChButton->SetVisible(adjustable);
        in.InputGainLabel->SetVisible(!adjustable);
        in.InputGainLabel->SetCaption("analog");
        if (selected && section) tSurfaceAssigner::AssignRotary(section->GetInputGainRotary(), in.InputGain);
    } else {
        ReconnectControl(*in.InputGainReadout, SectionHeader(TbParTrim, mtInput, band));
        in.InputGainLabel->SetVisible(true);
        in.InputGainLabel->SetCaption("trim");
        // The selected strip's gain rotary is released, since the gain knob is hidden in the trim
        // layout.
        if (selected && section) tSurfaceAssigner::AssignRotary(section->GetInputGainRotary(), nullptr);
    }
    // This is the switch of layout that TrimLayout reads; the large trim is always the opposite of
    // the small one. It has to come before AssignRow below, which would otherwise bind row 0 by
    // the old layout.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.GainTrackButton, in.GainTrackLabel, in.InputGain,
                                                                in.SmallInputTrim, in.TrimLabel, in.TrimReadout,
                                                                in.TrimdBLabel})
        c->SetVisible(analog);
    in.BigInputTrim->SetVisible(!analog);
    in.AltInputButton->SetEnabled(routed);
    if (atPosition) {
        // Row 0 goes back to the gain with the header of the current band, whatever it held
        // before. In the trim layout AssignRowControllers turns that gain into the trim, so the id
        // can stay the same for both.
        AssignedRowIDs[0] = static_cast<int32_t>(in.InputGain->MessageHeader & 0xFFFF);
        AssignRow(0);
    }
}

void TTalkbackInputChannelForm::InputFrameAltInputButtonValueChange(TObject* /*Sender*/) {
    TInputFrame& in = *InputFrame;
    ControllerChange(in.AltInputButton);
    const auto band = static_cast<uint8_t>(in.AltInputButton->Value());
    // Overwrites the value left by the previous band before the label is reconnected, so that it
    // cannot pass for the new band's route.
    in.InputRouteLabel->SetValue(0xFFFF);
    const struct {
        tIndicator32* Control;
        uint8_t Parameter;
    } controls[] = {{in.InputRouteLabel, TbParRoute}, {in.InputGain, TbParAnalogGain},   {in.Phantom48Button, TbParPhantom},
                    {in.InputPadChButton, TbParInputPad}, {in.SmallInputTrim, TbParTrim}, {in.BigInputTrim, TbParTrim},
                    {in.TrimReadout, TbParTrim}};
    // The route label leads the table because Route() below reads the controller it is connected
    // to. Both trims are connected although one is hidden, so a later change of layout finds them
    // on the right band.
    for (const auto& c : controls) ReconnectControl(*c.Control, SectionHeader(c.Parameter, mtInput, band));
    const auto socket = static_cast<uint16_t>(Route() >> 16);
    const bool analog = socket != 0 && IsGainSocketType(SocketType(socket));
    // The gain readout is not in the table, since its parameter depends on the socket of the route
    // just connected: analog gain for a gain socket, trim for the rest.
    ReconnectControl(*in.InputGainReadout, SectionHeader(analog ? TbParAnalogGain : TbParTrim, mtInput, band));
    in.AltInputButton->SetEnabled(static_cast<int32_t>(Route()) > 0);
}

void TTalkbackInputChannelForm::InputFrameAltInputButtonChange(TObject* Sender) {
    tPXButton32& button = *InputFrame->AltInputButton;
    // Values past 1 wrap to 0. The button's value is used as the band of the message headers, and
    // only 0 and 1 are bands here.
    if (button.Value() > 1) button.SetValue(0);
    ControllerChange(&button);
    InputFrameAltInputButtonValueChange(Sender);
}

void TTalkbackInputChannelForm::InputFramePhaseTallyButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    // The tally's own display follows after the value has been sent.
    InputFrame->PhaseTallyButtonValueChange(InputFrame->PhaseTallyButton);
}

// ---- The surface ----

void TTalkbackInputChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    // Four rows, 0 to 3; a strip that uses touch-turn binds no row controls.
    if (UsesTouchTurn || Row < 0 || Row > 3) return;
    const auto id = static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)]) & 0xFFFF;
    if (HeaderModule(id) != mtInput) {
        TOutputChannelForm::AssignRowControllers(Surface, Row);
        return;
    }
    tChannelSection* section = TalkbackSectionOf(Surface);
    if (!section || nStrip < 1 || nStrip > 12) return;
    tSurfaceSwitch* key = section->GetChannelSwitch(Row, nStrip);
    tSurfaceRotary* rotary = section->GetChannelRotary(Row, nStrip);
    TInputFrame& in = *InputFrame;
    uint8_t parameter = HeaderParameter(id);
    // Row 0 starts as 390, the analog gain. With no gain socket it is taken as the trim, so its
    // rotary drives the large trim and its key the phase; with one, the rotary drives the gain.
    if (parameter == TbParAnalogGain && TrimLayout()) parameter = TbParTrim;
    tIndicator32* button = nullptr;
    tIndicator32* knob = nullptr;
    if (parameter == TbParTrim) {
        button = TrimLayout() ? static_cast<tIndicator32*>(in.PhaseButton) : in.GainTrackButton;
        knob = TrimLayout() ? in.BigInputTrim : in.SmallInputTrim;
    } else if (parameter == TbParAnalogGain) {
        button = in.PhaseButton;
        knob = in.InputGain;
    }
    // An input parameter that is neither gain nor trim leaves both pointers null, so the key is
    // released and the rotary is given nothing, and no binding from an earlier row stays behind.
    if (button && key) tSurfaceAssigner::AssignSwitch(*key, button);
    else tSurfaceAssigner::UnassignSwitch(key);
    tSurfaceAssigner::AssignRotary(rotary, knob);
}

void TTalkbackInputChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    const uint8_t module = HeaderModule(RowID);
    // Socket rows are handled here too, although AssignRowControllers hands them to the base.
    if (module != mtInput && module != mtInputSocket) {
        TOutputChannelForm::DisplayRowLCD(RowID, Surface, Row);
        return;
    }
    tSurfaceLCD* lcd = RowLCD(Surface, Row);
    if (!lcd) return;
    uint8_t parameter = HeaderParameter(RowID);
    // The same substitution as in AssignRowControllers; the two must agree, or the LCD would name
    // a control the rotary does not drive.
    if (parameter == TbParAnalogGain && TrimLayout()) parameter = TbParTrim;
    const TInputFrame& in = *InputFrame;
    // The large trim gives the colour in both layouts. A parameter other than trim or gain writes
    // nothing, and the LCD keeps what it showed.
    if (parameter == TbParTrim)
        WriteRowLCD(*lcd, RowID, Row, "INPUT", "TRIM", TrimLayout() ? "PHASE" : "GAINTRACK", LCDColourOf(in.BigInputTrim));
    else if (parameter == TbParAnalogGain)
        WriteRowLCD(*lcd, RowID, Row, "INPUT", "GAIN", "PHASE", LCDColourOf(in.InputGain));
}

void TTalkbackInputChannelForm::AssignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    // The base binds the output strip's sections first, and the input bindings and releases below
    // then replace what this strip handles differently.
    TOutputChannelForm::AssignModuleControllers(Surface);
    tChannelSection* section = TalkbackSectionOf(Surface);
    if (!section) return;
    TInputFrame& in = *InputFrame;
    // With the console option set the key is actively released, so it cannot go on driving a strip
    // bound earlier.
    if ((ConsoleMapGlobals().ConsoleRec.DisableOptions & AltInputDisabled) != 0)
        tSurfaceAssigner::UnassignSwitch(section->GetAltInputSwitch());
    else
        tSurfaceAssigner::AssignSwitch(section->GetAltInputSwitch(), in.AltInputButton);
    // Bound only while the gain is shown. The trim rotary always gets a control, the large or the
    // small trim, whichever the layout shows.
    if (in.InputGain->Visible()) tSurfaceAssigner::AssignRotary(section->GetInputGainRotary(), in.InputGain);
    tSurfaceAssigner::AssignRotary(section->GetInputTrimRotary(),
                                   in.BigInputTrim->Visible() ? static_cast<tIndicator32*>(in.BigInputTrim)
                                                              : in.SmallInputTrim);
    tSurfaceAssigner::AssignSwitch(section->GetPolaritySwitch(), in.PhaseTallyButton);
    tSurfaceAssigner::AssignSwitch(section->GetGainTrackSwitch(), in.GainTrackButton);
    // These keys are released so that they do not keep acting on what they were bound to before.
    for (tSurfaceSwitch* s : {section->GetHardMuteSwitch(), section->GetFullSafeSwitch(),
                              section->GetDynamicsDisplaySwitch()})
        tSurfaceAssigner::UnassignSwitch(s);
    if (tSurfaceLCD* lcd = section->GetDynamicsLCD()) {
        tSurfaceAssigner::AssignLCD(lcd, 2, TalkbackMeterFrame->ChannelLabel);
        DisplaySelectedLCD(lcd);
    }
}

void TTalkbackInputChannelForm::ChangeTopRow(int32_t Row, int32_t Direction) {
    if (Row < 0 || Row > 3) return;
    // A direction below 0 picks the gain, 0 or above the trim. In the trim layout both end at the
    // trim, as AssignRowControllers replaces the gain there. The new id is stored before
    // AssignRow, and the bank record is updated last.
    const tIndicator32* source = Direction < 0 ? static_cast<tIndicator32*>(InputFrame->InputGain)
                                               : static_cast<tIndicator32*>(InputFrame->SmallInputTrim);
    AssignedRowIDs[static_cast<size_t>(Row)] = static_cast<int32_t>(source->MessageHeader & 0xFFFF);
    AssignRow(Row);
    UpdateBankRec();
}

void TTalkbackInputChannelForm::SetMeterStandard(int32_t aStandard) {
    // The strip has two sets of meters: the base switches its own, and the talkback meter frame
    // has to be told separately.
    TOutputChannelForm::SetMeterStandard(aStandard);
    TalkbackMeterFrame->SetMeterStandard(aStandard);
}

} // namespace zx
