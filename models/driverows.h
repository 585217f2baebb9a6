// The rows of the drive picker, built from a drive scan: every disk, then those of its
// partitions that are volumes not listed yet; a device that is itself a volume is listed once.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "util/volumes.h"

struct DriveListInfo {
    int m_number = 0;      // the device number; for a partition its index in the disk's list
    wxString m_device;     // the device's name; for a partition "<disk> <index>", never shown
    uint64_t m_offset = 0; // a partition's start in bytes
    uint64_t m_size = 0;   // bytes
    wxString m_paths;      // the mount paths as oxVolume::GetPathList joins them
    wxString m_label;
    wxString m_fileSystem;
    wxString m_type;       // "Disk", "USB Disk", "CD/DVD", "Floppy", "Partition" or empty
    wxString m_devicePath; // what is opened
    bool m_isPartition = false;
};

std::vector<DriveListInfo> BuildDriveRows(const std::vector<oxBlockDevice>& devices,
                                          const std::vector<oxVolume>& volumes);

// The size column: the exact byte count with thousands separators, or three significant
// digits and a unit.
wxString DriveSizeText(const DriveListInfo& row, bool exact);
// The device column: a partition's "Partition <index> at <offset>" with the offset in the
// same form as the size; the device's name for the other rows.
wxString DriveDeviceText(const DriveListInfo& row, bool exact);
