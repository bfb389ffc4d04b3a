#pragma once
// The knob controls of the touch screens: vertical and horizontal sliders, the rotary (pot or
// endless encoder) and the two-axis joystick. They move by relative finger travel (one pixel
// of slide is one raw step) and, while touched, sit in the list TouchedKnobs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/PXLists.h"
#include "ui/Arcs.h"
#include "ui/Indicators32.h"

namespace zx {

// Raw positions 0..255 at which scale marks are drawn; at most 15.
using tNumberString = std::string;

class tVSlider32 : public tIndicator32 {
public:
    explicit tVSlider32(TComponent* AOwner);
    void BeforeDestruction() override;

    std::string TrackEndText;        // nothing sets it; draws nothing
    int32_t Grad1Pos = 0;            // scale marks across the track: start
    int32_t Grad2Pos = 0;            // and end
    TRect rKnob;                     // the knob in control co-ordinates
    TPoint LastMousePos;             // last touch or slide position
    TColor FlashColour = clBlack;    // mark colour while flashing
    TColor MarkColour = clWhite;
    TColor TrackColour = clBlack;
    int32_t TrackLength = 0;         // travel in pixels (rotary: arc angle in degrees)
    int32_t TrackPos = 0;            // pixel position of the value (rotary: packed point)
    int32_t Mark1Pos = 1;            // the knob's mark line across the knob
    int32_t Mark2Pos = 0;
    int32_t FlashPos = 0;            // inset of the mark line at both ends
    int32_t TrackEndMark = 0;        // end marks across the track ends (rotary: accumulated turn)
    bool UseColorAsBackground = false;
    bool AutoSize = true;            // the geometry follows the size

    TColor GradColour() const { return fGradColour; }
    void SetGradColour(TColor Value);
    TColor SelectionColour() const { return fSelectionColour; }
    void SetSelectionColour(TColor Value) { fSelectionColour = Value; }
    int32_t KnobWidth() const { return fKnobWidth; }
    int32_t KnobHeight() const { return fKnobHeight; }
    void SetKnobWidth(int32_t Value);
    void SetKnobHeight(int32_t Value);
    int32_t GradStart() const { return Grad1Pos; }
    int32_t GradEnd() const { return Grad2Pos; }
    void SetGradStart(int32_t Value);
    void SetGradEnd(int32_t Value);
    int32_t TrackWidth() const { return fTrackWidth; }
    void SetTrackWidth(int32_t Value) { fTrackWidth = Value; }
    int32_t TrackLeft() const { return fTrackLeft; }
    int32_t TrackTop() const { return fTrackTop; }
    void SetTrackLeft(int32_t Value);
    void SetTrackTop(int32_t Value);
    bool TextInput() const { return fTextInput; }
    void SetTextInput(bool Value) { fTextInput = Value; }
    const tNumberString& GradPositions() const { return fGradPositions; }
    void SetGradPositions(const tNumberString& Value);
    bool GradFirst() const { return fGradFirst; }
    void SetGradFirst(bool Value) { fGradFirst = Value; }
    bool ControlEnabled() const { return fControlEnabled; }
    void SetControlEnabled(bool Value);
    // The knob glyph strip came from the shared knob caps.
    bool KnobGlyphShared = false;

    void SetValue(int32_t aValue) override;
    int32_t ValueToPixels(int32_t aValue) override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
    void Slide(int32_t X, int32_t Y) override;
    void Paint() override;
    void DrawBackground() override;
    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    // Invalidates the strip of track the knob uncovered by moving dTrack pixels.
    virtual void EraseKnob(int32_t dTrack);
    virtual void DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo);
    virtual void MarkKnob();
    // Moves the value by dv (clamped) and the knob with it; true when the value changed.
    virtual bool MoveKnob(int32_t dv);

protected:
    void Resize() override;
    // The knob and track follow the size (knob sizes, track, marks) when AutoSize is on.
    virtual void ResizeGeometry();
    // Places rKnob and the glyph at TrackPos.
    virtual void PlaceKnob();
    // The mark colour now: FlashColour while flashing and touched.
    TColor CurrentMarkColour() const;
    // A line in control co-ordinates, to the back buffer (relative to the knob) or the canvas;
    // the end point is left out.
    void TrackLine(bool ToBackBuffer, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Colour);
    // Marks a rectangle in control co-ordinates for repainting on the parent.
    void InvalidateOnParent(const TRect& R);
    // Composes the knob in its back buffer (order as the kind needs) after a move of dTrack.
    virtual void RedrawKnob(int32_t dTrack);
    // The part of the track under the knob, into the back buffer.
    virtual void DrawTrackUnderKnob();
    bool HasGlyph() const { return fGlyphs && !fGlyphs->Empty(); }
    void FillBackBuffer();

    TColor fGradColour = clWhite;
    TColor fSelectionColour = clWhite;
    int32_t fKnobWidth = 0;
    int32_t fKnobHeight = 0;
    int32_t fTrackWidth = 0;
    int32_t fTrackLeft = 0;
    int32_t fTrackTop = 0;
    bool fTextInput = false;
    tNumberString fGradPositions;
    bool fGradFirst = false;
    bool fControlEnabled = true;
};

class tHSlider32 : public tVSlider32 {
public:
    explicit tHSlider32(TComponent* AOwner);

    int32_t JoystickValue = -1;   // last stick value, or -1
    int32_t JoystickPos = -1;     // pixel x of the stick line, or -1
    bool StickStuck = false;      // the slider follows the stick
    uint32_t StickMoveTime = 0;   // tick count of the last stick move

    void SetValue(int32_t aValue) override;
    void Slide(int32_t X, int32_t Y) override;
    void Paint() override;
    void DrawGlyph() override;
    void EraseKnob(int32_t dTrack) override;
    void DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo) override;
    void MarkKnob() override;

    // An outside stick reports its position; the slider follows once the stick crossed it.
    // Not virtual: the joystick has its own pair, and a caller that sees a joystick as a
    // horizontal slider reaches these.
    void MoveStickX(int32_t x);
    void MoveStickY(int32_t y);
    // Forgets the stick.
    virtual void UnAssign();

protected:
    void ResizeGeometry() override;
    void PlaceKnob() override;
    void RedrawKnob(int32_t dTrack) override;
    void DrawTrackUnderKnob() override;
    void DrawStickLine();
};

class tRotary32 : public tVSlider32 {
public:
    explicit tRotary32(TComponent* AOwner);

    tTrackArc32Rec* TrackArc = nullptr;   // shared, from TrackArcs

    bool Relative() const { return fRelative; }
    void SetRelative(bool isRelative);
    bool CurvedTrack() const { return fCurvedTrack; }
    void SetCurvedTrack(bool aCurvedTrack);
    // Value back to 127 (128 when it was above and the table is flat there); no events.
    void ResetToCentre();

    int32_t ValueToPixels(int32_t aValue) override;
    bool MoveKnob(int32_t dv) override;
    void Slide(int32_t X, int32_t Y) override;
    void DrawBackground() override;
    void DrawGlyph() override;
    void EraseKnob(int32_t dTrack) override;
    void DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo) override;
    void MarkKnob() override;
    void ResizeGlyphs() override;

protected:
    void ResizeGeometry() override;
    void PlaceKnob() override;
    void DrawTrackUnderKnob() override;
    // The arc for the current kind, radius and angle.
    void ChooseTrackArc();
    // Where the back buffer sits in the control: the knob, or the whole control for a curved track.
    TPoint BufferOrigin() const;

    bool fRelative = false;
    bool fCurvedTrack = false;
};

class tJoystick32 : public tHSlider32 {
public:
    explicit tJoystick32(TComponent* AOwner);

    int32_t TrackPosFB = 0;          // pixel y of ValueFB
    // The stick state of both axes, apart from the horizontal slider's.
    int32_t JoystickValue = -1;      // last stick values, or -1
    int32_t JoystickValueFB = -1;
    bool StickStuck = false;
    bool StickStuckFB = false;
    bool Erasing = false;            // the cross-hair is being restored
    TPoint JoystickPos{-1, -1};      // pixel offsets of the stick cross from the track origin
    uint32_t StickMoveTime = 0;
    int32_t TrackLengthFB = 0;       // Y travel in pixels
    // A touch takes the knob under the finger, which then follows the finger; off, the knob
    // moves by the finger's travel. The base always moves by travel; the object joysticks read it.
    bool AbsolutePosition = false;

    int32_t ValueFB() const { return fValueFB; }
    virtual void SetValueFB(int32_t Value);
    uint8_t Border() const { return fBorder; }
    const TBitmap32* BackGlyph() const { return fBackGlyph.get(); }
    void SetBackGlyph(const TBitmap32* Value);
    void LoadBackGlyph(const std::string& aFilename);
    void SetBackGlyphResource(const std::string&) {}

    int32_t ValueFBToPixels(int32_t v) const;
    // Moves both values by (dx, dy), clamped; true when either changed.
    bool MoveStickBy(int32_t dx, int32_t dy);
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void DrawCrossLines(int32_t x, int32_t y, TColor Colour);
    // The outside stick on each axis.
    void MoveStickX(int32_t x);
    void MoveStickY(int32_t y);

    void SetValue(int32_t aValue) override;
    bool MoveKnob(int32_t dv) override;
    void Slide(int32_t X, int32_t Y) override;
    void Paint() override;
    void DrawGlyph() override;
    void DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo) override;
    void MarkKnob() override;
    void EraseKnob(int32_t dTrack) override;
    void UnAssign() override;

protected:
    void ResizeGeometry() override;
    void PlaceKnob() override;
    void FillFromBack(const TRect& R);   // control co-ordinates
    void DrawStickCross();
    // One axis of the outside stick.
    void MoveStickAxis(int32_t a, bool isY);

    int32_t fValueFB = 0;
    uint8_t fBorder = 1;
    std::unique_ptr<TBitmap32> fBackGlyph;
};

// The touched knobs (not owned).
class tTouchedKnobs32 : public tPXList<tVSlider32, tVSlider32*> {
public:
    tTouchedKnobs32(int aCapacity, const std::string& aDescription);
    bool FlashState = false;
    // Touched controls draw their mark in FlashColour while on.
    void Flash(bool isOn);
    std::string ClassName() const override { return "tTouchedKnobs32"; }
};

struct tSliders32Globals {
    std::unique_ptr<tTouchedKnobs32> TouchedKnobs = std::make_unique<tTouchedKnobs32>(8, "TouchedKnobs32");
    // Milliseconds of the system tick count (tests set their own clock).
    std::function<uint32_t()> TickCount;
};
tSliders32Globals& Sliders32Globals();
tTouchedKnobs32& TouchedKnobs();
void ResetSliders32Globals();
// The tick count the stick timing reads.
uint32_t KnobTickCount();

} // namespace zx
