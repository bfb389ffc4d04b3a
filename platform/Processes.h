#pragma once
// Other programs run to their end: started from an argument list (no shell, so no word of it
// is ever taken apart or expanded), their standard output written to a file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zx {

struct tProgramRun {
    // 0 when the program ran to its end; else the system's error code: ENOENT when the
    // program is not found, or why it could not be started or waited for.
    int32_t Error = 0;
    // The program was started (Error then tells a failed wait).
    bool Started = false;
    int32_t ExitCode = -1;
};

// Runs Argv (Argv[0] looked up in the search path when it holds no "/") in Folder, with no
// input, its standard output to OutputFile (appended or replaced) and its errors discarded.
// Waits for its end, calling Poll every 10 ms meanwhile.
tProgramRun RunProgram(const std::vector<std::string>& Argv, const std::string& Folder, const std::string& OutputFile,
                       bool Append, const std::function<void()>& Poll);

// The path of a program found in the search path ("" when it is not there).
std::string FindProgram(const std::string& Name);

} // namespace zx
