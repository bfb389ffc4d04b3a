#include "foundation/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "foundation/Globals_Models.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/SysTime.h"

namespace zx {

namespace {

std::mutex gLogLock;

std::string LogFileName() {
    std::string folder = Globals().ProgramFolder.empty() ? ProgramFolder() : Globals().ProgramFolder;
    return IncludeTrailingPathDelimiter(folder) + "Log.txt";
}

// One write call per line, so that no other writer's bytes land inside it.
void WriteWhole(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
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
    // Open for appending only; a failed open never truncates an existing log.
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) WriteWhole(fd, Globals().ConsoleLongName + " Log\n");
        else if (errno == EEXIST) fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);   // another process made it
    }
    if (fd < 0) return;
    WriteWhole(fd, text);
    ::close(fd);
}

void StartTiming() { LogFileState().TimingStart = Shared().ConsoleTickCounter.load(); }

void LogTiming(const std::string& Name) {
    if (!Shared().TimingLog) return;
    const uint32_t elapsed = Shared().ConsoleTickCounter.load() - LogFileState().TimingStart.load();
    const uint64_t ms = static_cast<uint64_t>(elapsed) * 10u;
    MessageProc("Timed " + Name.substr(0, 31) + " = " + std::to_string(ms) + "ms");
}

} // namespace zx
