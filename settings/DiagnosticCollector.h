#pragma once
// The diagnostics archive: one ZIP file with the diagnostics report, the installation log, the
// network addresses and neighbours, the system's and the applications' logs, and the text, log,
// settings and data files of the console program folder. It is built in the "logs" folder at
// the root of the program's drive and then copied to the chosen path.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zx {

class tZipWriter;

// One outside program whose output the archive carries. Its output goes to OutputFile in the
// program folder, appended or replacing what is there; AddOutput puts the file into the
// archive (and removes it from the folder).
struct tDiagnosticCommand {
    std::vector<std::string> Argv;
    std::string OutputFile;
    bool Append = false;
    bool AddOutput = false;
};

struct tDiagnosticCollectorState {
    // Run in this order: the network addresses, the neighbours, the system log, the
    // applications' log.
    std::vector<tDiagnosticCommand> Commands;
    // Where the "logs" folder is made; empty: the mount point that holds the program folder.
    std::string DriveRoot;
    // The folder that holds the installation log.
    std::string InstallLogFolder = "/var/log/";
    // The last dump: its destination and whether the archive arrived there.
    std::string LastDestination;
    bool LastDumpSaved = false;
};
tDiagnosticCollectorState& DiagnosticCollectorState();

inline constexpr const char* InstallLogName = "corvex_install_log.txt";
inline constexpr const char* ReportFileName = "report.json";
inline constexpr int32_t DiagnosticProgressSteps = 7;

class DiagnosticCollector;
using DiagnosticProgressEvent = std::function<void(DiagnosticCollector* Sender, int32_t aPosition)>;

class DiagnosticCollector {
public:
    // Keeps the paths, the flag and the event, logs the start and makes the "logs" folder.
    DiagnosticCollector(const std::string& aFilepath, bool bIncludeSession, DiagnosticProgressEvent ProgressCallback);
    ~DiagnosticCollector();
    DiagnosticCollector(const DiagnosticCollector&) = delete;
    DiagnosticCollector& operator=(const DiagnosticCollector&) = delete;

    // Builds the archive and copies it to its destination; never raises. A failure is shown
    // through OnError, logged, and leaves no work file.
    void Dump();

    std::string WorkPath;      // the drive root, "logs/", the chosen file name
    std::string Destination;   // the chosen path
    bool IncludeSession = false;
    DiagnosticProgressEvent OnProgress;
    int32_t Progress = 0;
    // Lets the user interface handle its messages during the waits and between files.
    std::function<void()> ProcessMessages;
    // Shows the error that ended a dump.
    std::function<void(const std::string& Text)> OnError;
    // Whether the last Dump put the archive at its destination.
    bool Saved = false;

private:
    void Step();
    void RunCommands(const std::string& Folder);
    void CollateFiles(const std::string& Folder, const std::string& Prefix);
    void ProcessUserMessages();
    std::unique_ptr<tZipWriter> FZip;
};

// The console program folder, with a trailing "/".
std::string DiagnosticProgramFolder();

} // namespace zx
