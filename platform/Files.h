#pragma once
// Files, folders and paths. Local paths use "/"; names are kept as given (no case folding).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zx {

// The folder of the running program, with a trailing "/". Tests may point it elsewhere.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);   // "" = back to the real one
std::string ProgramFileName();

bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);
int64_t FileSizeOf(const std::string& name);        // -1 when missing
// The last modification as a local date-time value (days since 30 Dec 1899); 0 when missing.
double FileDateOf(const std::string& name);
// Creates the folder and every missing parent; false on failure.
bool ForceDirectories(const std::string& folder);
bool DeleteFileName(const std::string& name);
bool RenameFile(const std::string& from, const std::string& to);

// What a look-up of a folder name found. Missing: the name itself is not there;
// PathMissing: a part of the path above it is not a folder.
enum class TFolderLookUp : uint8_t { Found, NotAFolder, Missing, PathMissing, AccessDenied, NameTooLong, Failed };
TFolderLookUp LookUpFolderName(const std::string& name);
// Makes one folder (its parent must exist); false on failure.
bool CreateFolder(const std::string& folder);
// Appends Text with one write per text, so that no other writer's bytes land inside it; a
// file this call creates gets FirstText before it. False when the file cannot be opened.
// A failed open never truncates an existing file.
bool AppendFileText(const std::string& name, const std::string& Text, const std::string& FirstText);

std::string ExtractFilePath(const std::string& name);   // up to and including the last "/"
std::string ExtractFileName(const std::string& name);   // after the last "/"
std::string ExtractFileExt(const std::string& name);    // from the last "." of the name part
std::string ChangeFileExt(const std::string& name, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
// The same for a path from the console side (kept in a session or settings file, sent by a
// peer or a library: "D:\\Projects\\a.ses"), where "\\" and "/" both separate folders and a
// leading drive ("D:") counts as a folder.
std::string ExtractConsoleFilePath(const std::string& name);
std::string ExtractConsoleFileName(const std::string& name);
std::string ExtractConsoleFileExt(const std::string& name);
std::string ChangeConsoleFileExt(const std::string& name, const std::string& ext);
// The mount point that holds the path: what a "drive root" is on Linux.
std::string MountPointOf(const std::string& path);

// Whole-file helpers. ReadFileBytes raises EInOutError when the file cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
// Writes a temporary file in the same folder, flushes it and renames it over the target.
// An existing target keeps its permissions and owner; through a symbolic link the file it
// names is replaced and the link stays. Raises EInOutError (with the error number) on any
// failure; the old file is then untouched and no temporary is left. A large file goes out
// through direct I/O, so its pages are not left in the system's file cache.
void WriteFileAtomic(const std::string& name, const void* data, size_t size);
// The way WriteFileAtomic writes: BySize sends a large file through direct I/O where the file
// system takes it and a small one buffered. Tests force either way; a forced direct write acts
// as refused by the file system from byte DirectRefusedFrom on.
enum class TAtomicWriteWay : uint8_t { BySize, Direct, Buffered };
void SetAtomicWriteWay(TAtomicWriteWay Way, size_t DirectRefusedFrom = SIZE_MAX);
// How this thread's last WriteFileAtomic wrote: Direct when every byte went that way.
TAtomicWriteWay LastAtomicWriteWay();
// A large file whose leading bytes go out while the rest is still being made, then committed
// as WriteFileAtomic commits: the same temporary beside it, flush and rename, the same
// permissions, owner and errors; a file never committed leaves its temporary removed and the
// target untouched. The bytes ahead go through direct I/O; where the file system will not take
// it, nothing goes ahead and the commit writes everything.
class TFileWrittenAhead {
public:
    // Offsets and lengths written ahead are whole blocks of this size.
    static constexpr size_t Block = 4096;
    // Null when no temporary can be made beside the file: WriteFileAtomic then tells why.
    static std::unique_ptr<TFileWrittenAhead> Open(const std::string& name);
    ~TFileWrittenAhead();
    TFileWrittenAhead(const TFileWrittenAhead&) = delete;
    TFileWrittenAhead& operator=(const TFileWrittenAhead&) = delete;

    // Writes Count bytes of the file at At, at or past the bytes written ahead so far (whole
    // blocks). False when they cannot go ahead; nothing more then does. Several threads may
    // write at once, each its own bytes, so that the disk has more than one write to work on;
    // it does not keep the windows painting.
    bool WriteAhead(size_t At, const uint8_t* Data, size_t Count);
    // The file's first bytes written ahead: those before the first that did not go.
    size_t WrittenAhead() const;
    // Gives the file room for about Bytes on the disk before bytes go ahead: a write ahead then
    // only fills the file, and writes beside it need not wait for each other. The commit cuts
    // the file to its size. Nothing where the file system cannot; at most once.
    void Reserve(size_t Bytes);
    // The file is Size bytes at Data: the ones not written ahead go out, and the ones in
    // [AgainFrom, AgainTo) again (they changed after they went ahead); flush and rename.
    // Raises EInOutError as WriteFileAtomic does.
    // A file it replaces is let go on a thread beside (WaitForReplacedFiles).
    void Commit(const uint8_t* Data, size_t Size, size_t AgainFrom, size_t AgainTo);

private:
    struct tOpened;

public:
    explicit TFileWrittenAhead(tOpened&& Opened);

private:
    void Abandon();

    std::string FName, FTarget, FTempName;
    int FHandle = -1;
    bool FDirectSet = false;   // the handle writes directly
    // What went ahead, shared by the threads that write ahead.
    struct tWent;
    std::unique_ptr<tWent> FWent;
};
// Returns once the files the written-ahead commits replaced are let go.
void WaitForReplacedFiles();
// One entry of a folder listing ("." and ".." are left out). ModifiedTime: seconds since
// 1970 (UTC), 0 when unknown.
struct TFolderEntry {
    std::string Name;
    bool IsFolder = false;
    int64_t Size = 0;
    int64_t ModifiedTime = 0;
};
// The entries of a folder in the system's order; empty when it cannot be read. Symbolic links
// are listed as what they lead to.
std::vector<TFolderEntry> ListFolder(const std::string& folder);
// The last-write time (seconds since 1970, UTC); -1 when it cannot be read.
int64_t FileModifiedTime(const std::string& name);
// Puts a last-write time back on a file; false on failure.
bool SetFileModifiedTime(const std::string& name, int64_t Time);
// A local time as "dd/mm/yy hh:nn"; empty for 0.
std::string ShortFileTimeText(int64_t Time);
// Renames without replacing: false (errno EEXIST) when the target exists.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
// The same for a file or a folder, giving 0 on success or the system's error code.
int32_t RenameNoReplaceError(const std::string& from, const std::string& to);
// Removes a folder with everything in it; links inside are removed, never followed. False
// when something could not be removed.
bool DeleteFolderTree(const std::string& folder);
// The full path of a name relative to the current folder, "." and ".." taken out (no link resolved).
std::string ExpandFileName(const std::string& name);
// The path with every symbolic link, "." and ".." resolved; empty when a part is missing.
std::string CanonicalFileName(const std::string& name);
// Whether the name is a symbolic link itself (dangling or not).
bool IsSymbolicLink(const std::string& name);
// The operating system's copy, overwriting the destination (atomically); false on failure.
bool CopyFileOS(const std::string& source, const std::string& destination);

} // namespace zx
