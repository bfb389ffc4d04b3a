/*
 * Runs the panels of the simple, studio and ten-tap delays on a shared family class. The family
 * owns the delay knob, its tempo key, typed entry of the delay time and the global tap section;
 * each panel adds its own columns, surface row and display texts. Typed text is parsed with the
 * unit shown beside it and goes to the delay's controller or to the shared global tempo. Readout
 * changes come back through one handler, which also refreshes the keypad's unit keys. The global
 * tap key's visibility decides whether it is offered as a surface switch and named on the
 * displays.
 */
#include "effects/forms/FXDelays.h"

#include <algorithm>

#include "channel_forms/forms/ValueTexts.h"
#include "effects/FXPrograms.h"
#include "effects/forms/Effects.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/SharedState.h"
#include "foundation/Group.h"
#include "platform/Exceptions.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
namespace fxdelay {

// ParHiPass alone doesn't tell the filter: with band 0 it is the high pass on the studio and
// ten-tap panels but the low pass on the simple one. The studio's low pass uses the same number
// with band 16, while the ten-tap's has its own, ParTenTapLoPass.
constexpr uint8_t ParMix = 1, ParDelay = 2, ParFeedback = 3, ParCrossFB = 4, ParHiPass = 6, ParTenTapLoPass = 9,
                  ParModRate = 12, ParModDepth = 13, ParModShape = 15, ParModMeter = 80, ParTempo = 84,
                  ParGlobalTempo = 85, ParGlobalTempoRatio = 86, ParEchoes = 90, ParRamp = 91, ParSpread = 92;
constexpr uint8_t StudioLoPassBand = 16;
// The options' command of the FX group's delay units.
constexpr uint16_t OptionsCommand = 600, FXDelayUnitsSub = 92;
// The keypad with the unit column.
constexpr uint8_t UnitsKeyPadMode = 3;
// The typed global tempo's range, seconds.
constexpr float GlobalTempoMin = 0.01f, GlobalTempoMax = 5.0f;
constexpr int32_t DelayStrips = 7;
constexpr TColor FXTextColour = 0x00A0A0C0;

// A header carries the parameter in its low byte, the module type in the next and the band in bits
// 16 to 23. With 0x10 in the band byte and 6 in the low byte, ParameterOf gives 6 and BandOf gives
// 16, the studio's low pass.
uint8_t ParameterOf(uint32_t Header) { return static_cast<uint8_t>(Header); }
uint8_t BandOf(uint32_t Header) { return static_cast<uint8_t>(Header >> 16); }

// Makes a label without background or border and with an empty touch rectangle, so it claims no
// touch area of its own in a rotary's column.
tPXLabel32* PlainText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                      int32_t Width, int32_t Height, int32_t Size, TColor Colour) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(Colour);
    l->Font().SetSize(Size);
    l->TouchRect = {};
    return l;
}

// The keypad layout selector holds the unit column for one editor's opening.
void EditWithUnits(tPXLabel32& Label) {
    // A reference, not a copy: the assignment below changes the setting every keypad opening
    // shares. That is why the earlier mode is put back as soon as Edit() returns.
    uint8_t& mode = KeyPadGlobals().KeyPadMode;
    const uint8_t was = mode;
    mode = UnitsKeyPadMode;
    Label.Edit();
    mode = was;
}

} // namespace fxdelay
} // namespace

// ==== The family ====

TFXDelayFamilyForm::TFXDelayFamilyForm(TComponent* AOwner, int32_t Columns, float DelayMax) : TFXChannelForm(AOwner) {
    // DelayMax is in seconds, 5 for the simple and studio panels and 1 for the ten-tap. It becomes
    // the top of the delay rotary's curve and later the upper limit for a typed delay.
    SetControlColumns(Columns);
    FXtypeLabel->SetCaption("delay");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);
    // Hidden until a channel arrives; each panel's SetChannel shows it according to the channel's
    // StereoMode.
    RightInputMeter->SetVisible(false);

    FXCaption("DelayLabel", "delay", ColumnLeft(0) + 6, 18, 40);
    FXDelay = FXRotary("FXDelay", 0, fxdelay::ParDelay, 0, 0.01f, DelayMax, cv_RevLog10);
    FXDelayReadout = fxdelay::PlainText(this, "FXDelayReadout", "", ColumnLeft(0) + 38, 33, 25, 13, 7, clWhite);
    // The readout shares the rotary's header, so both stand for the same parameter of the FX
    // module.
    FXDelayReadout->MessageHeader = FXDelay->MessageHeader;
    FXDelayReadout->SetNumeric(true);
    FXDelayReadout->SetAlignment(taCenter);
    FXDelayReadout->OnValueChange = [this](TObject* S) { FXDelayReadoutValueChange(S); };
    FXDelayReadoutLabel = fxdelay::PlainText(this, "FXDelayReadoutLabel", "mS", ColumnLeft(0) + 38, 50, 25, 12, 7, fxdelay::FXTextColour);
    FXDelayReadoutLabel->SetAlignment(taCenter);
    // Parameter 0 gives the key no message header: it only opens and closes the editor on this
    // panel and stands for no FX parameter.
    NumKeyboardButton = SmallKey("NumKeyboardButton", "#", ColumnLeft(0) + 68, 32, 14, 0);
    NumKeyboardButton->SetLatching(true);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    NumKeyboardButton->OnValueChange = [this](TObject* S) { NumKeyboardButtonValueChange(S); };
    FXDelayTempoButton = SmallKey("FXDelayTempoButton", "tempo", ColumnLeft(0) + 6, 68, 60, fxdelay::ParTempo);
    FXDelayTempoButton->SetHeight(18);
    // SmallKey wired the key to ControllerChange. That is taken off because the touch handler
    // writes to the controller itself, and both together would send two inputs for one tap.
    FXDelayTempoButton->OnChange = nullptr;
    FXDelayTempoButton->OnTouch = [this](TObject* S) { FXDelayTempoButtonTouch(S); };
}

// Makes a two-state key wired to ControllerChange. Parameter 0 leaves the header unset, and
// callers that want such a key to act replace OnChange afterwards. A key with more states, such as
// JoinGlobalTapButton, raises the curve's maximum itself.
tPXButton32* TFXDelayFamilyForm::SmallKey(const std::string& Name, const std::string& Caption, int32_t Left,
                                          int32_t Top, int32_t Width, uint8_t Parameter) {
    tPXButton32* b = MakeButton(this, Name, Caption, Left, Top, Width, 15, false);
    if (Parameter != 0) b->MessageHeader = uint32_t{mtFX} << 8 | Parameter;
    b->SetCurveMax(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetColor(0x00303030);
    b->SetActiveColour(0x0000A000);
    b->OnChange = [this](TObject* S) { ControllerChange(S); };
    return b;
}

// The caption is named after the rotary, "FXMix" giving "FXMixLabel", while ColumnReadout names
// its unit "FXMixReadoutLabel", so the two names stay apart. An empty Caption leaves the column
// without a heading.
tRotary32* TFXDelayFamilyForm::ColumnRotary(const std::string& Name, const std::string& Caption, int32_t Column,
                                            uint8_t Parameter, uint8_t Band, float Min, float Max, tCurveType Curve) {
    if (!Caption.empty()) FXCaption(Name + "Label", Caption, ColumnLeft(Column) + 6, 18, 76);
    return FXRotary(Name, Column, Parameter, Band, Min, Max, Curve);
}

// UnitLabel is an optional way out for the unit's label. The frequency readouts ask for it because
// their handlers pass it to SetReadout; fixed units such as "%" pass nullptr and keep their first
// caption.
tPXLabel32* TFXDelayFamilyForm::ColumnReadout(const std::string& Name, int32_t Column, uint8_t Parameter,
                                              uint8_t Band, const std::string& Unit, tPXLabel32** UnitLabel) {
    tPXLabel32* r = FXReadout(Name, Column, Parameter, Band);
    tPXLabel32* u = FXUnitLabel(Name + "Label", Column, Unit);
    if (UnitLabel) *UnitLabel = u;
    return r;
}

// Needs FXDelay to exist already, since the tempo label takes its header. Everything but the join
// key and its caption starts hidden; ShowGlobalTap and the number key's handler bring the rest up
// when wanted.
void TFXDelayFamilyForm::BuildGlobalTap(int32_t Column) {
    const int32_t x = ColumnLeft(Column) + 4;
    JoinGlobalTapLabel = fxdelay::PlainText(this, "JoinGlobalTapLabel", "join global tap:", x, 8, 80, 12, 7, fxdelay::FXTextColour);
    JoinGlobalTapButton = SmallKey("JoinGlobalTapButton", "off|delay x 0.25|delay x 0.5|delay x 1|delay x 2|delay x 3|delay x 4",
                                   x, 22, 76, fxdelay::ParGlobalTempoRatio);
    JoinGlobalTapButton->SetHeight(18);
    // Seven captions need the values 0 to 6: 0 is "off", 3 is "delay x 1" and 6 is "delay x 4". A
    // caption added above needs a higher maximum here, and "off" must stay first because
    // ShowGlobalTap takes 0 as not joined.
    JoinGlobalTapButton->SetCurveMax(6);
    JoinGlobalTapButton->ValueAltersText = true;
    JoinGlobalTapButton->OnChange = [this](TObject* S) { JoinGlobalTapButtonChange(S); };
    JoinGlobalTapButton->OnValueChange = [this](TObject* S) { JoinGlobalTapButtonValueChange(S); };

    GlobalTapLabel = fxdelay::PlainText(this, "GlobalTapLabel", "global tap", x, 46, 60, 12, 7, fxdelay::FXTextColour);
    GlobalTapLabel->SetVisible(false);
    GlobalTapButton = SmallKey("GlobalTapButton", "tap", x, 62, 54, fxdelay::ParGlobalTempo);
    GlobalTapButton->SetHeight(20);
    GlobalTapButton->SetVisible(false);
    GlobalNumKeyboardButton = SmallKey("GlobalNumKeyboardButton", "#", x + 62, 64, 14, 0);
    GlobalNumKeyboardButton->SetLatching(true);
    GlobalNumKeyboardButton->SetVisible(false);
    GlobalNumKeyboardButton->OnChange = [this](TObject* S) { GlobalNumKeyboardButtonChange(S); };
    GlobalNumKeyboardButton->OnValueChange = [this](TObject* S) { GlobalNumKeyboardButtonValueChange(S); };

    GlobalTempoLabel = fxdelay::PlainText(this, "GlobalTempoLabel", "99.9", x, 44, 36, 15, 9, clWhite);
    // With the delay's header and the same handler as the delay readout, a change of the delay
    // also refreshes the text of the global tempo.
    GlobalTempoLabel->MessageHeader = FXDelay->MessageHeader;
    GlobalTempoLabel->SetColor(clBlack);
    GlobalTempoLabel->SetNumeric(true);
    GlobalTempoLabel->SetVisible(false);
    GlobalTempoLabel->OnValueChange = [this](TObject* S) { FXDelayReadoutValueChange(S); };
    GlobalTempoUnitLabel = fxdelay::PlainText(this, "GlobalTempoUnitLabel", "mS", x + 40, 46, 30, 12, 7, fxdelay::FXTextColour);
    GlobalTempoUnitLabel->SetVisible(false);
}

void TFXDelayFamilyForm::SetChannel(tChannel* aChannel) {
    // The keypad offers a decimal point.
    FXDelayReadout->Decimal = true;
    GlobalTempoLabel->Decimal = true;
    TFXChannelForm::SetChannel(aChannel);
    if (aChannel) {
        // The tempo key starts released on a new channel; the next touch sets it from the
        // controller's own value.
        FXDelayTempoButton->SetValue(0);
    } else if (NumKeyboardButton->Value() != 0) {
        // Losing the channel must not leave an editor open. The key is set to 0 first, so the
        // handler called next takes its closing path: it ends the editor, puts the label back and
        // shrinks the readout.
        NumKeyboardButton->SetValue(0);
        NumKeyboardButtonChange(NumKeyboardButton);
    }
}

void TFXDelayFamilyForm::SetRotaryTouchAreas() {
    // The base lays out the full columns first, because the lines below cut pieces out of those
    // rectangles.
    TFXChannelForm::SetRotaryTouchAreas();
    TRect key = NumKeyboardButton->BoundsRect();
    // The small key gets a larger target. It spans 68 to 82 pixels from the column's left, so its
    // touch area runs from 64 to 86; the delay rotary's area then ends at 64 and its right
    // neighbour's begins at 86, which keeps the three from overlapping.
    key = {key.Left - 4, key.Top - 16, key.Right + 4, key.Bottom + 16};
    NumKeyboardButton->TouchRect = key;
    FXDelay->TouchRect.Right = key.Left;
    if (RotaryRightOfDelay) RotaryRightOfDelay->TouchRect.Left = key.Right;
}

// Gives the tap key only while the panel has joined the global tap, otherwise nullptr, which makes
// AssignSurfaceRow1 let the switch go. GlobalTapText uses the same test, so the display doesn't
// name a switch that isn't bound.
tPXButton32* TFXDelayFamilyForm::GlobalTapSwitch() const {
    return GlobalTapButton->Visible() ? GlobalTapButton : nullptr;
}

std::string TFXDelayFamilyForm::GlobalTapText() const { return GlobalTapButton->Visible() ? "GLOBAL TAP" : ""; }

// Fills the first two display lines and leaves the third to the caller. Without a rotary, Colour
// keeps the value it came with.
void TFXDelayFamilyForm::NameControl(std::array<std::string, 3>& Texts, uint32_t& Colour, const char* Name,
                                     const std::string& Switch, const tRotary32* Rotary) {
    Texts[0] = Name;
    Texts[1] = Switch;
    if (Rotary) Colour = Rotary->Color();
}

// Brings the tap section in line with the join key, whose value 0 means off. Both the touch
// handler and the value handler end here, so a change made on the panel and one made elsewhere
// give the same picture.
void TFXDelayFamilyForm::ShowGlobalTap() {
    const bool on = JoinGlobalTapButton->Value() != 0;
    for (TControl* c : {static_cast<TControl*>(GlobalTapButton), static_cast<TControl*>(GlobalTapLabel),
                        static_cast<TControl*>(GlobalNumKeyboardButton)})
        c->SetVisible(on);
    // Leaving the global tap while its tempo is being typed ends the editor too, since the number
    // key that belongs to it has just been hidden.
    if (!on && GlobalTempoLabel->Editor) CloseGlobalTempoEditor();
    // Comes after the visibility is set, because GlobalTapSwitch() reads it when the surface row
    // is assigned. A panel in the effects rack has no owner strip and skips this.
    if (OwnerChannelForm) AssignModules();
}

// ---- Readouts ----

void TFXDelayFamilyForm::FXDelayReadoutValueChange(TObject*) {
    SetReadout(*FXDelayReadout, FXDelayReadoutLabel);
    // The global tempo is written again with each change of the delay readout, so both texts
    // follow the same choice of units. If the formatter gives no unit, the old unit caption stays.
    const tValueText tempo = FormatDelayText(ctFX, GlobalTapTempoState().GlobalTapTempo);
    GlobalTempoLabel->SetCaption(tempo.Text);
    if (!tempo.Units.empty()) GlobalTempoUnitLabel->SetCaption(tempo.Units);
    // An open editor gets its unit keys renewed as well; the delay's editor comes first and the
    // global tempo's only when that one is closed.
    if (FXDelayReadout->Editor) ShowUnitButtons(FXDelayReadout->Editor);
    else if (GlobalTempoLabel->Editor) ShowUnitButtons(GlobalTempoLabel->Editor);
}

// The pointer is tested because the simple delay's panel builds no high pass readout.
void TFXDelayFamilyForm::FXHiPassFreqReadoutValueChange(TObject*) {
    if (FXHiPassFreqReadout) SetReadout(*FXHiPassFreqReadout, FXHiPassFreqReadoutLabel);
}

void TFXDelayFamilyForm::FXLoPassFreqReadoutValueChange(TObject*) {
    if (FXLoPassFreqReadout) SetReadout(*FXLoPassFreqReadout, FXLoPassFreqReadoutLabel);
}

void TFXDelayFamilyForm::ShowUnitButtons(TCustomEdit* Editor) {
    // The unit and the repeats per bar belong to the channel's group, so without a channel or a
    // group the keypad gets no unit keys from here.
    const tGroup* fx = Channel ? Channel->Group() : nullptr;
    if (!Editor || !fx) return;
    KeyPadShowUnitButtons(Editor, fx->DelayUnits, fx->RepeatsPerBar, [this](TObject* S) { DelayUnitsButtonChange(S); });
}

// ---- The tap ----

void TFXDelayFamilyForm::FXDelayTempoButtonTouch(TObject*) {
    tController* tempo = FXDelayTempoButton->TagController;
    if (!tempo) return;
    // The key first takes the controller's present state, and the input is then its opposite: with
    // an output of 1 the key becomes 1 and 0 is sent, with 0 it becomes 0 and 1 is sent. Each
    // accepted tap is thus a change of value. If the security check refuses, the key is only
    // brought up to date and nothing is sent.
    FXDelayTempoButton->SetValue(tempo->OutputValue != 0 ? 1 : 0);
    if (tempo->SecurityCheck(nWS))
        tempo->DirectInput(static_cast<int32_t>(Shared().ConsoleTickCounter.load()),
                           static_cast<float>(1 - FXDelayTempoButton->Value()));
}

// ---- The typed delay ----

void TFXDelayFamilyForm::SetDelayReadoutLarge(bool Large) {
    // Switches between the editing size and the normal one, keeping the left edge. The normal
    // height of 13 is also what NumKeyboardButtonValueChange tests to see whether the layout is
    // enlarged, so it has to agree there, here and in the constructor.
    tPXLabel32& r = *FXDelayReadout;
    if (Large) {
        r.SetBounds(r.Left(), 29, 32, 17);
        r.Font().SetStyle(fsBold);
        r.Font().SetSize(9);
    } else {
        r.SetBounds(r.Left(), 33, 25, 13);
        r.Font().SetStyle(TFontStyles{});
        r.Font().SetSize(7);
    }
}

void TFXDelayFamilyForm::CloseDelayEditor() {
    if (FXDelayReadout->Editor) FXDelayReadout->EditorExit(FXDelayReadout->Editor);
    // DelayReadoutLabelX holds a position only after NumKeyboardButtonChange has saved one, so
    // this is to be called only for an open or enlarged readout. NumKeyboardButtonValueChange
    // checks that first.
    FXDelayReadoutLabel->SetLeft(DelayReadoutLabelX);
    SetDelayReadoutLarge(false);
}

// Opens the typed entry when the key is on and the delay's controller passes the security check,
// and closes it in the other cases. An editor already open is ended first either way, so two never
// stand on the readout.
void TFXDelayFamilyForm::NumKeyboardButtonChange(TObject*) {
    const bool wasOpen = FXDelayReadout->Editor != nullptr;
    if (wasOpen) FXDelayReadout->EditorExit(FXDelayReadout->Editor);
    tController* delay = FXDelay->TagController;
    if (NumKeyboardButton->Value() != 0 && delay && delay->SecurityCheck(nWS)) {
        if (!wasOpen) {
            // The unit label's place is saved only when no editor was open. Saving it again on a
            // reopening would store the shifted place and move the label further each time. The
            // shift of 7 equals the readout's growth from 25 to 32 pixels.
            DelayReadoutLabelX = FXDelayReadoutLabel->Left();
            FXDelayReadoutLabel->SetLeft(DelayReadoutLabelX + 7);
        }
        SetDelayReadoutLarge(true);
        fxdelay::EditWithUnits(*FXDelayReadout);
        if (tPXEdit32* editor = FXDelayReadout->Editor) {
            // The handlers are attached after Edit() because the editor doesn't exist before it.
            // The number key also becomes the keypad's enter button.
            editor->OnKeyPress = [this](TObject* S, char& K) { FXDelayReadoutEditorKeyPress(S, K); };
            KeyPadSetEnterButton(NumKeyboardButton);
            ShowUnitButtons(editor);
            return;
        }
        // No editor opened: the key lets go again.
        if (!wasOpen) FXDelayReadoutLabel->SetLeft(DelayReadoutLabelX);
        // The readout shrinks before the key goes to 0, so that NumKeyboardButtonValueChange finds
        // neither an editor nor an enlarged readout and has nothing to undo.
        SetDelayReadoutLarge(false);
        NumKeyboardButton->SetValue(0);
        return;
    }
    if (wasOpen) FXDelayReadoutLabel->SetLeft(DelayReadoutLabelX);
    SetDelayReadoutLarge(false);
    NumKeyboardButton->SetValue(0);
    // Formats the current value again, so the readout shows the controller's delay rather than
    // whatever stood in the editor.
    SetReadout(*FXDelayReadout, FXDelayReadoutLabel);
}

void TFXDelayFamilyForm::NumKeyboardButtonValueChange(TObject*) {
    if (NumKeyboardButton->Value() != 0) return;
    // The height counts as well as the editor: after Return or Escape the editor has been ended
    // but the readout is still 17 high, and the label and font have yet to go back.
    const bool wasOpen = FXDelayReadout->Editor != nullptr || FXDelayReadout->Height() != 13;
    if (!wasOpen) return;
    CloseDelayEditor();
}

void TFXDelayFamilyForm::FXDelayReadoutEditorKeyPress(TObject*, char& Key) {
    // Other keys pass through to the editor untouched; only Return and Escape finish the entry.
    if (Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    tPXEdit32* editor = FXDelayReadout->Editor;
    if (editor && Key == char(VK_RETURN) && editor->Modified()) {
        tController* delay = FXDelay->TagController;
        try {
            // The text is read in the unit shown on the label, so the same digits mean a different
            // time under another unit. The rotary's curve gives the limits, the maximum passed
            // before the minimum, and the result is in seconds like the controller's value.
            const float seconds = ParseDelayText(editor->Text(), FXDelayReadoutLabel->Caption(), FXDelay->CurveMax(),
                                                 FXDelay->CurveMin(), ctFX);
            if (delay && seconds != delay->OutputValue) {
                FXDelay->SetTextInput(true);
                delay->SetFromSurface(OptionActive(nWS), seconds);
            } else {
                // A delay equal to the present one brings no controller change that would format
                // the text again. Clearing the modified mark keeps the typed text from staying on
                // as the caption.
                editor->SetModified(false);
            }
        } catch (const EConvertError&) {
            // Text that can't be read as a delay is dropped the same way as with Escape, and the
            // controller keeps its value.
            editor->SetModified(false);
        }
    } else if (editor && Key == char(VK_ESCAPE)) {
        editor->SetModified(false);
    }
    // Zeroing the key marks it as used, so the edit control doesn't process Return or Escape as
    // well.
    Key = 0;
    // The editor closes with the key: a still-modified text stays as the caption until the
    // controller's change formats it.
    if (editor) FXDelayReadout->EditorExit(editor);
    // The label's place and the readout's size aren't restored in this method; that is left to
    // NumKeyboardButtonValueChange once the key is at 0.
    NumKeyboardButton->SetValue(0);
}

void TFXDelayFamilyForm::DelayUnitsButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // The unit keys belong to the keypad form, not to this panel, so the pad is reached through
    // the sender's owner. Any other sender is ignored.
    auto* pad = b ? dynamic_cast<TKeyPadForm*>(b->Owner()) : nullptr;
    if (!pad) return;
    // The position in this array is the unit number the command carries: seconds 0, feet 1, metres
    // 2, BPM 3, frames 4. Moving an entry would select another unit for the same key.
    const tPXButton32* units[] = {pad->SecondsButton, pad->FeetButton, pad->MetresButton, pad->BPMButton,
                                  pad->FramesButton};
    const auto at = std::find(std::begin(units), std::end(units), b);
    if (at == std::end(units)) return;
    CommandList().Execute(fxdelay::OptionsCommand, fxdelay::FXDelayUnitsSub, 0, static_cast<int32_t>(at - std::begin(units)), true);
}

// ---- The global tap tempo ----

void TFXDelayFamilyForm::JoinGlobalTapButtonChange(TObject* Sender) {
    // The new ratio goes to the controller first; JoinGlobalTapButtonValueChange only redraws,
    // since its value has come from there already.
    ControllerChange(Sender);
    ShowGlobalTap();
}

void TFXDelayFamilyForm::JoinGlobalTapButtonValueChange(TObject*) { ShowGlobalTap(); }

void TFXDelayFamilyForm::CloseGlobalTempoEditor() {
    // May be called with no editor open: the editor is tested first, and what follows only
    // releases the key and hides two labels.
    if (GlobalTempoLabel->Editor) GlobalTempoLabel->EditorExit(GlobalTempoLabel->Editor);
    GlobalNumKeyboardButton->SetValue(0);
    GlobalTempoLabel->SetVisible(false);
    GlobalTempoUnitLabel->SetVisible(false);
}

void TFXDelayFamilyForm::GlobalNumKeyboardButtonChange(TObject*) {
    // Ends a running editor before anything else, so a second press can't open one on top of
    // another.
    if (GlobalTempoLabel->Editor) GlobalTempoLabel->EditorExit(GlobalTempoLabel->Editor);
    tController* delay = FXDelay->TagController;
    // The global tempo has no controller on this panel, so the delay's controller stands in for
    // the permission check; without it the tempo can't be typed here.
    if (GlobalNumKeyboardButton->Value() == 0 || !delay || !delay->SecurityCheck(nWS)) {
        CloseGlobalTempoEditor();
        return;
    }
    const float tempo = GlobalTapTempoState().GlobalTapTempo;
    // A tempo of 0 means there is none to show, and the editor then starts with an empty text.
    if (tempo != 0) {
        const tValueText t = FormatDelayText(ctFX, tempo);
        GlobalTempoLabel->SetCaption(t.Text);
        if (!t.Units.empty()) GlobalTempoUnitLabel->SetCaption(t.Units);
    } else {
        GlobalTempoLabel->SetCaption("");
    }
    // The labels are hidden outside an entry, so they are shown before the editor opens on one of
    // them.
    GlobalTempoLabel->SetVisible(true);
    GlobalTempoUnitLabel->SetVisible(true);
    fxdelay::EditWithUnits(*GlobalTempoLabel);
    if (tPXEdit32* editor = GlobalTempoLabel->Editor) {
        editor->OnKeyPress = [this](TObject* S, char& K) { GlobalTempoEditorKeyPress(S, K); };
        KeyPadSetEnterButton(GlobalNumKeyboardButton);
        ShowUnitButtons(editor);
        return;
    }
    // Reached when Edit() gave no editor; the key is released and the labels hide again.
    CloseGlobalTempoEditor();
}

void TFXDelayFamilyForm::GlobalNumKeyboardButtonValueChange(TObject*) { CloseGlobalTempoEditor(); }

void TFXDelayFamilyForm::GlobalTempoEditorKeyPress(TObject*, char& Key) {
    if (Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    tPXEdit32* editor = GlobalTempoLabel->Editor;
    if (editor && Key == char(VK_RETURN) && editor->Modified()) {
        try {
            // Goes to the shared global tempo and not to this panel's delay. The limits are fixed
            // at 0.01 to 5 seconds on all three panels, even on the ten-tap, whose own delay ends
            // at 1 second.
            ApplyGlobalTapTempo(ParseDelayText(editor->Text(), GlobalTempoUnitLabel->Caption(), fxdelay::GlobalTempoMax,
                                               fxdelay::GlobalTempoMin, ctFX));
        } catch (const EConvertError&) {
            // Unreadable text leaves the global tempo as it was.
            editor->SetModified(false);
        }
    } else if (editor && Key == char(VK_ESCAPE)) {
        editor->SetModified(false);
    }
    Key = 0;
    // Accepted, refused and cancelled entries all end here, so the key and the labels return to
    // rest in each case.
    CloseGlobalTempoEditor();
}

// ==== Simple delay ====

TFXSimpleDelayForm::TFXSimpleDelayForm(TComponent* AOwner) : TFXDelayFamilyForm(AOwner, 5, 5.0f) {
    SetName("FXSimpleDelayForm");
    FXFeedback = ColumnRotary("FXFeedback", "feedback", 1, fxdelay::ParFeedback, 0, -100, 100, cv_Lin);
    FXFeedbackReadout = ColumnReadout("FXFeedbackReadout", 1, fxdelay::ParFeedback, 0, "%", nullptr);
    // On this panel parameter 6 with band 0 drives the low pass, the same address the other two
    // panels give to their high pass.
    FXLoPassFreq = ColumnRotary("FXLoPassFreq", "lo pass", 2, fxdelay::ParHiPass, 0, 20, 20000, cv_Log2);
    FXLoPassFreqReadout = ColumnReadout("FXLoPassFreqReadout", 2, fxdelay::ParHiPass, 0, "kHz", &FXLoPassFreqReadoutLabel);
    FXLoPassFreqReadout->OnValueChange = [this](TObject* S) { FXLoPassFreqReadoutValueChange(S); };
    BuildGlobalTap(3);
    FXMix = ColumnRotary("FXMix", "mix", 4, fxdelay::ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = ColumnReadout("FXMixReadout", 4, fxdelay::ParMix, 0, "%", nullptr);
    FXCaption("FXMixCaption", "dry    wet", ColumnLeft(4) + 2, 66, 60);
    // Names the neighbour whose touch area SetRotaryTouchAreas cuts back to make room for the
    // number key; left null, that rotary would keep its full column.
    RotaryRightOfDelay = FXFeedback;
    ChannelNumberLabel->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    ChannelNumberLabel->OnValueChange = [this](TObject* S) { NumKeyboardButtonValueChange(S); };
}

void TFXSimpleDelayForm::SetChannel(tChannel* aChannel) {
    TFXDelayFamilyForm::SetChannel(aChannel);
    // Only a stereo mode above 1 shows the right meter. Without a channel the meter stays as it
    // was.
    if (aChannel) RightInputMeter->SetVisible(aChannel->DataRec.StereoMode > 1);
}

void TFXSimpleDelayForm::AssignModuleControllers(int32_t Surface) {
    // The base lets go of the strips first, so it has to run before the new bindings are made.
    TFXChannelForm::AssignModuleControllers(Surface);
    // The fourth strip carries no rotary and holds just the tap key, which is absent while the
    // global tap is off. The two empty pairs at the end let go of strips six and seven.
    AssignSurfaceRow1(Surface, {{FXDelay, FXDelayTempoButton},
                                {FXFeedback, nullptr},
                                {FXLoPassFreq, nullptr},
                                {nullptr, GlobalTapSwitch()},
                                {FXMix, nullptr},
                                {nullptr, nullptr},
                                {nullptr, nullptr}});
}

// The delay knob goes with its tempo key, every other knob with the global tap key.
tIndicator32* TFXDelayFamilyForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (fxdelay::ParameterOf(aRotaryMessageHeader) == fxdelay::ParDelay) return FXDelayTempoButton;
    // May be nullptr, namely while the global tap isn't joined.
    return GlobalTapSwitch();
}

void TFXSimpleDelayForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                              uint32_t& Colour) {
    const std::string tap = GlobalTapText();
    // The second and third lines are set before the switch, so a control not listed below still
    // shows the tap text and no leftover third line, while its first line and colour stay
    // untouched.
    Texts[1] = tap;
    Texts[2].clear();
    switch (fxdelay::ParameterOf(ControlID)) {
    case fxdelay::ParMix: NameControl(Texts, Colour, "DRY WET", tap, FXMix); break;
    case fxdelay::ParDelay: NameControl(Texts, Colour, "DELAY", "TEMPO", FXDelay); break;
    case fxdelay::ParFeedback: NameControl(Texts, Colour, "FEEDBACK", tap, FXFeedback); break;
    case fxdelay::ParHiPass: NameControl(Texts, Colour, "LO PASS FILTER", tap, FXLoPassFreq); break;
    default: break;
    }
}

// ==== Studio delay ====

TFXStudioDelayForm::TFXStudioDelayForm(TComponent* AOwner) : TFXDelayFamilyForm(AOwner, 8, 5.0f) {
    SetName("FXStudioDelayForm");
    FXFeedback = ColumnRotary("FXFeedback", "feedback", 1, fxdelay::ParFeedback, 0, -100, 100, cv_Lin);
    FXFeedbackReadout = ColumnReadout("FXFeedbackReadout", 1, fxdelay::ParFeedback, 0, "%", nullptr);
    FXCrossFBButton = SmallKey("FXCrossFBButton", "", ColumnLeft(1) + 6, 70, 18, fxdelay::ParCrossFB);
    FXCrossFBButton->SetHeight(12);
    FXCrossFBButton->SetLatching(true);
    FXCrossFBLabel = FXCaption("FXCrossFBLabel", "cross fb", ColumnLeft(1) + 28, 70, 50);
    FXHiPassFreq = ColumnRotary("FXHiPassFreq", "hi pass", 2, fxdelay::ParHiPass, 0, 32, 10000, cv_Log2);
    FXHiPassFreqReadout = ColumnReadout("FXHiPassFreqReadout", 2, fxdelay::ParHiPass, 0, "kHz", &FXHiPassFreqReadoutLabel);
    FXHiPassFreqReadout->OnValueChange = [this](TObject* S) { FXHiPassFreqReadoutValueChange(S); };
    // Band 16 is the only difference between this rotary's address and the high pass's in the
    // column before. GetControllerLCDText separates the two by the same band.
    FXLoPassFreq = ColumnRotary("FXLoPassFreq", "lo pass", 3, fxdelay::ParHiPass, fxdelay::StudioLoPassBand, 20, 20000, cv_Log2);
    FXLoPassFreqReadout =
        ColumnReadout("FXLoPassFreqReadout", 3, fxdelay::ParHiPass, fxdelay::StudioLoPassBand, "kHz", &FXLoPassFreqReadoutLabel);
    FXLoPassFreqReadout->OnValueChange = [this](TObject* S) { FXLoPassFreqReadoutValueChange(S); };
    FXModRate = ColumnRotary("FXModRate", "mod rate", 4, fxdelay::ParModRate, 0, 0, 5, cv_RevLog10);
    FXModRateReadout = ColumnReadout("FXModRateReadout", 4, fxdelay::ParModRate, 0, "Hz", nullptr);
    TriangleWaveImageButton = SmallKey("TriangleWaveImageButton", "", ColumnLeft(4) + 6, 68, 24, 0);
    TriangleWaveImageButton->OnChange = nullptr;
    TriangleWaveImageButton->SetEnabled(false);
    TriangleWaveImageButton->SetVisible(false);
    FXModWaveButton = SmallKey("FXModWaveButton", "sine|triangle", ColumnLeft(4) + 6, 68, 54, fxdelay::ParModShape);
    FXModWaveButton->ValueAltersText = true;
    FXModDepth = ColumnRotary("FXModDepth", "mod depth", 5, fxdelay::ParModDepth, 0, 0, 100, cv_Lin);
    FXModDepthReadout = ColumnReadout("FXModDepthReadout", 5, fxdelay::ParModDepth, 0, "%", nullptr);
    FXModMeter = MakeControl<tHMeter32>(this, "FXModMeter", "", ColumnLeft(5) + 6, 72, 70, 6);
    // Built by hand because FXMeter places the input meters; the header has the same form as a
    // key's, module type above parameter.
    FXModMeter->MessageHeader = uint32_t{mtFX} << 8 | fxdelay::ParModMeter;
    FXModMeter->TouchRect = {};
    FXMix = ColumnRotary("FXMix", "mix", 6, fxdelay::ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = ColumnReadout("FXMixReadout", 6, fxdelay::ParMix, 0, "%", nullptr);
    FXCaption("FXMixCaption", "dry    wet", ColumnLeft(6) + 2, 66, 60);
    // The tap section takes the eighth column, while the surface row covers seven strips. On the
    // surface the tap key therefore shares the low pass strip's switch.
    BuildGlobalTap(7);
    RotaryRightOfDelay = FXFeedback;
}

void TFXStudioDelayForm::FormCreate(TObject* Sender) {
    TFXDelayFamilyForm::FormCreate(Sender);
    // Raises the base's default of four strips to seven, one for each pair in
    // AssignModuleControllers.
    nStrips = fxdelay::DelayStrips;
    // One colour over the whole modulation meter, without a level.
    const TColor one = FXModMeter->GetColour(1);
    FXModMeter->SetColour(0, one);
    FXModMeter->SetColour(2, one);
    FXModMeter->UseLevel = false;
}

void TFXStudioDelayForm::SetChannel(tChannel* aChannel) {
    TFXDelayFamilyForm::SetChannel(aChannel);
    if (!aChannel) return;
    // With StereoMode 1 there is no second side to meter or to feed across, so the right meter,
    // the cross feedback key and its label hide together.
    const bool mono = aChannel->DataRec.StereoMode == 1;
    RightInputMeter->SetVisible(!mono);
    FXCrossFBButton->SetVisible(!mono);
    FXCrossFBLabel->SetVisible(!mono);
}

void TFXStudioDelayForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // The tap key stands on the fourth strip, whose rotary has no key of its own. As it may be
    // null, ShowGlobalTap has the modules assigned again whenever its visibility may have changed.
    AssignSurfaceRow1(Surface, {{FXDelay, FXDelayTempoButton},
                                {FXFeedback, FXCrossFBButton},
                                {FXHiPassFreq, nullptr},
                                {FXLoPassFreq, GlobalTapSwitch()},
                                {FXModRate, FXModWaveButton},
                                {FXModDepth, nullptr},
                                {FXMix, nullptr}});
}

tIndicator32* TFXStudioDelayForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    // Both modulator knobs lead to the wave key, although only the rate's strip carries it in row
    // 1. The filters and the mix fall to the default and get the tap key, or none while the global
    // tap is off.
    switch (fxdelay::ParameterOf(aRotaryMessageHeader)) {
    case fxdelay::ParDelay: return FXDelayTempoButton;
    case fxdelay::ParFeedback: return FXCrossFBButton;
    case fxdelay::ParModRate:
    case fxdelay::ParModDepth: return FXModWaveButton;
    default: return GlobalTapSwitch();
    }
}

void TFXStudioDelayForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                              uint32_t& Colour) {
    const std::string tap = GlobalTapText();
    Texts[1] = tap;
    Texts[2].clear();
    switch (fxdelay::ParameterOf(ControlID)) {
    case fxdelay::ParMix: NameControl(Texts, Colour, "DRY WET", tap, FXMix); break;
    case fxdelay::ParDelay: NameControl(Texts, Colour, "DELAY", "TEMPO", FXDelay); break;
    case fxdelay::ParFeedback: NameControl(Texts, Colour, "FEEDBACK", "CROSS FB", FXFeedback); break;
    case fxdelay::ParHiPass:
        // Both filters arrive with the same parameter number and the band decides: 0 is the high
        // pass, 16 the low pass. With another band the first line and the colour stay as they
        // came.
        if (fxdelay::BandOf(ControlID) == 0) NameControl(Texts, Colour, "HI PASS FILTER", tap, FXHiPassFreq);
        else if (fxdelay::BandOf(ControlID) == fxdelay::StudioLoPassBand) NameControl(Texts, Colour, "LO PASS FILTER", tap, FXLoPassFreq);
        break;
    case fxdelay::ParModRate: NameControl(Texts, Colour, "MODULATOR RATE", "WAVE SHAPE", FXModRate); break;
    case fxdelay::ParModDepth: NameControl(Texts, Colour, "MODULATOR DEPTH", "WAVE SHAPE", FXModDepth); break;
    default: break;
    }
}

// ==== Ten-tap delay ====

TFXTenTapDelayForm::TFXTenTapDelayForm(TComponent* AOwner) : TFXDelayFamilyForm(AOwner, 8, 1.0f) {
    // The family gets 1 second as the longest delay here instead of 5, which limits both the knob
    // and a typed delay.
    SetName("FXTenTapDelayForm");
    // An integer curve from 1 to 10, so the knob can't ask for zero echoes.
    FXTenTapEchoes = ColumnRotary("FXTenTapEchoes", "echoes", 1, fxdelay::ParEchoes, 0, 1, 10, cv_Int);
    FXTenTapEchoesReadout = ColumnReadout("FXTenTapEchoesReadout", 1, fxdelay::ParEchoes, 0, "", nullptr);
    FXTenTapRamp = ColumnRotary("FXTenTapRamp", "ramp", 2, fxdelay::ParRamp, 0, -20, 20, cv_Lin);
    FXHiPassFreq = ColumnRotary("FXHiPassFreq", "hi pass", 3, fxdelay::ParHiPass, 0, 32, 10000, cv_Log2);
    FXHiPassFreqReadout = ColumnReadout("FXHiPassFreqReadout", 3, fxdelay::ParHiPass, 0, "kHz", &FXHiPassFreqReadoutLabel);
    FXHiPassFreqReadout->OnValueChange = [this](TObject* S) { FXHiPassFreqReadoutValueChange(S); };
    // Needs no band, unlike the studio's low pass, because the filter has a parameter of its own.
    FXLoPassFreq = ColumnRotary("FXLoPassFreq", "lo pass", 4, fxdelay::ParTenTapLoPass, 0, 20, 20000, cv_Log2);
    FXLoPassFreqReadout =
        ColumnReadout("FXLoPassFreqReadout", 4, fxdelay::ParTenTapLoPass, 0, "kHz", &FXLoPassFreqReadoutLabel);
    FXLoPassFreqReadout->OnValueChange = [this](TObject* S) { FXLoPassFreqReadoutValueChange(S); };
    // Spread is marked by the mono and stereo caption below it; like the ramp, it gets no readout.
    FXTenTapSpread = ColumnRotary("FXTenTapSpread", "spread", 5, fxdelay::ParSpread, 0, 0, 150, cv_RevLog10);
    FXCaption("FXTenTapSpreadCaption", "mono   stereo", ColumnLeft(5) + 2, 66, 76);
    FXMix = ColumnRotary("FXMix", "mix", 6, fxdelay::ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = ColumnReadout("FXMixReadout", 6, fxdelay::ParMix, 0, "%", nullptr);
    FXCaption("FXMixCaption", "dry    wet", ColumnLeft(6) + 2, 66, 60);
    BuildGlobalTap(7);
    RotaryRightOfDelay = FXTenTapEchoes;
}

void TFXTenTapDelayForm::FormCreate(TObject* Sender) {
    TFXDelayFamilyForm::FormCreate(Sender);
    // Set to seven for the same reason as on the studio panel: the surface row below lists seven
    // pairs.
    nStrips = fxdelay::DelayStrips;
}

void TFXTenTapDelayForm::SetChannel(tChannel* aChannel) {
    TFXDelayFamilyForm::SetChannel(aChannel);
    // Any stereo mode but 1 shows the right meter; a null channel leaves it unchanged.
    if (aChannel) RightInputMeter->SetVisible(aChannel->DataRec.StereoMode != 1);
}

void TFXTenTapDelayForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // Apart from the delay's tempo key, the tap key is the only switch on this row. It sits with
    // the high pass here, again the fourth strip.
    AssignSurfaceRow1(Surface, {{FXDelay, FXDelayTempoButton},
                                {FXTenTapEchoes, nullptr},
                                {FXTenTapRamp, nullptr},
                                {FXHiPassFreq, GlobalTapSwitch()},
                                {FXLoPassFreq, nullptr},
                                {FXTenTapSpread, nullptr},
                                {FXMix, nullptr}});
}

void TFXTenTapDelayForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                              uint32_t& Colour) {
    const std::string tap = GlobalTapText();
    // Every knob but the delay shows the tap text, which matches the family's GetAssociatedButton:
    // the delay goes with the tempo key and all others with the tap key.
    Texts[1] = tap;
    Texts[2].clear();
    switch (fxdelay::ParameterOf(ControlID)) {
    case fxdelay::ParMix: NameControl(Texts, Colour, "DRY WET", tap, FXMix); break;
    case fxdelay::ParDelay: NameControl(Texts, Colour, "DELAY", "TEMPO", FXDelay); break;
    case fxdelay::ParHiPass: NameControl(Texts, Colour, "HI PASS FILTER", tap, FXHiPassFreq); break;
    case fxdelay::ParTenTapLoPass: NameControl(Texts, Colour, "LO PASS FILTER", tap, FXLoPassFreq); break;
    case fxdelay::ParEchoes: NameControl(Texts, Colour, "ECHOES", tap, FXTenTapEchoes); break;
    case fxdelay::ParRamp: NameControl(Texts, Colour, "RAMP", tap, FXTenTapRamp); break;
    case fxdelay::ParSpread: NameControl(Texts, Colour, "SPREAD", tap, FXTenTapSpread); break;
    default: break;
    }
}

} // namespace zx
