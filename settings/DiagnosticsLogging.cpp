#include "settings/DiagnosticsLogging.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "external/CueRelayCalls.h"
#include "external/WavesLink.h"
#include "foundation/FiFo.h"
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
#include "links/Optocore.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"
#include "settings/DiagnosticsBoards.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"

namespace zx {

const char* const EngineLogColumnHeader =
    "         Cnt  St  MoPa Seq Ch  Band   Data                 CheckSum\r\n"
    "          --  --  -------- --------   --------  --------   --------";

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
    tDiagnosticsLogState& s = DiagLogState();
    s.LogSurfaces = s.LogTallies = s.LogOSC = s.TemperatureLogOn = false;
    s.Switched.Clear();
    DiagQFCounter = 0;
});

void SayLog(const std::string& Text) { CallMessageProc(Text); }

const char* LogOnOff(bool On) { return On ? "on" : "off"; }

tSurfaceMessenger* LogMessengerOf(tSurfaceLink* Link) { return dynamic_cast<tSurfaceMessenger*>(Link); }

uint32_t OSCWord(std::span<const uint8_t> Data, size_t At) {
    return uint32_t{Data[At]} << 24 | uint32_t{Data[At + 1]} << 16 | uint32_t{Data[At + 2]} << 8 | Data[At + 3];
}

// Lines longer than 255 characters go in pieces.
void AddCutLine(std::vector<std::string>& Lines, const std::string& Line) {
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
    name = name.size() > 4 ? name.substr(4, 7) : std::string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// PENDING board access
std::string LogPCSupplies() { return "N/A,N/A"; }
std::string LogSerialNumber() { return ""; }
int32_t LogKPXTemperature(const tKPXCard&) { return 0; }

} // namespace

tDiagnosticsLogState& DiagnosticsLogState() { return DiagLogState(); }

uint32_t& QuarterFrameCounter() { return DiagQFCounter; }

bool DiagnosticsLogFlag(uint16_t SubID) {
    const tDiagnosticsLogState& s = DiagLogState();
    switch (SubID) {
    case dlAudio: return EngineMessageState().LogEngineMessages;
    case dlSurface: return s.LogSurfaces;
    case dlError: return EngineMessageState().LogEngineErrors;
    case dlTallies: return s.LogTallies;
    case dlNetwork: return NetState().NetworkLog;
    case dlWaves: return WavesLink().WavesLogging;
    case dlOptocore: return OptocoreState().LogOptocore;
    case dlOptocoreMessages: return OptocoreState().LogOptocoreMessages;
    case dlOSC: return s.LogOSC;
    case dlKPX: return KPXState().LogKPXMessages;
    case dlAllAudio: return EngineMessageState().LogAllEngineMessages;
    case dlAudioMeters: return EngineMessageState().LogEngineMeters;
    case dlSurfaceObjects: return SurfaceObjectSettings().LogSurfaceObjects;
    case dlSurfaceMeters: return SurfaceObjectSettings().LogSurfaceMeters;
    default: return false;
    }
}

void DiagnosticsLogCommand(uint16_t SubID, int32_t Index, bool ToNetwork, int32_t Value, const void* Sender) {
    (void)Index;
    (void)ToNetwork;
    const bool old = DiagnosticsLogFlag(SubID);
    const bool on = (Value == -1 || SubID == dlError) ? !old : Value != 0;
    tDiagnosticsLogState& s = DiagLogState();
    tEngineMessageState& engine = EngineMessageState();
    switch (SubID) {
    case dlAudio:
        engine.LogEngineMessages = on;
        if (on) {
            SayLog("Audio Engine logging switched on");
            SayLog(EngineLogColumnHeader);
        } else {
            SayLog("Audio Engine logging switched off");
            engine.LogAllEngineMessages = false;
            engine.LogEngineMeters = false;
        }
        ShowEngineMessenger(on);
        break;
    case dlSurface:
        s.LogSurfaces = on;
        if (tSurface* surface = GlobalSurface()) surface->SetLogging(on);
        if (tSurfaceMessenger* m = LogMessengerOf(LocalIOBoard().Messenger.get())) m->Logging = on;
        if (DualSwitcher1())
            if (tSurfaceMessenger* m = LogMessengerOf(DualSwitcher1()->Messenger.get())) m->Logging = on;
        SayLog(std::string("Surface logging switched ") + LogOnOff(on));
        break;
    case dlError:
        engine.LogEngineErrors = on;
        SayLog(std::string("Error logging switched ") + LogOnOff(on));
        break;
    case dlTallies:
        s.LogTallies = on;
        SayLog(std::string("Tallies logging switched ") + LogOnOff(on));
        break;
    case dlNetwork:
        NetState().NetworkLog = on;
        SayLog(std::string("Network logging switched ") + LogOnOff(on));
        break;
    case dlWaves:
        WavesLink().WavesLogging = on;
        SayLog(std::string("Waves logging switched ") + LogOnOff(on));
        break;
    case dlOptocore:
        OptocoreState().LogOptocore = on;
        SayLog(on ? "Optocore logging switched on (use ctrl-P for all messages)" : "Optocore logging switched off");
        break;
    case dlOptocoreMessages:
        OptocoreState().LogOptocoreMessages = on;
        SayLog(on ? "Optocore messages logged (when Optocore logging switched on)" : "Optocore message not logged");
        break;
    case dlOSC:
        if (!CueRelayPresent()) return;
        s.LogOSC = on;
        SetNotifyOSCCommand(on ? &OSCNotify : nullptr);
        SayLog(std::string("OSC logging switched ") + LogOnOff(on));
        break;
    case dlKPX:
        KPXState().LogKPXMessages = on;
        SayLog(std::string("KPX logging switched ") + LogOnOff(on));
        for (int32_t slot = 0; slot < 2; ++slot)
            if (tKPXCard* card = KPXCard(slot)) RackShowMessenger(*card, on);
        break;
    case dlAllAudio:
        engine.LogAllEngineMessages = on;
        if (on) {
            SayLog("Audio Engine logging all messages");
            SayLog(EngineLogColumnHeader);
        } else {
            SayLog("Audio Engine not logging all messages");
        }
        break;
    case dlAudioMeters:
        engine.LogEngineMeters = on;
        if (on) {
            SayLog("Audio Engine Meters logging switched on");
            SayLog(EngineLogColumnHeader);
        } else {
            SayLog("Audio Engine Meters logging switched off");
        }
        break;
    // The surface objects' switches say what they did themselves.
    case dlSurfaceObjects: SetLogSurfaceObjects(on); break;
    case dlSurfaceMeters: SetLogSurfaceMeters(on); break;
    default: return;
    }
    if (!s.Switched.Empty()) s.Switched.Announce(Sender);
}

bool DiagnosticLoggingRunning() {
    const tEngineMessageState& e = EngineMessageState();
    return e.LogEngineMessages || e.LogAllEngineMessages || e.LogEngineMeters || e.LogEngineErrors;
}

void StopDiagnosticLogging() {
    tEngineMessageState& e = EngineMessageState();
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
        line += ",";
        if (tag == ',') continue;
        if (tag == 's') {
            size_t end = at;
            while (end < a.size() && a[end] != 0) ++end;
            if (end >= a.size()) {
                at = a.size();
                continue;
            }
            line.append(reinterpret_cast<const char*>(a.data()) + at, end - at);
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
    if (Data.size() < 7 || std::memcmp(Data.data(), Bundle, 7) != 0) {
        AddCutLine(lines, OSCLogLine("", Peer, Data, Direction));
        return lines;
    }
    lines.push_back("#bundle");
    // Each element: its size (4 bytes, big-endian), then the element. A size that runs past
    // the message ends the trace of it.
    size_t at = 16;
    while (at + 4 <= Data.size()) {
        const uint32_t size = OSCWord(Data, at);
        at += 4;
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
    MainThreadQueue().Post([lines = std::move(lines)] {
        for (const std::string& l : lines) CallMessageProc(l);
    });
}

// ---- Queue traces ----

uint8_t TraceLevel(uint8_t v) {
    if (v == 0) return 0;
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
    for (int32_t t = 0; t < TraceCount; ++t) Values.Accumulators[t] = std::max(Values.Accumulators[t], now[t]);
    if (QuarterFrame % 4 != 0) return;
    for (int32_t t = 0; t < TraceCount; ++t)
        if (Push) Push(t, TraceLevel(Values.Accumulators[t]));
    Values.Accumulators.fill(0);
}

int32_t NextRunningWheel(int32_t Current, bool Running) { return Running ? Current % 8 + 1 : 0; }

// ---- Engine message tools ----

uint32_t HexEditValue(const std::string& Text) {
    std::string digits;
    if (Text.rfind("$", 0) == 0) digits = Text.substr(1);
    else if (Text.rfind("0x", 0) == 0 || Text.rfind("0X", 0) == 0) digits = Text.substr(2);
    else return 0;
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
    return v < 0x10000 ? v << 16 : v;
}

std::string FilterWordText(uint32_t Word) { return FormatText("0x%08X", Word); }

// ---- Temperature log ----

std::string LogTemperatures() {
    std::string line;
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
    for (const auto& m : SurfaceMessengers()) add(LogLinkTemperature(m.get()));
    add(LogLinkTemperature(board.Messenger.get()));
    add(LogLinkTemperature(sw ? sw->Messenger.get() : nullptr));
    for (int32_t location = 1; location <= 3; ++location) {
        const tVIDODBoard* b = VIDODBoardAt(location);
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
        if (card && card->CardType != 0) add(LogKPXCardName(*card) + FormatText(",%d", LogKPXTemperature(*card)));
        else add("N/A,N/A");
    }
    line.pop_back();
    return line;
}

bool WriteDiagnosticsLogLine(tDiagnosticsPanelValues& Values, const std::string& Line) {
    if (Values.TemperatureLogFile.empty()) {
        const TLocalTime t = LocalTimeNow();
        Values.TemperatureLogFile =
            FormatText("%sDiagnostics-%s-%04d.%02d.%02d-%02d.%02d.%02d.csv", ProgramFolder().c_str(),
                       LogSerialNumber().c_str(), t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
    }
    // The header goes only into a file this call makes: one that exists and refuses the
    // line is left as it is.
    if (AppendFileText(Values.TemperatureLogFile, Line + "\n", std::string(TemperatureLogHeader) + "\n")) return true;
    CallMessageProc("Diagnostics log not written: " + Values.TemperatureLogFile);
    return false;
}

void TemperatureLogTick(tDiagnosticsPanelValues& Values) {
    if (!DiagLogState().TemperatureLogOn) return;
    if (--Values.TemperatureCountdown > 0) return;
    WriteDiagnosticsLogLine(Values, LogTemperatures());
    Values.TemperatureCountdown = 100;
}

} // namespace zx
