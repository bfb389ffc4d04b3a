/*
 * Stretches forms, frames, controls and background pictures horizontally by a factor x. The
 * geometry routines read the old width and left, optionally widen, and then place the control so
 * that its centre scales too; they differ in which controls they visit and how they round. The
 * shift routines instead move controls by a share of the width gained, so they expect a form that
 * is already widened. The picture routines go through StretchBitmap, and bevels share its results
 * through a cache that lasts between calls.
 */
#include "ui/Rescaler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <typeinfo>

#include "platform/Bitmap32.h"
#include "platform/Components.h"
#include "platform/UnitState.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/ButtonList.h"
#include "ui/Image32.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

using tReal = long double;

// The rounding helpers are not interchangeable: 126.25 becomes 127 here but 126 with the others,
// and -2.5 becomes -2 here but -3 with FloorOf. Swapping one moves controls by a pixel.
int32_t CeilOf(tReal v) { return static_cast<int32_t>(std::ceil(v)); }
int32_t FloorOf(tReal v) { return static_cast<int32_t>(std::floor(v)); }
// Halves to the even neighbour.
int32_t RoundOf(tReal v) { return static_cast<int32_t>(std::nearbyint(v)); }
int32_t TruncOf(tReal v) { return static_cast<int32_t>(std::trunc(v)); }

// Finds Part anywhere in the name, ignoring case, so "backgRound" and "background" select the same
// controls. The unsigned char parameter matters because tolower is undefined for negative values.
bool NameHolds(const TComponent& C, const char* Part) {
    std::string name = C.Name(), part = Part;
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(name);
    lower(part);
    return name.find(part) != std::string::npos;
}

bool HasGlyph(const tIndicator32& C) { return C.Glyphs() && !C.Glyphs()->Empty(); }

// Stretched bevel pictures by form class, frame class and bevel name; kept for the program's
// life, each shared by every bevel that took it.
std::map<std::string, std::shared_ptr<TBitmap32>>& BevelBitmapCache() {
    static std::map<std::string, std::shared_ptr<TBitmap32>> cache;
    return cache;
}
// The initialiser runs for its side effect of registering the reset. Clearing the map drops just
// the cache's own references; a bevel still holding a picture keeps it alive.
[[maybe_unused]] const bool RescalerResetRegistered = RegisterUnitReset("rescaler", [] { BevelBitmapCache().clear(); });

// The control's widths before and after a width step.
struct tWidths {
    int32_t W0, W1;
};

// Walks by ownership, whatever parent the controls sit on; components that are not controls are
// passed over.
template <class F> void ForEachOwnedControl(TComponent& Owner, const F& Each) {
    for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(Owner.Components(i))) Each(*c);
}

// Walks by parent, so it reaches direct children whoever owns them, and not the controls nested
// inside those children.
template <class F> void ForEachChild(TWinControl& Parent, const F& Each) {
    for (int32_t i = 0; i < Parent.ControlCount(); ++i)
        if (TControl* c = Parent.Controls(i)) Each(*c);
}

} // namespace

void RescaleForm(TCustomForm* Form, bool Centre, bool Widen, float x) {
    if (!Form) return;
    const int32_t w0 = Form->Width(), l = Form->Left();
    if (Widen) Form->SetWidth(CeilOf(tReal(w0) * x));
    const int32_t w1 = Form->Width();
    if (Centre) Form->SetLeft(CeilOf(x * tReal(l)) + CeilOf(x * tReal(w0) / 2) - CeilOf(tReal(w1) / 2));
}

void RescaleControl(TControl* Control, bool Centre, bool Widen, float x) {
    if (!Control) return;
    const int32_t w0 = Control->Width(), l = Control->Left();
    if (Widen) Control->SetWidth(CeilOf(tReal(w0) * x));
    const int32_t w1 = Control->Width();
    // Rounds once over the whole sum, where RescaleForm rounds each term. For left 101, width 101
    // and x = 1.25 with widening, this gives 126 and RescaleForm 127.
    if (Centre) Control->SetLeft(CeilOf(x * tReal(w0) / 2 + x * tReal(l) - tReal(w1) / 2));
}

void RescaleChildControls(TComponent& Owner, bool Centre, bool Widen, float x) {
    ForEachOwnedControl(Owner, [&](TControl& c) {
        const int32_t w0 = c.Width(), l = c.Left();
        if (Widen) c.SetWidth(CeilOf(tReal(w0) * x));
        const int32_t w1 = c.Width();
        // Frames keep their left even when Centre is set; the other controls have theirs rounded
        // down.
        if (Centre && !dynamic_cast<TFrame*>(&c)) c.SetLeft(FloorOf(x * tReal(w0) / 2 + x * tReal(l) - tReal(w1) / 2));
    });
}

void RescaleFormChildren(TWinControl& Form, bool Centre, bool Widen, float x) {
    ForEachChild(Form, [&](TControl& c) {
        const int32_t w0 = c.Width(), l = c.Left();
        if (Widen) c.SetWidth(RoundOf(tReal(w0) * x));
        else if (NameHolds(c, "backgRound")) c.SetWidth(CeilOf(tReal(w0) * x));
        const int32_t w1 = c.Width();
        // For a background widened above, w1 is already the scaled width, so its left simply
        // scales by x, give or take the rounding.
        if (Centre) c.SetLeft(RoundOf(x * tReal(w0) / 2 + x * tReal(l) - tReal(w1) / 2));
    });
}

void RescaleContainerChildren(TWinControl& Container, bool Centre, bool Widen, float x) {
    ForEachChild(Container, [&](TControl& c) {
        const int32_t w0 = c.Width(), l = c.Left();
        if (Widen) c.SetWidth(RoundOf(tReal(w0) * x));
        else if (NameHolds(c, "background")) c.SetWidth(CeilOf(tReal(w0) * x));
        const int32_t w1 = c.Width();
        // Each term is rounded down separately, so results can differ by a pixel from
        // RescaleFormChildren, which rounds the sum once.
        if (Centre) c.SetLeft(FloorOf(x * tReal(l)) + FloorOf(x * tReal(w0) / 2) - FloorOf(tReal(w1) / 2));
    });
}

int32_t ScaledWidth(int32_t n, float x) { return CeilOf(tReal(n) * x); }

void RescaleControlsWidenBevels(TComponent& Owner, bool NameFilter, bool Widen, float x) {
    ForEachOwnedControl(Owner, [&](TControl& c) {
        const int32_t w0 = c.Width(), l = c.Left();
        if (Widen) c.SetWidth(CeilOf(tReal(w0) * x));
        const int32_t w1 = c.Width();
        // With NameFilter on, a control without "Bevel" in its name is centred and leaves here, so
        // it skips the width step below. With the filter off every owned control goes on to that
        // step.
        if (NameFilter && !NameHolds(c, "Bevel")) {
            c.SetLeft(CeilOf(x * tReal(w0) / 2 + x * tReal(l) - tReal(w1) / 2));
            return;
        }
        c.SetWidth(FloorOf(tReal(w1) * x));
        // The name alone is not enough for the picture step: the control must really be a bevel
        // and carry a picture.
        if (auto* bevel = dynamic_cast<tPXBevel32*>(&c); bevel && HasGlyph(*bevel)) RescaleBevelBackground(*bevel, x);
    });
}

void RescaleChildFrames(TComponent& Owner, bool Recentre, float x) {
    for (int32_t i = 0; i < Owner.ComponentCount(); ++i) {
        auto* frame = dynamic_cast<TFrame*>(Owner.Components(i));
        if (!frame || dynamic_cast<TButtonListFrame*>(frame)) continue;
        // Widening comes first, because ShiftFrameControls falls back on the frame's own width
        // when its owner is not a control.
        RescaleControl(frame, false, true, x);
        if (Recentre) RescaleContainerChildren(*frame, true, false, x);
        else ShiftFrameControls(*frame, true, x);
    }
}

// Dividing the present width by x recovers the old one, so the form must be widened before this
// runs. At width 1500 and x = 1.25 the old width is 1200, the gain 300 and the shift 150 + 2 =
// 152. At x = 1 the shift is still 2, so repeated calls keep moving the controls.
void ShiftFrameControls(TWinControl& Frame, bool WidenBackgrounds, float x) {
    const auto* form = dynamic_cast<const TControl*>(Frame.Owner());
    const int32_t wo = form ? form->Width() : Frame.Width();
    const int32_t shift = TruncOf((tReal(wo) - RoundOf(tReal(wo) / x)) / 2) + 2;
    ForEachChild(Frame, [&](TControl& c) {
        if (NameHolds(c, "background")) {
            if (WidenBackgrounds) c.SetWidth(CeilOf(tReal(c.Width()) * x));
        } else {
            c.SetLeft(c.Left() + shift);
        }
    });
}

// With the same numbers the shift is 300 / 4 = 75, and at x = 1 it is 0. Owned controls are
// visited at every depth, so one on a panel that also shifts moves on screen by both amounts.
void ShiftFormControls(TWinControl& Form, bool WidenBackgrounds, float x) {
    const int32_t w = Form.Width();
    const int32_t shift = RoundOf((tReal(w) - RoundOf(tReal(w) / x)) / 4);
    ForEachOwnedControl(Form, [&](TControl& c) {
        if (NameHolds(c, "background")) {
            if (WidenBackgrounds) c.SetWidth(CeilOf(tReal(c.Width()) * x));
        } else {
            c.SetLeft(c.Left() + shift);
        }
    });
}

void RescaleFormBackgrounds(TComponent& Owner, float x) {
    ForEachOwnedControl(Owner, [&](TControl& c) {
        if (auto* image = dynamic_cast<TImage32*>(&c)) {
            if (image->Bitmap()) RescaleImageBitmap(*image, x);
            return;
        }
        auto* bevel = dynamic_cast<tPXBevel32*>(&c);
        // A button also passes the bevel cast, so it has to be ruled out explicitly to keep its
        // picture unstretched.
        if (bevel && !dynamic_cast<tPXButton32*>(bevel) && HasGlyph(*bevel)) RescaleBevelBackground(*bevel, x);
    });
}

void RescaleImageWidth(TImage32* Image, float x) {
    if (Image) Image->SetWidth(CeilOf(tReal(Image->Width()) * x));
}

void RescaleImages(TComponent& Owner, float x) {
    ForEachOwnedControl(Owner, [&](TControl& c) {
        auto* image = dynamic_cast<TImage32*>(&c);
        if (!image) return;
        RescaleImageWidth(image, x);
        if (image->Bitmap()) RescaleImageBitmap(*image, x);
    });
}

// The stretched picture is built apart and then copied back, so the source is not overwritten
// while being read. The image's own width is left alone; RescaleImages changes that first.
void RescaleImageBitmap(TImage32& Image, float x) {
    const std::shared_ptr<TBitmap32> stretched = StretchBitmap(Image.Bitmap().get(), x);
    if (!stretched) return;
    Image.Bitmap()->Assign(*stretched);
    for (int32_t i = 0; i < Image.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(Image.Components(i))) c->SetCanvas();
    Image.Invalidate();
}

std::shared_ptr<TBitmap32> StretchBitmap(const TBitmap32* Source, float x) {
    if (!Source) return nullptr;
    const int32_t ws = Source->Width(), hs = Source->Height();
    auto stretched = std::make_shared<TBitmap32>(CeilOf(tReal(ws) * x), hs);
    // This case must leave early: with a height of 1 the tiling step below would be 0 and the loop
    // would never end.
    if (hs < 2) {
        // No row to spare for the repeated top row: the picture is only stretched.
        if (!Source->Empty()) Source->DrawTo(*stretched, stretched->BoundsRect(), Source->BoundsRect());
        return stretched;
    }
    const TRect source{0, 0, ws, hs - 1};
    TRect tile{0, 0, stretched->Width(), hs - 1};
    const TRect clip = stretched->BoundsRect();
    // Draws all rows but the last, then the same tile again just below, where the clip leaves one
    // row. For a height of 14, rows 0 to 12 come from the source and row 13 repeats row 0; the
    // source's own last row is not used.
    while (tile.Top < hs) {
        Source->DrawTo(*stretched, tile, source, clip);
        tile.Top += hs - 1;
        tile.Bottom += hs - 1;
    }
    return stretched;
}

// The key joins the class of the parent's parent, the class of the parent and the bevel's name, so
// equal bevels on two instances of a form share one picture. A second call for the same bevel
// finds the entry and does not stretch again. The key leaves out x, so the first factor used
// decides the picture. Callers check for a picture first, since a null result would be cached too.
void RescaleBevelBackground(tPXBevel32& Bevel, float x) {
    std::string key;
    if (TWinControl* parent = Bevel.Parent()) {
        if (TWinControl* grand = parent->Parent()) key = std::string(typeid(*grand).name()) + ".";
        key += std::string(typeid(*parent).name()) + ".";
    }
    key += Bevel.Name();
    auto& cache = BevelBitmapCache();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, StretchBitmap(Bevel.Glyphs().get(), x)).first;
    Bevel.SetGlyphs(it->second);
    Bevel.SetComponentBackgrounds();
}

// With the knob at 300 the labels run from 280 to 338, and the two meters meet at 313: the left
// one ends there and the right one starts there. All four bands take their positions from the
// first band's knob, and all left meters use the first one's width, so without "GR1LeftMeter" none
// of them moves. Other missing controls are skipped one by one.
void AlignGRMeterScale(TComponent& Form) {
    auto* gain = dynamic_cast<TControl*>(Form.FindComponent("EQGain1"));
    if (!gain) return;
    const int32_t l = gain->Left(), d = l + 13;
    static constexpr int32_t Offsets[7] = {-20, -10, 2, 11, 20, 27, 38};
    const auto* first = dynamic_cast<TControl*>(Form.FindComponent("GR1LeftMeter"));
    for (int32_t b = 1; b <= 4; ++b) {
        const std::string n = std::to_string(b);
        for (int32_t k = 1; k <= 7; ++k)
            if (auto* label = dynamic_cast<TControl*>(Form.FindComponent("Band" + n + "MeterLabel" + std::to_string(k))))
                label->SetLeft(l + Offsets[k - 1]);
        if (auto* left = dynamic_cast<TControl*>(Form.FindComponent("GR" + n + "LeftMeter")); left && first)
            left->SetLeft(d - first->Width());
        if (auto* right = dynamic_cast<TControl*>(Form.FindComponent("GR" + n + "RightMeter"))) right->SetLeft(d);
    }
}

} // namespace zx
