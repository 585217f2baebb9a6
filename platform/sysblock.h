// What the kernel and udev say about block devices: the disks and their partitions from
// /sys/block, the mounts from /proc/self/mountinfo and the properties udev keeps in its
// database. Nothing here opens or probes a device. Every root is passed in so that tests can
// use fixture folders. Unreadable or malformed entries are skipped with a line on standard
// error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SysBlockRoots {
    std::string sys = "/sys";
    std::string mountInfo = "/proc/self/mountinfo";
    std::string udevData = "/run/udev/data";
};

struct DeviceNumber {
    uint32_t major = 0;
    uint32_t minor = 0;
    bool operator==(const DeviceNumber& other) const
    {
        return major == other.major && minor == other.minor;
    }
};

struct SysBlockPartition {
    std::string name; // kernel name, as in "sda1"
    DeviceNumber device;
    uint32_t number = 0; // the partition's number in the disk's table
    uint64_t start = 0;  // bytes from the start of the disk
    uint64_t length = 0; // bytes
};

struct SysBlockDisk {
    std::string name; // kernel name, as in "sda"
    DeviceNumber device;
    uint64_t size = 0;       // bytes
    std::string linkTarget;  // where the /sys/block entry points; empty when it is no link
    std::string vendor;      // device/vendor, blanks trimmed
    std::string model;       // device/model, blanks trimmed
    std::string cardName;    // device/name (memory cards), blanks trimmed
    int scsiType = -1;       // device/type; 5 is an optical drive
    std::string backingFile; // loop/backing_file of an attached loop device
    std::string mapperName;  // dm/name of a device-mapper device
    bool hidden = false;     // a path of a multipath device, which has no device node
    std::vector<SysBlockPartition> partitions; // by partition number
};

struct MountRecord {
    DeviceNumber device;    // the mounted file system's device
    std::string mountPoint; // escapes decoded
    std::string fsType;
    std::string source; // escapes decoded
};

// Replaces the kernel's three-digit octal escapes ("\040" for a blank) by their bytes.
std::string DecodeOctalEscapes(const std::string& text);
// Replaces udev's "\xHH" escapes by their bytes.
std::string DecodeHexEscapes(const std::string& text);
// Parses one line of a mountinfo file; false for a malformed one.
bool ParseMountInfoLine(const std::string& line, MountRecord& record);

class SysBlock {
public:
    explicit SysBlock(SysBlockRoots roots = SysBlockRoots());

    // The block devices under <sys>/block, in name order (digit runs compared as numbers).
    std::vector<SysBlockDisk> ReadDisks() const;
    // Every mount, in the file's order.
    std::vector<MountRecord> ReadMounts() const;
    // The "E:" properties udev recorded for the device; empty when it recorded none.
    std::map<std::string, std::string> ReadUdevProperties(DeviceNumber device) const;

private:
    bool ReadDisk(const std::string& name, SysBlockDisk& disk) const;

    SysBlockRoots m_roots;
};
