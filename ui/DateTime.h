#pragma once
// The date and time panel that sets the console computer's clock from the touch screen, and
// its two console commands (121/0 opens and closes the panel, 121/1 sets the clock).
#include <array>
#include <cstdint>

#include "platform/Timers.h"
#include "ui/TouchForms.h"

namespace zx {

// The date and time as the clock is set: 16-bit fields in this order.
struct TSystemTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

constexpr uint16_t cmdDateTime = 121;
constexpr uint16_t cmdDateTimePanel = 0;
constexpr uint16_t cmdSetDateTime = 1;

class TDateTimeForm : public TTouchForm {
public:
    explicit TDateTimeForm(TComponent* AOwner);

    // The five fields in the order day, month, year, hour, minute.
    enum tField : uint8_t { fdDay, fdMonth, fdYear, fdHours, fdMinutes };
    static constexpr int FieldCount = 5;

    tPXLabel32* DayLabel = nullptr;
    tPXLabel32* MonthLabel = nullptr;
    tPXLabel32* YearLabel = nullptr;
    tPXLabel32* HoursLabel = nullptr;
    tPXLabel32* MinutesLabel = nullptr;
    tIndicator32* DayIndicator = nullptr;
    tIndicator32* MonthIndicator = nullptr;
    tIndicator32* YearIndicator = nullptr;
    tIndicator32* HoursIndicator = nullptr;
    tIndicator32* MinutesIndicator = nullptr;
    tPXButton32* DayUpButton = nullptr;
    tPXButton32* DayDownButton = nullptr;
    tPXButton32* MonthUpButton = nullptr;
    tPXButton32* MonthDownButton = nullptr;
    tPXButton32* YearUpButton = nullptr;
    tPXButton32* YearDownButton = nullptr;
    tPXButton32* HourUpButton = nullptr;
    tPXButton32* HourDownButton = nullptr;
    tPXButton32* MinuteUpButton = nullptr;
    tPXButton32* MinuteDownButton = nullptr;
    tPXButton32* OKButton = nullptr;
    tPXButton32* CancelButton = nullptr;
    tPXButton32* DarkArrowUpButton = nullptr;
    tPXButton32* DarkArrowDownButton = nullptr;
    TTimer* RepeatTimer = nullptr;

    TSystemTime EditedTime;
    tPXLabel32* CurrentLabel = nullptr;
    int32_t RepeatCount = 0;

    tPXLabel32* FieldLabel(int Field) const { return fFields[size_t(Field)].Label; }
    tIndicator32* FieldIndicator(int Field) const { return fFields[size_t(Field)].Indicator; }
    tPXButton32* FieldUpButton(int Field) const { return fFields[size_t(Field)].Up; }
    tPXButton32* FieldDownButton(int Field) const { return fFields[size_t(Field)].Down; }

    void FormCreate(TObject* Sender) override;
    void GetValues() override;
    void AssignTouchTurn(tPXLabel32* Field, tIndicator32* TouchArea);
    void CheckValidDate();
    void IncDec();

    // A field's text was edited (DayLabelChange ... MinutesLabelChange).
    void FieldLabelChange(int Field);
    // The encoder turned a field: its caption follows the value, then the edit handler runs.
    void FieldValueChange(int Field);
    // Touching a field's area or releasing the field (DayIndicatorTouch ...).
    void FieldIndicatorTouch(int Field);
    // The mouse over a field or its area (DayIndicatorMouseMove ...).
    void FieldMouseMove(int Field);
    void UpDownButtonTouch(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    void OKButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    struct tFieldControls {
        tPXLabel32* Label = nullptr;
        tIndicator32* Indicator = nullptr;
        tPXButton32* Up = nullptr;
        tPXButton32* Down = nullptr;
    };
    std::array<tFieldControls, FieldCount> fFields;
    // The part of EditedTime a field shows (the year within its century).
    int32_t FieldPart(int Field) const;
};

// The unit's data.
struct tDateTimeGlobals {
    // The open panel, or none (not owned: its owner frees it; it clears this when it closes).
    TDateTimeForm* DateTimeForm = nullptr;
    // Console setting: the clock may be set by the set command from outside the panel
    // (macros, OSC, the remote interface, mirrored consoles). Off by default.
    bool AllowRemoteSetDateTime = false;
};
tDateTimeGlobals& DateTimeGlobals();
void ResetDateTimeGlobals();

// 121/0. Value -1 toggles, 0 closes, 1 opens, 2 closes the panel when it is on top of the other
// touch forms and brings it to the front otherwise. Forward: the mirrored consoles do the same.
void DateTimePanelCommand(uint16_t SubID, int32_t Index, bool Forward, int32_t Value);
// 121/1 as the panel calls it: Index = year * 65536 + month * 256 + day, Value = hour * 65536 +
// minute * 256 + second. A refusal is shown as "Set Date/Time error " and the error number. An
// open panel other than Caller shows the new time. Forward: the mirrored consoles are asked.
void SetDateTimeCommand(uint16_t SubID, int32_t Index, bool Forward, int32_t Value, TDateTimeForm* Caller);
// Registers both commands. Through the command list (macros, OSC, the remote interface,
// mirrored consoles) 121/1 sets nothing unless AllowRemoteSetDateTime is on.
void RegisterDateTimeCommands();
// An arrow head (16 x 9) pointing up or down, white on transparent; the forms' drop-down buttons
// take the down one too.
TGlyphStrip ArrowHeadGlyph(bool Up);

} // namespace zx
