#include "platform/storage.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/sysmacros.h>

namespace {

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

} // namespace

StoragePlace PlaceOfIdentity(const FileIdentity& identity, const std::string& sysRoot)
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
    std::string entry = sysRoot + "/dev/block/" + std::to_string(major(identity.rdev)) + ":" +
                        std::to_string(minor(identity.rdev));
    char* real = realpath(entry.c_str(), nullptr);
    if (!real)
        return place;
    std::string folder(real);
    std::free(real);
    uint64_t partitionNumber = 0, startSector = 0, disk = 0;
    std::string parent = folder.substr(0, folder.rfind('/'));
    // Partition starts are counted in 512-byte units whatever the disk's sector size.
    if (ReadNumberFile(folder + "/partition", partitionNumber) &&
        ReadNumberFile(folder + "/start", startSector) && startSector <= UINT64_MAX / 512 &&
        ReadDeviceFile(parent + "/dev", disk)) {
        place.device = disk;
        place.base = startSector * 512;
    }
    return place;
}
