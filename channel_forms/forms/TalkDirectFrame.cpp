/*
 * Builds the talk section of a strip: a key, a level knob with its readout, and two fixed labels.
 * Knob and readout share one message header and so one parameter, while the key has its own. The
 * order in which the controls are made matters, because the knob's touch area reaches under the
 * others.
 */
#include "channel_forms/forms/TalkDirectFrame.h"

#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Parameter in the low byte and module 12 above it: 31 + 12 * 256 = 3103 for the key, 3104 for the
// level.
constexpr uint32_t TalkOnHeader = 31 | 12 << 8, TalkDimHeader = 32 | 12 << 8;

// Gives no header; the constructor sets one on the controls that need it.
template <class T> T* AddTalk(TTouchFrame* Frame, const char* Name, int32_t L, int32_t T0, int32_t W, int32_t H) {
    auto* c = Make<T>(Frame);
    c->SetName(Name);
    c->SetParent(Frame);
    c->SetBounds(L, T0, W, H);
    c->TouchRect = c->BoundsRect();
    return c;
}

} // namespace

TTalkDirectFrame::TTalkDirectFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("TalkDirectFrame");
    SetBounds(0, 0, 83, 43);
    BackgroundBevel = AddTalk<tPXBevel32>(this, "BackgroundBevel", 0, 0, 85, 42);
    BackgroundBevel->SetColor(0x3A3A3A);
    TalkDirectGain = AddTalk<tRotary32>(this, "TalkDirectGain", 48, 14, 27, 27);
    TalkDirectGain->MessageHeader = TalkDimHeader;
    TalkDirectGain->SetCurveType(cv_Lin);
    TalkDirectGain->SetCurveMin(-18);
    TalkDirectGain->SetCurveMax(18);
    TalkDirectGain->SetValue(128);
    // The knob is small: a touch anywhere up and left of it still takes it. It comes first, so
    // that the key and readouts over that area take their own touches.
    TalkDirectGain->TouchRect.Left = 0;
    // The knob's bounds run from 48 to 75 across and 14 to 41 down; its touch area now runs from 0
    // to 75 and 0 to 41, which covers the TALK key and the readout.
    TalkDirectGain->TouchRect.Top = 0;
    TalkLabel = AddTalk<tPXLabel32>(this, "TalkLabel", 3, 4, 15, 10);
    TalkLabel->SetCaption("talk");
    TalkSendReadout = AddTalk<tPXLabel32>(this, "TalkSendReadout", 18, 4, 26, 11);
    TalkSendReadout->MessageHeader = TalkDimHeader;
    TalkSendReadout->SetNumeric(true);
    TalkSendReadout->SetAlignment(taRightJustify);
    ReadoutdB = AddTalk<tPXLabel32>(this, "ReadoutdB", 45, 4, 12, 10);
    ReadoutdB->SetCaption("dB");
    for (tPXLabel32* l : {TalkLabel, TalkSendReadout, ReadoutdB}) {
        l->SetColor(clNone);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(6);
    }
    TalkToDirectButton = AddTalk<tPXButton32>(this, "TalkToDirectButton", 7, 21, 32, 17);
    TalkToDirectButton->MessageHeader = TalkOnHeader;
    TalkToDirectButton->SetCaption("TALK");
    TalkToDirectButton->SetAlignment(taCenter);
    TalkToDirectButton->SetColor(0x6A6A6A);
    TalkToDirectButton->SetActiveColour(clRed);
    TalkToDirectButton->Font().SetSize(7);
}

} // namespace zx
