/*
 * Resolves a program name to an executable file, spawns it without a shell and polls for its end,
 * so that the caller's callback keeps running on the waiting thread. RunProgram asks FindProgram
 * for the path and gives up before spawning when there is none. Started and Error together tell a
 * failed start from a failed wait.
 */
#include "platform/Processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace zx {

namespace {

// Folders usually carry execute permission too; the regular-file test keeps them out.
bool ProcessIsProgram(const std::string& Path) {
    struct stat st{};
    return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(Path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindProgram(const std::string& Name) {
    if (Name.empty()) return "";
    if (Name.find('/') != std::string::npos) return ProcessIsProgram(Name) ? Name : "";
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry in PATH means the current folder: "/bin::/usr/bin" is searched as "/bin",
        // "." and "/usr/bin".
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + Name;
        if (ProcessIsProgram(candidate)) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

tProgramRun RunProgram(const std::vector<std::string>& Argv, const std::string& Folder, const std::string& OutputFile,
                       bool Append, const std::function<void()>& Poll) {
    tProgramRun run;
    const std::string program = Argv.empty() ? "" : FindProgram(Argv[0]);
    if (program.empty()) {
        run.Error = ENOENT;
        return run;
    }
    // The pointers borrow Argv's strings, and the null at the end marks where the list stops.
    std::vector<char*> args;
    for (const std::string& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, OutputFile.c_str(),
                                     O_WRONLY | O_CREAT | (Append ? O_APPEND : O_TRUNC), 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The actions run in the order they were added, so a relative OutputFile is opened from the
    // caller's folder, before the change to Folder.
    if (!Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.Error = spawned;
        return run;
    }
    run.Started = true;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A program ended by a signal has no exit code: ExitCode is -1 while Error stays 0.
            run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.Error = errno;
            return run;
        }
        if (Poll) Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace zx
