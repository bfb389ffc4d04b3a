#pragma once
// The console's drives: each drive letter is a folder of the configured data directory
// ("<data>/D/" is drive D:), and sessions live under each drive's "Projects" and "templates"
// folders. Console paths ("D:\Projects\Show\a.ses") name files there; names are looked up
// without regard to letter case, as on the console.
//
// A path that reaches the console from outside (a networked console, a macro, a bridge) is
// only used after ResolveSessionPath has checked that it stays inside those folders.
#include <string>
#include <vector>

namespace zx {

struct tConsoleDrives {
    // The folder with one folder per drive letter; empty: "Drives/" in the program folder.
    std::string DataDirectory;
    // The letters of drives that are removable media.
    std::string RemovableLetters;
    // The drive that holds the console program.
    char InternalDrive = 'D';
};
tConsoleDrives& ConsoleDrives();
void ResetConsoleDrives();

// The data directory in use, with a trailing "/".
std::string DataDirectory();
// Drive letter, colon and backslash of the internal drive ("D:\").
std::string InternalDriveRoot();
// The letters (upper case, in order) whose folder exists in the data directory.
std::string DetectDrives();
bool IsRemovableDrive(char Letter);
// The lower-case letter of the last removable drive (in letter order) that holds media (its
// folder is there); 0 when none.
char FirstRemovableDrive();
// The folder of a drive, with a trailing "/" (the folder's own spelling when it exists).
std::string DriveFolder(char Letter);
// The "Projects" folders of the drives that have one, internal drive first, each with a
// trailing "/".
std::vector<std::string> ProjectsFolders();

// The file a console path or a file path names, inside a drive's "Projects" or "templates"
// folder; empty (and a log line) when the path leads anywhere else: another folder, "." or ".."
// parts, a relative name, a link leading out, a missing folder on the way. CreateFolders makes
// the missing folders on the way (a save), each inside the root.
std::string ResolveSessionPath(const std::string& Path, bool CreateFolders = false);
// The console path of a file inside the data directory ("D:\Projects\a.ses"); empty outside.
std::string ConsolePathOf(const std::string& FilePath);
// A console path as given; a file path inside the data directory as its console path; anything
// else as given (the check then refuses it).
std::string ConsoleFormOf(const std::string& Path);
// The name of a console path or file path without its folder.
std::string BareFileName(const std::string& Path);
// The drive letter of a console path or of a file inside the data directory; 0 when none.
char DriveLetterOf(const std::string& Path);

} // namespace zx
