/*
 * OpenForReading and Create both go through OpenRegular, which opens without following a link and
 * refuses anything but a regular file, and then through Map, which records the mapping in the
 * object. The descriptor is closed right after mapping, because a mapping stays valid once its
 * descriptor is closed. Create records the path before it changes the file, so that Discard can
 * remove it when a later step fails. Close only unmaps.
 */
#include "platform/mappedfile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int MappedFile::OpenRegular(const wxString& path, int access, int& error, Failure& failure,
                            uint64_t& fileSize)
{
    // Without blocking, so a FIFO by that name cannot stop the program before it is refused.
    int fd = open(path.fn_str(), access | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        error = errno;
        failure = Failure::Open;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        failure = Failure::Open;
    } else if (!S_ISREG(st.st_mode)) {
        error = EEXIST;
        failure = Failure::NotRegular;
    } else {
        fileSize = uint64_t(st.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

MappedFile::Failure MappedFile::Map(int fd, uint64_t size, bool writable, int& error)
{
    // On a 32-bit system a size above SIZE_MAX cannot be passed to mmap, so it is refused with
    // ENOMEM before the cast could truncate it.
    if (size > SIZE_MAX) {
        error = ENOMEM;
        return Failure::Map;
    }
    void* data = nullptr;
    // mmap rejects a length of 0, so an empty file leaves Data null while IsOpen is true.
    if (size > 0) {
        data = mmap(nullptr, size_t(size), writable ? PROT_READ | PROT_WRITE : PROT_READ,
                    MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            error = errno;
            return Failure::Map;
        }
    }
    m_pData = data;
    m_nSize = size;
    m_bOpen = true;
    return Failure::None;
}

MappedFile::Failure MappedFile::OpenForReading(const wxString& path, uint64_t size, int& error)
{
    Close();
    error = 0;
    Failure failure = Failure::None;
    uint64_t fileSize = 0;
    int fd = OpenRegular(path, O_RDONLY, error, failure, fileSize);
    if (fd < 0)
        return failure;
    // The size is compared before Map, so no mapping reaches past the file's end; on WrongSize,
    // error stays 0.
    failure = fileSize == size ? Map(fd, size, false, error) : Failure::WrongSize;
    close(fd);
    return failure;
}

MappedFile::Failure MappedFile::Create(const wxString& path, uint64_t size, int& error)
{
    Close();
    error = 0;
    Failure failure = Failure::None;
    uint64_t fileSize = 0;
    int fd = OpenRegular(path, O_RDWR | O_CREAT, error, failure, fileSize);
    if (fd < 0)
        return failure;
    m_createdPath = path;
    // Truncating to 0 first drops the old contents, so the allocated range reads as zeros
    // throughout. For example, an existing 10-byte file created again at 4096 bytes holds 4096
    // zero bytes.
    if (ftruncate(fd, 0) != 0) {
        error = errno;
        failure = Failure::Size;
    } else if (size > 0 && (error = posix_fallocate(fd, 0, off_t(size))) != 0) {
        failure = Failure::Size;
    } else {
        failure = Map(fd, size, true, error);
    }
    close(fd);
    // What is left is an emptied or partly allocated file of ours: no use to anyone.
    if (failure != Failure::None)
        Discard();
    return failure;
}

void MappedFile::Close()
{
    // m_pData is null for a zero-size mapping, so munmap is skipped then.
    if (m_pData)
        munmap(m_pData, size_t(m_nSize));
    m_pData = nullptr;
    m_nSize = 0;
    m_bOpen = false;
}

void MappedFile::Discard()
{
    Close();
    if (!m_createdPath.empty())
        unlink(m_createdPath.fn_str());
    m_createdPath.clear();
}
