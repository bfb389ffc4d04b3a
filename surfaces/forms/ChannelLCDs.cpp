/*
 * Paints an LCD's frame, background, texts and bar meters into a bitmap that is the glyph of a
 * button covering a small window. RenderLCD repaints the whole picture through a short-lived
 * tLCDPainter and picks the layout by the LCD's Context. UpdateMeters repaints just the meter
 * area, and is also the last step of the two layouts that have meters. The windows share one
 * renderer, which holds the bar picture and the last meter rectangle, so a window needs
 * UpdateMeters before InvalidateMeters. Touches go the other way: button events and window
 * messages end in LCDBackgroundButtonTouch, which sets Touched and calls the LCD's OnChange.
 */
#include "surfaces/forms/ChannelLCDs.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "ui/TouchForms.h"

namespace zx {

namespace {

// On a picture 96 pixels high, a bar of this full height covers rows 18 to 88, which just fits the
// meter area that UpdateMeters clears.
constexpr int32_t MeterBarHeight = 71;
// Eleven bars of one pixel with gaps of one pixel take 21 of the 26 pixels of the wide meter. With
// more meters a channel LCD gets meter width 0 and shows none.
constexpr int32_t MaxMeters = 11;
// The initial of the branded dynamics processing, shown on the dynamics layout.
constexpr const char* BrandedDynamicsInitial = "T";

// The picture of a full meter bar: green, then yellow, then red at the top.
void DrawMeterBar(TBitmap32& B) {
    // Six pixels is the widest bar, used for a single meter; narrower bars copy just the left
    // columns of this picture.
    B.SetSize(6, MeterBarHeight);
    for (int32_t y = 0; y < MeterBarHeight; ++y) {
        // Rows 0 to 7 are red, 8 to 19 yellow and 20 to 70 green. Bars are copied from the bottom
        // up, so one of 51 rows or fewer is all green.
        const TColor32 c = y < 8 ? Color32(255, 0, 0) : y < 20 ? Color32(255, 210, 0) : Color32(0, 200, 0);
        B.HorzLine(0, y, 5, c);
    }
}

// A padlock: shackle over a filled body, transparent around it.
void DrawLock(TBitmap32& B, TColor32 Colour) {
    B.SetSize(8, 11);
    // Blending lets the pixels around the padlock leave the LCD picture visible when the marker is
    // drawn over it.
    B.DrawMode = dmBlend;
    B.FrameRect(Rect(2, 0, 6, 6), Colour);
    B.FillRect(Rect(0, 5, 8, 11), Colour);
}

struct tSymbol {
    char Code;
    const char* Utf8;
};

// The 8-bit text as UTF-8, the first of each code shown as its symbol.
std::string WithSymbols(const std::string& Text, std::initializer_list<tSymbol> Symbols) {
    std::vector<tSymbol> left(Symbols);
    std::string out, run;
    for (char c : Text) {
        auto s = std::find_if(left.begin(), left.end(), [c](const tSymbol& x) { return x.Code == c; });
        if (s == left.end()) {
            run += c;
            continue;
        }
        out += Win1252ToUtf8(run) + s->Utf8;
        run.clear();
        // A used symbol leaves the list, so a second occurrence of its code is converted as
        // ordinary text: with 0x80 given twice, the first becomes the arrow and the second the
        // Windows-1252 euro sign.
        left.erase(s);
    }
    return out + Win1252ToUtf8(run);
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Draws the layouts for one RenderLCD call. It keeps references to the LCD and the bitmap's
// canvas, so it must not outlive either. The font stays set between calls, and several layouts
// rely on that to draw more than one slot in the same font.
class tLCDPainter {
public:
    tLCDPainter(const tSurfaceLCD& L, TBitmap32& B, int32_t MeterWidth)
        : LCD(L), C(B.Canvas()), W(B.Width()), H(B.Height()), mw(MeterWidth) {
        // With a clear brush the text is drawn without a filled box behind it, so the LCD's
        // background colour shows through.
        C.Brush.Style = bsClear;
    }

    // A slot's own font: its style's size and its text colour, in the weight asked.
    void SlotFont(int32_t Slot, bool Bold) { Font(LCDStyleFontSize(LCD.GetTextStyle(Slot)), LCD.GetTextColour(Slot), Bold); }
    void Font(int32_t Size, uint32_t Colour, bool Bold) {
        C.Font.SetSize(Size);
        C.Font.SetColor(Colour);
        C.Font.SetStyle(Bold ? fsBold : 0);
    }
    std::string Text(int32_t Slot) const { return LCD.GetText(Slot); }
    void Out(int32_t X, int32_t Y, const std::string& T) { C.TextOut(X, Y, T); }
    void Centred(int32_t Y, const std::string& T) { C.TextOut((W - C.TextWidth(T)) / 2, Y, T); }
    void CentredSlot(int32_t Slot, bool Bold, int32_t Y) {
        SlotFont(Slot, Bold);
        Centred(Y, Text(Slot));
    }

    // Draws at most two centred lines in the current font, filling each character by character and
    // breaking at the last space that fitted; text beyond the second line is dropped. Width is
    // kept free for the meter: on a 96 pixel picture a line may take 78 pixels without a meter, 62
    // beside one of 19 and 55 beside one of 26.
    void WrapCentredText(const std::string& T, int32_t Top) {
        const int32_t usable = W - mw - 15 - (mw == 0 ? 3 : 0);
        int32_t lineHeight = C.TextHeight(T);
        std::string line;
        int32_t breakAt = -1;
        int32_t i = 0;
        size_t pos = 0;
        while (pos < T.size()) {
            const char c = T[pos++];
            // The position of the space within the candidate line, which is the current line's
            // length before the space is added.
            if (c == ' ') breakAt = static_cast<int32_t>(line.size());
            std::string candidate = line + c;
            if (C.TextWidth(candidate) <= usable) {
                line = std::move(candidate);
                continue;
            }
            std::string shown;
            if (breakAt >= 0) {
                // The line is cut at the last space and the rest, with the character that did not
                // fit, starts the next line. That rest holds no space, so breakAt can be reset to
                // -1 below.
                shown = TrimRight(candidate.substr(0, static_cast<size_t>(breakAt)));
                line = candidate.substr(static_cast<size_t>(breakAt) + 1);
            } else {
                // A word wider than the line: what fits, then the rest of the word is left out.
                shown = TrimRight(line);
                line.clear();
                while (pos < T.size() && T[pos] != ' ') ++pos;
                if (pos < T.size()) ++pos;
            }
            breakAt = -1;
            lineHeight = C.TextHeight(shown);
            C.TextOut((W - mw - C.TextWidth(shown)) / 2, Top + i * lineHeight, shown);
            if (++i >= 2) return;
        }
        if (!line.empty()) C.TextOut((W - mw - C.TextWidth(line) + 1) / 2, Top + i * lineHeight, line);
    }

    void Channel(tLCDRenderer& Renderer, TBitmap32& B) {
        SlotFont(2, true);
        WrapCentredText(Text(2), 22);

        SlotFont(0, false);
        const std::string title = WithSymbols(Text(0), {{'\x80', "\u25C4"}, {'\x82', "\u25BA"}});
        C.TextRectUTF8(Rect(7, 6, W - mw - 6, 20), 7, 6, title);

        const std::string tag = Text(1);
        // Searching backwards from position 0 makes this a test for a leading "CG". The tag and
        // the bottom text are still drawn in slot 0's font.
        if (Text(2).rfind("CG", 0) != 0) Out(W - mw - 7 - C.TextWidth(tag), 4, tag);

        const std::string bottom = WithSymbols(Text(12), {{'\x83', "\u221A"}});
        C.TextRectUTF8({}, W - C.TextWidthUTF8(bottom) - 9 - mw, H - 20, bottom);

        if (mw <= 0) return;
        // The scale line, the ticks and the box around the tag. On a 96 pixel picture with a 19
        // pixel meter, left is 72. The box ends at row 17 and the meter area begins at row 18, so
        // a later meters-only update leaves the box alone.
        const int32_t left = W - mw - 5;
        B.VertLine(left, 5, H - 6, clWhite32);
        B.VertLine(W - 5, 5, 17, clWhite32);
        B.HorzLine(left, 5, W - 5, clWhite32);
        B.HorzLine(left, 17, W - 5, clWhite32);
        for (int32_t y = 18; y <= 90; y += 12) B.HorzLine(left, y, left + 2, clWhite32);
        Out(W - mw - 2, 4, tag);
        Renderer.UpdateMeters(&LCD, B);
    }

    // Breaks the text into as many lines as it needs, at spaces only, and centres the block
    // vertically. The font is always black, whatever the slot's own text colour is.
    void Caption() {
        Font(LCDStyleFontSize(LCD.GetTextStyle(17)), clBlack, true);
        std::vector<std::string> lines;
        std::string line, word;
        // The added space ends the last word, so the loop handles it like the others.
        const std::string t = Text(17) + ' ';
        for (char c : t) {
            if (c != ' ') {
                word += c;
                continue;
            }
            if (word.empty()) continue;
            const std::string joined = line.empty() ? word : line + ' ' + word;
            // A first word is taken even when it is wider than 84 pixels, so an overlong word gets
            // a line of its own and is not split.
            if (line.empty() || C.TextWidth(joined) <= 84) line = joined;
            else {
                lines.push_back(line);
                line = word;
            }
            word.clear();
        }
        if (!line.empty()) lines.push_back(line);
        const int32_t lh = C.TextHeight("");
        const int32_t top = (H - static_cast<int32_t>(lines.size()) * lh) / 2;
        for (size_t b = 0; b < lines.size(); ++b) Centred(top + static_cast<int32_t>(b) * lh, lines[b]);
    }

    void BandFader() {
        SlotFont(13, true);
        WrapCentredText(Text(13), 44);
        SlotFont(0, false);
        Out(7, 6, Text(0));
        // Slot 12 is drawn in its own size but in slot 0's colour.
        Font(LCDStyleFontSize(LCD.GetTextStyle(12)), LCD.GetTextColour(0), false);
        Centred(H - 20, Text(12));
    }

    // Places four slots in rows. For context 29 the height is split in five, so on 96 pixels the
    // slots start at 3, 24, 62 and 81, and the row at 43 is left for the second half of slot 7.
    // Otherwise there are four rows, starting at 3, 29, 53 and 77, with lines at 24, 48 and 72.
    void Rows(uint8_t Context) {
        const int32_t r = Context == 29 ? H / 5 : H / 4;
        const int32_t k = Context == 29 ? 1 : 0;
        auto put = [&](int32_t Slot, int32_t Y) {
            SlotFont(Slot, false);
            const std::string t = Text(Slot);
            if (Context != 29) Out(1, Y, t);
            else if (Slot == 7 && C.TextWidth(t) > W - 12 && t.find(' ') != std::string::npos) {
                const size_t p = t.find(' ');
                Centred(Y, t.substr(0, p + 1));
                Centred(Y + r, t.substr(p + 1));
            } else Centred(Y, t);
        };
        put(6, 3);
        put(7, r + 5);
        put(9, (k + 2) * r + 5);
        put(10, (k + 3) * r + 5);
        if (Context == 29) return;
        auto& b = *C.Target();
        for (int32_t n = 1; n <= 3; ++n) b.HorzLine(0, n * r, W - 1, clWhite32);
    }

    void Dynamics(tLCDRenderer& Renderer, TBitmap32& B) {
        const uint32_t colour = LCD.GetTextColour(2);
        Font(10, colour, false);
        const std::string name = Text(2);
        // The limit of 4 is halved with the rest, so a name wider than the picture starts at x = 2
        // and runs off the right side only.
        Out(std::max(4, W - C.TextWidth(name) + 1) / 2, 74, name);
        Font(7, colour, false);
        Out(32, 4, "dyn 1");
        Out(62, 4, "dyn 2");
        Out(32, 59, Text(7));
        Out(66, 59, Text(9));
        if (LCD.TamblorDynamics) {
            Font(7, clYellow, false);
            Out(12, 5, BrandedDynamicsInitial);
        }
        Renderer.UpdateMeters(&LCD, B);
    }

    const tSurfaceLCD& LCD;
    TCanvas& C;
    const int32_t W, H, mw;
};

} // namespace

int32_t LCDStyleFontSize(uint8_t Style) {
    switch (Style) {
    case 1: return 9;
    case 6: return 10;
    case 7: return 11;
    case 8: return 12;
    default: return 8;   // style 0, and the styles no caller sends
    }
}

tLCDRenderer& LCDRenderer() {
    // Because it is never deleted, a window destructor that runs during shutdown can still reach
    // it.
    static tLCDRenderer* renderer = new tLCDRenderer;   // lives until the program ends
    return *renderer;
}

// The width the layouts keep free for the meter; 0 means no meter is drawn. RenderLCD and
// UpdateMeters both take it from here, so text and bars agree on where the meter starts.
int32_t tLCDRenderer::CalcMeterWidth(const tSurfaceLCD& SurfaceLCD) const {
    const int32_t n = SurfaceLCD.MeterCount();
    if (SurfaceLCD.Context == 0) return n >= 1 && n <= 3 ? 19 : n >= 4 && n <= MaxMeters ? 26 : 0;
    return SurfaceLCD.Context == lcdContextDynamics ? 30 : 0;
}

// Without an LCD or with an empty bitmap nothing is drawn, and the previous picture stays.
void tLCDRenderer::RenderLCD(const tSurfaceLCD* SurfaceLCD, TBitmap32& LCDBitmap) {
    if (!SurfaceLCD || LCDBitmap.Empty()) return;
    const int32_t W = LCDBitmap.Width(), H = LCDBitmap.Height();
    const TColor32 border = Color32(SurfaceLCD->BorderColour());
    // Four nested one pixel frames make the border. Together with the fill they cover the whole
    // bitmap, so nothing of the last picture remains under the new texts.
    for (int32_t i = 0; i <= 3; ++i) LCDBitmap.FrameRect(Rect(i, i, W - i, H - i), border);
    LCDBitmap.FillRect(Rect(4, 4, W - 4, H - 4), Color32(SurfaceLCD->BackgroundColour()));

    tLCDPainter p(*SurfaceLCD, LCDBitmap, CalcMeterWidth(*SurfaceLCD));
    switch (SurfaceLCD->Context) {
    case 0: p.Channel(*this, LCDBitmap); break;
    case 1:
        p.SlotFont(8, true);
        p.WrapCentredText(p.Text(8), 22);
        p.CentredSlot(5, false, H - 20);
        break;
    case 2: p.Caption(); break;
    case 3:
        p.SlotFont(17, true);
        p.WrapCentredText(p.Text(17), 22);
        break;
    case 5:
    case 11:
        p.CentredSlot(6, false, 6);
        p.CentredSlot(7, true, 24);
        // Slot 12 at the bottom takes precedence; slot 9 is shown, higher up, when slot 12 is
        // empty.
        if (!p.Text(12).empty()) p.CentredSlot(12, false, H - 20);
        else p.CentredSlot(9, false, 50);
        break;
    case 21: p.BandFader(); break;
    case 22:
        p.CentredSlot(8, true, 6);
        p.CentredSlot(13, true, 24);
        break;
    case 27:
        p.BandFader();
        p.SlotFont(8, true);
        p.WrapCentredText(p.Text(8), 22);
        break;
    case 29:
    case 30:
    case 32: p.Rows(SurfaceLCD->Context); break;
    case lcdContextDynamics: p.Dynamics(*this, LCDBitmap); break;
    default: break;   // frame and background only
    }
}

// Clears the meter area and draws each bar from the bottom up with a one pixel peak line. It can
// run alone between full renders, since it touches nothing outside MeterRect. An early return
// leaves MeterRect at its last value.
void tLCDRenderer::UpdateMeters(const tSurfaceLCD* SurfaceLCD, TBitmap32& LCDBitmap) {
    if (!SurfaceLCD || !MeterBitmap || LCDBitmap.Empty()) return;
    if (SurfaceLCD->Context != 0 && SurfaceLCD->Context != lcdContextDynamics) return;
    const int32_t mw = CalcMeterWidth(*SurfaceLCD);
    if (mw == 0) return;
    const int32_t W = LCDBitmap.Width(), H = LCDBitmap.Height();
    const int32_t n = SurfaceLCD->MeterCount();
    const int32_t bar = n == 1 ? 6 : n == 2 ? 4 : n >= 3 && n <= 5 ? 3 : n >= 6 && n <= 8 ? 2 : n >= 9 && n <= MaxMeters ? 1 : 0;
    const int32_t gap = n >= 1 && n <= 4 ? 2 : n >= 5 && n <= MaxMeters ? 1 : 0;
    const int32_t L = SurfaceLCD->Context == lcdContextDynamics ? 3 : W - mw - 4;
    // Centres the group of bars, whose last gap does not count. Three meters on a 96 pixel
    // picture: the bars take 3 * 5 - 2 = 13 of 19 pixels, offset is 3 and L is 73, so the bars
    // start at 76, 81 and 86.
    const int32_t offset = (mw - (n * (bar + gap) - gap) + 1) / 2;
    MeterRect = Rect(L + 1, 18, L + mw, H - 6);
    LCDBitmap.FillRect(MeterRect, clBlack32);
    if (bar == 0) return;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = L + offset + (bar + gap) * i;
        // The factor fits levels to the bar picture: a level of 255 gives 70 of its 71 rows, and a
        // level of 3 or less gives no bar and no peak line.
        const int32_t h = static_cast<int32_t>(SurfaceLCD->GetMeterLevel(i) * 0.277);
        if (h <= 0) continue;
        CopyRect(LCDBitmap, x, H - 7 - h, *MeterBitmap, Rect(0, MeterBarHeight - h, bar, MeterBarHeight));
        const int32_t peak = static_cast<int32_t>(SurfaceLCD->GetMeterPeak(i) * 0.277);
        if (peak > H - 7) continue;
        // Copies one row of the bar picture, taken at the peak's own height, so the line has the
        // colour a bar would have there.
        CopyRect(LCDBitmap, x, H - 7 - peak, *MeterBitmap, Rect(0, MeterBarHeight - peak, bar, MeterBarHeight - peak + 1));
    }
}

// ---- The window ----

TChannelLCDForm::TChannelLCDForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("ChannelLCDForm");
    SetBorderStyle(bsNone);
    BorderIcons = 0;
    SetColor(clNone);
    SetClientWidth(96);
    SetClientHeight(96);

    LCDBackgroundButton = Make<tPXButton32>(this);
    LCDBackgroundButton->SetName("LCDBackgroundButton");
    LCDBackgroundButton->SetParent(this);
    LCDBackgroundButton->SetBounds(0, 0, 96, 96);
    LCDBackgroundButton->SetLatching(false);
    LCDBackgroundButton->SetGlyphShared(false);
    LCDBackgroundButton->SetNumGlyphs(1);
    auto glyph = std::make_shared<TBitmap32>(96, 96);
    glyph->Clear(clBlack32);
    LCDBackgroundButton->SetGlyphs(glyph);
    LCDBackgroundButton->OnTouch = [this](TObject* S) { LCDBackgroundButtonTouch(S); };
    LCDBackgroundButton->OnRelease = [this](TObject* S) { LCDBackgroundButtonTouch(S); };

    DrawMeterBar(MeterImage);
    MeterImage.Resampler = rsNearest;
    DrawLock(SafeImage, Color32(255, 160, 0));
    DrawLock(FullSafeImage, Color32(255, 0, 0));

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
    // A touch on the LCD must not activate this window and take the focus from the one in use.
    SetMessageHandler(wmPointerActivate, [](TMessage& M) { M.Result = PA_NOACTIVATE; });
    SetMessageHandler(wmPointerDown, [this](TMessage& M) { wmPointer(M); });
    SetMessageHandler(wmPointerUp, [this](TMessage& M) { wmPointer(M); });
    OnCreate = [this](TObject* S) { FormCreate(S); };
}

// Clears the two outside pointers to this window, but just where they still point here: another
// window may have taken over the LCD or supplied the bar picture since.
TChannelLCDForm::~TChannelLCDForm() {
    if (FSurfaceLCD && FSurfaceLCD->UIButton == this) FSurfaceLCD->UIButton = nullptr;
    if (LCDRenderer().MeterBitmap == &MeterImage) LCDRenderer().MeterBitmap = nullptr;
}

void TChannelLCDForm::FormCreate(TObject* /*Sender*/) {
    // A plain pointer into the button's glyph, so it has to be fetched again if the button is
    // given another glyph. Until it is set, UpdateImage and UpdateMeters do nothing.
    LCDBitmap = LCDBackgroundButton->Glyphs().get();
    LCDRenderer().MeterBitmap = &MeterImage;
}

void TChannelLCDForm::UpdateImage() {
    if (!LCDBitmap) return;
    LCDRenderer().RenderLCD(FSurfaceLCD, *LCDBitmap);
    if (!FSurfaceLCD) return;
    const std::string safe = FSurfaceLCD->GetText(4);
    const TBitmap32* marker = safe == "!" ? &SafeImage : safe == "!!" ? &FullSafeImage : nullptr;
    // While the insert-rack bands hold the faders the strip's safe state is not the LCD's.
    if (marker && FaderHolderCalls().RackBandsOnFaders()) marker = nullptr;
    // The marker goes on last because a render repaints everything. It is 8 pixels wide and ends
    // just left of the meter's scale line: 62 + 8 = 70 before 72 with up to three meters, 55 + 8 =
    // 63 before 65 with more.
    if (marker) marker->DrawTo(*LCDBitmap, FSurfaceLCD->MeterCount() > 3 ? 55 : 62, 6);
}

void TChannelLCDForm::UpdateMeters() {
    if (LCDBitmap) LCDRenderer().UpdateMeters(FSurfaceLCD, *LCDBitmap);
}

void TChannelLCDForm::InvalidateImage() { InvalidateRect(LCDBackgroundButton->ClientRect()); }

// The rectangle belongs to the last LCD whose meters were drawn, and its width differs between
// LCDs, so this window's own UpdateMeters has to come directly before.
void TChannelLCDForm::InvalidateMeters() { InvalidateRect(LCDRenderer().MeterRect); }

// Serves touch and release alike and reads from TouchCount which of them it was. Touched is set
// before OnChange, so the handler sees the new state; without a handler it is left unchanged.
void TChannelLCDForm::LCDBackgroundButtonTouch(TObject* /*Sender*/) {
    if (!FSurfaceLCD || !FSurfaceLCD->OnChange) return;
    FSurfaceLCD->Touched = LCDBackgroundButton->TouchCount > 0;
    FSurfaceLCD->OnChange(*FSurfaceLCD);
}

void TChannelLCDForm::umTouchScreen(TMessage& Message) {
    // Only 0 (released) and 1 (touched) are accepted as touch counts.
    if (Message.WParam > 1) return;
    LCDBackgroundButton->TouchCount = static_cast<int32_t>(Message.WParam);
    LCDBackgroundButtonTouch(this);
}

void TChannelLCDForm::wmPointer(TMessage& Message) {
    LCDBackgroundButton->TouchCount = Message.Msg == wmPointerDown ? 1 : 0;
    LCDBackgroundButtonTouch(this);
}

} // namespace zx
