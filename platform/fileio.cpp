/*
 * Wraps POSIX file calls with retries on EINTR, checks on sizes and offsets, and errno values the
 * caller can report. It covers opening with a check of the file's kind, positioned and scattered
 * reads and writes in bounded chunks, a sequential writer that leaves holes for aligned zero
 * blocks, file length, allocation and hole counts, file identity, duplicating another process's
 * descriptor, creating and renaming relative to a folder descriptor, and free space.
 * ReplacementFile writes new content into an unnamed or hidden temporary file in the target's
 * folder. It then either renames that file over the target or copies it into the target in place.
 * Global hooks, set through the Set functions, can make opens, duplication, attribute copies and
 * free-space queries give set results.
 */
#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <wx/filename.h>

namespace {

// Empty hooks let the real calls run; a hook that returns a nonzero code makes the call fail with
// that code instead.
FileOpenHook g_openHook;
std::function<int()> g_duplicateHook;
FileAttributeHook g_attributeHook;
FreeSpaceHook g_freeSpaceHook;

FileKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISCHR(mode))
        return FileKind::CharDeviceNode;
    if (S_ISBLK(mode))
        return FileKind::BlockDeviceNode;
    return FileKind::Other;
}

// rdev is filled only for device nodes; for other kinds it keeps its default.
FileIdentity IdentityOfStat(const struct stat& st)
{
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.kind = KindOfMode(st.st_mode);
    if (id.kind == FileKind::BlockDeviceNode || id.kind == FileKind::CharDeviceNode)
        id.rdev = st.st_rdev;
    id.links = st.st_nlink;
    return id;
}

// Each transfer is at most this long, so the byte counts always fit the system calls.
constexpr uint64_t kMaxTransfer = 0x40000000;

// Gives the file being written the mode or owner it should have. A file system that cannot
// hold them at all (FAT, network and phone mounts) is said on the console and the file goes
// without; any other failure returns false with `error`.
bool CopyAttribute(const wxString& target, FileAttribute attribute, int fd, mode_t mode, uid_t uid,
                   gid_t gid, int& error)
{
    // A nonzero hook result stands in for the errno of fchmod or fchown, and the real call is
    // skipped.
    int failure = g_attributeHook ? g_attributeHook(attribute) : 0;
    if (failure == 0) {
        if ((attribute == FileAttribute::Mode ? fchmod(fd, mode) : fchown(fd, uid, gid)) == 0)
            return true;
        failure = errno;
    }
    // ENOTSUP is EOPNOTSUPP here.
    if (failure == ENOSYS || failure == EPERM || failure == EOPNOTSUPP) {
        std::printf("Saving \"%s\": its file system keeps no file %s (code %d), so the new file "
                    "goes without.\n",
                    target.utf8_str().data(), attribute == FileAttribute::Mode ? "modes" : "owners",
                    failure);
        return true;
    }
    error = failure;
    return false;
}

} // namespace

wxString DisplayFileName(const wxString& name)
{
    // Where the toolkit's file-name conversion puts a byte that is not UTF-8.
    constexpr wxUint32 kFirstByteCharacter = 0x100000, kLastByteCharacter = 0x1000FF;
    wxString shown;
    shown.reserve(name.length());
    // Each byte that could not be decoded becomes one U+FFFD; every other character is copied
    // unchanged.
    for (wxUniChar c : name) {
        const wxUint32 value = c.GetValue();
        shown += value >= kFirstByteCharacter && value <= kLastByteCharacter ? wxUniChar(0xFFFD) : c;
    }
    return shown;
}

wxString DescribeFileKind(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing: return "a missing file";
    case FileKind::Regular: return "a regular file";
    case FileKind::Directory: return "a folder";
    case FileKind::Fifo: return "a named pipe (FIFO)";
    case FileKind::Socket: return "a socket";
    case FileKind::CharDeviceNode: return "a character device";
    case FileKind::BlockDeviceNode: return "a block device";
    case FileKind::Other: break;
    }
    return "a special file";
}

void SetFileOpenHook(FileOpenHook hook)
{
    g_openHook = std::move(hook);
}

void SetFileAttributeHook(FileAttributeHook hook)
{
    g_attributeHook = std::move(hook);
}

int OpenRegularFile(const wxString& path, bool readWrite, int& error, FileKind& kind)
{
    // Set before any failure, so an injected error reports a regular file, and an open failure on
    // a path that cannot be examined does too.
    kind = FileKind::Regular;
    if (g_openHook) {
        if (int injected = g_openHook(path, readWrite)) {
            error = injected;
            return -1;
        }
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    int flags = (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = open(path.fn_str(), flags);
    if (fd < 0) {
        error = errno;
        // Sockets cannot be opened at all; say what the path is rather than only why.
        struct stat st;
        // stat follows links, so a link to a socket reports the socket.
        if (stat(path.fn_str(), &st) == 0)
            kind = KindOfMode(st.st_mode);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    kind = KindOfMode(st.st_mode);
    if (kind != FileKind::Regular) {
        // A folder gives EISDIR; every other kind that is not a regular file gives ENXIO.
        error = kind == FileKind::Directory ? EISDIR : ENXIO;
        close(fd);
        return -1;
    }
    // Clears O_NONBLOCK again so that later reads block as usual; if F_GETFL fails the flag stays.
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0)
        fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

void CloseFile(int fd)
{
    if (fd >= 0)
        close(fd);
}

void SetDuplicateHook(std::function<int()> hook)
{
    g_duplicateHook = std::move(hook);
}

int DuplicateDescriptor(int fd)
{
    if (g_duplicateHook) {
        if (int injected = g_duplicateHook()) {
            errno = injected;
            return -1;
        }
    }
    // The duplicate has close-on-exec set; a negative descriptor gives -1 and leaves errno alone.
    return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

namespace {

// pread or pwrite of all `size` bytes; a transfer that stops early is a failure.
template <class Byte, class Call>
bool TransferAt(Byte* p, uint64_t offset, uint64_t size, Call call)
{
    while (size > 0) {
        // Checked on every pass because offset grows, so the cast to off_t never becomes negative.
        if (offset > static_cast<uint64_t>(LLONG_MAX)) {
            errno = EINVAL;
            return false;
        }
        // A 3 GiB transfer takes three calls of 1 GiB each, or more if a call moves fewer bytes.
        size_t chunk = static_cast<size_t>(size < kMaxTransfer ? size : kMaxTransfer);
        ssize_t n = call(p, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO; // the file ended before the range did
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<uint64_t>(n);
    }
    return true;
}

} // namespace

bool ReadAt(int fd, uint64_t offset, void* buffer, uint64_t size)
{
    return TransferAt(static_cast<uint8_t*>(buffer), offset, size,
                      [fd](uint8_t* p, size_t n, off_t at) { return pread(fd, p, n, at); });
}

bool ReadScatteredAt(int fd, uint64_t offset, const ReadPart* parts, size_t count)
{
    // A private copy of the parts, so a short read can shrink the iovecs without changing the
    // caller's array.
    std::vector<iovec> left(count);
    for (size_t i = 0; i < count; ++i)
        left[i] = {parts[i].buffer, parts[i].length};
    size_t next = 0;
    // Empty leading parts are skipped; all-empty parts return true without a read.
    while (next < count && left[next].iov_len == 0)
        ++next;
    while (next < count) {
        if (offset > static_cast<uint64_t>(LLONG_MAX)) {
            errno = EINVAL;
            return false;
        }
        // At most IOV_MAX iovecs per call, as preadv refuses more.
        const int batch = int(std::min<size_t>(count - next, IOV_MAX));
        ssize_t n = preadv(fd, &left[next], batch, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO; // the file ended before the parts did
            return false;
        }
        offset += static_cast<uint64_t>(n);
        // Uses up the bytes that were read, part by part. With parts of 10 and 20 bytes and 15
        // read, the first part is used up and the second moves on by 5 with 15 left.
        for (size_t got = size_t(n); got > 0;) {
            const size_t take = std::min(got, left[next].iov_len);
            left[next].iov_base = static_cast<uint8_t*>(left[next].iov_base) + take;
            left[next].iov_len -= take;
            got -= take;
            if (left[next].iov_len == 0)
                ++next;
        }
        // Skips empty parts that come after the ones just filled.
        while (next < count && left[next].iov_len == 0)
            ++next;
    }
    return true;
}

bool WriteAt(int fd, uint64_t offset, const void* data, uint64_t size)
{
    return TransferAt(static_cast<const uint8_t*>(data), offset, size,
                      [fd](const uint8_t* p, size_t n, off_t at) { return pwrite(fd, p, n, at); });
}

bool WriteAll(int fd, const void* data, uint64_t size)
{
    auto* p = static_cast<const uint8_t*>(data);
    // Writes at the current position in bounded chunks; zero bytes written is EIO, so the loop
    // always ends.
    while (size > 0) {
        size_t chunk = static_cast<size_t>(size < kMaxTransfer ? size : kMaxTransfer);
        ssize_t n = write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<uint64_t>(n);
    }
    return true;
}

namespace {

// The block size of the usual file systems; a zero block this long and aligned can be a hole.
constexpr uint64_t kHoleBlock = 4096;

bool IsZeroBlock(const uint8_t* p)
{
    // Checks 64 bytes at a time; memcpy into words avoids reading unaligned memory directly.
    for (uint64_t at = 0; at < kHoleBlock; at += 64) {
        uint64_t words[8];
        std::memcpy(words, p + at, sizeof words);
        uint64_t any = 0;
        for (uint64_t w : words)
            any |= w;
        if (any != 0)
            return false;
    }
    return true;
}

} // namespace

SequentialWriter::SequentialWriter(int fd, bool leaveHoles) : m_fd(fd)
{
    if (!leaveHoles)
        return;
    struct stat st;
    const int flags = fcntl(fd, F_GETFL);
    const off_t position = lseek(fd, 0, SEEK_CUR);
    // Holes are used only when a skipped range will read back as zeros. That takes a regular file
    // that ends at or before the position, so nothing old is left inside a skipped range. The file
    // must also be free of O_APPEND, which would ignore the seek.
    m_leaveHoles = flags >= 0 && !(flags & O_APPEND) && position >= 0 && fstat(fd, &st) == 0 &&
                   S_ISREG(st.st_mode) && st.st_size <= position;
    m_position = m_leaveHoles ? uint64_t(position) : 0;
}

SequentialWriter::~SequentialWriter()
{
    // Makes a pending trailing hole part of the file; a failure here is dropped, so callers who
    // need to know call Finish themselves.
    if (m_passedOver > 0)
        (void)Finish();
}

bool SequentialWriter::Write(const void* data, uint64_t size)
{
    if (!m_leaveHoles)
        return WriteAll(m_fd, data, size);
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // The distance to the next 4096-byte boundary: at position 5000 it is 3192, and at 8192 it
        // is 0.
        const uint64_t toBoundary = (kHoleBlock - m_position % kHoleBlock) % kHoleBlock;
        uint64_t run = 0;
        // At a boundary, a run of whole zero blocks is only counted and not written.
        if (toBoundary == 0 && size >= kHoleBlock && IsZeroBlock(p)) {
            for (run = kHoleBlock; run + kHoleBlock <= size && IsZeroBlock(p + run);)
                run += kHoleBlock;
            m_passedOver += run;
            m_position += run;
        } else {
            // Up to the next aligned zero block; a tail shorter than a block goes along.
            run = std::min(size, toBoundary ? toBoundary : kHoleBlock);
            while (run + kHoleBlock <= size && !IsZeroBlock(p + run))
                run += kHoleBlock;
            // A remainder shorter than a block cannot be a hole, so it goes with this write.
            if (size - run < kHoleBlock)
                run = size;
            if (!WriteRun(p, run))
                return false;
        }
        p += run;
        size -= run;
    }
    return true;
}

bool SequentialWriter::WriteRun(const uint8_t* data, uint64_t size)
{
    // A pending skip becomes one seek to the logical position, which leaves the passed-over range
    // as a hole.
    if (m_passedOver > 0) {
        if (m_position > static_cast<uint64_t>(LLONG_MAX)) {
            errno = EFBIG;
            return false;
        }
        if (lseek(m_fd, static_cast<off_t>(m_position), SEEK_SET) < 0)
            return false;
        m_passedOver = 0;
    }
    if (!WriteAll(m_fd, data, size))
        return false;
    // m_position follows every byte written or passed over, so it is the logical end of the data.
    m_position += size;
    return true;
}

bool SequentialWriter::Finish()
{
    if (m_passedOver == 0)
        return true;
    uint64_t length = 0;
    if (!GetFileLength(m_fd, length))
        return false;
    // Passing over zeros at the very end wrote nothing; extending the length makes them part of
    // the file, and the seek puts later writes after them.
    if (length < m_position && !SetFileLength(m_fd, m_position))
        return false;
    if (lseek(m_fd, static_cast<off_t>(m_position), SEEK_SET) < 0)
        return false;
    m_passedOver = 0;
    return true;
}

bool GetFileLength(int fd, uint64_t& length)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    length = static_cast<uint64_t>(st.st_size);
    return true;
}

bool SetFileLength(int fd, uint64_t length)
{
    // Lengths that do not fit off_t fail with EFBIG instead of wrapping.
    if (length > static_cast<uint64_t>(LLONG_MAX)) {
        errno = EFBIG;
        return false;
    }
    while (ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool AllocateFileSpace(int fd, uint64_t length)
{
    uint64_t current = 0;
    if (!GetFileLength(fd, current))
        return false;
    // Allocation only grows: a file that is already long enough is left as it is.
    if (length <= current)
        return true;
    if (length > static_cast<uint64_t>(LLONG_MAX)) {
        errno = EFBIG;
        return false;
    }
    // Mode 0 allocates from the current end and moves the file length to `length`.
    while (fallocate(fd, 0, static_cast<off_t>(current), static_cast<off_t>(length - current)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool AllocateRange(int fd, uint64_t offset, uint64_t length)
{
    if (length == 0)
        return true;
    if (offset > static_cast<uint64_t>(LLONG_MAX) ||
        length > static_cast<uint64_t>(LLONG_MAX) - offset) {
        errno = EFBIG;
        return false;
    }
    // KEEP_SIZE reserves the blocks but leaves the file length unchanged.
    while (fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                     static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool CountHoleBytes(int fd, uint64_t offset, uint64_t length, uint64_t& holes)
{
    holes = 0;
    if (offset > static_cast<uint64_t>(LLONG_MAX) ||
        length > static_cast<uint64_t>(LLONG_MAX) - offset) {
        errno = EFBIG;
        return false;
    }
    const off_t end = static_cast<off_t>(offset + length);
    // Alternates SEEK_DATA and SEEK_HOLE and adds up each gap before the next data. The file's end
    // counts as a hole, so each pass moves forward.
    for (off_t at = static_cast<off_t>(offset); at < end;) {
        off_t data = lseek(fd, at, SEEK_DATA);
        // ENXIO means no data from here to the file's end, so the rest of the range is a hole.
        if (data < 0 && errno != ENXIO)
            return false;
        // ENXIO: no data from here to the file's end.
        off_t holeEnd = data < 0 ? end : std::min(data, end);
        holes += static_cast<uint64_t>(holeEnd - at);
        if (holeEnd >= end)
            break;
        off_t hole = lseek(fd, holeEnd, SEEK_HOLE);
        if (hole < 0)
            return false;
        at = hole;
    }
    return true;
}

// True only for the three named file-system types; false also when fstatfs fails.
bool CopiesOnWrite(int fd)
{
    // The file systems that never overwrite a block where it is.
    constexpr long kBtrfs = 0x9123683E, kZfs = 0x2FC12FC1, kBcachefs = 0xCA451A4E;
    struct statfs st;
    if (fstatfs(fd, &st) != 0)
        return false;
    const long type = static_cast<long>(st.f_type);
    return type == kBtrfs || type == kZfs || type == kBcachefs;
}

bool SyncFile(int fd)
{
    // Only EINTR is retried; any other fsync failure is returned with errno.
    while (fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

FileIdentity IdentifyFile(int fd)
{
    struct stat st;
    // A negative or unusable descriptor gives a default identity.
    if (fd < 0 || fstat(fd, &st) != 0)
        return FileIdentity();
    return IdentityOfStat(st);
}

FileIdentity IdentifyPath(const wxString& path)
{
    struct stat st;
    // stat follows links, so a link is identified as the file it names.
    if (stat(path.fn_str(), &st) != 0)
        return FileIdentity();
    return IdentityOfStat(st);
}

int DuplicateForeignDescriptor(int pid, int fd, int& error, bool& processMissing)
{
    processMissing = false;
    // pidfd_getfd gives a duplicate sharing the owner's open file, position included.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        int dup = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, fd, 0));
        int dupError = errno;
        close(pidfd);
        if (dup >= 0) {
            // A duplicate keeps the owner's access mode; a write-only file cannot be read, so
            // it is opened again below. Anything else is left unopened: opening a device or a
            // pipe end can have effects of its own, and neither is read as a file.
            if ((fcntl(dup, F_GETFL) & O_ACCMODE) != O_WRONLY ||
                IdentifyFile(dup).kind != FileKind::Regular)
                return dup;
            close(dup);
        } else if (dupError == EBADF) {
            error = dupError;
            return -1;
        }
    } else if (errno == ESRCH) {
        error = ESRCH;
        processMissing = true;
        return -1;
    }
    // The fallback opens the same file again: its own file position, read-only.
    wxString procDir = wxString::Format("/proc/%d", pid);
    // A missing /proc entry also counts as a missing process.
    if (access(procDir.fn_str(), F_OK) != 0) {
        error = errno;
        processMissing = true;
        return -1;
    }
    wxString link = wxString::Format("/proc/%d/fd/%d", pid, fd);
    // Opening the /proc link opens its target again, read-only and non-blocking, whatever mode the
    // owner has.
    int opened = open(link.fn_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (opened < 0) {
        error = errno;
        return -1;
    }
    return opened;
}

int OpenStreamForReading(const wxString& path, int& error)
{
    // Non-blocking, so opening a FIFO does not wait for a writer; reads then go through
    // ReadAvailable.
    int fd = open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        error = errno;
    return fd;
}

StreamRead ReadAvailable(int fd, void* buffer, size_t size, int timeoutMs, size_t& got,
                         int& error)
{
    got = 0;
    pollfd wanted = {fd, POLLIN, 0};
    // timeoutMs is passed to poll as is.
    const int ready = poll(&wanted, 1, timeoutMs);
    if (ready < 0) {
        // A signal during the wait counts as no data, not as a failure.
        if (errno == EINTR)
            return StreamRead::Nothing;
        error = errno;
        return StreamRead::Failed;
    }
    // A pipe that never had a writer reports nothing: it waits for one.
    if (ready == 0)
        return StreamRead::Nothing;
    const ssize_t n = read(fd, buffer, size);
    if (n > 0) {
        got = size_t(n);
        return StreamRead::Data;
    }
    // End only when a read returns 0, meaning the writers are gone or the file has ended.
    if (n == 0)
        return StreamRead::End;
    if (errno == EAGAIN || errno == EINTR)
        return StreamRead::Nothing;
    error = errno;
    return StreamRead::Failed;
}

int CreateOutputFile(const wxString& path, int& error)
{
    // Truncates a file that exists and follows links; a new file gets 0666 less the umask.
    int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        error = errno;
    return fd;
}

int OpenForAppending(const wxString& path, int& error)
{
    // O_NOFOLLOW makes a symbolic link as the last part of the path fail instead of being written
    // through.
    int fd = open(path.fn_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  0666);
    if (fd < 0)
        error = errno;
    return fd;
}

int OpenFolder(const wxString& path, int& error)
{
    int fd = open(path.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        error = errno;
    return fd;
}

int OpenSubfolder(int folderFd, const std::string& name, int& error)
{
    // Relative to folderFd, and the last part may not be a link.
    int fd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    error = errno;
    // O_DIRECTORY refuses a link as "not a folder" before O_NOFOLLOW can.
    struct stat st;
    // Turns the ENOTDIR that O_DIRECTORY gives for a link into ELOOP, as O_NOFOLLOW would for
    // other opens.
    if (error == ENOTDIR && fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        error = ELOOP;
    return -1;
}

int OpenOrMakeSubfolder(int folderFd, const std::string& name, int& error)
{
    int fd = OpenSubfolder(folderFd, name, error);
    // Only a missing folder is made; any other error is returned.
    if (fd >= 0 || error != ENOENT)
        return fd;
    // Another process may make it first: then it is opened as any existing folder.
    if (mkdirat(folderFd, name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return -1;
    }
    return OpenSubfolder(folderFd, name, error);
}

FileIdentity IdentifyInFolder(int folderFd, const std::string& name)
{
    struct stat st;
    // The name's own entry is examined, so a link is identified as a link.
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FileIdentity();
    return IdentityOfStat(st);
}

int CreateFileInFolder(int folderFd, const std::string& name, int& error)
{
    // O_EXCL with O_NOFOLLOW fails with EEXIST for any existing name, links included.
    int fd = openat(folderFd, name.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        error = errno;
    return fd;
}

int CreateTempFileInFolder(int folderFd, std::string& name, int& error)
{
    // The counter is shared by all calls, so successive names differ within this process.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char candidate[64];
        std::snprintf(candidate, sizeof candidate, ".ohex-%d-%u.part", int(getpid()), ++counter);
        int fd = CreateFileInFolder(folderFd, candidate, error);
        // A name that exists is retried with the next number; any other error stops at once and
        // still reports the tried name. After 100 names that exist, -1 comes back with error
        // EEXIST and `name` unchanged.
        if (fd >= 0 || error != EEXIST) {
            name = candidate;
            return fd;
        }
    }
    return -1;
}

bool RenameInFolder(int folderFd, const std::string& from, const std::string& to, int& error)
{
    // renameat replaces an existing `to` in one step.
    if (renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

void RemoveFromFolder(int folderFd, const std::string& name)
{
    // Errors are ignored.
    unlinkat(folderFd, name.c_str(), 0);
}

void SetFreeSpaceHook(FreeSpaceHook hook)
{
    g_freeSpaceHook = std::move(hook);
}

namespace {

bool SpaceOf(int result, const struct statvfs& st, FileSystemSpace& space, int& error)
{
    if (result != 0) {
        error = errno;
        return false;
    }
    // f_bavail is the space an unprivileged process may use, so it can be less than the free
    // blocks.
    space.available = uint64_t(st.f_bavail) * st.f_frsize;
    space.size = uint64_t(st.f_blocks) * st.f_frsize;
    return true;
}

} // namespace

bool GetFileSystemSpace(int fd, FileSystemSpace& space, int& error)
{
    if (g_freeSpaceHook) {
        // The hook's value is used as is, and `error` is not touched.
        space = g_freeSpaceHook();
        return true;
    }
    struct statvfs st;
    return SpaceOf(fstatvfs(fd, &st), st, space, error);
}

bool GetFileSystemSpace(const std::string& path, FileSystemSpace& space, int& error)
{
    if (g_freeSpaceHook) {
        space = g_freeSpaceHook();
        return true;
    }
    struct statvfs st;
    return SpaceOf(statvfs(path.c_str(), &st), st, space, error);
}

bool GetFreeSpace(int fd, uint64_t& bytes, int& error)
{
    FileSystemSpace space;
    if (!GetFileSystemSpace(fd, space, error))
        return false;
    bytes = space.available;
    return true;
}

bool PathNamesOpenFile(const wxString& path, int fd)
{
    FileIdentity open = IdentifyFile(fd);
    // links > 0 rules out an open file whose name was removed, which another file may now have.
    return open.links > 0 && open.SameFile(IdentifyPath(path));
}

std::string TempFolderPath()
{
    const char* env = std::getenv("TMPDIR");
    // TMPDIR counts only when it is set and not empty.
    return env && *env ? env : "/tmp";
}

int CreateAnonymousTempFile(int& error)
{
    const std::string folder = TempFolderPath();
    // An unnamed file disappears when its last descriptor closes.
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // Not every file system has unnamed files: make a named one and remove the name at once.
    std::string pattern = folder + "/O_Hex-spill.XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Removing the name at once leaves the file reachable only through fd.
    unlink(pattern.c_str());
    return fd;
}

ReplacementFile::ReplacementFile(const wxString& target) : m_target(target) {}

ReplacementFile::~ReplacementFile()
{
    if (m_fd >= 0)
        close(m_fd);
    // The named temporary file is removed unless it became the target or was kept beside a target
    // that may have been half-written.
    if (!m_committed && !m_kept && !m_tempPath.empty())
        unlink(m_tempPath.fn_str());
}

int ReplacementFile::Create(int& error)
{
    // Through a symbolic link the file it names is replaced, not the link.
    if (char* real = realpath(m_target.fn_str(), nullptr)) {
        m_target = wxString(real, wxConvFile);
        std::free(real);
    }
    struct stat st;
    bool exists = stat(m_target.fn_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        error = errno;
        return -1;
    }
    wxString folder = wxFileName(m_target).GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = ".";
    // A file without a name until it is complete: a crash or a kill while it is written
    // leaves nothing behind in the folder.
    int fd = open(folder.fn_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors mean the folder cannot hold unnamed files and lead to the hidden-name
    // path; any other error fails.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = errno;
        return -1;
    }
    if (fd < 0) {
        // The file system has no unnamed files: write under a hidden name instead.
        wxCharBuffer buffer = (HiddenNameStem() + "XXXXXX").fn_str();
        fd = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return -1;
        }
        m_tempPath = wxString(buffer.data(), wxConvFile);
    }
    mode_t mode = 0;
    if (exists) {
        // An existing target passes on its permission bits, set-ID and sticky included.
        mode = st.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so it is set and at once put back.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // The owner can be given away only by root; elsewhere the file stays ours. It goes first,
    // as a change of owner clears the set-user-ID and set-group-ID bits.
    bool giveOwner = exists && geteuid() == 0;
    // The owner comes before the mode, so set-ID bits cleared by fchown are set again by fchmod.
    if ((giveOwner &&
         !CopyAttribute(m_target, FileAttribute::Owner, fd, mode, st.st_uid, st.st_gid, error)) ||
        !CopyAttribute(m_target, FileAttribute::Mode, fd, mode, 0, 0, error)) {
        close(fd);
        return -1;
    }
    m_fd = fd;
    return fd;
}

wxString ReplacementFile::HiddenNameStem() const
{
    wxFileName name(m_target);
    // For "/a/b.txt" the stem is "/a/.b.txt.".
    return name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "." + name.GetFullName() + ".";
}

bool ReplacementFile::NameUnnamedFile(int& error)
{
    char self[64];
    // Linking the /proc entry of an O_TMPFILE descriptor with AT_SYMLINK_FOLLOW gives the unnamed
    // file a name.
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    wxString stem = HiddenNameStem();
    static unsigned counter = 0;
    // Up to 100 names such as "/a/.b.txt.1234-7"; EEXIST moves to the next number, and any other
    // error stops.
    for (int attempt = 0; attempt < 100; ++attempt) {
        wxString candidate = stem + wxString::Format("%d-%u", int(getpid()), ++counter);
        if (linkat(AT_FDCWD, self, AT_FDCWD, candidate.fn_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_tempPath = candidate;
            return true;
        }
        if (errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    error = EEXIST;
    return false;
}

bool ReplacementFile::Commit(int& error)
{
    // The data is on disk before the rename can make it the target.
    if (m_fd < 0 || !SyncFile(m_fd)) {
        error = m_fd < 0 ? EBADF : errno;
        return false;
    }
    if (m_tempPath.empty() && !NameUnnamedFile(error))
        return false;
    // rename swaps the new file in one step: readers see the old target or the new one, never a
    // mixture.
    if (rename(m_tempPath.fn_str(), m_target.fn_str()) != 0) {
        error = errno;
        return false;
    }
    // Set right after the rename, so the destructor cannot unlink what is now the target.
    m_committed = true;
    wxFileName name(m_target);
    wxString folder = name.GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = ".";
    int dirfd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        // Syncing the folder makes the rename itself durable; a failure here is ignored, as the
        // target is already replaced.
        fsync(dirfd);
        close(dirfd);
    }
    return true;
}

bool ReplacementFile::CopyIntoTarget(int& error)
{
    if (m_fd < 0 || !SyncFile(m_fd)) {
        error = m_fd < 0 ? EBADF : errno;
        return false;
    }
    // Named before the target is touched, so that whatever happens to the target from here
    // on, the whole new content stays at hand.
    if (m_tempPath.empty() && !NameUnnamedFile(error))
        return false;
    uint64_t length = 0;
    if (!GetFileLength(m_fd, length)) {
        error = errno;
        return false;
    }
    FileKind kind = FileKind::Regular;
    int target = OpenRegularFile(m_target, true, error, kind);
    if (target < 0)
        return false;
    // Room first, so that a full disk fails the copy before it wrote a byte.
    uint64_t targetLength = 0;
    bool copied = GetFileLength(target, targetLength);
    // A file system without fallocate still gets the copy, just without the space reserved first.
    if (copied && !AllocateFileSpace(target, length))
        copied = errno == EOPNOTSUPP;
    // touched records whether the target may already differ from before: grown by allocation,
    // possibly written after any successful read, or left at a different length.
    bool touched = copied && length > targetLength;
    // At most 1 MiB per piece; for an empty file the buffer is empty and the loop is skipped.
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(length, 0x100000)));
    for (uint64_t at = 0; copied && at < length;) {
        uint64_t n = std::min<uint64_t>(length - at, piece.size());
        copied = ReadAt(m_fd, at, piece.data(), n);
        touched = touched || copied;
        copied = copied && WriteAt(target, at, piece.data(), n);
        at += n;
    }
    touched = touched || (copied && length != targetLength);
    // The length is set last, which cuts off old bytes beyond the new content.
    copied = copied && SetFileLength(target, length) && SyncFile(target);
    if (!copied)
        error = errno;
    close(target);
    if (!copied) {
        // A target left as it was needs no copy of the new content beside it.
        m_kept = touched;
        return false;
    }
    m_committed = true;
    // On success the target holds the content, so the temporary name goes.
    unlink(m_tempPath.fn_str());
    return true;
}

int ReplacementFile::TakeDescriptor()
{
    // The caller owns the descriptor from here on; the destructor no longer closes it, and Commit
    // and CopyIntoTarget then fail with EBADF.
    int fd = m_fd;
    m_fd = -1;
    return fd;
}
