#pragma once
// The diagnostic log "Log.txt" in the program folder, and millisecond timing of operations.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ShortString.h"

namespace zx {

inline constexpr int64_t DefaultLogFileLimit = 16 * 1024 * 1024;

struct tLogFileState {
    // Starts every line; ends with a blank, so two blanks follow "[App]".
    tShortString<6> LogPrefix = "[App] ";
    // The console tick count remembered by StartTiming.
    std::atomic<uint32_t> TimingStart{0};
    // The log never grows past this many bytes: beyond it the oldest lines go, down to half
    // of it (a link that keeps reporting errors would otherwise fill the disk).
    std::atomic<int64_t> LogFileLimit{DefaultLogFileLimit};
};

tLogFileState& LogFileState();
// Back to the start-up values (used by tests).
void ResetLogFile();

// Formats one line with the date and time and the console tick count and appends it.
// An empty Source, ClassName or MethodName counts as absent.
void WriteLogLine(const std::string& Text, const std::string& Source = {}, const std::string& ClassName = {},
                  const std::string& MethodName = {});
// Appends Line to the log, creating the file with its title line when it is missing. Lines
// from several threads are written whole; errors are not reported. Past the size limit the
// log keeps its title line and its newest whole lines, up to half the limit.
void AppendToLogFile(const std::string& Line);

// Folds the lines a peer can make come again and again (refusals, failed sends): the first of a
// line is written at once, its repeats are counted and written as one line with their count at
// most once a second (when a repeat comes after that second, or on Flush). A few distinct lines
// are folded at a time; the line held longest gives way, its count written, to a new one.
// NowMs is a millisecond tick.
class tRepeatedLines {
public:
    using tWrite = std::function<void(const std::string& Line)>;
    static constexpr uint32_t FoldMs = 1000;
    static constexpr size_t MaxLines = 8;

    explicit tRepeatedLines(tWrite aWrite) : FWrite(std::move(aWrite)) {}
    // Count occurrences of Line at NowMs.
    void Add(const std::string& Line, uint32_t NowMs, int64_t Count = 1);
    // Writes the counts held back.
    void Flush();
    // " (N more times)" behind a line.
    static std::string Repeated(const std::string& Line, int64_t Count);

private:
    struct tHeld {
        std::string Line;
        uint32_t Since = 0;   // when a line of it was last written
        int64_t Count = 0;    // repeats since then
    };
    void Write(tHeld& Held, uint32_t NowMs);
    tWrite FWrite;
    std::vector<tHeld> FHeld;
};

void StartTiming();
// With the timing switch on, shows "Timed <Name> = <ms>ms" through the message procedure.
void LogTiming(const std::string& Name);

} // namespace zx
