#pragma once
// The engineer's logging switches (commands 700/1-8 and 10-15), the OSC trace they install in
// the command bridge, the queue loads the diagnostics panel draws as traces, and the
// temperature and supply log written as CSV while it is switched on. Log text goes to the
// message procedure.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

class tCommandList;

// Sub-IDs of the logging commands of section 700.
inline constexpr uint16_t dlAudio = 1, dlSurface = 2, dlError = 3, dlTallies = 4, dlNetwork = 5, dlWaves = 6,
                          dlOptocore = 7, dlOptocoreMessages = 8, dlOSC = 10, dlKPX = 11, dlAllAudio = 12,
                          dlAudioMeters = 13, dlSurfaceObjects = 14, dlSurfaceMeters = 15;

// The column heading of the engine message log.
extern const char* const EngineLogColumnHeader;

// Console-wide switches that have no owner of their own elsewhere; they outlive the panel.
struct tDiagnosticsLogState {
    bool LogSurfaces = false;
    bool LogTallies = false;
    bool LogOSC = false;
    // The Logging page's "Temperature Log" switch.
    bool TemperatureLogOn = false;
    // A logging command changed a switch; the open panel shows it (Sender: the panel that
    // executed it, or null).
    tListenerList<const void*> Switched{"Diagnostics logging switched"};
};
tDiagnosticsLogState& DiagnosticsLogState();

// The switch of a logging command's sub-ID as it stands; false for another sub-ID.
bool DiagnosticsLogFlag(uint16_t SubID);
// Value -1 toggles, any other value sets (value != 0); sub-ID 3 always toggles. Sender is
// passed to the listeners, so that the panel that executed the command does not refresh for it.
void DiagnosticsLogCommand(uint16_t SubID, int32_t Index, bool ToNetwork, int32_t Value, const void* Sender = nullptr);

// The engine message logging that a full resend floods: running, and stopping it (its four
// switches cleared).
bool DiagnosticLoggingRunning();
void StopDiagnosticLogging();

// ---- OSC trace ----

// The routine the bridge calls for each message: kind 0 OSC, 2 RAP; direction 0 out, 1 in.
// Any thread may call it: the lines are built at once and reach the message procedure on the
// main thread.
void OSCNotify(int32_t Kind, const char* Peer, const uint8_t* Data, int32_t Length, int32_t Direction);
// The lines one message gives (each at most 255 characters).
std::vector<std::string> OSCTraceLines(int32_t Kind, const std::string& Peer, std::span<const uint8_t> Data,
                                       int32_t Direction);
// One OSC message as a line (not cut).
std::string OSCLogLine(const std::string& Prefix, const std::string& Peer, std::span<const uint8_t> Data,
                       int32_t Direction);

// ---- Queue traces ----

inline constexpr int32_t TraceCount = 8;
// 0 for 0; else round(sqrt(v) x 255 / 15.9687).
uint8_t TraceLevel(uint8_t v);

// What one panel keeps between quarter frames: the largest load of each source since the last
// push, the two surface queue texts, the temperature log's countdown and file name.
struct tDiagnosticsPanelValues {
    std::array<uint8_t, TraceCount> Accumulators{};
    std::string FromSurfaceText, ToSurfaceText;
    int32_t TemperatureCountdown = 0;
    std::string TemperatureLogFile;
};

// The current load of each trace's source, in the order of the Queues page.
std::array<uint8_t, TraceCount> TraceSources();
// One quarter frame: the surface texts and the accumulators; on every fourth count Push is
// given the eight levels and the accumulators start again.
void StoreTraces(tDiagnosticsPanelValues& Values, uint32_t QuarterFrame,
                 const std::function<void(int32_t Trace, uint8_t Level)>& Push);

// ---- Running wheel ----

// The next glyph: while running 1..8 in turn, else 0.
int32_t NextRunningWheel(int32_t Current, bool Running);
inline const char* RunningWheelText(int32_t Wheel) { return Wheel != 0 ? "running" : "stopped"; }

// ---- Engine message tools of the Logging page ----

// A header edit's text: "$" or "0x" hexadecimal, anything else 0.
uint32_t HexEditValue(const std::string& Text);
// "Specific Message" word 1: empty 0, hexadecimal as above with a value below 0x10000 moved up
// 16 bits.
uint32_t SpecificMessageWord1(const std::string& Text);
// "0x" and eight upper-case hexadecimal digits.
std::string FilterWordText(uint32_t Word);

// ---- Temperature log ----

// The CSV header (59 columns for a surface table of four).
extern const char* const TemperatureLogHeader;
// The quarter-frame counter of the console's timecode tick.
uint32_t& QuarterFrameCounter();
// One line in the order of the header.
std::string LogTemperatures();
// Appends the line to the panel's log file, made (with the header first) only when absent; the
// file is named on first use. False when it could not be written (reported, nothing lost).
bool WriteDiagnosticsLogLine(tDiagnosticsPanelValues& Values, const std::string& Line);
// One quarter frame of the temperature log: while it is on, counts down and writes a line at 0.
void TemperatureLogTick(tDiagnosticsPanelValues& Values);

} // namespace zx
