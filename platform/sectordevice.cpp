/*
 * Opens a regular file or a block device, identifies it once, and answers length and sector-size
 * queries according to its kind: a block device is asked through ioctl, and a regular file is
 * given 512-byte sectors. Positioned reads and writes first ask a test hook, which may inject an
 * errno. DropCachedPages asks the system to evict the cached pages of a byte range.
 */
#include "platform/sectordevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

SectorIoHook g_ioHook;

int InjectedError(bool write, uint64_t offset, uint32_t size)
{
    return g_ioHook ? g_ioHook(write, offset, size) : 0;
}

} // namespace

void SetSectorIoHook(SectorIoHook hook)
{
    g_ioHook = std::move(hook);
}

SectorDevice::~SectorDevice()
{
    Close();
}

bool SectorDevice::Open(const wxString& path, bool readWrite, int& error, FileKind& kind)
{
    Close();
    kind = FileKind::Regular;
    // Without blocking, so that a FIFO or a drive without medium cannot hang the open.
    int fd = open(path.fn_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    FileIdentity identity = IdentifyFile(fd);
    // Any other kind is refused with EINVAL and reported to the caller through kind.
    if (identity.kind != FileKind::Regular && identity.kind != FileKind::BlockDeviceNode) {
        kind = identity.kind;
        CloseFile(fd);
        error = EINVAL;
        return false;
    }
    // Non-blocking mode is needed only for the open; it is cleared so that later transfers run in
    // ordinary blocking mode.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_identity = identity;
    return true;
}

void SectorDevice::Close()
{
    CloseFile(m_fd);
    m_fd = -1;
}

bool SectorDevice::QueryLength(uint64_t& length, int& error) const
{
    if (m_identity.kind == FileKind::BlockDeviceNode) {
        // BLKGETSIZE64 gives the device's size in bytes, because stat reports a size of 0 for a
        // block device.
        if (ioctl(m_fd, BLKGETSIZE64, &length) == 0)
            return true;
    } else if (GetFileLength(m_fd, length)) {
        return true;
    }
    error = errno;
    return false;
}

bool SectorDevice::QuerySectorSize(uint32_t& sectorSize, int& error) const
{
    if (m_identity.kind != FileKind::BlockDeviceNode) {
        sectorSize = 512;
        return true;
    }
    int size = 0;
    if (ioctl(m_fd, BLKSSZGET, &size) != 0) {
        error = errno;
        return false;
    }
    // A sector size that is not positive is refused, so callers can always divide by the value
    // returned.
    if (size <= 0) {
        error = EINVAL;
        return false;
    }
    sectorSize = uint32_t(size);
    return true;
}

bool SectorDevice::ReadAt(uint64_t offset, void* buffer, uint32_t size, int& error)
{
    // A nonzero value from the hook is reported as the failure, and the transfer is skipped.
    if ((error = InjectedError(false, offset, size)) != 0)
        return false;
    // The :: qualifier names the global helper, which this member's own name would otherwise hide.
    if (::ReadAt(m_fd, offset, buffer, size))
        return true;
    error = errno;
    return false;
}

bool SectorDevice::WriteAt(uint64_t offset, const void* data, uint32_t size, int& error)
{
    if ((error = InjectedError(true, offset, size)) != 0)
        return false;
    if (::WriteAt(m_fd, offset, data, size))
        return true;
    error = errno;
    return false;
}

bool SectorDevice::Sync(int& error)
{
    if (SyncFile(m_fd))
        return true;
    error = errno;
    return false;
}

void SectorDevice::DropCachedPages(uint64_t offset, uint64_t size)
{
    // Offset and offset plus size must both fit in off_t's signed range, so the rounding below
    // cannot overflow.
    if (m_fd < 0 || size == 0 || offset > uint64_t(INT64_MAX) ||
        size > uint64_t(INT64_MAX) - offset)
        return;
    // The system drops only whole pages within the range, so it is rounded out to the pages
    // that hold it; a length of 0 reaches the end. Only clean pages go: what this descriptor
    // wrote and has not synced stays until it is.
    long pageSize = sysconf(_SC_PAGESIZE);
    uint64_t page = pageSize > 0 ? uint64_t(pageSize) : 4096;
    uint64_t start = offset - offset % page;
    // With 4096-byte pages, offset 5000 and size 100 give start 4096 and end (5100 + 4095) / 4096
    // * 4096 = 8192, a length of one page.
    uint64_t end = (offset + size + page - 1) / page * page;
    // When rounding up pushes the end past INT64_MAX, a length of 0 makes the advice reach the end
    // of the file.
    uint64_t length = end <= uint64_t(INT64_MAX) ? end - start : 0;
    (void)posix_fadvise(m_fd, off_t(start), off_t(length), POSIX_FADV_DONTNEED);
}
