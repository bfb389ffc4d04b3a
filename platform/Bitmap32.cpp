/*
 * Holds a bitmap of 32-bit pixels row by row in one vector and draws on it in two ways. Fills,
 * plain lines and copies work directly on the pixels and clip to the bitmap first. Antialiased
 * shapes and text go through a Qt painter on an image view of the same pixels, and files are read
 * and written as Qt images. In copies from one bitmap to another, the source's own DrawMode,
 * MasterAlpha, OuterColor and Resampler decide how its pixels land on the destination.
 */
#include "platform/Bitmap32.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/QtBridge_p.h"

namespace zx {

TColor32 Color32(uint32_t WinColor) {
    // ColorToRGB comes first because a window color may be a system color index and not red, green
    // and blue values.
    uint32_t c = ColorToRGB(WinColor);
    return Color32(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Alpha is lost here, as a window color has no place for it.
uint32_t WinColor(TColor32 Color) { return RGB(RedComponent(Color), GreenComponent(Color), BlueComponent(Color)); }

TColor32 BlendPixel(TColor32 Source, TColor32 Dest, uint8_t MasterAlpha) {
    // The two alphas are multiplied and rounded down: 128 with a MasterAlpha of 128 gives 64. The
    // results 0 and 255 need no mixing and return at once.
    uint32_t a = AlphaComponent(Source) * uint32_t(MasterAlpha) / 255;
    if (a == 0) return Dest;
    if (a == 255) return Source;
    // The 127 rounds to the nearest value: at a = 128, source 255 over 0 gives 32767 / 255 = 128.
    // The weights come from the source alone; the destination's alpha does not enter the color.
    auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
    uint32_t da = AlphaComponent(Dest);
    // Adds the part of the destination's alpha that still shows through. An opaque destination
    // stays opaque: a = 128 gives 128 + 127 = 255.
    uint32_t ra = a + (da * (255 - a) + 127) / 255;
    return Color32(uint8_t(mix(RedComponent(Source), RedComponent(Dest))),
                   uint8_t(mix(GreenComponent(Source), GreenComponent(Dest))),
                   uint8_t(mix(BlueComponent(Source), BlueComponent(Dest))), uint8_t(ra));
}

TBitmap32::TBitmap32(int32_t Width, int32_t Height) { SetSize(Width, Height); }

TBitmap32::TBitmap32(const TBitmap32& Other) { Assign(Other); }

TBitmap32& TBitmap32::operator=(const TBitmap32& Other) {
    Assign(Other);
    return *this;
}

TBitmap32::~TBitmap32() = default;

// Negative sizes become 0, and every pixel is reset to 0 even when the size stays the same.
void TBitmap32::SetSize(int32_t Width, int32_t Height) {
    FWidth = std::max(0, Width);
    FHeight = std::max(0, Height);
    FBits.assign(size_t(FWidth) * size_t(FHeight), 0);
}

// Copies pixels and drawing settings but not FCanvas, which was created for its own bitmap and
// must keep drawing there.
void TBitmap32::Assign(const TBitmap32& Other) {
    if (&Other == this) return;
    FWidth = Other.FWidth;
    FHeight = Other.FHeight;
    FBits = Other.FBits;
    DrawMode = Other.DrawMode;
    MasterAlpha = Other.MasterAlpha;
    OuterColor = Other.OuterColor;
    Resampler = Other.Resampler;
    Font = Other.Font;
}

TColor32 TBitmap32::Pixel(int32_t X, int32_t Y) const {
    // Reading outside the bitmap gives 0, fully transparent black; SetPixel and BlendPixelAt
    // ignore such positions.
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
    return FBits[size_t(Y) * size_t(FWidth) + size_t(X)];
}

void TBitmap32::SetPixel(int32_t X, int32_t Y, TColor32 Color) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    FBits[size_t(Y) * size_t(FWidth) + size_t(X)] = Color;
}

void TBitmap32::BlendPixelAt(int32_t X, int32_t Y, TColor32 Color) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    TColor32& d = FBits[size_t(Y) * size_t(FWidth) + size_t(X)];
    d = BlendPixel(Color, d);
}

void TBitmap32::Clear(TColor32 Color) { std::fill(FBits.begin(), FBits.end(), Color); }

// Right and Bottom are exclusive. The pixels are overwritten, alpha included; FillRectBlend mixes
// instead.
void TBitmap32::FillRect(const TRect& R, TColor32 Color) {
    TRect r;
    if (!IntersectRect(r, R, BoundsRect())) return;
    for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(ScanLine(y) + r.Left, ScanLine(y) + r.Right, Color);
}

void TBitmap32::FillRectBlend(const TRect& R, TColor32 Color) {
    TRect r;
    if (!IntersectRect(r, R, BoundsRect())) return;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x) ScanLine(y)[x] = BlendPixel(Color, ScanLine(y)[x]);
}

void TBitmap32::FrameRect(const TRect& R, TColor32 Color) {
    if (R.IsEmpty()) return;
    // The line methods include both end points, hence the - 1: a rectangle from 0,0 to 4,3 gets
    // columns 0 to 3 and rows 0 to 2.
    HorzLine(R.Left, R.Top, R.Right - 1, Color);
    HorzLine(R.Left, R.Bottom - 1, R.Right - 1, Color);
    VertLine(R.Left, R.Top, R.Bottom - 1, Color);
    VertLine(R.Right - 1, R.Top, R.Bottom - 1, Color);
}

void TBitmap32::HorzLine(int32_t X1, int32_t Y, int32_t X2, TColor32 Color) {
    if (X1 > X2) std::swap(X1, X2);
    // The + 1 turns the inclusive end into FillRect's exclusive one; X1 = 2 and X2 = 5 fill four
    // pixels. Clipping is left to FillRect.
    FillRect({X1, Y, X2 + 1, Y + 1}, Color);
}

void TBitmap32::VertLine(int32_t X, int32_t Y1, int32_t Y2, TColor32 Color) {
    if (Y1 > Y2) std::swap(Y1, Y2);
    FillRect({X, Y1, X + 1, Y2 + 1}, Color);
}

// Bresenham's line with dy kept negative, so one error term serves all directions. From 0,0 to 3,1
// it sets 0,0, then 1,0, then 2,1. The end point is set only with IncludeLast, so a line of length
// zero draws nothing without it.
void TBitmap32::Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor32 Color, bool IncludeLast) {
    int32_t dx = std::abs(X2 - X1), sx = X1 < X2 ? 1 : -1;
    int32_t dy = -std::abs(Y2 - Y1), sy = Y1 < Y2 ? 1 : -1;
    int32_t err = dx + dy;
    int32_t x = X1, y = Y1;
    while (x != X2 || y != Y2) {
        SetPixel(x, y, Color);
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    if (IncludeLast) SetPixel(X2, Y2, Color);
}

namespace {

void WithPainter(TBitmap32& B, const std::function<void(QPainter&)>& Draw) {
    // A painter cannot be opened on an image without pixels, so an empty bitmap returns before Qt
    // is touched.
    if (B.Empty()) return;
    ReservePainterMemory();
    QImage view = ImageView(B);
    // Declared after the view, so it is destroyed first; a painter must end before the image it
    // draws on goes away.
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing, true);
    Draw(p);
}

// Uses fromRgba because the plain QColor constructor would drop the alpha.
QColor QColor32(TColor32 c) { return QColor::fromRgba(c); }

} // namespace

void TBitmap32::LineAA(float X1, float Y1, float X2, float Y2, TColor32 Color, float Width) {
    WithPainter(*this, [&](QPainter& p) {
        QPen pen(QColor32(Color));
        pen.setWidthF(Width);
        // Flat caps end the line exactly at the given points and not half a pen width beyond them.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(QPointF(X1, Y1), QPointF(X2, Y2));
    });
}

namespace {

inline TColor32 Combine(TColor32 s, TColor32 d, const TBitmap32& Src) {
    switch (Src.DrawMode) {
    case dmBlend:
        return BlendPixel(s, d, Src.MasterAlpha);
    case dmTransparent:
        // Only red, green and blue are compared with OuterColor, so a pixel of that color is
        // skipped whatever its alpha.
        return (s & 0xFFFFFF) == (Src.OuterColor & 0xFFFFFF) ? d : s;
    case dmOpaque:
    default:
        return s;
    }
}

} // namespace

void TBitmap32::DrawTo(TBitmap32& Dest, int32_t X, int32_t Y) const { DrawTo(Dest, X, Y, BoundsRect()); }

void TBitmap32::DrawTo(TBitmap32& Dest, int32_t X, int32_t Y, const TRect& Source) const {
    TRect src;
    if (!IntersectRect(src, Source, BoundsRect())) return;
    // X and Y belong to the corner of Source as given, so they move along when its left or top is
    // cut off: Source.Left = -3 with X = 10 starts at source column 0 and X = 13.
    X += src.Left - Source.Left;
    Y += src.Top - Source.Top;
    TRect dst;
    if (!IntersectRect(dst, Bounds(X, Y, src.Width(), src.Height()), Dest.BoundsRect())) return;
    // Cutting at the destination moves the start in the source likewise: X = -5 begins five
    // columns further right in the source.
    int32_t sx0 = src.Left + (dst.Left - X), sy0 = src.Top + (dst.Top - Y);
    for (int32_t y = 0; y < dst.Height(); ++y) {
        const TColor32* s = ScanLine(sy0 + y) + sx0;
        TColor32* d = Dest.ScanLine(dst.Top + y) + dst.Left;
        // Opaque rows need no decision per pixel and are copied whole.
        if (DrawMode == dmOpaque) {
            std::copy(s, s + dst.Width(), d);
            continue;
        }
        for (int32_t x = 0; x < dst.Width(); ++x) d[x] = Combine(s[x], d[x], *this);
    }
}

void TBitmap32::DrawTo(TBitmap32& Dest, const TRect& DestRect) const { DrawTo(Dest, DestRect, BoundsRect()); }

void TBitmap32::DrawTo(TBitmap32& Dest, const TRect& DestRect, const TRect& Source) const {
    DrawTo(Dest, DestRect, Source, Dest.BoundsRect());
}

void TBitmap32::DrawTo(TBitmap32& Dest, const TRect& DestRect, const TRect& Source, const TRect& Clip) const {
    if (DestRect.IsEmpty() || Source.IsEmpty() || Empty()) return;
    // Equal sizes need no resampling, so this goes to the unscaled DrawTo, which also clips to
    // both bitmaps. Clip has to be applied here, as that method knows nothing of it.
    if (DestRect.Width() == Source.Width() && DestRect.Height() == Source.Height()) {
        TRect dst;
        if (!IntersectRect(dst, DestRect, Clip)) return;
        TRect src = Bounds(Source.Left + dst.Left - DestRect.Left, Source.Top + dst.Top - DestRect.Top, dst.Width(),
                           dst.Height());
        DrawTo(Dest, dst.Left, dst.Top, src);
        return;
    }
    TRect dst;
    if (!IntersectRect(dst, DestRect, Clip) || !IntersectRect(dst, dst, Dest.BoundsRect())) return;
    // Source pixels per destination pixel, taken from the full rectangles and not the clipped
    // ones, so clipping does not shift or stretch the picture.
    double scaleX = double(Source.Width()) / DestRect.Width();
    double scaleY = double(Source.Height()) / DestRect.Height();
    auto sample = [&](double fx, double fy) -> TColor32 {
        if (Resampler == rsNearest) {
            // Clamping to Source and not to the whole bitmap keeps neighboring pixels out when
            // Source is one part of a larger picture.
            int32_t sx = std::clamp(int32_t(std::floor(fx)), Source.Left, Source.Right - 1);
            int32_t sy = std::clamp(int32_t(std::floor(fy)), Source.Top, Source.Bottom - 1);
            return Pixel(sx, sy);
        }
        // Pixel centers lie at .5, so this shift makes tx and ty the distances from the upper left
        // of the four neighbors. At twice the size, the first column has fx = 0.25, which becomes
        // -0.25: x0 is -1 and tx 0.75, and clamping makes both neighbors column 0.
        fx -= 0.5;
        fy -= 0.5;
        int32_t x0 = int32_t(std::floor(fx)), y0 = int32_t(std::floor(fy));
        double tx = fx - x0, ty = fy - y0;
        auto at = [&](int32_t x, int32_t y) {
            return Pixel(std::clamp(x, Source.Left, Source.Right - 1), std::clamp(y, Source.Top, Source.Bottom - 1));
        };
        TColor32 p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
        // Mixes one 8-bit channel across x, then y. Alpha is mixed as a channel like the others,
        // and colors are not weighted by it.
        auto lerp = [&](int shift) {
            double a = ((p00 >> shift) & 0xFF) * (1 - tx) + ((p10 >> shift) & 0xFF) * tx;
            double b = ((p01 >> shift) & 0xFF) * (1 - tx) + ((p11 >> shift) & 0xFF) * tx;
            return uint32_t(std::lround(a * (1 - ty) + b * ty)) << shift;
        };
        return lerp(24) | lerp(16) | lerp(8) | lerp(0);
    };
    for (int32_t y = dst.Top; y < dst.Bottom; ++y) {
        // The 0.5 samples at the middle of the destination pixel, for rows here and columns below.
        double fy = Source.Top + (y - DestRect.Top + 0.5) * scaleY;
        TColor32* d = Dest.ScanLine(y);
        for (int32_t x = dst.Left; x < dst.Right; ++x) {
            double fx = Source.Left + (x - DestRect.Left + 0.5) * scaleX;
            d[x] = Combine(sample(fx, fy), d[x], *this);
        }
    }
}

void TBitmap32::Textout(int32_t X, int32_t Y, const std::string& Text) {
    WithPainter(*this, [&](QPainter& p) {
        QFont f = ToQFont(Font);
        p.setFont(f);
        p.setPen(ToQColor(Font.Color()));
        // Y is the top of the text, but drawText expects the baseline, so the ascent is added.
        p.drawText(QPoint(X, Y + QFontMetrics(f).ascent()), ToQString(Text));
    });
}

int32_t TBitmap32::TextWidth(const std::string& Text) const {
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(ToQString(Text));
}

// The height depends on the font alone, so it is that of one line whatever the text.
int32_t TBitmap32::TextHeight(const std::string& /*Text*/) const { return QFontMetrics(ToQFont(Font)).height(); }

bool TBitmap32::LoadFromFile(const std::string& FileName) {
    // Comes before the image is loaded; SaveToFile keeps the same order. When loading fails, the
    // bitmap keeps its old contents.
    EnsureQtApplication();
    QImage img;
    if (!img.load(QFile::decodeName(QByteArray::fromStdString(FileName)))) return false;
    ImageToBitmap(img, *this);
    return true;
}

bool TBitmap32::SaveToFile(const std::string& FileName) const {
    if (Empty()) return false;
    EnsureQtApplication();
    // ImageView takes a bitmap that can be written, hence the cast. The pixels are only read, and
    // the copy has its own. The format is PNG whatever the file name's ending.
    TBitmap32& self = const_cast<TBitmap32&>(*this);
    QImage copy = ImageView(self).copy();
    return copy.save(QFile::decodeName(QByteArray::fromStdString(FileName)), "PNG");
}

TCanvas& TBitmap32::Canvas() {
    // Created at the first request and kept, so later calls return the same canvas.
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
    return *FCanvas;
}

void CopyRect(TBitmap32& Dest, int32_t X, int32_t Y, const TBitmap32& Src, const TRect& Source) {
    // Borrows DrawTo's clipping but forces a plain copy. Src is therefore changed during the call
    // in spite of the const, and its mode must be put back afterwards.
    TDrawMode keep = Src.DrawMode;
    const_cast<TBitmap32&>(Src).DrawMode = dmOpaque;
    Src.DrawTo(Dest, X, Y, Source);
    const_cast<TBitmap32&>(Src).DrawMode = keep;
}

void PolygonFS(TBitmap32& Bitmap, const std::vector<TFloatPoint>& Points, TColor32 Color, TPolyFillMode Mode) {
    // Fewer than three points enclose no area. The mode matters where the outline crosses itself:
    // even-odd leaves doubly covered parts open, winding may fill them.
    if (Points.size() < 3) return;
    WithPainter(Bitmap, [&](QPainter& p) {
        QPainterPath path;
        path.setFillRule(Mode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
        path.moveTo(Points[0].X, Points[0].Y);
        for (size_t i = 1; i < Points.size(); ++i) path.lineTo(Points[i].X, Points[i].Y);
        path.closeSubpath();
        p.fillPath(path, QColor32(Color));
    });
}

void PolylineFS(TBitmap32& Bitmap, const std::vector<TFloatPoint>& Points, TColor32 Color, bool Closed,
                float StrokeWidth) {
    if (Points.size() < 2) return;
    WithPainter(Bitmap, [&](QPainter& p) {
        QPainterPath path;
        path.moveTo(Points[0].X, Points[0].Y);
        for (size_t i = 1; i < Points.size(); ++i) path.lineTo(Points[i].X, Points[i].Y);
        // Closing adds the line back to the first point and a mitered corner there; an open line
        // ends flat at both ends.
        if (Closed) path.closeSubpath();
        QPen pen(QColor32(Color));
        pen.setWidthF(StrokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setCapStyle(Qt::FlatCap);
        p.strokePath(path, pen);
    });
}

void IntensityToAlpha(TBitmap32& Dest, const TBitmap32& Src) {
    // Pixels are paired by index, so bitmaps of different sizes are left untouched.
    if (Dest.Width() != Src.Width() || Dest.Height() != Src.Height()) return;
    size_t n = size_t(Dest.Width()) * size_t(Dest.Height());
    for (size_t i = 0; i < n; ++i) {
        TColor32 s = Src.Bits()[i];
        // The weights add up to 256, so the shift by 8 keeps the range: white gives 255 and pure
        // green 255 * 174 / 256 = 173. Only the alpha of Dest is replaced; its color stays.
        uint32_t intensity = (RedComponent(s) * 61u + GreenComponent(s) * 174u + BlueComponent(s) * 21u) >> 8;
        Dest.Bits()[i] = (Dest.Bits()[i] & 0x00FFFFFF) | (intensity << 24);
    }
}

} // namespace zx
