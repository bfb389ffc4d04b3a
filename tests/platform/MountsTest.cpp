// The mount list read from the system's table, with the removable drives found by their
// disks' flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Mounts.h"
#include "tests/MountListSupport.h"

namespace zx::test_MountsTest {

namespace {

// Four disks: one fixed with two partitions, a stick, a card and a stick without partitions.
struct tFakeBlocks : testsupport::tMountListFiles {
    tFakeBlocks() {
        Disk("sda", "0", {"sda1", "sda2"});
        Disk("sdb", "1", {"sdb1"});
        Disk("mmcblk0", "1", {"mmcblk0p1"});
        Disk("sdc", "1", {});
        Write("/dev/sda1 / ext4 rw,relatime 0 0\n"
              "proc /proc proc rw 0 0\n"
              "/dev/sdb1 /media/zx/MY\\040STICK vfat rw 0 0\n"
              "tmpfs /tmp tmpfs rw 0 0\n"
              "/dev/sda2 /home ext4 rw 0 0\n"
              "/dev/mmcblk0p1 /media/card vfat rw 0 0\n"
              "/dev/sdc /media/whole exfat rw 0 0\n"
              "broken\n");
    }
};

TEST(MountsTest, TheListGivesEachMountAndItsRemovableFlag) {
    tFakeBlocks blocks;
    const std::vector<tMountPoint> list = MountList();
    const struct {
        const char* Device;
        const char* Folder;
        bool Removable;
    } expected[] = {
        {"/dev/sda1", "/", false},
        {"proc", "/proc/", false},
        {"/dev/sdb1", "/media/zx/MY STICK/", true},
        {"tmpfs", "/tmp/", false},
        {"/dev/sda2", "/home/", false},
        {"/dev/mmcblk0p1", "/media/card/", true},
        {"/dev/sdc", "/media/whole/", true},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].Device, expected[i].Device);
        EXPECT_EQ(list[i].Folder, expected[i].Folder);
        EXPECT_EQ(list[i].Removable, expected[i].Removable) << expected[i].Device;
    }
    EXPECT_EQ(RemovableMountFolders(),
              (std::vector<std::string>{"/media/zx/MY STICK/", "/media/card/", "/media/whole/"}));
}

TEST(MountsTest, AMissingListHasNoMounts) {
    SetMountListSources("/nonexistent/zx/mounts", "/nonexistent/zx/");
    EXPECT_TRUE(MountList().empty());
    EXPECT_TRUE(RemovableMountFolders().empty());
    SetMountListSources("", "");
    // The system's own list names the root at least.
    bool root = false;
    for (const tMountPoint& m : MountList()) root = root || m.Folder == "/";
    EXPECT_TRUE(root);
}

}  // namespace

} // namespace zx::test_MountsTest
