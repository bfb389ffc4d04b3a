#include "foundation/LogFile.h"

#include <mutex>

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

} // namespace

tLogFileState& LogFileState() {
    static tLogFileState state;
    return state;
}

void ResetLogFile() {
    LogFileState().LogPrefix = "[App] ";
    LogFileState().TimingStart = 0;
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
}

void StartTiming() { LogFileState().TimingStart = Shared().ConsoleTickCounter.load(); }

void LogTiming(const std::string& Name) {
    if (!Shared().TimingLog) return;
    const uint32_t elapsed = Shared().ConsoleTickCounter.load() - LogFileState().TimingStart.load();
    const uint64_t ms = static_cast<uint64_t>(elapsed) * 10u;
    MessageProc("Timed " + Name.substr(0, 31) + " = " + std::to_string(ms) + "ms");
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("LogFile", &ResetLogFile);

} // namespace zx
