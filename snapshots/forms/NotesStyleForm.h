#pragma once
// The notes style panel "Notes Style": a text size, bold, italic and underline, a text colour and
// a background colour chosen with a hue-saturation field, a brightness knob and twelve custom
// colour swatches. It knows nothing of where the style is kept: every change is reported through
// its events and its owner applies it. The colour pick panel "Select Colour" is the same panel
// with the colour controls only (the fader bank editor chooses a bank's colour with it).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/TouchForms.h"

namespace zx {

class TTimer;
class tHSlider32;
class tRotary32;

// Hue, saturation and lightness, each 0..1; grey has hue and saturation 0.
struct tHSL {
    double Hue = 0, Saturation = 0, Lightness = 0;
};
tHSL ColourToHSL(TColor Colour);
// Each channel rounded from value x 255.
TColor HSLToColour(const tHSL& HSL);

inline constexpr int32_t CustomColourCount = 12;
// Text style bits.
inline constexpr uint8_t tsBold = 1, tsItalic = 2, tsUnderline = 4;

class TNotesStyleForm : public TTouchForm {
public:
    explicit TNotesStyleForm(TComponent* AOwner);

    int32_t TextSize = 12;
    uint8_t TextStyle = 0;
    TColor TextColour = 0, Background = 0, EditingColour = 0;
    // Set while SetValues loads values: no event fires.
    bool SettingValues = false;
    // The position, in the current list (setlist aware), of the snapshot whose style is shown
    // or was last copied.
    int32_t FromSnapshotIndex = 0;
    // Ticks left before a held copy button repeats.
    int32_t RepeatCount = 0;
    // Shown first on the touch-turn encoder's display (at most 30 characters).
    std::string TouchTurnTitle = "NOTES STYLE";

    tRotary32* TextSizeKnob = nullptr;
    tPXLabel32* TextSizeReadout = nullptr;
    tPXLabel32* TextSizeLabel = nullptr;
    tPXButton32* TextColourButton = nullptr;
    tPXButton32* BackgroundColourButton = nullptr;
    tRotary32* ColourBrightnessKnob = nullptr;
    tPXLabel32* BrightnessLabel = nullptr;
    tPXBevel32* ColourPicker = nullptr;
    tPXBevel32* ColourChosen = nullptr;
    tHSlider32* HueSlider = nullptr;
    tHSlider32* SatSlider = nullptr;
    tPXButton32* BoldButton = nullptr;
    tPXButton32* ItalicButton = nullptr;
    tPXButton32* UnderlineButton = nullptr;
    tPXButton32* AddCustomColourButton = nullptr;
    tPXLabel32* CopySnapshotCaption = nullptr;   // "copy from snapshot"
    tPXLabel32* CopySnapshotLabel = nullptr;
    tPXButton32* CopySnapshotUpButton = nullptr;     // tag -1
    tPXButton32* CopySnapshotDownButton = nullptr;   // tag 1
    TTimer* RepeatTimer = nullptr;                   // 250 ms while a copy button is held
    // Tags 0..11: the swatch's place among the custom colours.
    std::array<tPXBevel32*, CustomColourCount> CustomColours{};
    std::array<bool, CustomColourCount> CustomColourSet{};

    // Size or style changed; the text colour; the background; a swatch (the sender) got a colour.
    TNotifyEvent OnTextChange, OnColourChange, OnBackgroundChange, OnCustomColourChange;

    void FormCreate(TObject* Sender) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

    // Loads a style without firing an event.
    void SetValues(int32_t aTextSize, uint8_t aTextStyle, TColor aBackground, TColor aTextColour);
    // Swatches 0..LastIndex show the colours.
    void SetCustomColours(const std::array<TColor, CustomColourCount>& Colours, int32_t LastIndex);
    // The colour under edit: shown, and the knob and sliders take its lightness, hue and saturation.
    void SetColour(TColor Colour);

    void ColourButtonChange(TObject* Sender);
    void TextSizeKnobChange(TObject* Sender);
    // The brightness knob and both sliders: the colour they make goes to the selected role.
    void ColourKnobChange(TObject* Sender);
    void StyleButtonChange(TObject* Sender);
    void CustomColourTouch(TObject* Sender);
    // A touch at (X, Y) of the form inside the hue-saturation field picks hue and saturation.
    void PickColourAt(int32_t X, int32_t Y);
    // The style of the snapshot at that position of the current list is shown (no event); no
    // snapshot there, nothing happens.
    void SetFromSnapshotIndex(int32_t Index);
    // The source moves by Direction within the list; when it moved, its whole style is reported
    // (colour, background, text, in that order).
    void ScrollCopySnapshot(int32_t Direction);
    void CopySnapshotButtonTouch(TObject* Sender);
    void RepeatTimerEvent(TObject* Sender);
    // The touch-turn encoder's display for the knob it drives.
    void DisplayTouchTurn(tRotary32* Knob);

protected:
    // The selected role takes the colour and its event fires.
    void ApplyColour(TColor Colour);
};

class TColourPickForm : public TNotesStyleForm {
public:
    explicit TColourPickForm(TComponent* AOwner);
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The panel is closing (its owner lets its key go).
    TNotifyEvent OnPanelClose;
    // The colour shown and edited, and the title for the touch-turn encoder.
    void SetValues(TColor Colour, const std::string& aTouchTurnTitle);
};

} // namespace zx
