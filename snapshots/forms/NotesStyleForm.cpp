/*
 * Lets the user set the size, style and two colours of notes text, and reports each change to the
 * owner through events. One colour is under edit at a time, text or background; the colour field,
 * sliders, brightness knob and swatches all reach it through ApplyColour. SettingValues marks the
 * times when code, not the user, moves the controls, so that loading a style is not reported as a
 * change. Stepping through the current setlist or snapshot list loads another snapshot's style the
 * same way, then fires the three events. A smaller form reuses the colour part alone.
 */
#include "snapshots/forms/NotesStyleForm.h"

#include <algorithm>
#include <cmath>

#include "platform/Graphics.h"
#include "platform/Timers.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

constexpr TColor KnobRingColour = 0x00FFFF;
constexpr int32_t SwatchWidth = 36, SwatchHeight = 20;
// A swatch reacts to touches this far around it.
constexpr int32_t SwatchTouchMargin = 3;

// The touch area is copied from the bounds once, so code that moves a control later must set
// TouchRect again, as FormCreate does.
template <class T>
T* MakeControl(TTouchForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
               int32_t Width, int32_t Height) {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    c->TouchRect = c->BoundsRect();
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

tPXButton32* MakeKey(TTouchForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                     int32_t Width) {
    auto* b = MakeControl<tPXButton32>(Form, Name, Caption, Left, Top, Width, 24);
    b->SetAlignment(taCenter);
    b->SetLatching(true);
    return b;
}

// Min and Max are the ends of the knob's CurveValue, so its handlers read real values, such as a
// text size from 6 to 72, without converting.
tRotary32* MakeKnob(TTouchForm* Form, const std::string& Name, int32_t Left, int32_t Top, float Min, float Max,
                    tCurveType Curve) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", Left, Top, 50, 50);
    k->SetCurveMin(Min);
    k->SetCurveMax(Max);
    k->SetCurveType(Curve);
    k->SetGradColour(KnobRingColour);
    return k;
}

// The range 0 to 1 matches the hue and saturation of tHSL.
tHSlider32* MakeSlider(TTouchForm* Form, const std::string& Name, int32_t Left, int32_t Top) {
    auto* s = MakeControl<tHSlider32>(Form, Name, "", Left, Top, 177, 12);
    s->SetCurveMin(0);
    s->SetCurveMax(1);
    s->SetCurveType(cv_Lin);
    return s;
}

// Gives one colour channel for the hue position T, between the low level P and the high level Q.
// It rises over the first sixth, stays at Q up to a half, falls until two thirds and is P after
// that. With P 0 and Q 1, T 1/12 gives 0.5. T may lie up to one turn outside 0 to 1.
double Channel(double P, double Q, double T) {
    if (T < 0) T += 1;
    if (T > 1) T -= 1;
    if (T < 1.0 / 6) return P + (Q - P) * 6 * T;
    if (T < 0.5) return Q;
    if (T < 2.0 / 3) return P + (Q - P) * (2.0 / 3 - T) * 6;
    return P;
}

// An event the owner has not hooked is skipped.
void Fire(const TNotifyEvent& Event, TObject* Sender) {
    if (Event) Event(Sender);
}

// The snapshots of the current list: the current setlist's entries, else the snapshot list.
int32_t CurrentListCount() {
    if (SnapshotSetList().CurrentSetlist()) return SnapshotSetList().GetSnapshotCountFromSetlist();
    return SnapshotList().Count();
}

// Chooses the list by the same test as CurrentListCount, so an index below that count belongs to
// the same list.
const tConsoleSnapshot* CurrentListSnapshot(int32_t Index) {
    if (SnapshotSetList().CurrentSetlist()) return SnapshotSetList().GetSnapshotEntryFromSetlist(Index);
    return SnapshotList().Snapshot(Index);
}

} // namespace

tHSL ColourToHSL(TColor Colour) {
    const double r = GetRValue(Colour) / 255.0, g = GetGValue(Colour) / 255.0, b = GetBValue(Colour) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    tHSL hsl;
    hsl.Lightness = (hi + lo) / 2;
    // Greys have no spread, and returning here avoids dividing by zero below; hue and saturation
    // keep their defaults.
    if (hi == lo) return hsl;
    const double spread = hi - lo;
    hsl.Saturation = hsl.Lightness < 0.5 ? spread / (hi + lo) : spread / (2 - hi - lo);
    // The hue is first counted in sixths of a turn, from 0 for red, 2 for green and 4 for blue.
    // Pure red gives hue 0, saturation 1 and lightness 0.5.
    double h = hi == r ? (g - b) / spread : hi == g ? 2 + (b - r) / spread : 4 + (r - g) / spread;
    h /= 6;
    // Reds with more blue than green come out negative: red 1, green 0 and blue 0.5 give -0.083,
    // which wraps to 0.917.
    if (h < 0) h += 1;
    hsl.Hue = h;
    return hsl;
}

TColor HSLToColour(const tHSL& HSL) {
    const double l = HSL.Lightness, s = HSL.Saturation, h = HSL.Hue;
    double r = l, g = l, b = l;
    if (s > 0) {
        // q is the highest channel level and p the lowest, with the lightness midway. Lightness
        // 0.5 and saturation 1 give q 1 and p 0. Without saturation all three channels stay at the
        // lightness.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        // Red, green and blue read the same curve a third of a turn apart.
        r = Channel(p, q, h + 1.0 / 3);
        g = Channel(p, q, h);
        b = Channel(p, q, h - 1.0 / 3);
    }
    // Clamping comes before the cast so that rounding errors cannot wrap the byte; 0.5 becomes
    // 128.
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return RGB(byte(r), byte(g), byte(b));
}

TNotesStyleForm::TNotesStyleForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("NotesStyleForm");
    SetCaption("Notes Style");
    SetClientWidth(489);
    SetClientHeight(259);
    // The colour controls.
    ColourPicker = MakeControl<tPXBevel32>(this, "ColourPicker", "", 6, 28, 177, 158);
    // Touches in the field reach the form, which picks the colour under them.
    ColourPicker->TouchRect = {};
    HueSlider = MakeSlider(this, "HueSlider", 6, 190);
    SatSlider = MakeSlider(this, "SatSlider", 6, 204);
    ColourChosen = MakeControl<tPXBevel32>(this, "ColourChosen", "", 189, 28, 108, 20);
    ColourBrightnessKnob = MakeKnob(this, "ColourBrightnessKnob", 218, 50, 0, 1, cv_Lin);
    BrightnessLabel = MakeControl<tPXLabel32>(this, "BrightnessLabel", "brightness", 189, 100, 108, 12);
    AddCustomColourButton = MakeKey(this, "AddCustomColourButton", "add colour", 189, 113, 108);
    for (int32_t i = 0; i < CustomColourCount; ++i) {
        // Three swatches to a row: index 4 falls in column 1 of row 1, at left 225 and top 157.
        const int32_t left = 189 + (i % 3) * SwatchWidth, top = 137 + (i / 3) * SwatchHeight;
        auto* swatch = MakeControl<tPXBevel32>(this, "CustomColour" + std::to_string(i + 1), "", left, top, SwatchWidth,
                                               SwatchHeight);
        // CustomColourTouch finds the swatch's place in the arrays from this Tag.
        swatch->Tag = i;
        swatch->SetColor(clBlack);
        swatch->TouchRect = {left - SwatchTouchMargin, top - SwatchTouchMargin, left + SwatchWidth + SwatchTouchMargin,
                             top + SwatchHeight + SwatchTouchMargin};
        swatch->OnTouch = [this](TObject* S) { CustomColourTouch(S); };
        CustomColours[static_cast<size_t>(i)] = swatch;
    }
    // The text controls.
    TextSizeKnob = MakeKnob(this, "TextSizeKnob", 310, 36, 6, 72, cv_Lin);
    TextSizeReadout = MakeControl<tPXLabel32>(this, "TextSizeReadout", "", 366, 52, 50, 20);
    TextSizeLabel = MakeControl<tPXLabel32>(this, "TextSizeLabel", "text size", 306, 88, 80, 14);
    TextColourButton = MakeKey(this, "TextColourButton", "   text colour", 300, 130, 90);
    BackgroundColourButton = MakeKey(this, "BackgroundColourButton", "  background", 394, 130, 90);
    // The text role is on from the start. The change handlers are hooked further down, so this
    // sets no colour and fires nothing.
    TextColourButton->SetValue(1);
    BoldButton = MakeKey(this, "BoldButton", "bold", 300, 162, 60);
    ItalicButton = MakeKey(this, "ItalicButton", "italic", 364, 162, 60);
    UnderlineButton = MakeKey(this, "UnderlineButton", "underline", 428, 162, 60);
    // Copy from snapshot: the source's number and name, stepped by the two buttons.
    CopySnapshotCaption = MakeControl<tPXLabel32>(this, "CopySnapshotCaption", "copy from snapshot", 300, 196, 140, 14);
    CopySnapshotLabel = MakeControl<tPXLabel32>(this, "CopySnapshotLabel", "", 300, 212, 136, 40);
    CopySnapshotUpButton = MakeControl<tPXButton32>(this, "CopySnapshotUpButton", "up", 446, 200, 38, 26);
    CopySnapshotDownButton = MakeControl<tPXButton32>(this, "CopySnapshotDownButton", "down", 446, 229, 38, 26);
    // The Tag is the step through the list: up goes to the entry before, down to the one after.
    CopySnapshotUpButton->Tag = -1;
    CopySnapshotDownButton->Tag = 1;
    for (tPXButton32* b : {CopySnapshotUpButton, CopySnapshotDownButton})
        b->OnTouch = [this](TObject* S) { CopySnapshotButtonTouch(S); };
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    // The timer runs only after a copy button is touched, and stops itself.
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(250);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };

    for (tPXButton32* b : {TextColourButton, BackgroundColourButton})
        b->OnChange = [this](TObject* S) { ColourButtonChange(S); };
    for (tPXButton32* b : {BoldButton, ItalicButton, UnderlineButton})
        b->OnChange = [this](TObject* S) { StyleButtonChange(S); };
    TextSizeKnob->OnChange = [this](TObject* S) { TextSizeKnobChange(S); };
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{ColourBrightnessKnob, HueSlider, SatSlider})
        c->OnChange = [this](TObject* S) { ColourKnobChange(S); };
    // A touched knob drives the touch-turn encoder.
    for (tRotary32* k : {TextSizeKnob, ColourBrightnessKnob}) {
        // The knob is captured by value because the handler outlives the loop variable.
        k->OnTouch = [this, k](TObject*) {
            TouchTurnerCalls().TouchTurnerAssign(k, nullptr);
            DisplayTouchTurn(k);
        };
    }
}

void TNotesStyleForm::DisplayTouchTurn(tRotary32* Knob) {
    const bool size = Knob == TextSizeKnob;
    // With the role buttons hidden, as in the colour-only form, the display names just a colour.
    const std::string role = !TextColourButton->Visible() ? "COLOUR" : TextColourButton->Value() ? "TEXT" : "BACKGROUND";
    TouchTurnerCalls().TouchTurnerSetLCD(TouchTurnTitle, size ? "TEXT" : role, size ? "SIZE" : "BRIGHTNESS", "");
}

void TNotesStyleForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Centred in the 1536 x 2048 screen area.
    SetLeft((1536 - Width()) / 2);
    SetTop((2048 - Height()) / 2);
    for (tPXLabel32* l : {TextSizeLabel, BrightnessLabel}) l->Font().SetColor(clWhite);
    // The style buttons close up; the copy buttons stand one above the other.
    ItalicButton->SetLeft(ItalicButton->Left() - 4);
    UnderlineButton->SetLeft(UnderlineButton->Left() - 8);
    // The two buttons moved after their touch areas were set, so these are taken again. The three
    // now stand edge to edge at 300, 360 and 420.
    for (tPXButton32* b : {ItalicButton, UnderlineButton}) b->TouchRect = b->BoundsRect();
}

void TNotesStyleForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(State, X, Y);
    if ((State == tsTouch || State == 3) && ColourPicker->Visible()) PickColourAt(X, Y);
}

void TNotesStyleForm::PickColourAt(int32_t X, int32_t Y) {
    const TRect r = ColourPicker->BoundsRect();
    // The right and bottom edges lie outside the field. Touches elsewhere on the form arrive here
    // too and end at this test.
    if (X < r.Left || X >= r.Right || Y < r.Top || Y >= r.Bottom) return;
    // The one-pixel shift and the width less 2 leave out the border. In a field 177 wide the last
    // column gives 177/175, which the clamp below brings to 1. Saturation runs the other way, from
    // full at the top to none at the bottom.
    const double hue = static_cast<double>(X - r.Left + 1) / (r.Width() - 2);
    const double sat = 1 - static_cast<double>(Y - r.Top + 1) / (r.Height() - 2);
    // Both sliders move silently, then one call reports the colour; otherwise the owner could
    // first get the new hue with the old saturation.
    SettingValues = true;
    HueSlider->SetCurveValue(static_cast<float>(std::clamp(hue, 0.0, 1.0)));
    SatSlider->SetCurveValue(static_cast<float>(std::clamp(sat, 0.0, 1.0)));
    SettingValues = false;
    ColourKnobChange(HueSlider);
}

// Loads a style without firing the owner's events. Only the colour of the selected role is shown
// in the colour controls; the other is kept until its button is pressed.
void TNotesStyleForm::SetValues(int32_t aTextSize, uint8_t aTextStyle, TColor aBackground, TColor aTextColour) {
    SettingValues = true;
    TextSize = aTextSize;
    TextSizeKnob->SetCurveValue(static_cast<float>(aTextSize));
    TextSizeReadout->SetCaption(std::to_string(aTextSize));
    TextStyle = aTextStyle;
    BoldButton->SetValue(aTextStyle & tsBold ? 1 : 0);
    ItalicButton->SetValue(aTextStyle & tsItalic ? 1 : 0);
    UnderlineButton->SetValue(aTextStyle & tsUnderline ? 1 : 0);
    TextColour = aTextColour;
    Background = aBackground;
    SetColour(TextColourButton->Value() ? TextColour : Background);
    CopySnapshotLabel->SetCaption("");
    SettingValues = false;
}

void TNotesStyleForm::SetCustomColours(const std::array<TColor, CustomColourCount>& Colours, int32_t LastIndex) {
    // LastIndex is inclusive and capped at the last swatch; -1 changes nothing.
    for (int32_t i = 0; i <= std::min(LastIndex, CustomColourCount - 1); ++i) {
        CustomColours[static_cast<size_t>(i)]->SetColor(Colours[static_cast<size_t>(i)]);
        // A colour never given (0) leaves the swatch empty: a touch stores the colour under edit.
        CustomColourSet[static_cast<size_t>(i)] = Colours[static_cast<size_t>(i)] != 0;
    }
}

void TNotesStyleForm::SetColour(TColor Colour) {
    // SetValues calls this with the flag already set, so the earlier state is put back rather than
    // cleared.
    const bool setting = SettingValues;
    SettingValues = true;
    // Only the colour under edit and the controls change here. Storing it for the text or
    // background and telling the owner is left to ApplyColour.
    EditingColour = Colour;
    ColourChosen->SetColor(Colour);
    const tHSL hsl = ColourToHSL(Colour);
    ColourBrightnessKnob->SetCurveValue(static_cast<float>(hsl.Lightness));
    HueSlider->SetCurveValue(static_cast<float>(hsl.Hue));
    SatSlider->SetCurveValue(static_cast<float>(hsl.Saturation));
    SettingValues = setting;
}

// Leaves the knob and sliders where they are. Dragging the brightness to black therefore does not
// lose the hue and saturation, which could not be worked out again from black.
void TNotesStyleForm::ApplyColour(TColor Colour) {
    EditingColour = Colour;
    ColourChosen->SetColor(Colour);
    if (TextColourButton->Value()) {
        TextColour = Colour;
        Fire(OnColourChange, this);
    } else {
        Background = Colour;
        Fire(OnBackgroundChange, this);
    }
}

void TNotesStyleForm::ColourKnobChange(TObject*) {
    if (SettingValues) return;
    tHSL hsl;
    hsl.Lightness = ColourBrightnessKnob->CurveValue();
    hsl.Saturation = SatSlider->CurveValue();
    hsl.Hue = HueSlider->CurveValue();
    ApplyColour(HSLToColour(hsl));
    // After a change by hand the style no longer matches the snapshot it was copied from, so its
    // name goes.
    CopySnapshotLabel->SetCaption("");
    HueSlider->Invalidate();
    SatSlider->Invalidate();
}

void TNotesStyleForm::ColourButtonChange(TObject* Sender) {
    auto* pressed = static_cast<tPXButton32*>(Sender);
    tPXButton32* other = pressed == TextColourButton ? BackgroundColourButton : TextColourButton;
    const bool setting = SettingValues;
    SettingValues = true;
    // Keeps exactly one role on. Pressing text sets background to 0, and if that runs this handler
    // for background, it gives text the 1 it already has.
    other->SetValue(pressed->Value() ? 0 : 1);
    SettingValues = setting;
    // Shows the stored colour of the role now chosen; nothing is reported, since no colour has
    // changed.
    SetColour(TextColourButton->Value() ? TextColour : Background);
    // The encoder's display names the role its brightness knob now edits.
    if (TouchTurnerCalls().TouchTurnerControl() == ColourBrightnessKnob) DisplayTouchTurn(ColourBrightnessKnob);
}

void TNotesStyleForm::TextSizeKnobChange(TObject*) {
    TextSize = static_cast<int32_t>(std::lround(TextSizeKnob->CurveValue()));
    TextSizeReadout->SetCaption(std::to_string(TextSize));
    // The size and readout follow the knob even while a style is loaded, but only a change by the
    // user is reported.
    if (SettingValues) return;
    Fire(OnTextChange, this);
    CopySnapshotLabel->SetCaption("");
}

void TNotesStyleForm::StyleButtonChange(TObject*) {
    if (SettingValues) return;
    // The style is built afresh from all three buttons, so bold and underline together give both
    // bits.
    TextStyle = static_cast<uint8_t>((BoldButton->Value() ? tsBold : 0) | (ItalicButton->Value() ? tsItalic : 0) |
                                     (UnderlineButton->Value() ? tsUnderline : 0));
    Fire(OnTextChange, this);
    CopySnapshotLabel->SetCaption("");
}

void TNotesStyleForm::SetFromSnapshotIndex(int32_t Index) {
    const tConsoleSnapshot* s = CurrentListSnapshot(Index);
    // An index without a snapshot leaves the form and FromSnapshotIndex as they were.
    if (!s) return;
    FromSnapshotIndex = Index;
    SetValues(s->NotesFontSize, s->NotesFontStyle, s->NotesColour, s->NotesFontColour);
    std::string text = SnapshotNumberToStr(s->Number);
    if (!s->Name.str().empty()) text += " " + s->Name.str();
    // Set after SetValues, which clears this label.
    CopySnapshotLabel->SetCaption(text);
}

void TNotesStyleForm::ScrollCopySnapshot(int32_t Direction) {
    const int32_t count = CurrentListCount();
    if (count <= 0) return;
    // The steps stop at both ends of the list. At entry 0 a step of -1 stays at 0, and the method
    // returns without firing events.
    const int32_t to = std::clamp(FromSnapshotIndex + Direction, 0, count - 1);
    if (to == FromSnapshotIndex) return;
    SetFromSnapshotIndex(to);
    // The owner copies the whole style.
    Fire(OnColourChange, this);
    Fire(OnBackgroundChange, this);
    Fire(OnTextChange, this);
}

void TNotesStyleForm::CopySnapshotButtonTouch(TObject* Sender) {
    ScrollCopySnapshot(static_cast<tPXButton32*>(Sender)->Tag);
    // At 250 ms a tick, a held button repeats first after about half a second, then four times a
    // second.
    RepeatCount = 2;
    RepeatTimer->SetEnabled(true);
}

// The first repeat comes at the second tick, then one at every tick while a button is held.
void TNotesStyleForm::RepeatTimerEvent(TObject*) {
    if (RepeatCount > 0) --RepeatCount;
    if (RepeatCount > 0) return;
    // The held button is looked up at each tick. If neither is held any more, the timer switches
    // itself off without a step.
    if (CopySnapshotUpButton->TouchCount > 0) ScrollCopySnapshot(-1);
    else if (CopySnapshotDownButton->TouchCount > 0) ScrollCopySnapshot(1);
    else RepeatTimer->SetEnabled(false);
}

void TNotesStyleForm::CustomColourTouch(TObject* Sender) {
    auto* swatch = static_cast<tPXBevel32*>(Sender);
    const auto i = static_cast<size_t>(swatch->Tag);
    // A negative Tag turns into a huge size_t, so this one test covers both ends.
    if (i >= CustomColours.size()) return;
    // A touch stores the colour under edit if "add colour" is on or the swatch is still empty;
    // otherwise it uses the swatch's colour.
    if (AddCustomColourButton->Value() || !CustomColourSet[i]) {
        swatch->SetColor(EditingColour);
        CustomColourSet[i] = true;
        // The sender is the swatch, not the form, so the owner can see which one changed.
        Fire(OnCustomColourChange, swatch);
        // "add colour" holds for one swatch only.
        AddCustomColourButton->SetValue(0);
        return;
    }
    // SetColour moves the controls without reporting; ApplyColour then stores the colour for the
    // chosen role and tells the owner.
    SetColour(swatch->Color());
    ApplyColour(swatch->Color());
}

// The base constructor builds every control, and those not needed are hidden here. Text stays the
// chosen role, so the picked colour lands in TextColour and is reported through OnColourChange.
TColourPickForm::TColourPickForm(TComponent* AOwner) : TNotesStyleForm(AOwner) {
    SetName("ColourPickForm");
    SetCaption("Select Colour");
    SetClientWidth(301);
    SetClientHeight(220);
    // The colour controls only; the text colour role stays selected.
    // The copy controls lie outside the smaller panel; hidden too, so no touch reaches them.
    for (TControl* c : std::initializer_list<TControl*>{TextSizeKnob, TextSizeReadout, TextSizeLabel, TextColourButton,
                                                        BackgroundColourButton, BoldButton, ItalicButton, UnderlineButton,
                                                        CopySnapshotCaption, CopySnapshotLabel, CopySnapshotUpButton,
                                                        CopySnapshotDownButton})
        c->SetVisible(false);
}

void TColourPickForm::FormCreate(TObject* Sender) {
    TNotesStyleForm::FormCreate(Sender);
    // SetValues replaces this title, so it has to be called after FormCreate.
    TouchTurnTitle = "SET COLOUR";
}

void TColourPickForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TNotesStyleForm::FormClose(Sender, Action);
    Fire(OnPanelClose, this);
}

void TColourPickForm::SetValues(TColor Colour, const std::string& aTouchTurnTitle) {
    // The title is cut to 30 characters; shorter ones pass unchanged.
    TouchTurnTitle = aTouchTurnTitle.substr(0, 30);
    // The present size, style and background are handed back as they are, so only the colour
    // changes.
    TNotesStyleForm::SetValues(TextSize, TextStyle, Background, Colour);
}

} // namespace zx
