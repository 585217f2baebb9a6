#include "platform/storage.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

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

StoragePlace PlaceAt(const FileIdentity& identity, const std::string& sysRoot, int depth);

// The place of the loop device whose folder is `disk`: in its backing file, at its offset, up to
// its size limit. False when the kernel does not say, or the file is deleted.
bool LoopPlace(const std::string& disk, const std::string& sysRoot, int depth, StoragePlace& place)
{
    std::ifstream in(disk + "/loop/backing_file");
    std::string backing;
    uint64_t offset = 0, sizeLimit = 0;
    const std::string deleted = " (deleted)";
    if (depth >= kMaxLoopDepth || !std::getline(in, backing) || backing.empty() ||
        (backing.size() >= deleted.size() &&
         backing.compare(backing.size() - deleted.size(), deleted.size(), deleted) == 0) ||
        !ReadNumberFile(disk + "/loop/offset", offset) ||
        !ReadNumberFile(disk + "/loop/sizelimit", sizeLimit))
        return false;
    struct stat st;
    if (stat(backing.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
        return false;
    FileIdentity file;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.kind = S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::BlockDeviceNode;
    file.rdev = S_ISBLK(st.st_mode) ? st.st_rdev : 0;
    place = PlaceAt(file, sysRoot, depth + 1);
    if (offset > place.end - place.base)
        return false;
    place.base += offset;
    if (sizeLimit != 0 && sizeLimit < place.end - place.base)
        place.end = place.base + sizeLimit;
    return true;
}

StoragePlace PlaceAt(const FileIdentity& identity, const std::string& sysRoot, int depth)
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
    if (LoopPlace(disk, sysRoot, depth, loop) && place.base <= loop.end - loop.base) {
        loop.base += place.base;
        return loop;
    }
    return place;
}

} // namespace

StoragePlace PlaceOfIdentity(const FileIdentity& identity, const std::string& sysRoot)
{
    return PlaceAt(identity, sysRoot, 0);
}
