#pragma once
// The drawn controls of the touch screens: the base tIndicator32 (raw value, glyph strip,
// back buffer, caption, response table, touch counting), the in-place label editor, and the
// bevel, label and button built on it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "foundation/Utils.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/StdCtrls.h"

namespace zx {

class tController;
class tPXEdit32;
class tPXLabel32;

// Kind codes of the drawn controls (ControlType); forms and controls test them.
constexpr uint8_t ctlVSlider = 1;
constexpr uint8_t ctlRotary = 2;
constexpr uint8_t ctlHSlider = 3;
constexpr uint8_t ctlButton = 4;
constexpr uint8_t ctlIndicator = 5;
constexpr uint8_t ctlMeter = 6;
constexpr uint8_t ctlLabel = 7;
constexpr uint8_t ctlBevel = 11;
constexpr uint8_t ctlScroller = 14;
constexpr uint8_t ctlJoystick = 21;
constexpr uint8_t ctlGraph = 22;

// Scale and colour positions of meters and sliders: raw positions 0..255, one per character.
constexpr size_t NumberStringCapacity = 15;

// The line-break character that means "no line breaks".
constexpr char NoLineBreak = char(255);

// A glyph strip: NumGlyphs frames side by side, optionally a second row for the pressed look.
// Controls of one component name share one strip.
using TGlyphStrip = std::shared_ptr<TBitmap32>;

class tIndicator32 : public TControl {
public:
    explicit tIndicator32(TComponent* AOwner);
    ~tIndicator32() override;

    uint8_t ControlType = ctlIndicator;
    int32_t TouchCount = 0;          // touches currently down
    bool UseMouse = true;            // the left mouse button acts as touch
    TRect rBorder;                   // bounds in the container's co-ordinates
    TRect TouchRect;                 // where the touch form finds the control; empty = never
    TRect OldBoundsRect;             // bounds at the last resize (TouchRect follows them)
    bool InvertOuterBorder = false;  // the outermost border ring has its colours swapped
    TCanvas* Canvas = nullptr;       // the container's canvas (not owned)
    int32_t BackBufferWidth = 0;
    int32_t BackBufferHeight = 0;
    char CRchar = NoLineBreak;       // line break of the caption
    bool ValueAltersText = true;     // Value picks one of the "|"-separated captions
    uint32_t MessageHeader = 0;      // the owning form's identifier; never interpreted here
    tController* TagController = nullptr;   // the controller the control edits (not owned); none

    TNotifyEvent OnTouch;
    TNotifyEvent OnRelease;
    TNotifyEvent OnChange;
    TNotifyEvent OnValueChange;

    // Visible of a drawn control: off also disables it; the window layer's own flag stays on.
    bool Visible() const override { return fVisible; }
    void SetVisible(bool Value) override;

    const TGlyphStrip& Background() const { return fBackground; }
    void SetBackground(TGlyphStrip Value);
    TColor BorderColour1() const { return fBorderColour1; }
    TColor BorderColour2() const { return fBorderColour2; }
    void SetBorderColour1(TColor Value);
    void SetBorderColour2(TColor Value);
    TColor ActiveColour() const { return fActiveColour; }
    void SetActiveColour(TColor Value);
    TColor DisabledColour() const { return fDisabledColour; }
    void SetDisabledColour(TColor Value);
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment Value);
    int32_t TextLeft() const { return fTextOffset.X; }
    int32_t TextTop() const { return fTextOffset.Y; }
    void SetTextLeft(int32_t Value);
    void SetTextTop(int32_t Value);

    const TGlyphStrip& Glyphs() const { return fGlyphs; }
    virtual void SetGlyphs(TGlyphStrip Glyphs);
    bool GlyphShared() const { return fGlyphShared; }
    void SetGlyphShared(bool Value) { fGlyphShared = Value; }
    uint16_t NumGlyphs() const { return fNumGlyphs; }
    void SetNumGlyphs(uint16_t Value);
    uint16_t GlyphIndex() const { return fGlyphIndex; }
    void SetGlyphIndex(uint16_t Value);
    int32_t GlyphLeft() const { return fGlyphPosition.X; }
    int32_t GlyphTop() const { return fGlyphPosition.Y; }
    void SetGlyphLeft(int32_t Value);
    void SetGlyphTop(int32_t Value);
    uint8_t BorderSize() const { return fBorderSize; }
    void SetBorderSize(uint8_t Value);

    int32_t Value() const { return fValue; }
    virtual void SetValue(int32_t aValue);

    // Created on first assignment; nothing reads it.
    const std::vector<std::string>* Commands() const { return fCommands.get(); }
    void SetCommands(const std::vector<std::string>& Value);

    float CurveMin() const { return fCurveMin; }
    float CurveMax() const { return fCurveMax; }
    tCurveType CurveType() const { return fCurveType; }
    void SetCurveMin(float Value);
    void SetCurveMax(float Value);
    void SetCurveType(tCurveType Value);
    float CurveValue() const { return FindCurveValue(fValue); }
    void SetCurveValue(float Value);
    void SetCaption(const std::string& Value) override;
    // Shows a file name: the caption is its 8-bit text, and the screen shows the name as the
    // file system gives it, with the characters Windows-1252 lacks, until the caption is set.
    void SetFileNameCaption(const std::string& FileName);
    pResponseLUT ResponseLUT() const { return fResponseLUT; }

    virtual void ShareGlyph();
    virtual void Paint();
    virtual void DrawBackground();
    virtual void DrawCaption();
    virtual void DrawGlyph();
    virtual void UpdateResponseCurve();
    virtual void ResizeGlyphs();
    // Touch co-ordinates are relative to the control's top-left corner.
    virtual void Touch(int32_t X, int32_t Y);
    virtual void Release();
    virtual void Slide(int32_t X, int32_t Y);
    virtual void Change();
    virtual int32_t ValueToPixels(int32_t aValue);

    void CentreGlyphs(bool Horizontally, bool Vertically);
    // Makes a back buffer when there is none; true when it made one.
    bool CreatedBackBuffer();
    void DestroyBackBuffer(bool Created);
    TBitmap32* BackBuffer() const { return fBackBuffer.get(); }
    void SetResponseCurve(const tResponseSeed& aSeed);
    // Rounds every entry of the (shared) table to a multiple of ToValue.
    void RoundResponseCurve(float ToValue);
    float FindCurveValue(int32_t aValue) const;
    int32_t GetCurveValueIndex(float aValue) const;
    bool IsVisible() const;
    // Sets the strip's alpha from the intensity of an image file.
    void LoadAlpha(const std::string& aFilename);

    void Loaded() override;
    void SetParent(TWinControl* AParent) override;
    // Finds the drawing surface again: the parent's; on an image control also its picture as
    // the background.
    void SetCanvas();
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void PaintControl(TCanvas& ContainerCanvas) override;

protected:
    void Resize() override;
    bool HasPressedRow() const;

    uint8_t fBorderSize = 0;
    TColor fBorderColour1 = clBlack;
    TColor fBorderColour2 = clWhite;
    TColor fActiveColour = clNone;
    TColor fDisabledColour = clGray;
    TAlignment fAlignment = taLeftJustify;
    TPoint fTextOffset;
    TPoint fGlyphPosition;
    TGlyphStrip fGlyphs;
    std::unique_ptr<TBitmap32> fBackBuffer;
    TGlyphStrip fBackground;
    bool fBackgroundModified = false;
    bool fGlyphShared = true;
    uint16_t fNumGlyphs = 4;
    uint16_t fGlyphIndex = 0;
    int32_t fValue = 0;
    std::unique_ptr<std::vector<std::string>> fCommands;
    std::string fCaptionFileName;   // the file name the caption shows, as the file system gives it
    float fCurveMin = 0;
    float fCurveMax = 0;
    tCurveType fCurveType = cv_Int;
    pResponseLUT fResponseLUT = nullptr;   // the table in use: fRangeLUT's, or the shared cache's
    // The table of the control's own range, shared with the controls of the same range only:
    // it lives as long as one of them does, whatever empties the shared cache.
    std::shared_ptr<tResponseLUT> fRangeLUT;
    bool fVisible = true;
    bool fVisuallyDisabled = false;
};

// The in-place editor of a label's caption.
class tPXEdit32 : public TEdit {
public:
    explicit tPXEdit32(TComponent* AOwner);
    void BeforeDestruction() override;
};

// A filled, bordered panel that can lend its glyph as background to the controls on it.
class tPXBevel32 : public tIndicator32 {
public:
    explicit tPXBevel32(TComponent* AOwner);

    // Every other drawn control of the owner whose top-left corner lies on the bevel takes
    // the bevel's glyph as its background.
    void SetComponentBackgrounds();

    void Loaded() override;
    void Paint() override;
    void SetGlyphs(TGlyphStrip Glyphs) override;
};

// A bevel with a caption that can be edited in place.
class tPXLabel32 : public tPXBevel32 {
public:
    explicit tPXLabel32(TComponent* AOwner);
    void BeforeDestruction() override;

    bool Editable() const { return fEditable; }
    void SetEditable(bool Value) { fEditable = Value; }
    bool GlobalEditor() const { return fGlobalEditor; }
    void SetGlobalEditor(bool Value) { fGlobalEditor = Value; }
    bool Numeric() const { return fNumeric; }
    void SetNumeric(bool Value) { fNumeric = Value; }
    bool Decimal = false;         // the number may have a decimal point
    int32_t MaxLength = 255;      // of the edited text
    tPXEdit32* Editor = nullptr;  // the open editor (owned by the label)

    void SetCaption(const std::string& aText) override;
    void SetValue(int32_t aValue) override;
    void Release() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    virtual void Edit();
    virtual void EditorExit(TObject* Sender);
    virtual void KeyPress(TObject* Sender, char& Key);

protected:
    bool fEditable = false;
    bool fGlobalEditor = true;
    bool fNumeric = false;
};

// A label that counts touches into its value and draws a pressed look.
class tPXButton32 : public tPXLabel32 {
public:
    explicit tPXButton32(TComponent* AOwner);

    bool Latching() const { return fLatching; }
    void SetLatching(bool Value);
    bool VisuallyDisabled() const { return fVisuallyDisabled; }
    void SetVisuallyDisabled(bool Value);
    bool DownNotify = true;   // OnChange on the touch (else on the release)

    void Paint() override;
    void SetValue(int32_t aValue) override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;

protected:
    bool fLatching = false;
};

// The next label to edit after Component among its owner's components (backwards while
// Shift is held): an editable (or helped) visible, enabled plain label, or a visible,
// enabled frame; none when the search comes back to the start or runs off the end.
TComponent* FindNextEditableLabel(TComponent* Component);

void CloneIndicator32(const tIndicator32& Template, tIndicator32& Target);
void CloneButton32(const tPXButton32& Template, tPXButton32& Target);
void CloneBevel32(const tPXBevel32& Source, tPXBevel32& Target, int32_t dx, int32_t dy);
// A 3-D frame: top and left in TopColour, bottom and right in BottomColour.
void DrawFrame3D(TCanvas& Canvas, const TRect& Rect, TColor TopColour, int32_t Width, TColor BottomColour);

// The unit's globals.
struct tIndicators32Globals {
    struct TNameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // Glyph strips shared by component name, kept for the whole run.
    std::map<std::string, TGlyphStrip, TNameLess> SharedGlyphs;
    // The label whose in-place editor is open (not owned).
    tPXLabel32* EditingLabel = nullptr;
};
tIndicators32Globals& Indicators32Globals();
void ResetIndicators32Globals();

} // namespace zx
