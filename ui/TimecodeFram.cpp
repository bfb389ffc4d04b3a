/*
 * Shows a timecode in quarter frames as four two-digit fields and turns edits of those fields back
 * into a timecode. SetValue splits the number into the parts Hours, Minutes, Seconds and Frames
 * and shows them; an edit goes the other way, through LabelValueChange or a label's change event
 * into FieldChange, which checks the text, stores the part, recomposes Timecode and calls
 * OnChange. The stored parts, not the captions, are what counts: a refused text is overwritten
 * from them. A touch first gives a field the touch-turn encoder, and a further touch opens it for
 * typing.
 */
#include "ui/TimecodeFram.h"

#include <algorithm>
#include <cctype>

#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// A whole number, as typed: optional blanks and sign, then digits only.
bool TextToInteger(const std::string& Text, int32_t& Value) {
    size_t i = 0, end = Text.size();
    while (i < end && Text[i] == ' ') ++i;
    while (end > i && Text[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
    // An empty text, blanks alone or a lone sign end here, before Value is written.
    if (i == end) return false;
    int64_t n = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(uint8_t(Text[i]))) return false;
        n = n * 10 + (Text[i] - '0');
        // Checked after each digit, so n cannot overflow however long the text is. The limit also
        // holds for negative numbers, so -2147483648 is refused.
        if (n > INT32_MAX) return false;
    }
    Value = int32_t(negative ? -n : n);
    return true;
}

// The precision pads with zeros: 7 gives "07", while a number of three digits would keep them all.
std::string TimecodeFramTwoDigits(int32_t n) { return FormatText("%.2d", n); }

} // namespace

TTimecodeFrame::TTimecodeFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("TimecodeFrame");
    SetBounds(0, 0, 170, 40);

    static constexpr const char* LabelNames[4] = {"HoursLabel", "MinutesLabel", "SecondsLabel", "FramesLabel"};
    static constexpr const char* AreaNames[4] = {"HoursIndicator", "MinutesIndicator", "SecondsIndicator",
                                                 "FramesIndicator"};
    // Upper ends for the dials, in field order. The first three agree with FieldMaximum; the last
    // one holds until SetDecimal replaces it.
    static constexpr int32_t Maxima[4] = {23, 59, 59, 24};
    std::array<tPXLabel32**, 4> labels = {&HoursLabel, &MinutesLabel, &SecondsLabel, &FramesLabel};
    std::array<tIndicator32**, 4> areas = {&HoursIndicator, &MinutesIndicator, &SecondsIndicator, &FramesIndicator};
    using TNotify = void (TTimecodeFrame::*)(TObject*);
    using TMove = void (TTimecodeFrame::*)(TObject*, TShiftState, int32_t, int32_t);
    static constexpr TNotify Changes[4] = {&TTimecodeFrame::HoursLabelChange, &TTimecodeFrame::MinutesLabelChange,
                                           &TTimecodeFrame::SecondsLabelChange, &TTimecodeFrame::FramesLabelChange};
    static constexpr TNotify Touches[4] = {&TTimecodeFrame::HoursIndicatorTouch, &TTimecodeFrame::MinutesIndicatorTouch,
                                           &TTimecodeFrame::SecondsIndicatorTouch, &TTimecodeFrame::FramesIndicatorTouch};
    static constexpr TMove Moves[4] = {&TTimecodeFrame::HoursIndicatorMouseMove,
                                       &TTimecodeFrame::MinutesIndicatorMouseMove,
                                       &TTimecodeFrame::SecondsIndicatorMouseMove,
                                       &TTimecodeFrame::FramesIndicatorMouseMove};
    for (int32_t i = 0; i < 4; ++i) {
        // The fields start at 4, 46, 88 and 130. Each is 30 wide, so the last ends at 160 within
        // the frame's 170, and 12 pixels stay free between two fields for a separator.
        const int32_t left = 4 + i * 42;
        // The touch area lies behind its field and around it.
        auto* area = Make<tIndicator32>(this);
        area->SetName(AreaNames[i]);
        area->SetParent(this);
        area->SetBounds(left - 2, 0, 34, 40);
        area->TouchRect = area->BoundsRect();
        area->SetColor(clNone);
        // The handler is captured by value because i has moved on by the time the event fires.
        area->OnTouch = [this, h = Touches[i]](TObject* S) { (this->*h)(S); };
        area->OnMouseMove = [this, h = Moves[i]](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
            (this->*h)(S, Sh, X, Y);
        };
        *areas[size_t(i)] = area;

        auto* label = Make<tPXLabel32>(this);
        label->SetName(LabelNames[i]);
        label->SetParent(this);
        label->SetBounds(left, 8, 30, 24);
        label->TouchRect = label->BoundsRect();
        label->SetAlignment(taCenter);
        label->SetColor(clBlack);
        label->Font().SetColor(clWhite);
        label->Font().SetSize(12);
        label->SetBorderSize(1);
        label->SetNumeric(true);
        label->SetGlobalEditor(true);
        // Typing stays off until FieldTouch finds that the field already holds the encoder.
        label->SetEditable(false);
        label->SetCurveMax(float(Maxima[i]));
        label->SetCaption("00");
        label->OnChange = [this, h = Changes[i]](TObject* S) { (this->*h)(S); };
        label->OnValueChange = [this](TObject* S) { LabelValueChange(S); };
        // Letting go of the label does the same as touching the area around it, so both ways end
        // in FieldTouch with the same index.
        label->OnRelease = [this, h = Touches[i]](TObject* S) { (this->*h)(S); };
        label->OnMouseMove = area->OnMouseMove;
        *labels[size_t(i)] = label;
    }
    std::array<TLabel**, 3> separators = {&ColonLabel1, &ColonLabel2, &DecimalPointLabel};
    static constexpr const char* SeparatorNames[3] = {"ColonLabel1", "ColonLabel2", "DecimalPointLabel"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* l = Make<TLabel>(this);
        l->SetName(SeparatorNames[i]);
        l->SetParent(this);
        l->SetBounds(35 + i * 42, 10, 8, 20);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(12);
        l->SetCaption(":");
        *separators[size_t(i)] = l;
    }
}

// ---- Value ----

void TTimecodeFrame::SetValue(int64_t aValue) {
    // A day's last quarter frame is the largest timecode: one more would show as 00:00:00:00.
    const int64_t last = std::max<int64_t>(0, int64_t(Session().QuarterFramesPerDay) - 1);
    // The lower limit of 0 on last keeps the clamp's bounds in order when the session has no day
    // length. With 8640000 quarter frames in a day, 9000000 is held at 8639999.
    Timecode = uint32_t(std::clamp<int64_t>(aValue, 0, last));
    const tTimecodeFields t = FramesToTime(Timecode, fDecimal);
    Hours = t.Hours;
    Minutes = t.Minutes;
    Seconds = t.Seconds;
    Frames = t.Frames;
    // All four parts are stored before the first label changes. If a label reports its new value,
    // FieldChange finds it equal to the part and neither recomposes Timecode nor calls OnChange.
    for (const TField& f : Fields()) f.Label->SetValue(*f.Part);
}

void TTimecodeFrame::SetDecimal(bool Value) {
    // Set first, because FieldMaximum, SetValue and ShowTouchTurnLCD below all read it.
    fDecimal = Value;
    DecimalPointLabel->SetCaption(Value ? "." : ":");
    FramesLabel->SetCurveMax(float(FieldMaximum(3)));
    if (FramesHeaderLabel) FramesHeaderLabel->SetCaption(Value ? "1/100th" : "frames");
    // The position stays and is split anew, since the last part now counts in another unit.
    SetValue(Timecode);
    ShowTouchTurnLCD();
}

// At 25 frames per second the last field ends at 24, in decimal mode at 99. A frame rate of 0
// gives 0 rather than -1.
int32_t TTimecodeFrame::FieldMaximum(int32_t Index) const {
    switch (Index) {
    case 0: return 23;
    case 1:
    case 2: return 59;
    default: return fDecimal ? 99 : std::max(0, Session().FramesPerSecond - 1);
    }
}

// ---- Editing ----

void TTimecodeFrame::FinishEditing() {
    for (const TField& f : Fields())
        if (f.Label->Editor) f.Label->EditorExit(f.Label->Editor);
}

// Takes typed and turned input alike. Typing "7" over hours of 5 stores 7, recomposes Timecode,
// calls OnChange and leaves the caption as "07"; "24" is refused and the caption returns to "05".
void TTimecodeFrame::FieldChange(int32_t Index) {
    const TField f = Fields()[size_t(Index)];
    int32_t n = 0;
    if (TextToInteger(f.Label->Caption(), n) && n >= 0 && n <= FieldMaximum(Index) && n != *f.Part) {
        *f.Part = uint8_t(n);
        // Built from the four parts alone, so any share of the old position finer than the last
        // field is dropped by an edit.
        Timecode = TimeToFrames(Hours, Minutes, Seconds, Frames, fDecimal);
        if (OnChange) OnChange(this);
    }
    // A refused text goes back to the stored part.
    f.Label->SetCaption(TimecodeFramTwoDigits(*f.Part));
    // Setting the value can come back here through LabelValueChange; the test ends that round once
    // label and part agree.
    if (f.Label->Value() != *f.Part) f.Label->SetValue(*f.Part);
}

void TTimecodeFrame::HoursLabelChange(TObject*) { FieldChange(0); }
void TTimecodeFrame::MinutesLabelChange(TObject*) { FieldChange(1); }
void TTimecodeFrame::SecondsLabelChange(TObject*) { FieldChange(2); }
void TTimecodeFrame::FramesLabelChange(TObject*) { FieldChange(3); }

// Writes the value into the caption first, because FieldChange, reached through the label's
// OnChange, reads the caption and not the value.
void TTimecodeFrame::LabelValueChange(TObject* Sender) {
    const int32_t i = FieldIndex(Sender);
    if (i < 0) return;
    tPXLabel32* label = Fields()[size_t(i)].Label;
    label->SetCaption(TimecodeFramTwoDigits(label->Value()));
    if (label->OnChange) label->OnChange(label);
}

// Finds a field by its label or its touch area. Any other control gives -1, which callers must
// test before they index Fields().
int32_t TTimecodeFrame::FieldIndex(const TObject* Control) {
    const auto fields = Fields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Label == Control || fields[i].Area == Control) return int32_t(i);
    return -1;
}

// ---- Touch-turn encoder ----

void TTimecodeFrame::FieldTouch(int32_t Index) {
    const TField f = Fields()[size_t(Index)];
    if (TouchTurnerCalls().TouchTurnerControl() == f.Label) f.Label->SetEditable(true);
    else AssignTouchTurn(f.Label, f.Area);
}

void TTimecodeFrame::FieldMouseMove(int32_t Index) {
    const TField f = Fields()[size_t(Index)];
    TControl* current = TouchTurnerCalls().TouchTurnerControl();
    // Moving over a field passes the encoder on only if some control already holds it; with none
    // assigned, a touch is needed first.
    if (current && current != f.Label) AssignTouchTurn(f.Label, f.Area);
}

void TTimecodeFrame::HoursIndicatorTouch(TObject*) { FieldTouch(0); }
void TTimecodeFrame::MinutesIndicatorTouch(TObject*) { FieldTouch(1); }
void TTimecodeFrame::SecondsIndicatorTouch(TObject*) { FieldTouch(2); }
void TTimecodeFrame::FramesIndicatorTouch(TObject*) { FieldTouch(3); }
void TTimecodeFrame::HoursIndicatorMouseMove(TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(0); }
void TTimecodeFrame::MinutesIndicatorMouseMove(TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(1); }
void TTimecodeFrame::SecondsIndicatorMouseMove(TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(2); }
void TTimecodeFrame::FramesIndicatorMouseMove(TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(3); }

void TTimecodeFrame::AssignTouchTurn(tPXLabel32* Field, TControl* TouchArea) {
    // Assigned before the display is written, as ShowTouchTurnLCD asks which control holds the
    // encoder.
    TouchTurnerCalls().TouchTurnerAssign(Field, TouchArea);
    ShowTouchTurnLCD();
}

void TTimecodeFrame::ShowTouchTurnLCD() {
    TControl* c = TouchTurnerCalls().TouchTurnerControl();
    const int32_t i = FieldIndex(c);
    // Writes nothing unless a label of this frame holds the encoder, so another control's display
    // text is left alone.
    if (i < 0 || c != Fields()[size_t(i)].Label) return;
    std::string name;
    if (c == FramesLabel) {
        name = fDecimal ? "1/100th SEC" : "FRAMES";
    } else {
        // "HoursLabel" becomes "Hours" and then "HOURS". A name without "Label" would be used
        // whole, since substr accepts npos as a length.
        name = c->Name().substr(0, c->Name().find("Label"));
        for (char& ch : name) ch = char(std::toupper(uint8_t(ch)));
    }
    TouchTurnerCalls().TouchTurnerSetLCD(TouchTurnTitle.substr(0, 31), TouchTurnName.substr(0, 31), "", name);
}

} // namespace zx
