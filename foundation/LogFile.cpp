#include "foundation/LogFile.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

std::mutex gLogLock;

std::string LogFileName() {
    std::string folder = Globals().ProgramFolder.empty() ? ProgramFolder() : Globals().ProgramFolder;
    return IncludeTrailingPathDelimiter(folder) + "Log.txt";
}

// Keeps the first (title) line and the newest whole lines that fit in Keep bytes. The file
// is replaced whole, so that a reader never sees half of it.
void TrimLogFile(const std::string& Name, int64_t Keep) {
    std::vector<uint8_t> b;
    try {
        b = ReadFileBytes(Name);
    } catch (const EInOutError&) {
        return;
    }
    const auto titleEnd = std::find(b.begin(), b.end(), '\n');
    if (titleEnd == b.end()) return;
    const size_t title = static_cast<size_t>(titleEnd - b.begin()) + 1;
    size_t from = b.size() - std::min(b.size(), static_cast<size_t>(std::max<int64_t>(Keep, 0)));
    from = std::max(from, title);
    // Whole lines only: from the start of the first line that lies wholly inside.
    if (b[from - 1] != '\n') {
        const auto next = std::find(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), '\n');
        from = next == b.end() ? b.size() : static_cast<size_t>(next - b.begin()) + 1;
    }
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(title), b.begin() + static_cast<std::ptrdiff_t>(from));
    try {
        WriteFileAtomic(Name, b.data(), b.size());
    } catch (const EInOutError&) {
        // Left as it is; the next line tries again.
    }
}

} // namespace

tLogFileState& LogFileState() {
    static tLogFileState state;
    return state;
}

void ResetLogFile() {
    LogFileState().LogPrefix = "[App] ";
    LogFileState().TimingStart = 0;
    LogFileState().LogFileLimit = DefaultLogFileLimit;
}

void WriteLogLine(const std::string& Text, const std::string& Source, const std::string& ClassName,
                  const std::string& MethodName) {
    // Built by joining rather than through a format, so texts are kept byte for byte.
    std::string line = LogFileState().LogPrefix.str() + " " + NowText() + " " +
                       FormatText("%.10u", static_cast<unsigned>(Shared().ConsoleTickCounter.load())) + " ";
    if (!Source.empty()) {
        line += "[" + Source + "] ";
        if (Shared().DetailedLog) line += "[" + ClassName + "." + MethodName + "] ";
    } else if (!ClassName.empty() || !MethodName.empty()) {
        line += "[None] [" + ClassName + "." + MethodName + "] ";
    }
    line += Text;
    AppendToLogFile(line);
}

void AppendToLogFile(const std::string& Line) {
    const std::string name = LogFileName();
    const std::string text = Line + "\n";
    std::lock_guard lock(gLogLock);
    // One write per line, so that no other writer's bytes land inside it; a log that cannot
    // be opened is left alone.
    AppendFileText(name, text, Globals().ConsoleLongName + " Log\n");
    const int64_t limit = LogFileState().LogFileLimit;
    if (limit > 0 && FileSizeOf(name) > limit) TrimLogFile(name, limit / 2);
}

void StartTiming() { LogFileState().TimingStart = Shared().ConsoleTickCounter.load(); }

void LogTiming(const std::string& Name) {
    if (!Shared().TimingLog) return;
    const uint32_t elapsed = Shared().ConsoleTickCounter.load() - LogFileState().TimingStart.load();
    const uint64_t ms = static_cast<uint64_t>(elapsed) * 10u;
    MessageProc("Timed " + Name.substr(0, 31) + " = " + std::to_string(ms) + "ms");
}

[[maybe_unused]] const bool LogFileResetRegistered = RegisterUnitReset("LogFile", &ResetLogFile);

// ---- Repeated lines ----

std::string tRepeatedLines::Repeated(const std::string& Line, int64_t Count) {
    return Line + " (" + std::to_string(Count) + " more time" + (Count == 1 ? ")" : "s)");
}

void tRepeatedLines::Write(tHeld& Held, uint32_t NowMs) {
    const int64_t n = Held.Count;
    Held.Count = 0;
    Held.Since = NowMs;
    if (n > 0 && FWrite) FWrite(Repeated(Held.Line, n));
}

void tRepeatedLines::Add(const std::string& Line, uint32_t NowMs, int64_t Count) {
    if (Count <= 0) return;
    auto it = std::find_if(FHeld.begin(), FHeld.end(), [&](const tHeld& h) { return h.Line == Line; });
    if (it != FHeld.end()) {
        it->Count += Count;
        if (NowMs - it->Since >= FoldMs) Write(*it, NowMs);
        return;
    }
    if (FHeld.size() >= MaxLines) {
        Write(FHeld.front(), NowMs);
        FHeld.erase(FHeld.begin());
    }
    FHeld.push_back({Line, NowMs, Count - 1});
    if (FWrite) FWrite(Line);
}

void tRepeatedLines::Flush() {
    for (tHeld& h : FHeld) Write(h, h.Since);
    FHeld.clear();
}

} // namespace zx
