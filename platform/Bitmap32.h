#pragma once
// 32-bit bitmaps with alpha: the glyph strips, back buffers and window surfaces of the drawn
// controls. Pixels are $AARRGGBB, stored top-down, row after row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace zx {

using TColor32 = uint32_t;

constexpr TColor32 Color32(uint8_t R, uint8_t G, uint8_t B, uint8_t A = 0xFF) {
    return (uint32_t(A) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
}
// An opaque 32-bit colour from a $00BBGGRR colour (system colours resolved).
TColor32 Color32(uint32_t WinColor);
// The $00BBGGRR colour of a 32-bit colour (alpha dropped).
uint32_t WinColor(TColor32 Color);
constexpr uint8_t AlphaComponent(TColor32 c) { return uint8_t(c >> 24); }
constexpr uint8_t RedComponent(TColor32 c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenComponent(TColor32 c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueComponent(TColor32 c) { return uint8_t(c); }
// Source over destination, with the source alpha scaled by MasterAlpha.
TColor32 BlendPixel(TColor32 Source, TColor32 Dest, uint8_t MasterAlpha = 0xFF);

constexpr TColor32 clBlack32 = 0xFF000000;
constexpr TColor32 clWhite32 = 0xFFFFFFFF;
constexpr TColor32 clTransparent32 = 0x00000000;

enum TDrawMode : uint8_t {
    dmOpaque,       // pixels copied as they are
    dmBlend,        // alpha-blended over the destination
    dmTransparent,  // pixels of OuterColor (alpha ignored) are left out, the rest copied
};

enum TResampler : uint8_t { rsNearest, rsLinear };

enum TPolyFillMode : uint8_t { pfAlternate, pfWinding };

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int32_t Width, int32_t Height);
    TBitmap32(const TBitmap32& Other);
    TBitmap32& operator=(const TBitmap32& Other);
    ~TBitmap32();

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }
    // New size; every pixel becomes transparent black.
    void SetSize(int32_t Width, int32_t Height);
    // Copies the pixels and the drawing settings of Other.
    void Assign(const TBitmap32& Other);

    TColor32* Bits() { return FBits.data(); }
    const TColor32* Bits() const { return FBits.data(); }
    TColor32* ScanLine(int32_t Y) { return FBits.data() + size_t(Y) * size_t(FWidth); }
    const TColor32* ScanLine(int32_t Y) const { return FBits.data() + size_t(Y) * size_t(FWidth); }
    // Outside the bitmap: Pixel gives 0 and SetPixel does nothing.
    TColor32 Pixel(int32_t X, int32_t Y) const;
    void SetPixel(int32_t X, int32_t Y, TColor32 Color);
    void BlendPixelAt(int32_t X, int32_t Y, TColor32 Color);

    TDrawMode DrawMode = dmOpaque;
    uint8_t MasterAlpha = 0xFF;
    TColor32 OuterColor = 0;
    TResampler Resampler = rsNearest;

    void Clear(TColor32 Color = clBlack32);
    // Rectangles are clipped to the bitmap; right and bottom are exclusive.
    void FillRect(const TRect& R, TColor32 Color);
    void FillRectBlend(const TRect& R, TColor32 Color);
    void FrameRect(const TRect& R, TColor32 Color);
    void HorzLine(int32_t X1, int32_t Y, int32_t X2, TColor32 Color);   // both ends included
    void VertLine(int32_t X, int32_t Y1, int32_t Y2, TColor32 Color);   // both ends included
    // A 1-pixel line; the last point is drawn only when IncludeLast.
    void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color, bool IncludeLast = false);
    // Anti-aliased line of the given width, blended.
    void LineAA(float X1, float Y1, float X2, float Y2, TColor32 Color, float Width = 1.0f);

    // Draws this bitmap into Dest at (X, Y) with this bitmap's DrawMode and MasterAlpha.
    void DrawTo(TBitmap32& Dest, int32_t X, int32_t Y) const;
    void DrawTo(TBitmap32& Dest, int32_t X, int32_t Y, const TRect& Source) const;
    // Stretches Source (the whole bitmap by default) over DestRect with this bitmap's Resampler.
    void DrawTo(TBitmap32& Dest, const TRect& DestRect) const;
    void DrawTo(TBitmap32& Dest, const TRect& DestRect, const TRect& Source) const;
    // The same, drawing only inside Clip (Dest co-ordinates).
    void DrawTo(TBitmap32& Dest, const TRect& DestRect, const TRect& Source, const TRect& Clip) const;

    // Text in Font, blended (the font colour is $00BBGGRR).
    TFont Font;
    void Textout(int32_t X, int32_t Y, const std::string& Text);
    int32_t TextWidth(const std::string& Text) const;
    int32_t TextHeight(const std::string& Text) const;

    // PNG or BMP; false (and the bitmap unchanged) when the file cannot be read.
    bool LoadFromFile(const std::string& FileName);
    // PNG; false when the file cannot be written.
    bool SaveToFile(const std::string& FileName) const;

    // A canvas drawing on this bitmap (made on first use).
    TCanvas& Canvas();

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<TColor32> FBits;
    std::unique_ptr<TCanvas> FCanvas;
};

// Copies pixels unchanged (whatever the draw mode), clipped to both bitmaps.
void CopyRect(TBitmap32& Dest, int32_t X, int32_t Y, const TBitmap32& Src, const TRect& Source);
// Anti-aliased filled polygon, blended.
void PolygonFS(TBitmap32& Bitmap, const std::vector<TFloatPoint>& Points, TColor32 Color,
               TPolyFillMode Mode = pfAlternate);
// Anti-aliased outline of a polygon or polyline, blended.
void PolylineFS(TBitmap32& Bitmap, const std::vector<TFloatPoint>& Points, TColor32 Color, bool Closed,
                float StrokeWidth = 1.0f);
// Sets Dest's alpha channel from the intensity of Src (sizes must agree; else nothing).
void IntensityToAlpha(TBitmap32& Dest, const TBitmap32& Src);

} // namespace zx
