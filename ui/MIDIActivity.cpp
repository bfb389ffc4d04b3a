/*
 * Shows MIDI traffic as lamps, one row for receive and one for transmit, with a column for each of
 * ports A to C. Each frame enters itself in a shared list when built and leaves it before
 * destruction, and ShowMIDIActivity passes every event to the frames listed at that moment. An
 * event lights a lamp and loads its tick counter; one timer per frame counts the lamps down and
 * stops once all are dark.
 */
#include "ui/MIDIActivity.h"

#include <string>

namespace zx {

namespace {

// Unlit, lit and disabled.
TGlyphStrip LampGlyph(TColor Lit) {
    constexpr int32_t Size = 11;
    auto strip = std::make_shared<TBitmap32>(Size * 3, Size);
    const TColor32 colours[3] = {Color32(0x202020u), Color32(Lit), Color32(0x606060u)};
    for (int32_t i = 0; i < 3; ++i) {
        // The black square stays visible as a one-pixel border, since the colour fill is inset:
        // for i = 1 black starts at x = 11 and the colour covers 12 to 20.
        strip->FillRect(Bounds(i * Size, 0, Size, Size), Color32(0x000000u));
        strip->FillRect(Bounds(i * Size + 1, 1, Size - 2, Size - 2), colours[i]);
    }
    return strip;
}

} // namespace

tPXList<TMIDIActivityFrame, TMIDIActivityFrame*>& MIDIActivityFrames() {
    static tPXList<TMIDIActivityFrame, TMIDIActivityFrame*> frames(4, "MIDIactivityList");
    return frames;
}

void ShowMIDIActivity(int32_t Port, bool Transmit) {
    auto& frames = MIDIActivityFrames();
    for (int32_t i = 0; i < frames.Count(); ++i) frames[i]->ShowActivity(Port, Transmit);
}

TMIDIActivityFrame::TMIDIActivityFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("MIDIActivityFrame");
    SetBounds(0, 0, 80, 44);
    SetColor(clBlack);

    auto text = [this](const char* Name, const char* Caption, int32_t L, int32_t T) {
        auto* l = Make<TLabel>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(L, T, 24, 12);
        l->Font().SetColor(clWhite);
        l->Font().SetSize(7);
        l->SetCaption(Caption);
        return l;
    };
    InLabel = text("InLabel", "IN", 2, 14);
    OutLabel = text("OutLabel", "OUT", 2, 28);
    PortLabels = {text("ALabel", "A", 34, 0), text("BLabel", "B", 50, 0), text("CLabel", "C", 66, 0)};

    static constexpr const char* Names[2][3] = {{"RcvAIndicator", "RcvBIndicator", "RcvCIndicator"},
                                                {"XmtAIndicator", "XmtBIndicator", "XmtCIndicator"}};
    for (size_t d = 0; d < 2; ++d)
        for (size_t p = 0; p < 3; ++p) {
            auto* lamp = Make<tIndicator32>(this);
            lamp->SetName(Names[d][p]);
            lamp->SetParent(this);
            // Transmit on port C (d = 1, p = 2) lands at 64, 28, under its letter and beside OUT.
            lamp->SetBounds(32 + int32_t(p) * 16, 14 + int32_t(d) * 14, 11, 11);
            lamp->TouchRect = TRect{};
            lamp->SetGlyphShared(false);
            lamp->SetGlyphs(LampGlyph(d == 0 ? clLime : clRed));
            lamp->SetNumGlyphs(3);
            Indicators[d][p] = lamp;
        }
    RcvAIndicator = Indicators[0][0];
    RcvBIndicator = Indicators[0][1];
    RcvCIndicator = Indicators[0][2];
    XmtAIndicator = Indicators[1][0];
    XmtBIndicator = Indicators[1][1];
    XmtCIndicator = Indicators[1][2];

    ReceiveTimer = Make<TTimer>(this);
    ReceiveTimer->SetName("ReceiveTimer");
    ReceiveTimer->SetEnabled(false);
    ReceiveTimer->SetInterval(100);
    ReceiveTimer->OnTimer = [this](TObject* S) { ActivityTimer(S); };

    MIDIActivityFrames().Add(this);
}

void TMIDIActivityFrame::BeforeDestruction() {
    // Leaving the list first keeps ShowMIDIActivity from reaching a frame that is being torn down.
    MIDIActivityFrames().Extract(this);
    TTouchFrame::BeforeDestruction();
}

void TMIDIActivityFrame::ShowActivity(int32_t Port, bool Transmit) {
    // Ports count from 1, the arrays from 0; other ports are ignored.
    if (Port < 1 || Port > 3) return;
    const size_t d = Transmit ? 1 : 0, p = size_t(Port - 1);
    Indicators[d][p]->SetValue(1);
    // Reloading the full count keeps a lamp lit while events keep coming.
    Counters[d][p] = LitTicks;
    ReceiveTimer->SetEnabled(true);
}

void TMIDIActivityFrame::ActivityTimer(TObject* /*Sender*/) {
    bool keepRunning = false;
    for (size_t d = 0; d < 2; ++d)
        for (size_t p = 0; p < 3; ++p) {
            int32_t& count = Counters[d][p];
            if (count <= 0) continue;
            // Tested before the decrement: a count of 2 drops to 1 and needs another tick, while 1
            // drops to 0 and darkens the lamp now.
            if (count >= 2) keepRunning = true;
            if (--count == 0) Indicators[d][p]->SetValue(0);
        }
    ReceiveTimer->SetEnabled(keepRunning);
}

} // namespace zx
