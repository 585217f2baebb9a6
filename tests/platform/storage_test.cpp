#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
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

StoragePlace DiskPlace(unsigned major, unsigned minor)
{
    StoragePlace place;
    place.known = place.blockDevice = true;
    place.device = makedev(major, minor);
    return place;
}

// Adds loop device loopN (7:N) to the tree, as the kernel shows one bound to a file: its
// backing file's path, offset and size limit (0 for none) under loop/. An empty `offset`
// leaves that file out.
void AddLoop(const TempFolder& sys, unsigned n, const std::string& backing,
             const std::string& offset, const std::string& sizeLimit)
{
    std::string name = "loop" + std::to_string(n);
    std::string folder = sys.File("devices/virtual/block/" + name);
    std::filesystem::create_directories(folder + "/loop");
    std::filesystem::create_directories(sys.File("dev/block"));
    WriteText(folder + "/dev", "7:" + std::to_string(n) + "\n");
    WriteText(folder + "/loop/backing_file", backing + "\n");
    if (!offset.empty())
        WriteText(folder + "/loop/offset", offset + "\n");
    WriteText(folder + "/loop/sizelimit", sizeLimit + "\n");
    ASSERT_EQ(symlink(("../../devices/virtual/block/" + name).c_str(),
                      sys.File("dev/block/7:" + std::to_string(n)).c_str()),
              0);
}

// Adds partition loopNp1 as 259:minor, starting at sector `start` of loopN.
void AddLoopPartition(const TempFolder& sys, unsigned n, unsigned minor, const std::string& start)
{
    std::string name = "loop" + std::to_string(n);
    std::string folder = sys.File("devices/virtual/block/" + name + "/" + name + "p1");
    std::filesystem::create_directories(folder);
    WriteText(folder + "/dev", "259:" + std::to_string(minor) + "\n");
    WriteText(folder + "/partition", "1\n");
    WriteText(folder + "/start", start + "\n");
    ASSERT_EQ(symlink(("../../devices/virtual/block/" + name + "/" + name + "p1").c_str(),
                      sys.File("dev/block/259:" + std::to_string(minor)).c_str()),
              0);
}

TEST(StoragePlace, ALoopDeviceLiesInItsBackingFileAtItsOffset)
{
    TempFolder sys;
    std::string image = sys.File("disk.img"), other = sys.File("other.img");
    WriteText(image, "image");
    WriteText(other, "other");
    const uint64_t offset = (1 << 20) + 1536, limit = 1 << 20;
    AddLoop(sys, 0, image, "0", "0");
    AddLoop(sys, 1, image, std::to_string(offset), std::to_string(limit));
    AddLoopPartition(sys, 1, 0, "8");
    AddLoop(sys, 2, image + " (deleted)", "4096", "0");
    AddLoopPartition(sys, 2, 1, "8");
    AddLoop(sys, 3, image, "", "0");
    AddLoop(sys, 4, other, "512", "0");
    AddLoop(sys, 5, sys.File("missing.img"), "0", "0");
    const StoragePlace imageFile = PlaceOfIdentity(IdentifyPath(wxString(image)));
    const StoragePlace otherFile = PlaceOfIdentity(IdentifyPath(wxString(other)));
    ASSERT_TRUE(imageFile.known);
    struct Case {
        const char* what;
        FileIdentity device;
        StoragePlace storage;
        uint64_t base, end;
    } cases[] = {
        {"over the whole file", BlockDeviceNode(7, 0), imageFile, 0, UINT64_MAX},
        {"with offset and size limit", BlockDeviceNode(7, 1), imageFile, offset, offset + limit},
        {"its partition", BlockDeviceNode(259, 0), imageFile, offset + 8 * 512, offset + limit},
        {"over a deleted file", BlockDeviceNode(7, 2), DiskPlace(7, 2), 0, UINT64_MAX},
        {"partition of one over a deleted file", BlockDeviceNode(259, 1), DiskPlace(7, 2),
         8 * 512, UINT64_MAX},
        {"offset unreadable", BlockDeviceNode(7, 3), DiskPlace(7, 3), 0, UINT64_MAX},
        {"over another file", BlockDeviceNode(7, 4), otherFile, 512, UINT64_MAX},
        {"over a file that is gone", BlockDeviceNode(7, 5), DiskPlace(7, 5), 0, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoragePlace place = PlaceOfIdentity(c.device, sys.Path());
        EXPECT_TRUE(place.SameStorage(c.storage));
        EXPECT_EQ(place.SameStorage(imageFile), c.storage.SameStorage(imageFile));
        EXPECT_EQ(place.base, c.base);
        EXPECT_EQ(place.end, c.end);
    }
}

// A loop device over a disk's device node (to reach a partition the kernel shows none for)
// lies on that disk.
TEST(StoragePlace, ALoopDeviceOverADiskLiesOnTheDisk)
{
    TempFolder sys;
    MakeSysTree(sys);
    std::string node = sys.File("sda");
    if (mknod(node.c_str(), S_IFBLK | 0600, makedev(8, 0)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    AddLoop(sys, 0, node, "4096", "8192");
    StoragePlace disk = PlaceOfIdentity(BlockDeviceNode(8, 0), sys.Path());
    StoragePlace loop = PlaceOfIdentity(BlockDeviceNode(7, 0), sys.Path());
    EXPECT_TRUE(loop.SameStorage(disk));
    EXPECT_TRUE(loop.blockDevice);
    EXPECT_EQ(loop.base, 4096u);
    EXPECT_EQ(loop.end, 4096u + 8192);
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
