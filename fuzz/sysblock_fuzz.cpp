// What the kernel and udev say about block devices, read from fixture files under roots
// passed in, as the drive list reads them. The input's parts (separated by zero bytes) are,
// in order: the mountinfo file; the udev data of devices 8:0 and 8:1; the disk sda's dev,
// size, device/type and device/model files; its partition sda1's partition, dev, start and
// size files.
#include <vector>

#include "platform/sysblock.h"
#include "support.h"
#include "util/volumes.h"

namespace {

const char* const kFiles[] = {
    "mountinfo",
    "udev/b8:0",
    "sys/block/sda/dev",
    "sys/block/sda/size",
    "sys/block/sda/device/type",
    "sys/block/sda/device/model",
    "sys/block/sda/sda1/partition",
    "sys/block/sda/sda1/dev",
    "sys/block/sda/sda1/start",
    "sys/block/sda/sda1/size",
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = SplitInput(data, size, kFileCount);
    const std::string& root = FuzzFolder();
    for (size_t i = 0; i < kFileCount; ++i)
        WriteFixture(root + "/" + kFiles[i], parts[i]);
    WriteFixture(root + "/udev/b8:1", parts[1]);

    SysBlockRoots roots;
    roots.sys = root + "/sys";
    roots.mountInfo = root + "/mountinfo";
    roots.udevData = root + "/udev";
    const SysBlock sysBlock(roots);
    for (const MountRecord& mount : sysBlock.ReadMounts())
        FUZZ_CHECK(!mount.mountPoint.empty() && mount.mountPoint[0] == '/');
    for (const SysBlockDisk& disk : sysBlock.ReadDisks()) {
        FUZZ_CHECK(disk.size % 512 == 0 && disk.partitions.size() <= 1);
        for (const SysBlockPartition& partition : disk.partitions)
            FUZZ_CHECK(partition.start % 512 == 0 && partition.length % 512 == 0);
    }
    for (const auto& property : sysBlock.ReadUdevProperties(DeviceNumber{8, 0}))
        FUZZ_CHECK(DecodeHexEscapes(property.second).size() <= property.second.size());
    FUZZ_CHECK(DecodeOctalEscapes(parts[0]).size() <= parts[0].size());

    const DriveEnumerator drives(roots);
    for (const oxVolume& volume : drives.GetVolumes()) {
        wxString label, fileSystem;
        volume.GetVolumeInformation(label, fileSystem);
        volume.GetPathList();
        volume.GetRootPath();
    }
    return 0;
}
