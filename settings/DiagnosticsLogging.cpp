/*
 * Turns the console's live state into text and numbers for its diagnostics. Bridge messages become
 * trace lines on the calling thread and are posted to the main thread for output. Queue loads are
 * sampled once a quarter frame, held as maxima and pushed as levels on every fourth count. The
 * temperature log counts ticks down, gathers one CSV line from supplies, links, boards and cards,
 * and appends it to a file named on first use. The caller passes in the panel's values, while the
 * log switch and the quarter-frame counter are shared and cleared by a unit reset.
 */
#include "settings/DiagnosticsLogging.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "external/CueRelayCalls.h"
#include "foundation/BoardInterface.h"
#include "foundation/FiFo.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Ports.h"
#include "foundation/RTControls.h"
#include "links/DualSwitchers.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsBoards.h"
#include "settings/DiagnosticsReport.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

// LogTemperatures adds its values in this order without naming them, so a column added, dropped or
// moved here needs the same change there.
const char* const TemperatureLogHeader =
    "Time,QF,PSU A 3.3v,PSU A 5v,PSU A 12v,PSU B 3.3v,PSU B 5v,PSU B 12v,LocalIO 7v,LocalIO +15v,LocalIO -15v,"
    "LocalIO 48v,LocalIO Card 1,LocalIO Card 2,LocalIO Card 3,LocalIO Engine A Connected,LocalIO Engine B "
    "Connected,WS Upper Temp,WS Left Temp,WS Right Temp,WS Cen Temp,LocalIO Temp,Switcher Temp,VIDOD Left "
    "Temp,VIDOD Left 5v,VIDOD Right Temp,VIDOD Right 5v,VIDOD Cen Temp,VIDOD Cen 5v,Eng Host Temp,FPGA1 "
    "Temp,FPGA1 VccInt,FPGA1 VccAux,FPGA2 Temp,FPGA2 VccInt,FPGA2 VccAux,FPGA3 Temp,FPGA3 VccInt,FPGA3 "
    "VccAux,FPGA4 Temp,FPGA4 VccInt,FPGA4 VccAux,FPGA5 Temp,FPGA5 VccInt,FPGA5 VccAux,Aurora 1>2,Aurora "
    "2>1,Aurora 1>3,Aurora 3>1,Aurora 1>4,Aurora 4>1,Aurora 4>5,Aurora 5>4,PC 5v,PC 12v,KPX1 Type,KPX1 "
    "Temp,KPX2 Type,KPX2 Temp";

namespace {

tDiagnosticsLogState& DiagLogState() {
    static tDiagnosticsLogState s;
    return s;
}

uint32_t DiagQFCounter = 0;

[[maybe_unused]] const bool DiagnosticsLoggingResetRegistered = RegisterUnitReset("DiagnosticsLogging", [] {
    DiagLogState().TemperatureLogOn = false;
    DiagQFCounter = 0;
});

// Reads big-endian: 00 00 00 14 gives 20. The caller must have checked that four bytes are left at
// At.
uint32_t OSCWord(std::span<const uint8_t> Data, size_t At) {
    return uint32_t{Data[At]} << 24 | uint32_t{Data[At + 1]} << 16 | uint32_t{Data[At + 2]} << 8 | Data[At + 3];
}

// Lines longer than 255 characters go in pieces.
void AddCutLine(std::vector<std::string>& Lines, const std::string& Line) {
    // The loop below gives nothing for an empty line, so it is added here. A line of 600
    // characters gives pieces of 255, 255 and 90.
    if (Line.empty()) {
        Lines.push_back(Line);
        return;
    }
    for (size_t at = 0; at < Line.size(); at += 255) Lines.push_back(Line.substr(at, 255));
}

std::string LogFixed3(float v) { return FormatText("%2.3f", static_cast<double>(v)); }

// A link's temperature for the log: "N/A" without a link, empty while its port is not open.
std::string LogLinkTemperature(const tSurfaceLink* Link) {
    if (!Link) return "N/A";
    const auto* m = dynamic_cast<const tSurfaceMessenger*>(Link);
    if (!m || !m->PortOK()) return "";
    return FormatText("%d", m->Temperature());
}

std::string LogKPXCardName(const tKPXCard& Card) {
    std::string name = RackKindName(static_cast<uint8_t>(Card.CardType + 20));
    // Drops the first four characters of the kind name and keeps up to seven of the rest; a name
    // of four or fewer gives an empty text instead of an out-of-range substr.
    name = name.size() > 4 ? name.substr(4, 7) : std::string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string LogPCSupplies() {
    const tBoardInterface& b = BoardInterface();
    // Both results fill two columns, so missing readings do not shift the columns after them.
    if (!b.CGOSInstalled || !b.CGOSSupply5V || !b.CGOSSupply12V) return "N/A,N/A";
    return FormatText("%2.3f,%2.3f", static_cast<double>(b.CGOSSupply5V()), static_cast<double>(b.CGOSSupply12V()));
}

} // namespace

tDiagnosticsLogState& DiagnosticsLogState() { return DiagLogState(); }

uint32_t& QuarterFrameCounter() { return DiagQFCounter; }

bool DiagnosticLoggingRunning() {
    const tEngineMessageState& e = EngineMessageState();
    return e.LogEngineMessages || e.LogAllEngineMessages || e.LogEngineMeters || e.LogEngineErrors;
}

void StopDiagnosticLogging() {
    tEngineMessageState& e = EngineMessageState();
    // Clears the flags directly instead of through the 700 commands, so no "switched off" messages
    // are given.
    e.LogEngineMessages = e.LogAllEngineMessages = e.LogEngineMeters = e.LogEngineErrors = false;
    ShowEngineMessenger(false);
}

// ---- OSC trace ----

std::string OSCLogLine(const std::string& Prefix, const std::string& Peer, std::span<const uint8_t> Data,
                       int32_t Direction) {
    std::string line = Prefix + (Direction == 0 ? "OSC out to " : "OSC in from ") + Peer + ": ";
    const std::optional<tParsedOSC> parsed = ParseOSC(Data);
    if (!parsed) return line;
    line += parsed->Address + ", " + parsed->TypeTags;
    const std::vector<uint8_t>& a = parsed->Arguments;
    size_t at = 0;
    for (char tag : parsed->TypeTags) {
        // Each tag adds a comma, the leading "," of the tag text included. With tags ",if" and
        // arguments 5 and 0.5 the address is followed by ", ,if,,5,0.5".
        line += ",";
        if (tag == ',') continue;
        if (tag == 's') {
            size_t end = at;
            while (end < a.size() && a[end] != 0) ++end;
            // A string without its closing zero uses up the arguments, so the tags after it add
            // only their commas.
            if (end >= a.size()) {
                at = a.size();
                continue;
            }
            line.append(reinterpret_cast<const char*>(a.data()) + at, end - at);
            // OSC strings end in a zero and are padded to a multiple of four: from 0, "abc" ends
            // at 3 and moves on to 4, "abcd" ends at 4 and moves on to 8. This can step past the
            // end of the arguments, which is why both branches compare with the size before
            // reading.
            at = (end + 4) & ~size_t{3};
            continue;
        }
        if (at + 4 > a.size()) {
            at = a.size();
            continue;
        }
        const uint32_t word = OSCWord(a, at);
        if (tag == 'f') line += FormatText("%g", static_cast<double>(std::bit_cast<float>(word)));
        else if (tag == 'i') line += std::to_string(static_cast<int32_t>(word));
        at += 4;
    }
    return line;
}

std::vector<std::string> OSCTraceLines(int32_t Kind, const std::string& Peer, std::span<const uint8_t> Data,
                                       int32_t Direction) {
    std::vector<std::string> lines;
    if (Kind == 2) {
        std::string line = Direction == 0 ? "RAP out: " : "RAP in: ";
        for (uint8_t b : Data) line += FormatText("%2x ", b);
        AddCutLine(lines, line);
        return lines;
    }
    if (Kind != 0) return lines;
    static constexpr char Bundle[] = "#bundle";
    // The size is tested first, so that the comparison does not read past a short message.
    if (Data.size() < 7 || std::memcmp(Data.data(), Bundle, 7) != 0) {
        AddCutLine(lines, OSCLogLine("", Peer, Data, Direction));
        return lines;
    }
    lines.push_back("#bundle");
    // Each element: its size (4 bytes, big-endian), then the element. A size that runs past
    // the message ends the trace of it.
    size_t at = 16;
    // Elements start at byte 16, after the 8 bytes of "#bundle" with its zero and the 8-byte time
    // tag. A bundle with fewer than 20 bytes gives just the "#bundle" line.
    while (at + 4 <= Data.size()) {
        const uint32_t size = OSCWord(Data, at);
        at += 4;
        // The loop test keeps at within the data, so the subtraction cannot wrap, whereas at +
        // size could where size_t has 32 bits. A size of 0 still ends the loop in time, since at
        // has moved on by four.
        if (size > Data.size() - at) break;
        AddCutLine(lines, OSCLogLine("   ", Peer, Data.subspan(at, size), Direction));
        at += size;
    }
    return lines;
}

void OSCNotify(int32_t Kind, const char* Peer, const uint8_t* Data, int32_t Length, int32_t Direction) {
    const std::span<const uint8_t> data =
        Data && Length > 0 ? std::span<const uint8_t>(Data, static_cast<size_t>(Length)) : std::span<const uint8_t>();
    std::vector<std::string> lines = OSCTraceLines(Kind, Peer ? Peer : "", data, Direction);
    if (lines.empty()) return;
    // The task owns its finished lines, so the caller's Peer and Data need not outlive this call.
    // One task carries them all, which keeps the lines of a bundle together.
    MainThreadQueue().Post([lines = std::move(lines)] {
        for (const std::string& l : lines) CallMessageProc(l);
    });
}

// ---- Queue traces ----

uint8_t TraceLevel(uint8_t v) {
    if (v == 0) return 0;
    // The root lifts small loads so that they show: 1 gives 16, 64 gives 128 and 255 gives 255.
    const double level = std::round(std::sqrt(double(v)) * 255.0 / 15.9687);
    return static_cast<uint8_t>(std::min(level, 255.0));
}

std::array<uint8_t, TraceCount> TraceSources() {
    std::array<uint8_t, TraceCount> v{};
    for (auto& m : SurfaceMessengers()) {
        if (!m) continue;
        v[0] = std::max(v[0], m->ReceiveQueueSpaceUsed());
        v[1] = std::max(v[1], m->SendQueueSpaceUsed());
    }
    tRTControlsGlobals& rt = RTControls();
    v[2] = rt.InputQueue.SpaceUsed();
    v[3] = EngineMessengerOutLoad();
    v[4] = std::max(rt.FaderTallyQueue.SpaceUsed(), rt.TallyQueue.SpaceUsed());
    v[5] = rt.AutomationOutputQueue.SpaceUsed();
    // Without a connection both network traces stay at 0.
    if (NetState().NetConnected) {
        v[6] = NetReceiveQueueFill();
        v[7] = NetPeersMaxState();
    }
    return v;
}

void StoreTraces(tDiagnosticsPanelValues& Values, uint32_t QuarterFrame,
                 const std::function<void(int32_t Trace, uint8_t Level)>& Push) {
    Values.FromSurfaceText.clear();
    Values.ToSurfaceText.clear();
    for (auto& m : SurfaceMessengers()) {
        if (!m) continue;
        Values.FromSurfaceText += std::to_string(m->ReceiveQueueSpaceUsed()) + ", ";
        Values.ToSurfaceText += std::to_string(m->SendQueueSpaceUsed()) + ", ";
    }
    const std::array<uint8_t, TraceCount> now = TraceSources();
    // Keeps the peak between pushes: loads of 10, 200, 30 and 5 are pushed as the level of 200,
    // not of the last 5.
    for (int32_t t = 0; t < TraceCount; ++t) Values.Accumulators[t] = std::max(Values.Accumulators[t], now[t]);
    if (QuarterFrame % 4 != 0) return;
    for (int32_t t = 0; t < TraceCount; ++t)
        if (Push) Push(t, TraceLevel(Values.Accumulators[t]));
    // Cleared even when Push is empty, so old peaks do not pile up without a receiver.
    Values.Accumulators.fill(0);
}

// From 0 the wheel goes to 1, from 7 to 8 and from 8 back to 1.
int32_t NextRunningWheel(int32_t Current, bool Running) { return Running ? Current % 8 + 1 : 0; }

// ---- Engine message tools ----

uint32_t HexEditValue(const std::string& Text) {
    std::string digits;
    if (Text.rfind("$", 0) == 0) digits = Text.substr(1);
    else if (Text.rfind("0x", 0) == 0 || Text.rfind("0X", 0) == 0) digits = Text.substr(2);
    else return 0;
    // Eight digits are the most that fit 32 bits, so the sum below cannot overflow. A bare prefix
    // gives 0.
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t v = 0;
    for (char c : digits) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                  : -1;
        if (d < 0) return 0;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

uint32_t SpecificMessageWord1(const std::string& Text) {
    const uint32_t v = HexEditValue(Text);
    // "$2BC" becomes 0x02BC0000, while "$12345" is kept as it is.
    return v < 0x10000 ? v << 16 : v;
}

std::string FilterWordText(uint32_t Word) { return FormatText("0x%08X", Word); }

// ---- Temperature log ----

std::string LogTemperatures() {
    std::string line;
    // A value may carry commas of its own to fill several columns. The comma after the last value
    // is removed at the end.
    const auto add = [&](const std::string& v) { line += v + ","; };
    add(DateTimeText(LocalTimeNow()));
    add(std::to_string(DiagQFCounter));
    const tDualSwitcher* sw = DualSwitcher1().get();
    for (int32_t supply = 0; supply < 2; ++supply)
        for (int32_t item : {2, 1, 0}) add(LogFixed3(DualSwitcherVoltage(sw, supply, item)));
    const tLocalIOBoard& board = LocalIOBoard();
    for (int32_t item = 0; item < 4; ++item) add(LogFixed3(LocalIOSupplyValue(board, 0, item)));
    for (int32_t bit = 0; bit < 3; ++bit) add(FormatText("%d", LocalIOStateBit(board, bit) ? 1 : 0));
    for (int32_t supply = 0; supply < 2; ++supply) add(FormatText("%d", LocalIOSupplyOK(board, supply) ? 1 : 0));
    // Null entries also add a column, "N/A", so a table of four always fills the four WS columns.
    for (const auto& m : SurfaceMessengers()) add(LogLinkTemperature(m.get()));
    add(LogLinkTemperature(board.Messenger.get()));
    add(LogLinkTemperature(sw ? sw->Messenger.get() : nullptr));
    for (int32_t location = 1; location <= 3; ++location) {
        const tVIDODBoard* b = VIDODBoardAt(location);
        // Each case fills two columns: "N/A,N/A" for a missing board, temperature and voltage once
        // both have reached 1, and otherwise a lone comma, which leaves both empty.
        if (!b || !b->Present) add("N/A,N/A");
        else if (b->Temperature >= 1 && b->Voltage >= 1)
            add(FormatText("%d,%2.3f", static_cast<int32_t>(std::lround(b->Temperature)), static_cast<double>(b->Voltage)));
        else add(",");
    }
    const tKestrinHost* host = EngineHost();
    add(host ? FormatText("%d", host->HostTemperature) : "N/A");
    for (int32_t n = 1; n <= 5; ++n)
        add(FormatText("%d,%2.3f,%2.3f", EngineFPGATemperature(n), static_cast<double>(EngineFPGAVoltage(0, n)),
                       static_cast<double>(EngineFPGAVoltage(1, n))));
    for (int32_t k = 0; k < 8; ++k) add(FormatText("%d", EngineFPGAReady(k) ? 1 : 0));
    add(LogPCSupplies());
    for (int32_t slot = 0; slot < 2; ++slot) {
        const tKPXCard* card = KPXCard(slot);
        if (card && card->CardType != 0) add(LogKPXCardName(*card) + FormatText(",%d", card->Temperature));
        else add("N/A,N/A");
    }
    line.pop_back();
    return line;
}

bool WriteDiagnosticsLogLine(tDiagnosticsPanelValues& Values, const std::string& Line) {
    // The name is made once and kept in Values, so later lines go to the same file and its time is
    // that of the first line. A failed write keeps the name too, and the next line tries that file
    // again.
    if (Values.TemperatureLogFile.empty()) {
        const TLocalTime t = LocalTimeNow();
        const std::string folder =
            IncludeTrailingPathDelimiter(Globals().ProgramFolder.empty() ? ProgramFolder() : Globals().ProgramFolder);
        Values.TemperatureLogFile =
            FormatText("%sDiagnostics-%s-%04d.%02d.%02d-%02d.%02d.%02d.csv", folder.c_str(),
                       ConsoleIdentity().SerialNumber.c_str(), t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    }
    // The header goes only into a file this call makes: one that exists and refuses the
    // line is left as it is.
    if (AppendFileText(Values.TemperatureLogFile, Line + "\n", std::string(TemperatureLogHeader) + "\n")) return true;
    CallMessageProc("Diagnostics log not written: " + Values.TemperatureLogFile);
    return false;
}

void TemperatureLogTick(tDiagnosticsPanelValues& Values) {
    if (!DiagLogState().TemperatureLogOn) return;
    // The countdown starts at 0, so the first tick with the log on writes at once, and after that
    // every 100th does. While the log is off the count stands still.
    if (--Values.TemperatureCountdown > 0) return;
    WriteDiagnosticsLogLine(Values, LogTemperatures());
    // Set whether or not the write succeeded, so a failure is reported once per 100 ticks and not
    // on each one.
    Values.TemperatureCountdown = 100;
}

} // namespace zx
