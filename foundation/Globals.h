#pragma once
// Console-wide constants and tables: control and channel identifiers, channel types,
// stereo modes and name tables, MIDI and time-code helpers, the console model tables,
// channel limits, header templates, program files, start-up defaults and the console
// layout record.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ShortString.h"

namespace zx {

// ==== Control identifiers, channel types, stereo modes, names, MIDI, time codes ====

// A colour: red in the low byte, then green, then blue ($00BBGGRR).
using TColor = uint32_t;

// ---- Channel types (the high byte of a channel ID) ----

constexpr uint8_t ctInputs = 1;            // 1..4: the four 256-channel input banks
constexpr uint8_t ctAuxOutputs = 5;
constexpr uint8_t ctGroupOutputs = 6;
constexpr uint8_t ctBusses = 7;
constexpr uint8_t ctMonitoring = 8;
constexpr uint8_t ctTalkbackOutputs = 9;
constexpr uint8_t ctControlGroups = 10;
constexpr uint8_t ctSolo = 11;
constexpr uint8_t ctTalkbackInput = 12;
constexpr uint8_t ctSoftChannels = 13;
constexpr uint8_t ctFX = 14;
constexpr uint8_t ctMatrixInputs = 15;
constexpr uint8_t ctMatrixOutputs = 16;
constexpr uint8_t ctGraphicEQs = 17;
constexpr uint8_t ctMultis = 18;
constexpr uint8_t ctVideoLink = 19;
constexpr uint8_t ctNodal = 20;            // 20..23: the four nodal processing banks
constexpr uint8_t ctCargoRack = 24;
constexpr uint8_t ctInternalSocketInputs = 27;
constexpr uint8_t ctLocalSocketInputs = 28;   // 29..76: socket inputs of racks 1..48
constexpr uint8_t ctInternalSocketOutputs = 77;
constexpr uint8_t ctLocalSocketOutputs = 78;  // 79..126: socket outputs of racks 1..48
constexpr uint8_t ChannelTypeCount = 24;      // types with constants of their own

// ---- Control identifier: five packed bytes inside stored records ----

struct tControlID {
    uint8_t Parameter = 0;    // controller number within its module
    uint8_t Module = 0;       // module type holding the controller
    uint8_t Band = 0;         // band or instance within the module
    uint8_t Channel = 0;      // channel within its 256-channel bank
    uint8_t ChannelType = 0;

    static constexpr size_t StoredSize = 5;

    // Overlaid views of the same five bytes.
    uint32_t ID32() const;                 // bytes 0..3, Parameter lowest
    void SetID32(uint32_t v);
    uint8_t Group() const { return ChannelType; }
    uint16_t IDlo() const { return static_cast<uint16_t>(Module * 256 + Parameter); }
    void SetIDlo(uint16_t v);
    uint8_t IDBand() const { return Band; }
    uint16_t IDhi() const { return static_cast<uint16_t>(ChannelType * 256 + Channel); }  // channel ID
    void SetIDhi(uint16_t v);
    // Records that carry a signal value instead of an address: 32 bits from byte 1.
    float SignalFloat() const;
    void SetSignalFloat(float v);
    int32_t SignalLong() const;
    void SetSignalLong(int32_t v);

    std::array<uint8_t, StoredSize> ToBytes() const;
    static tControlID FromBytes(const uint8_t* b);

    friend bool operator==(const tControlID&, const tControlID&) = default;
};
static_assert(sizeof(tControlID) == tControlID::StoredSize);

// ---- Engine message header: eight bytes in front of every engine message ----

struct tEngineHeader {
    uint16_t Sequence = 0;
    uint8_t Parameter = 0;
    uint8_t Module = 0;
    uint16_t Band = 0;
    uint16_t Channel = 0;

    static constexpr size_t StoredSize = 8;

    uint64_t IDfull() const;
    void SetIDfull(uint64_t v);
    std::array<uint8_t, StoredSize> IDbytes() const;
    static tEngineHeader FromBytes(const uint8_t* b);
    uint16_t IDSeq() const { return Sequence; }
    uint16_t IDlo() const { return static_cast<uint16_t>(Module * 256 + Parameter); }  // message type
    void SetIDlo(uint16_t v);
    uint32_t IDhi() const { return Band | (static_cast<uint32_t>(Channel) << 16); }
    void SetIDhi(uint32_t v);
    uint32_t ID32() const { return static_cast<uint32_t>(IDfull()); }
    void SetID32(uint32_t v);

    friend bool operator==(const tEngineHeader&, const tEngineHeader&) = default;
};
static_assert(sizeof(tEngineHeader) == tEngineHeader::StoredSize);

// ---- Recall and update scopes: per channel type 1..24 one bit per module type 0..31 ----

struct tControllerScope {
    std::array<uint32_t, ChannelTypeCount> Sets{};   // Sets[type - 1]

    static constexpr size_t StoredSize = 96;

    // 0 for a type outside 1..24.
    uint32_t Get(uint8_t ChannelType) const;
    void Set(uint8_t ChannelType, uint32_t Modules);

    std::array<uint8_t, StoredSize> ToBytes() const;
    static tControllerScope FromBytes(const uint8_t* b);
};

// 48 control-group membership bits carried by two controller values.
using tSet48 = std::array<uint8_t, 6>;

tControlID MakeControlID(uint8_t ChannelType, uint8_t Channel, uint8_t Band, uint8_t Module, uint8_t Parameter);
// High byte of a channel ID with the input banks folded to 1 and the nodal banks to 20.
uint8_t MainChannelType(uint16_t ChannelID);
// Zero-based index across the banks of inputs and nodal processors; the channel otherwise.
int32_t ChannelIndexOfID(const tControlID& ID);
uint16_t ChannelIDOfIndex(uint8_t ChannelType, int32_t Index);
uint8_t MasterChannelTypeOf(uint8_t ChannelType);
// Channel numbering of sessions older than version 900.
uint8_t UpgradeChannelType(uint8_t ChannelType);
uint16_t UpgradeChannelID(uint16_t ChannelID);
// False for a channel type without a scope set (0, 25 and up).
bool ControllerInScope(const tControlID& ID, const tControllerScope& Scope);
tSet48 MakeSet48(uint32_t A, uint32_t B);
struct tSet48Values {
    uint32_t First = 0, Second = 0;
};
tSet48Values SplitSet48(const tSet48& Set);
int32_t Identity(int32_t Value);
uint8_t PortTypeCode(uint8_t Value);

struct tConsoleRec;
// Number of channels of a type that the console record asks for (0 for types it does not count).
int32_t ConsoleRecCount(const tConsoleRec& Rec, uint8_t ChannelType);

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

// The unit's tables and session flags.
struct tGlobalTables {
    std::array<tSpillSetRec, SpillSetCount> SpillSets;
    std::array<tBankNameRec, BankNameCount> BankNames;
    bool SessionModified = false;          // unsaved changes
    bool SessionChanged = false;           // a change made while no console network ran
    bool ConsoleNetworkActive = false;     // set by the console network services
};

tGlobalTables& GlobalTables();
// Start-up state: spill sets and bank names filled, flags clear (used by tests).
void ResetGlobalTables();
void InitSpillSets();
void InitBankNames();
void SetSessionModified(bool Modified);

// ---- MIDI ----

// Total length of a message with this status byte, status included; 0 for system exclusive.
uint8_t MIDIMessageLength(uint8_t Status);
bool ValidMIDIMessage(std::string_view Message);
std::string MIDIStatusName(uint8_t Status, bool Short);
int32_t MIDIChannelIndex(uint8_t Letter, uint8_t Digit);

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

// ---- Levels, times, frequencies, dates ----

float DBToLinear(float dB);
float LinearToDB(float Gain);
uint8_t BCDToByte(uint8_t b);
// Date-times count days since 30/12/1899 (fraction = time of day); 0 = none.
double BCDToDate(const std::array<uint8_t, 4>& DayMonthCenturyYear);
std::string BCDDateText(const std::array<uint8_t, 4>& DayMonthCenturyYear);
std::string DateTimeShortText(double DateTime);
// The local time now as such a date-time.
double DateTimeNow();

// Time codes count quarter frames at the global frame rate.
struct tTimecodeFields {
    uint8_t Hours = 0, Minutes = 0, Seconds = 0, Frames = 0, SubFrames = 0;
};
tTimecodeFields FramesToTime(uint32_t Count, bool InHundredths);
uint32_t TimeToFrames(uint8_t Hours, uint8_t Minutes, uint8_t Seconds, uint8_t Frames, bool InHundredths);
std::string TimecodeText(uint32_t Count, bool InHundredths);
uint32_t TimecodeFromText(std::string_view Text, bool InHundredths);

struct tValueText {
    std::string Text;
    std::string Units;   // capacity 3
};
tValueText TimeValueText(float Seconds);
tValueText FrequencyText(float Hertz);
tValueText DBValueText(float Level);

TColor UsageColour(int32_t Percent);
TColor SupplyVoltageColour(float Volts);
TColor TemperatureColour(int32_t Degrees);

// Replaces the first "Snapshot" (any case) by the console's word for snapshots.
void ApplySnapshotWord(std::string& Caption);
// True when calls or messages wait in the main-thread queue.
bool MessagesPending();

// ==== end of identifiers ====

// ==== Console models, channel limits, header templates, program files, defaults ====

class tPXStream;

// --- Console models (types 2..27; type 13 has empty entries) ---

inline constexpr uint8_t FirstModelType = 2;
inline constexpr uint8_t LastModelType = 27;

struct tConsoleModel {
    const char* DisplayName;        // stored as a length-prefixed record of capacity 15
    const char* LongName;           // also the section name in the model's settings file
    const char* ShortName;
    const char* SettingsFileName;
    std::array<char, 3> Code;       // session file code: 3 bytes, blank-padded, no terminator
};

// The model row of a console type; a type without a row gives the empty row (as type 13).
const tConsoleModel& ConsoleModel(int32_t ConsoleType);

// The console variant a session's console record asks for: 1 when the model extension
// bit (0x10) of ExtensionsUsed is set and the type is not 21, else 0.
uint8_t ConsoleVariantFor(uint8_t ExtensionsUsed, uint8_t ConsoleType);

// --- Channel limits by limit kind (3..24), console type (14..27) and variant (0, 1) ---

inline constexpr int32_t FirstLimitKind = 3;
inline constexpr int32_t LastLimitKind = 24;
inline constexpr int32_t FirstLimitConsoleType = 14;
inline constexpr int32_t LastLimitConsoleType = 27;

struct tChannelLimitEntry {
    uint16_t Variant[2];            // the values of variant 0 and variant 1
};
// One kind's row: console types 14..27 in order, each with both variants (contiguous).
using tChannelLimitRow = std::array<tChannelLimitEntry, 14>;

// The whole row of a limit kind, or null outside 3..24.
const tChannelLimitRow* ChannelLimitRow(int32_t Kind);
// The table entry; 0 outside kinds 3..24, types 14..27 or variants 0..1.
uint16_t ChannelLimit(int32_t Kind, int32_t ConsoleType, int32_t Variant);

// The bussing mode written into the console record of a saved session: the model's
// default, or CurrentBussingMode for types 14 and 19 (and types without a default).
uint8_t SavedBussingMode(uint8_t ConsoleType, uint8_t CurrentBussingMode);
// How many of the 32 channel-set bits survive a conversion to the model: the second value
// when the converter's destination setting is 2, else the first; 32 outside types 14..27.
uint8_t ChannelSetsKept(uint8_t ConsoleType, int32_t DestinationSetting);

// --- Session file header templates ---

inline constexpr size_t HeaderTemplateSize = 27;
using tHeaderTemplate = std::array<uint8_t, HeaderTemplateSize>;
// The four file kinds, in template order.
enum tHeaderKind : uint8_t { hkConsole = 0, hkSession = 1, hkMix = 2, hkLibrary = 3 };
// Offset and length of the model code inside the maker field.
inline constexpr size_t HeaderCodeOffset = 11;
inline constexpr size_t HeaderCodeLength = 3;

// The four templates as the program starts: "Corvex" padded to 15, the file kind,
// " vO   ", carriage return, 0.
std::array<tHeaderTemplate, 4> InitialHeaderTemplates();

// --- Console layout record: bank layouts of the control surfaces ---

inline constexpr size_t BankLayoutSize = 99;
inline constexpr size_t ConsoleLayoutRecSize = 807;
inline constexpr int32_t BankLayoutRows = 7;         // rows 0..6; row 6 is the special row
inline constexpr int32_t BankLayoutPositions = 6;    // positions 1..6
inline constexpr int32_t BankLayoutCount = 8;        // addressed as L = -1..6
inline constexpr int32_t SpecialLayoutRow = 6;

struct tBankLayout {
    // Channel IDs per row and position, -1 for an empty position: Rows[r][p - 1].
    std::array<std::array<int16_t, 6>, 7> Rows{};
    std::array<uint8_t, 7> SelectedPositions{};      // 1..6 per row
    uint8_t CurrentRow = 0;                          // 0..6; 6 = the console's default row
    std::array<uint8_t, 7> RowOptions{};
};

struct tConsoleLayoutRec {
    std::array<tBankLayout, 8> BankLayouts{};        // layout L at index L + 1
    std::array<uint16_t, 4> MasterFaderChannelIDs{};
    bool MasterFlipped = false;
    uint16_t LockedMasterBridgeRow = 0;
    uint32_t MasterFaderForceMono = 0;

    using tBytes = std::array<uint8_t, ConsoleLayoutRecSize>;
    // The stored 807-byte block, field by field.
    tBytes ToBytes() const;
    static tConsoleLayoutRec FromBytes(const tBytes& b);

    // Layout L (-1..6); raises EListError outside.
    tBankLayout& Layout(int32_t L);
    const tBankLayout& Layout(int32_t L) const;
};

// Readers of the global layout record. Out-of-range arguments or a stored current row
// outside 0..6 give -1 (no channel) or position 0.
int16_t BankLayoutChannel(int32_t L, int32_t p);
int16_t BankLayoutCurrentChannel(int32_t L);
uint8_t BankLayoutCurrentPosition(int32_t L);
// Searches layouts -1..6, rows 0..5 and positions 1..6 of the global record (position
// fastest); the first match sets L, Row and Position.
bool FindInBankLayouts(int16_t ChannelID, int32_t& L, int32_t& Row, int32_t& Position);

// Third master fader := the master group output (1536 + MasterGroupID) or 0; fourth := 0.
void SetMasterBussID(tConsoleLayoutRec& Rec);
// A current row of 6 becomes that layout's default row.
void SetLayoutBankTypes(tConsoleLayoutRec& Rec);
// Clears row-6 entries below 256 that already appear in rows 0..5 or earlier in a row 6.
void CheckLayoutDuplicates(tConsoleLayoutRec& Rec);
// Conversions of records stored with 43-byte (V1) and 57-byte (V2) banks.
void UpgradeLayoutRecV1(tConsoleLayoutRec& Rec);
void UpgradeLayoutRecV2(tConsoleLayoutRec& Rec);
// Reads the stored block as a length-prefixed record, converts it by SessionVersion
// (V1 below 500, V2 for 500..899) and removes duplicates.
void LoadConsoleLayoutRec(tPXStream& S, tConsoleLayoutRec& Rec, uint16_t SessionVersion);
void StoreConsoleLayoutRec(tPXStream& S, const tConsoleLayoutRec& Rec);

// --- Console-wide values of the chosen model and the start-up defaults (one copy each) ---

struct tGlobals {
    // No trailing "/" except on a drive root (a mount point); case kept as given.
    std::string ProgramFolder;
    std::string StartupSessionFile;
    std::string SessionFile;
    std::string SettingsFile;       // the model's settings file; empty = none written
    std::string PresetsFile;        // empty when the model has no settings file
    std::string SessionDrive;       // the mount point that holds the session file
    std::string ConsoleDisplayName;
    std::string ConsoleLongName;    // also the settings section and the log title
    std::string ConsoleShortName;
    std::string SnapshotWord = "Snapshot";

    // Header templates; SetConsoleFolder puts the model's code into each.
    std::array<tHeaderTemplate, 4> HeaderTemplates = InitialHeaderTemplates();

    double DBFactor = 0.11512925464970229;   // ln(10) / 20
    int32_t FramesPerSecond = 25;
    int32_t QuarterFramesPerDay = 25 * 4 * 86400;

    // Options kept in the model's settings file under these keys.
    uint8_t MessagePopupTime = 2;   // "MessagePopupTime", seconds
    uint8_t ModulePopupTime = 2;    // "ModulePopupTime"
    uint8_t AutoCancelTime = 10;    // "AutoCancelTime"
    uint8_t AutoRevertLCDTime = 5;  // "AutoRevertLCDTime"
    uint8_t FaderOffLCDColour = 255;// "FaderOffLCDColour"
    bool SaveOnExit = true;         // "SaveOnExit"
    bool LoadStartup = true;        // "LoadStartup"
    uint16_t OptocoreVersion = 221; // "OptocoreVersion"
    bool AutoSave = false;          // "AutoSave"
    int32_t AutoSaveTime = 0;       // "AutoSaveTime", minutes
    bool DontAssignMasterFader = false; // "DontAssignMasterFader"

    // Tenths of a second until the next automatic save (see SetAutoSaveCountdown).
    uint32_t AutoSaveCountdown = 0;

    // Bank placement: the highest row for fixed banks and the positions per bank row.
    int32_t HighestFixedBankRow = 5;
    int32_t BankRowCount = 6;
    // Set until the start-up completion has run once.
    bool StartingUp = true;
};

tGlobals& Globals();
// Back to the start-up values (used by tests).
void ResetGlobals();

// Sets the program folder, the file names derived from it and, for a known console type,
// the model's names, settings file and header code. An empty Folder means the folder of
// the running program. ConsoleType 0 only shows a message (after the file names are set).
void SetConsoleFolder(uint8_t ConsoleType, const std::string& Folder);

// Forced: 3 seconds; else "AutoSaveTime" minutes when "AutoSave" is on; else 0.
void SetAutoSaveCountdown(bool Forced);

// ==== end of models ====

} // namespace zx
