#pragma once
// A timecode as four two-digit fields, hours, minutes, seconds and frames (or hundredths of a
// second), each typed on the numeric keypad or turned with the touch-turn encoder.
#include <array>
#include <cstdint>
#include <string>

#include "ui/Indicators32.h"
#include "ui/TouchFram.h"

namespace zx {

class TTimecodeFrame : public TTouchFrame {
public:
    explicit TTimecodeFrame(TComponent* AOwner);

    // Designed components.
    tPXLabel32* HoursLabel = nullptr;
    tPXLabel32* MinutesLabel = nullptr;
    tPXLabel32* SecondsLabel = nullptr;
    tPXLabel32* FramesLabel = nullptr;
    tIndicator32* HoursIndicator = nullptr;
    tIndicator32* MinutesIndicator = nullptr;
    tIndicator32* SecondsIndicator = nullptr;
    tIndicator32* FramesIndicator = nullptr;
    TLabel* ColonLabel1 = nullptr;
    TLabel* ColonLabel2 = nullptr;
    TLabel* DecimalPointLabel = nullptr;

    uint8_t Hours = 0, Minutes = 0, Seconds = 0, Frames = 0;
    // Quarter frames.
    uint32_t Timecode = 0;
    // A label of the owning form that names the last field, or none (not owned).
    tPXLabel32* FramesHeaderLabel = nullptr;
    // The first two lines of the touch-turn display (up to 31 characters each).
    std::string TouchTurnTitle;
    std::string TouchTurnName;

    TNotifyEvent OnChange;

    uint32_t Value() const { return Timecode; }
    // Held within 0 .. the last quarter frame of the day.
    void SetValue(int64_t aValue);
    bool Decimal() const { return fDecimal; }
    void SetDecimal(bool Value);

    // Closes the open in-place editor of each field.
    void FinishEditing();
    void AssignTouchTurn(tPXLabel32* Field, TControl* TouchArea);
    void ShowTouchTurnLCD();

    void HoursLabelChange(TObject* Sender);
    void MinutesLabelChange(TObject* Sender);
    void SecondsLabelChange(TObject* Sender);
    void FramesLabelChange(TObject* Sender);
    void LabelValueChange(TObject* Sender);
    void HoursIndicatorTouch(TObject* Sender);
    void MinutesIndicatorTouch(TObject* Sender);
    void SecondsIndicatorTouch(TObject* Sender);
    void FramesIndicatorTouch(TObject* Sender);
    void HoursIndicatorMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void MinutesIndicatorMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void SecondsIndicatorMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void FramesIndicatorMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);

private:
    struct TField {
        tPXLabel32* Label;
        tIndicator32* Area;
        uint8_t* Part;
    };
    std::array<TField, 4> Fields() { return {{{HoursLabel, HoursIndicator, &Hours},
                                              {MinutesLabel, MinutesIndicator, &Minutes},
                                              {SecondsLabel, SecondsIndicator, &Seconds},
                                              {FramesLabel, FramesIndicator, &Frames}}}; }
    int32_t FieldMaximum(int32_t Index) const;
    void FieldChange(int32_t Index);
    void FieldTouch(int32_t Index);
    void FieldMouseMove(int32_t Index);
    int32_t FieldIndex(const TObject* Control);

    bool fDecimal = false;
};

} // namespace zx
