#pragma once
// The base of the outside object-panner frames an input strip shows in place of its panner, the
// two-knob joystick they drive an object (and the right-hand object of a stereo pair) with, and
// the bar slider of width and spread. The frames change the channel's external module only
// through the owning strip's binding of their controls.
#include <array>
#include <cstdint>

#include "foundation/ExternalData.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TChannelForm;
struct tTrackArc32Rec;

// The object joystick: the left knob is the joystick's own value pair; in stereo a right knob
// (RightPan, RightDistance) moves beside it. Each knob carries a sub-level arc.
class tExternalJoystick : public tJoystick32 {
public:
    explicit tExternalJoystick(TComponent* AOwner);

    int32_t LeftSubLevel() const { return fLeftSubLevel; }
    void SetLeftSubLevel(int32_t Value);
    int32_t RightSubLevel() const { return fRightSubLevel; }
    void SetRightSubLevel(int32_t Value);
    int32_t RightPan() const { return fRightPan; }
    void SetRightPan(int32_t Value);
    int32_t RightDistance() const { return fRightDistance; }
    void SetRightDistance(int32_t Value);
    bool IsStereo() const { return fStereo; }
    void SetIsStereo(bool Value);
    bool RightEnabled() const { return fRightEnabled; }
    void SetRightEnabled(bool Value) { fRightEnabled = Value; }
    // Knob pictures: 0 left, 1 right (none: drawn knobs).
    std::array<TGlyphStrip, 2> KnobBitmaps;
    // A touch grabs the knob under the finger, which then follows the finger; off, the knob
    // moves by the finger's travel.
    bool AbsolutePositioning = true;

    TRect RightKnobRect() const { return fRightKnob; }
    // Whether the touch going on holds the right knob.
    bool TouchingRight() const { return fTouchRight; }
    // Moves the right knob to (Pan, Distance), clamped; true when the values changed.
    bool MoveRightKnob(int32_t Pan, int32_t Distance);
    // The knobs' sub-level arcs, with their ring thickness.
    void BuildSubLevelArc(float Thickness);

    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;
    void Paint() override;

protected:
    void ResizeGeometry() override;

protected:
    void PlaceRightKnob();
    void DrawKnob(const TRect& Knob, const TGlyphStrip& Bitmap, int32_t SubLevel, TColor Face);
    int32_t fLeftSubLevel = 0, fRightSubLevel = 0, fRightPan = 127, fRightDistance = 127;
    bool fStereo = false, fRightEnabled = true, fTouchRight = false;
    TRect fRightKnob;
    int32_t fRightTrackPos = 0, fRightTrackPosFB = 0;
    int32_t fSavedMark2 = 0;
    TPoint fTouchOffset;
    tTrackArc32Rec* fSubLevelArc = nullptr;   // shared, from TrackArcs
    float fArcThickness = 0.6f;
};

// A horizontal bar whose width follows the value, centred in the control, with its caption.
class tStripWidthSlider : public tHSlider32 {
public:
    explicit tStripWidthSlider(TComponent* AOwner);
    // Takes the template's look, range, binding and place.
    void CopyTemplate(const tHSlider32& Template);
    bool MoveKnob(int32_t dv) override;
    void Paint() override;
};

class TStripExternalFrame : public TTouchFrame {
public:
    explicit TStripExternalFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    // The replacing joystick.
    tExternalJoystick* Joystick = nullptr;
    tVSlider32* ExtJoystickFBSlider = nullptr;
    tVSlider32* SubLevelSlider = nullptr;
    tVSlider32* RightPanSlider = nullptr;
    tVSlider32* RightDistanceSlider = nullptr;
    tVSlider32* RightSubLevelSlider = nullptr;
    tPXButton32* LeftKnob15Button = nullptr;
    tPXButton32* RightKnob15Button = nullptr;
    // Set while the joystick moves the sliders, so that they do not move it back.
    bool JoystickFBSliderChanging = false;

    virtual void SetStereoMode(uint8_t stMode) { (void)stMode; }
    virtual void CustomRescale();
    virtual tVSlider32* GetFBControl() { return ExtJoystickFBSlider; }
    // The frame's joystick change wrote the controllers already (the strip writes them otherwise).
    virtual bool WritesOwnControllers() const { return false; }
    virtual void updatecontrols(int32_t Item, const tMeyerExternalControlRec& Rec) { (void)Item, (void)Rec; }

    // The joystick moved: its values go to their controllers, the front-back and right-knob
    // sliders follow it.
    virtual void ExtJoystickChange(TObject* Sender);
    void ExtJoystickFBSliderValueChange(TObject* Sender);
    void RightDistanceSliderValueChange(TObject* Sender);
    void RightPanSliderValueChange(TObject* Sender);
    void SubLevelSliderValueChange(TObject* Sender);
    void RightSubLevelSliderValueChange(TObject* Sender);

protected:
    TChannelForm* Strip() const;
    // A value the frame moved goes to the control's controller through the strip's binding.
    void PassToController(tIndicator32& Control);
    // Replaces the designed joystick by Made, which takes its place, look, binding and values.
    void ReplaceJoystick(tJoystick32*& Designed, tExternalJoystick* Made, const char* Name);
    // Replaces a designed slider by a bar slider of the same place and binding.
    tStripWidthSlider* ReplaceWidthSlider(tHSlider32*& Designed, const char* Name, int32_t TrackLength);
    // A control of the frame at its designed place.
    template <class T> T* AddControl(const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H, uint32_t Header);
    void WireCommonEvents();
};

template <class T>
T* TStripExternalFrame::AddControl(const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H, uint32_t Header) {
    auto* c = Make<T>(this);
    c->SetName(Name);
    c->SetParent(this);
    c->SetBounds(L, T0, W, H);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Header;
    return c;
}

// The external module's controllers: parameter, module 19, band 0.
constexpr uint32_t ExternalHeader(uint32_t Parameter) { return Parameter | 19u << 8; }

} // namespace zx
