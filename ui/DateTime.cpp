/*
 * Lets the user edit a date and time in five two-digit fields and sets the system clock from them,
 * on this console and, when forwarded, on mirrored ones. EditedTime is the form's single store:
 * typing, the arrow buttons and the touch turner all end in FieldLabelChange, which checks the
 * number, stores it and writes the stored value back to the field. OK packs EditedTime into two
 * integers for SetDateTimeCommand, which unpacks them, sets the clock and refreshes an open form
 * other than the caller. The panel is opened and closed through DateTimePanelCommand, and the
 * global DateTimeForm pointer keeps it to one instance.
 */
#include "ui/DateTime.h"

#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "platform/MessageProc.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// One column of the form: the component names, the caption, the left edge and the range of the
// number shown.
struct tFieldDesign {
    const char* Label;
    const char* Indicator;
    const char* Up;
    const char* Down;
    const char* Caption;
    int32_t Left;
    int32_t Min, Max;
};
// The rows are indexed with the same numbers as fFields, fdDay to fdMinutes, so their order must
// match those constants. The year's range is that of its two digits; FieldLabelChange adds the
// century.
constexpr tFieldDesign Fields[TDateTimeForm::FieldCount] = {
    {"DayLabel", "DayIndicator", "DayUpButton", "DayDownButton", "day", 24, 1, 31},
    {"MonthLabel", "MonthIndicator", "MonthUpButton", "MonthDownButton", "month", 100, 1, 12},
    {"YearLabel", "YearIndicator", "YearUpButton", "YearDownButton", "year", 176, 0, 99},
    {"HoursLabel", "HoursIndicator", "HourUpButton", "HourDownButton", "hour", 272, 0, 23},
    {"MinutesLabel", "MinutesIndicator", "MinuteUpButton", "MinuteDownButton", "min", 348, 0, 59},
};

constexpr int32_t FieldWidth = 52;
constexpr int32_t FieldHeight = 40;
constexpr int32_t CaptionTop = 40;
constexpr int32_t UpTop = 58;
constexpr int32_t FieldTop = 92;
constexpr int32_t DownTop = 136;
constexpr int32_t ButtonHeight = 30;
// The fixed size of a field's touch area, centred on the field.
constexpr int32_t AreaWidth = 68;
constexpr int32_t AreaHeight = 44;
// Counts of the repeat timer at which a held button steps.
constexpr int32_t RepeatSteps[] = {24, 18, 14, 10, 6, 4, 2, 0};


// The whole text as a decimal integer.
bool ParseInteger(const std::string& Text, int32_t& Value) {
    size_t b = 0, e = Text.size();
    while (b < e && std::isspace(uint8_t(Text[b]))) ++b;
    while (e > b && std::isspace(uint8_t(Text[e - 1]))) --e;
    // Blank text is no number, and the dereference below needs at least one character.
    if (b == e) return false;
    const char* first = Text.data() + b;
    // std::from_chars accepts a minus sign but not a plus sign.
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, Text.data() + e, Value);
    // Everything up to the trimmed end must have been read, so "12a" fails, as does a number too
    // large for int32_t.
    return ec == std::errc() && end == Text.data() + e;
}

std::string TwoDigits(int32_t Value) { return FormatText("%.2d", Value); }

// The field's component name up to "Label", in capitals (DAY ... MINUTES).
std::string TouchTurnName(const tPXLabel32& Field) {
    std::string name = Field.Name();
    if (size_t at = name.find("Label"); at != std::string::npos) name.resize(at);
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    return name;
}

// The command list's 121/1: macros, OSC, the remote interface and mirrored consoles.
void SetDateTimeFromOutside(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Forward) {
    // The setting guards only this route; the panel's OK button calls SetDateTimeCommand directly.
    if (!DateTimeGlobals().AllowRemoteSetDateTime) {
        WriteLogLine("Set Date & Time from outside the date and time panel refused: the console setting does not "
                     "allow it");
        return;
    }
    // Forward and Value change places between the two signatures, and a mix-up would still compile
    // because bool and int32_t convert into each other. The null caller lets an open panel be
    // refreshed with the new time.
    SetDateTimeCommand(SubID, Index, Forward, Value, nullptr);
}

} // namespace

// Draws a solid triangle, one line per row, widening by a pixel on both sides. Row 0 covers
// columns 7 to 8 and row 7 columns 0 to 15; row 8 would run from -1 to 16 and is held to 0 to 15.
// For the down arrow the same rows are laid from the bottom upwards.
TGlyphStrip ArrowHeadGlyph(bool Up) {
    constexpr int32_t w = 16, h = 9;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    for (int32_t row = 0; row < h; ++row) {
        const int32_t y = Up ? row : h - 1 - row;
        g->HorzLine(w / 2 - row - 1 < 0 ? 0 : w / 2 - row - 1, y, w / 2 + row < w ? w / 2 + row : w - 1, clWhite32);
    }
    g->DrawMode = dmBlend;
    return g;
}

tDateTimeGlobals& DateTimeGlobals() {
    static tDateTimeGlobals g;
    return g;
}

// Forgets the form pointer and returns the settings to their defaults; it does not free a form
// that is still open.
void ResetDateTimeGlobals() { DateTimeGlobals() = tDateTimeGlobals{}; }

// ---- The form ----

TDateTimeForm::TDateTimeForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("DateTimeForm");
    SetBounds(Left(), Top(), 426, 236);
    SetTitle("Set Date & Time");

    // The two hidden buttons only hold the arrow glyphs, which FormCreate hands to the up and down
    // buttons of the fields.
    DarkArrowUpButton = Make<tPXButton32>(this);
    DarkArrowUpButton->SetName("DarkArrowUpButton");
    DarkArrowUpButton->SetParent(this);
    DarkArrowUpButton->SetNumGlyphs(1);
    DarkArrowUpButton->SetGlyphs(ArrowHeadGlyph(true));
    DarkArrowUpButton->SetVisible(false);
    DarkArrowDownButton = Make<tPXButton32>(this);
    DarkArrowDownButton->SetName("DarkArrowDownButton");
    DarkArrowDownButton->SetParent(this);
    DarkArrowDownButton->SetNumGlyphs(1);
    DarkArrowDownButton->SetGlyphs(ArrowHeadGlyph(false));
    DarkArrowDownButton->SetVisible(false);

    auto caption = [this](const std::string& Text, int32_t Left, int32_t Top, int32_t Width) {
        auto* l = Make<TLabel>(this);
        l->SetParent(this);
        l->SetAutoSize(false);
        l->SetBounds(Left, Top, Width, 16);
        l->SetAlignment(taCenter);
        l->Font().SetColor(clWhite);
        l->SetCaption(Text);
    };
    // The touch areas lie under the fields and buttons.
    for (int i = 0; i < FieldCount; ++i) {
        const tFieldDesign& d = Fields[i];
        auto* area = Make<tIndicator32>(this);
        area->SetName(d.Indicator);
        area->SetParent(this);
        // The area is larger than the field, so the offsets are negative: (52 - 68) / 2 = -8 and
        // (40 - 44) / 2 = -2, an overhang of 8 pixels at each side and 2 above and below.
        area->SetBounds(d.Left + (FieldWidth - AreaWidth) / 2, FieldTop + (FieldHeight - AreaHeight) / 2, AreaWidth,
                        AreaHeight);
        // The handlers capture the index, not the label, because the labels are not created until
        // the next loop.
        area->OnTouch = [this, i](TObject*) { FieldIndicatorTouch(i); };
        area->OnMouseMove = [this, i](TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(i); };
        fFields[size_t(i)].Indicator = area;
    }
    for (int i = 0; i < FieldCount; ++i) {
        const tFieldDesign& d = Fields[i];
        caption(d.Caption, d.Left - 4, CaptionTop, FieldWidth + 8);
        auto button = [this](const char* Name, int32_t Left, int32_t Top) {
            auto* b = Make<tPXButton32>(this);
            b->SetName(Name);
            b->SetParent(this);
            b->SetBounds(Left, Top, FieldWidth, ButtonHeight);
            b->SetColor(0x414141);
            b->OnTouch = [this](TObject* S) { UpDownButtonTouch(S); };
            return b;
        };
        fFields[size_t(i)].Up = button(d.Up, d.Left, UpTop);
        fFields[size_t(i)].Down = button(d.Down, d.Left, DownTop);

        auto* field = Make<tPXLabel32>(this);
        field->SetName(d.Label);
        field->SetParent(this);
        field->SetBounds(d.Left, FieldTop, FieldWidth, FieldHeight);
        field->SetColor(clBlack);
        field->SetBorderSize(1);
        field->Font().SetName("Arial");
        field->Font().SetSize(16);
        field->Font().SetStyle(fsBold);
        field->Font().SetColor(clWhite);
        field->SetAlignment(taCenter);
        field->SetNumeric(true);
        field->MaxLength = 2;
        field->SetCurveMin(float(d.Min));
        field->SetCurveMax(float(d.Max));
        field->SetCaption("00");
        field->OnChange = [this, i](TObject*) { FieldLabelChange(i); };
        // Value changes from the arrow buttons arrive here, and typed text through OnChange above;
        // both end in FieldLabelChange.
        field->OnValueChange = [this, i](TObject*) { FieldValueChange(i); };
        field->OnRelease = [this, i](TObject*) { FieldIndicatorTouch(i); };
        field->OnMouseMove = [this, i](TObject*, TShiftState, int32_t, int32_t) { FieldMouseMove(i); };
        fFields[size_t(i)].Label = field;
    }
    // The separators fill the 24 pixel gaps between fields: day ends at 24 + 52 = 76 and month
    // starts at 100.
    caption("/", Fields[0].Left + FieldWidth, FieldTop + 10, 24);
    caption("/", Fields[1].Left + FieldWidth, FieldTop + 10, 24);
    caption(":", Fields[3].Left + FieldWidth, FieldTop + 10, 24);
    // The named members point at the same controls as fFields, so replacing one means updating
    // both.
    DayLabel = fFields[fdDay].Label;
    MonthLabel = fFields[fdMonth].Label;
    YearLabel = fFields[fdYear].Label;
    HoursLabel = fFields[fdHours].Label;
    MinutesLabel = fFields[fdMinutes].Label;
    DayIndicator = fFields[fdDay].Indicator;
    MonthIndicator = fFields[fdMonth].Indicator;
    YearIndicator = fFields[fdYear].Indicator;
    HoursIndicator = fFields[fdHours].Indicator;
    MinutesIndicator = fFields[fdMinutes].Indicator;
    DayUpButton = fFields[fdDay].Up;
    DayDownButton = fFields[fdDay].Down;
    MonthUpButton = fFields[fdMonth].Up;
    MonthDownButton = fFields[fdMonth].Down;
    YearUpButton = fFields[fdYear].Up;
    YearDownButton = fFields[fdYear].Down;
    HourUpButton = fFields[fdHours].Up;
    HourDownButton = fFields[fdHours].Down;
    MinuteUpButton = fFields[fdMinutes].Up;
    MinuteDownButton = fFields[fdMinutes].Down;

    OKButton = Make<tPXButton32>(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    // Spans the hours and minutes columns, 272 to 400, as Cancel spans day and month, 24 to 152.
    OKButton->SetBounds(Fields[3].Left, 184, 128, 40);
    OKButton->SetColor(0x008000);
    OKButton->SetAlignment(taCenter);
    OKButton->SetCaption("      OK");
    OKButton->OnChange = [this](TObject* S) { OKButtonChange(S); };
    CancelButton = Make<tPXButton32>(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetParent(this);
    CancelButton->SetBounds(Fields[0].Left, 184, 128, 40);
    CancelButton->SetColor(0x000080);
    CancelButton->SetAlignment(taCenter);
    CancelButton->SetCaption("Cancel ");
    CancelButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    // Stays off until UpDownButtonTouch starts it; IncDec turns it off again.
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };
}

void TDateTimeForm::FormCreate(TObject* Sender) {
    // The editor starts from the present time. EditedTime has to be filled before GetValues at the
    // end copies it to the fields.
    const TLocalTime now = LocalTimeNow();
    EditedTime = {uint16_t(now.Year), uint16_t(now.Month), 0, uint16_t(now.Day), uint16_t(now.Hour),
                  uint16_t(now.Minute), uint16_t(now.Second), 0};
    DontRescale = true;
    TTouchForm::FormCreate(Sender);
    SetVarPointer(&DateTimeGlobals().DateTimeForm);
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    OnDestroy = [this, then = std::move(OnDestroy)](TObject* S) {
        // The comparison keeps a form that is going away from clearing the pointer to another one.
        if (DateTimeGlobals().DateTimeForm == this) DateTimeGlobals().DateTimeForm = nullptr;
        if (then) then(S);
    };
    for (tPXButton32* b : {OKButton, CancelButton}) {
        b->InvertOuterBorder = true;
        b->DownNotify = false;
    }
    for (const tFieldControls& f : fFields) {
        f.Up->SetNumGlyphs(1);
        f.Up->SetGlyphs(DarkArrowUpButton->Glyphs());
        f.Up->CentreGlyphs(true, true);
        f.Down->SetNumGlyphs(1);
        f.Down->SetGlyphs(DarkArrowDownButton->Glyphs());
        f.Down->CentreGlyphs(true, true);
    }
    GetValues();
}

int32_t TDateTimeForm::FieldPart(int Field) const {
    switch (Field) {
    case fdDay:
        return EditedTime.wDay;
    case fdMonth:
        return EditedTime.wMonth;
    case fdYear:
        // Only the last two digits are shown: 2025 gives 25.
        return EditedTime.wYear % 100;
    case fdHours:
        return EditedTime.wHour;
    default:
        return EditedTime.wMinute;
    }
}

// Copies EditedTime to the fields, for a new form and after a time set from elsewhere.
void TDateTimeForm::GetValues() {
    for (int i = 0; i < FieldCount; ++i) {
        tPXLabel32* field = FieldLabel(i);
        if (!field) return;   // before the fields exist
        field->SetCaption(TwoDigits(FieldPart(i)));
        // The handler is taken off while the value is set, since FieldValueChange would store the
        // shown number back into EditedTime. A year of 1999 shows as 99 and would come back as
        // 2099.
        auto handler = std::move(field->OnValueChange);
        field->SetValue(FieldPart(i));
        field->OnValueChange = std::move(handler);
    }
    CheckValidDate();
}

// Enables OK only if the day exists in the chosen month. The day itself is left alone: 31 with
// month 4 disables OK until either is changed.
void TDateTimeForm::CheckValidDate() {
    int32_t last = 31;
    switch (EditedTime.wMonth) {
    case 2:
        // Every fourth year is a leap year throughout 2000 to 2099, the years the field can store,
        // because 2000 was one too.
        last = EditedTime.wYear % 4 == 0 ? 29 : 28;
        break;
    case 4:
    case 6:
    case 9:
    case 11:
        last = 30;
        break;
    default:
        break;
    }
    OKButton->SetEnabled(EditedTime.wDay <= last);
}

// Takes the field's caption as input. A number in range goes to EditedTime; anything else, such as
// 45 for the hours or blank text, leaves the stored part as it was.
void TDateTimeForm::FieldLabelChange(int Field) {
    tPXLabel32* field = FieldLabel(Field);
    const tFieldDesign& d = Fields[Field];
    int32_t n = 0;
    if (ParseInteger(field->Caption(), n)) {
        // Two digits stand for a year of this century: 25 becomes 2025, which is then checked
        // against 2000 to 2099.
        if (Field == fdYear) n += 2000;
        const int32_t lo = Field == fdYear ? 2000 : d.Min, hi = Field == fdYear ? 2099 : d.Max;
        if (n >= lo && n <= hi) {
            switch (Field) {
            case fdDay:
                EditedTime.wDay = uint16_t(n);
                break;
            case fdMonth:
                EditedTime.wMonth = uint16_t(n);
                break;
            case fdYear:
                EditedTime.wYear = uint16_t(n);
                break;
            case fdHours:
                EditedTime.wHour = uint16_t(n);
                break;
            default:
                EditedTime.wMinute = uint16_t(n);
                break;
            }
        }
    }
    // The field shows what is stored, whatever was typed.
    field->SetCaption(TwoDigits(FieldPart(Field)));
    // Without taking the handler off, setting the value could lead through FieldValueChange back
    // into this method.
    auto handler = std::move(field->OnValueChange);
    field->SetValue(FieldPart(Field));
    field->OnValueChange = std::move(handler);
    CheckValidDate();
}

void TDateTimeForm::FieldValueChange(int Field) {
    tPXLabel32* field = FieldLabel(Field);
    // The caption has to be written first, because FieldLabelChange reads the number from there
    // and not from Value.
    field->SetCaption(TwoDigits(field->Value()));
    FieldLabelChange(Field);
}

// Connects the touch turner to the field and puts the field's name on its display, for instance
// DAY under DATE/TIME.
void TDateTimeForm::AssignTouchTurn(tPXLabel32* Field, tIndicator32* TouchArea) {
    CurrentLabel = Field;
    TouchTurnerCalls().TouchTurnerAssign(Field, TouchArea);
    TouchTurnerCalls().TouchTurnerSetLCD("DATE/TIME", TouchTurnName(*Field), "", "");
}

// The first touch gives the field to the touch turner; a touch while the turner already drives it
// opens the field for typing.
void TDateTimeForm::FieldIndicatorTouch(int Field) {
    tPXLabel32* field = FieldLabel(Field);
    if (TouchTurnerCalls().TouchTurnerControl() == field) field->SetEditable(true);
    else AssignTouchTurn(field, FieldIndicator(Field));
}

void TDateTimeForm::FieldMouseMove(int Field) {
    tPXLabel32* field = FieldLabel(Field);
    TControl* driven = TouchTurnerCalls().TouchTurnerControl();
    // Moving over a field only takes over a turner that is already driving another control. With
    // nothing driven, movement alone assigns nothing.
    if (driven && driven != field) AssignTouchTurn(field, FieldIndicator(Field));
}

// Makes one step for the first button found held, looking from day to minutes and at up before
// down. The new value reaches EditedTime through the field's OnValueChange. If no button is held
// it stops the repeat timer, which is how repeating ends after a release.
void TDateTimeForm::IncDec() {
    for (int i = 0; i < FieldCount; ++i)
        for (int step : {1, -1}) {
            const tPXButton32* b = step > 0 ? FieldUpButton(i) : FieldDownButton(i);
            if (b->TouchCount == 0) continue;
            tPXLabel32* field = FieldLabel(i);
            // The value here is the two-digit one, so the year is bounded by 0 and 99 and not by
            // full years.
            field->SetValue(WrapInt(field->Value() + step, Fields[i].Min, Fields[i].Max));
            return;
        }
    RepeatTimer->SetEnabled(false);
}

void TDateTimeForm::UpDownButtonTouch(TObject* /*Sender*/) {
    // The first step comes at once. It must precede enabling the timer, because IncDec disables
    // the timer when it finds no button held.
    IncDec();
    RepeatTimer->SetEnabled(true);
    // Starting above the first entry of RepeatSteps gives the delay before repeating: 30 down to
    // 24 is six ticks of 50 ms, about 300 ms.
    RepeatCount = 30;
}

// Counts down and steps only at the counts in RepeatSteps, so a held button speeds up: the gaps
// are 6 ticks, then 4, then 2. The count stays at 0 once there, and as 0 is in the list, each
// further tick steps.
void TDateTimeForm::RepeatTimerEvent(TObject* /*Sender*/) {
    if (RepeatCount > 0) --RepeatCount;
    for (int32_t at : RepeatSteps)
        if (RepeatCount == at) {
            IncDec();
            return;
        }
}

void TDateTimeForm::OKButtonChange(TObject* /*Sender*/) {
    // Packs the year above the low 16 bits, the month in the second byte and the day in the
    // lowest: 9 March 2025 gives 2025 * 65536 + 3 * 256 + 9 = 132711177. SetDateTimeCommand takes
    // it apart in the same layout.
    const int32_t date = EditedTime.wYear * 65536 + EditedTime.wMonth * 256 + EditedTime.wDay;
    // The lowest byte is for the seconds and stays 0, so the clock is set to the start of the
    // minute.
    const int32_t time = EditedTime.wHour * 65536 + EditedTime.wMinute * 256;
    // Passing this as the caller keeps the command from reloading the form that sent it.
    SetDateTimeCommand(cmdSetDateTime, date, true, time, this);
    DateTimePanelCommand(cmdDateTimePanel, 0, true, 0);
}

void TDateTimeForm::CloseButtonChange(TObject* /*Sender*/) {
    BringToFront();
    // No time is sent, so the edits, held only in EditedTime, have no effect on the clock.
    DateTimePanelCommand(cmdDateTimePanel, 0, true, 0);
}

// ---- Commands ----

void DateTimePanelCommand(uint16_t /*SubID*/, int32_t Index, bool Forward, int32_t Value) {
    // A reference to the global pointer, so assigning a created form below also registers it as
    // the open one.
    TDateTimeForm*& form = DateTimeGlobals().DateTimeForm;
    // -1 toggles the panel, 0 closes it and 1 opens it unless it is open. 2 closes it if it is on
    // top and otherwise raises it, but does not create one. Other values change nothing here, yet
    // are still forwarded.
    switch (Value) {
    case -1:
        if (!form) {
            form = CreateForm<TDateTimeForm>(Application().MainForm());
            form->Show();
        } else {
            form->Close();
        }
        break;
    case 0:
        if (form) form->Close();
        break;
    case 1:
        if (!form) {
            form = CreateForm<TDateTimeForm>(Application().MainForm());
            form->Show();
        }
        break;
    case 2:
        if (form) {
            if (form->IsOnTop()) form->Close();
            else form->BringToFront();
        }
        break;
    default:
        break;
    }
    if (Forward) LinkCalls().NetBroadcastMirrorCommand(cmdDateTime, cmdDateTimePanel, Index, false, Value);
}

void SetDateTimeCommand(uint16_t SubID, int32_t Index, bool Forward, int32_t Value, TDateTimeForm* Caller) {
    // Reverses the packing in OKButtonChange: 132711177 >> 16 is 2025, the next byte 3 and the
    // lowest 9. The year is not masked, as it takes up all the upper bits.
    const TLocalTime t{Index >> 16, (Index >> 8) & 0xFF, Index & 0xFF, (Value >> 16) & 0xFF, (Value >> 8) & 0xFF,
                       Value & 0xFF, 0};
    // An error is reported, and the steps below still run.
    if (const int error = SetLocalTime(t); error != 0) CallMessageProc("Set Date/Time error " + std::to_string(error));
    // An open form that did not send the command takes over the new time, which replaces edits not
    // yet confirmed in it.
    if (TDateTimeForm* form = DateTimeGlobals().DateTimeForm; form && form != Caller) {
        form->EditedTime = {uint16_t(t.Year), uint16_t(t.Month), 0, uint16_t(t.Day), uint16_t(t.Hour),
                            uint16_t(t.Minute), uint16_t(t.Second), 0};
        form->GetValues();
    }
    if (Forward) LinkCalls().NetBroadcastMirrorCommand(cmdDateTime, SubID, Index, true, Value);
}

// Looks up each command before creating it, so a repeated call adds no duplicates.
void RegisterDateTimeCommands() {
    tCommandList& list = CommandList();
    if (!list.Find(cmdDateTime, cmdDateTimePanel))
        list.CreateItem(cmdDateTime, cmdDateTimePanel, "Set Date & Time panel", 203,
                        [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Forward) {
                            // The list passes Value before Forward, while DateTimePanelCommand
                            // takes them the other way round.
                            DateTimePanelCommand(SubID, Index, Forward, Value);
                        },
                        0, 1);
    if (!list.Find(cmdDateTime, cmdSetDateTime))
        list.CreateItem(cmdDateTime, cmdSetDateTime, "Set Date & Time", 0, &SetDateTimeFromOutside, 0, 0);
}

// Initialising this constant registers the reset during static initialisation; its value is not
// read, hence the attribute.
[[maybe_unused]] const bool DateTimeResetRegistered = RegisterUnitReset("DateTime", &ResetDateTimeGlobals);

} // namespace zx
