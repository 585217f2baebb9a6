// The machine's disks and volumes as one snapshot for the drive picker: every disk with its
// partitions, and every volume with its mount points and its place on a disk. Taken from what
// the kernel and udev publish (see platform/sysblock.h); no device is opened or probed.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "platform/sysblock.h"

// The text without its trailing "/"; the root "/" stays as it is.
wxString WithoutTrailingSeparator(const wxString& text);
// The text with "/" appended unless it already ends with one.
wxString WithTrailingSeparator(const wxString& text);

// Where a volume lies: the device number of its disk (-1 when unknown), its start on that
// disk and its length, in bytes.
struct oxDiskExtent {
    int32_t m_diskNumber = -1;
    uint64_t m_start = 0;
    uint64_t m_length = 0;
};

// One volume: a partition, or a medium without partitions, mounted or not.
class oxVolume {
public:
    wxString m_volumeName;              // the device node, as in "/dev/sda1"
    std::vector<wxString> m_mountPaths; // in mount-table order, each ending in "/"
    oxDiskExtent m_extent;
    wxString m_label;      // as udev recorded it; empty when none
    wxString m_fileSystem; // as udev recorded it, else the type it is mounted with

    // The mount paths joined with ", ": the first as it is, the later ones without their
    // trailing "/". Empty when the volume is not mounted.
    wxString GetPathList() const;
    // The device node to open.
    wxString GetDevicePath() const;
    // The first mount path; the device node when the volume is not mounted.
    wxString GetRootPath() const;
    // The label and the file-system type; false when no file system is known.
    bool GetVolumeInformation(wxString& label, wxString& fileSystem) const;
};

// One entry of a disk's partition table: the volume it is (its index in the volume list, -1
// when none), its start and its length in bytes.
struct oxPartition {
    int32_t m_volumeIndex = -1;
    uint64_t m_start = 0;
    uint64_t m_length = 0;
};

// One disk or drive: a whole device under /sys/block.
class oxBlockDevice {
public:
    std::vector<oxPartition> m_partitions; // by partition number
    // The volume this device itself is (a medium without partitions); -1 for a disk with
    // partitions.
    int32_t m_ownVolumeIndex = -1;
    wxString m_name;       // model, mapper name, or a loop device with its file; else the kernel name
    wxString m_typeText;   // "USB Disk", "Disk", "CD/DVD" or "Floppy"
    wxString m_devicePath; // the device node, as in "/dev/sda"
    int32_t m_deviceNumber = -1; // the device's position in the device list
    uint64_t m_size = 0;         // bytes

    wxString GetDevicePath() const { return m_devicePath; }
};

// Takes the snapshot when constructed. Unreadable or malformed entries are left out, with a
// line on the debug console; nothing is shown to the user.
class DriveEnumerator {
public:
    explicit DriveEnumerator(const SysBlockRoots& roots = SysBlockRoots());

    const std::vector<oxVolume>& GetVolumes() const { return m_volumes; }
    const std::vector<oxBlockDevice>& GetDevices() const { return m_devices; }

private:
    // Adds the volume on device `device` that lies at `extent`; returns its index.
    int32_t AddVolume(const SysBlock& sysBlock, const std::vector<MountRecord>& mounts,
                      const std::string& kernelName, DeviceNumber device,
                      const std::string& mapperName, oxDiskExtent extent);

    std::vector<oxVolume> m_volumes;
    std::vector<oxBlockDevice> m_devices;
};
