// A disk, partition or volume (a block device) or a disk-image file, opened for sector access.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "platform/fileio.h"

class SectorDevice {
public:
    SectorDevice() = default;
    ~SectorDevice();
    SectorDevice(const SectorDevice&) = delete;
    SectorDevice& operator=(const SectorDevice&) = delete;

    // Opens a block device or a regular file, for reading and writing or for reading only.
    // Anything else (a folder, a FIFO, a character device) is refused without blocking:
    // false with `error` set and `kind` telling what the path is (Regular when the open
    // itself failed).
    bool Open(const wxString& path, bool readWrite, int& error, FileKind& kind);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    FileIdentity Identity() const { return m_identity; }

    // The whole length: the device's size, or an image file's length.
    bool QueryLength(uint64_t& length, int& error) const;
    // The device's logical sector size; 512 for an image file.
    bool QuerySectorSize(uint32_t& sectorSize, int& error) const;

    // Exactly `size` bytes at `offset`, or false with `error` set.
    bool ReadAt(uint64_t offset, void* buffer, uint32_t size, int& error);
    bool WriteAt(uint64_t offset, const void* data, uint32_t size, int& error);
    bool Sync(int& error);
    // Makes the next read of [offset, offset + size) come from the device: the system keeps
    // one cache for each device, so a disk and its partition, or two loop devices over one
    // file, do not see each other's writes. The whole pages holding the range are dropped.
    void DropCachedPages(uint64_t offset, uint64_t size);

private:
    int m_fd = -1;
    FileIdentity m_identity;
};

// Tests make device reads and writes fail: the hook sees each transfer and returns an errno
// value to inject, or 0 to let it go ahead. Pass an empty function to remove it.
using SectorIoHook = std::function<int(bool write, uint64_t offset, uint32_t size)>;
void SetSectorIoHook(SectorIoHook hook);
