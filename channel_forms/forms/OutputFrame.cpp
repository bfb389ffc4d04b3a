/*
 * Builds the routing, gain and meter controls at fixed pixel places and lays the meters out again
 * for a channel's leg count. The constructor makes the design controls through small factory
 * helpers; of those that share a place, at most one starts visible. SetStereoMode then picks the
 * wide or narrow design meter as index 0 of each meter array and clones the other legs from it, so
 * index 0 must be set before cloning starts. SetMeterStandard recolours design meters and clones
 * alike.
 */
#include "channel_forms/forms/OutputFrame.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/ResponseCurves.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t ImageLeft = 2, ImageTop = 144;
// Parameter must stay below 256, or it would spill into the module bits. The shift binds tighter
// than the or: OutputHeader(144, 8) is 144 + 2048 = 2192.
constexpr uint32_t OutputHeader(uint32_t Parameter, uint32_t Module) { return Parameter | Module << 8; }

// "analog gain" and the return trim: -20 dB at the bottom, unity in the middle, +60 at the top.
constexpr tResponsePoint AnalogGainPoints[] = {{0, -20}, {63, 0}, {64, 0}, {255, 60}};
constexpr tResponsePoint ReturnTrimPoints[] = {{0, -20}, {63, 0}, {65, 0}, {255, 60}};
// The seed holds only a pointer to the points. That works because both tables have static storage;
// a table local to a function would be gone after it returned.
tResponseSeed OutputSeedOf(const tResponsePoint* Points, size_t Count) {
    tResponseSeed s;
    s.CurveType = cv_Lin;
    s.UnitDesc = "dB";
    s.nPoints = static_cast<uint16_t>(Count);
    s.ResponsePoints = Points;
    return s;
}

// Owner becomes both owner and parent; the cast gives a null parent if it is not a TWinControl. An
// empty caption leaves the control's own caption alone.
template <class T>
T* AddOutput(TComponent* Owner, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t Hh, uint32_t Header = 0,
       const std::string& Caption = {}, bool Visible = true) {
    auto* c = Make<T>(Owner);
    c->SetName(Name);
    c->SetParent(dynamic_cast<TWinControl*>(Owner));
    c->SetBounds(L, T0, W, Hh);
    c->TouchRect = c->BoundsRect();
    c->MessageHeader = Header;
    if (!Caption.empty()) c->SetCaption(Caption);
    c->SetVisible(Visible);
    return c;
}

// A control of the gain block: its place is given inside AssignableImage.
template <class T>
T* AddOutputIn(TComponent* Owner, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t Hh, uint32_t Header = 0,
         const std::string& Caption = {}, bool Visible = true) {
    // The control is a child of the frame and not of AssignableImage, so the block's corner is
    // added here: a rotary given at 29, 10 lands at 31, 154.
    return AddOutput<T>(Owner, Name, ImageLeft + L, ImageTop + T0, W, Hh, Header, Caption, Visible);
}

tPXButton32* OutputKey(TComponent* Owner, const char* Name, int32_t L, int32_t T0, int32_t W, uint32_t Header,
                 const std::string& Caption, bool Visible) {
    auto* b = AddOutput<tPXButton32>(Owner, Name, L, T0, W, 21, Header, Caption, Visible);
    b->SetAlignment(taCenter);
    b->SetColor(0x6A6A6A);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    return b;
}

tRotary32* OutputRotary(TComponent* Owner, const char* Name, uint32_t Header, int32_t L, bool Visible) {
    auto* r = AddOutputIn<tRotary32>(Owner, Name, L, 10, 27, 27, Header, {}, Visible);
    r->SetCurvedTrack(true);
    return r;
}

// The widths passed in, 5 and 4, must agree with W in SetStereoMode, which uses the width to tell
// whether a clone still fits the layout.
tVMeter32* OutputMeter(TComponent* Owner, const char* Name, int32_t L, int32_t W, bool Visible) {
    auto* m = AddOutputIn<tVMeter32>(Owner, Name, L, 18, W, 45, 0, {}, Visible);
    m->MaxValue = 255;
    return m;
}

} // namespace

TOutputFrame::TOutputFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("OutputFrame");
    SetBounds(0, 0, 153, 274);
    SetColor(0x494949);

    SendRoutingButton = OutputKey(this, "SendRoutingButton", 3, 4, 70, 0, "send", true);
    ReturnRoutingButton = OutputKey(this, "ReturnRoutingButton", 80, 4, 70, 0, "return", true);
    for (tPXButton32* b : {SendRoutingButton, ReturnRoutingButton}) b->SetActiveColour(3697272);
    SendRouteLabel = AddOutput<tPXLabel32>(this, "SendRouteLabel", 2, 28, 71, 14, 0, "none");
    ReturnRouteLabel = AddOutput<tPXLabel32>(this, "ReturnRouteLabel", 81, 28, 71, 14, 0, "none");
    for (tPXLabel32* l : {SendRouteLabel, ReturnRouteLabel}) {
        l->SetAlignment(taCenter);
        l->SetColor(clBlack);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(7);
    }
    DividerBevel = AddOutput<tPXBevel32>(this, "DividerBevel", 75, 0, 3, 118);
    DividerBevel->SetColor(0x202020);

    // Except for listen safe, the keys of this group start hidden. Some share a place, such as
    // LineMicButton and InputPadButton at 90, 44, so code that shows one must keep the other
    // hidden.
    PadButton = OutputKey(this, "PadButton", 13, 44, 50, OutputHeader(144, 8), "-10dB", false);
    SRButton = OutputKey(this, "SRButton", 13, 68, 50, OutputHeader(147, 8),
                   "SR sys|SR 32k|SR 44.1k|SR 48k|SR in1,2|SR in3,4|SR in5,6|SR in7,8", false);
    StereoLinkButton = OutputKey(this, "StereoLinkButton", 13, 92, 50, OutputHeader(138, 8), "St Link", false);
    LineMicButton = OutputKey(this, "LineMicButton", 90, 44, 50, OutputHeader(129, 8), "Line|Mic", false);
    InputPadButton = OutputKey(this, "InputPadButton", 90, 44, 50, OutputHeader(137, 8), "-20dB", false);
    PhantomButton = OutputKey(this, "PhantomButton", 90, 68, 50, OutputHeader(131, 8), "+48V", false);
    SRCButton = OutputKey(this, "SRCButton", 90, 68, 50, OutputHeader(132, 8), "SRC off|SRC on", false);
    ListenSafeButton = OutputKey(this, "ListenSafeButton", 85, 92, 60, OutputHeader(128, 8), "listen safe", true);
    PostFadeInsertButton = OutputKey(this, "PostFadeInsertButton", 28, 120, 97, OutputHeader(225, 12), "post-fader insert", false);
    InsertPositionButton = OutputKey(this, "InsertPositionButton", 28, 120, 97, OutputHeader(225, 8),
                               "post-fader|pre-fader|pre-fader|pre-dynamics|pre-EQ|pre-processing", false);
    InsertPositionButton->SetValue(1);
    ExternalControlButton = OutputKey(this, "ExternalControlButton", 7, 120, 85, 0, "External Control", false);
    ExternalViewButton = OutputKey(this, "ExternalViewButton", 96, 120, 50, 0, "view", false);

    AssignableImage = AddOutput<tPXBevel32>(this, "AssignableImage", ImageLeft, ImageTop, 149, 74);
    AssignableImage->SetColor(0x7F7F7F);
    GainsTopBevel = AddOutputIn<tPXBevel32>(this, "GainsTopBevel", 0, 0, 149, 5);
    DelayBottomBevel = AddOutputIn<tPXBevel32>(this, "DelayBottomBevel", 0, 69, 149, 5);
    // SetStereoMode derives the distance from send to return meters from this bevel's left, so
    // moving it moves the return meters too.
    GainsLineBevel = AddOutputIn<tPXBevel32>(this, "GainsLineBevel", 74, 4, 1, 66);
    for (tPXBevel32* b : {GainsTopBevel, DelayBottomBevel, GainsLineBevel}) b->SetColor(0x494949);

    // Both send rotaries take the same place and start hidden; SendGain names the one in use. On a
    // travel of 0 to 255, value 128 sets the trim to -18 + 36 * 128 / 255, about 0.07 and so
    // practically unity.
    SendGainTrim = OutputRotary(this, "SendGainTrim", 0, 29, false);
    SendGainTrim->SetCurveType(cv_Lin);
    SendGainTrim->SetCurveMin(-18);
    SendGainTrim->SetCurveMax(18);
    SendGainTrim->SetValue(128);
    SendGainBroadcast = OutputRotary(this, "SendGainBroadcast", 0, 29, false);
    SendGainBroadcast->SetCurveType(cv_Log10);
    SendGainBroadcast->SetCurveMin(-150);
    SendGainBroadcast->SetCurveMax(10);
    SendGainBroadcast->SetValue(180);
    SendReadout = AddOutputIn<tPXLabel32>(this, "SendReadout", 50, 37, 22, 12);
    SenddBLabel = AddOutputIn<tPXLabel32>(this, "SenddBLabel", 56, 49, 14, 10, 0, "dB");
    ReturnGain = OutputRotary(this, "ReturnGain", OutputHeader(134, 8), 103, false);
    ReturnGain->SetResponseCurve(OutputSeedOf(AnalogGainPoints, std::size(AnalogGainPoints)));
    ReturnTrim = OutputRotary(this, "ReturnTrim", OutputHeader(1, 8), 103, false);
    ReturnTrim->SetResponseCurve(OutputSeedOf(ReturnTrimPoints, std::size(ReturnTrimPoints)));
    ZX9ReturnGain = OutputRotary(this, "ZX9ReturnGain", OutputHeader(136, 8), 103, false);
    ZX9ReturnGain->SetCurveType(cv_Lin);
    ZX9ReturnGain->SetCurveMin(10);
    ZX9ReturnGain->SetCurveMax(64);
    ReturnReadout = AddOutputIn<tPXLabel32>(this, "ReturnReadout", 124, 37, 22, 12);
    ReturndBLabel = AddOutputIn<tPXLabel32>(this, "ReturndBLabel", 130, 49, 14, 10, 0, "dB");
    for (tPXLabel32* l : {SendReadout, SenddBLabel, ReturnReadout, ReturndBLabel}) {
        l->SetColor(clNone);
        l->Font().SetSize(6);
    }

    DirectRoundButton = AddOutputIn<tPXButton32>(this, "DirectRoundButton", 28, 44, 22, 22, OutputHeader(61, 14));
    InsertRoundButton = AddOutputIn<tPXButton32>(this, "InsertRoundButton", 28, 44, 22, 22, 0, {}, false);
    InsertOnLabel = AddOutputIn<tPXLabel32>(this, "InsertOnLabel", 52, 50, 14, 10, 0, "on");
    ReturnPhaseButton = AddOutputIn<tPXButton32>(this, "ReturnPhaseButton", 102, 44, 22, 22, OutputHeader(34, 3), {}, false);
    ReturnPhaseLabel = AddOutputIn<tPXLabel32>(this, "ReturnPhaseLabel", 126, 50, 14, 10, 0, "\xD8", false);
    PrePostButton = AddOutputIn<tPXButton32>(this, "PrePostButton", 102, 44, 22, 22, OutputHeader(62, 14));
    PrePostReadout = AddOutputIn<tPXLabel32>(this, "PrePostReadout", 126, 50, 22, 10, 0, "post|pre-F|pre-M");
    for (tPXButton32* b : {DirectRoundButton, InsertRoundButton, ReturnPhaseButton, PrePostButton}) {
        b->SetColor(0x404040);
        b->SetActiveColour(clLime);
    }
    for (tPXLabel32* l : {InsertOnLabel, ReturnPhaseLabel, PrePostReadout}) {
        l->SetColor(clNone);
        l->Font().SetSize(6);
    }

    MonoSendMeter = OutputMeter(this, "MonoSendMeter", 5, 5, true);
    SurroundSendMeter = OutputMeter(this, "SurroundSendMeter", 19, 4, false);
    MonoReturnMeter = OutputMeter(this, "MonoReturnMeter", 79, 5, true);
    SurroundReturnMeter = OutputMeter(this, "SurroundReturnMeter", 93, 4, false);

    SelectDirectButton = OutputKey(this, "SelectDirectButton", 2, 222, 48, 0, "direct", true);
    SelectDirectButton->SetValue(1);
    SelectInsertAButton = OutputKey(this, "SelectInsertAButton", 52, 222, 48, 0, "insert A", true);
    SelectInsertAButton->HelpContext = 1;
    SelectInsertBButton = OutputKey(this, "SelectInsertBButton", 102, 222, 48, 0, "insert B", true);
    SelectInsertBButton->HelpContext = 2;
    for (tPXButton32* b : {SelectDirectButton, SelectInsertAButton, SelectInsertBButton}) b->SetActiveColour(2387643);
    ChannelLeftButton33 = OutputKey(this, "ChannelLeftButton33", 2, 248, 33, 0, "<", true);
    FXPresetsButton = OutputKey(this, "FXPresetsButton", 42, 248, 69, 0, "     presets", true);
    FXPresetsButton->SetActiveColour(10329815);
    ChannelRightButton33 = OutputKey(this, "ChannelRightButton33", 118, 248, 33, 0, ">", true);
    ChannelUpButton33 = OutputKey(this, "ChannelUpButton33", 2, 248, 33, 0, "^", false);
    ChannelDownButton33 = OutputKey(this, "ChannelDownButton33", 118, 248, 33, 0, "v", false);

    // Defaults that hold until SetStereoMode runs: index 0 names the mono meters and the other
    // slots stay null.
    SendGain = SendGainTrim;
    SendMeters[0] = MonoSendMeter;
    ReturnMeters[0] = MonoReturnMeter;
}

// Climbs the owner chain, starting above the frame itself, to the nearest channel form. The result
// is null if there is none, so callers have to test it.
TChannelForm* TOutputFrame::Strip() const {
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TChannelForm*>(o)) return f;
    return nullptr;
}

// Chooses index 0, hides or drops clones that no longer fit, makes the missing ones and then
// places them all. The previous mode is not compared, so a repeated call just repeats the layout.
void TOutputFrame::SetStereoMode(uint8_t stMode) {
    StereoMode = stMode;
    // Four legs fit the 5-pixel meters; from five on the frame shows the 5.1 layout, whose
    // meters are 4 pixels wide, and at most six legs.
    const bool surround = stMode >= 5;
    const int32_t W = surround ? 4 : 5;
    // Mode 0 counts as one leg and modes above six as six, which keeps the indices below inside
    // the arrays.
    const int32_t legs = std::clamp<int32_t>(stMode, 1, OutputFrameMeters);
    SendMeters[0] = surround ? SurroundSendMeter : MonoSendMeter;
    ReturnMeters[0] = surround ? SurroundReturnMeter : MonoReturnMeter;
    MonoSendMeter->SetVisible(!surround);
    MonoReturnMeter->SetVisible(!surround);
    SurroundSendMeter->SetVisible(surround);
    SurroundReturnMeter->SetVisible(surround);

    TChannelForm* strip = Strip();
    for (auto* list : {&SendMeters, &ReturnMeters}) {
        // A clone of the right width is kept and merely hidden when it is beyond the leg count:
        // going from mode 4 to 2 hides slots 2 and 3. Going from 2 to 5 changes the width from 5
        // to 4, so slot 1 is freed and made anew.
        for (int32_t i = 1; i < OutputFrameMeters; ++i) {
            tVMeter32*& meter = (*list)[static_cast<size_t>(i)];
            if (!meter) continue;
            if (meter->Width() == W) {
                meter->SetVisible(i < legs);
                continue;
            }
            // Must precede Free, because the strip is handed the meter itself.
            if (strip) strip->DisconnectControl(*meter);
            meter->Free();
            meter = nullptr;
        }
        // The ascending order matters: each new meter copies the slot before it, which is index 0
        // as set above, a kept clone or one just made.
        for (int32_t i = 1; i < legs; ++i) {
            tVMeter32*& meter = (*list)[static_cast<size_t>(i)];
            if (meter) continue;
            const tVMeter32& previous = *(*list)[static_cast<size_t>(i - 1)];
            meter = Make<tVMeter32>(this);
            CloneIndicator32(previous, *meter);
            meter->SetGradSize(0);
            // Index 0 is kept current by SetMeterStandard even while hidden, so a late clone gets
            // the same colour positions as the rest.
            meter->SetColourPositions((*list)[0]->ColourPositions());
            meter->MaxValue = previous.MaxValue;
            meter->SetVisible(true);
        }
    }

    // Meter lefts inside the gain block, by index, and the scales' left; no scales from four
    // legs on.
    static constexpr std::array<std::array<int32_t, OutputFrameMeters>, 4> Lefts = {{
        {5, 11, 0, 0, 0, 0},     // modes 1 and 2
        {3, 9, 15, 0, 0, 0},     // 3
        {3, 16, 9, 22, 0, 0},    // 4
        {2, 11, 6, 20, 24, 15},  // 5.1 (and 5, 7, 8)
    }};
    // The columns are leg indices and not screen order: in mode 4 the lefts 3, 16, 9, 22 put leg 2
    // between legs 0 and 1. Mode 5 stops after five legs, so the place at 15 stays empty.
    const size_t row = stMode <= 2 ? 0 : stMode == 3 ? 1 : stMode == 4 ? 2 : 3;
    const int32_t returnOffset = GainsLineBevel->Left() - ImageLeft;
    for (int32_t i = 0; i < legs; ++i) {
        const int32_t left = ImageLeft + Lefts[row][static_cast<size_t>(i)];
        if (tVMeter32* m = SendMeters[static_cast<size_t>(i)]) m->SetLeft(left);
        if (tVMeter32* m = ReturnMeters[static_cast<size_t>(i)]) m->SetLeft(left + returnOffset);
    }
    // The scale goes 5 pixels, one wide meter, right of the last leg's left: 5 + 5 = 10 in mode 1,
    // 11 + 5 = 16 in mode 2 and 15 + 5 = 20 in mode 3. In mode 4 the last meter already ends at
    // 27, close to the rotaries at 29, and -1 stands for no scale.
    const int32_t scaleX = row == 0 ? Lefts[0][static_cast<size_t>(legs - 1)] + 5 : row == 1 ? 20 : -1;
    for (tMeterScale* scale : {SendMeterScale, ReturnMeterScale}) {
        if (!scale) continue;
        if (scaleX < 0) {
            scale->SetVisible(false);
            continue;
        }
        scale->SetLeft(ImageLeft + scaleX + (scale == ReturnMeterScale ? returnOffset : 0));
        scale->SetVisible(SendMeters[0]->Visible());
    }
}

void TOutputFrame::SetMeterStandard(int32_t aStandard) {
    for (tMeterScale* scale : {SendMeterScale, ReturnMeterScale})
        if (scale) scale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    // The design meters not in use are recoloured as well, so that a later change of mode shows
    // them in the current standard. The second loop starts at 1 because index 0 is one of these
    // four.
    for (tVMeter32* m : {MonoSendMeter, SurroundSendMeter, MonoReturnMeter, SurroundReturnMeter})
        SetMeterColourPositions(m, aStandard);
    for (auto* list : {&SendMeters, &ReturnMeters})
        for (int32_t i = 1; i < OutputFrameMeters; ++i)
            if (tVMeter32* m = (*list)[static_cast<size_t>(i)]) SetMeterColourPositions(m, aStandard);
}

} // namespace zx
