/*
 * Turns names, titles and colours into what a surface LCD shows, plus a small black and white
 * picture of the same for the LCD's control on screen. A typical layout draws the shared work
 * image, paints it through ShowLCDImage, then sets the LCD's context, text slots and colours.
 * Drawing, thresholding and inverting change the work image in place, so one layout has to be
 * painted before the next begins. DisplayLCDLabel and DrawLayerLCD paint no picture, and
 * DrawBitmapLCDComponent serves a bare control without an LCD.
 */
#include "surfaces/SurfaceLCDImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/UnitState.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/Surfaces.h"

namespace zx {

// Look an index up once only: the results are not stable under a second pass. Index 16 gives 18,
// but 18 gives 19 and 19 gives 17. Index 21, the caption colour, maps to itself and so keeps its
// look while dimming is on.
const std::array<uint8_t, LCDPaletteSize> LCDDimTable = {0,  2,  2,  4,  4,  4,  4,  8,  8,  8,  11, 11, 12, 12,
                                                         12, 14, 18, 17, 19, 17, 14, 21, 23, 23, 23, 14, 0};

namespace {

// Read afresh at each colour or picture call, so a changed option shows only on what is drawn
// afterwards.
tLCDImageOptions FOptions;
[[maybe_unused]] const bool SurfaceLCDImagesResetRegistered = RegisterUnitReset("SurfaceLCDImages", [] { FOptions = {}; });

// An index outside the palette passes through unchanged, which keeps the table lookup in range;
// callers that index LCDPalette have to check the result themselves.
uint8_t Effective(uint8_t Index) {
    return LCDImageOptions().DimLCDButtons && Index < LCDPaletteSize ? LCDDimTable[Index] : Index;
}

bool Contains(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

// Sets the whole drawing state, not just the font size, because the canvas is shared and keeps
// what the last user left. DrawLCDTextLine relies on this: it measures and draws with the font
// chosen by the latest WorkCanvas call.
TCanvas& WorkCanvas(TBitmap32& Image, int32_t FontSize) {
    TCanvas& c = Image.Canvas();
    c.Brush.Style = bsClear;
    c.Pen.Color = clBlack;
    c.Font.SetColor(clBlack);
    c.Font.SetStyle(0);
    c.Font.SetSize(FontSize);
    return c;
}

void ClearWork(TBitmap32& Image) {
    // Restores the size first, since the image is handed out by reference and the drawing below
    // assumes 36 x 24.
    if (Image.Width() != LCDImageWidth || Image.Height() != LCDImageHeight) Image.SetSize(LCDImageWidth, LCDImageHeight);
    Image.Clear(clWhite32);
}

// A null or empty picture leaves the image as it is. The bank key pictures from SurfaceKeyImage
// are transparent and in blend mode, so the name drawn before them stays visible around the arrow.
void DrawOver(TBitmap32& Image, const TBitmap32* Picture) {
    if (Picture && !Picture->Empty()) Picture->DrawTo(Image, 0, 0);
}

// The picture is monochrome: whatever the font library smoothed becomes black or white.
void Monochrome(TBitmap32& Image) {
    for (int32_t y = 0; y < Image.Height(); ++y) {
        TColor32* row = Image.ScanLine(y);
        for (int32_t x = 0; x < Image.Width(); ++x) {
            const TColor32 c = row[x];
            // The weights add up to 256, so the result stays within 0..255. Pure green gives 174 *
            // 255 / 256 = 173 and turns white, pure red gives 60 and turns black.
            const int32_t intensity = (61 * RedComponent(c) + 174 * GreenComponent(c) + 21 * BlueComponent(c)) / 256;
            row[x] = intensity < 128 ? clBlack32 : clWhite32;
        }
    }
}

} // namespace

tLCDImageOptions& LCDImageOptions() { return FOptions; }

// Held by a pointer that is not deleted, so the image has no destructor run at exit and stays
// usable for late callers.
TBitmap32& LCDWorkImage() {
    static TBitmap32* image = new TBitmap32(LCDImageWidth, LCDImageHeight);   // lives until the program ends
    return *image;
}

// ---- Colours ----

void SetLCDBorderColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Mirror) {
    if (!LCD) return;
    // The LCD gets the dimmed index while the screen control gets the original one: with dimming
    // on, index 20 sends 14 to the LCD and 20 to the control.
    LCD->SetBorderLCDColour(Effective(Index));
    if (Mirror) SetLCDScreenColour(LCD, Index);
}

void SetLCDBackgroundColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Mirror) {
    if (!LCD) return;
    const uint8_t effective = Effective(Index);
    // The range check comes first because it guards the palette lookup. A colour the LCD already
    // has is not sent again, yet the mirror below is still updated.
    if (effective < LCDPaletteSize && LCDPalette[effective] != LCD->BackgroundColour()) LCD->SetBackgroundLCDColour(effective);
    if (Mirror) SetLCDScreenColour(LCD, Index);
}

void SetLCDColourIndex(tSurfaceLCD* LCD, uint8_t Index, bool Border, bool Background) {
    if (Border) SetLCDBorderColourIndex(LCD, Index, true);
    if (Background) SetLCDBackgroundColourIndex(LCD, Index, true);
}

void SetLCDScreenColour(tSurfaceLCD* LCD, uint8_t Index) {
    // An LCD without a control on screen is skipped silently; the LCD itself is not touched here.
    if (TObject* control = GetScreenComponent(LCD)) LCDScreenCalls().SetLCDComponentColour(control, Index);
}

uint8_t NearestLCDColourIndex(uint32_t Colour) {
    auto distance = [Colour](uint32_t P) {
        // Converted to float before subtracting, so a darker channel gives a negative difference
        // instead of wrapping round.
        const float r = float(GetRValue(Colour)) - float(GetRValue(P)), g = float(GetGValue(Colour)) - float(GetGValue(P)),
                    b = float(GetBValue(Colour)) - float(GetBValue(P));
        return std::sqrt(r * r + g * g + b * b);
    };
    uint8_t best = 0;
    float bestDistance = distance(LCDPalette[0]);
    for (uint8_t i = 1; i < LCDPaletteSize; ++i) {
        const float d = distance(LCDPalette[i]);
        // The strict comparison keeps the lower index on a tie, and an exact match, at distance 0,
        // cannot be displaced by a later entry.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

uint32_t ContrastTextColour(uint32_t Colour) {
    const double luminance = (0.2126 * GetRValue(Colour) + 0.7152 * GetGValue(Colour) + 0.0722 * GetBValue(Colour)) / 255;
    // Grey 148 gives 0.5804 and takes black text, grey 147 gives 0.576 and takes white. Pure green
    // (0.7152) takes black, pure red (0.2126) white.
    return luminance > 0.58 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// ---- Pictures ----

void ShowLCDImage(tSurfaceLCD* LCD, TBitmap32& Image, int32_t FirstRow, int32_t RowCount, uint8_t /*Ignored*/) {
    // Thresholding comes before the inversion, so that flipping the bits yields exact black and
    // white.
    Monochrome(Image);
    // Inverts the caller's image itself, whatever rows are asked for; the mask leaves alpha alone.
    // Showing the same pixels a second time would flip them back, so redraw the rows before
    // showing them again.
    if (LCDImageOptions().InvertLCDImage)
        for (int32_t y = 0; y < Image.Height(); ++y)
            for (int32_t x = 0; x < Image.Width(); ++x) Image.ScanLine(y)[x] ^= 0x00FFFFFF;
    PaintLCDScreenImage(LCD, &Image, FirstRow, RowCount);
}

void PaintLCDScreenImage(tSurfaceLCD* LCD, const TBitmap32* Image, int32_t FirstRow, int32_t RowCount) {
    // The image pointer is passed on as it is; ClearLCD hands over null to empty the mirror.
    if (TObject* control = GetScreenComponent(LCD)) LCDScreenCalls().PaintLCDComponentImage(control, Image, FirstRow, RowCount);
}

void DrawLCDTextLine(TBitmap32& Image, int32_t Y, const std::string& Text) {
    TCanvas& c = Image.Canvas();
    const int32_t width = c.TextWidth(Text);
    // A width of 20 starts at x = 8, and the widest centred text, 37, starts at 0. Wider text, or
    // text of 30 bytes and more, starts at the left edge so that its beginning is what remains
    // visible.
    if (Text.size() < 30 && width <= 37) c.TextOut(18 - width / 2, Y, Text);
    else c.TextOut(-1, Y, Text);
}

void DrawLCDWorkImage(TBitmap32& Image, const std::string& Title, const std::string& Name, const std::string& Bottom,
                      int32_t SeparatorRow, bool Big) {
    ClearWork(Image);
    if (SeparatorRow != 0) Image.HorzLine(0, SeparatorRow, LCDImageWidth - 1, clBlack32);
    // A big name replaces the title, which is then not drawn at all. With an empty name the normal
    // layout is used even when Big is set, so the title still appears.
    if (Big && !Name.empty()) {
        WorkCanvas(Image, 10);
        DrawLCDTextLine(Image, SeparatorRow != 0 ? 1 : 6, Name);
        // Selects the small font for the bottom text drawn after the branches; the other branch
        // also ends with font 6.
        WorkCanvas(Image, 6);
    } else {
        WorkCanvas(Image, 7);
        DrawLCDTextLine(Image, 6, Name);
        TCanvas& c = WorkCanvas(Image, 6);
        // A leading star is drawn with the title and then covered by a solid block in the top left
        // corner, so the block stands in its place.
        if (!Title.empty() && Title[0] == '*') {
            c.TextOut(1, -1, Title);
            Image.FillRect(Rect(0, 0, 4, 5), clBlack32);
        } else if (!Title.empty()) c.TextOut(-1, -1, Title);
    }
    if (!Bottom.empty()) DrawLCDTextLine(Image, 17, Bottom);
}

void DrawNamedLayerImage(TBitmap32& Image, int32_t Layer, const std::string& LayerName) {
    ClearWork(Image);
    WorkCanvas(Image, 7);
    DrawLCDTextLine(Image, -1, "LAYER " + std::to_string(Layer + 1));
    WorkCanvas(Image, 10);
    DrawLCDTextLine(Image, 10, LayerName);
    // Needed here because this picture does not go through ShowLCDImage, which would otherwise do
    // the thresholding.
    Monochrome(Image);
}

namespace {

void DrawLayerKeyImage(TBitmap32& Image, int32_t Layer) {
    ClearWork(Image);
    WorkCanvas(Image, 7);
    DrawLCDTextLine(Image, -1, "LAYER");
    WorkCanvas(Image, 10);
    // Layer counts from 0: 5 is drawn as "6", and 6, the distance from Layer1 to LayerSpill, as
    // "SPILL".
    DrawLCDTextLine(Image, 10, Layer >= 6 ? "SPILL" : std::to_string(Layer + 1));
    Monochrome(Image);
}

// An arrow to the right across rows 0..4: a shaft from column 9 and a head ending at column 26.
void DrawBankArrowImage(TBitmap32& Image, bool Thin) {
    Image.SetSize(LCDImageWidth, LCDImageHeight);
    // Transparent ground and blend mode belong together: DrawOver lays this picture over a name,
    // and only the arrow's pixels may cover it.
    Image.Clear(clTransparent32);
    Image.DrawMode = dmBlend;
    constexpr int32_t shaftLeft = 9, headLeft = 22, tip = 26;
    for (int32_t x = shaftLeft; x < headLeft; ++x)
        for (int32_t y = Thin ? 2 : 1; y <= (Thin ? 2 : 3); ++y) Image.SetPixel(x, y, clBlack32);
    for (int32_t x = headLeft; x <= tip; ++x) {
        // Half the head's height at column x. Columns 22 to 26 give 2, 1, 1, 0, 0, so the thick
        // head covers rows 0..4, then 1..3 twice, then row 2 alone; the thin one sets just the two
        // outer pixels.
        const int32_t reach = std::min(2, (tip - x) * 2 / (tip - headLeft));
        if (Thin) {
            Image.SetPixel(x, 2 - reach, clBlack32);
            Image.SetPixel(x, 2 + reach, clBlack32);
        } else {
            for (int32_t y = 2 - reach; y <= 2 + reach; ++y) Image.SetPixel(x, y, clBlack32);
        }
    }
}

} // namespace

const TBitmap32* SurfaceKeyImage(tSurfaceFormImage Image) {
    static std::map<tSurfaceFormImage, std::unique_ptr<TBitmap32>> images;
    // A reference into the map, so the picture made below is stored for the next call. The map
    // keeps ownership and drops no entry, so callers may hold the returned pointer but must not
    // delete it.
    std::unique_ptr<TBitmap32>& image = images[Image];
    if (image) return image.get();
    image = std::make_unique<TBitmap32>(LCDImageWidth, LCDImageHeight);
    switch (Image) {
        case tSurfaceFormImage::LCDArrow: DrawBankArrowImage(*image, false); break;
        case tSurfaceFormImage::LCDThinArrow: DrawBankArrowImage(*image, true); break;
        case tSurfaceFormImage::LCDNoArrow:
            image->Clear(clTransparent32);
            image->DrawMode = dmBlend;
            break;
        default:
            // Relies on Layer1 to LayerSpill being consecutive in the enum. A new value that is
            // not a layer needs its own case, or it would be drawn as a layer key.
            DrawLayerKeyImage(*image, static_cast<int32_t>(Image) - static_cast<int32_t>(tSurfaceFormImage::Layer1));
            break;
    }
    return image.get();
}

// ---- Layouts ----

namespace {

// The colours of the channel and band layouts.
void ChannelColours(tSurfaceLCD& LCD, uint8_t Colour, bool BlackBackground) {
    SetLCDBorderColourIndex(&LCD, Colour, true);
    // Goes straight to the LCD and leaves the mirror alone, so the screen control keeps Colour
    // from the border call.
    if (BlackBackground) LCD.SetBackgroundLCDColour(0);
    else SetLCDBackgroundColourIndex(&LCD, Colour, true);
}

void ShowWork(tSurfaceLCD* LCD, uint8_t Colour) {
    SetLCDScreenColour(LCD, Colour);
    ShowLCDImage(LCD, LCDWorkImage(), 0, LCDImageHeight);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void DrawChannelLCD(tSurfaceLCD& LCD, std::string Title, const std::string& Name, const std::string& Bottom,
                    int32_t SeparatorRow, uint8_t Colour, bool Big, bool BlackBackground, bool AlternativeSlot,
                    bool NoTag) {
    // Drops the first exclamation mark, or the first two when they are adjacent: "A!B" and "A!!B"
    // both become "AB".
    if (const size_t p = Title.find('!'); p != std::string::npos)
        Title.erase(p, p + 1 < Title.size() && Title[p + 1] == '!' ? 2 : 1);
    // The picture is drawn before the title is taken apart, so it shows the tag within the title,
    // while the LCD gets the tag in a slot of its own.
    DrawLCDWorkImage(LCDWorkImage(), Title, Name, Bottom, SeparatorRow, Big);
    ShowWork(&LCD, Colour);
    LCD.SetContext(Title.empty() && Name.empty() && Bottom.empty() ? lcdContextClear : 0);

    // From here text is what the searches run on, and Title is what gets shortened for its slot.
    std::string text = Title, tag;
    bool tagFound = true;
    const size_t dashes = text.find(" -- ");
    if (!NoTag) {
        static const char* const kTags[] = {"Mo", "St", "Lc", "Ls", "5.1"};
        if (dashes != std::string::npos) {
            // Takes up to three characters after the dashes and trims trailing non-letters: "Ch 1
            // -- St2" gives the tag "St", and Title is later cut to "Ch 1 -- ".
            tag = text.substr(dashes + 4, 3);
            while (!tag.empty() && !IsLetter(tag.back())) tag.pop_back();
        } else if (auto t = std::find_if(std::begin(kTags), std::end(kTags), [&](const char* k) { return Contains(text, k); });
                   t != std::end(kTags)) {
            // The first tag in list order wins, not the one that stands first in the title.
            tag = *t;
        } else if (Contains(text, "CG") && Contains(text, "[") && Contains(text, "]")) {
            tagFound = false;
            const size_t p = text.find('[');
            // Takes what lies between the bracket and the last character, which is assumed to be
            // the closing one: "CG 3 [Gt]" gives "Gt" and leaves "CG 3 ".
            tag = text.size() >= p + 2 ? text.substr(p + 1, text.size() - p - 2) : "";
            text.resize(p);
            Title.resize(p);
        } else if (Title.size() >= 2 && Title[0] == 'M' && IsDigit(Title[1])) {
            tagFound = false;
            // Keeps the M and at most two more characters, so "M12 Left" becomes "M12" with an
            // empty tag.
            Title.resize(std::min<size_t>(Title.size(), 3));
        }
        // Runs after the branches and overrides the tag they found. "Mx 1" gets "Mo"; as that is
        // not in the text, the title is not cut below.
        if (Title.size() >= 2 && Title[0] == 'M' && Title[1] != 'G' && !IsDigit(Title[1])) tag = "Mo";
    }
    LCD.SendText(1, 0, tag);

    // The three ways to shorten the title exclude one another: up to the already shortened text,
    // up to and including the dashes, or up to the tag. "Ch 1 St" is cut to "Ch 1 ".
    if (!tagFound) Title.resize(std::min(Title.size(), text.size()));
    else if (dashes != std::string::npos) Title.resize(std::min(Title.size(), dashes + 4));
    else if (const size_t at = tag.empty() ? std::string::npos : text.find(tag); at != std::string::npos)
        Title.resize(std::min(Title.size(), at));

    std::string lower = Title;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A title cut after its dashes gets no mark appended.
    if (lower.size() < 3 || lower.compare(lower.size() - 3, 3, "-- ") != 0) {
        // The pair is tested first because the last test would match it too. The search uses text,
        // as the cut above may have removed the marks from Title.
        if (Contains(text, " \x82\x84")) Title += " \x80\x82";
        else if (Contains(text, " \x84")) Title += " \x82";
        else if (Contains(text, " \x82")) Title += " \x80";
    }

    if (Big) {
        if (Title.empty() && Bottom.empty()) LCD.SendText(AlternativeSlot ? 8 : 2, 7, Name);
        else if (AlternativeSlot) LCD.SendText(8, 6, Name);
        else {
            LCD.SendText(2, 7, Name);
            LCD.SendText(1, 0, tag);
        }
        // The big name takes the title's place, so the title slot is blanked rather than left with
        // the text of an earlier layout.
        LCD.SendText(0, 0, "");
    } else {
        LCD.SendText(0, 0, Title);
        LCD.SendText(AlternativeSlot ? 8 : 2, 6, Name);
    }
    LCD.SendText(12, 0, Bottom);
    ChannelColours(LCD, Colour, BlackBackground);
}

void DrawBandFaderLCD(tSurfaceLCD& LCD, std::string Title, const std::string& Name, const std::string& Bottom,
                      int32_t SeparatorRow, uint8_t Colour, bool Big, bool BlackBackground) {
    DrawLCDWorkImage(LCDWorkImage(), Title, Name, Bottom, SeparatorRow, Big);
    ShowWork(&LCD, Colour);
    LCD.SetContext(21);
    const bool twoLetters = Contains(Title, "Mo") || Contains(Title, "St") || Contains(Title, "LC") || Contains(Title, "Ls");
    // The tag may be found anywhere but is taken from the end, together with the character before
    // it: "EQ Mo" sends "Mo" and leaves "EQ", and a bare "Mo" leaves an empty title.
    if ((twoLetters && Title.size() >= 2) || (!twoLetters && Contains(Title, "5.1"))) {
        const size_t n = twoLetters ? 2 : 3;
        LCD.SendText(1, 0, Title.substr(Title.size() - n));
        Title.resize(Title.size() >= n + 1 ? Title.size() - n - 1 : 0);
    }
    if (Big) {
        LCD.SendText(13, Title.empty() && Bottom.empty() ? 8 : 7, Name);
        LCD.SendText(0, 0, "");
    } else {
        LCD.SendText(0, 0, Title);
        LCD.SendText(13, 7, Name);
    }
    LCD.SendText(12, 0, Bottom);
    ChannelColours(LCD, Colour, BlackBackground);
}

void DrawBitmapLCD(tSurfaceLCD* LCD, const std::string& Name, const std::string& Bottom, int32_t SeparatorRow,
                   uint8_t Colour, const TBitmap32* Picture, uint8_t /*Ignored*/) {
    if (!LCD) return;
    DrawLCDWorkImage(LCDWorkImage(), "", Name, Bottom, SeparatorRow, false);
    DrawOver(LCDWorkImage(), Picture);
    ShowWork(LCD, Colour);
    LCD->SetContext(1);
    // Background before border: both calls colour the mirror, and the later one wins, so the
    // control ends up with Colour and not with 0.
    SetLCDBackgroundColourIndex(LCD, 0, true);
    SetLCDBorderColourIndex(LCD, Colour, true);
    LCD->SendText(8, 7, Name);
    LCD->SendText(5, 1, Bottom);
}

void DrawBankBitmapLCD(tSurfaceLCD* LCD, const std::string& Name, int32_t SeparatorRow, uint8_t BorderColour,
                       uint8_t BackgroundColour, const TBitmap32* Picture) {
    if (!LCD) return;
    DrawLCDWorkImage(LCDWorkImage(), "", Name, "", SeparatorRow, false);
    DrawOver(LCDWorkImage(), Picture);
    ShowWork(LCD, BorderColour);
    LCD->SetContext(1);
    // As in DrawBitmapLCD, the border call has to come last for the mirror to end in the border
    // colour.
    SetLCDBackgroundColourIndex(LCD, BackgroundColour, true);
    SetLCDBorderColourIndex(LCD, BorderColour, true);
    LCD->SendText(8, 7, Name);
    LCD->SendText(5, 1, "");   // as the bank picture, without its bottom text
}

void DrawBitmapLCDComponent(TObject* Control, const std::string& Name, const std::string& Bottom, int32_t SeparatorRow,
                            uint8_t Colour, const TBitmap32* Picture) {
    if (!Control) return;
    DrawLCDWorkImage(LCDWorkImage(), "", Name, Bottom, SeparatorRow, false);
    DrawOver(LCDWorkImage(), Picture);
    // This path bypasses ShowLCDImage, so the picture is made monochrome here and the invert
    // option has no effect on it.
    Monochrome(LCDWorkImage());
    LCDScreenCalls().PaintLCDComponentImage(Control, &LCDWorkImage(), 0, LCDImageHeight);
    LCDScreenCalls().SetLCDComponentColour(Control, Colour);
}

void DisplayLCDCaption(tSurfaceLCD& LCD, const std::string& Caption, bool Frame) {
    TBitmap32& image = LCDWorkImage();
    ClearWork(image);
    WorkCanvas(image, 7);
    // Only the first underscore splits the caption into two lines, and Frame then has no effect.
    if (const size_t u = Caption.find('_'); u != std::string::npos) {
        DrawLCDTextLine(image, 3, Caption.substr(0, u));
        DrawLCDTextLine(image, 12, Caption.substr(u + 1));
    } else {
        DrawLCDTextLine(image, 8, Caption);
        if (Frame) {
            image.HorzLine(0, 5, LCDImageWidth - 1, clBlack32);
            image.HorzLine(0, 19, LCDImageWidth - 1, clBlack32);
        }
    }
    ShowLCDImage(&LCD, image, 0, LCDImageHeight);
    SetLCDScreenColour(&LCD, LCDCaptionColourIndex);

    std::string text;
    for (size_t i = 0; i < Caption.size(); ++i) {
        // Skips the rest of "BNK" by two, with the loop adding the third step: "BNK_3" is sent as
        // "BANK 3", while the picture keeps the caption's own spelling. Near the end of the
        // caption the comparison just sees fewer characters.
        if (Caption.compare(i, 3, "BNK") == 0) {
            text += "BANK";
            i += 2;
        } else text += Caption[i] == '_' ? ' ' : Caption[i];
    }
    LCD.SetContext(2);
    LCD.SetTextColour(17, RGB(0, 0, 0));
    LCD.SendText(17, 7, text);
    SetLCDBorderColourIndex(&LCD, LCDCaptionColourIndex, true);
    SetLCDBackgroundColourIndex(&LCD, LCDCaptionColourIndex, true);
}

void DisplayLCDLabel(tSurfaceLCD& LCD, const std::string& Label) {
    // Cut before the commas are replaced; as one blank replaces one comma, the length stays within
    // the limit.
    std::string text = Label.substr(0, MaxLCDLineLength);
    for (char& c : text)
        if (c == ',') c = ' ';
    LCD.SetContext(3);
    LCD.SendText(17, 7, text);
}

void DrawThreeLineLCD(tSurfaceLCD& LCD, const std::string& Line1, const std::string& Line2, const std::string& Line3) {
    TBitmap32& image = LCDWorkImage();
    ClearWork(image);
    TCanvas& c = WorkCanvas(image, 6);
    c.TextOut(-1, -1, Line1);
    // Drawn before the middle line because both outer lines use font 6, and the next WorkCanvas
    // call switches the same canvas to font 7.
    c.TextOut(-1, 16, Line3);
    WorkCanvas(image, 7).TextOut(-1, 7, Line2);
    ShowLCDImage(&LCD, image, 0, LCDImageHeight);
    LCD.SetContext(4);
    SetLCDBorderColourIndex(&LCD, 14, true);
    LCD.SendText(14, 1, Line1);
    LCD.SetTextLCDColour(15, 3);
    LCD.SendText(15, 6, Line2);
    LCD.SendText(16, 1, Line3);
}

void DrawLayerLCD(tSurfaceLCD* LCD, int32_t Layer, const std::string& LayerName) {
    if (!LCD) return;
    LCD->SetContext(22);
    SetLCDBackgroundColourIndex(LCD, 0, true);
    // Layer counts from 0, and a number outside 0..5, negative ones included, reads as "SPILL".
    const std::string word = Layer >= 0 && Layer <= 5 ? std::to_string(Layer + 1) : "SPILL";
    if (!LayerName.empty()) {
        LCD->SendText(8, 7, "LAYER " + word);
        LCD->SendText(13, 7, LayerName);
    } else {
        LCD->SendText(8, 7, "LAYER");
        LCD->SendText(13, 8, word);
    }
}

void UpdateLCDLine(tSurfaceLCD& LCD, int32_t Line, const std::string& Text, bool Big) {
    if (Line < 1 || Line > 3) return;
    TBitmap32& image = LCDWorkImage();
    if (image.Width() != LCDImageWidth || image.Height() != LCDImageHeight) ClearWork(image);
    const int32_t first = Line == 1 ? 0 : Line == 2 ? (Big ? 0 : 6) : 16;
    const int32_t last = Line == 1 ? 5 : Line == 2 ? 15 : 23;
    image.FillRect(Rect(0, first, LCDImageWidth, last + 1), clWhite32);
    if (Line == 1) {
        WorkCanvas(image, 6).TextOut(-1, -1, Text);
        LCD.SendText(1, 0, Text);
    } else if (Line == 2) {
        WorkCanvas(image, Big ? 10 : 7);
        DrawLCDTextLine(image, Big ? 1 : 6, Text);
        LCD.SendText(2, Big ? 7 : 1, Text);
    } else {
        // The fill above has erased row 16, so the separator is drawn again.
        image.HorzLine(0, 16, LCDImageWidth - 1, clBlack32);
        WorkCanvas(image, 6);
        DrawLCDTextLine(image, 17, Text);
        LCD.SendText(12, 0, Text);
    }
    ShowLCDImage(&LCD, image, first, last - first + 1);
}

void DrawCommaSeparatedLCD(tSurfaceLCD* LCD, const std::string& Text) {
    if (!LCD) return;
    std::vector<std::string> parts;
    std::string rest = Text;
    // One comma fewer than there are lines is consumed, so with three lines "A,B,C,D" becomes "A",
    // "B" and "C,D". Empty text still gives one empty part, which the parts[0] below depends on.
    for (int i = 0; i < MaxLCDLines - 1; ++i) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) break;
        parts.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    parts.push_back(rest);
    for (std::string& p : parts) p = p.substr(0, MaxLCDLineLength);

    LCD->Picture = NoLCDPicture;
    // The lines are stored in the LCD object with position and font, and the picture is then drawn
    // from that same list, so the two agree.
    switch (parts.size()) {
        case 3: LCD->Lines = {{parts[0], -1, 7}, {parts[1], 8, 7}, {parts[2], 17, 6}}; break;
        case 2: LCD->Lines = {{parts[0], 2, 7}, {parts[1], 12, 7}}; break;
        default: LCD->Lines = {{parts[0], 7, 7}}; break;
    }
    TBitmap32& image = LCDWorkImage();
    ClearWork(image);
    for (const tLCDLine& line : LCD->Lines) {
        TCanvas& c = WorkCanvas(image, line.FontSize);
        const int32_t width = c.TextWidth(line.Text);
        // Centres by width alone, without the length limit of DrawLCDTextLine.
        c.TextOut(width <= 37 ? 18 - width / 2 : -1, line.Y, line.Text);
    }
    ShowLCDImage(LCD, image, 0, LCDImageHeight);
}

// Changes one text slot only; context, colours and picture stay as they are.
void DisplayLCDSubText(tSurfaceLCD& LCD, const std::string& Text) { LCD.SendText(4, 1, Text); }

void ClearLCD(tSurfaceLCD* LCD) {
    if (!LCD) return;
    SetLCDBorderColourIndex(LCD, 0, true);
    SetLCDBackgroundColourIndex(LCD, 0, true);
    // Reset directly on the object, in addition to the two calls above that send the colour.
    LCD->BorderColourIndex = LCD->BackgroundColourIndex = 0;
    LCD->SetContext(lcdContextClear);
    LCD->Picture = NoLCDPicture;
    LCD->Lines.clear();
    PaintLCDScreenImage(LCD, nullptr, 0, LCDImageHeight);
}

uint8_t LCDControllerType(const tControlID& ControlID) {
    const uint8_t m = ControlID.Module, p = ControlID.Parameter;
    // Tested before the table because the table's key has no band: here band 0 gives 1, band 1
    // gives 2, and other bands count as no controller.
    if ((m == mtInputFilters || m == mtTamblorFilters) && p == 5) return ControlID.Band == 0 ? 1 : ControlID.Band == 1 ? 2 : 255;
    static const std::map<std::pair<uint8_t, uint8_t>, uint8_t> kTypes = {
        {{mtInput, 1}, 0},         {{mtBussTrim, 1}, 0},       {{mtAuxSend, 1}, 9},        {{mtAuxSend, 12}, 9},
        {{mtAuxSend, 3}, 10},      {{mtPanner, 35}, 10},       {{mtPanner, 7}, 14},        {{mtDynamics, 81}, 14},
        {{mtTamblorDyn1, 81}, 14}, {{mtDynamics, 82}, 14},     {{mtTamblorDyn1, 82}, 14},  {{mtDelay, 8}, 11},
        {{mtDelay, 23}, 17},       {{mtTamblorDyn1, 9}, 7},    {{mtTamblorDyn1, 77}, 7},   {{mtDynamics, 14}, 5},
        {{mtTamblorDyn1, 14}, 6},  {{mtTamblorDyn1, 65}, 6},   {{mtTamblorDyn2, 14}, 8},   {{mtPanner, 22}, 15},
        {{mtPanner, 23}, 13},      {{mtFader, 30}, 12},        {{mtFader, 32}, 18},        {{mtFader, 33}, 23},
        {{mtControlGroup, 33}, 23}, {{mtDynamics, 56}, 4},     {{mtDynamics, 57}, 3},      {{mtInput, 134}, 16},
    };
    const auto t = kTypes.find({m, p});
    // 0 is a valid kind, used by the first two table entries, so a missing entry has to be
    // reported as 255.
    return t == kTypes.end() ? 255 : t->second;
}

// The 255 of an unlisted control is passed on too, so the LCD does not keep the previous control's
// kind.
void SetLCDControllerType(tSurfaceLCD& LCD, const tControlID& ControlID) { LCD.SetControlType(LCDControllerType(ControlID)); }

} // namespace zx
