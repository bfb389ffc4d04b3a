#pragma once
// The console's diagnostics switches (command section 700): which links log their messages,
// and the console flags the diagnostics panel reads that no other unit keeps.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr uint16_t DiagnosticsCommandSection = 700;
// Sub-IDs of section 700.
inline constexpr uint16_t dcPanel = 0, dcLogAudio = 1, dcLogSerial = 2, dcLogErrors = 3, dcLogTallies = 4,
                          dcLogNetwork = 5, dcLogWaves = 6, dcLogOptocoreEvents = 7, dcLogOptocoreMessages = 8,
                          dcInternalLight = 9, dcLogOSC = 10, dcLogKPX = 11, dcLogAllAudio = 12, dcLogAudioMeters = 13,
                          dcLogSurfaceObjects = 14, dcLogSurfaceLCDMeters = 15;

// The column header of the decoded engine message log.
inline constexpr const char* EngineLogColumnHeader =
    "         Cnt  St  MoPa Seq Ch  Band   Data                 CheckSum\r\n"
    "          --  --  -------- --------   --------  --------   --------";

struct tDiagnosticsConsole {
    // Set by console start-up code outside this program: off here.
    bool ExtendedDiagnostics = false;
    bool MatrixNode = false;
    // 0 until the engine reports; 1, 2, 3 or 5.
    uint8_t EngineHardwareKind = 0;
    // The engine reports running; nothing in this program sets it.
    bool EngineRunning = false;
    // Nothing in this program fills these.
    std::string ConsoleIPAddress, ConsoleSubnetMask;
    // Optocore in use, and its second loop alone (both loops: the Optocore state's dual loop).
    bool OptocoreInUse = false;
    bool OptocoreSecondLoopOnly = false;
    // The program's controller-export switch: off.
    bool ControllerExport = false;
    // The engine message log shows raw hexadecimal words instead of decoded columns.
    bool EngineLogRawHex = false;
    bool TallyLogging = false;
    bool OSCLogging = false;
};
tDiagnosticsConsole& DiagnosticsConsole();

// The OSC trace the command bridge library calls while OSC logging is on; set by the trace's
// unit (null: none installed).
using tDiagnosticsOSCTrace = void(int32_t Kind, const char* Peer, const uint8_t* Data, int32_t Length,
                                  int32_t Direction);
void SetDiagnosticsOSCTrace(tDiagnosticsOSCTrace* Routine);

// 700/1-8 and 10-15: -1 toggles the switch, any other value sets it to (Value != 0); 700/3
// always toggles. Each says what it switched through the message procedure.
void DiagnosticsLogCommand(uint16_t SubID, int32_t Index, bool ToNetwork, int32_t Value);
// The switch a logging command sets, as it is now.
bool DiagnosticsLogging(uint16_t SubID);

} // namespace zx
