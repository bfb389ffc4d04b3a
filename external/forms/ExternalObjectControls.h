#pragma once
// The drawn controls of the sound-object panels: the object joysticks (a left knob at the
// joystick's own Value/ValueFB, and for a stereo source a right knob at RightPan/RightDistance),
// the group joystick that shows a group's ranges, the centred width bar, and the abstract base of
// every strip's small object frame.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "channel_forms/forms/ExternalFrame.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

struct tTrackArc32Rec;

// The ring polygons of a knob's sub-level arc, in the knob's square.
using tRingPolygons = std::vector<std::vector<TFloatPoint>>;

// Knob pictures of the object joysticks.
constexpr int32_t LeftKnob = 0;
constexpr int32_t RightKnob = 1;

// An object joystick with a second, right knob at RightPan/RightDistance (0..255 each) and the
// knob pictures of both.
class tObjectJoystick : public tJoystick32 {
public:
    explicit tObjectJoystick(TComponent* AOwner);

    TRect rRightKnob;                 // the right knob in control co-ordinates
    int32_t RightTrackPos = 0;        // its pixel offsets from the track origin
    int32_t RightTrackPosFB = 0;
    tTrackArc32Rec* SubLevelArc = nullptr;   // shared, from TrackArcs

    int32_t RightPan() const { return fRightPan; }
    void SetRightPan(int32_t V);
    int32_t RightDistance() const { return fRightDistance; }
    void SetRightDistance(int32_t V);
    const TBitmap32* GetKnobBitmap(int32_t LR) const;
    void SetKnobBitmap(int32_t LR, const TBitmap32* Bitmap);
    // Moves the right knob by (dx, dy), clamped; true when either value changed.
    bool MoveRightKnobBy(int32_t dx, int32_t dy);

protected:
    void Resize() override;
    void PlaceRightKnob();

    int32_t fRightPan = 0;
    int32_t fRightDistance = 0;
    tRingPolygons fRings;
    TPoint fTouchOffset;
    std::array<std::unique_ptr<TBitmap32>, 2> fKnobBitmaps;
};

class tLISAJoystick : public tObjectJoystick {
public:
    explicit tLISAJoystick(TComponent* AOwner);

    bool ControllingRight = false;    // the touch going on holds the right knob
    int32_t SavedMark2Pos = 0;        // mark 2 while stereo hides the marks

    int32_t LeftSubLevel() const { return fLeftSubLevel; }
    void SetLeftSubLevel(int32_t Value);
    int32_t RightSubLevel() const { return fRightSubLevel; }
    void SetRightSubLevel(int32_t Value);
    bool IsStereo() const { return fIsStereo; }
    void SetIsStereo(bool V);
    bool RightEnabled() const { return fRightEnabled; }
    void SetRightEnabled(bool V);
    // The ring polygons of the sub-level arcs for the knob size, Thickness pixels wide.
    void ResizeSubLevel(float Thickness);

    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;
    void DrawGlyph() override;
    void DrawCrossLines(int32_t x, int32_t y, TColor Colour) override;

protected:
    void Resize() override;

    int32_t fLeftSubLevel = 0;
    int32_t fRightSubLevel = 0;
    bool fIsStereo = false;
    bool fRightEnabled = true;
    float fSubLevelThickness = 1.0f;
};

// The generic OSC object's joystick: a right knob that only follows its values; a touch always
// takes the left knob.
class tOSCJoystick : public tObjectJoystick {
public:
    using tObjectJoystick::tObjectJoystick;

    void ResizeSubLevel(float Thickness);

    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;
    void DrawGlyph() override;
};

// A group's ranges: a rectangle over the pan and distance ranges, the knob at their middle with
// two rings for the sub-level range. Index 0 is the minimum, 1 the maximum; each range is kept
// as positions 0..255 through the control's response table.
class tLISAGroupJoystick : public tJoystick32 {
public:
    explicit tLISAGroupJoystick(TComponent* AOwner);

    // The colour of the range rectangle.
    static constexpr TColor32 RangeColour32 = 0xA01F4E79;   // alpha 160, red 31, green 78, blue 121

    tTrackArc32Rec* OuterArc = nullptr;   // shared, from TrackArcs
    tTrackArc32Rec* InnerArc = nullptr;

    float GetPanLimit(int32_t MinMax) const;
    float GetDistanceLimit(int32_t MinMax) const;
    float GetSubLevelLimit(int32_t MinMax) const;
    void SetPanLimit(int32_t MinMax, float Value);
    void SetDistanceLimit(int32_t MinMax, float Value);
    void SetSubLevelLimit(int32_t MinMax, float Value);
    // False while any of the three ranges is empty (minimum 255, maximum 0).
    bool GroupHasMembers() const;
    void ResizeSubLevels(float Thickness);
    // The stored positions 0..255.
    uint8_t PanLimit(int32_t MinMax) const { return fPanLimits[Index(MinMax)]; }
    uint8_t DistanceLimit(int32_t MinMax) const { return fDistanceLimits[Index(MinMax)]; }
    uint8_t SubLevelLimit(int32_t MinMax) const { return fSubLevelLimits[Index(MinMax)]; }
    // The range rectangle in control co-ordinates (empty without members).
    TRect RangeRect() const;

    void DrawGlyph() override;
    void MarkKnob() override;

protected:
    void Resize() override;

private:
    static size_t Index(int32_t MinMax) { return MinMax == 0 ? 0 : 1; }
    int32_t PositionOf(float Value) const;
    void Repaint();

    std::array<uint8_t, 2> fPanLimits{255, 0};
    std::array<uint8_t, 2> fDistanceLimits{255, 0};
    std::array<uint8_t, 2> fSubLevelLimits{255, 0};
    float fThickness = 1.0f;
    tRingPolygons fOuterRings;
    tRingPolygons fInnerRings;
};

// A width bar: a rectangle of the full height centred in the control, as wide as the value.
class tWidthSlider : public tHSlider32 {
public:
    explicit tWidthSlider(TComponent* AOwner);

    // Takes the look, range, binding and value of FromSlider; Font when given.
    void CopyProperties(const tHSlider32& FromSlider, const TFont* Font);
    // The bar in control co-ordinates.
    TRect BarRect() const;

    void DrawGlyph() override;
    void EraseKnob(int32_t dTrack) override;
};

// The base of every channel strip's small object frame of this subsystem: a strip frame, so
// that the input strip can hold it, whose joystick writes its controllers itself.
class TExternalFrame : public TStripExternalFrame {
public:
    explicit TExternalFrame(TComponent* AOwner);

    void SetStereoMode(uint8_t StereoMode) override = 0;
    void ExtJoystickChange(TObject* Sender) override = 0;
    void CustomRescale() override;
    using TStripExternalFrame::updatecontrols;
    virtual void updatecontrols() = 0;
    // The control that shows the front-back value.
    tVSlider32* GetFBControl() override = 0;
    bool WritesOwnControllers() const override { return true; }
};

// A knob picture of the object joysticks: a disc of Colour with a dark rim.
TBitmap32 ObjectKnobPicture(int32_t Size, TColor Colour);

} // namespace zx
