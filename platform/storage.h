// Where a source's bytes live: two sources share storage when they read the same file, or the
// same disk, also when one is the disk and the other one of its partitions, or a loop device
// over the file or disk, which have identities of their own but overlap on it. Writing through
// one must be noticed by everything that reads through the other.
#pragma once

#include <cstdint>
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

// The storage of an open file or device. A partition is found on its disk, and a loop device
// (or its partition) in its backing file, through <sysRoot>/dev/block/MAJOR:MINOR; a device
// the kernel tells nothing about, or a loop device over a deleted file, is storage of its own.
StoragePlace PlaceOfIdentity(const FileIdentity& identity, const std::string& sysRoot = "/sys");
