#pragma once
// Geometry shared by the rotary-style controls: the integer ellipse outline, a point on a
// quadratic Bezier curve, and the cache of rotary track arcs that map the 256 raw values of a
// control onto points of a circle arc.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/Graphics.h"

namespace zx {

// The points of the integer ellipse of radii rx, ry around (cx, cy), from the bottom point
// clockwise on the screen (y downwards) through left, top and right; 4 × (quadrant length)
// points, the quarter ends not repeated.
std::vector<TPoint> EllipseOutline(int32_t cx, int32_t cy, int32_t rx, int32_t ry);

// The point at t (0..1) of the quadratic Bezier curve through the three control points.
void QuadraticBezierPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, float t,
                          TPoint& Point);

// Radius key bit: the ring fills from the centre.
constexpr uint16_t TrackArcCentreFill = 0x8000;

struct TSmallPoint {
    int16_t X = 0;
    int16_t Y = 0;
};

// Packing of a track point: y × 65536 + x in one signed 32-bit value.
constexpr int32_t PackTrackPoint(int32_t X, int32_t Y) { return int32_t(uint32_t(Y) * 65536u + uint32_t(X)); }
constexpr int32_t TrackPointX(int32_t Packed) { return int16_t(uint16_t(uint32_t(Packed) & 0xFFFF)); }
constexpr int32_t TrackPointY(int32_t Packed) { return int32_t((int64_t(Packed) - TrackPointX(Packed)) / 65536); }
// The raw upper half (y, or y − 1 where x < 0), as a reader of the two halves sees it.
constexpr int32_t TrackPointUpperHalf(int32_t Packed) { return int16_t(uint16_t(uint32_t(Packed) >> 16)); }

struct tTrackArc32Rec {
    uint16_t RecSize = 0;
    uint16_t Radius = 0;   // radius in bits 0..14; TrackArcCentreFill in bit 15
    uint16_t Angle = 0;    // degrees
    std::array<int32_t, 256> TrackScale{};   // packed points relative to the centre
    std::vector<TSmallPoint> TrackPoints;
    std::vector<std::vector<TFloatPoint>> RingPolygons;

    uint16_t PixelRadius() const { return uint16_t(Radius & 0x7FFF); }
};

// Size of the record as the data lists count it: three words, the scale and two references.
constexpr uint16_t TrackArcRecSize = 2 + 2 + 2 + 256 * 4 + 4 + 4;

// The cache of track arcs, kept in radius order; records are never removed.
class tTrackArc32List : public tSortedList<tTrackArc32Rec, uint16_t> {
public:
    tTrackArc32List(int aCapacity, const std::string& aDescription);

    uint16_t KeyOf(const tTrackArc32Rec& anItem) const override { return anItem.Radius; }
    std::string ClassName() const override { return "tTrackArc32List"; }

    // The record at Index, or null outside the list.
    tTrackArc32Rec* TrackArc(int Index) const;
    // The cached arc of that radius key and angle, made when missing.
    tTrackArc32Rec* GetTrackArc(uint16_t aRadius, int32_t TrackLength);
    tTrackArc32Rec* AddTrackArc(uint16_t aRadius, int32_t TrackLength);
    // Spreads the scale evenly along the visible arc and fills TrackPoints.
    void BuildTrackPoints(tTrackArc32Rec& aTrackArc);
    // Fills RingPolygons of the arc (aRadius, aTrackLength): polygon i is the ring lit up to
    // point i, from the start or (centre-fill key) from the centre.
    void BuildRingPolygons(uint16_t aRadius, int32_t aTrackLength, int32_t anOffset, float Thickness);
};

// The shared cache, living for the whole run.
tTrackArc32List& TrackArcs();
void ResetTrackArcs();

// The closed outline of a polyline grown by Delta pixels on every side.
std::vector<TFloatPoint> GrowPolyline(const std::vector<TFloatPoint>& Points, float Delta);

} // namespace zx
