#pragma once
// Files, folders and paths. Paths use "/"; names are kept as given (no case folding).
#include <cstdint>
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
// The mount point that holds the path: what a "drive root" is on Linux.
std::string MountPointOf(const std::string& path);

// Whole-file helpers. ReadFileBytes raises EInOutError when the file cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& name);
// Writes a temporary file in the same folder, flushes it and renames it over the target.
// An existing target keeps its permissions and owner; through a symbolic link the file it
// names is replaced and the link stays. Raises EInOutError (with the error number) on any
// failure; the old file is then untouched and no temporary is left.
void WriteFileAtomic(const std::string& name, const void* data, size_t size);
// The operating system's copy, overwriting the destination (atomically); false on failure.
bool CopyFileOS(const std::string& source, const std::string& destination);

} // namespace zx
