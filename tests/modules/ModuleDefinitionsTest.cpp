/*
 * Checks the static module definition tables and the response seeds they point to against values
 * typed in by hand. A lookup by module type and variant yields a record whose controller list is
 * indexed by position. The expected rows name such a position, the fields found there and the seed
 * behind its curve. Block tests cover headings, missing pairs, numbered runs and variants. The
 * seed tests then compute the 256-step tables and compare them with the seed points and with the
 * shared tables of the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "foundation/Controller.h"
#include "modules/CargoRackModule.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ResponseSeeds.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleDefinitionsTest {

namespace {

using namespace zx;

// Builds the string from a pair of iterators, so zero bytes in the middle survive. Both unit texts
// below begin with a zero byte, and a conversion from a C string would stop there and give an
// empty string.
std::string Bytes(const std::string& hex) {
    const std::vector<uint8_t> b = Hex(hex);
    return std::string(b.begin(), b.end());
}

// Packed scaled units, written out byte by byte.
const std::string kHzUnits = Bytes("00 00000000 6b487a00 487a0000 00000000 00000000");
// Like the text above it, this is one byte followed by five groups of four, 21 bytes in all. Both
// strings must stay above the seeds that copy them, because objects in one source file are
// initialised from top to bottom.
const std::string kSecUnits = Bytes("00 00000000 00000000 53000000 6d530000 75530000");

// The expected content of one response seed. Units is compared with the seed's own UnitDesc, not
// with the Units of the controller row, and the two may differ: the frequency rows say "Hz" while
// their seed carries the packed text.
struct tSeedExpect {
    tCurveType Curve;
    // Held as std::string rather than const char*, so that the packed unit texts keep their zero
    // bytes and their full length.
    std::string Units;
    // Pairs of table position, 0 to 255, and the value there, in rising order of position. The
    // number of pairs is itself checked against nPoints.
    std::vector<tResponsePoint> Points;
};

// Two points at -150 keep positions 0 and 1 at the bottom value. The point at 195 holds the first
// step above 0 dB down to 0.005; a straight line from 0 at 194 to 5 at 224 would already give
// about 0.17 there.
const tSeedExpect kFaderLaw{cv_Lin, "dB", {{0, -150}, {1, -150}, {2, -90}, {7, -60}, {19, -50}, {37, -40}, {69, -30},
                                           {98, -20}, {128, -10}, {158, -5}, {194, 0}, {195, 0.005f}, {224, 5}, {255, 10}}};
// The same points as kFaderLaw except for the one at 195, so the two laws differ just above 0 dB.
// Keep them apart: merging them would change the expected point count from 14 to 13 or back.
const tSeedExpect kMatrixLaw{cv_Lin, "dB", {{0, -150}, {1, -150}, {2, -90}, {7, -60}, {19, -50}, {37, -40}, {69, -30},
                                            {98, -20}, {128, -10}, {158, -5}, {194, 0}, {224, 5}, {255, 10}}};
// Three neighbouring positions, 63 to 65, hold 0, so a small movement around that spot leaves the
// trim at exactly 0 dB.
const tSeedExpect kTrim{cv_Lin, "dB", {{0, -40}, {63, 0}, {64, 0}, {65, 0}, {255, 60}}};
// The 256 positions have no single middle one, so 127 and 128 both hold 0. Several seeds below use
// the same pair to keep their two halves symmetrical.
const tSeedExpect kAzimuth{cv_Lin, "?", {{0, -180}, {127, 0}, {128, 0}, {255, 180}}};
const tSeedExpect kFreq{cv_Log2, kHzUnits, {{0, 20}, {255, 20000}}};
const tSeedExpect kEqAttack{cv_RevLog10, kSecUnits, {{0, 0.0005f}, {255, 0.1f}}};
const tSeedExpect kEqRelease{cv_RevLog10, kSecUnits, {{0, 0.01f}, {255, 10}}};
const tSeedExpect kRatio50{cv_Log2, ": 1", {{0, 1}, {255, 50}}};
const tSeedExpect kGateAttack{cv_RevLog10, kSecUnits, {{0, 0}, {255, 0.1f}}};
// Each half spans 127 positions and 127 samples, so one position is one sample: position 0 gives
// -127, 126 gives -1, and 127 and 128 both give 0.
const tSeedExpect kFineDelay{cv_Int, "samples", {{0, -127}, {127, 0}, {128, 0}, {255, 127}}};
const tSeedExpect kThreshold{cv_Lin, "dB", {{0, -60}, {255, 0}}};
const tSeedExpect kGain18{cv_Lin, "dB", {{0, -18}, {127, 0}, {128, 0}, {255, 18}}};
// Unlike kGain18, position 128 is not a second zero but already 0.1 dB, so 0 dB sits at 127 alone.
const tSeedExpect kGeqGain{cv_Lin, "dB", {{0, -12}, {127, 0}, {128, 0.1f}, {255, 12}}};
const tSeedExpect kAmmWeight{cv_Lin, "dB", {{0, -100}, {212, 0}, {213, 0.001f}, {255, 20}}};
const tSeedExpect kAmmFloor{cv_Lin, "dB", {{0, -130}, {255, -30}}};
// The unit is "%", yet the values run from 0 to 1 and not to 100. Row defaults on this seed use
// the same scale, such as 0.5 for "rotary A".
const tSeedExpect kHalfPercent{cv_Lin, "%", {{0, 0}, {127, 0.5f}, {128, 0.5f}, {255, 1}}};
const tSeedExpect kSoloDelay{cv_Sqr, kSecUnits, {{0, 0}, {255, 2.7f}}};
const tSeedExpect kMonitorLevel{cv_Log10, "", {{0, -150}, {255, 0}}};
const tSeedExpect kPreampOut{cv_Lin, "dB", {{0, -24}, {109, -6}, {145, 0}, {146, 0}, {255, 18}}};
const tSeedExpect kInt6{cv_Int, "", {{0, 0}, {255, 6}}};
const tSeedExpect kInt31{cv_Int, "", {{0, 0}, {255, 31}}};
// A custom curve is not computed from its points by CalculateResponseLUT. The expected table is
// scaled from the first point alone, and the last point agrees with it: 0.0005 times 1000 is 0.5.
const tSeedExpect kCargoAttack{cv_Custom, kSecUnits, {{0, 0.0005f}, {255, 0.5f}}};
const tSeedExpect kCargoQ{cv_RevLog10, "", {{0, 0.35f}, {255, 60}}};
// Both ends are doubled, 0 with 1 and 254 with 255, so the limits 0 and 1 are reached one position
// before the end of the travel.
const tSeedExpect kLCRBlend{cv_Lin, "%", {{0, 0}, {1, 0}, {127, 0.5f}, {128, 0.5f}, {254, 1}, {255, 1}}};
const tSeedExpect kMidCrossover{cv_Log2, kHzUnits, {{0, 100}, {255, 6000}}};

// Bits for the Auto column of the rows, compared with AutoFlags. They can be combined: R | C gives
// 0x60, and a plain 0 in the column means that none of them is set.
constexpr uint8_t X = 0x01, R = 0x20, C = 0x40;

// One expected controller row. Type, Variant and Pos find the record, and the other fields are
// compared with it. For example, type 4, variant 0, position 25 must be "eq release 2" with
// controller ID 18, band 1 and default 0.35.
struct tRowExpect {
    uint8_t Type, Variant, Pos;
    // Band counts from 0 while the names count from 1, so "eq freq 5" has band 4. Some rows break
    // that pattern, such as "GR meter 2" with band 2 and "cargo freq 4" with band 4, so do not
    // derive one from the other.
    uint8_t ID, Band;
    const char* Name;
    uint8_t DataType;
    float Default;
    const char* Units;
    // Null means that the record must have neither a seed nor a table.
    const tSeedExpect* Seed;
    uint8_t Auto, Snap, Gang, Macro, Data;
    TColor Colour;
};

// Rows typed from the definition tables: first and last rows, runs with several defaults,
// scaled units, colours, r/c/x flags, odd bands and the custom seeds.
const tRowExpect kRows[] = {
    {1, 0, 0, 1, 0, "trim", 1, 0, "dB", &kTrim, C, 1, 3, 1, 2, 0xFF001A},
    {1, 2, 37, 31, 0, "", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {1, 0, 33, 17, 0, "tube bias", 0, 3, "", &kInt6, X, 1, 2, 1, 2, 0x46DEE6},
    {1, 0, 41, 224, 0, "input type", 0, 0, "", nullptr, X, 0, 0, 0, 2, 0},
    {1, 1, 0, 1, 0, "trim", 1, 0, "dB", &kTrim, C, 1, 3, 1, 2, 0xFF001A},
    {1, 1, 27, 240, 0, "full safe", 0, 0, "", nullptr, X, 2, 2, 1, 4, 0},
    {2, 0, 0, 1, 0, "send level", 1, -150, "dB", &kFaderLaw, C, 1, 3, 1, 0, 0xFF0F4B},
    {2, 9, 10, 14, 0, "KLANG azimuth", 1, 0, "?", &kAzimuth, C, 1, 3, 1, 0, 0xDC015F},
    {2, 0, 12, 16, 0, "KLANG width", 1, 60, "?", &kAzimuth, C, 1, 3, 1, 0, 0xDB0228},
    {2, 0, 16, 10, 0, "send nodal solo", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {4, 0, 4, 5, 0, "eq freq 1", 1, 6300, "Hz", &kFreq, C, 1, 2, 1, 2, 0xFF3900},
    {4, 0, 25, 18, 1, "eq release 2", 1, 0.35f, "s", &kEqRelease, X, 1, 3, 1, 2, 0x53FF00},
    {4, 0, 50, 17, 3, "eq attack 4", 1, 0.05f, "s", &kEqAttack, X, 1, 3, 1, 2, 0x53FF00},
    {4, 0, 54, 12, 3, "GR meter 4", 3, 4, "", nullptr, X, 0, 255, 0, 0, 0},
    {4, 1, 56, 5, 4, "eq freq 5", 1, 2000, "Hz", &kFreq, C, 1, 2, 1, 2, 0xFF3900},
    {4, 1, 73, 4, 7, "eq curve 8", 0, 1, "", nullptr, X, 1, 2, 1, 2, 0},
    {4, 1, 74, 5, 7, "eq freq 8", 1, 250, "Hz", &kFreq, C, 1, 2, 1, 2, 0x0600FF},
    {4, 1, 79, 123, 0, "eq pre-ins", 0, 0, "", nullptr, X, 2, 2, 1, 4, 0},
    {5, 0, 14, 14, 1, "comp thresh 2", 1, -20, "dB", &kThreshold, C, 1, 3, 1, 2, 0xFFFF00},
    {5, 0, 16, 17, 1, "comp attack 2", 1, 0.005f, "s", &kEqAttack, X, 1, 3, 1, 2, 0x53FF00},
    {5, 0, 18, 16, 1, "comp ratio 2", 1, 2, "", &kRatio50, X, 1, 3, 1, 2, 0x00FF25},
    {5, 0, 26, 18, 2, "comp release 3", 1, 0.4f, "s", &kEqRelease, X, 1, 3, 1, 2, 0x53FF00},
    {5, 0, 39, 12, 0, "GR meter 1", 3, 4, "", nullptr, X, 0, 0, 0, 0, 0},
    {5, 0, 40, 12, 2, "GR meter 2", 3, 4, "", nullptr, X, 0, 255, 0, 0, 0},
    {5, 0, 41, 12, 1, "GR meter 3", 3, 4, "", nullptr, X, 0, 255, 0, 0, 0},
    {5, 1, 3, 17, 3, "gate attack", 1, 0.002f, "s", &kGateAttack, X, 1, 3, 1, 2, 0x0052CC},
    {5, 1, 19, 12, 3, "GR meter 4", 3, 4, "", nullptr, X, 0, 255, 0, 0, 0},
    {6, 0, 0, 36, 0, "send level", 1, -150, "dB", &kMatrixLaw, C, 1, 3, 1, 2, 0xB9FF1E},
    {9, 0, 1, 23, 0, "fine delay", 1, 0, "S", &kFineDelay, X, 1, 3, 1, 0, 0xEFCD0A},
    {11, 0, 5, 1, 1, "merge level", 1, 0, "dB", &kFaderLaw, C, 1, 3, 1, 0, 0xFF001A},
    {12, 0, 0, 33, 0, "fader", 1, -150, "dB", &kFaderLaw, R | C, 1, 3, 1, 2, 0xC0C0C0},
    {12, 0, 1, 34, 0, "mute", 0, 0, "", nullptr, 0, 1, 2, 1, 4, 0},
    {12, 0, 7, 8, 0, "total", 1, -150, "dB", nullptr, X, 0, 3, 0, 2, 0},
    {12, 0, 16, 4, 1, "CGs B (25-36)", 0, 0, "", nullptr, X, 1, 0, 1, 0, 0},
    {12, 0, 50, 218, 0, "Channel Macro 4", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {12, 1, 1, 34, 0, "mute", 0, 1, "", nullptr, 0, 1, 2, 1, 0, 0},
    {12, 1, 50, 218, 0, "Channel Macro 4", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {13, 0, 2, 7, 0, "LCR blend", 1, 0, "%", &kLCRBlend, C, 1, 2, 1, 0, 0xFFC88C},
    {13, 1, 2, 7, 0, "LCR blend", 1, 1, "%", &kLCRBlend, C, 1, 2, 1, 0, 0xFFC88C},
    {14, 0, 3, 60, 0, "direct gain", 1, 0, "dB", &kGain18, C, 1, 3, 1, 2, 0xFF8000},
    {14, 1, 3, 60, 0, "direct gain", 1, 0, "dB", &kFaderLaw, C, 1, 3, 1, 2, 0xFF8000},
    {14, 1, 28, 96, 0, "over visible control", 0, 0, "", nullptr, X, 0, 1, 0, 0, 0},
    {15, 0, 1, 60, 0, "geq  trim", 1, 0, "dB", &kGain18, C, 1, 3, 1, 2, 0xFF8000},
    {15, 0, 8, 7, 0, "geq gain 1", 1, 0, "", &kGeqGain, C, 1, 3, 1, 2, 0x8D6765},
    {15, 0, 39, 7, 31, "geq gain 32", 1, 0, "", &kGeqGain, C, 1, 3, 1, 2, 0x8D6765},
    {16, 0, 3, 30, 0, "aux send", 1, 0, "dB", &kGain18, R | C, 0, 3, 1, 2, 0xFFC0FF},
    {16, 1, 18, 28, 0, "member mutes tally", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {17, 0, 0, 251, 0, "I/O Bridge slot", 0, -1, "", nullptr, X, 0, 0, 0, 0, 0},
    {17, 0, 5, 132, 0, "input SRC", 0, 1, "-", nullptr, X, 2, 0, 0, 0, 0},
    {17, 1, 16, 170, 0, "AMM weight", 1, 0, "dB", &kAmmWeight, X, 1, 0, 0, 0, 0x333426},
    {17, 1, 18, 172, 0, "AMM share meter", 3, 13, "", nullptr, X, 0, 0, 0, 0, 0},
    {18, 0, 9, 64, 0, "meter", 3, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {18, 1, 10, 175, 0, "AMM floor", 1, -130, "dB", &kAmmFloor, X, 1, 0, 0, 0, 0x424A0F},
    {19, 0, 5, 10, 0, "rotary A", 1, 0.5f, "%", &kHalfPercent, R | C, 1, 3, 1, 0, 0x000080},
    {19, 0, 25, 30, 0, "rotary K", 1, 0, "%", &kHalfPercent, R | C, 1, 3, 1, 0, 0},
    {20, 0, 0, 33, 0, "fader", 1, 0, "", &kHalfPercent, R | C, 2, 3, 1, 0, 0xFFC0A0},
    {22, 0, 0, 33, 0, "fader", 1, -150, "dB", &kFaderLaw, X, 1, 3, 0, 0, 0xC0C0C0},
    {23, 0, 9, 8, 0, "solo delay", 1, 0, "S", &kSoloDelay, X, 2, 0, 1, 0, 0xEFCD0A},
    {23, 0, 26, 55, 0, "meter/LFE", 3, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {24, 0, 0, 68, 0, "headphone level", 1, -150, "dB", &kMonitorLevel, X, 0, 0, 0, 0, 0},
    {24, 0, 8, 72, 0, "speaker level", 1, -150, "dB", &kMonitorLevel, X, 0, 0, 0, 0, 0xE0C9A9},
    {24, 0, 57, 255, 0, "name", 4, 0, "", nullptr, X, 0, 0, 0, 0, 0},
    {25, 0, 7, 254, 0, "video ext out", 2, 0, "", nullptr, X, 1, 0, 1, 0, 0},
    {26, 0, 10, 60, 0, "pre-amp output level", 1, -6, "", &kPreampOut, X, 1, 2, 1, 0, 0x09F1FF},
    {26, 0, 16, 225, 0, "Tamblor position", 0, 3, "", nullptr, 0, 1, 2, 1, 0, 0},
    {28, 0, 17, 7, 3, "eq gain 4", 1, 0, "", &kGain18, C, 1, 3, 1, 2, 0x0600FF},
    {29, 0, 27, 83, 0, "LA SC filter emphasis", 0, 31, "", &kInt31, X, 0, 2, 0, 0, 0},
    {30, 0, 0, 13, 0, "gate meter", 3, 3, "", nullptr, X, 0, 255, 0, 0, 0},
    {31, 0, 8, 17, 0, "cargo attack 1", 1, 0.01f, "s", &kCargoAttack, X, 1, 2, 1, 0, 0x0101FF},
    {31, 0, 13, 23, 0, "cargo external side-chain 1", 0, 0, "", nullptr, 0, 1, 2, 1, 0, 0},
    {31, 0, 60, 5, 4, "cargo freq 4", 1, 20, "Hz", &kFreq, C, 1, 2, 1, 0, 0xFF10B0},
    {31, 0, 61, 6, 4, "cargo Q 5", 1, 1.64f, "", &kCargoQ, C, 1, 2, 1, 0, 0xFF10B0},
    {31, 0, 65, 5, 2, "cargo mid crossover", 1, 600, "Hz", &kMidCrossover, X, 1, 2, 1, 0, 0xFF4901},
    {31, 0, 80, 12, 5, "cargo cv 6", 3, 4, "", nullptr, X, 0, 0, 0, 0, 0},
    {31, 0, 88, 68, 0, "output meter/right", 3, 0, "", nullptr, X, 0, 255, 0, 0, 0},
    {31, 1, 0, 128, 0, "cargo type", 0, 1, "", nullptr, 0, 1, 2, 0, 0, 0},
    {31, 1, 60, 23, 4, "cargo external side-chain 5", 0, 0, "", nullptr, 0, 1, 2, 1, 0, 0},
    {31, 1, 73, 4, 5, "cargo filter type 6", 0, 1, "", nullptr, 0, 1, 2, 0, 0, 0},
    {31, 1, 94, 68, 0, "output meter/right", 3, 0, "", nullptr, X, 0, 255, 0, 0, 0},
    {253, 0, 0, 1, 0, "stop", 0, 1, "", nullptr, X, 0, 0, 1, 0, 0},
    {253, 0, 12, 7, 0, "shuttlewheel", 0, 0, "", nullptr, X, 0, 0, 0, 0, 0},
};

// Labels a row in failure messages. std::to_string turns the uint8_t fields into decimal numbers,
// whereas streaming them directly would print characters.
std::string Describe(const tRowExpect& e) {
    return "type " + std::to_string(e.Type) + " variant " + std::to_string(e.Variant) + " pos " +
           std::to_string(e.Pos) + " \"" + e.Name + "\"";
}

// Every definition block: its name, type and the controller count of its heading.
TEST(ModuleDefinitions, EveryBlockHasItsHeadingCount) {
    struct tBlock {
        uint8_t Type;
        // Variant numbers that must all lead to the same record. Type 2 answers 0, 1, 7 and 255
        // with one block, while type 1 has one block for 0 and 2 and another for 1.
        std::vector<uint8_t> Variants;
        const char* Name;
        uint16_t Count;
    };
    const tBlock blocks[] = {
        {1, {0, 2}, "Input", 42},       {1, {1}, "Mono Input", 28},
        {2, {0, 1, 7, 255}, "Aux Send", 17},
        {4, {0}, "EQ", 55},             {4, {1}, "EQ", 80},
        {5, {0}, "Dyn 1", 42},          {5, {1}, "Dyn 2", 20},
        {6, {0, 3}, "Matrix Send", 4},  {7, {0, 200}, "Input Filters", 4},
        {8, {0, 1}, "Insert", 22},      {9, {0, 2}, "Delay", 4},
        {10, {0, 5}, "Automation", 3},  {11, {0, 1}, "BussTrim", 28},
        {12, {0}, "Fader", 51},         {12, {1}, "Fader", 51},
        {13, {0}, "Panner", 7},         {13, {1}, "Panner", 7},
        {14, {0}, "Output Routing", 29}, {14, {1}, "Output Routing", 29},
        {15, {0, 4}, "Graphic EQ", 40},
        {16, {0}, "CG", 19},            {16, {1}, "MG", 19},
        {17, {0}, "input socket", 17},  {17, {1}, "AMM input", 21},
        {18, {0}, "output socket", 10}, {18, {1}, "AMM master", 12},
        {19, {0, 1}, "External", 26},   {20, {0, 1}, "Soft", 16},
        {22, {0, 1}, "Fader", 1},       {23, {0, 1}, "Solo", 27},
        {24, {0, 1}, "CR", 58},         {25, {0, 1}, "video link", 8},
        {26, {0, 1}, "Tamblor Pre-amp", 17}, {27, {0, 1}, "Tamblor Filters", 4},
        {28, {0, 1}, "Tamblor EQ", 18}, {29, {0, 1}, "Tamblor Dyn 1", 31},
        {30, {0, 1}, "Tamblor Dyn 2", 17},
        {31, {0}, "CargoRack", 89},     {31, {1}, "CargoRack", 95},
        {253, {0, 9}, "Transport", 13},
    };
    std::set<const tModuleLibrary*> seen;
    for (const tBlock& b : blocks) {
        const tModuleLibrary* first = nullptr;
        for (uint8_t v : b.Variants) {
            SCOPED_TRACE("type " + std::to_string(b.Type) + " variant " + std::to_string(v));
            const tModuleLibrary* def = StaticModuleDefinition(b.Type, v);
            // ASSERT leaves the whole test at once, so the lines below can dereference the
            // pointer. The remaining blocks then go unchecked in that run.
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(def->TypeID, b.Type);
            EXPECT_EQ(def->Name.str(), b.Name);
            // The stored count and the real length of the list are separate values, so each is
            // compared with the expected number.
            EXPECT_EQ(def->nControllers, b.Count);
            ASSERT_EQ(def->Controllers.size(), b.Count);
            for (const tControllerLibrary* c : def->Controllers) EXPECT_NE(c, nullptr);
            // Null only for the first variant of a block. Later variants are compared with the one
            // before, which together proves that they share a single address.
            if (first) {
                EXPECT_EQ(def, first); // one record for every variant it answers
            }
            first = def;
        }
        // Collects the record found for each block, to be compared with the complete list at the
        // end.
        seen.insert(first);
    }
    // The list of all definitions holds exactly these blocks.
    const std::vector<tModuleLibrary*> all = StaticModuleDefinitions();
    // The size is checked as well as the set, because a record listed twice would vanish when the
    // list is turned into a set.
    EXPECT_EQ(all.size(), std::size(blocks));
    EXPECT_EQ(std::set<const tModuleLibrary*>(all.begin(), all.end()), seen);
}

// Lookups that must return null instead of falling back to another block. Some types accept high
// variant numbers, such as 200 for type 7, but type 4 knows only 0 and 1 and must refuse 2.
TEST(ModuleDefinitions, PairsWithoutStaticDefinition) {
    for (uint8_t v : {0, 1, 2, 5})
        for (uint8_t type : {3, 21, 33}) EXPECT_EQ(StaticModuleDefinition(type, v), nullptr) << int(type);
    // Pairs a known type with a variant it does not answer, or uses a type number that has no
    // block, such as 32, 252 and 254 on either side of known ones.
    const std::pair<uint8_t, uint8_t> none[] = {{1, 3}, {1, 255}, {4, 2}, {5, 2}, {12, 2}, {13, 2}, {14, 2},
                                                {16, 2}, {17, 2}, {18, 2}, {31, 2}, {0, 0}, {32, 0}, {34, 0},
                                                {252, 0}, {254, 0}, {255, 0}};
    for (auto [type, variant] : none)
        EXPECT_EQ(StaticModuleDefinition(type, variant), nullptr) << int(type) << "/" << int(variant);
}

// Looks up each expected row by type, variant and position and compares it field by field, then
// follows its seed to the points and the table. Adding a row to kRows is enough to have it
// checked.
TEST(ModuleDefinitions, HandPickedRows) {
    for (const tRowExpect& e : kRows) {
        SCOPED_TRACE(Describe(e));
        const tModuleLibrary* def = StaticModuleDefinition(e.Type, e.Variant);
        ASSERT_NE(def, nullptr);
        // Guards the index below, since operator[] on a vector does not check its range.
        ASSERT_LT(e.Pos, def->Controllers.size());
        const tControllerLibrary& c = *def->Controllers[e.Pos];
        EXPECT_EQ(c.ControllerID, e.ID);
        EXPECT_EQ(c.BandID, e.Band);
        EXPECT_EQ(c.Name.str(), e.Name);
        EXPECT_EQ(c.DataType, e.DataType);
        // An exact float comparison works here because the default is a stored constant and not a
        // computed result. A row typed with a different literal value fails even if the difference
        // is tiny.
        EXPECT_EQ(c.DefaultValue, e.Default);
        EXPECT_EQ(c.Units.str(), e.Units);
        EXPECT_EQ(c.AutoFlags, e.Auto);
        EXPECT_EQ(c.SnapshotType, e.Snap);
        EXPECT_EQ(c.GangFlag, e.Gang);
        EXPECT_EQ(c.MacroFlag, e.Macro);
        EXPECT_EQ(c.DataFlags, e.Data);
        EXPECT_EQ(c.Colour, e.Colour);
        if (e.Seed) {
            // The definition carries the table of its own seed from the start.
            ASSERT_NE(c.ResponseLUT, nullptr);
            ASSERT_NE(c.ResponseSeed, nullptr);
            // Computes the expected table afresh from the record's own seed, so the stored table
            // is tested against the calculation while the seed itself is tested against the typed
            // points further down.
            tResponseLUT table{};
            CalculateResponseLUT(*c.ResponseSeed, table);
            if (c.ResponseSeed->CurveType == cv_Custom) {
                // The insert rack fills its attack and release tables, once for the run, the
                // first time one is made: three decades from the seed's first point.
                tController probe(nullptr, def->Controllers[e.Pos]);
                // Has to run before the comparison with the stored table, because
                // CalculateResponseLUT gives only zeros for a custom curve. The loop then builds
                // the expected values: from 0.0005, step 0 gives 0.0005, step 85 gives 0.005 and
                // step 255 gives 0.5.
                tCargoRackModule::BuildAttackReleaseCurve(probe);
                for (size_t i = 0; i < table.size(); ++i)
                    table[i] = static_cast<float>(std::pow(10.0, 3.0 * double(i) / 255.0) * c.ResponseSeed->ResponsePoints[0].Value);
            }
            // Compares the tables element by element without tolerance. The custom values are
            // therefore worked out in double and rounded to float once, at the end; another order
            // of rounding could differ in the last bit.
            EXPECT_EQ(*c.ResponseLUT, table);
            EXPECT_EQ(c.ResponseSeed->CurveType, e.Seed->Curve);
            // This is the unit of the seed, checked apart from the row's Units. The "fine delay"
            // row has "S" in the record and "samples" in its seed.
            EXPECT_EQ(c.ResponseSeed->UnitDesc.str(), e.Seed->Units);
            // Stops on a wrong count, so that the loop does not read past the end of the seed's
            // points.
            ASSERT_EQ(c.ResponseSeed->nPoints, e.Seed->Points.size());
            for (size_t k = 0; k < e.Seed->Points.size(); ++k) {
                EXPECT_EQ(c.ResponseSeed->ResponsePoints[k].Posn, e.Seed->Points[k].Posn) << k;
                EXPECT_EQ(c.ResponseSeed->ResponsePoints[k].Value, e.Seed->Points[k].Value) << k;
            }
        } else {
            EXPECT_EQ(c.ResponseSeed, nullptr);
            EXPECT_EQ(c.ResponseLUT, nullptr);
        }
    }
}

// Runs with one default per member, and runs whose names count up.
TEST(ModuleDefinitions, RunsExpandInPositionOrder) {
    const tModuleLibrary* eq = StaticModuleDefinition(4, 0);
    ASSERT_NE(eq, nullptr);
    // The attack controllers of the four bands lie 13 positions apart, and each release controller
    // directly follows its attack.
    const uint8_t attack[] = {11, 24, 37, 50};
    const float attackDefaults[] = {0.01f, 0.015f, 0.025f, 0.05f};
    const uint8_t release[] = {12, 25, 38, 51};
    const float releaseDefaults[] = {0.3f, 0.35f, 0.4f, 0.6f};
    for (uint8_t k = 0; k < 4; ++k) {
        const tControllerLibrary& a = *eq->Controllers[attack[k]];
        EXPECT_EQ(a.Name.str(), "eq attack " + std::to_string(k + 1));
        EXPECT_EQ(a.BandID, k);
        EXPECT_EQ(a.DefaultValue, attackDefaults[k]);
        const tControllerLibrary& r = *eq->Controllers[release[k]];
        EXPECT_EQ(r.Name.str(), "eq release " + std::to_string(k + 1));
        EXPECT_EQ(r.DefaultValue, releaseDefaults[k]);
    }

    const tModuleLibrary* dyn = StaticModuleDefinition(5, 0);
    ASSERT_NE(dyn, nullptr);
    // The three bands are 9 positions apart, with each release just before its ratio. Only the
    // first ratio defaults to 3.
    const uint8_t ratio[] = {9, 18, 27};
    const float ratioDefaults[] = {3, 2, 2};
    const uint8_t rel[] = {8, 17, 26};
    const float relDefaults[] = {0.5f, 0.2f, 0.4f};
    for (uint8_t k = 0; k < 3; ++k) {
        EXPECT_EQ(dyn->Controllers[ratio[k]]->DefaultValue, ratioDefaults[k]);
        EXPECT_EQ(dyn->Controllers[ratio[k]]->BandID, k);
        EXPECT_EQ(dyn->Controllers[rel[k]]->DefaultValue, relDefaults[k]);
    }
    // Two-member run with bands 0 and 2: "comp thresh 1" and "comp thresh 3".
    EXPECT_EQ(dyn->Controllers[5]->Name.str(), "comp thresh 1");
    // The middle threshold, "comp thresh 2" at position 14 with band 1, is checked through kRows.
    EXPECT_EQ(dyn->Controllers[23]->Name.str(), "comp thresh 3");
    EXPECT_EQ(dyn->Controllers[23]->BandID, 2);

    const tModuleLibrary* eq8 = StaticModuleDefinition(4, 1);
    ASSERT_NE(eq8, nullptr);
    // The first four bands are 13 positions apart and the last four only 6, so these positions
    // cannot be computed with one step. The defaults do not rise with the band number either: band
    // 5 starts at 2000 and band 8 at 250.
    const uint8_t freq[] = {4, 17, 30, 43, 56, 62, 68, 74};
    const float freqDefaults[] = {8000, 4000, 100, 50, 2000, 1000, 500, 250};
    for (uint8_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(eq8->Controllers[freq[k]]->Name.str(), "eq freq " + std::to_string(k + 1));
        EXPECT_EQ(eq8->Controllers[freq[k]]->BandID, k);
        EXPECT_EQ(eq8->Controllers[freq[k]]->DefaultValue, freqDefaults[k]);
    }

    const tModuleLibrary* geq = StaticModuleDefinition(15, 0);
    ASSERT_NE(geq, nullptr);
    // Band 0 sits at position 8 and band 31 at 39, the last of the block's 40 controllers.
    for (uint8_t k = 0; k < 32; ++k) {
        EXPECT_EQ(geq->Controllers[8 + k]->BandID, k);
        EXPECT_EQ(geq->Controllers[8 + k]->Name.str(), "geq gain " + std::to_string(k + 1));
    }

    const tModuleLibrary* cargo = StaticModuleDefinition(31, 1);
    ASSERT_NE(cargo, nullptr);
    // The first step is 12 positions and the later ones 11, hence a list. The six meters are
    // contiguous instead, at 75 to 80.
    const uint8_t bandIn[] = {6, 18, 29, 40, 51, 62};
    for (uint8_t k = 0; k < 6; ++k) {
        EXPECT_EQ(cargo->Controllers[bandIn[k]]->ControllerID, 3);
        EXPECT_EQ(cargo->Controllers[bandIn[k]]->BandID, k);
        EXPECT_EQ(cargo->Controllers[bandIn[k]]->Name.str(), "cargo band in " + std::to_string(k + 1));
        EXPECT_EQ(cargo->Controllers[75 + k]->Name.str(), "cargo meter " + std::to_string(k + 1));
        EXPECT_EQ(cargo->Controllers[75 + k]->ControllerID, 48);
    }
}

// Variants that differ in a few rows keep every other row; the insert rack's branded filters
// are the input filters themselves.
TEST(ModuleDefinitions, VariantsDifferOnlyInTheirRows) {
    // Type and position of the one row that differs between variants 0 and 1. For type 12 it is
    // "mute", with default 0 against 1; for type 14 it is "direct gain", which has another seed.
    const std::tuple<uint8_t, uint8_t> changed[] = {{12, 1}, {13, 2}, {14, 3}};
    for (auto [type, pos] : changed) {
        const tModuleLibrary* v0 = StaticModuleDefinition(type, 0);
        const tModuleLibrary* v1 = StaticModuleDefinition(type, 1);
        ASSERT_NE(v0, nullptr);
        ASSERT_NE(v1, nullptr);
        ASSERT_EQ(v0->Controllers.size(), v1->Controllers.size());
        for (size_t i = 0; i < v0->Controllers.size(); ++i) {
            const tControllerLibrary& a = *v0->Controllers[i];
            const tControllerLibrary& b = *v1->Controllers[i];
            EXPECT_EQ(a.ControllerID, b.ControllerID) << int(type) << "/" << i;
            EXPECT_EQ(a.Name, b.Name) << int(type) << "/" << i;
            // Seeds are compared by address, so equal rows must share one seed object and not
            // merely have equal points.
            const bool same = a.DefaultValue == b.DefaultValue && a.ResponseSeed == b.ResponseSeed &&
                              a.DataFlags == b.DataFlags;
            // Works in both directions: the listed row must differ in at least one of the three
            // fields, and the other rows must match in all three.
            EXPECT_EQ(same, i != pos) << int(type) << "/" << i;
        }
    }
    const tModuleLibrary* filters = StaticModuleDefinition(7, 0);
    const tModuleLibrary* tamblor = StaticModuleDefinition(27, 0);
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(tamblor, nullptr);
    // The lists hold pointers, so equality means the same controller records in the same order. A
    // change to a filter record therefore shows up in both modules.
    EXPECT_EQ(tamblor->Controllers, filters->Controllers);
    EXPECT_EQ(tamblor->Controllers[3]->Name.str(), "lo filter freq");
}

TEST(ModuleDefinitions, UnitsAndNamesFitTheirFields) {
    // The complete set of unit texts allowed in controller rows. A row with a new unit needs an
    // entry here, or this test fails.
    const std::set<std::string> units = {"", "dB", "%", "Hz", "s", "S", "-", "?"};
    for (const tModuleLibrary* def : StaticModuleDefinitions()) {
        for (const tControllerLibrary* c : def->Controllers) {
            EXPECT_TRUE(units.count(c->Units.str())) << def->Name.str() << ": " << c->Name.str();
            EXPECT_LE(c->DataType, 4);
            // Switches, routes, meters and strings have no curve.
            if (c->DataType >= 2) {
                EXPECT_EQ(c->ResponseSeed, nullptr) << c->Name.str();
            }
        }
    }
    // The longest name of the tables arrives whole.
    EXPECT_EQ(StaticModuleDefinition(31, 0)->Controllers[58]->Name.str(), "cargo external side-chain 6");
}

TEST(ResponseSeeds, ScaledUnitTextsAreTwentyOneBytes) {
    // Comparing whole strings also compares their lengths, so text that was cut at a zero byte
    // would not match.
    EXPECT_EQ(std::string(kFrequencyUnits), kHzUnits);
    EXPECT_EQ(std::string(kTimeUnits), kSecUnits);
    EXPECT_EQ(ResponseSeedOf(rsFrequency)->UnitDesc.str(), kHzUnits);
    EXPECT_EQ(ResponseSeedOf(rsCargoRelease)->UnitDesc.str(), kSecUnits);
    // The id for no curve yields null rather than an empty seed, so callers have to test the
    // result before using it.
    EXPECT_EQ(ResponseSeedOf(rsNone), nullptr);
}

// Every seed stays inside the table and computes one; its ends hold the end values.
TEST(ResponseSeeds, EverySeedComputesATable) {
    // The last comparison in the loop expects a custom curve's shared table to hold zeros. A table
    // already filled by BuildAttackReleaseCurve would not match, so the test starts from a reset
    // manager.
    ResetResponseLUTManager();
    const std::span<const tResponseSeed> seeds = AllResponseSeeds();
    // The list is one shorter than rsCount because rsNone has no seed, which is also why the trace
    // prints i + 1.
    ASSERT_EQ(seeds.size(), size_t(rsCount) - 1);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const tResponseSeed& s = seeds[i];
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        // With at least two points, the first and the last are different elements and nPoints - 1
        // is a valid index.
        ASSERT_GE(s.nPoints, 2);
        ASSERT_NE(s.ResponsePoints, nullptr);
        for (uint16_t k = 0; k < s.nPoints; ++k) {
            EXPECT_GE(s.ResponsePoints[k].Posn, 0);
            EXPECT_LE(s.ResponsePoints[k].Posn, 255);
            // The first point has no predecessor to compare with. Equal neighbouring positions
            // pass; only a step backwards fails.
            if (k) {
                EXPECT_GE(s.ResponsePoints[k].Posn, s.ResponsePoints[k - 1].Posn);
            }
        }
        EXPECT_EQ(s.ResponsePoints[0].Posn, 0);
        EXPECT_EQ(s.ResponsePoints[s.nPoints - 1].Posn, 255);

        tResponseLUT table{};
        CalculateResponseLUT(s, table);
        // Catches curves whose logarithm breaks down. The gate attack seed, for instance, starts
        // at 0 on a cv_RevLog10 curve, and the logarithm of 0 is not finite.
        for (float v : table) EXPECT_TRUE(std::isfinite(v));
        if (s.CurveType == cv_Custom) {
            for (float v : table) EXPECT_EQ(v, 0.0f);
        } else {
            const float first = s.ResponsePoints[0].Value;
            const float last = s.ResponsePoints[s.nPoints - 1].Value;
            // The tolerance grows with the value but never drops below that for 1. A first value
            // of -150 may be off by 0.015, while a last value of 0.1 may be off by 0.001 and one
            // of 20000 by 20.
            EXPECT_NEAR(table[0], first, 1e-4 * std::max(1.0f, std::fabs(first)));
            EXPECT_NEAR(table[255], last, 1e-3 * std::max(1.0f, std::fabs(last)));
        }
        const pResponseLUT shared = ResponseLUTManager().GetResponseLUT(s);
        ASSERT_NE(shared, nullptr);
        // The manager must hand out exactly what a direct calculation gives, bit for bit, as both
        // start from the same seed.
        EXPECT_EQ(*shared, table);
    }
    // Resets once more so that manager state from this test does not carry over into the next one.
    ResetResponseLUTManager();
}

// The fader law's table has its tabled points, including the true 0 dB and the first step above it.
TEST(ResponseSeeds, FaderLawHitsItsPoints) {
    tResponseLUT table{};
    CalculateResponseLUT(*ResponseSeedOf(rsFader), table);
    // Positions 0 and 1 lie on the flat start of the law and must be exact. The interior points
    // allow for rounding in the interpolation.
    EXPECT_EQ(table[0], -150.0f);
    EXPECT_EQ(table[1], -150.0f);
    EXPECT_NEAR(table[2], -90.0f, 1e-4);
    EXPECT_NEAR(table[128], -10.0f, 1e-4);
    EXPECT_NEAR(table[194], 0.0f, 1e-4);
    // The narrow tolerance separates this step from the 0 dB below it and from the 0.17 or so that
    // a law without the extra point would give.
    EXPECT_NEAR(table[195], 0.005f, 1e-5);
    EXPECT_NEAR(table[255], 10.0f, 1e-3);
}

}  // namespace

}  // namespace zx::test_ModuleDefinitionsTest
