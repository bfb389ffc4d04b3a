#pragma once
// Colours, geometry, fonts and the drawing canvas of the window layer.
// Colours are $00BBGGRR (red in the low byte); a top byte of $FF names a system colour.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QString;

namespace zx {

class TBitmap32;

// ---- Colours ----

constexpr uint32_t clBlack = 0x000000;
constexpr uint32_t clMaroon = 0x000080;
constexpr uint32_t clGreen = 0x008000;
constexpr uint32_t clOlive = 0x008080;
constexpr uint32_t clNavy = 0x800000;
constexpr uint32_t clPurple = 0x800080;
constexpr uint32_t clTeal = 0x808000;
constexpr uint32_t clGray = 0x808080;
constexpr uint32_t clSilver = 0xC0C0C0;
constexpr uint32_t clRed = 0x0000FF;
constexpr uint32_t clLime = 0x00FF00;
constexpr uint32_t clYellow = 0x00FFFF;
constexpr uint32_t clBlue = 0xFF0000;
constexpr uint32_t clFuchsia = 0xFF00FF;
constexpr uint32_t clAqua = 0xFFFF00;
constexpr uint32_t clWhite = 0xFFFFFF;
constexpr uint32_t clNone = 0x1FFFFFFF;
constexpr uint32_t clDefault = 0x20000000;

// System colours: $FF000000 + the system colour index.
constexpr uint32_t clScrollBar = 0xFF000000;
constexpr uint32_t clBackground = 0xFF000001;
constexpr uint32_t clActiveCaption = 0xFF000002;
constexpr uint32_t clInactiveCaption = 0xFF000003;
constexpr uint32_t clMenu = 0xFF000004;
constexpr uint32_t clWindow = 0xFF000005;
constexpr uint32_t clWindowFrame = 0xFF000006;
constexpr uint32_t clMenuText = 0xFF000007;
constexpr uint32_t clWindowText = 0xFF000008;
constexpr uint32_t clCaptionText = 0xFF000009;
constexpr uint32_t clActiveBorder = 0xFF00000A;
constexpr uint32_t clInactiveBorder = 0xFF00000B;
constexpr uint32_t clAppWorkSpace = 0xFF00000C;
constexpr uint32_t clHighlight = 0xFF00000D;
constexpr uint32_t clHighlightText = 0xFF00000E;
constexpr uint32_t clBtnFace = 0xFF00000F;
constexpr uint32_t clBtnShadow = 0xFF000010;
constexpr uint32_t clGrayText = 0xFF000011;
constexpr uint32_t clBtnText = 0xFF000012;
constexpr uint32_t clInactiveCaptionText = 0xFF000013;
constexpr uint32_t clBtnHighlight = 0xFF000014;

// Resolves a system colour to its RGB value; any other colour is returned unchanged.
uint32_t ColorToRGB(uint32_t Color);
constexpr uint8_t GetRValue(uint32_t c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(uint32_t c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(uint32_t c) { return static_cast<uint8_t>(c >> 16); }
constexpr uint32_t RGB(uint8_t R, uint8_t G, uint8_t B) {
    return uint32_t(R) | (uint32_t(G) << 8) | (uint32_t(B) << 16);
}

// ---- Geometry ----

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TFloatPoint {
    float X = 0;
    float Y = 0;
};

// Right and bottom are exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    return {Left, Top, Left + Width, Top + Height};
}
void InflateRect(TRect& R, int32_t dx, int32_t dy);
void OffsetRect(TRect& R, int32_t dx, int32_t dy);
// The common part of A and B; false (and an all-zero rectangle) when they do not overlap.
bool IntersectRect(TRect& Result, const TRect& A, const TRect& B);
TRect UnionRect(const TRect& A, const TRect& B);

// ---- Fonts, brushes and pens ----

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// A font as the forms describe it: family name, size in points (at 96 pixels per inch),
// colour and style. Every change calls OnChange.
class TFont {
public:
    TFont();
    TFont(const TFont& Other);
    TFont& operator=(const TFont& Other);   // copies the description, keeps OnChange

    const std::string& Name() const { return FName; }
    int32_t Size() const { return FSize; }
    uint32_t Color() const { return FColor; }
    TFontStyles Style() const { return FStyle; }
    // Negative: the character height in pixels; Size = -Height * 72 / 96.
    int32_t Height() const;
    // The family that is drawn ("Arial" is drawn as "Liberation Sans").
    std::string FamilyDrawn() const;

    void SetName(const std::string& Name);
    void SetSize(int32_t Size);
    void SetColor(uint32_t Color);
    void SetStyle(TFontStyles Style);
    void SetHeight(int32_t Height);
    void Assign(const TFont& Other);

    std::function<void()> OnChange;

private:
    void Changed();
    std::string FName = "Tahoma";
    int32_t FSize = 8;
    uint32_t FColor = clWindowText;
    TFontStyles FStyle = 0;
};

// The family actually drawn for a font name; a family that is not installed here is
// replaced by its metric-compatible stand-in.
std::string MapFontFamily(const std::string& Name);
// Text measured in a font without a canvas.
int32_t TextWidthOf(const TFont& Font, const std::string& Text);
int32_t TextHeightOf(const TFont& Font);

enum TBrushStyle : uint8_t { bsSolid, bsClear };
struct TBrush {
    uint32_t Color = clWhite;
    TBrushStyle Style = bsSolid;
};

enum TPenStyle : uint8_t { psSolid, psClear };
struct TPen {
    uint32_t Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = psSolid;
};

// ---- Canvas ----

// Draws on a 32-bit pixel surface (a window's back store or a bitmap) with the rules of the
// system's drawing interface: lines leave out their last point, rectangles leave out their
// right and bottom edges, text is placed by its top-left corner. Co-ordinates are relative to
// Origin and everything is clipped to ClipRect (in those co-ordinates).
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(TBitmap32* Target) : FTarget(Target) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TBrush Brush;
    TPen Pen;
    TPoint PenPos;

    // Called with the changed rectangle (target co-ordinates) after each drawing operation.
    std::function<void(const TRect&)> OnChanged;

    void SetTarget(TBitmap32* Target);
    TBitmap32* Target() const { return FTarget; }
    void SetOrigin(TPoint Origin) { FOrigin = Origin; }
    TPoint Origin() const { return FOrigin; }
    // An empty clip rectangle means the whole target.
    void SetClipRect(const TRect& R);
    TRect ClipRect() const;

    // Nesting lock around a paint; the canvas is used by the main thread only.
    void Lock() { ++FLockCount; }
    void Unlock() { if (FLockCount > 0) --FLockCount; }
    int32_t LockCount() const { return FLockCount; }

    void FillRect(const TRect& R);                 // with the brush
    void FrameRect(const TRect& R);                // 1-pixel frame in the brush colour
    void Rectangle(const TRect& R);                // pen outline, brush inside
    void MoveTo(int32_t X, int32_t Y);
    void LineTo(int32_t X, int32_t Y);             // the end point is not drawn
    void Polyline(const std::vector<TPoint>& Points);
    void Polygon(const std::vector<TPoint>& Points);
    void Ellipse(const TRect& R);

    void TextOut(int32_t X, int32_t Y, const std::string& Text);
    void TextRect(const TRect& R, int32_t X, int32_t Y, const std::string& Text);
    int32_t TextWidth(const std::string& Text);
    int32_t TextHeight(const std::string& Text);
    // A file name as the file system gives it, not as 8-bit text: every character of it shows,
    // also those that Windows-1252 lacks.
    void FileNameOut(int32_t X, int32_t Y, const std::string& FileName);
    int32_t FileNameWidth(const std::string& FileName);
    // Text given as UTF-8, for the symbols Windows-1252 lacks (arrows, check marks).
    void TextRectUTF8(const TRect& R, int32_t X, int32_t Y, const std::string& Utf8);
    int32_t TextWidthUTF8(const std::string& Utf8);

    uint32_t Pixel(int32_t X, int32_t Y) const;    // clNone outside the target
    void SetPixel(int32_t X, int32_t Y, uint32_t Color);

    // Draws a bitmap (or its part Source) with the bitmap's draw mode.
    void Draw(int32_t X, int32_t Y, const TBitmap32& Bitmap);
    void Draw(int32_t X, int32_t Y, const TBitmap32& Bitmap, const TRect& Source);
    void StretchDraw(const TRect& Dest, const TBitmap32& Bitmap);

private:
    void DrawText(const TRect& R, int32_t X, int32_t Y, const QString& Text);
    TRect EffectiveClip() const;   // target co-ordinates
    void Changed(const TRect& R);
    void HLine(int32_t X1, int32_t X2, int32_t Y, uint32_t Color32, const TRect& Clip);
    void PlotLine(TPoint A, TPoint B);

    TBitmap32* FTarget = nullptr;
    TPoint FOrigin;
    TRect FClip;
    int32_t FLockCount = 0;
};

// A raised or sunken frame: top and left in TopColor, bottom and right in BottomColor, Width
// rings deep; R shrinks by the rings drawn. An edge in clNone is left out.
void Frame3D(TCanvas& Canvas, TRect& R, uint32_t TopColor, uint32_t BottomColor, int32_t Width);

} // namespace zx
