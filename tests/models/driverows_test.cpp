/*
 * Checks BuildDriveRows, which merges block devices and volumes into drive list rows, and the size
 * and device texts shown for a row. Volume and Device fill only the fields these cases use.
 * Describe flattens a row into one pipe-separated string, so a whole list compares as a vector of
 * strings. In the cases, a disk is followed by its partitions that have a volume of nonzero
 * length. A device whose own volume was already listed under a disk is left out.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/driverows.h"

namespace {

oxVolume Volume(const char* name, std::vector<wxString> paths, uint64_t length,
                const char* fileSystem = "", const char* label = "")
{
    oxVolume volume;
    volume.m_volumeName = name;
    volume.m_mountPaths = std::move(paths);
    volume.m_extent.m_length = length;
    volume.m_fileSystem = fileSystem;
    volume.m_label = label;
    return volume;
}

oxBlockDevice Device(int number, const char* name, const char* type, const char* path,
                     uint64_t size, int32_t ownVolume = -1)
{
    oxBlockDevice device;
    device.m_deviceNumber = number;
    device.m_name = name;
    device.m_typeText = type;
    device.m_devicePath = path;
    device.m_size = size;
    device.m_ownVolumeIndex = ownVolume;
    return device;
}

// A trailing "|part" marks partition rows, so two rows with the same fields still differ by kind.
std::string Describe(const DriveListInfo& row)
{
    return wxString::Format("%s|%d|%s|%llu+%llu|%s|%s|%s|%s%s", row.m_type, row.m_number,
                            row.m_device, static_cast<unsigned long long>(row.m_offset),
                            static_cast<unsigned long long>(row.m_size), row.m_paths, row.m_label,
                            row.m_fileSystem, row.m_devicePath, row.m_isPartition ? "|part" : "")
        .utf8_string();
}

TEST(DriveRows, DisksTheirVolumePartitionsAndVolumeDevicesOnce)
{
    std::vector<oxVolume> volumes = {
        Volume("/dev/sda1", {"/boot/", "/mnt/b/"}, 1048576, "ext4", "boot"),
        Volume("/dev/sda2", {}, 0),
        Volume("/dev/sda3", {}, 4096),
        Volume("/dev/sr0", {}, 700000000, "iso9660", "DISC"),
        Volume("/dev/loop0", {}, 0, "ext4", "empty"),
    };
    oxBlockDevice sda = Device(0, "ATA Disk", "Disk", "/dev/sda", 10485760);
    // The first value of each partition is a volume index. Index 1 refers to a zero-length volume
    // and -1 to none, so neither yields a row. The row's number is the partition's position in
    // this list, which is why the last one shows as 3.
    sda.m_partitions = {{0, 2048, 1048576}, {1, 0, 0}, {-1, 4096, 512}, {2, 8192, 4096}};
    std::vector<oxBlockDevice> devices = {
        sda,
        Device(1, "DVD", "CD/DVD", "/dev/sr0", 0, 3),
        // The same volume seen again as a device of its own: listed only under its disk.
        Device(2, "mapper", "Disk", "/dev/dm-0", 1048576, 0),
        Device(3, "loop", "Disk", "/dev/loop0", 0, 4),
    };
    std::vector<std::string> rows;
    for (const DriveListInfo& row : BuildDriveRows(devices, volumes))
        rows.push_back(Describe(row));
    const std::vector<std::string> expected = {
        "Disk|0|ATA Disk|0+10485760||||/dev/sda",
        "Partition|0|0 0|2048+1048576|/boot/, /mnt/b|boot|ext4|/dev/sda1|part",
        "Partition|3|0 3|8192+4096||||/dev/sda3|part",
        "CD/DVD|1|DVD|0+700000000||DISC|iso9660|/dev/sr0",
        "Disk|3|loop|0+0||||/dev/loop0",
    };
    EXPECT_EQ(rows, expected);
}

TEST(DriveRows, SizeAndPartitionTextsInBothForms)
{
    DriveListInfo partition;
    partition.m_isPartition = true;
    partition.m_number = 2;
    partition.m_offset = 1048576;
    partition.m_size = 1234567;
    // The exact form groups digits with commas. The short form uses 1 MB = 1,048,576 bytes, so
    // 1,234,567 bytes reads as 1.18 MB.
    EXPECT_EQ(DriveSizeText(partition, true), "1,234,567");
    EXPECT_EQ(DriveSizeText(partition, false), "1.18 MB");
    EXPECT_EQ(DriveDeviceText(partition, true), "Partition 2 at 1,048,576");
    EXPECT_EQ(DriveDeviceText(partition, false), "Partition 2 at 1.00 MB");
    DriveListInfo disk;
    disk.m_device = "ATA Disk";
    EXPECT_EQ(DriveDeviceText(disk, true), "ATA Disk");
}

} // namespace
