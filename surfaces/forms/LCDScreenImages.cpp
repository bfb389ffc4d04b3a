/*
 * Paints LCD pictures onto the glyphs of drawn controls, as dark text over the control's colour. A
 * paint call copies the incoming rows into a picture remembered for that glyph and redraws those
 * rows; a colour call redraws the whole background from the remembered picture. Picture and glyph
 * must therefore change together, or the next colour change would bring back old text.
 * RegisterLCDScreenCalls hands both calls to the LCD routines.
 */
#include "surfaces/forms/LCDScreenImages.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/Bitmap32.h"
#include "platform/UnitState.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "ui/Indicators32.h"

namespace zx {

namespace {

// The mirror's background, (5, 4) to (44, 31), and the picture on it at (7, 6).
constexpr TRect Background = {5, 4, 45, 32};
constexpr int32_t PictureLeft = 7, PictureTop = 6;

// Null for a control of another type, or one whose glyph is absent or empty. A result that is not
// null also proves the type, which the static_casts in tMirrorCalls rely on.
TBitmap32* GlyphOf(TObject* Control) {
    auto* c = dynamic_cast<tIndicator32*>(Control);
    return c && c->Glyphs() && !c->Glyphs()->Empty() ? c->Glyphs().get() : nullptr;
}

// Right and Bottom lie one past the background, so the pixels cleared are (5, 4), (5, 31), (44, 4)
// and (44, 31).
void ClearCorners(TBitmap32& G) {
    for (int32_t x : {Background.Left, Background.Right - 1})
        for (int32_t y : {Background.Top, Background.Bottom - 1}) G.SetPixel(x, y, clTransparent32);
}

// Dark pixels of the picture become opaque black, light ones transparent.
TBitmap32 TextMask(const TBitmap32& Picture, int32_t FirstRow, int32_t RowCount) {
    TBitmap32 mask(LCDImageWidth, LCDImageHeight);
    for (int32_t y = FirstRow; y < FirstRow + RowCount && y < LCDImageHeight; ++y)
        for (int32_t x = 0; x < LCDImageWidth; ++x) {
            const TColor32 c = Picture.Pixel(x, y) ^ 0x00FFFFFF;
            // The brightness of the inverted pixel is the opacity. The weights add up to 256, so
            // black gives 255 * 256 / 256 = 255 and white gives 0.
            const uint32_t alpha = (61u * RedComponent(c) + 174u * GreenComponent(c) + 21u * BlueComponent(c)) / 256;
            mask.SetPixel(x, y, (alpha << 24) | 0x000000);
        }
    mask.DrawMode = dmBlend;
    return mask;
}

// The picture each mirror shows now, by its glyph: on a black background its black text
// cannot be read back from the glyph, so a recolouring takes it from here.
struct tShownPicture {
    // Weak, so that a remembered picture does not keep its glyph alive.
    std::weak_ptr<TBitmap32> Glyph;
    TBitmap32 Picture{LCDImageWidth, LCDImageHeight};
};
std::map<const TBitmap32*, tShownPicture>& ShownPictures() {
    static std::map<const TBitmap32*, tShownPicture> pictures;
    return pictures;
}
[[maybe_unused]] const bool ShownPicturesReset = RegisterUnitReset("LCDScreenImages", [] { ShownPictures().clear(); });

// The shown picture of the control's glyph, made white (nothing shown) on first use.
TBitmap32& ShownPicture(const tIndicator32& Control) {
    auto& pictures = ShownPictures();
    // Mirrors that went leave their entries behind: drop them now and then.
    if (pictures.size() > 256)
        std::erase_if(pictures, [](const auto& Entry) { return Entry.second.Glyph.expired(); });
    const TGlyphStrip& glyph = Control.Glyphs();
    tShownPicture& shown = pictures[glyph.get()];
    // The key is a bare address, which a new bitmap may reuse after the old one went; the weak
    // reference tells them apart, and a new entry fails the test too.
    if (shown.Glyph.lock() != glyph) {
        shown.Glyph = glyph;
        shown.Picture.Clear(clWhite32);
    }
    return shown.Picture;
}

class tMirrorCalls : public tLCDScreenCalls {
public:
    void PaintLCDComponentImage(TObject* Control, const TBitmap32* Image, int32_t FirstRow, int32_t RowCount) override {
        TBitmap32* glyph = GlyphOf(Control);
        if (!glyph) return;
        auto& control = static_cast<tIndicator32&>(*Control);
        const TColor32 colour = Color32(control.Color());
        TBitmap32& shown = ShownPicture(control);
        if (!Image) {
            // Without an image the whole picture goes, whatever rows were passed.
            shown.Clear(clWhite32);
            glyph->FillRect(Rect(PictureLeft, PictureTop, PictureLeft + LCDImageWidth, PictureTop + LCDImageHeight), colour);
        } else {
            for (int32_t y = std::max(FirstRow, 0); y < FirstRow + RowCount && y < LCDImageHeight; ++y)
                for (int32_t x = 0; x < LCDImageWidth; ++x) shown.SetPixel(x, y, Image->Pixel(x, y));
            // Glyph rows lie 6 below picture rows: FirstRow 8 with RowCount 8 fills glyph rows 14
            // to 21. The fill must come first, because blending the mask adds text but does not
            // remove the old.
            glyph->FillRect(Rect(Background.Left, FirstRow + 6, Background.Right, FirstRow + RowCount + 6), colour);
            ClearCorners(*glyph);
            TextMask(*Image, FirstRow, RowCount)
                .DrawTo(*glyph, PictureLeft, PictureTop + FirstRow, Rect(0, FirstRow, LCDImageWidth, FirstRow + RowCount));
        }
        control.Invalidate();
    }

    void SetLCDComponentColour(TObject* Control, uint8_t PaletteIndex) override {
        TBitmap32* glyph = GlyphOf(Control);
        if (!glyph || PaletteIndex >= LCDPaletteSize) return;
        auto& control = static_cast<tIndicator32&>(*Control);
        const uint32_t old = control.Color(), colour = LCDPalette[PaletteIndex];
        if (old == colour) return;
        control.SetColor(colour);
        // The fill wipes the text and squares off the corners, so both are put back after it.
        glyph->FillRect(Background, Color32(colour));
        ClearCorners(*glyph);
        TextMask(ShownPicture(control), 0, LCDImageHeight).DrawTo(*glyph, PictureLeft, PictureTop);
        control.Invalidate();
    }
};

} // namespace

void RegisterLCDScreenCalls() {
    // Static, because the registered pointer must stay valid after the return.
    static tMirrorCalls calls;
    tUpward<tLCDScreenCalls>::Register(&calls);
}

} // namespace zx
