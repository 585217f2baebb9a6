#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>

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

// Loop devices in a made-up sysfs, and what the kernel says each is bound to.
class LoopDevices {
public:
    explicit LoopDevices(const TempFolder& sys) : m_sys(sys) {}

    // Adds loop device loopN (7:N) to the tree, as the kernel shows one: under loop/ the path it
    // keeps of its backing file, which is just text once the file was deleted or replaced, and
    // to its query the backing file's identity with its offset and size limit.
    void Add(unsigned n, const std::string& pathShown, const LoopBinding& binding)
    {
        AddUnbound(n);
        WriteText(
            m_sys.File("devices/virtual/block/loop" + std::to_string(n) + "/loop/backing_file"),
            pathShown + "\n");
        m_bindings[makedev(7, n)] = binding;
    }
    // A loop device bound to nothing.
    void AddUnbound(unsigned n)
    {
        std::string name = "loop" + std::to_string(n);
        std::string folder = m_sys.File("devices/virtual/block/" + name);
        std::filesystem::create_directories(folder + "/loop");
        std::filesystem::create_directories(m_sys.File("dev/block"));
        WriteText(folder + "/dev", "7:" + std::to_string(n) + "\n");
        ASSERT_EQ(symlink(("../../devices/virtual/block/" + name).c_str(),
                          m_sys.File("dev/block/7:" + std::to_string(n)).c_str()),
                  0);
    }
    // Adds partition loopNp1 as 259:minor, starting at sector `start` of loopN.
    void AddPartition(unsigned n, unsigned minor, const std::string& start)
    {
        std::string name = "loop" + std::to_string(n);
        std::string folder = m_sys.File("devices/virtual/block/" + name + "/" + name + "p1");
        std::filesystem::create_directories(folder);
        WriteText(folder + "/dev", "259:" + std::to_string(minor) + "\n");
        WriteText(folder + "/partition", "1\n");
        WriteText(folder + "/start", start + "\n");
        ASSERT_EQ(symlink(("../../devices/virtual/block/" + name + "/" + name + "p1").c_str(),
                          m_sys.File("dev/block/259:" + std::to_string(minor)).c_str()),
                  0);
    }
    StoragePlace PlaceOf(const FileIdentity& identity) const
    {
        return PlaceOfIdentity(
            identity, m_sys.Path(),
            [this](uint64_t device, const std::string& folder, LoopBinding& binding) {
                auto found = m_bindings.find(device);
                if (found == m_bindings.end())
                    return false;
                EXPECT_EQ(std::filesystem::path(folder).filename(),
                          "loop" + std::to_string(minor(device)));
                binding = found->second;
                return true;
            });
    }

private:
    const TempFolder& m_sys;
    std::map<uint64_t, LoopBinding> m_bindings;
};

LoopBinding BoundTo(const std::string& file, uint64_t offset, uint64_t sizeLimit)
{
    FileIdentity id = IdentifyPath(wxString(file));
    LoopBinding binding;
    binding.device = id.device;
    binding.inode = id.inode;
    binding.offset = offset;
    binding.sizeLimit = sizeLimit;
    return binding;
}

// A loop device lies in the file the kernel identifies by device and inode, whatever the path
// it shows, and a loop device the kernel tells nothing of is storage of its own.
TEST(StoragePlace, ALoopDeviceLiesInItsBackingFileAtItsOffset)
{
    TempFolder sys;
    std::string image = sys.File("disk.img"), other = sys.File("other.img");
    WriteText(image, "image");
    WriteText(other, "other");
    const uint64_t offset = (1 << 20) + 1536, limit = 1 << 20;
    LoopDevices loops(sys);
    loops.Add(0, image, BoundTo(image, 0, 0));
    loops.Add(1, image, BoundTo(image, offset, limit));
    loops.AddPartition(1, 0, "8");
    loops.Add(2, image + " (deleted)", BoundTo(image, 4096, 0));
    loops.AddPartition(2, 1, "8");
    loops.AddUnbound(3);
    loops.AddPartition(3, 2, "8");
    loops.Add(4, other, BoundTo(other, 512, 0));
    loops.Add(5, other, BoundTo(image, 0, 0)); // other.img was renamed over its name since
    LoopBinding unknown = BoundTo(image, 0, 0);
    unknown.device = unknown.inode = 0;
    loops.Add(6, image, unknown);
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
        {"over a deleted file", BlockDeviceNode(7, 2), imageFile, 4096, UINT64_MAX},
        {"partition of one over a deleted file", BlockDeviceNode(259, 1), imageFile, 4096 + 8 * 512,
         UINT64_MAX},
        {"bound to nothing", BlockDeviceNode(7, 3), DiskPlace(7, 3), 0, UINT64_MAX},
        {"partition of one bound to nothing", BlockDeviceNode(259, 2), DiskPlace(7, 3), 8 * 512,
         UINT64_MAX},
        {"over another file", BlockDeviceNode(7, 4), otherFile, 512, UINT64_MAX},
        {"over a file whose name now names another", BlockDeviceNode(7, 5), imageFile, 0,
         UINT64_MAX},
        {"the kernel does not identify the file", BlockDeviceNode(7, 6), DiskPlace(7, 6), 0,
         UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoragePlace place = loops.PlaceOf(c.device);
        EXPECT_TRUE(place.SameStorage(c.storage));
        EXPECT_EQ(place.SameStorage(imageFile), c.storage.SameStorage(imageFile));
        EXPECT_EQ(place.base, c.base);
        EXPECT_EQ(place.end, c.end);
    }
}

// A loop device over a disk's device node (to reach a partition the kernel shows none for)
// lies on that disk: the kernel names the node's device number.
TEST(StoragePlace, ALoopDeviceOverADiskLiesOnTheDisk)
{
    TempFolder sys;
    MakeSysTree(sys);
    LoopDevices loops(sys);
    LoopBinding binding;
    binding.device = 5; // the node's own file system
    binding.inode = 321;
    binding.rdev = makedev(8, 0);
    binding.offset = 4096;
    binding.sizeLimit = 8192;
    loops.Add(0, "/dev/sda", binding);
    StoragePlace disk = loops.PlaceOf(BlockDeviceNode(8, 0));
    StoragePlace loop = loops.PlaceOf(BlockDeviceNode(7, 0));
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
