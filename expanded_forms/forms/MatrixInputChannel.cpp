// The matrix input strip.
#include "expanded_forms/forms/MatrixInputChannel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/MatrixInSetup.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/Utils.h"
#include "io/MatrixInputs.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/TouchTurner.h"

namespace zx {

namespace {

// The strip is 58 wide and its name frame takes the top 40, so the send rows start at 40. At most
// 8 rows are shown, and further ones are reached by scrolling.
constexpr int32_t StripWidth = 58, RowsTop = 40, MaxRowsVisible = 8;
// Parameter numbers within a matrix send. A rotary and its readout carry the same number and band
// in their headers, so both stand for one controller of the send.
constexpr uint8_t ParamDelaySwitch = 7, ParamDelay = 8, ParamLevel = 36, ParamOn = 37;
constexpr TColor LabelGrey = 0x808080;
constexpr TColor OpenColour = 0xB9FF1E, DelayedColour = 0xEFCD0A, ClosedColour = 0x808080, DelayMeterColour = 0xFF8000;
// The bottom of the level rotary's curve. A send standing at exactly this level counts as closed,
// because CheckOpen asks for a level above it.
constexpr float ClosedLevel = -150.0f;
// The millisecond option of the theatre consoles' delay readouts.
constexpr uint8_t MillisecondsOption = 0x20;

bool IsTheatre() { return ConsoleMapGlobals().TheatreFlag; }

// Without a console or without a matrix output group the count is 0, and the strip is then built
// with no send rows.
int32_t MatrixOutputChannels() {
    tConsole* c = Console();
    const tGroup* g = c ? c->FindGroup(ctMatrixOutputs) : nullptr;
    return g ? g->Count() : 0;
}

// The touch code takes a touch in a frame of this kind for a send of the strip.
constexpr int32_t MatrixSendsKind = 6;
// ... and in a frame of this kind for the channel's setup.
constexpr int32_t MatrixInputKind = 1;

// Makes one control owned by and placed in the frame. The header ties it to a controller and
// HelpContext carries the send number, which the change handlers read back to find the row.
// Buttons take touches on their own bounds; other controls start with an empty touch area, and
// CreateSends then gives the rotaries the whole row.
template <class T>
T* RowControl(TTouchFrame& Frame, const std::string& Name, const std::string& Caption, int32_t L, int32_t T_,
              int32_t W, int32_t H, uint32_t Header = 0, int32_t Send = 0) {
    T* c = Make<T>(&Frame);
    c->SetName(Name);
    c->SetParent(&Frame);
    c->SetBounds(L, T_, W, H);
    c->SetCaption(Caption);
    c->MessageHeader = Header;
    c->HelpContext = Send;
    c->TouchRect = c->ControlType == ctlButton ? c->BoundsRect() : TRect{};
    return c;
}

// The second glyph needs both an assigned send and the encoder on the screen's rotary, so
// ownership has to be settled before this is called. The rotary is null for the delay of a strip
// built without delays.
void SetGlyph(tRotary32* r, bool Assigned) {
    if (!r) return;
    const uint16_t g = Assigned && MatrixTouchTurnOwned() ? 1 : 0;
    if (r->GlyphIndex() != g) r->SetGlyphIndex(g);
}

} // namespace

// True while sends are assigned and the encoder is either free or already serving a control of the
// matrix screen. A free encoder counts as active here but not as owned in MatrixTouchTurnOwned;
// MatrixTouchScreen relies on that difference to take the encoder back.
bool MatrixSendsTouchTurnActive() {
    TComponent* screen = MatrixInputsScreenCalls().Screen();
    if (!screen || !AnyNodeAssigned()) return false;
    // The form the encoder serves is the one owning its control; none when it is free.
    const TControl* c = TouchTurner().ValueControl();
    return !c || c->Owner() == screen;
}

// The test on the rotary matters: with no rotary and a free encoder both pointers are null, and
// comparing them alone would report ownership.
bool MatrixTouchTurnOwned() {
    TControl* r = MatrixInputsScreenCalls().TouchTurnRotary();
    return r && TouchTurner().ValueControl() == r;
}

// Binds the encoder to the screen when On is set and the screen exists; with On false nothing is
// bound or released and only the highlights are redrawn.
void AssignMatrixTouchTurn(bool On) {
    tMatrixInputsScreenCalls& s = MatrixInputsScreenCalls();
    if (On && s.Screen()) {
        // The unit's encoder turns the screen's rotary, which steps every assigned send, and its
        // key presses the screen's switch, which switches them.
        tSurfaceAssigner::AssignRotary(TouchTurner().TurnRotary(), s.TouchTurnRotary());
        tSurfaceAssigner::AssignSwitch(TouchTurner().TurnSwitch(), s.TouchTurnSwitch());
        TouchTurner().Assign(s.TouchTurnRotary(), s.TouchTurnSwitch(), nullptr, MatrixTouchTurnColour);
        // The display texts name the page shown at this moment, DELAY TIMES or SEND LEVELS.
        const bool delays = s.DelaysPage();
        TouchTurner().SetLCD("MATRIX", delays ? "DELAY" : "SEND", "ON/OFF", delays ? "TIMES" : "LEVELS",
                             MatrixTouchTurnColour);
    }
    // Comes last because the highlights depend on which control the encoder serves, and the lines
    // above may just have changed that.
    if (s.Screen()) s.RefreshSendHighlights();
}

// Builds only the parts that do not depend on the console: the two touch frames, the background
// and the name block. The send rows wait for CreateSends, since their number is that of the matrix
// outputs.
TMatrixInputChannelForm::TMatrixInputChannelForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("MatrixInputChannelForm");
    MakeTitlelessStrip();
    MatrixInSendsFrame = Make<TTouchFrame>(this);
    MatrixInSendsFrame->SetName("MatrixInSendsFrame");
    MatrixInSendsFrame->SetParent(this);
    // A first height of 480 for eight unscaled rows; CreateSends enlarges it when there are more
    // outputs than fit.
    MatrixInSendsFrame->SetBounds(0, RowsTop, StripWidth, 60 * MaxRowsVisible);
    MatrixInSendsFrame->HelpContext = MatrixSendsKind;
    BackgroundBevel = RowControl<tPXBevel32>(*MatrixInSendsFrame, "BackgroundBevel", "", 0, 0, StripWidth, 60 * MaxRowsVisible);
    BackgroundBevel->SetColor(0x303030);
    BackgroundBevel->SetBorderSize(0);
    // The name on top: a touch there opens the input's setup panel.
    MatrixInputFrame = Make<TTouchFrame>(this);
    MatrixInputFrame->SetName("MatrixInputFrame");
    MatrixInputFrame->SetParent(this);
    MatrixInputFrame->SetBounds(0, 0, StripWidth, RowsTop);
    MatrixInputFrame->HelpContext = MatrixInputKind;
    TTouchFrame& top = *MatrixInputFrame;
    MatrixChannelLabel = RowControl<tPXLabel32>(top, "ChannelLabel", "", 1, 2, StripWidth - 2, 12,
                                                SectionHeader(255, mtInput));   // the input's name
    MatrixChannelLabel->Font().SetColor(clWhite);
    MatrixChannelLabel->SetAlignment(taCenter);
    BussLabel = RowControl<tPXLabel32>(top, "BussLabel", "matrix in", 1, 14, 40, 11);
    BussLabel->Font().SetColor(clSilver);
    InputNumberLabel = RowControl<tPXLabel32>(top, "InputNumberLabel", "99", 42, 14, 15, 11);
    InputNumberLabel->Font().SetColor(clWhite);
    // Screen touches go through MatrixTouchScreen, which passes them to the base form before
    // looking at the encoder.
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { MatrixTouchScreen(M); });
}

void TMatrixInputChannelForm::FormCreate(TObject* Sender) {
    // Set before the base class runs, because CreateSends reads it to decide whether the rows get
    // delay controls.
    Theatre = IsTheatre();
    TChannelForm::FormCreate(Sender);
    ChannelLabel = MatrixChannelLabel;
    UsesTouchTurn = false;
    // The form shows at least one row and at most eight. With rows 60 high, 12 outputs give a
    // height of 40 + 480 = 520, and no outputs still give 100.
    const int32_t rows = std::min(std::max(SendCount, 1), MaxSendVisible);
    SetBounds(Left(), Top(), StripWidth, RowsTop + SendHeight * rows);
}

// The low byte of the channel's ID, used as the input's coordinate in the node assignments.
// Without a channel it is 0, which a real input could also give, so SetAssignedSend tests the
// channel before it changes anything.
uint8_t TMatrixInputChannelForm::InputIndex() const {
    return Channel ? static_cast<uint8_t>(Channel->DataRec.ID & 0xFF) : 0;
}

void TMatrixInputChannelForm::CreateSends() {
    // The row pitch is scaled and rounded up, so a factor of 1.25 gives 75. The offsets inside a
    // row are written unscaled.
    SendHeight = static_cast<int32_t>(std::ceil(60.0 * WideScreenFactor));
    MaxSendVisible = MaxRowsVisible;
    SendCount = MatrixOutputChannels();
    // Both lists get their final size before the loop, which holds references into them while it
    // fills each row.
    Rows.assign(static_cast<size_t>(SendCount), {});
    Sends.assign(static_cast<size_t>(SendCount), {});
    SendsFrame = MatrixInSendsFrame;
    // The frame and background grow to hold all rows: 12 rows of 60 make 720, of which the form
    // shows 480. ScrollSends then moves the controls inside the frame.
    if (SendCount > MaxRowsVisible) {
        BackgroundBevel->SetHeight(SendHeight * SendCount);
        MatrixInSendsFrame->SetHeight(SendHeight * SendCount);
    }
    tConsole* console = Console();
    const tGroup* outputs = console ? console->FindGroup(ctMatrixOutputs) : nullptr;
    for (int32_t n = 0; n < SendCount; ++n) {
        tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
        const std::string k = std::to_string(n);
        const int32_t y = SendHeight * n;
        TTouchFrame& f = *MatrixInSendsFrame;
        const auto band = static_cast<uint8_t>(n);
        // The caption "matrix" remains only where the group has no output for this row; otherwise
        // the output's title replaces it.
        r.SendLabel = RowControl<tPXLabel32>(f, "MatrixSendLabel" + k, "matrix", 2, y + 2, 54, 11);
        if (outputs && n < outputs->Count()) {
            const tChannel& out = *outputs->Items(n);
            r.SendLabel->SetCaption(out.DataRec.Title.str());
            // The output's own name, console-wide: its type in the top byte, its number as the band.
            r.SendLabel->MessageHeader = static_cast<uint32_t>(ctMatrixOutputs) << 24 |
                                         SectionHeader(255, mtBussTrim, static_cast<uint8_t>(out.DataRec.ID & 0xFF));
        }
        r.SendLabel->Font().SetColor(LabelGrey);   // shown closed until the first check
        // The send number goes in twice, as the header's band and as HelpContext. The level and on
        // handlers find their row by HelpContext, the delay handlers by the band, so the two must
        // agree.
        r.SendGain = RowControl<tRotary32>(f, "MatrixSendGain" + k, "", 2, y + 14, 35, 35,
                                           SectionHeader(ParamLevel, mtMatrixSend, band), n);
        r.SendGain->SetNumGlyphs(2);   // the second marks a send on the touch-turn encoder
        r.SendGain->SetCurveType(cv_Log10);
        r.SendGain->SetCurveMin(-150);
        r.SendGain->SetCurveMax(10);
        r.SendGain->SetGradColour(ClosedColour);
        r.SendGain->SetSelectionColour(OpenColour);
        // The whole row works the rotary, in frame coordinates: send 2 with rows of 60 covers 120
        // to 180 over the full width.
        r.SendGain->TouchRect = TRect{0, SendHeight * n, StripWidth, SendHeight * (n + 1)};
        r.OnButton = RowControl<tPXButton32>(f, "MatrixOnButton" + k, "on", 38, y + 16, 18, 14,
                                             SectionHeader(ParamOn, mtMatrixSend, band), n);
        r.OnButton->SetLatching(true);
        r.OnButton->OnValueChange = [this](TObject* S) { MatrixInSendsFrameMatrixOnButtonValueChange(S); };
        r.SendReadout = RowControl<tPXLabel32>(f, "MatrixSendReadout" + k, "", 2, y + 49, 36, 10,
                                               SectionHeader(ParamLevel, mtMatrixSend, band), n);
        r.SendReadout->SetAlignment(taRightJustify);
        r.SendReadout->Font().SetColor(clSilver);
        r.SendReadout->OnValueChange = [this](TObject* S) { MatrixInSendsFrameMatrixSendReadoutValueChange(S); };
        r.ReadoutdB = RowControl<tPXLabel32>(f, "ReadoutdB" + k, "dB", 40, y + 49, 14, 10);
        r.ReadoutdB->Font().SetColor(clSilver);
        // In the order of the send record: level, on, readout, dB, name, then the delay's.
        auto& parts = Sends[static_cast<size_t>(n)].SendComponents;
        // The positions are fixed: 0 to 4 are the level parts and 5 to 10 the delay parts, which
        // are filled only in Theatre sessions.
        parts[0] = r.SendGain;
        parts[1] = r.OnButton;
        parts[2] = r.SendReadout;
        parts[3] = r.ReadoutdB;
        parts[4] = r.SendLabel;
        // Rows without delays end here and their delay pointers stay unset, which is why SetGlyph,
        // CheckDelayed and SwitchPage test SendDelay before using it.
        if (!Theatre) continue;
        // The delay controls lie over the level controls of the same row and start hidden;
        // SwitchPage shows one set or the other.
        r.SendDelay = RowControl<tRotary32>(f, "SendDelay" + k, "", 2, y + 17, 35, 35,
                                            SectionHeader(ParamDelay, mtMatrixSend, band), n);
        r.SendDelay->SetNumGlyphs(2);
        r.SendDelay->SetCurveType(cv_Sqr);
        r.SendDelay->SetCurveMin(0);
        // The value is in seconds, as the readout multiplies it by 1000 for mS; the meter below
        // uses the same curve and range, so both show the same proportion.
        r.SendDelay->SetCurveMax(1.3f);
        r.SendDelay->SetGradColour(ClosedColour);
        r.SendDelay->SetSelectionColour(DelayedColour);
        r.SendDelay->TouchRect = r.SendGain->TouchRect;
        r.SendDelay->SetVisible(false);
        r.DelayLabel = RowControl<tPXLabel32>(f, "SendDelayLabel" + k, "delay", 36, y + 37, 22, 10);
        r.DelayLabel->SetVisible(false);
        r.DelaySwitch = RowControl<tPXButton32>(f, "SendDelayButton" + k, "on", 38, y + 2, 18, 14,
                                                SectionHeader(ParamDelaySwitch, mtMatrixSend, band), n);
        r.DelaySwitch->SetLatching(true);
        r.DelaySwitch->SetVisible(false);
        r.DelaySwitch->OnValueChange = [this](TObject* S) { MatrixInSendsFrameSendDelayButtonValueChange(S); };
        r.DelaySwitch->OnTouch = [this](TObject* S) { MatrixInSendsFrameSendDelayButtonValueChange(S); };
        r.DelayReadout = RowControl<tPXLabel32>(f, "SendDelayReadout" + k, "OFF", 36, y + 25, 20, 10,
                                                SectionHeader(ParamDelay, mtMatrixSend, band), n);
        r.DelayReadout->Font().SetColor(clSilver);
        r.DelayReadout->SetVisible(false);
        r.DelayReadout->OnValueChange = [this](TObject* S) { MatrixInSendsFrameMatrixDelayReadoutValueChange(S); };
        r.DelayReadoutLabel = RowControl<tPXLabel32>(f, "SendDelayReadoutLabel" + k, "mS", 38, y + 13, 18, 10);
        r.DelayReadoutLabel->SetVisible(false);
        // SwitchPage leaves the meter alone: its visibility follows the delay switch, so a running
        // delay is also seen on the levels page.
        r.DelayMeter = RowControl<tHMeter32>(f, "SendDelayMeter" + k, "", 26, y + 52, 30, 5);
        r.DelayMeter->SetCurveType(cv_Sqr);
        r.DelayMeter->SetCurveMin(0);
        r.DelayMeter->SetCurveMax(1.3f);
        r.DelayMeter->SetColor(DelayMeterColour);
        r.DelayMeter->SetVisible(false);
        parts[5] = r.SendDelay;
        parts[6] = r.DelaySwitch;
        parts[7] = r.DelayReadout;
        parts[8] = r.DelayReadoutLabel;
        parts[9] = r.DelayLabel;
        parts[10] = r.DelayMeter;
    }
}

// A setup panel already open on this workstation screen and belonging to the same owner is turned
// to this channel; otherwise a panel is displayed. The modulo keeps the screen number inside the
// array.
void TMatrixInputChannelForm::AssignModules() {
    const TTouchForm* panel = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].SetupForm;
    if (panel && panel->Owner() == Owner()) AssignSetupForm();
    else DisplaySetupForm();
}

void TMatrixInputChannelForm::AssignSetupForm() {
    TChannelForm::AssignSetupForm();
    // The cast gives null when no panel is open or when it is of another kind, and then the base
    // class's work is all that happens.
    auto* panel = dynamic_cast<TMatrixInSetupForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].SetupForm);
    if (!panel || panel->MainRoutingButton->Value() == 0) return;
    // With the routing button on, its handler runs again now that the panel has been reassigned.
    // The button is set on afterwards, so it ends on whatever the handler did to it.
    panel->RoutingButtonChange(panel->MainRoutingButton);
    panel->MainRoutingButton->SetValue(1);
}

// The base class takes the new channel first, as the checks below read controllers through it.
// With no channel the number and the send colours are left as they were. Channel 7 is shown as 07.
void TMatrixInputChannelForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    ReadoutsActive = false;
    if (!Channel) return;
    InputNumberLabel->SetCaption(ZeroPaddedNumber(Channel->DataRec.nLogicalChannel, 2));
    SwitchAssignHighlight(false);
    SetSendHighlights();
}

void TMatrixInputChannelForm::SetSendHighlights() {
    for (int32_t n = 0; n < SendCount; ++n) {
        CheckOpen(n);
        if (Theatre) CheckDelayed(n);
    }
}

// A send is open when its level is above -150 dB and its switch is on: -20 dB with the switch on
// is open, -150 dB or a switched off send is closed. A missing controller also counts as closed.
void TMatrixInputChannelForm::CheckOpen(int32_t n) {
    if (n < 0 || n >= SendCount) return;
    tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
    const tController* level = GetMessageHeaderController(r.SendGain->MessageHeader);
    const tController* on = GetMessageHeaderController(r.OnButton->MessageHeader);
    const bool open = level && on && level->OutputValue > ClosedLevel && on->OutputValue >= 1;
    // Done before the early return, because an assignment can change while the send stays open or
    // closed. Node assignments reach only to send 63, so later rows never get the mark.
    SetGlyph(r.SendGain, n <= 63 && NodeAssigned(InputIndex(), n));
    // The readout's white font is the memory of the last open state, which spares a repaint when
    // nothing changed. Colouring the readout anywhere else would make this test skip a needed
    // update.
    if (open == (r.SendReadout->Font().Color() == clWhite)) return;
    r.SendGain->SetGradColour(open ? OpenColour : ClosedColour);
    r.SendGain->SetSelectionColour(OpenColour);
    r.SendReadout->Font().SetColor(open ? clWhite : clSilver);
    r.SendLabel->Font().SetColor(open ? clWhite : LabelGrey);
    r.SendGain->Invalidate();
}

// A delay is active with a time above 0 and its switch on, so 0.25 s with the switch off is shown
// grey. The time comes from the controller, the switch state from the button itself.
void TMatrixInputChannelForm::CheckDelayed(int32_t n) {
    if (n < 0 || n >= SendCount) return;
    tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
    if (!r.SendDelay) return;
    const tController* delay = GetMessageHeaderController(r.SendDelay->MessageHeader);
    const bool active = delay && delay->OutputValue > 0 && r.DelaySwitch->Value() > 0;
    SetGlyph(r.SendDelay, n <= 63 && NodeAssigned(InputIndex(), n));
    // As in CheckOpen, the white readout font records the state drawn last.
    if (active == (r.DelayReadout->Font().Color() == clWhite)) return;
    r.SendDelay->SetGradColour(active ? DelayedColour : ClosedColour);
    r.SendDelay->SetSelectionColour(DelayedColour);
    r.DelayReadout->Font().SetColor(active ? clWhite : clSilver);
    r.SendDelay->Invalidate();
}

// Toggles this send on the touch-turn encoder. Sends above 63 and strips without a channel are
// ignored.
void TMatrixInputChannelForm::SetAssignedSend(int32_t n) {
    if (!Channel || n < 0 || n > 63 || n >= SendCount) return;
    tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
    const uint8_t in = InputIndex();
    if (NodeAssigned(in, n)) {
        SetNodeAssigned(in, n, false);
        SetGlyph(r.SendGain, false);
        SetGlyph(r.SendDelay, false);
        // Tested after the node has been cleared: if that was the last one, the matrix no longer
        // counts as active and the encoder is released.
        if (!MatrixSendsTouchTurnActive()) TouchTurner().Release(nullptr);
    } else {
        // In single mode the other assignments go first, so that the send set below is the only
        // one left.
        if (MatrixInputsScreenCalls().AssignSingle()) SetAllNodeAssignments(false);
        // The encoder is taken before the glyphs are set, since SetGlyph shows the mark only while
        // the screen owns it. The refresh in this call comes too early for the new node, so both
        // glyphs of the row are set explicitly below.
        if (!MatrixSendsTouchTurnActive()) AssignMatrixTouchTurn(true);
        SetNodeAssigned(in, n, true);
        SetGlyph(r.SendGain, true);
        SetGlyph(r.SendDelay, true);
    }
    MatrixInputsScreenCalls().CheckAssignClear();
}

void TMatrixInputChannelForm::ScrollSends(int32_t Direction) {
    // Each row keeps its send number and its touch area moves with it, so a touch finds the
    // send shown: the scroll is kept here and SendScrollIndex, which the touch code adds to a
    // row's number, stays 0.
    if (SendCount <= MaxSendVisible) return;
    // Direction counts rows. With 12 sends and 8 visible the place runs from 0 to 4, so a step of
    // 2 from 3 stops at 4.
    const int32_t to = std::clamp(FSendsScrolled + Direction, 0, SendCount - MaxSendVisible);
    if (to == FSendsScrolled) return;
    // Scrolling on makes this negative and moves the rows up: from 3 to 4 with rows of 60 gives
    // -60.
    const int32_t dy = (FSendsScrolled - to) * SendHeight;
    // Moves every control in the frame, the background included, which is why CreateSends made
    // that as tall as all rows together.
    for (int32_t i = 0; i < MatrixInSendsFrame->ControlCount(); ++i)
        if (TControl* c = MatrixInSendsFrame->Controls(i)) c->SetTop(c->Top() + dy);
    FSendsScrolled = to;
}

// Shows the delay page when d is true, the level page otherwise.
void TMatrixInputChannelForm::SwitchPage(bool d) {
    for (tMatrixSendRow& r : Rows) {
        for (TControl* c : std::initializer_list<TControl*>{r.SendGain, r.OnButton, r.ReadoutdB, r.SendReadout})
            c->SetVisible(!d);
        if (!r.SendDelay) continue;
        // On the level page the word "delay" stays, disabled, beside sends whose delay is switched
        // on. The label's enabled state also records the page for
        // MatrixInSendsFrameSendDelayButtonValueChange, so it must be set on every change of page.
        r.DelayLabel->SetVisible(d || r.DelaySwitch->Value() != 0);
        r.DelayLabel->SetEnabled(d);
        for (TControl* c :
             std::initializer_list<TControl*>{r.SendDelay, r.DelaySwitch, r.DelayReadout, r.DelayReadoutLabel})
            c->SetVisible(d);
    }
}

// The text is made from the controller's value, and without a controller the old text stays. The
// open state is checked either way, as a level reaching or leaving -150 dB changes it.
void TMatrixInputChannelForm::MatrixInSendsFrameMatrixSendReadoutValueChange(TObject* Sender) {
    auto* readout = static_cast<tPXLabel32*>(Sender);
    if (const tController* k = GetMessageHeaderController(readout->MessageHeader))
        readout->SetCaption(GetStringValue(*k, false, k->OutputValue).str());
    CheckOpen(readout->HelpContext);
}

void TMatrixInputChannelForm::MatrixInSendsFrameMatrixDelayReadoutValueChange(TObject* Sender) {
    auto* readout = static_cast<tPXLabel32*>(Sender);
    const int32_t n = HeaderBand(readout->MessageHeader);
    if (n >= SendCount) return;
    tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
    const tController* k = GetMessageHeaderController(r.SendDelay->MessageHeader);
    // Without a controller the delay counts as 0, which empties the meter.
    const float t = k ? k->OutputValue : 0.0f;
    // With the option set, whole milliseconds are shown, so 0.25 s reads 250; otherwise SetReadout
    // fills the readout and its unit label.
    if (IsTheatre() && (ConsoleMapGlobals().ConsoleRec.LCDoptions & MillisecondsOption)) {
        readout->SetCaption(std::to_string(static_cast<int64_t>(std::nearbyint(t * 1000.0))));
        r.DelayReadoutLabel->SetCaption("mS");
    } else {
        SetReadout(*readout, r.DelayReadoutLabel);
    }
    // The meter is kept up to date even while hidden, so it is right as soon as the switch shows
    // it.
    r.DelayMeter->SetCurveValue(t);
    CheckDelayed(n);
}

// Serves both a value change and a touch of the delay switch, and reads the state from the row's
// button.
void TMatrixInputChannelForm::MatrixInSendsFrameSendDelayButtonValueChange(TObject* Sender) {
    if (!Theatre) return;
    const int32_t n = HeaderBand(static_cast<tPXButton32*>(Sender)->MessageHeader);
    if (n >= SendCount) return;
    tMatrixSendRow& r = Rows[static_cast<size_t>(n)];
    const bool on = r.DelaySwitch->Value() != 0;
    r.DelayMeter->SetVisible(on);
    // An enabled label means the delay page, where it stays visible whatever the switch says; on
    // the level page it appears only while the delay is on.
    r.DelayLabel->SetVisible(r.DelayLabel->Enabled() || on);
    CheckDelayed(n);
}

// The switch is half of the open condition, so its change needs the same check as a change of
// level.
void TMatrixInputChannelForm::MatrixInSendsFrameMatrixOnButtonValueChange(TObject* Sender) {
    CheckOpen(static_cast<tPXButton32*>(Sender)->HelpContext);
}

void TMatrixInputChannelForm::MatrixTouchScreen(TMessage& Message) {
    TChannelForm::umTouchScreen(Message);
    // Active but not owned means that sends are still assigned while the encoder is free or on
    // another control of this screen. The encoder is then bound to the matrix rotary again, after
    // the base class has handled the touch.
    if (MatrixSendsTouchTurnActive() && !MatrixTouchTurnOwned()) AssignMatrixTouchTurn(true);
}

} // namespace zx
