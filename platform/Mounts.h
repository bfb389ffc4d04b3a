#pragma once
// The system's mount list and which of its drives are removable (USB sticks, card readers).
#include <string>
#include <vector>

namespace zx {

struct tMountPoint {
    std::string Device;   // "/dev/sdb1"
    std::string Folder;   // where it is mounted, with a trailing "/"
    bool Removable = false;
};

// The mounted file systems in the system's order.
std::vector<tMountPoint> MountList();
// The folders of the mounted removable drives, in that order.
std::vector<std::string> RemovableMountFolders();
// Reads the mount list from MountsFile and the drives' removable flags below BlockFolder
// ("<BlockFolder><device name>/removable", or that of the disk the partition belongs to);
// empty names go back to the system's. Returns nothing; tests point it at files of their own.
void SetMountListSources(const std::string& MountsFile, const std::string& BlockFolder);

} // namespace zx
