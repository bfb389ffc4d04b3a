#pragma once
// Names and tables: channel type constants, stereo modes and their legs, spill sets and bank
// names, frame rates and marker colours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ShortString.h"

namespace zx {

// A colour: red in the low byte, then green, then blue ($00BBGGRR).
using TColor = uint32_t;

// ---- Constants of channel types 1..24 ----

struct tChannelTypeConsts {
    const char* DisplayName;
    const char* DefaultPrefix;   // capacity 8: channel titles and bank names
    const char* ShortPrefix;     // capacity 2: strip number texts
    uint8_t SortRank;
    TColor Colour;
    uint8_t LCDColour;           // default surface LCD colour code
};
// The row of a channel type; an all-empty row for types outside 1..24.
const tChannelTypeConsts& ChannelTypeConsts(uint8_t ChannelType);

// ---- Stereo modes 1..8 and their legs ----

constexpr uint8_t StereoModeCount = 8;

struct tStereoModeNames {
    const char* Long;                       // capacity 6
    const char* Short;                      // capacity 6
    std::array<const char*, 8> Legs;        // in leg order; unused legs empty
    std::array<const char*, 8> ShortLegs;   // capacity 3
};
// Empty texts for a mode outside 1..8 or a leg outside 0..7.
std::string StereoModeName(uint8_t Mode);
std::string StereoModeShortName(uint8_t Mode);
std::string LegName(uint8_t Mode, uint8_t Leg);
std::string ShortLegName(uint8_t Mode, uint8_t Leg);
// Leg index walked or shown at Place (0..7) of a multi-leg channel; 0 outside the table.
uint8_t LegOrder(uint8_t Mode, uint8_t Place);
// Leg number (1-based) shown at meter position Position (0..10) for Legs legs; 0 = empty.
uint8_t MeterLegAt(uint8_t Legs, uint8_t Position);
// First meter position 0..7 showing Leg; 0 when none does (position 0 always shows leg 1).
uint8_t MeterSlotOfLeg(uint8_t Legs, uint8_t Leg);
// The 0-based leg an OnTopIndex (counted L, R, C, LFE, Sl, Sr, Bl, Br) names in stereo mode Mode;
// 0 outside the table.
uint8_t OnTopLeg(uint8_t Mode, uint8_t OnTopIndex);

// ---- Spill sets and bank names ----

constexpr int32_t SpillSetCount = 32;
constexpr int32_t BankNameCount = 48;

struct tSpillSetRec {
    tShortString<15> Name;
    TColor Colour = 0;
    static constexpr size_t StoredSize = 20;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tSpillSetRec FromBytes(const uint8_t* b);
};

struct tBankNameRec {
    tShortString<15> Name;
    uint16_t BankID = 0;   // letter code × 256 + bank within the letter
    uint8_t Flag = 0;
    static constexpr size_t StoredSize = 19;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tBankNameRec FromBytes(const uint8_t* b);
};

// The unit's program-wide tables.
struct tGlobalTables {
    std::array<tSpillSetRec, SpillSetCount> SpillSets;
    std::array<tBankNameRec, BankNameCount> BankNames;
    bool ConsoleNetworkActive = false;     // set by the console network services
};

// The changes of one session: a loaded session comes with its own, clear.
struct tSessionFlags {
    bool SessionModified = false;          // unsaved changes
    bool SessionChanged = false;           // a change made while no console network ran
};
// The running session's (made on first use).
tSessionFlags& SessionFlags();
// The running session's flags when it has them, without making them.
const tSessionFlags* FindSessionFlags();

// The gangs are the running session's, so the numbers pending for them go with it.
struct tPendingGangs {
    // Per workstation, the gang the next gang switch joins: 0 none, 255 a new gang at the next
    // join. Kept by the channel forms' gang switches; the graphic EQs use entry 0.
    std::array<uint8_t, 8> Numbers{};
    // Workstation 0's pending gang number, put aside while an insert-rack pair forms its gang.
    uint8_t Saved = 0;
};
// The running session's (made on first use).
tPendingGangs& PendingGangs();

tGlobalTables& GlobalTables();
// Start-up state: spill sets and bank names filled, no console network (used by tests).
void ResetGlobalTables();
void InitSpillSets();
void InitBankNames();
void SetSessionModified(bool Modified);

// ---- Name tables ----

std::string StereoIDName(uint8_t Mode);
std::string FXTypeName(int32_t FXType);
// Names of the command macro groups 200..212; empty for any other group.
std::string MacroGroupName(int32_t Group);

constexpr int32_t FrameRateCount = 6;
struct tFrameRate {
    const char* Name;
    uint8_t FramesPerSecond;
};
// Empty name and 0 outside 0..5.
const tFrameRate& FrameRate(int32_t FrameRateIndex);

constexpr int32_t MarkerColourCount = 16;
TColor MarkerColour(int32_t Index);          // black outside 0..15
// Colour marking the rows of numbered set n: entry (n - 1) mod 15 + 1.
TColor MarkerColourOfSet(int32_t SetNumber);

} // namespace zx
