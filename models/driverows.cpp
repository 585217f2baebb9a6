/*
 * Turns a drive scan's block devices and volumes into picker rows, and formats their size and
 * device columns. BuildDriveRows walks the devices in order. A device that is itself a volume adds
 * one row; any other device adds a disk row followed by rows for its partitions. FillVolumeColumns
 * fills the volume columns of each volume row. A volume is recognised by its name, so one reached
 * again through another device or partition adds no row.
 */
#include "models/driverows.h"

#include <algorithm>

#include "util/numformat.h"

namespace {

// Fills the volume's columns; label and file system only when it has an extent and one is
// known.
void FillVolumeColumns(DriveListInfo& row, const oxVolume& volume)
{
    row.m_paths = volume.GetPathList();
    // The label and file system are cleared on failure too, so whatever a failed lookup left in
    // them is not shown.
    if (volume.m_extent.m_length == 0 || !volume.GetVolumeInformation(row.m_label, row.m_fileSystem)) {
        row.m_label.clear();
        row.m_fileSystem.clear();
    }
    row.m_devicePath = volume.GetDevicePath();
}

bool IsValidVolumeIndex(int32_t index, const std::vector<oxVolume>& volumes)
{
    // Also rejects the -1 that marks a device with no volume of its own.
    return index >= 0 && static_cast<size_t>(index) < volumes.size();
}

} // namespace

std::vector<DriveListInfo> BuildDriveRows(const std::vector<oxBlockDevice>& devices,
                                          const std::vector<oxVolume>& volumes)
{
    std::vector<DriveListInfo> rows;
    std::vector<wxString> listed;
    // True the first time a volume is met; later meetings add no row.
    auto firstMeeting = [&listed](const oxVolume& volume) {
        if (std::find(listed.begin(), listed.end(), volume.m_volumeName) != listed.end())
            return false;
        listed.push_back(volume.m_volumeName);
        return true;
    };

    for (const oxBlockDevice& device : devices) {
        // A device that is itself a volume gives one row, sized by the volume's extent, and no
        // disk row. With an index out of range it gives no row at all.
        if (device.m_ownVolumeIndex != -1) {
            if (!IsValidVolumeIndex(device.m_ownVolumeIndex, volumes))
                continue;
            const oxVolume& volume = volumes[device.m_ownVolumeIndex];
            if (!firstMeeting(volume))
                continue;
            DriveListInfo row;
            row.m_number = device.m_deviceNumber;
            row.m_device = device.m_name;
            row.m_size = volume.m_extent.m_length;
            row.m_type = device.m_typeText;
            FillVolumeColumns(row, volume);
            rows.push_back(row);
            continue;
        }

        DriveListInfo disk;
        disk.m_number = device.m_deviceNumber;
        disk.m_device = device.m_name;
        disk.m_size = device.m_size;
        disk.m_type = device.m_typeText;
        disk.m_devicePath = device.GetDevicePath();
        rows.push_back(disk);
        // The disk row is added even when none of its partitions adds a row.
        for (size_t j = 0; j < device.m_partitions.size(); ++j) {
            const oxPartition& partition = device.m_partitions[j];
            // Zero-length partitions and those without a valid volume are skipped, but `j` still
            // counts them, so the index shown is the position in the disk's whole list.
            if (partition.m_length == 0 || !IsValidVolumeIndex(partition.m_volumeIndex, volumes))
                continue;
            const oxVolume& volume = volumes[partition.m_volumeIndex];
            if (!firstMeeting(volume))
                continue;
            DriveListInfo row;
            row.m_number = static_cast<int>(j);
            // For disk 2, partition 1 this gives "2 1".
            row.m_device = wxString::Format("%d %d", device.m_deviceNumber, static_cast<int>(j));
            row.m_offset = partition.m_start;
            row.m_size = partition.m_length;
            row.m_type = "Partition";
            row.m_isPartition = true;
            FillVolumeColumns(row, volume);
            rows.push_back(row);
        }
    }
    return rows;
}

wxString DriveSizeText(const DriveListInfo& row, bool exact)
{
    return exact ? FormatDecimalGrouped(row.m_size) : FormatByteSize(row.m_size);
}

wxString DriveDeviceText(const DriveListInfo& row, bool exact)
{
    if (!row.m_isPartition)
        return row.m_device;
    return wxString::Format("Partition %d at ", row.m_number) +
           (exact ? FormatDecimalGrouped(row.m_offset) : FormatByteSize(row.m_offset));
}
