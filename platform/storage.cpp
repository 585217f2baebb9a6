#include "platform/storage.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

// A loop device over a loop device over ... is followed this far.
constexpr int kMaxLoopDepth = 8;

bool ReadNumberFile(const std::string& path, uint64_t& value)
{
    std::ifstream in(path);
    unsigned long long n = 0;
    if (!(in >> n))
        return false;
    value = n;
    return true;
}

bool ReadDeviceFile(const std::string& path, uint64_t& device)
{
    std::ifstream in(path);
    unsigned major = 0, minor = 0;
    char colon = 0;
    if (!(in >> major >> colon >> minor) || colon != ':')
        return false;
    device = makedev(major, minor);
    return true;
}

// Where the kernel's answers are read.
struct Kernel {
    const std::string& sysRoot;
    const LoopQuery& queryLoop;
};

StoragePlace PlaceAt(const FileIdentity& identity, const Kernel& kernel, int depth);

// The place of the loop device `device`, whose folder is `disk`: in its backing file, at its
// offset, up to its size limit. False when it is no bound loop device the kernel tells of.
bool LoopPlace(uint64_t device, const std::string& disk, const Kernel& kernel, int depth,
               StoragePlace& place)
{
    LoopBinding binding;
    if (depth >= kMaxLoopDepth || major(device) != LOOP_MAJOR ||
        !kernel.queryLoop(device, disk, binding) || binding.inode == 0)
        return false;
    FileIdentity file;
    file.device = binding.device;
    file.inode = binding.inode;
    file.kind = binding.rdev != 0 ? FileKind::BlockDeviceNode : FileKind::Regular;
    file.rdev = binding.rdev;
    place = PlaceAt(file, kernel, depth + 1);
    if (binding.offset > place.end - place.base)
        return false;
    place.base += binding.offset;
    if (binding.sizeLimit != 0 && binding.sizeLimit < place.end - place.base)
        place.end = place.base + binding.sizeLimit;
    return true;
}

StoragePlace PlaceAt(const FileIdentity& identity, const Kernel& kernel, int depth)
{
    StoragePlace place;
    if (identity.kind == FileKind::Regular) {
        place.known = true;
        place.device = identity.device;
        place.inode = identity.inode;
        return place;
    }
    if (identity.kind != FileKind::BlockDeviceNode)
        return place;
    place.known = true;
    place.blockDevice = true;
    place.device = identity.rdev;
    std::string entry = kernel.sysRoot + "/dev/block/" + std::to_string(major(identity.rdev)) +
                        ":" + std::to_string(minor(identity.rdev));
    char* real = realpath(entry.c_str(), nullptr);
    if (!real)
        return place;
    std::string disk(real);
    std::free(real);
    uint64_t partitionNumber = 0, startSector = 0, diskDevice = 0;
    std::string parent = disk.substr(0, disk.rfind('/'));
    // Partition starts are counted in 512-byte units whatever the disk's sector size.
    if (ReadNumberFile(disk + "/partition", partitionNumber) &&
        ReadNumberFile(disk + "/start", startSector) && startSector <= UINT64_MAX / 512 &&
        ReadDeviceFile(parent + "/dev", diskDevice)) {
        place.device = diskDevice;
        place.base = startSector * 512;
        disk = parent;
    }
    StoragePlace loop;
    if (LoopPlace(place.device, disk, kernel, depth, loop) && place.base <= loop.end - loop.base) {
        loop.base += place.base;
        return loop;
    }
    return place;
}

// The name of the device whose sysfs folder this is, as its node under /dev is named.
std::string DeviceName(const std::string& sysFolder)
{
    std::ifstream in(sysFolder + "/uevent");
    const std::string key = "DEVNAME=";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    return std::string();
}

} // namespace

bool QueryLoopDevice(uint64_t device, const std::string& sysFolder, LoopBinding& binding)
{
    std::string name = DeviceName(sysFolder);
    if (name.empty())
        return false;
    int fd = open(("/dev/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    loop_info64 info = {};
    // The node must stand for the device asked about, whatever its name came to mean.
    bool told = fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == device &&
                ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
    close(fd);
    if (!told)
        return false;
    binding.device = info.lo_device;
    binding.inode = info.lo_inode;
    binding.rdev = info.lo_rdevice;
    binding.offset = info.lo_offset;
    binding.sizeLimit = info.lo_sizelimit;
    return true;
}

StoragePlace PlaceOfIdentity(const FileIdentity& identity, const std::string& sysRoot,
                             const LoopQuery& queryLoop)
{
    return PlaceAt(identity, Kernel{sysRoot, queryLoop}, 0);
}
