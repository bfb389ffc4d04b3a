#pragma once
// The drawn scroll bars of the touch lists and panels. Value is the first shown item, from
// Round(CurveMin) to Round(CurveMax) - PageSize + 1; the knob is as long as the page is
// against the range, drawn from a glyph cut in three (two fixed ends, a stretched middle).
#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"

namespace zx {

class tVScroller32 : public tIndicator32 {
public:
    explicit tVScroller32(TComponent* AOwner);

    // The track, stretched over the whole control; none until set.
    const TBitmap32* BackGlyph() const { return fBackGlyph.get(); }
    virtual void SetBackGlyph(const TBitmap32& Value);
    int32_t PageSize() const { return fPageSize; }
    void SetPageSize(int32_t Value);
    // The control takes the track's width (vertical) or height (horizontal).
    bool AutoSize = true;

    TRect rKnob;               // control co-ordinates
    bool KnobTouched = false;  // the knob is being dragged
    TPoint TouchPos;           // the touch point; while dragging, the grab offset in the knob

    // The ends of Value.
    int32_t MinValue() const;
    int32_t MaxValue() const;
    // One page towards the end (Dir 1) or the start (Dir -1); OnChange when it moved.
    void ScrollPage(int32_t Dir);
    // Puts the knob's leading edge at pixel P; true when the value changed.
    virtual bool MoveKnobTo(int32_t P);
    virtual void UpdateKnob();

    void Loaded() override;
    void DrawBackground() override;
    void DrawGlyph() override;
    void UpdateResponseCurve() override;
    void ResizeGlyphs() override;
    void SetValue(int32_t aValue) override;
    int32_t ValueToPixels(int32_t aValue) override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
    void Slide(int32_t X, int32_t Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

protected:
    void Resize() override;
    virtual bool Horizontal() const { return false; }
    // Length along the scroll direction, and the knob's leading edge and length along it.
    int32_t Length() const { return Horizontal() ? Width() : Height(); }
    int32_t KnobStart() const { return Horizontal() ? rKnob.Left : rKnob.Top; }
    int32_t KnobLength() const { return Horizontal() ? rKnob.Width() : rKnob.Height(); }
    void InvalidateKnob(const TRect& R);
    void Recompose();

    std::unique_ptr<TBitmap32> fBackGlyph;
    int32_t fPageSize = 10;
    bool fLoaded = false;
};

class tHScroller32 : public tVScroller32 {
public:
    explicit tHScroller32(TComponent* AOwner);
    void Touch(int32_t X, int32_t Y) override;

protected:
    bool Horizontal() const override { return true; }
};

} // namespace zx
