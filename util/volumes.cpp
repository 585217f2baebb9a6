#include "util/volumes.h"

#include <algorithm>
#include <cctype>

#include <wx/strconv.h>

namespace {

// Paths and names are bytes; invalid UTF-8 shows as octal escapes instead of vanishing.
wxString FromSystemText(const std::string& text)
{
    static wxMBConvUTF8 converter(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
    return wxString(text.c_str(), converter);
}

bool StartsWithThenDigit(const std::string& name, const char* prefix)
{
    size_t length = std::char_traits<char>::length(prefix);
    return name.compare(0, length, prefix) == 0 && name.size() > length &&
           std::isdigit(static_cast<unsigned char>(name[length]));
}

// Empty loop devices are unattached, and empty ram and zram devices unconfigured.
bool IsUnusedVirtualDevice(const SysBlockDisk& disk)
{
    return disk.size == 0 && (StartsWithThenDigit(disk.name, "loop") ||
                              StartsWithThenDigit(disk.name, "ram") ||
                              StartsWithThenDigit(disk.name, "zram"));
}

// A device whose sysfs path runs through a USB host ("usb1", "usb2", ...).
bool IsOnUsb(const std::string& linkTarget)
{
    size_t start = 0;
    while (start <= linkTarget.size()) {
        size_t end = linkTarget.find('/', start);
        if (end == std::string::npos)
            end = linkTarget.size();
        if (StartsWithThenDigit(linkTarget.substr(start, end - start), "usb"))
            return true;
        start = end + 1;
    }
    return false;
}

wxString DeviceTypeText(const SysBlockDisk& disk)
{
    const int kScsiOpticalType = 5;
    if (StartsWithThenDigit(disk.name, "sr") || disk.scsiType == kScsiOpticalType)
        return "CD/DVD";
    if (StartsWithThenDigit(disk.name, "fd"))
        return "Floppy";
    if (IsOnUsb(disk.linkTarget))
        return "USB Disk";
    return "Disk";
}

// The device node of a kernel name; sysfs writes "/" in a name as "!".
std::string DeviceNode(const std::string& kernelName)
{
    std::string node = "/dev/" + kernelName;
    std::replace(node.begin(), node.end(), '!', '/');
    return node;
}

// The name a user knows the device by; the kernel name when it has none. A loop device is
// its node, with the file it stands for beside it.
std::string DeviceName(const SysBlockDisk& disk)
{
    if (!disk.backingFile.empty())
        return DeviceNode(disk.name) + " (" + disk.backingFile + ")";
    if (!disk.mapperName.empty())
        return disk.mapperName;
    if (!disk.model.empty()) {
        // "ATA" and numeric ids ("0x1af4") say nothing a user would recognise.
        bool vendorUseful = !disk.vendor.empty() && disk.vendor != "ATA" &&
                            disk.vendor.compare(0, 2, "0x") != 0;
        return vendorUseful ? disk.vendor + " " + disk.model : disk.model;
    }
    if (!disk.cardName.empty())
        return disk.cardName;
    return disk.name;
}

} // namespace

wxString WithoutTrailingSeparator(const wxString& text)
{
    return text.length() > 1 && text.EndsWith("/") ? text.Left(text.length() - 1) : text;
}

wxString WithTrailingSeparator(const wxString& text)
{
    return text.EndsWith("/") ? text : text + "/";
}

wxString oxVolume::GetPathList() const
{
    wxString list;
    for (size_t i = 0; i < m_mountPaths.size(); ++i)
        list += i == 0 ? m_mountPaths[i] : ", " + WithoutTrailingSeparator(m_mountPaths[i]);
    return list;
}

wxString oxVolume::GetDevicePath() const
{
    return m_volumeName;
}

wxString oxVolume::GetRootPath() const
{
    return m_mountPaths.empty() ? m_volumeName : WithTrailingSeparator(m_mountPaths.front());
}

bool oxVolume::GetVolumeInformation(wxString& label, wxString& fileSystem) const
{
    if (m_fileSystem.empty())
        return false;
    label = m_label;
    fileSystem = m_fileSystem;
    return true;
}

DriveEnumerator::DriveEnumerator(const SysBlockRoots& roots)
{
    SysBlock sysBlock(roots);
    const std::vector<MountRecord> mounts = sysBlock.ReadMounts();
    for (const SysBlockDisk& disk : sysBlock.ReadDisks()) {
        if (disk.hidden || IsUnusedVirtualDevice(disk))
            continue;
        oxBlockDevice device;
        device.m_deviceNumber = static_cast<int32_t>(m_devices.size());
        device.m_name = FromSystemText(DeviceName(disk));
        device.m_typeText = DeviceTypeText(disk);
        device.m_devicePath = FromSystemText(DeviceNode(disk.name));
        device.m_size = disk.size;
        if (disk.partitions.empty()) {
            device.m_ownVolumeIndex = AddVolume(sysBlock, mounts, disk.name, disk.device,
                                                disk.mapperName,
                                                oxDiskExtent{device.m_deviceNumber, 0, disk.size});
        }
        for (const SysBlockPartition& partition : disk.partitions) {
            oxDiskExtent extent{device.m_deviceNumber, partition.start, partition.length};
            int32_t index = AddVolume(sysBlock, mounts, partition.name, partition.device,
                                      std::string(), extent);
            device.m_partitions.push_back(oxPartition{index, partition.start, partition.length});
        }
        m_devices.push_back(device);
    }
}

int32_t DriveEnumerator::AddVolume(const SysBlock& sysBlock, const std::vector<MountRecord>& mounts,
                                   const std::string& kernelName, DeviceNumber device,
                                   const std::string& mapperName, oxDiskExtent extent)
{
    oxVolume volume;
    const std::string node = DeviceNode(kernelName);
    volume.m_volumeName = FromSystemText(node);
    volume.m_extent = extent;

    // A file system spanning devices (btrfs) is mounted under an anonymous device number;
    // its source still names the device.
    std::string mountedType;
    for (const MountRecord& mount : mounts) {
        bool ours = mount.device == device || mount.source == node ||
                    (!mapperName.empty() && mount.source == "/dev/mapper/" + mapperName);
        if (!ours)
            continue;
        wxString path = WithTrailingSeparator(FromSystemText(mount.mountPoint));
        if (std::find(volume.m_mountPaths.begin(), volume.m_mountPaths.end(), path) ==
            volume.m_mountPaths.end())
            volume.m_mountPaths.push_back(path);
        if (mountedType.empty())
            mountedType = mount.fsType;
    }

    // udev keeps the label with unsafe characters escaped in ID_FS_LABEL_ENC and replaced
    // by "_" in ID_FS_LABEL.
    const std::map<std::string, std::string> properties = sysBlock.ReadUdevProperties(device);
    auto property = [&properties](const char* key) {
        auto found = properties.find(key);
        return found == properties.end() ? std::string() : found->second;
    };
    std::string label = DecodeHexEscapes(property("ID_FS_LABEL_ENC"));
    volume.m_label = FromSystemText(label.empty() ? property("ID_FS_LABEL") : label);
    std::string fsType = property("ID_FS_TYPE");
    volume.m_fileSystem = FromSystemText(fsType.empty() ? mountedType : fsType);

    m_volumes.push_back(volume);
    return static_cast<int32_t>(m_volumes.size() - 1);
}
