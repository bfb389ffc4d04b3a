/*
 * Draws rectangles, lines, shapes, text and bitmaps onto a TBitmap32, and holds the rectangle,
 * colour and font helpers this needs. Coordinates arrive relative to FOrigin; a drawing call
 * shifts them to target pixels, cuts them to EffectiveClip and paints, either straight through the
 * bitmap or, for polygon fills, ellipses and text, through a QPainter. It then reports the painted
 * area, in target pixels, through Changed. Pen, Brush, Font and PenPos are state shared between
 * calls, so the order of calls matters. Without a target nothing is drawn.
 */
#include "platform/Graphics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/Bitmap32.h"
#include "platform/QtBridge_p.h"

namespace zx {

namespace {

// The system colours as the forms were designed against ($00BBGGRR).
constexpr std::array<uint32_t, 25> kSystemColours = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225)};

} // namespace

// A top byte of $FF marks a system colour whose low byte indexes the table: $FF00000D gives entry
// 13, RGB(0, 120, 215). An index past the table gives black; other values pass through unchanged.
uint32_t ColorToRGB(uint32_t Color) {
    if ((Color & 0xFF000000) == 0xFF000000) {
        uint32_t index = Color & 0xFF;
        return index < kSystemColours.size() ? kSystemColours[index] : 0;
    }
    return Color;
}

// Negative amounts shrink the rectangle. Nothing stops the edges from crossing, so callers rely on
// later IsEmpty tests.
void InflateRect(TRect& R, int32_t dx, int32_t dy) {
    R.Left -= dx;
    R.Right += dx;
    R.Top -= dy;
    R.Bottom += dy;
}

void OffsetRect(TRect& R, int32_t dx, int32_t dy) {
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
}

bool IntersectRect(TRect& Result, const TRect& A, const TRect& B) {
    // Built in a local first, so Result may be the same object as A or B; DrawText narrows its
    // clip that way.
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    if (r.IsEmpty()) {
        Result = {};
        return false;
    }
    Result = r;
    return true;
}

// An empty rectangle adds nothing, wherever it lies; without these tests a {} would stretch the
// result to the point 0,0.
TRect UnionRect(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// ---- Fonts ----

std::string MapFontFamily(const std::string& Name) {
    struct TMap {
        const char* From;
        const char* To;
    };
    static constexpr TMap kMap[] = {
        {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Segoe UI", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    // The match is exact, case included; a family not in the table is returned as it came.
    for (const auto& m : kMap)
        if (Name == m.From) return m.To;
    return Name;
}

TFont::TFont() = default;

// OnChange is left out on purpose of the copy: the new font starts without a listener. Assignment
// likewise keeps the listener the font already has, and calls it if a value differs.
TFont::TFont(const TFont& Other) : FName(Other.FName), FSize(Other.FSize), FColor(Other.FColor), FStyle(Other.FStyle) {}

TFont& TFont::operator=(const TFont& Other) {
    Assign(Other);
    return *this;
}

// Points to pixels at 96 per inch, rounded by the added 36 (half of 72) and returned negative:
// size 8 gives (768 + 36) / 72 = 11, so -11. SetHeight reverses this.
int32_t TFont::Height() const { return -((FSize * 96 + 36) / 72); }

std::string TFont::FamilyDrawn() const { return MapFontFamily(FName); }

void TFont::Changed() {
    if (OnChange) OnChange();
}

void TFont::SetName(const std::string& Name) {
    if (Name == FName) return;
    FName = Name;
    Changed();
}

void TFont::SetSize(int32_t Size) {
    if (Size == FSize) return;
    FSize = Size;
    Changed();
}

void TFont::SetColor(uint32_t Color) {
    if (Color == FColor) return;
    FColor = Color;
    Changed();
}

void TFont::SetStyle(TFontStyles Style) {
    if (Style == FStyle) return;
    FStyle = Style;
    Changed();
}

// The sign is dropped and 48, half of 96, rounds the division: -11 gives (792 + 48) / 96 = 8, the
// size that Height turned into -11.
void TFont::SetHeight(int32_t Height) { SetSize((std::abs(Height) * 72 + 48) / 96); }

void TFont::Assign(const TFont& Other) {
    if (&Other == this) return;
    // Equal fonts cause no notification; otherwise all four values are set before the single
    // Changed, so a listener never sees a half-copied font.
    if (FName == Other.FName && FSize == Other.FSize && FColor == Other.FColor && FStyle == Other.FStyle) return;
    FName = Other.FName;
    FSize = Other.FSize;
    FColor = Other.FColor;
    FStyle = Other.FStyle;
    Changed();
}

// ---- Canvas ----

void TCanvas::SetTarget(TBitmap32* Target) { FTarget = Target; }

void TCanvas::SetClipRect(const TRect& R) { FClip = R; }

// The effective clip moved back by the origin, so it is in the same coordinates that the drawing
// calls take.
TRect TCanvas::ClipRect() const {
    if (!FTarget) return {};
    TRect clip = EffectiveClip();
    OffsetRect(clip, -FOrigin.X, -FOrigin.Y);
    return clip;
}

// The area that may be painted, in target pixels. FClip is kept relative to the origin and shifted
// here on each use, so it follows a later change of FOrigin. An empty FClip means no limit but the
// bitmap; a clip wholly outside the bitmap gives an empty result.
TRect TCanvas::EffectiveClip() const {
    if (!FTarget) return {};
    TRect all = FTarget->BoundsRect();
    if (FClip.IsEmpty()) return all;
    TRect c = FClip;
    OffsetRect(c, FOrigin.X, FOrigin.Y);
    TRect r;
    IntersectRect(r, all, c);
    return r;
}

void TCanvas::Changed(const TRect& R) {
    if (OnChanged && !R.IsEmpty()) OnChanged(R);
}

void TCanvas::FillRect(const TRect& R) {
    if (!FTarget || Brush.Style == bsClear) return;
    TRect r = R;
    OffsetRect(r, FOrigin.X, FOrigin.Y);
    TRect c;
    if (!IntersectRect(c, r, EffectiveClip())) return;
    FTarget->FillRect(c, Color32(Brush.Color));
    Changed(c);
}

void TCanvas::FrameRect(const TRect& R) {
    if (!FTarget || R.IsEmpty()) return;
    TBrushStyle keep = Brush.Style;
    // FillRect paints nothing with a clear brush, so the style is forced to solid while the four
    // one-pixel edges go out in the brush's colour. Each visible edge is reported on its own.
    Brush.Style = bsSolid;
    FillRect({R.Left, R.Top, R.Right, R.Top + 1});
    FillRect({R.Left, R.Bottom - 1, R.Right, R.Bottom});
    FillRect({R.Left, R.Top, R.Left + 1, R.Bottom});
    FillRect({R.Right - 1, R.Top, R.Right, R.Bottom});
    Brush.Style = keep;
}

void TCanvas::Rectangle(const TRect& R) {
    if (!FTarget || R.IsEmpty()) return;
    // A pen width below 1 counts as 1; a clear pen gives 0, so the fill then reaches the outer
    // edge.
    int32_t w = Pen.Style == psClear ? 0 : std::max(1, Pen.Width);
    TRect inner = R;
    InflateRect(inner, -w, -w);
    FillRect(inner);
    if (w == 0) return;
    TBrush keep = Brush;
    Brush.Color = Pen.Color;
    Brush.Style = bsSolid;
    // The border grows inwards, one ring per pixel of pen width. A 10 by 10 rectangle with a width
    // of 3 gets rings of 10, 8 and 6 around a 4 by 4 fill. The rings borrow the brush, which is
    // put back afterwards.
    TRect ring = R;
    for (int32_t i = 0; i < w; ++i) {
        FrameRect(ring);
        InflateRect(ring, -1, -1);
    }
    Brush = keep;
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { PenPos = {X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
    PlotLine(PenPos, {X, Y});
    PenPos = {X, Y};
}

// Each segment leaves out its end point and the next one starts by painting it, so joints are
// plotted once. The very last point stays unpainted, and a single point only moves the pen.
void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    if (Points.empty()) return;
    MoveTo(Points[0].X, Points[0].Y);
    for (size_t i = 1; i < Points.size(); ++i) LineTo(Points[i].X, Points[i].Y);
}

// Bresenham's line, one pixel thick whatever Pen.Width says. From (0,0) to (3,1), err starts at 2
// and the pixels are (0,0), (1,0) and (2,1).
void TCanvas::PlotLine(TPoint A, TPoint B) {
    if (!FTarget || Pen.Style == psClear) return;
    TRect clip = EffectiveClip();
    TColor32 c = Color32(Pen.Color);
    int32_t x0 = A.X + FOrigin.X, y0 = A.Y + FOrigin.Y;
    int32_t x1 = B.X + FOrigin.X, y1 = B.Y + FOrigin.Y;
    int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    TRect touched{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    while (x0 != x1 || y0 != y1) {   // the end point is left out
        // Clipping is tested per pixel rather than by shortening the line, so the visible part
        // keeps the same steps as the whole line.
        if (clip.Contains({x0, y0})) FTarget->SetPixel(x0, y0, c);
        // Both tests below need the error as it was before this step, hence the copy; when both
        // pass, the step is diagonal.
        int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    TRect changed;
    if (IntersectRect(changed, touched, clip)) Changed(changed);
}

namespace {

// Runs Draw with a painter on a view of the target's pixels. Clip and all that Draw paints are in
// target pixels, so callers add FOrigin themselves. The view is declared before the painter, so
// that the painter ends first.
void PaintWithPainter(TBitmap32* Target, const TRect& Clip, const std::function<void(QPainter&)>& Draw) {
    ReservePainterMemory();
    QImage view = ImageView(*Target);
    QPainter p(&view);
    p.setClipRect(QRect(Clip.Left, Clip.Top, Clip.Width(), Clip.Height()));
    Draw(p);
}

} // namespace

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    if (!FTarget || Points.size() < 2) return;
    TRect clip = EffectiveClip();
    if (Brush.Style != bsClear && Points.size() > 2) {
        QPolygon poly;
        for (auto& pt : Points) poly << QPoint(pt.X + FOrigin.X, pt.Y + FOrigin.Y);
        PaintWithPainter(FTarget, clip, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(ToQColor(Brush.Color));
            p.drawPolygon(poly);
        });
        // Each point counts as a 1 by 1 rectangle, since UnionRect would ignore one without area.
        TRect b{Points[0].X, Points[0].Y, Points[0].X + 1, Points[0].Y + 1};
        for (auto& pt : Points) b = UnionRect(b, Bounds(pt.X, pt.Y, 1, 1));
        OffsetRect(b, FOrigin.X, FOrigin.Y);
        TRect changed;
        if (IntersectRect(changed, b, clip)) Changed(changed);
    }
    // The fill has no pen; the outline is drawn over it by Polyline. Repeating the first point
    // closes the shape and gets every corner painted, as only the final end point is left out. The
    // pen ends at Points[0].
    std::vector<TPoint> closed = Points;
    closed.push_back(Points[0]);
    Polyline(closed);
}

void TCanvas::Ellipse(const TRect& R) {
    if (!FTarget || R.IsEmpty()) return;
    TRect clip = EffectiveClip();
    PaintWithPainter(FTarget, clip, [&](QPainter& p) {
        if (Pen.Style == psClear) p.setPen(Qt::NoPen);
        else p.setPen(ToQColor(Pen.Color));
        if (Brush.Style == bsClear) p.setBrush(Qt::NoBrush);
        else p.setBrush(ToQColor(Brush.Color));
        // A one-pixel pen makes Qt's outline reach one pixel past the given size, so 9 by 9 is
        // passed to cover a 10 by 10 rectangle.
        p.drawEllipse(QRect(R.Left + FOrigin.X, R.Top + FOrigin.Y, R.Width() - 1, R.Height() - 1));
    });
    TRect r = R, changed;
    OffsetRect(r, FOrigin.X, FOrigin.Y);
    if (IntersectRect(changed, r, clip)) Changed(changed);
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
    // An empty rectangle means no extra clipping to DrawText.
    TextRect({}, X, Y, Text);
    PenPos = {X + TextWidth(Text), Y};
}

void TCanvas::TextRect(const TRect& R, int32_t X, int32_t Y, const std::string& Text) {
    // Empty text returns before DrawText, so R is not filled with the brush either.
    if (!Text.empty()) DrawText(R, X, Y, ToQString(Text));
}

void TCanvas::FileNameOut(int32_t X, int32_t Y, const std::string& FileName) {
    if (!FileName.empty()) DrawText({}, X, Y, FileNameToQString(FileName));
    PenPos = {X + FileNameWidth(FileName), Y};
}

int32_t TCanvas::FileNameWidth(const std::string& FileName) {
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(FileNameToQString(FileName));
}

void TCanvas::TextRectUTF8(const TRect& R, int32_t X, int32_t Y, const std::string& Utf8) {
    if (!Utf8.empty()) DrawText(R, X, Y, QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
}

int32_t TCanvas::TextWidthUTF8(const std::string& Utf8) {
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())));
}

// The common end of the text calls. X and Y are the top left of the text; a non-empty R both
// limits the painting and, with a brush that is not clear, is filled whole behind the text.
void TCanvas::DrawText(const TRect& R, int32_t X, int32_t Y, const QString& Text) {
    if (!FTarget) return;
    TRect clip = EffectiveClip();
    if (!R.IsEmpty()) {
        TRect r = R;
        OffsetRect(r, FOrigin.X, FOrigin.Y);
        if (!IntersectRect(clip, clip, r)) return;
    }
    QFont font = ToQFont(Font);
    QFontMetrics fm(font);
    int32_t x = X + FOrigin.X, y = Y + FOrigin.Y;
    TRect cell = Bounds(x, y, fm.horizontalAdvance(Text), fm.height());
    if (!R.IsEmpty() && Brush.Style != bsClear) {
        TRect r = R;
        OffsetRect(r, FOrigin.X, FOrigin.Y);
        cell = UnionRect(cell, r);
    }
    PaintWithPainter(FTarget, clip, [&](QPainter& p) {
        if (Brush.Style != bsClear)
            p.fillRect(QRect(cell.Left, cell.Top, cell.Width(), cell.Height()), ToQColor(Brush.Color));
        p.setFont(font);
        p.setPen(ToQColor(Font.Color()));
        // Qt places text by its baseline, so the ascent is added to the top: with y 20 and an
        // ascent of 12 the baseline is at 32.
        p.drawText(QPoint(x, y + fm.ascent()), Text);
    });
    TRect changed;
    if (IntersectRect(changed, cell, clip)) Changed(changed);
}

int32_t TextWidthOf(const TFont& Font, const std::string& Text) {
    return QFontMetrics(ToQFont(Font)).horizontalAdvance(ToQString(Text));
}

int32_t TextHeightOf(const TFont& Font) { return QFontMetrics(ToQFont(Font)).height(); }

int32_t TCanvas::TextWidth(const std::string& Text) { return TextWidthOf(Font, Text); }

int32_t TCanvas::TextHeight(const std::string& /*Text*/) { return TextHeightOf(Font); }

// Reading ignores the clip and needs only a point inside the bitmap; elsewhere the result is
// clNone. SetPixel does obey the clip.
uint32_t TCanvas::Pixel(int32_t X, int32_t Y) const {
    if (!FTarget) return clNone;
    int32_t x = X + FOrigin.X, y = Y + FOrigin.Y;
    if (!FTarget->BoundsRect().Contains({x, y})) return clNone;
    return WinColor(FTarget->Pixel(x, y));
}

void TCanvas::SetPixel(int32_t X, int32_t Y, uint32_t Color) {
    if (!FTarget) return;
    int32_t x = X + FOrigin.X, y = Y + FOrigin.Y;
    if (!EffectiveClip().Contains({x, y})) return;
    FTarget->SetPixel(x, y, Color32(Color));
    Changed(Bounds(x, y, 1, 1));
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap32& Bitmap) { Draw(X, Y, Bitmap, Bitmap.BoundsRect()); }

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap32& Bitmap, const TRect& Source) {
    if (!FTarget || Bitmap.Empty()) return;
    TRect src;
    if (!IntersectRect(src, Source, Bitmap.BoundsRect())) return;
    // What was cut off the left or top of Source moves the destination equally: X 5 with
    // Source.Left -3 starts at 8, so the remaining pixels stay in place.
    int32_t x = X + FOrigin.X + (src.Left - Source.Left), y = Y + FOrigin.Y + (src.Top - Source.Top);
    TRect dest = Bounds(x, y, src.Width(), src.Height());
    TRect clipped;
    if (!IntersectRect(clipped, dest, EffectiveClip())) return;
    // The same cut is carried back to the source. A 10 wide image placed at -4 is clipped to start
    // at 0, so it is read from column 4 for 6 columns.
    src.Left += clipped.Left - dest.Left;
    src.Top += clipped.Top - dest.Top;
    src.Right = src.Left + clipped.Width();
    src.Bottom = src.Top + clipped.Height();
    Bitmap.DrawTo(*FTarget, clipped.Left, clipped.Top, src);
    Changed(clipped);
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap32& Bitmap) {
    if (!FTarget || Bitmap.Empty() || Dest.IsEmpty()) return;
    TRect d = Dest;
    OffsetRect(d, FOrigin.X, FOrigin.Y);
    TRect clip = EffectiveClip();
    // The clip is passed separately, because cutting the destination itself would change the
    // scale.
    Bitmap.DrawTo(*FTarget, d, Bitmap.BoundsRect(), clip);
    TRect changed;
    if (IntersectRect(changed, d, clip)) Changed(changed);
}

// Draws Width nested bevel lines and leaves R as the area inside them: 0,0,10,10 with a width of 2
// becomes 2,2,8,8. A side whose colour is clNone is not drawn but still takes its room. The canvas
// pen keeps the values set here.
void Frame3D(TCanvas& Canvas, TRect& R, uint32_t TopColor, uint32_t BottomColor, int32_t Width) {
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psSolid;
    // Lines run on the last pixel inside, so the exclusive right and bottom edges are pulled in by
    // one until the end.
    R.Bottom -= 1;
    R.Right -= 1;
    while (Width > 0) {
        --Width;
        if (TopColor != clNone) {
            Canvas.Pen.Color = TopColor;
            Canvas.Polyline({{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}});
        }
        if (BottomColor != clNone) {
            Canvas.Pen.Color = BottomColor;
            // Ending at Left - 1 gets the lower left corner painted, as the end point is left out;
            // that corner and the upper right one take BottomColor.
            Canvas.Polyline({{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left - 1, R.Bottom}});
        }
        InflateRect(R, -1, -1);
    }
    R.Bottom += 1;
    R.Right += 1;
}

} // namespace zx
