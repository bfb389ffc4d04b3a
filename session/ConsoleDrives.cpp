/*
 * Translates between console paths and files in the per-letter drive folders, and decides which
 * session paths may be used. Both path forms are first reduced to console form, split into parts
 * and checked as text, then rebuilt on disk part by part with links resolved. The settings sit in
 * one shared tConsoleDrives; folders are listed afresh on each call, so a drive that appears or
 * goes is noticed without a refresh. A refused path comes back as an empty string, which callers
 * must test for.
 */
#include "session/ConsoleDrives.h"

#include <algorithm>
#include <cctype>

#include "foundation/LogFile.h"
#include "platform/Files.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

const char* const SessionRoots[] = {"Projects", "templates"};

// Compares byte by byte; the casts keep bytes above 127 from reaching toupper as negative values,
// which is undefined.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The entry of the folder whose name matches without regard to case; the name itself when
// none does (a file about to be written).
std::string ConsoleDrivesFolderSpelling(const std::string& Folder, const std::string& Name) {
    // An exact match wins over the whole listing first: where "show" and "Show" both exist, asking
    // for "Show" must not return whichever is listed first.
    for (const TFolderEntry& e : ListFolder(Folder))
        if (e.Name == Name) return Name;
    for (const TFolderEntry& e : ListFolder(Folder))
        if (SameText(e.Name, Name)) return e.Name;
    return Name;
}

// Empty parts are kept, so "a//b" gives "a", "", "b" and an empty text gives one empty part.
// ResolveSessionPath relies on this to refuse doubled or trailing separators.
std::vector<std::string> SplitParts(const std::string& Text) {
    std::vector<std::string> parts(1);
    for (char c : Text) {
        if (c == '\\' || c == '/') parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::string Refuse(const std::string& Path, const char* Why) {
    WriteLogLine("session path refused (" + std::string(Why) + "): " + Path);
    return {};
}

// The size test comes first, so the three indexed characters exist. A separator must follow the
// colon: "D:a.ses" is not a console path.
bool ConsoleForm(const std::string& Path) {
    return Path.size() >= 3 && Path[1] == ':' && (Path[2] == '\\' || Path[2] == '/') &&
           std::isalpha(static_cast<unsigned char>(Path[0]));
}

// Strictly inside: the folder itself does not count. The "/" test keeps "/x/Projects2/a" from
// passing as inside "/x/Projects", so Folder must come without a trailing delimiter.
bool Inside(const std::string& Name, const std::string& Folder) {
    return Name.size() > Folder.size() && Name.compare(0, Folder.size(), Folder) == 0 && Name[Folder.size()] == '/';
}

} // namespace

tConsoleDrives& ConsoleDrives() {
    static tConsoleDrives d;
    return d;
}

void ResetConsoleDrives() { ConsoleDrives() = tConsoleDrives{}; }

std::string DataDirectory() {
    const std::string& d = ConsoleDrives().DataDirectory;
    return IncludeTrailingPathDelimiter(d.empty() ? ProgramFolder() + "Drives" : d);
}

std::string InternalDriveRoot() { return std::string(1, ConsoleDrives().InternalDrive) + ":\\"; }

std::string DetectDrives() {
    std::string letters;
    for (const TFolderEntry& e : ListFolder(DataDirectory()))
        if (e.IsFolder && e.Name.size() == 1 && std::isalpha(static_cast<unsigned char>(e.Name[0])))
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(e.Name[0])));
    // Sorting has to precede unique, which drops only neighbours: folders "D", "C" and "d" give
    // "DCD", then "CDD", then "CD".
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

bool IsRemovableDrive(char Letter) {
    const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
    for (char c : ConsoleDrives().RemovableLetters)
        if (std::toupper(static_cast<unsigned char>(c)) == l) return true;
    return false;
}

char FirstRemovableDrive() {
    const std::string letters = DetectDrives();
    // Walks the ascending letters backwards: with drives "DEF" and removable "EF" the result is
    // 'f'.
    for (auto l = letters.rbegin(); l != letters.rend(); ++l)
        if (IsRemovableDrive(*l)) return static_cast<char>(std::tolower(static_cast<unsigned char>(*l)));
    return 0;
}

// Does not check that the drive exists; a missing one yields the upper-case letter as its folder
// name.
std::string DriveFolder(char Letter) {
    const std::string data = DataDirectory();
    return data + ConsoleDrivesFolderSpelling(data, std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(Letter))))) + "/";
}

std::vector<std::string> ProjectsFolders() {
    std::string letters = DetectDrives();
    // Moves the internal drive to the front and leaves the rest in order: "CDE" with internal 'D'
    // becomes "DCE".
    const auto internal = letters.find(ConsoleDrives().InternalDrive);
    if (internal != std::string::npos) {
        letters.erase(internal, 1);
        letters.insert(letters.begin(), ConsoleDrives().InternalDrive);
    }
    std::vector<std::string> roots;
    for (char l : letters) {
        const std::string folder = DriveFolder(l);
        const std::string projects = folder + ConsoleDrivesFolderSpelling(folder, "Projects");
        if (DirectoryExists(projects)) roots.push_back(projects + "/");
    }
    return roots;
}

char DriveLetterOf(const std::string& Path) {
    if (ConsoleForm(Path))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(Path[0])));
    const std::string console = ConsolePathOf(Path);
    return console.empty() ? 0 : console[0];
}

std::string ConsolePathOf(const std::string& FilePath) {
    const std::string data = DataDirectory();
    // The two extra characters guarantee that rest[0] and rest[1] exist below. The prefix is
    // compared as plain text, case included, with no links resolved.
    if (FilePath.size() < data.size() + 2 || FilePath.compare(0, data.size(), data) != 0) return {};
    const std::string rest = FilePath.substr(data.size());
    if (!std::isalpha(static_cast<unsigned char>(rest[0])) || rest[1] != '/') return {};
    // With data "/srv/Drives/", the file "/srv/Drives/d/Projects/a.ses" leaves "d/Projects/a.ses"
    // and becomes "D:\Projects\a.ses".
    std::string console(1, static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0]))));
    console += ":";
    for (char c : rest.substr(1)) console += c == '/' ? '\\' : c;
    return console;
}

std::string ConsoleFormOf(const std::string& Path) {
    if (ConsoleForm(Path)) return Path;
    const std::string console = ConsolePathOf(Path);
    return console.empty() ? Path : console;
}

std::string BareFileName(const std::string& Path) { return ExtractConsoleFileName(Path); }

std::string ResolveSessionPath(const std::string& Path, bool CreateFolders) {
    const std::string console = ConsoleForm(Path) ? Path : ConsolePathOf(Path);
    if (console.empty()) return Refuse(Path, "outside the drives");
    if (console.find('\0') != std::string::npos) return Refuse(Path, "control characters");
    // Both sources of the console form guarantee at least three characters, so substr(3) cannot
    // throw; a bare "D:\" gives one empty part and is refused below.
    const std::vector<std::string> parts = SplitParts(console.substr(3));
    for (const std::string& p : parts)
        if (p.empty() || p == "." || p == ".." || p.find(':') != std::string::npos)
            return Refuse(Path, "not a plain name");
    // At least two parts are needed, so a root folder on its own is not accepted as a file.
    if (parts.size() < 2 || std::none_of(std::begin(SessionRoots), std::end(SessionRoots),
                                         [&](const char* r) { return SameText(parts[0], r); }))
        return Refuse(Path, "not under Projects or templates");

    // Each part in the folder's own spelling; every folder on the way must exist, or is made
    // inside the root when asked.
    const std::string drive = DriveFolder(console[0]);
    // The root must be made before it is canonicalised, since an empty canonical name counts as
    // missing. The drive folder itself is not created here.
    if (CreateFolders && DirectoryExists(drive) && !DirectoryExists(drive + ConsoleDrivesFolderSpelling(drive, parts[0])))
        CreateFolder(drive + parts[0]);
    const std::string root = CanonicalFileName(drive + ConsoleDrivesFolderSpelling(drive, parts[0]));
    if (root.empty()) return Refuse(Path, "no such folder");
    // The root may itself be a link, so its real location is compared with the data directory's
    // real location.
    if (!Inside(root, CanonicalFileName(ExcludeTrailingPathDelimiter(DataDirectory()))))
        return Refuse(Path, "its root leads out of the drives");
    std::string name = drive;
    for (size_t i = 0; i < parts.size(); ++i) {
        name += ConsoleDrivesFolderSpelling(name, parts[i]);
        if (i + 1 < parts.size()) {
            if (!DirectoryExists(name)) {
                // The parent's real location is checked before creating anything; otherwise a link
                // midway could cause a folder to be made outside the root.
                const std::string parent = CanonicalFileName(ExtractFilePath(name));
                if (!CreateFolders || (parent != root && !Inside(parent, root)) || !CreateFolder(name))
                    return Refuse(Path, "no such folder");
            }
            name += "/";
        }
    }
    // With every link resolved, the file must still lie inside the root it names.
    const std::string parent = CanonicalFileName(ExtractFilePath(name));
    if (parent.empty()) return Refuse(Path, "no such folder");
    // Only the folder is canonicalised at this point, because the file may not exist yet when
    // saving.
    std::string resolved = parent + "/" + ExtractFileName(name);
    // An existing link as the last part is followed to its target, so the final test judges the
    // file that would really be opened.
    if (IsSymbolicLink(resolved)) {
        resolved = CanonicalFileName(resolved);
        if (resolved.empty()) return Refuse(Path, "dangling link");
    }
    if (!Inside(resolved, root)) return Refuse(Path, "leads out of its root");
    return resolved;
}

// Runs during static initialisation and registers the reset by name; the constant exists only to
// hold the call.
[[maybe_unused]] const bool ConsoleDrivesResetRegistered = RegisterUnitReset("ConsoleDrives", &ResetConsoleDrives);

} // namespace zx
