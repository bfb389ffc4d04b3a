#pragma once
// The OSC trace that command 700/10 installs in the command bridge, the engine logging a full
// resend stops, the queue loads the diagnostics panel draws as traces, and the temperature and
// supply log written as CSV while it is switched on. Log text goes to the message procedure.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>


namespace zx {

// The Logging page's "Temperature Log" switch; it outlives the panel.
struct tDiagnosticsLogState {
    bool TemperatureLogOn = false;
};
tDiagnosticsLogState& DiagnosticsLogState();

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
