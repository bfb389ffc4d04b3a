/*
 * Turns seeds of breakpoints into lookup tables, finds the entry nearest a value, and hands out
 * cached tables. GetResponseLUT checksums the seed, compares it in full with blocks of equal sum,
 * and on a miss has a new block filled segment by segment. Moving the backstop rewrites that
 * seed's points in place but leaves finished tables alone, so a caller must request the table
 * again after SetFaderCurveBackstop.
 */
#include "foundation/ResponseCurves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include "platform/UnitState.h"

namespace zx {

namespace {

void Put(std::span<float> Table, int64_t j, double v) {
    Table[static_cast<size_t>(j)] = static_cast<float>(v);
}

// One segment from (P0, V0) to (P1, V1), P0 <= P1. Entries outside the table are skipped.
void CalculateSegment(tCurveType Type, int32_t P0, float V0, int32_t P1, float V1, std::span<float> Table) {
    const int64_t lastEntry = int64_t(Table.size()) - 1;
    const float dV = V1 - V0;
    const int64_t dP = int64_t(P1) - P0;
    // Only the loop bounds are clipped; dP keeps the full length. A segment 200..400 on 256
    // entries fills 200..255 with the slope of the whole segment.
    const int64_t first = std::max<int64_t>(P0, 0);
    const int64_t last = std::min<int64_t>(P1, lastEntry);

    switch (Type) {
    case cv_Lin:
    case cv_Int: {
        // A running sum in 32-bit floats, so the error accumulates step by step.
        const float step = dP == 0 ? 0.0f : static_cast<float>(double(dV) / double(dP));
        float x = V0;
        if (first > P0) x = static_cast<float>(double(V0) + double(step) * double(first - P0));
        for (int64_t j = first; j <= last; ++j) {
            Table[size_t(j)] = Type == cv_Int ? std::nearbyint(x) : x;
            x = x + step;
        }
        // A symmetric range -X..+X gets a true zero in its middle.
        if (V1 == -V0 && V1 != 0.0f) {
            for (int64_t j : {dP / 2, dP / 2 + 1})
                if (j <= lastEntry) Table[size_t(j)] = 0.0f;
        }
        break;
    }
    case cv_Log10:
    case cv_RevLog10: {
        // The + 1 makes the logarithm 0 at the start and L at the end. Over 0..255, entry 15 gives
        // ln 16 / ln 256 = 0.5, already half of dV; the reversed form reaches half 15 entries
        // before the end.
        const float L = static_cast<float>(std::log(double(dP) + 1.0));
        if (L == 0.0f) break; // zero-length segment: the formula has no value
        for (int64_t j = first; j <= last; ++j) {
            if (Type == cv_Log10)
                Put(Table, j, double(V0) + std::log(double(j - P0) + 1.0) * double(dV) / double(L));
            else
                Put(Table, j, double(V0) + (1.0 - std::log(double(P1 - j) + 1.0) / double(L)) * double(dV));
        }
        break;
    }
    case cv_Sqr:
    case cv_RevSqr: {
        if (dP == 0) break;
        const double dP2 = double(dP) * double(dP);
        for (int64_t j = first; j <= last; ++j) {
            if (Type == cv_Sqr) {
                Put(Table, j, double(V0) + double(j) * double(j) * double(dV) / dP2);
            } else {
                // Measured back from the end, so the curve flattens towards V1: halfway along, 1 -
                // 0.25 = 0.75 of dV is reached.
                const double r = double(P1 - j);
                Put(Table, j, double(V0) + (1.0 - r * r / dP2) * double(dV));
            }
        }
        break;
    }
    case cv_Log2: {
        if (V0 == 0.0f || dP == 0) break;
        const double ratio = double(V1) / double(V0);
        if (!(ratio > 0.0)) break; // no logarithm of the ratio: leave the entries alone
        // Equal steps multiply the value by equal factors. From 20 at 0 to 20000 at 255 the ratio
        // is 1000, so entry 85, a third of the way, holds 200.
        const double lnRatio = std::log(ratio);
        for (int64_t j = first; j <= last; ++j)
            Put(Table, j, double(V0) * std::exp(lnRatio * double(j - P0) / double(dP)));
        break;
    }
    case cv_Sine: {
        if (dP == 0) break;
        for (int64_t j = first; j <= last; ++j)
            Put(Table, j, double(V0) + std::sin(double(j) * std::numbers::pi / (2.0 * double(dP))) * double(dV));
        break;
    }
    case cv_Spread: {
        const float step = P1 == 0 ? 0.0f : static_cast<float>(1.0 / double(P1));
        float x = V0;
        if (first > P0) x = static_cast<float>(double(V0) + double(step) * double(first - P0));
        for (int64_t j = first; j <= last; ++j) {
            Put(Table, j, std::pow(101.0, double(x)) - 1.0);
            x = x + step;
        }
        break;
    }
    case cv_Custom:
    default:
        break;
    }
}

} // namespace

void CalculateResponseLUT(const tResponseSeed& Seed, tResponseLUT& Table) {
    CalculateResponseLUT(Seed, std::span<float>(Table));
}

void CalculateResponseLUT(const tResponseSeed& Seed, std::span<float> Table) {
    if (Table.empty()) return;
    if (Seed.nPoints < 2 || !Seed.ResponsePoints) return;
    // Neighbouring segments both write their shared breakpoint and the later one wins; for cv_Lin
    // that puts the exact value over the earlier running sum.
    for (uint32_t i = 1; i < Seed.nPoints; ++i) {
        const tResponsePoint& a = Seed.ResponsePoints[i - 1];
        const tResponsePoint& b = Seed.ResponsePoints[i];
        if (b.Posn < a.Posn) continue;
        CalculateSegment(Seed.CurveType, a.Posn, a.Value, b.Posn, b.Value, Table);
    }
}

int32_t ResponseLUTIndex(const tResponseLUT& Table, int32_t Last, float Value) {
    return ResponseLUTIndex(std::span<const float>(Table), Last, Value);
}

int32_t ResponseLUTIndex(std::span<const float> Table, int32_t Last, float Value) {
    if (Table.empty()) return 0;
    Last = std::clamp(Last, 0, int32_t(Table.size()) - 1);
    const double F = Table[0];
    const double L = Table[size_t(Last)];
    // Equal ends leave no slope to divide by, and a NaN would pass the clamps into the integer
    // cast.
    if (F == L || std::isnan(Value)) return 0;

    double v = Value;
    v = std::clamp(v, std::min(F, L), std::max(F, L));
    const double guess = std::nearbyint(double(Last) * (v - F) / (L - F));
    int32_t r = static_cast<int32_t>(std::clamp(guess, 0.0, double(Last)));

    auto at = [&](int32_t i) { return double(Table[size_t(i)]); };
    // The straight-line guess is only a start; the walk corrects it for curved tables, provided
    // the entries run in one direction. With entries 0, 10, 40, 100 and value 30 the guess is 0.9,
    // rounded to 1; the walk goes up to 2, then back to 1, the last entry not above 30.
    if (F < L) {
        while (r < Last && at(r) < v) ++r;
        while (r > 0 && at(r) > v) --r;
    } else {
        while (r < Last && at(r) > v) ++r;
        while (r > 0 && at(r) < v) --r;
    }
    // In that example 40 is nearer than 10, so 2 is returned. A tie keeps r: value 25 gives 1.
    if (r > 0 && std::fabs(at(r - 1) - v) < std::fabs(at(r) - v)) return r - 1;
    if (r < Last && std::fabs(at(r + 1) - v) < std::fabs(at(r) - v)) return r + 1;
    return r;
}

uint32_t ResponseSeedCheckSum(const tResponseSeed& Seed) {
    uint32_t sum = uint32_t(Seed.CurveType) + Seed.nPoints;
    for (uint32_t k = 0; k < Seed.nPoints && Seed.ResponsePoints; ++k) {
        const tResponsePoint& p = Seed.ResponsePoints[k];
        // The factor k + 1 makes the order of the points count. Different points can still agree,
        // since position and value bits are simply added.
        sum += (std::bit_cast<uint32_t>(p.Value) + uint32_t(p.Posn)) * (k + 1);
    }
    return sum;
}

bool tResponseLUTManager::SameCurve(const tBlock& Block, const tResponseSeed& Seed) {
    // A null pointer counts as no points, matching what CreateResponseLUT stores for it.
    const size_t n = Seed.ResponsePoints ? Seed.nPoints : 0;
    if (Block.CurveType != Seed.CurveType || Block.Points.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        const tResponsePoint& a = Block.Points[k];
        const tResponsePoint& b = Seed.ResponsePoints[k];
        // Values compare by their bits, as the checksum reads them.
        if (a.Posn != b.Posn || std::bit_cast<uint32_t>(a.Value) != std::bit_cast<uint32_t>(b.Value))
            return false;
    }
    return true;
}

pResponseLUT tResponseLUTManager::GetResponseLUT(const tResponseSeed& Seed) {
    const uint32_t sum = ResponseSeedCheckSum(Seed);
    for (const auto& block : FBlocks)
        if (block->SeedCheckSum == sum && SameCurve(*block, Seed)) return &block->Table;
    return CreateResponseLUT(Seed, sum);
}

// Does not look for an existing block. The points are copied because the backstop seed's can
// change later, and the block must still tell which curve its table holds.
pResponseLUT tResponseLUTManager::CreateResponseLUT(const tResponseSeed& Seed, uint32_t SeedCheckSum) {
    auto block = std::make_unique<tBlock>();
    block->SeedCheckSum = SeedCheckSum;
    block->CurveType = Seed.CurveType;
    if (Seed.ResponsePoints)
        block->Points.assign(Seed.ResponsePoints, Seed.ResponsePoints + Seed.nPoints);
    CalculateResponseLUT(Seed, block->Table);
    // Growing the vector moves only the unique_ptrs, so tables already handed out keep their
    // address.
    FBlocks.push_back(std::move(block));
    return &FBlocks.back()->Table;
}

void tResponseLUTManager::Clear() {
    FBlocks.clear();
}

tResponseLUTManager& ResponseLUTManager() {
    static tResponseLUTManager manager;
    return manager;
}

void ResetResponseLUTManager() {
    ResponseLUTManager().Clear();
    SetFaderCurveBackstop(0);
}

[[maybe_unused]] const bool ResponseCurvesResetRegistered = RegisterUnitReset("ResponseCurves", &ResetResponseLUTManager);

namespace {

// The breakpoints that move with the backstop, and the one the last of them never goes below.
constexpr size_t FirstBackstopPoint = 1, BackstopPoints = 3;
constexpr int32_t FaderCurveFloorPosn = FaderCurvePoints[FirstBackstopPoint + BackstopPoints - 1].Posn;

struct tBackstopCurve {
    std::array<tResponsePoint, FaderCurvePoints.size()> Points = FaderCurvePoints;
    tResponseSeed Seed;
    int32_t Position = 0;
    tBackstopCurve() {
        Seed.CurveType = cv_Lin;
        Seed.UnitDesc = "dB";
        Seed.nPoints = static_cast<uint16_t>(Points.size());
        // Points into this same object, so a copy would still read the original's array; use the
        // one static instance by reference.
        Seed.ResponsePoints = Points.data();
    }
};
tBackstopCurve& BackstopCurve() {
    static tBackstopCurve c;
    return c;
}

} // namespace

const tResponseSeed& BackstopFaderSeed() { return BackstopCurve().Seed; }

// Moves positions only; the values -150, -90 and -60 stay. Position 0 or below gives 1, 2, 7, the
// plain fader curve; 4 gives 5, 6, 7; 10 gives 11, 12, 13, so entries 0 to 11 then hold -150.
void SetFaderCurveBackstop(int32_t Position) {
    tBackstopCurve& c = BackstopCurve();
    c.Position = std::max(Position, 0);
    c.Points[FirstBackstopPoint].Posn = c.Position + 1;
    c.Points[FirstBackstopPoint + 1].Posn = c.Position + 2;
    c.Points[FirstBackstopPoint + 2].Posn = std::max(c.Position + 3, FaderCurveFloorPosn);
}

int32_t FaderCurveBackstop() { return BackstopCurve().Position; }

} // namespace zx
