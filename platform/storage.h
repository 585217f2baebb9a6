// Where a source's bytes live: two sources share storage when they read the same file, or the
// same disk, also when one is the disk and the other one of its partitions, or a loop device
// over the file or disk, which have identities of their own but overlap on it. Writing through
// one must be noticed by everything that reads through the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/fileio.h"

struct StoragePlace {
    bool known = false;
    // The storage is a disk named by its device number, not a file.
    bool blockDevice = false;
    // A file's device and inode, or the whole disk's device number (inode 0).
    uint64_t device = 0;
    uint64_t inode = 0;
    // Where offset 0 of the source lies on the storage: a partition's start on its disk, a loop
    // device's offset in its backing file.
    uint64_t base = 0;
    // Where the source ends on the storage, at most: a loop device's size limit.
    uint64_t end = UINT64_MAX;

    bool SameStorage(const StoragePlace& other) const
    {
        return known && other.known && blockDevice == other.blockDevice &&
               device == other.device && inode == other.inode;
    }
};

// What the kernel says a bound loop device reads: the device and inode of its backing file,
// the device number that file stands for when it is a device node (0 for a regular file),
// where the loop device starts in it and how much of it it reaches (0: up to its end).
struct LoopBinding {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t rdev = 0;
    uint64_t offset = 0;
    uint64_t sizeLimit = 0;
};

// Asks the loop device with this device number, whose folder under sysfs is `sysFolder`, what
// it is bound to. False when it is no bound loop device or the kernel does not say.
using LoopQuery =
    std::function<bool(uint64_t device, const std::string& sysFolder, LoopBinding& binding)>;
// The kernel's answer (LOOP_GET_STATUS64 on the device's node under /dev). The backing file is
// known by its device and inode, which stay right when it was deleted or replaced under its
// name, never by the path the kernel keeps.
bool QueryLoopDevice(uint64_t device, const std::string& sysFolder, LoopBinding& binding);

// The storage of an open file or device. A partition is found on its disk through
// <sysRoot>/dev/block/MAJOR:MINOR, and a loop device (or its partition) in its backing file
// through `queryLoop`; a device the kernel tells nothing about is storage of its own.
StoragePlace PlaceOfIdentity(const FileIdentity& identity, const std::string& sysRoot = "/sys",
                             const LoopQuery& queryLoop = QueryLoopDevice);
