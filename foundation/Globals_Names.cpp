// Fixed tables of the channel types, stereo modes and legs, meter positions, spill sets,
// bank names, effect and macro group names, frame rates and the marker palette, and the
// running session's change flags.
#include "foundation/Globals_Names.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"

#include <cstdio>

#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Channel types 1..24 (row = type - 1).
const tChannelTypeConsts kChannelTypes[ChannelTypeCount] = {
    //  display name        prefix     short  rank  colour    LCD
    {"Input Channels",   "Ch",      "",    1,  0xC2A9A8, 20},
    {"Input Channels",   "Ch",      "",    2,  0xC2A9A8, 20},
    {"Input Channels",   "Ch",      "",    3,  0xC2A9A8, 20},
    {"Input Channels",   "Ch",      "",    4,  0xC2A9A8, 20},
    {"Aux Outputs",      "Aux",     "A",   9,  0xA886A7, 19},
    {"Group Outputs",    "Grp",     "G",   10, 0x8A8BB2, 2},
    {"Busses",           "Buss",    "B",   11, 0x000000, 18},
    {"Monitoring",       "CR",      "CR",  24, 0x000000, 23},
    {"Talkback Outputs", "TB",      "TB",  19, 0xC89480, 14},
    {"Control Groups",   "CG",      "CG",  17, 0xDE886E, 12},
    {"Solo",             "Solo",    "So",  20, 0x6BC96D, 4},
    {"Talkback Input",   "TB In",   "Ti",  18, 0xC89480, 14},
    {"Soft Channels",    "Soft",    "SC",  23, 0xA8C6BD, 24},
    {"FX",               "FX",      "FX",  14, 0x3838A0, 10},
    {"Matrix Inputs",    "mtx In",  "Mi",  12, 0x87B7C5, 22},
    {"Matrix Outputs",   "Matrix",  "M",   13, 0xA6A680, 7},
    {"Graphic EQ",       "Graphic", "GE",  15, 0xAE7C72, 11},
    {"Multis",           "Multi",   "MG",  22, 0xC47676, 26},
    {"Video Link",       "Video",   "V",   21, 0xC89480, 0},
    {"Nodal Processing", "Nodal",   "N",   5,  0xB68896, 19},
    {"Nodal Processing", "Nodal",   "N",   6,  0x857C7B, 19},
    {"Nodal Processing", "Nodal",   "N",   7,  0x857C7B, 19},
    {"Nodal Processing", "Nodal",   "N",   8,  0x857C7B, 19},
    {"Cargo Rack",       "Cargo",   "CK",  16, 0x404080, 0},
};
// Handed out for a type outside 1..24. Its texts are empty strings rather than null, so a caller
// can print or join them without a check of its own.
const tChannelTypeConsts kNoChannelType = {"", "", "", 0, 0, 0};

// Stereo modes 1..8 (row = mode - 1).
const tStereoModeNames kStereoModes[StereoModeCount] = {
    {"mono", "Mo", {"", "", "", "", "", "", "", ""}, {"", "", "", "", "", "", "", ""}},
    {"stereo", "St", {"LEFT", "RIGHT", "", "", "", "", "", ""}, {"L", "R", "", "", "", "", "", ""}},
    {"LCR", "Lc", {"LEFT", "CENTRE", "RIGHT", "", "", "", "", ""}, {"L", "C", "R", "", "", "", "", ""}},
    {"LCRS", "Ls", {"LEFT", "CENTRE", "RIGHT", "SURROUND", "", "", "", ""}, {"L", "C", "R", "S", "", "", "", ""}},
    {"5.0", "5.0", {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "", "", ""},
     {"L", "C", "R", "Sl", "Sr", "", "", ""}},
    {"5.1", "5.1", {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "LFE", "", ""},
     {"L", "C", "R", "Sl", "Sr", "LFE", "", ""}},
    {"6.1", "6.1", {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "B-LEFT", "B-RIGHT", ""},
     {"L", "C", "R", "Sl", "Sr", "Bl", "Br", ""}},
    {"7.1", "7.1", {"LEFT", "CENTRE", "RIGHT", "S-LEFT", "S-RIGHT", "B-LEFT", "B-RIGHT", "LFE"},
     {"L", "C", "R", "Sl", "Sr", "Bl", "Br", "LFE"}},
};

// Leg walked or shown at each place, by stereo mode 1..8.
const uint8_t kLegOrder[StereoModeCount][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 0, 0, 0, 0, 0},
    {0, 2, 1, 3, 0, 0, 0, 0},
    {0, 2, 1, 0, 3, 4, 0, 0},
    {0, 2, 1, 5, 3, 4, 0, 0},
    {0, 4, 2, 0, 5, 6, 1, 3},
    {0, 4, 2, 7, 5, 6, 1, 3},
};

// Leg number at each meter position, by number of legs 1..11.
const uint8_t kMeterLegs[11][11] = {
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    {1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0},
    {1, 0, 2, 0, 3, 4, 0, 0, 0, 0, 0},
    {1, 0, 2, 0, 3, 4, 5, 0, 0, 0, 0},
    {1, 0, 2, 0, 3, 4, 5, 6, 0, 0, 0},
    {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0},
    {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
};

// Colours are in TColor order with red in the low byte, so the first entry 0x0000FF is red and the
// third, 0xFF0000, is blue. FillSpillSets gives entry i to set i + 1.
const TColor kSpillSetColours[SpillSetCount] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x000000, 0xFFFFFF,
    0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080, 0xC0C0C0, 0x808080,
    0x8080FF, 0x80FF80, 0xFF8080, 0x80FFFF, 0xFFFF80, 0xFF80FF, 0x8040C0, 0x40FF80,
    0x8000C0, 0x00C080, 0xFF8000, 0x0080FF, 0x80FF00, 0xC00080, 0xFF8040, 0x4080C0,
};

// Command macro groups 200..212.
const char* const kMacroGroupNames[13] = {
    "System", "Filing", "Layout", "Viewing", "Snapshot Scope", "MIDI", "Console",
    "Meters", "Presets", "MacroOSC", "Sound Devices", "Data Extension", "Murren",
};

// FramesPerSecond is the whole count of frames numbered in a second, so both 29.97 rates carry 30.
// A drop rate differs from its plain twin only by name and index.
const tFrameRate kFrameRates[FrameRateCount] = {
    {"24", 24}, {"25", 25}, {"29.97", 30}, {"29.97 drop", 30}, {"30", 30}, {"30 drop", 30},
};
// Returned for an index outside the table. The 0 marks it, so check it before dividing by
// FramesPerSecond.
const tFrameRate kNoFrameRate = {"", 0};

const TColor kMarkerColours[MarkerColourCount] = {
    0x000000, 0x52C44A, 0xB74AD6, 0x50B9BD, 0xFF7955, 0x3434D8, 0xD8CD58, 0x4B82D5,
    0xFF2984, 0x2C7735, 0x661E98, 0x096F89, 0xB0463B, 0x27007E, 0x8D790D, 0x1845B6,
};

// The type codes have a gap between 13 and 64, so each row carries its code and is found by search
// instead of by index.
struct tFXTypeName {
    int32_t Type;
    const char* Name;
};
const tFXTypeName kFXTypeNames[] = {
    {3, "Enhancer"},
    {7, "Mono Simple Delay"},
    {8, "Stereo Simple Delay"},
    {9, "Mono Studio Delay"},
    {10, "Stereo Studio Delay"},
    {11, "TenTap Delay"},
    {12, "Chorus"},
    {13, "PitchShift"},
    {64, "Mono Reverb"},
    {65, "MonoToStereo Reverb"},
    {66, "Stereo Reverb"},
    {67, "Dual Reverb"},
    {68, "StereoToQuad Reverb"},
    {69, "Quad Reverb"},
};

// The one range check behind the four name functions. Mode counts from 1, so without it mode 0
// would read the row before the table. A null result becomes an empty text in the callers.
const tStereoModeNames* ModeRow(uint8_t Mode) {
    if (Mode < 1 || Mode > StereoModeCount) return nullptr;
    return &kStereoModes[Mode - 1];
}

// Reads four bytes, low byte first: FF 00 00 00 gives 0x000000FF. The top byte is cast to unsigned
// before its shift because a value of 0x80 or more would otherwise reach the sign bit of an int.
uint32_t GlobalsNamesGet32(const uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

} // namespace

// ---- Channel types ----

const tChannelTypeConsts& ChannelTypeConsts(uint8_t ChannelType) {
    if (ChannelType < 1 || ChannelType > ChannelTypeCount) return kNoChannelType;
    // Types count from 1 and rows from 0: type 5 reads row 4, "Aux Outputs".
    return kChannelTypes[ChannelType - 1];
}

// ---- Stereo modes and legs ----

std::string StereoModeName(uint8_t Mode) {
    const auto* r = ModeRow(Mode);
    return r ? r->Long : "";
}

std::string StereoModeShortName(uint8_t Mode) {
    const auto* r = ModeRow(Mode);
    return r ? r->Short : "";
}

std::string LegName(uint8_t Mode, uint8_t Leg) {
    const auto* r = ModeRow(Mode);
    // Leg is 0-based here, unlike the numbers MeterLegAt returns. Mode 5 with leg 3 gives
    // "S-LEFT". A leg the mode does not have, such as leg 5 in mode 5, gives an empty text.
    return (r && Leg < 8) ? r->Legs[Leg] : "";
}

std::string ShortLegName(uint8_t Mode, uint8_t Leg) {
    const auto* r = ModeRow(Mode);
    return (r && Leg < 8) ? r->ShortLegs[Leg] : "";
}

uint8_t LegOrder(uint8_t Mode, uint8_t Place) {
    // Leg 0 is also a valid answer, so the result alone does not show that an argument was out of
    // range.
    if (Mode < 1 || Mode > StereoModeCount || Place >= 8) return 0;
    return kLegOrder[Mode - 1][Place];
}

uint8_t MeterLegAt(uint8_t Legs, uint8_t Position) {
    // Here 0 can mean "nothing at this position", because legs are numbered from 1. Two legs show
    // at positions 0 and 4, with 0 at the positions between them.
    if (Legs < 1 || Legs > 11 || Position >= 11) return 0;
    return kMeterLegs[Legs - 1][Position];
}

uint8_t MeterSlotOfLeg(uint8_t Legs, uint8_t Leg) {
    // Only the first eight positions are searched. For three legs, leg 3 is found at position 4.
    // Leg 0 matches the first empty position, which is position 1 in that row, so pass a real leg
    // number.
    for (uint8_t i = 0; i < 8; ++i)
        if (MeterLegAt(Legs, i) == Leg) return i;
    return 0;
}

uint8_t OnTopLeg(uint8_t Mode, uint8_t OnTopIndex) {
    // Short rows are filled up with zeros. The values equal those of kLegOrder, but the tables are
    // separate, so a change to one does not reach the other. In mode 6, index 3 gives leg 5, the
    // LFE.
    static constexpr uint8_t kOnTopLegs[StereoModeCount][8] = {
        {0}, {0, 1}, {0, 1, 2}, {0, 2, 1, 3}, {0, 2, 1, 0, 3, 4}, {0, 2, 1, 5, 3, 4},
        {0, 4, 2, 0, 5, 6, 1, 3}, {0, 4, 2, 7, 5, 6, 1, 3},
    };
    if (Mode < 1 || Mode > StereoModeCount || OnTopIndex >= 8) return 0;
    return kOnTopLegs[Mode - 1][OnTopIndex];
}

// ---- Spill sets, bank names and session flags ----

std::array<uint8_t, tSpillSetRec::StoredSize> tSpillSetRec::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    Name.ToBytes(b.data());
    // The colour follows the 16 bytes of the name, low byte first, so red lands in byte 16.
    // FromBytes must read the same layout, or stored records change their meaning.
    for (int i = 0; i < 4; ++i) b[16 + i] = static_cast<uint8_t>(Colour >> (8 * i));
    return b;
}

// The pointer carries no length, so the caller must supply at least StoredSize (20) readable
// bytes.
tSpillSetRec tSpillSetRec::FromBytes(const uint8_t* b) {
    tSpillSetRec r;
    r.Name.FromBytes(b);
    r.Colour = GlobalsNamesGet32(b + 16);
    return r;
}

std::array<uint8_t, tBankNameRec::StoredSize> tBankNameRec::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    Name.ToBytes(b.data());
    // BankID is stored low byte first: 0x4203 becomes 03 42. The flag follows in byte 18, the last
    // of the 19.
    b[16] = static_cast<uint8_t>(BankID);
    b[17] = static_cast<uint8_t>(BankID >> 8);
    b[18] = Flag;
    return b;
}

tBankNameRec tBankNameRec::FromBytes(const uint8_t* b) {
    tBankNameRec r;
    r.Name.FromBytes(b);
    r.BankID = static_cast<uint16_t>(b[16] | (b[17] << 8));
    r.Flag = b[18];
    return r;
}

namespace {

// Overwrites the name and colour of every set, so names given since start-up are lost.
void FillSpillSets(tGlobalTables& t) {
    for (int32_t i = 0; i < SpillSetCount; ++i) {
        t.SpillSets[i].Name = "Set " + std::to_string(i + 1);
        t.SpillSets[i].Colour = kSpillSetColours[i];
    }
}

void FillBankNames(tGlobalTables& t) {
    for (int32_t i = 1; i <= BankNameCount; ++i) {
        const char letter = i <= 16 ? 'A' : i <= 32 ? 'B' : 'C';
        auto& b = t.BankNames[i - 1];
        // The low byte counts banks from 0 while the shown name counts from 1. For i = 20 the
        // letter is B (66) and the remainder 3, which gives BankID 0x4203 and the name "B4".
        b.BankID = static_cast<uint16_t>(letter * 256 + (i - 1) % 16);
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        b.Name = std::string(1, letter) + std::to_string((i - 1) % 16 + 1);
#include "platform/GccFalseWarningsEnd.h"
        b.Flag = 1;
    }
}

// Builds a complete fresh value, so a reset also returns ConsoleNetworkActive to false.
tGlobalTables StartTables() {
    tGlobalTables t;
    FillSpillSets(t);
    FillBankNames(t);
    return t;
}

} // namespace

tGlobalTables& GlobalTables() {
    // Filled on the first call, so code that runs during static initialisation in another source
    // file can already use the tables.
    static tGlobalTables t = StartTables();
    return t;
}

// Assigns into the existing object, so references obtained earlier from GlobalTables stay valid
// and show the reset values.
void ResetGlobalTables() { GlobalTables() = StartTables(); }

namespace {
// Wraps the plain record so that the session can own it. The type is local to this source file,
// which leaves PendingGangs() as the way to reach it.
struct tPendingGangsPart : tSessionPart {
    tPendingGangs Gangs;
};
struct tSessionFlagsPart : tSessionPart {
    tSessionFlags Flags;
};
} // namespace

tPendingGangs& PendingGangs() { return Session().Part<tPendingGangsPart>().Gangs; }

// Fetch the flags anew after a session change instead of keeping the reference, since they belong
// to the session that was running at the time of the call.
tSessionFlags& SessionFlags() { return Session().Part<tSessionFlagsPart>().Flags; }

const tSessionFlags* FindSessionFlags() {
    const tSessionFlagsPart* part = Session().FindPart<tSessionFlagsPart>();
    // Null means this session has had no flags made yet. A caller can treat that like a record
    // with both flags false, which is how a new one starts.
    return part ? &part->Flags : nullptr;
}

// Restores the spill sets alone; bank names and the network state keep their current values.
void InitSpillSets() { FillSpillSets(GlobalTables()); }

void InitBankNames() { FillBankNames(GlobalTables()); }

void SetSessionModified(bool Modified) {
    tSessionFlags& f = SessionFlags();
    // The network state decides whether SessionChanged follows. Setting Modified without a network
    // raises it, and clearing Modified with a network lowers it. In the other two cases it keeps
    // its value, so a change made off the network stays recorded after a clear made off the
    // network.
    const bool network = GlobalTables().ConsoleNetworkActive;
    f.SessionModified = Modified;
    if (Modified && !network) f.SessionChanged = true;
    else if (!Modified && network) f.SessionChanged = false;
}

// ---- Name tables ----

std::string StereoIDName(uint8_t Mode) {
    // Mode is a separate code of 0..3, not one of the stereo modes 1..8.
    switch (Mode) {
        case 0: return "Stereo ID";
        case 1: return "GLITS";
        case 2: return "BLITS";
        case 3: return "EBU";
        default: return "";
    }
}

std::string FXTypeName(int32_t FXType) {
    for (const auto& r : kFXTypeNames)
        if (r.Type == FXType) return r.Name;
    // An unlisted code stays visible in the text: type 14 gives "unknown (14)".
    return "unknown (" + std::to_string(FXType) + ")";
}

std::string MacroGroupName(int32_t Group) {
    // The limits are tied to the 13 rows of kMacroGroupNames, so a new group needs both a row and
    // a higher upper limit. Group 209 reads row 9, "MacroOSC".
    if (Group < 200 || Group > 212) return "";
    return kMacroGroupNames[Group - 200];
}

const tFrameRate& FrameRate(int32_t FrameRateIndex) {
    // The argument is a position in the table, not a rate: index 2 is "29.97", while 24 is out of
    // range.
    if (FrameRateIndex < 0 || FrameRateIndex >= FrameRateCount) return kNoFrameRate;
    return kFrameRates[FrameRateIndex];
}

TColor MarkerColour(int32_t Index) {
    if (Index < 0 || Index >= MarkerColourCount) return 0;
    return kMarkerColours[Index];
}

TColor MarkerColourOfSet(int32_t SetNumber) {
    // Truncating mod: set 0 gives entry 0 (black); negative sets give black too.
    return MarkerColour((SetNumber - 1) % 15 + 1);
}

// Initialising this constant registers the reset when the program loads. Nothing reads the value,
// hence maybe_unused.
[[maybe_unused]] const bool GlobalsNamesResetRegistered = RegisterUnitReset("GlobalTables", &ResetGlobalTables);

} // namespace zx
