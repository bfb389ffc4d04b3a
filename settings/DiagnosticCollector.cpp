/*
 * Gathers a diagnostics report, an install log, the output of system commands and the program
 * folder's text, settings and data files into one zip. Dump drives it all: it builds the archive
 * under a logs folder on the work drive, copies it to the destination and removes the work file.
 * Step reports progress along the way, and ProcessUserMessages lets the caller stay responsive
 * during long work. An error that ends the dump is caught in Dump, which reports it and leaves
 * Saved false, so callers learn the outcome from the state.
 */
#include "settings/DiagnosticCollector.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/UnitState.h"
#include "platform/ZipFiles.h"
#include "session/FileSaveThread.h"
#include "settings/DiagnosticsReport.h"

namespace zx {

namespace {

// The order matters for network.txt: the first command starts the file, the second appends to it
// and only then has it packed. Each later command has an output file of its own.
std::vector<tDiagnosticCommand> DiagStandardCommands() {
    return {
        {{"ip", "address", "show"}, "network.txt", false, false},
        {{"ip", "neighbour", "show"}, "network.txt", true, true},
        {{"journalctl", "--system", "--no-pager", "--output=short-iso"}, "System.evtx", false, true},
        {{"journalctl", "--user", "--no-pager", "--output=short-iso"}, "Application.evtx", false, true},
    };
}

tDiagnosticCollectorState MakeCollectorState() {
    tDiagnosticCollectorState s;
    s.Commands = DiagStandardCommands();
    return s;
}

tDiagnosticCollectorState& CollectorState() {
    static tDiagnosticCollectorState s = MakeCollectorState();
    return s;
}
void ResetDiagnosticCollector() { CollectorState() = MakeCollectorState(); }
[[maybe_unused]] const bool DiagnosticCollectorResetRegistered =
    RegisterUnitReset("DiagnosticCollector", &ResetDiagnosticCollector);

// The command as the log shows it: its words, then where its output went.
std::string DiagCommandLine(const tDiagnosticCommand& c, const std::string& Output) {
    // This text is for the log and the error messages; RunProgram receives the separate words of
    // Argv. A sample is "ip address show > " followed by the output path.
    std::string line;
    for (const std::string& a : c.Argv) line += (line.empty() ? "" : " ") + a;
    return line + (c.Append ? " >> " : " > ") + Output;
}

std::string DiagCommandError(const std::string& Line, int32_t Error) {
    return "Error in command '" + Line + "' with error " + std::to_string(Error);
}

// The file kinds collected, in the order they are tested; sessions only when asked for.
bool DiagCollected(const std::string& Name, bool IncludeSession) {
    std::string ext = ExtractFileExt(Name);
    // Lower-casing lets "TRACE.LOG" count as .log. The cast to unsigned char is required because
    // tolower is undefined for negative char values.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const char* kind : {".txt", ".log", ".ini", ".ses", ".dat"})
        if (ext == kind) return std::strcmp(kind, ".ses") != 0 || IncludeSession;
    return false;
}

} // namespace

tDiagnosticCollectorState& DiagnosticCollectorState() { return CollectorState(); }

std::string DiagnosticProgramFolder() {
    const std::string& folder = Globals().ProgramFolder;
    // The configured folder wins over the platform's own answer. The trailing delimiter lets
    // callers append a file name directly.
    return IncludeTrailingPathDelimiter(folder.empty() ? ProgramFolder() : folder);
}

DiagnosticCollector::DiagnosticCollector(const std::string& aFilepath, bool bIncludeSession,
                                         DiagnosticProgressEvent ProgressCallback)
    : Destination(aFilepath), IncludeSession(bIncludeSession), OnProgress(std::move(ProgressCallback)) {
    const std::string root = CollectorState().DriveRoot.empty() ? MountPointOf(DiagnosticProgramFolder())
                                                       : IncludeTrailingPathDelimiter(CollectorState().DriveRoot);
    // With the root "/" and the destination "/media/usb/dump.zip", the archive is built as
    // "/logs/dump.zip".
    WorkPath = root + "logs/" + ExtractFileName(aFilepath);
    AppendToLogFile("Creating diagnostics information dump.");
    if (!DirectoryExists(root + "logs")) ForceDirectories(root + "logs");
}

DiagnosticCollector::~DiagnosticCollector() = default;

void DiagnosticCollector::Step() {
    ++Progress;
    if (OnProgress) OnProgress(this, Progress);
}

void DiagnosticCollector::ProcessUserMessages() {
    if (ProcessMessages) ProcessMessages();
}

void DiagnosticCollector::RunCommands(const std::string& Folder) {
    for (const tDiagnosticCommand& c : CollectorState().Commands) {
        const std::string output = Folder + c.OutputFile;
        const std::string line = DiagCommandLine(c, output);
        const tProgramRun run = RunProgram(c.Argv, Folder, output, c.Append, [this] { ProcessUserMessages(); });
        // A program this system does not have leaves its log line, as an output that never
        // appeared does; one that is there but cannot be started ends the dump.
        if (!run.Started && run.Error != ENOENT) throw EOSError(DiagCommandError(line, run.Error), run.Error);
        if (run.Error != 0) AppendToLogFile(DiagCommandError(line, run.Error));
        Step();
        if (!c.AddOutput) continue;
        // The file's presence decides, not the exit result, so partial output of a failed command
        // is still packed.
        if (FileExists(output)) {
            FZip->AddFile(output, c.OutputFile);
            // Removed at once because CollateFiles scans this same folder later and would pack
            // network.txt a second time.
            DeleteFileName(output);
        } else {
            AppendToLogFile(DiagCommandError(line, run.Error != 0 ? run.Error : ENOENT));
        }
    }
}

void DiagnosticCollector::CollateFiles(const std::string& Folder, const std::string& Prefix) {
    const std::vector<TFolderEntry> entries = ListFolder(Folder);
    for (const TFolderEntry& e : entries) {
        if (e.IsFolder || !DiagCollected(e.Name, IncludeSession)) continue;
        const std::string entry = Prefix + e.Name;
        try {
            // A file that cannot be read costs one log line and the scan goes on; other kinds of
            // exception end the dump.
            FZip->AddFile(Folder + e.Name, entry);
        } catch (const EInOutError& error) {
            AppendToLogFile("Unable to copy file '" + entry + "', due to the error '" + error.what() + "'");
        }
        ProcessUserMessages();
    }
    // Sub-folders follow after this folder's files, and the prefix grows with the path: "console/"
    // and a folder "old" give entries under "console/old/".
    for (const TFolderEntry& e : entries) {
        // A link to a folder could lead back up the tree: only the folder's own sub-folders.
        if (!e.IsFolder || IsSymbolicLink(Folder + e.Name)) continue;
        CollateFiles(Folder + e.Name + "/", Prefix + e.Name + "/");
    }
}

void DiagnosticCollector::Dump() {
    Saved = false;
    CollectorState().LastDestination = Destination;
    // Cleared before any work starts, so a dump that fails midway cannot show the success of an
    // earlier one.
    CollectorState().LastDumpSaved = false;
    const std::string folder = DiagnosticProgramFolder();
    try {
        // Starting at -1 makes the first Step report 0. With the four standard commands the last
        // value reported is 7; the file scan and the copy add none.
        Progress = -1;
        Step();
        FZip = std::make_unique<tZipWriter>(WorkPath);

        const std::string report = MakeDiagnosticsReport();
        WriteFileAtomic(folder + ReportFileName, report.data(), report.size());
        FZip->AddFile(folder + ReportFileName, ReportFileName);
        Step();

        const std::string installLog = IncludeTrailingPathDelimiter(CollectorState().InstallLogFolder) + InstallLogName;
        if (FileExists(installLog)) FZip->AddFile(installLog, InstallLogName);
        Step();

        RunCommands(folder);
        Step();

        // The session file is taken only once its save has written it whole.
        if (IncludeSession) WaitForSessionSave(true);
        // The delimiter is stripped first because the name part of a path ending in one is empty;
        // "/opt/console/" gives the prefix "console/".
        CollateFiles(folder, ExtractFileName(ExcludeTrailingPathDelimiter(folder)) + "/");
        // Closing finishes the archive with its directory, so it must precede the copy.
        FZip->Close();
        FZip.reset();

        // Names that differ only in case are two files here.
        if (WorkPath != Destination) {
            if (!CopyFileOS(WorkPath, Destination))
                throw EInOutError("Cannot copy " + WorkPath + " to " + Destination + ": " + std::strerror(errno), 0, errno);
            // Reached only after a successful copy, and only when the two paths differ; otherwise
            // this would delete the finished dump.
            DeleteFileName(WorkPath);
        }
        Saved = true;
        CollectorState().LastDumpSaved = true;
    } catch (const std::exception& e) {
        if (OnError) OnError(e.what());
        AppendToLogFile("** Diagnostic Information failed. **");
        AppendToLogFile(e.what());
        // The writer is released before its unfinished file is deleted.
        FZip.reset();
        DeleteFileName(WorkPath);
    }
}

} // namespace zx
