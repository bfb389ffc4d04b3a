/*
 * Keeps a compile-time table of response curves, each a list of points from controller position
 * 0..255 to a value, and serves them as seeds or as calculated lookup tables. The rows are turned
 * into a vector of seeds on first use, and the lookup tables are calculated from those seeds on
 * the first request for one. Static assertions tie the row order to the reference enumeration, so
 * a lookup is just an index of reference minus one. Neither vector changes after it is built,
 * which keeps the pointers handed out valid for the rest of the run.
 */
#include "modules/ResponseSeeds.h"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace zx {

namespace {

// Holds the points inside the row itself, so the whole table can be constexpr and a seed can point
// straight at them. Count tells the used entries from the zeroed remainder; the longest row,
// rsFader, uses 14 of the 16 places.
struct tPointList {
    std::array<tResponsePoint, 16> Items{};
    uint16_t Count = 0;
    constexpr tPointList(std::initializer_list<tResponsePoint> List) {
        for (const tResponsePoint& p : List) {
            // The rows are constant expressions, where reaching a throw is an error, so a row with
            // 17 points stops the build instead of failing at run time.
            if (Count >= Items.size()) throw "too many points";
            Items[Count++] = p;
        }
    }
};

// Ref serves only the order check below and is not copied into the seed; the other fields become
// the seed's contents.
struct tSeedRow {
    tSeedRef Ref;
    tCurveType Curve;
    std::string_view Units;
    tPointList Points;
};

// Curve, unit text and points (position, value) of every seed.
constexpr tSeedRow kSeedRows[] = {
    {rsTrim, cv_Lin, "dB", {{0, -40}, {63, 0}, {64, 0}, {65, 0}, {255, 60}}},
    {rsPan, cv_Lin, "%", {{0, -1}, {1, -0.999f}, {127, 0}, {128, 0.001f}, {254, 0.999f}, {255, 1}}},
    {rsAnalogGain, cv_Lin, "dB", {{0, -20}, {63, 0}, {64, 0}, {255, 60}}},
    {rsTubeDrive, cv_RevLog10, "", {{0, 0.01f}, {255, 50}}},
    {rsInt6, cv_Int, "", {{0, 0}, {255, 6}}},
    {rsFader, cv_Lin, "dB", {{0, -150}, {1, -150}, {2, -90}, {7, -60}, {19, -50}, {37, -40}, {69, -30}, {98, -20}, {128, -10}, {158, -5}, {194, 0}, {195, 0.005f}, {224, 5}, {255, 10}}},
    {rsAngle180, cv_Lin, "?", {{0, -180}, {127, 0}, {128, 0}, {255, 180}}},
    {rsAngle90, cv_Lin, "?", {{0, -90}, {127, 0}, {128, 0}, {255, 90}}},
    {rsFrequency, cv_Log2, kFrequencyUnits, {{0, 20}, {255, 20000}}},
    {rsEQQ, cv_RevLog10, "", {{0, 0.1f}, {255, 20}}},
    {rsGain18, cv_Lin, "dB", {{0, -18}, {127, 0}, {128, 0}, {255, 18}}},
    {rsThreshold, cv_Lin, "dB", {{0, -60}, {255, 0}}},
    {rsAttack, cv_RevLog10, kTimeUnits, {{0, 0.0005f}, {255, 0.1f}}},
    {rsRelease, cv_RevLog10, kTimeUnits, {{0, 0.01f}, {255, 10}}},
    {rsRatio10, cv_Log2, ": 1", {{0, 1}, {255, 10}}},
    {rsMakeUpGain, cv_Lin, "dB", {{0, 0}, {255, 40}}},
    {rsRatio50, cv_Log2, ": 1", {{0, 1}, {255, 50}}},
    {rsInt255, cv_Int, "", {{0, 0}, {255, 255}}},
    {rsGateAttack, cv_RevLog10, kTimeUnits, {{0, 0}, {255, 0.1f}}},
    {rsGateRelease, cv_RevLog10, kTimeUnits, {{0, 0.005f}, {255, 5}}},
    {rsGateHold, cv_RevLog10, kTimeUnits, {{0, 0.002f}, {255, 2}}},
    {rsGateRange, cv_Lin, "dB", {{0, 0}, {255, 90}}},
    {rsMatrixSend, cv_Lin, "dB", {{0, -150}, {1, -150}, {2, -90}, {7, -60}, {19, -50}, {37, -40}, {69, -30}, {98, -20}, {128, -10}, {158, -5}, {194, 0}, {224, 5}, {255, 10}}},
    {rsDelay, cv_Sqr, kTimeUnits, {{0, 0}, {255, 1.3f}}},
    {rsHiFilter, cv_Log2, kFrequencyUnits, {{0, 25}, {255, 25000}}},
    {rsLoFilter, cv_Log2, kFrequencyUnits, {{0, 16}, {255, 16000}}},
    {rsReturnGain, cv_Lin, "dB", {{0, -20}, {63, 0}, {64, 0}, {65, 0}, {255, 60}}},
    {rsFineDelay, cv_Int, "samples", {{0, -127}, {127, 0}, {128, 0}, {255, 127}}},
    {rsDim, cv_Lin, "dB", {{0, -20}, {255, 0}}},
    {rsFrontBack, cv_Lin, "%", {{0, 0}, {255, 1}}},
    {rsLCRBlend, cv_Lin, "%", {{0, 0}, {1, 0}, {127, 0.5f}, {128, 0.5f}, {254, 1}, {255, 1}}},
    {rsGraphicGain, cv_Lin, "dB", {{0, -12}, {127, 0}, {128, 0.1f}, {255, 12}}},
    {rsAMMWeight, cv_Lin, "dB", {{0, -100}, {212, 0}, {213, 0.001f}, {255, 20}}},
    {rsAMMFloor, cv_Lin, "dB", {{0, -130}, {255, -30}}},
    {rsRotary, cv_Lin, "%", {{0, 0}, {127, 0.5f}, {128, 0.5f}, {255, 1}}},
    {rsSoloDelay, cv_Sqr, kTimeUnits, {{0, 0}, {255, 2.7f}}},
    {rsMonitorLevel, cv_Log10, "", {{0, -150}, {255, 0}}},
    {rsUnit, cv_Lin, "", {{0, 0}, {255, 1}}},
    {rsModelDrive, cv_Lin, "dB", {{0, -9}, {127, 0}, {128, 0}, {255, 9}}},
    {rsInt22, cv_Int, "", {{0, 0}, {255, 22}}},
    {rsHiBoost, cv_Lin, "dB", {{0, 0}, {255, 6}}},
    {rsPreampOutput, cv_Lin, "dB", {{0, -24}, {109, -6}, {145, 0}, {146, 0}, {255, 18}}},
    {rsGain0to18, cv_Lin, "dB", {{0, 0}, {255, 18}}},
    {rsGain24to18, cv_Lin, "dB", {{0, -24}, {145, 0}, {146, 0}, {255, 18}}},
    {rsInt100, cv_Int, "", {{0, 0}, {255, 100}}},
    {rsInt31, cv_Int, "", {{0, 0}, {255, 31}}},
    {rsCargoThreshold, cv_Lin, "dB", {{0, -80}, {191, -20}, {255, 0}}},
    {rsCargoAttack, cv_Custom, kTimeUnits, {{0, 0.0005f}, {255, 0.5f}}},
    {rsCargoRelease, cv_Custom, kTimeUnits, {{0, 0.005f}, {255, 5}}},
    {rsCargoQ, cv_RevLog10, "", {{0, 0.35f}, {255, 60}}},
    {rsLowCrossover, cv_Log2, kFrequencyUnits, {{0, 40}, {255, 250}}},
    {rsMidCrossover, cv_Log2, kFrequencyUnits, {{0, 100}, {255, 6000}}},
    {rsHighCrossover, cv_Log2, kFrequencyUnits, {{0, 1000}, {255, 15000}}},
    {rsPreampOutputKnob, cv_Lin, "dB", {{0, -24}, {109, -6}, {145, 0}, {146, 0.0000001f}, {255, 18}}},
};

// rsNone takes value 0 and has no row, hence the minus one. A new reference without a row, or a
// row without a reference, fails here.
static_assert(std::size(kSeedRows) == rsCount - 1, "one row per seed reference");

// Row 0 must be rsTrim, which is 1, row 1 rsPan, which is 2, and so on. The count check alone
// would let two swapped rows through, and each would then return the other's curve.
constexpr bool RowsInReferenceOrder() {
    for (size_t i = 0; i < std::size(kSeedRows); ++i)
        if (kSeedRows[i].Ref != tSeedRef(i + 1)) return false;
    return true;
}
static_assert(RowsInReferenceOrder(), "seed rows follow the reference order");

// Building inside a function-local static means the list exists whenever it is first asked for,
// even from another file's static initialiser.
const std::vector<tResponseSeed>& Seeds() {
    static const std::vector<tResponseSeed> seeds = [] {
        std::vector<tResponseSeed> list;
        list.reserve(std::size(kSeedRows));
        // The row must be taken by reference: ResponsePoints keeps the address of its points, and
        // a copy would be gone after each pass.
        for (const tSeedRow& row : kSeedRows) {
            tResponseSeed seed;
            seed.CurveType = row.Curve;
            seed.UnitDesc = row.Units;
            seed.nPoints = row.Points.Count;
            seed.ResponsePoints = row.Points.Items.data();
            list.push_back(seed);
        }
        return list;
    }();
    return seeds;
}

} // namespace

// A reference has a byte behind it and can hold values past the last row, so those throw rather
// than index beyond the list.
pResponseSeed ResponseSeedOf(tSeedRef Ref) {
    if (Ref == rsNone) return nullptr;
    if (Ref >= rsCount) throw std::out_of_range("unknown response seed");
    return &Seeds()[size_t(Ref) - 1];
}

std::span<const tResponseSeed> AllResponseSeeds() { return Seeds(); }

// The first call with a real reference calculates the tables of all seeds at once; later calls
// only index.
pResponseLUT ResponseLUTOf(tSeedRef Ref) {
    if (Ref == rsNone) return nullptr;
    if (Ref >= rsCount) throw std::out_of_range("unknown response seed");
    static std::vector<tResponseLUT> tables = [] {
        // The list gets its full size before any table is filled, so no table moves afterwards and
        // its address can be held.
        std::vector<tResponseLUT> list(Seeds().size(), tResponseLUT{});
        for (size_t i = 0; i < list.size(); ++i) CalculateResponseLUT(Seeds()[i], list[i]);
        return list;
    }();
    return &tables[size_t(Ref) - 1];
}

} // namespace zx
