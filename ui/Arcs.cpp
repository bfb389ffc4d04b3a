/*
 * Computes the geometry of ring-shaped tracks and keeps it in a shared list. EllipseOutline gives
 * the pixels of a circle, AddTrackArc spreads the wanted part of them over 256 scale entries, and
 * GetTrackArc finds or creates such a record by radius and angle. BuildTrackPoints then trims that
 * scale in place, and BuildRingPolygons turns it into one thick polygon per position through
 * GrowPolyline. Since both use the same scale, polygons built after trimming follow the trimmed
 * arc.
 */
#include "ui/Arcs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include "platform/UnitState.h"

namespace zx {

namespace {

// Under the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundHalfEven(double x) { return int32_t(std::nearbyint(x)); }

} // namespace

// ==== Ellipse and Bezier ====

std::vector<TPoint> EllipseOutline(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    // Using r(r + 1) in place of r squared puts the limit about half a pixel outside the radius.
    // For radius 10 it is 110, so (3, 10) with 109 is kept, while (4, 10) with 116 steps in to (4,
    // 9).
    const double A = double(rx) * (rx + 1);
    const double B = double(ry) * (ry + 1);
    const int32_t h0 = RoundHalfEven(std::sqrt((A + B) / 2) * std::numbers::pi / 2);
    // An estimate of the points in a quarter, plus a margin. It also bounds both loops, so they
    // end whatever the radii.
    const size_t room = size_t(std::max(h0, 0)) + 5;

    // First run: from the bottom (0, ry) while the outline is flatter than 45 degrees.
    std::vector<TPoint> run1;
    run1.reserve(room);
    double x = 0, y = ry;
    while (A * y > B * x && run1.size() < room) {
        run1.push_back({int32_t(x), int32_t(y)});
        x += 1;
        if (A * B < B * x * x + A * y * y) y -= 1;
    }
    const double meetX = x, meetY = y;
    // Second run: from (rx, 0) while steeper than 45 degrees; gathered backwards.
    std::vector<TPoint> run2;
    run2.reserve(room);
    x = rx;
    y = 0;
    while (B * x > A * y && run1.size() + run2.size() < room) {
        run2.push_back({int32_t(x), int32_t(y)});
        y += 1;
        if (A * B < A * y * y + B * x * x) x -= 1;
    }
    // Exactly on the diagonal neither run takes the meeting point.
    if (A * meetY == B * meetX && run1.size() + run2.size() < room) run1.push_back({int32_t(meetX), int32_t(meetY)});

    std::vector<TPoint> quadrant = std::move(run1);
    quadrant.insert(quadrant.end(), run2.rbegin(), run2.rend());
    // A zero radius yields at most one point, and the caller gets an empty outline.
    if (quadrant.size() < 2) return {};
    const int32_t h = int32_t(quadrant.size()) - 1;

    // Mirrors the quarter four times, from the bottom through left, top and right, with y pointing
    // down. Each quarter leaves its last point to the next, so none is doubled: 15 points give h =
    // 14 and 56 in all.
    std::vector<TPoint> out(size_t(4 * h));
    for (int32_t k = 0; k < h; ++k) {
        const TPoint& a = quadrant[size_t(k)];
        const TPoint& b = quadrant[size_t(h - k)];
        out[size_t(k)] = {cx - a.X, cy + a.Y};
        out[size_t(h + k)] = {cx - b.X, cy - b.Y};
        out[size_t(2 * h + k)] = {cx + a.X, cy - a.Y};
        out[size_t(3 * h + k)] = {cx + b.X, cy + b.Y};
    }
    return out;
}

// t = 0 gives the first point and t = 1 the last; the middle one only pulls the curve. Values 0,
// 5, 0 at t = 0.5 give 2.5, which rounds to 2.
void QuadraticBezierPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float t,
                          TPoint& Point) {
    const float u = 1 - t;
    Point.X = RoundHalfEven(double(u * u * float(x0) + 2 * u * t * float(x1) + t * t * float(x2)));
    Point.Y = RoundHalfEven(double(u * u * float(y0) + 2 * u * t * float(y1) + t * t * float(y2)));
}

// ==== Growing a polyline into a polygon ====

std::vector<TFloatPoint> GrowPolyline(const std::vector<TFloatPoint>& Points, float Delta) {
    // Consecutive repeats carry no direction.
    std::vector<TFloatPoint> p;
    for (const TFloatPoint& q : Points)
        if (p.empty() || p.back().X != q.X || p.back().Y != q.Y) p.push_back(q);
    std::vector<TFloatPoint> out;
    if (p.empty()) return out;
    auto arc = [&](TFloatPoint c, float from, float to) {
        // Round caps and joins, in steps of at most 45 degrees.
        int32_t steps = std::max(1, int32_t(std::ceil(std::fabs(to - from) / (std::numbers::pi_v<float> / 4))));
        for (int32_t i = 0; i <= steps; ++i) {
            float a = from + (to - from) * float(i) / float(steps);
            out.push_back({c.X + Delta * std::cos(a), c.Y + Delta * std::sin(a)});
        }
    };
    // A lone point becomes a circle of 8 points; the ninth repeats the first and is dropped.
    if (p.size() == 1) {
        arc(p[0], 0, 2 * std::numbers::pi_v<float>);
        out.pop_back();
        return out;
    }
    // Down one side and back along the other, with round ends and joins.
    const size_t n = p.size();
    std::vector<float> dir(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) dir[i] = std::atan2(p[i + 1].Y - p[i].Y, p[i + 1].X - p[i].X);
    const float half = std::numbers::pi_v<float> / 2;
    // Shifts the target angle by full turns so that the sweep runs one way. From 170 to -170
    // degrees clockwise, the difference -340 becomes 20 and the result is 190; without this the
    // arc would run back through 340 degrees.
    auto turn = [](float from, float to, bool clockwise) {
        const float full = 2 * std::numbers::pi_v<float>;
        float d = to - from;
        if (clockwise) { while (d < 0) d += full; while (d >= full) d -= full; }
        else { while (d > 0) d -= full; while (d <= -full) d += full; }
        return from + d;
    };
    // Left side (normal = direction − 90°), forward.
    for (size_t i = 0; i + 1 < n; ++i) {
        float a = dir[i] - half;
        if (i > 0) arc(p[i], dir[i - 1] - half, turn(dir[i - 1] - half, a, true));
        else out.push_back({p[i].X + Delta * std::cos(a), p[i].Y + Delta * std::sin(a)});
        out.push_back({p[i + 1].X + Delta * std::cos(a), p[i + 1].Y + Delta * std::sin(a)});
    }
    // End cap, then the right side backwards, then the start cap.
    arc(p[n - 1], dir[n - 2] - half, dir[n - 2] + half);
    // The test comes before the decrement, so the unsigned index runs from n - 2 to 0 without
    // wrapping. The end cap has already placed the first point of this side.
    for (size_t i = n - 1; i-- > 0;) {
        float a = dir[i] + half;
        if (i + 1 < n - 1) arc(p[i + 1], dir[i + 1] + half, turn(dir[i + 1] + half, a, true));
        out.push_back({p[i].X + Delta * std::cos(a), p[i].Y + Delta * std::sin(a)});
    }
    arc(p[0], dir[0] + half, dir[0] + 3 * half);
    return out;
}

// ==== Track arcs ====

tTrackArc32List::tTrackArc32List(int aCapacity, const std::string& aDescription)
    : tSortedList<tTrackArc32Rec, uint16_t>(aCapacity, aDescription, CompareWordKeys) {}

tTrackArc32Rec* tTrackArc32List::TrackArc(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return Items(Index);
}

// The key is the whole 16-bit radius, flag bit included, so filled-from-centre and plain rings
// have separate records. The scan only moves forward and thus relies on Search giving the first
// entry of that radius.
tTrackArc32Rec* tTrackArc32List::GetTrackArc(uint16_t aRadius, int32_t TrackLength) {
    int index;
    if (Search(aRadius, index))
        for (int i = index; i < Count() && Items(i)->Radius == aRadius; ++i)
            if (Items(i)->Angle == uint16_t(TrackLength)) return Items(i);
    return AddTrackArc(aRadius, TrackLength);
}

tTrackArc32Rec* tTrackArc32List::AddTrackArc(uint16_t aRadius, int32_t TrackLength) {
    auto rec = std::make_unique<tTrackArc32Rec>();
    rec->RecSize = TrackArcRecSize;
    rec->Radius = aRadius;
    rec->Angle = uint16_t(TrackLength);
    const int32_t R = aRadius & 0x7FFF;
    const std::vector<TPoint> circle = EllipseOutline(0, 0, R, R);
    const int32_t N = int32_t(circle.size());
    if (N > 0) {
        // The circle without a gap of 360° − Angle centred on the bottom.
        const int32_t a = std::max(0, (N - N * TrackLength / 360) / 2);
        // The extra 1 keeps both ends level. With N = 56 and 270 degrees, a = 7 and kept = 43, so
        // the indices run from 7 to 49, evenly about the top at 28. A full ring takes all N points
        // once round.
        const int32_t kept = a == 0 ? N : N + 1 - 2 * a;
        for (int32_t i = 0; i < 256; ++i) {
            const TPoint& q = circle[size_t((a + ((i * kept) >> 8)) % N)];
            rec->TrackScale[size_t(i)] = PackTrackPoint(q.X, q.Y);
        }
    }
    // Taken before the move, which empties rec. The list owns the record; callers only borrow it.
    tTrackArc32Rec* raw = rec.get();
    Add(std::move(rec));
    return raw;
}

// Rewrites the scale in place, so a second call would start from the already trimmed scale.
void tTrackArc32List::BuildTrackPoints(tTrackArc32Rec& aTrackArc) {
    auto& scale = aTrackArc.TrackScale;
    const bool small = aTrackArc.PixelRadius() < 7;
    // Start: the first point of the third run of equal entries (the second for small rings).
    const int32_t wantedRun = small ? 2 : 3;
    // With 43 points over 256 entries, the third run starts at index 12. If there are fewer runs,
    // s stays at the start of the last one.
    int32_t s = 0, run = 1;
    for (int32_t i = 1; i <= 255 && run < wantedRun; ++i) {
        if (scale[size_t(i)] != scale[size_t(i - 1)]) {
            ++run;
            s = i;
        }
    }
    // End: where the arc meets the lower right diagonal.
    const int32_t diagonal = small ? 2 : 1;
    int32_t e = 249;
    for (int32_t i = 249; i >= 0; --i) {
        if (TrackPointUpperHalf(scale[size_t(i)]) - TrackPointX(scale[size_t(i)]) == diagonal) {
            e = i;
            break;
        }
    }
    // The copy is needed because later entries still read positions that the loop has overwritten.
    // Entry 1 maps to s and entry 255 to e; with s = 12 and e = 240, entry 128 reads 126. Entry 0
    // keeps its old value.
    const auto old = scale;
    for (int32_t k = 1; k <= 255; ++k) {
        int32_t from = s + RoundHalfEven(double(k - 1) * double(e - s) / 254.0);
        scale[size_t(k)] = old[size_t(std::clamp(from, 0, 255))];
    }
    aTrackArc.TrackPoints.clear();
    for (int32_t k = 0; k <= 255; ++k) {
        if (k > 0 && scale[size_t(k)] == scale[size_t(k - 1)]) continue;
        aTrackArc.TrackPoints.push_back(
            {int16_t(TrackPointX(scale[size_t(k)])), int16_t(TrackPointY(scale[size_t(k)]))});
    }
}

// Offset and thickness are not part of the record's key, so a later call for the same radius and
// angle replaces the polygons of the earlier one.
void tTrackArc32List::BuildRingPolygons(uint16_t aRadius, int32_t aTrackLength, int32_t anOffset, float Thickness) {
    tTrackArc32Rec* arc = GetTrackArc(aRadius, aTrackLength);
    const int32_t R = aRadius & 0x7FFF;
    const float shift = float(R + anOffset + 1);
    std::vector<TFloatPoint> p;
    // Starts at 1 and takes an entry only where the value changes, so the point held by entry 0 is
    // left out.
    for (size_t i = 1; i <= 255; ++i) {
        if (arc->TrackScale[i] == arc->TrackScale[i - 1]) continue;
        p.push_back({float(TrackPointX(arc->TrackScale[i])) + shift, float(TrackPointY(arc->TrackScale[i])) + shift});
    }
    arc->RingPolygons.clear();
    const int32_t n = int32_t(p.size());
    if (n < 2) return;
    // The grow distance travels in 16.16 fixed point.
    const float delta = float(RoundHalfEven(double(Thickness) * 65536.0)) / 65536.0f;
    arc->RingPolygons.resize(size_t(n - 1));
    auto span = [&](int32_t from, int32_t to) {
        return std::vector<TFloatPoint>(p.begin() + from, p.begin() + to + 1);
    };
    if ((aRadius & TrackArcCentreFill) == 0) {
        // Polygon i covers points 0 to i: the first is a dot and each next one is a point longer.
        for (int32_t i = 0; i <= n - 2; ++i) arc->RingPolygons[size_t(i)] = GrowPolyline(span(0, i), delta);
        return;
    }
    // The fill grows both ways from the middle. For n = 42, m = 20: polygon 20 is a dot, polygon 0
    // covers points 0 to 20 and polygon 40 covers 20 to 40.
    const int32_t m = n / 2 - 1;
    for (int32_t i = m; i >= 0; --i) arc->RingPolygons[size_t(i)] = GrowPolyline(span(i, m), delta);
    for (int32_t i = m + 1; i <= n - 2; ++i) arc->RingPolygons[size_t(i)] = GrowPolyline(span(m, i), delta);
}

// Creates the list on first use, so it is ready even if called while other static objects are
// being initialised.
tTrackArc32List& TrackArcs() {
    static std::unique_ptr<tTrackArc32List> list;
    if (!list) list = std::make_unique<tTrackArc32List>(32, "TrackArc32List");
    return *list;
}

void ResetTrackArcs() { TrackArcs().Clear(); }

// The variable exists so that its initialiser registers the reset at program start; its value is
// not read here.
[[maybe_unused]] const bool ArcsResetRegistered = RegisterUnitReset("Arcs", &ResetTrackArcs);

} // namespace zx
