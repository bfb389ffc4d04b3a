#pragma once
// Response curves: the 256-entry tables that map a control position 0..255 to its value,
// computed from a small seed, shared through one cache, and searched back from a value.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ShortString.h"

namespace zx {

// Curve shape of every segment of a seed.
enum tCurveType : uint8_t {
    cv_Int = 0,
    cv_Lin = 1,
    cv_Log10 = 2,
    cv_RevLog10 = 3,
    cv_Sqr = 4,
    cv_RevSqr = 5,
    cv_Log2 = 6,
    cv_Custom = 7,
    cv_Sine = 8,
    cv_Spread = 9,
};

struct tResponsePoint {
    int32_t Posn = 0;   // table position 0..255
    float Value = 0.0f; // value at that position
};
static_assert(sizeof(tResponsePoint) == 8, "a response point is 8 bytes");

using pResponsePoints = const tResponsePoint*;

// Static data of the controller definitions; lives for the whole run.
struct tResponseSeed {
    tCurveType CurveType = cv_Int;
    tShortString<30> UnitDesc; // unit text shown with the value
    uint16_t nPoints = 0;
    pResponsePoints ResponsePoints = nullptr; // nPoints points
};
using pResponseSeed = const tResponseSeed*;

using tResponseLUT = std::array<float, 256>;
using pResponseLUT = tResponseLUT*;

// Fills the entries that the seed's segments cover; the others keep their values.
void CalculateResponseLUT(const tResponseSeed& Seed, tResponseLUT& Table);
// The same over a table of any length (the graphs' frequency tables); positions beyond its
// end are left out.
void CalculateResponseLUT(const tResponseSeed& Seed, std::span<float> Table);

// Index 0..Last of the entry of Table[0..Last] nearest to Value.
int32_t ResponseLUTIndex(const tResponseLUT& Table, int32_t Last, float Value);
int32_t ResponseLUTIndex(std::span<const float> Table, int32_t Last, float Value);

// The 32-bit checksum of a seed: a quick first test of the cache, never its key.
uint32_t ResponseSeedCheckSum(const tResponseSeed& Seed);

// The shared cache of computed tables. Tables stay at their address until Clear, so
// callers keep the pointers they get for the whole run.
class tResponseLUTManager {
public:
    // The table of the seed, computed on the first request. Seeds that describe the same
    // curve (type and every point) share one table; any other seed gets its own, even
    // when the checksums agree.
    pResponseLUT GetResponseLUT(const tResponseSeed& Seed);
    // Appends a new zero-filled table computed from the seed.
    pResponseLUT CreateResponseLUT(const tResponseSeed& Seed, uint32_t SeedCheckSum);
    // Frees every table.
    void Clear();
    size_t Count() const { return FBlocks.size(); }

private:
    struct tBlock {
        uint32_t SeedCheckSum = 0;
        tResponseLUT Table{};
        // The curve the table was made from: the cache key.
        tCurveType CurveType = cv_Int;
        std::vector<tResponsePoint> Points;
    };
    static bool SameCurve(const tBlock& Block, const tResponseSeed& Seed);

    std::vector<std::unique_ptr<tBlock>> FBlocks;
};

// The fader curve: raw fader position to dB.
inline constexpr std::array<tResponsePoint, 14> FaderCurvePoints{{{0, -150},
                                                                 {1, -150},
                                                                 {2, -90},
                                                                 {7, -60},
                                                                 {19, -50},
                                                                 {37, -40},
                                                                 {69, -30},
                                                                 {98, -20},
                                                                 {128, -10},
                                                                 {158, -5},
                                                                 {194, 0},
                                                                 {195, 0.005f},
                                                                 {224, 5},
                                                                 {255, 10}}};
// The fader curve of strips while a backstop is in force: the fader curve whose first three
// breakpoints after the bottom follow the backstop position.
const tResponseSeed& BackstopFaderSeed();
// The backstop position p in force (0 none): the breakpoints become p + 1, p + 2 and the larger
// of p + 3 and the fader curve's own -60 dB breakpoint.
void SetFaderCurveBackstop(int32_t Position);
int32_t FaderCurveBackstop();

// The program's one cache, made on first use.
tResponseLUTManager& ResponseLUTManager();
// Empties the cache (used by tests; tables handed out before are freed) and puts the backstop
// curve back to no backstop.
void ResetResponseLUTManager();

} // namespace zx
