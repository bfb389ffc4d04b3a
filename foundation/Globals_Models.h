#pragma once
// The console models, the session file header templates and the program globals of the
// chosen model (program files, names, options, start-up defaults).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zx {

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
    bool HideCGJoinLeave = false;   // "HideCGJoinLeave"
    // The last bank key of a layer fires the next snapshot while its bank is empty.
    bool FireNext = false;

    // The surfaces: numbers FirstSurfaceNumber .. SurfaceCount have surface forms; the centre
    // surface carries the row function keys. MasterSideSurface is the number the master faders'
    // second side is known by (0: none).
    int32_t SurfaceCount = 3;
    int32_t FirstSurfaceNumber = 0;
    int32_t CentreSectionNumber = 3;
    int32_t MasterSideSurface = 0;
    // The console moves faders (set at start); else the menu offers automation record/play.
    bool MoveFaders = true;

    // Tenths of a second until the next automatic save (see SetAutoSaveCountdown).
    uint32_t AutoSaveCountdown = 0;

    // Set until the start-up completion has run once.
    bool StartingUp = true;
    // The console runs without its hardware (no engine).
    bool OffLineMode = false;
    // The diagnostics' debug messages go to the log.
    bool DebugMessages = false;
    // 1: the soft channel strips' fader scale reads 0.0 to 1.0 instead of dB. Nothing in this
    // program sets it yet.
    uint8_t SoftChannelScaleMode = 0;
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

} // namespace zx
