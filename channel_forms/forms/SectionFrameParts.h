#pragma once
// What the strip section frames share: the binding word of a control, and the builders that
// place a frame's designed controls, its captions and its hidden tally buttons.
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Components.h"
#include "platform/Graphics.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

// Every section frame shows 85 pixels; its tally buttons lie beyond them, never shown.
inline constexpr int32_t SectionFrameWidth = 85;
inline constexpr int32_t TallyButtonLeft = 88;
// A section's title while its safe is on.
inline constexpr TColor SafeLabelColour = 0x0000D8;
// Design colours of the frames' titles and small captions on the dark backgrounds.
inline constexpr TColor FrameTitleColour = clWhite;
inline constexpr TColor FrameCaptionColour = clSilver;

// Parameter, module and band of the strip's own channel (top byte 0).
constexpr uint32_t SectionHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16;
}
constexpr uint8_t HeaderParameter(uint32_t Header) { return static_cast<uint8_t>(Header); }
constexpr uint8_t HeaderModule(uint32_t Header) { return static_cast<uint8_t>(Header >> 8); }
constexpr uint8_t HeaderBand(uint32_t Header) { return static_cast<uint8_t>(Header >> 16); }

// A designed control of the frame. Only keys and knobs answer touches; what only shows
// (labels, lamps, meters, the background) has an empty touch rectangle so that a touch finds
// the knob under it.
template <class T>
T* PlaceControl(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                uint32_t Header = 0, bool Visible = true) {
    T* c = Make<T>(&Frame);
    c->SetName(Name);
    c->SetParent(&Frame);
    c->SetBounds(L, T_, W, H);
    const bool touchable = c->ControlType == ctlButton || c->ControlType == ctlRotary ||
                           c->ControlType == ctlVSlider || c->ControlType == ctlHSlider;
    c->TouchRect = touchable ? c->BoundsRect() : TRect{};
    c->MessageHeader = Header;
    if (!Visible) c->SetVisible(false);
    return c;
}

// The frame's background: the strip gives it its picture, which frames of other sizes named
// alike must not share.
inline tPXBevel32* PlaceBackground(TTouchFrame& Frame, int32_t Width, int32_t Height) {
    auto* b = PlaceControl<tPXBevel32>(Frame, "BackgroundBevel", 0, 0, Width, Height);
    b->SetGlyphShared(false);
    b->SetColor(0x403830);
    return b;
}

// A safe tally's value: on when not 0.
inline bool SafeIsOn(const TObject* Sender) {
    const auto* b = dynamic_cast<const tIndicator32*>(Sender);
    return b && b->Value() != 0;
}

// A knob on a linear scale from Min to Max.
inline tRotary32* PlaceRotary(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t Size,
                              uint32_t Header, float Min, float Max, bool Visible = true) {
    auto* r = PlaceControl<tRotary32>(Frame, Name, L, T_, Size, Size, Header, Visible);
    r->SetColor(clNone);
    r->SetCurveType(cv_Lin);
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    return r;
}

// A caption or readout: transparent, in the caption colour.
inline tPXLabel32* PlaceLabel(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                              const std::string& Caption, uint32_t Header = 0, bool Visible = true) {
    auto* l = PlaceControl<tPXLabel32>(Frame, Name, L, T_, W, H, Header, Visible);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(FrameCaptionColour);
    l->Font().SetSize(7);
    l->SetCaption(Caption);
    return l;
}

// A section title: right-aligned, in the title colour.
inline tPXLabel32* PlaceTitle(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                              const std::string& Caption, bool Visible = true) {
    auto* l = PlaceLabel(Frame, Name, L, T_, W, H, Caption, 0, Visible);
    l->Font().SetColor(FrameTitleColour);
    l->Font().SetSize(8);
    l->SetAlignment(taRightJustify);
    return l;
}

// A key with its captions ("OFF|ON") and the colour it lights in.
inline tPXButton32* PlaceKey(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                             uint32_t Header, const std::string& Caption = {}, TColor Active = clNone,
                             bool Visible = true) {
    auto* b = PlaceControl<tPXButton32>(Frame, Name, L, T_, W, H, Header, Visible);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    b->SetNumGlyphs(2);
    if (Active != clNone) b->SetActiveColour(Active);
    b->SetCaption(Caption);
    return b;
}

// The Index-th hidden tally button: it only receives its controller's value.
inline tPXButton32* PlaceTally(TTouchFrame& Frame, const char* Name, int32_t Index, uint32_t Header,
                               TNotifyEvent OnValueChange = {}) {
    auto* b = PlaceControl<tPXButton32>(Frame, Name, TallyButtonLeft + 16 * Index, 0, 13, 13, Header, false);
    b->ValueAltersText = false;
    b->OnValueChange = std::move(OnValueChange);
    return b;
}

} // namespace zx
