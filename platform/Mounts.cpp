/*
 * Lists the mounted file systems from the system's mounts table and marks those whose block device
 * has its removable flag set. Each line is split into fields, its names are unescaped, and the
 * device is looked up in the block folder. Both paths sit in one shared record that can be
 * replaced.
 */
#include "platform/Mounts.h"

#include <fstream>
#include <sstream>

#include "platform/Files.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tMountSources {
    std::string MountsFile = "/proc/self/mounts";
    std::string BlockFolder = "/sys/class/block/";
};
tMountSources& MountSources() {
    static tMountSources s;
    return s;
}
[[maybe_unused]] const bool MountsResetRegistered =
    RegisterUnitReset("Mounts", [] { MountSources() = tMountSources{}; });

// The list writes blanks, tabs, new lines and backslashes in names as three octal digits.
std::string MountUnescape(const std::string& Field) {
    std::string out;
    for (size_t i = 0; i < Field.size(); ++i) {
        // All three digits must be there: "\040" is octal 40, so 32, a blank. A backslash without
        // them is copied as it stands.
        if (Field[i] == '\\' && i + 3 < Field.size()) {
            const std::string digits = Field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += Field[i];
    }
    return out;
}

// A file that is missing or empty counts as not set.
bool MountFlagSet(const std::string& File) {
    std::ifstream in(File);
    std::string value;
    return in && std::getline(in, value) && value == "1";
}

bool MountRemovable(const std::string& Device) {
    if (Device.rfind("/dev/", 0) != 0) return false;
    const std::string name = ExtractFileName(Device);
    if (name.empty()) return false;
    // For "/dev/sdb1" this is the entry sdb1, a link into the device tree, so ".." leads to the
    // folder of its disk and not back to the block folder.
    const std::string block = IncludeTrailingPathDelimiter(MountSources().BlockFolder) + name + "/";
    // A partition has no flag of its own: the disk above it has.
    return MountFlagSet(block + "removable") || MountFlagSet(block + "../removable");
}

} // namespace

std::vector<tMountPoint> MountList() {
    std::vector<tMountPoint> list;
    std::ifstream in(MountSources().MountsFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, folder;
        if (!(fields >> device >> folder)) continue;
        tMountPoint m;
        // Unescaped only after the split: a blank in a name would otherwise end its field early.
        m.Device = MountUnescape(device);
        m.Folder = IncludeTrailingPathDelimiter(MountUnescape(folder));
        m.Removable = MountRemovable(m.Device);
        list.push_back(std::move(m));
    }
    return list;
}

std::vector<std::string> RemovableMountFolders() {
    std::vector<std::string> folders;
    for (const tMountPoint& m : MountList())
        if (m.Removable) folders.push_back(m.Folder);
    return folders;
}

void SetMountListSources(const std::string& MountsFile, const std::string& BlockFolder) {
    // An empty path brings back the default for that source alone.
    MountSources().MountsFile = MountsFile.empty() ? tMountSources{}.MountsFile : MountsFile;
    MountSources().BlockFolder = BlockFolder.empty() ? tMountSources{}.BlockFolder : BlockFolder;
}

} // namespace zx
