#pragma once
// A mount list and block folder of the test's own, laid out as the kernel does (a folder per disk
// with its removable flag, its partitions inside it, a link per device name), in use while the
// object lives.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Mounts.h"

namespace testsupport {

class tMountListFiles {
public:
    tMountListFiles() {
        char name[] = "/tmp/zx_mounts_XXXXXX";
        Top = ::mkdtemp(name);
        std::filesystem::create_directories(Top + "/class");
        Write("");
    }
    ~tMountListFiles() {
        zx::SetMountListSources("", "");
        std::error_code ec;
        std::filesystem::remove_all(Top, ec);
    }
    tMountListFiles(const tMountListFiles&) = delete;
    tMountListFiles& operator=(const tMountListFiles&) = delete;

    // A disk and its partitions; Removable is its flag's text.
    void Disk(const std::string& Name, const char* Removable, const std::vector<std::string>& Parts) {
        namespace fs = std::filesystem;
        const std::string disk = Top + "/devices/" + Name;
        fs::create_directories(disk);
        std::ofstream(disk + "/removable") << Removable << "\n";
        fs::create_directory_symlink(disk, Top + "/class/" + Name);
        for (const std::string& p : Parts) {
            fs::create_directories(disk + "/" + p);
            fs::create_directory_symlink(disk + "/" + p, Top + "/class/" + p);
        }
    }
    // The mount list's text, as the system writes it.
    void Write(const std::string& Mounts) {
        std::ofstream(Top + "/mounts") << Mounts;
        zx::SetMountListSources(Top + "/mounts", Top + "/class/");
    }

    std::string Top;
};

} // namespace testsupport
