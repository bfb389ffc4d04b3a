/*
 * Builds the surround pan section of a strip as a fixed set of controls. The constructor places
 * each one with the same helper and gives it a message header; a control and its readout work on
 * one parameter because they carry the same header. No handlers are set here, so what ties the
 * controls to a channel is the header alone.
 */
#include "channel_forms/forms/SurroundPanFrame.h"

#include "modules/ResponseSeeds.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr uint8_t PannerModule = 13;
// Parameter in the low byte, module in the next: parameter 35 gives 35 + 13 * 256 = 3363.
constexpr uint32_t PanHeader(uint32_t Parameter) { return Parameter | uint32_t(PannerModule) << 8; }

// The touch area is copied from the bounds, so it has to follow SetBounds; a control moved later
// keeps its old touch area unless that is set too. Header 0 is for parts that stand for no
// parameter.
template <class T>
T* AddPan(TTouchFrame* Frame, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t Hh, uint32_t Header = 0) {
    auto* c = Make<T>(Frame);
    c->SetName(Name);
    c->SetParent(Frame);
    c->SetBounds(L, T0, W, Hh);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Header;
    return c;
}

tPXLabel32* PanText(TTouchFrame* Frame, const char* Name, int32_t L, int32_t T0, int32_t W, uint32_t Header,
                 const char* Caption) {
    auto* l = AddPan<tPXLabel32>(Frame, Name, L, T0, W, 10, Header);
    l->SetColor(clNone);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(6);
    if (*Caption) l->SetCaption(Caption);
    return l;
}

} // namespace

TSurroundPanFrame::TSurroundPanFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("SurroundPanFrame");
    SetBounds(0, 0, 140, 76);
    HelpContext = PannerModule;
    BackgroundBevel = AddPan<tPXBevel32>(this, "BackgroundBevel", 0, 0, 85, 76);
    BackgroundBevel->SetColor(0x3A3A3A);
    Joystick = AddPan<tJoystick32>(this, "Joystick", 4, 4, 55, 37, PanHeader(35));
    Joystick->SetValue(127);
    PanReadout = PanText(this, "PanReadout", 60, 4, 24, PanHeader(35), "");
    PanFBReadout = PanText(this, "PanFBReadout", 60, 29, 24, PanHeader(22), "");
    // Set before AssignedColour is read below; PanText left the label at clNone, and that is what
    // would be kept otherwise.
    PanFBReadout->SetColor(0x202020);
    PanFBSlider = AddPan<tVSlider32>(this, "PanFBSlider", 92, 12, 9, 40, PanHeader(22));
    PanFBSlider->SetCurveType(cv_Lin);
    PanFBSlider->SetCurveMin(0);
    PanFBSlider->SetCurveMax(1);
    PanFBSlider->SetVisible(false);
    LCRBlend = AddPan<tRotary32>(this, "LCRBlend", 5, 44, 23, 23, PanHeader(7));
    LCRBlend->SetCurveType(cv_Lin);
    LCRBlend->SetCurveMin(0);
    LCRBlend->SetCurveMax(1);
    LCRBlendLabel = PanText(this, "LCRBlendLabel", 3, 66, 28, 0, "lr  lcr");
    SubLevel = AddPan<tRotary32>(this, "SubLevel", 35, 44, 23, 23, PanHeader(23));
    SubLevel->SetCurveType(cv_Lin);
    SubLevel->SetCurveMin(-18);
    SubLevel->SetCurveMax(18);
    SubLevel->SetValue(127);
    SubLevelReadout = PanText(this, "SubLevelReadout", 60, 56, 24, PanHeader(23), "");
    SubLevelLabel = PanText(this, "SubLevelLabel", 32, 66, 34, 0, "-18  +18");   // the scale's ends clear of its box
    SubRouteButton = AddPan<tPXButton32>(this, "SubRouteButton", 59, 42, 24, 13, PanHeader(24));
    SubRouteButton->SetCaption("LFE");
    SubRouteButton->ValueAltersText = false;
    SubRouteButton->SetAlignment(taCenter);
    SubRouteButton->SetColor(0x6A6A6A);
    SubRouteButton->SetActiveColour(clYellow);
    SubRouteButton->Font().SetSize(6);

    // Only the strip's width shows; the front-back slider lies beyond it.
    SetWidth(85);
    // Without a seed the joystick keeps the response curve it was made with.
    if (pResponseSeed pan = ResponseSeedOf(rsPan)) Joystick->SetResponseCurve(*pan);
    Joystick->TrackColour = 0xC0C0C0;
    Joystick->MarkColour = clWhite;
    PanFBSlider->SetEnabled(true);
    AssignedColour = PanFBReadout->Color();
    PanReadout->SetColor(AssignedColour);
}

} // namespace zx
