#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/storage.h"
#include "support/doc_fixtures.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

FileIdentity BlockDeviceNode(unsigned major, unsigned minor)
{
    FileIdentity id;
    id.kind = FileKind::BlockDeviceNode;
    id.rdev = makedev(major, minor);
    id.device = 5; // the device node's own file system, which says nothing of the disk
    id.inode = 100 + minor;
    return id;
}

// Makes a sysfs with disk sda (8:0) and its partition sda2 (8:2) starting at sector 2048, as the
// kernel lays them out: /dev/block/M:m links to the device's folder.
void MakeSysTree(const TempFolder& folder)
{
    std::string disk = folder.File("devices/sda");
    std::filesystem::create_directories(disk + "/sda2");
    std::filesystem::create_directories(folder.File("dev/block"));
    WriteText(disk + "/dev", "8:0\n");
    WriteText(disk + "/sda2/dev", "8:2\n");
    WriteText(disk + "/sda2/partition", "2\n");
    WriteText(disk + "/sda2/start", "2048\n");
    ASSERT_EQ(symlink("../../devices/sda", folder.File("dev/block/8:0").c_str()), 0);
    ASSERT_EQ(symlink("../../devices/sda/sda2", folder.File("dev/block/8:2").c_str()), 0);
}

TEST(StoragePlace, APartitionLiesOnItsDiskAtItsStart)
{
    TempFolder sys;
    MakeSysTree(sys);
    StoragePlace disk = PlaceOfIdentity(BlockDeviceNode(8, 0), sys.Path());
    StoragePlace partition = PlaceOfIdentity(BlockDeviceNode(8, 2), sys.Path());
    EXPECT_TRUE(partition.SameStorage(disk));
    EXPECT_EQ(disk.base, 0u);
    EXPECT_EQ(partition.base, 2048u * 512);
    StoragePlace other = PlaceOfIdentity(BlockDeviceNode(7, 0), sys.Path());
    EXPECT_TRUE(other.known); // unknown to sysfs: storage of its own
    EXPECT_FALSE(other.SameStorage(disk));
}

TEST(StoragePlace, FilesShareStorageByDeviceAndInodeOnly)
{
    FileIdentity a;
    a.kind = FileKind::Regular;
    a.device = 8;
    a.inode = 42;
    FileIdentity b = a;
    FileIdentity c = a;
    c.inode = 43;
    FileIdentity missing;
    EXPECT_TRUE(PlaceOfIdentity(a).SameStorage(PlaceOfIdentity(b)));
    EXPECT_FALSE(PlaceOfIdentity(a).SameStorage(PlaceOfIdentity(c)));
    EXPECT_FALSE(PlaceOfIdentity(missing).SameStorage(PlaceOfIdentity(missing)));
    // A block device whose number matches a file's device and inode is still no file.
    FileIdentity device = BlockDeviceNode(0, 0);
    device.rdev = 8;
    EXPECT_FALSE(PlaceOfIdentity(device, "/nonexistent").SameStorage(PlaceOfIdentity(a)));
}

} // namespace
