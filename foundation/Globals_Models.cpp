// Console model table, session file header templates, program files and the auto-save
// countdown.
#include "foundation/Globals_Models.h"

#include <cstring>

#include "foundation/Globals_Limits.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"

namespace zx {

namespace {

// Supplies the fixed facts of each console type and applies them to the global settings.
// SetConsoleFolder is the centre: it derives the session paths from a folder, then looks up the
// model for its settings file, names and the code stamped into the header templates. The templates
// need their other bytes filled beforehand, as InitialHeaderTemplates does. The smaller functions
// answer table questions per type, and SetAutoSaveCountdown turns the auto-save settings into a
// counter.
constexpr std::array<char, 3> C(const char (&s)[4]) { return {s[0], s[1], s[2]}; }

// Types 2..27; type 13 has empty entries and a code of three zero bytes.
constexpr std::array<tConsoleModel, 26> ModelTable{{
    //  Display name   Long name            Short name           Settings file   Code
    {"WPC-II",      "Broadline Console", "Broadline Console", "WPC.INI",      C("WPC")},  // 2
    {"WS-3",        "WS3",               "WS3",               "WS3.INI",      C("WS3")},  // 3
    {"W4",          "W4",                "W4",                "W4.INI",       C("W4 ")},  // 4
    {"W5 Live",     "W5",                "W5",                "W5.INI",       C("W5 ")},  // 5
    {"WS-3B",       "WS3B",              "WS3B",              "WS3B.INI",     C("WS3")},  // 6
    {"W5 Theatre",  "W5T",               "W5T",               "W5T.INI",      C("W5 ")},  // 7
    {"WS-00",       "WS00",              "WS00",              "WS00.INI",     C("WS0")},  // 8
    {"WS-00B",      "WS00",              "WS00",              "WS00.INI",     C("WS0")},  // 9
    {"W5 TC",       "W5TC",              "W5TC",              "W5TC.INI",     C("W5 ")},  // 10
    {"W1",          "W1",                "W1",                "W1.INI",       C("W1 ")},  // 11
    {"W1T",         "W1T",               "W1T",               "W1T.INI",      C("W1 ")},  // 12
    {"",            "",                  "",                  "",             {0, 0, 0}}, // 13
    {"ZX7",         "ZX7",               "ZX7",               "ZX7.INI",      C("ZX7")},  // 14
    {"ZX8",         "ZX8",               "ZX8",               "ZX8.INI",      C("ZX8")},  // 15
    {"ZX9",         "ZX9",               "ZX9",               "ZX9.INI",      C("ZX9")},  // 16
    {"ZX10",        "ZX10",              "ZX10",              "ZX10.INI",     C("ZX8")},  // 17
    {"ZX11",        "ZX11",              "ZX11",              "ZX11.INI",     C("ZX9")},  // 18
    {"ZX5",         "ZX5",               "ZX5",               "ZX5.INI",      C("ZX5")},  // 19
    {"ZX5-CS",      "ZX5-CS",            "ZX5-CS",            "ZX5-CS.INI",   C("ZX5")},  // 20
    {"ZX7Sv",       "ZX7Sv",             "ZX7Sv",             "ZX7Sv.INI",    C("ZXS")},  // 21
    {"ZX12",        "ZX12",              "ZX12",              "ZX12.INI",     C("ZXC")},  // 22
    {"Solvane3",    "Solvane3",          "Solvane3",          "Solvane3.ini", C("Sv3")},  // 23
    {"Solvane5",    "Solvane5",          "Solvane5",          "Solvane5.ini", C("Sv5")},  // 24
    {"Solvane2",    "Solvane2",          "Solvane2",          "Solvane2.ini", C("Sv2")},  // 25
    {"Solvane8",    "Solvane8",          "Solvane8",          "Solvane8.ini", C("Sv8")},  // 26
    {"Solvane1",    "Solvane1",          "Solvane1",          "Solvane1.ini", C("Sv1")},  // 27
}};

// Returned for types outside the table, so callers of ConsoleModel get a usable reference and need
// no null test.
constexpr tConsoleModel EmptyModel{"", "", "", "", {0, 0, 0}};

// By console type 14..27; 0 stands for "the current bussing setting".
constexpr std::array<uint8_t, 14> SavedBussingModeTable{
    // 14 15 16 17 18 19 20 21 22 23 24 25 26 27
       0, 4, 4, 4, 4, 0, 8, 8, 4, 8, 8, 8, 8, 8};

struct tSetsKept {
    uint8_t Normal;     // destination setting other than 2
    uint8_t Setting2;   // destination setting 2
};
constexpr std::array<tSetsKept, 14> ChannelSetsKeptTable{{
    {24, 32}, {8, 8}, {8, 8}, {24, 24}, {8, 8}, {24, 24}, {24, 24},   // 14..20
    {24, 32}, {8, 8}, {12, 24}, {24, 24}, {8, 16}, {32, 32}, {8, 16}, // 21..27
}};

// The position in this list decides which of the four header templates carries which kind.
const char* const HeaderKinds[4] = {".CON", ".SES", ".MIX", ".LIB"};

const char* const NoConsoleMessage =
    "Cannot find Corvex console software.\r\n\r\nPlease ensure this program is run from\r\n"
    "the console's program folder.";

std::string GlobalsModelsCut31(const char* s) { return std::string(s).substr(0, 31); }

// Folder and name joined by exactly one "/".
std::string InFolder(const std::string& folder, const std::string& name) {
    return IncludeTrailingPathDelimiter(folder) + name;
}

} // namespace

const tConsoleModel& ConsoleModel(int32_t ConsoleType) {
    if (ConsoleType < FirstModelType || ConsoleType > LastModelType) return EmptyModel;
    return ModelTable[static_cast<size_t>(ConsoleType - FirstModelType)];
}

// Bit 0x10 selects variant 1, except on type 21, which stays at 0. The result fits the Variant
// argument of ChannelLimit.
uint8_t ConsoleVariantFor(uint8_t ExtensionsUsed, uint8_t ConsoleType) {
    return ((ExtensionsUsed & 0x10) != 0 && ConsoleType != 21) ? 1 : 0;
}

uint8_t SavedBussingMode(uint8_t ConsoleType, uint8_t CurrentBussingMode) {
    if (ConsoleType < FirstLimitConsoleType || ConsoleType > LastLimitConsoleType)
        return CurrentBussingMode;
    // Type 17 reads entry 3 and gets 4 whatever the current mode; type 19 reads 0 and keeps the
    // current mode.
    uint8_t mode = SavedBussingModeTable[ConsoleType - FirstLimitConsoleType];
    return mode == 0 ? CurrentBussingMode : mode;
}

// Type 23 gives 24 for destination setting 2 and 12 for any other. Types outside 14..27 give 32.
uint8_t ChannelSetsKept(uint8_t ConsoleType, int32_t DestinationSetting) {
    if (ConsoleType < FirstLimitConsoleType || ConsoleType > LastLimitConsoleType) return 32;
    const tSetsKept& e = ChannelSetsKeptTable[ConsoleType - FirstLimitConsoleType];
    return DestinationSetting == 2 ? e.Setting2 : e.Normal;
}

std::array<tHeaderTemplate, 4> InitialHeaderTemplates() {
    std::array<tHeaderTemplate, 4> t{};
    for (size_t k = 0; k < 4; ++k) {
        tHeaderTemplate& h = t[k];
        // The spaces go in first, so the gaps between the fields stay blank. The copies below take
        // exact lengths and leave out the terminating zeros of the texts.
        h.fill(' ');
        std::memcpy(h.data(), "Corvex", 6);
        std::memcpy(h.data() + 15, HeaderKinds[k], 4);
        std::memcpy(h.data() + 19, " vO   ", 6);
        // A carriage return and a zero byte follow the text, which ends at byte 24.
        h[25] = 13;
        h[26] = 0;
    }
    return t;
}

void SetConsoleFolder(uint8_t ConsoleType, const std::string& Folder) {
    tGlobals& g = Globals();
    // The running program's folder keeps its case: Linux paths are case-sensitive.
    std::string folder = Folder.empty() ? ProgramFolder() : Folder;
    // A trailing "/" goes, except on a drive root (the mount point itself).
    if (folder.size() > 1 && folder.back() == '/' &&
        IncludeTrailingPathDelimiter(folder) != MountPointOf(folder))
        folder.pop_back();
    // Stored before the type is tested, so the folder and session paths are set even when no
    // console is found.
    g.ProgramFolder = folder;

    g.StartupSessionFile = InFolder(folder, "startup.ses");
    g.SessionFile = InFolder(folder, "_session.ses");
    // Needs SessionFile from the line above, as the drive is worked out from the full path.
    g.SessionDrive = MountPointOf(g.SessionFile);

    // Type 0 means no console was found. The message is shown and the session's console type,
    // names, settings paths and header codes keep their earlier values.
    if (ConsoleType == 0) {
        CallMessageProc(NoConsoleMessage);
        return;
    }

    Session().ConsoleType = ConsoleType;
    const tConsoleModel& m = ConsoleModel(ConsoleType);
    const std::string settingsName = m.SettingsFileName;
    // Longer than four characters means there is a name before the extension, so the cut below is
    // valid: "ZX7.INI" leads to "ZX7.pre" in the same folder. Type 13 and unknown types have an
    // empty name and take the other branch.
    if (settingsName.size() > 4) {
        g.SettingsFile = InFolder(folder, settingsName);
        g.PresetsFile = g.SettingsFile.substr(0, g.SettingsFile.size() - 4) + ".pre";
    } else {
        // A model without a settings file names none (not the folder itself).
        g.SettingsFile.clear();
        // Cleared as well, so no presets path of an earlier model remains.
        g.PresetsFile.clear();
    }
    g.ConsoleDisplayName = GlobalsModelsCut31(m.DisplayName);
    g.ConsoleLongName = GlobalsModelsCut31(m.LongName);
    g.ConsoleShortName = GlobalsModelsCut31(m.ShortName);
    // Only the code bytes change. The code has no terminating zero, so its fixed length is copied;
    // shorter codes are padded with a space in the table, as in "W5 ".
    for (tHeaderTemplate& h : g.HeaderTemplates)
        std::memcpy(h.data() + HeaderCodeOffset, m.Code.data(), HeaderCodeLength);
}

// Forced wins over the AutoSave switch and gives a countdown of 30. Otherwise AutoSaveTime counts
// in minutes, and with AutoSave off the countdown is 0.
void SetAutoSaveCountdown(bool Forced) {
    tGlobals& g = Globals();
    int64_t seconds = 0;
    if (Forced)
        seconds = 3;
    else if (g.AutoSave)
        seconds = static_cast<int64_t>(g.AutoSaveTime) * 60;
    // The counter runs in tenths of a second: 5 minutes are 300 seconds, or 3000. A negative time
    // ends as 0 instead of wrapping to a huge unsigned value.
    int64_t tenths = seconds * 1000 / 100;
    g.AutoSaveCountdown = tenths < 0 ? 0 : static_cast<uint32_t>(tenths);
}

} // namespace zx
