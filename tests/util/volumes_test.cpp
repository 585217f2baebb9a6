/*
 * Tests the Linux drive and volume listing. A fixture builds a small fake sysfs tree, a mountinfo
 * file and a udev database under a temporary folder. DriveEnumerator reads them through the paths
 * in SysBlockRoots, and the Describe helpers flatten each device and volume into one line for
 * comparison. Further tests cover oxVolume's path texts, the octal and hex escape decoders, and
 * the mountinfo line parser on good and malformed lines.
 */
#include "util/volumes.h"

#include <cinttypes>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A sysfs, mountinfo and udev database tree in a folder of its own, removed afterwards.
class DriveEnumeratorTest : public testing::Test {
protected:
    // Names the folder after the process id and the test name, so concurrent runs and separate
    // tests never share a tree, and clears any leftover folder before a test writes into it.
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::path(testing::TempDir()) /
                 ("drives-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(m_root);
        // Points the enumerator's three inputs inside the temporary root; none of them exists
        // until a test writes it, which MissingRootsGiveEmptyLists relies on.
        m_roots.sys = (m_root / "sys").string();
        m_roots.mountInfo = (m_root / "mountinfo").string();
        m_roots.udevData = (m_root / "udev").string();
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Creates the parent folders first; the stream opens in binary mode and truncates, so an
    // existing file is overwritten.
    void Write(const fs::path& relative, const std::string& text)
    {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A whole device at `devicePath` under sys/devices, listed in sys/block by a link, as the
    // kernel does.
    fs::path AddDevice(const std::string& name, const std::string& devicePath,
                       const std::string& dev, const std::string& size)
    {
        fs::path folder = fs::path("sys/devices") / devicePath / "block" / name;
        Write(folder / "dev", dev + "\n");
        Write(folder / "size", size + "\n");
        fs::create_directories(m_root / "sys/block");
        // The link target is relative to sys/block, so it resolves inside the temporary tree
        // rather than in the real /sys.
        fs::create_symlink(fs::path("../devices") / devicePath / "block" / name,
                           m_root / "sys/block" / name);
        return folder;
    }
    // The partition's folder goes inside the disk's folder; an empty start leaves the start file
    // out, so a test can check that such a partition is skipped.
    void AddPartition(const fs::path& disk, const std::string& name, const std::string& number,
                      const std::string& dev, const std::string& start, const std::string& size)
    {
        Write(disk / name / "partition", number + "\n");
        Write(disk / name / "dev", dev + "\n");
        if (!start.empty())
            Write(disk / name / "start", start + "\n");
        Write(disk / name / "size", size + "\n");
    }

    fs::path m_root;
    SysBlockRoots m_roots;
};

// Flattens a volume to its name, mount paths, disk number and byte extent. When
// GetVolumeInformation succeeds, the line ends with the quoted label and file system type.
std::string Describe(const oxVolume& volume)
{
    wxString label;
    wxString fileSystem;
    bool known = volume.GetVolumeInformation(label, fileSystem);
    return (wxString::Format("%s | %s | disk %d at %" PRIu64 " for %" PRIu64 " | ",
                             volume.m_volumeName, volume.GetPathList(),
                             volume.m_extent.m_diskNumber, volume.m_extent.m_start,
                             volume.m_extent.m_length) +
            (known ? "\"" + label + "\" " + fileSystem : wxString("no file system")))
        .utf8_string();
}

// Flattens a device to its number, type text, name, device path, byte size and own volume index,
// followed by the volume index, start and length of each partition.
std::string Describe(const oxBlockDevice& device)
{
    wxString text = wxString::Format("%d %s | %s | %s | %" PRIu64 " | own %d |",
                                     device.m_deviceNumber, device.m_typeText, device.m_name,
                                     device.GetDevicePath(), device.m_size,
                                     device.m_ownVolumeIndex);
    for (const oxPartition& partition : device.m_partitions)
        text += wxString::Format(" [%d %" PRIu64 " %" PRIu64 "]", partition.m_volumeIndex,
                                 partition.m_start, partition.m_length);
    return text.utf8_string();
}

template <typename Record>
std::vector<std::string> DescribeAll(const std::vector<Record>& records)
{
    std::vector<std::string> lines;
    for (const Record& record : records)
        lines.push_back(Describe(record));
    return lines;
}

TEST_F(DriveEnumeratorTest, ListsDisksPartitionsAndVolumes)
{
    const std::string ata = "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";
    // Sizes and starts are written in 512-byte sectors, as the expected byte counts show: 2097152
    // sectors give the 1073741824 bytes listed for sda.
    fs::path sda = AddDevice("sda", ata, "8:0", "2097152");
    Write(fs::path("sys/devices") / ata / "vendor", "ATA     \n");
    Write(fs::path("sys/devices") / ata / "model", "TestDisk 1      \n");
    // From sda's folder the link climbs back to the ATA device folder, where the vendor and model
    // were written.
    fs::create_directory_symlink("../../../0:0:0:0", m_root / sda / "device");
    // sda2 is added before sda1, yet the listing shows sda1 first at 2048 * 512 = 1048576 and sda2
    // at 1026048 * 512 = 525336576.
    AddPartition(sda, "sda2", "2", "8:2", "1026048", "1069056");
    AddPartition(sda, "sda1", "1", "8:1", "2048", "1024000");
    AddPartition(sda, "sda3", "3", "8:3", "", "16"); // no start: left out

    const std::string usb = "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0";
    fs::path sdb = AddDevice("sdb", usb, "8:16", "60062500");
    Write(sdb / "device/vendor", "SanDisk \n");
    Write(sdb / "device/model", "Cruzer Blade    \n");

    // A loop device's backing file shows in the name column, in parentheses after the device path.
    fs::path loop0 = AddDevice("loop0", "virtual", "7:0", "2048");
    Write(loop0 / "loop/backing_file", "/srv/images/disk image.img\n");
    // Of the devices from here on, the expected list leaves out loop1, zram0, ram0, the hidden
    // nvme device and sdc; sr0 stays although its size is 0, and its type file makes it a CD/DVD.
    AddDevice("loop1", "virtual", "7:1", "0");
    AddDevice("zram0", "virtual", "253:0", "0");
    AddDevice("ram0", "virtual", "1:0", "0");
    Write(AddDevice("nvme0c0n1", "pci0000:00/nvme0", "259:0", "2048") / "hidden", "1\n");
    AddDevice("sdc", "pci0000:00/other", "8:32", "lots"); // malformed size: left out
    fs::path sr0 = AddDevice("sr0", "pci0000:00/ata2/0:0:1:0", "11:0", "0");
    Write(sr0 / "device/type", "5\n");

    // The /proc line has no block device and the 8:x line is malformed, so neither is listed. The
    // /data line names 0:45 but its source /dev/sda2, and it still lands on sda2. The second mount
    // of sda1 on / shows only once in the path list.
    Write("mountinfo", "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                       "27 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                       "28 27 8:1 /srv /srv/bound rw,relatime shared:1 master:2 - ext4 /dev/sda1 rw\n"
                       "29 27 8:16 / /media/my\\040stick rw,nosuid - vfat /dev/sdb rw\n"
                       "30 27 0:45 / /data rw - btrfs /dev/sda2 rw\n"
                       "31 27 8:x / /broken rw - ext4 /dev/sda1 rw\n"
                       "32 27 8:1 / / rw - ext4 /dev/sda1 rw\n");
    // udev files are named b<major>:<minor>. The sdb label comes from the hex-escaped
    // ID_FS_LABEL_ENC, giving MY STICK rather than MY_STICK. sda2 has no udev file, so its type
    // comes from the mount line and its label is empty.
    Write("udev/b8:1", "S:disk/by-label/root\nE:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=root\n");
    Write("udev/b8:16", "E:ID_FS_TYPE=vfat\nE:ID_FS_LABEL=MY_STICK\n"
                        "E:ID_FS_LABEL_ENC=MY\\x20STICK\n");

    DriveEnumerator drives(m_roots);

    // Devices are numbered in the order listed, loop0 first. sda's own index is -1 because its
    // volumes are its partitions, while each other device carries one volume of its own. sdb's
    // size is 60062500 * 512 = 30752000000 bytes.
    EXPECT_EQ(DescribeAll(drives.GetDevices()),
              (std::vector<std::string>{
                  "0 Disk | /dev/loop0 (/srv/images/disk image.img) | /dev/loop0 | 1048576 | own 0 |",
                  "1 Disk | TestDisk 1 | /dev/sda | 1073741824 | own -1 |"
                  " [1 1048576 524288000] [2 525336576 547356672]",
                  "2 USB Disk | SanDisk Cruzer Blade | /dev/sdb | 30752000000 | own 3 |",
                  "3 CD/DVD | sr0 | /dev/sr0 | 0 | own 4 |",
              }));
    // loop0 and sr0 have no mount and no udev file, so they get an empty path list and no file
    // system; each extent is in bytes on the disk numbered in the device list.
    EXPECT_EQ(DescribeAll(drives.GetVolumes()),
              (std::vector<std::string>{
                  "/dev/loop0 |  | disk 0 at 0 for 1048576 | no file system",
                  "/dev/sda1 | /, /srv/bound | disk 1 at 1048576 for 524288000 | \"root\" ext4",
                  "/dev/sda2 | /data/ | disk 1 at 525336576 for 547356672 | \"\" btrfs",
                  "/dev/sdb | /media/my stick/ | disk 2 at 0 for 30752000000 | \"MY STICK\" vfat",
                  "/dev/sr0 |  | disk 3 at 0 for 0 | no file system",
              }));
}

// With nothing written under the root, every input is missing and both lists come back empty.
TEST_F(DriveEnumeratorTest, MissingRootsGiveEmptyLists)
{
    DriveEnumerator drives(m_roots);
    EXPECT_TRUE(drives.GetDevices().empty());
    EXPECT_TRUE(drives.GetVolumes().empty());
}

// GetRootPath gives the first mount path, or the device path when there is none; the separator
// helpers leave a lone slash and an empty string unchanged.
TEST(Volumes, PathTexts)
{
    struct Row {
        std::vector<wxString> mountPaths;
        const char* pathList;
        const char* rootPath;
    } rows[] = {
        {{"/", "/mnt/x y/"}, "/, /mnt/x y", "/"},
        {{"/media/stick/", "/", "/srv/"}, "/media/stick/, /, /srv", "/media/stick/"},
        {{}, "", "/dev/sdb1"},
    };
    for (const Row& row : rows) {
        oxVolume volume;
        volume.m_volumeName = "/dev/sdb1";
        volume.m_mountPaths = row.mountPaths;
        SCOPED_TRACE(row.pathList);
        EXPECT_EQ(volume.GetPathList(), row.pathList);
        EXPECT_EQ(volume.GetRootPath(), row.rootPath);
        EXPECT_EQ(volume.GetDevicePath(), "/dev/sdb1");
    }
    EXPECT_EQ(WithoutTrailingSeparator("/"), "/");
    EXPECT_EQ(WithoutTrailingSeparator("/mnt/"), "/mnt");
    EXPECT_EQ(WithoutTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("/mnt"), "/mnt/");
    EXPECT_EQ(WithTrailingSeparator("/"), "/");
}

// An octal escape needs three octal digits, so backslash 040 is a space and backslash 134 a
// backslash. A hex escape needs two hex digits after backslash x. A short or invalid escape, or a
// trailing backslash, is copied as it stands.
TEST(Volumes, Escapes)
{
    EXPECT_EQ(DecodeOctalEscapes("/mnt/a\\040b\\011c\\134d"), "/mnt/a b\tc\\d");
    EXPECT_EQ(DecodeOctalEscapes("\\04"), "\\04");
    EXPECT_EQ(DecodeOctalEscapes("a\\999\\"), "a\\999\\");
    EXPECT_EQ(DecodeHexEscapes("MY\\x20STICK\\x2f"), "MY STICK/");
    EXPECT_EQ(DecodeHexEscapes("\\x2"), "\\x2");
    EXPECT_EQ(DecodeHexEscapes("\\xzz"), "\\xzz");
}

// The parser reads the major:minor device and the mount point with its escapes decoded, then skips
// the optional fields up to the lone dash to read the file system type and the source.
TEST(Volumes, ParseMountInfoLine)
{
    MountRecord record;
    ASSERT_TRUE(ParseMountInfoLine(
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 - ext3 /dev/root rw", record));
    EXPECT_EQ(record.device, (DeviceNumber{98, 0}));
    EXPECT_EQ(record.mountPoint, "/mnt/my disk");
    EXPECT_EQ(record.fsType, "ext3");
    EXPECT_EQ(record.source, "/dev/root");
    // Rejected: an empty line, a line without the dash, a type with no source, a device number
    // without a colon, and a mount point that does not start with a slash.
    for (const char* line : {"", "36 35 98:0 /mnt1 /mnt rw", "36 35 98:0 /mnt1 /mnt rw - ext3",
                             "36 35 98 /mnt1 /mnt rw - ext3 /dev/root rw",
                             "36 35 98:0 /mnt1 relative rw - ext3 /dev/root rw"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseMountInfoLine(line, record));
    }
}

} // namespace
