/*
 * Opens /proc/PID/mem and reads or writes it through the positional helpers, with the target's
 * address used as the file offset. A test hook can fail Open before the file is touched.
 * PageProtectionOf turns the letters of a maps line into the Windows-numbered protection
 * constants.
 */
#include "platform/procmem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fileio.h"

namespace {

ProcessOpenHook g_openHook;

} // namespace

void SetProcessOpenHook(ProcessOpenHook hook)
{
    g_openHook = std::move(hook);
}

int32_t PageProtectionOf(const std::string& permissions)
{
    bool read = permissions.size() > 0 && permissions[0] == 'r';
    bool write = permissions.size() > 1 && permissions[1] == 'w';
    bool execute = permissions.size() > 2 && permissions[2] == 'x';
    // For example, "r-xp" gives kPageExecuteRead, "--xp" gives kPageExecute, "rw-p" gives
    // kPageReadWrite and "---p" gives kPageNoAccess; write access without read counts as
    // read-write.
    if (execute)
        return write ? kPageExecuteReadWrite : read ? kPageExecuteRead : kPageExecute;
    if (write)
        return kPageReadWrite;
    return read ? kPageReadOnly : kPageNoAccess;
}

int CurrentProcessId()
{
    return int(getpid());
}

ProcessMemory::~ProcessMemory()
{
    CloseFile(m_fd);
}

bool ProcessMemory::Open(int pid, bool readWrite, int& error)
{
    // Any earlier descriptor is closed first, so one object holds at most one process.
    CloseFile(m_fd);
    m_fd = -1;
    if (g_openHook) {
        // A nonzero value from the hook becomes the reported errno, and the open is skipped.
        if (int injected = g_openHook(pid, readWrite)) {
            error = injected;
            return false;
        }
    }
    std::string path = "/proc/" + std::to_string(pid) + "/mem";
    m_fd = open(path.c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0) {
        error = errno;
        return false;
    }
    return true;
}

bool ProcessMemory::Read(uint64_t address, void* buffer, uint32_t size, int& error) const
{
    if (ReadAt(m_fd, address, buffer, size))
        return true;
    error = errno;
    return false;
}

bool ProcessMemory::Write(uint64_t address, const void* data, uint32_t size, int& error) const
{
    if (WriteAt(m_fd, address, data, size))
        return true;
    error = errno;
    return false;
}
