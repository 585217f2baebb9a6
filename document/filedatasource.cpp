/*
 * Serves a document's bytes from an open file descriptor and writes them back in place, refusing
 * writes once write access is lost or the file is marked replaced. The length recorded at open
 * lets failed reads and IsWritable notice a file another program shortened, and that is reported
 * once; SetSize, Reserve and the adopt calls move this length. During a save, KeepOldFile keeps a
 * duplicate of the old descriptor that refuses changes, and AdoptFile or TakeWrittenContent move
 * this source onto the written file and clear its flags. ProcessFileDataSource shows, read-only, a
 * regular file that another process holds open.
 */
#include "document/filedatasource.h"

#include <algorithm>
#include <cerrno>

#include <wx/filename.h>

#include "document/hexdoc.h"
#include "platform/fileio.h"
#include "platform/pageprotection.h"
#include "util/numformat.h"
#include "util/sysutil.h"
#include "util/userprompts.h"

namespace {

void ShowNotRegular(const wxString& path, FileKind kind)
{
    Prompts().ShowMessage(wxString::Format("Couldn't open \"%s\".\nIt is %s, not a regular file.",
                                           path, DescribeFileKind(kind)),
                          "Message");
}

// [start, end) widened to whole blocks of the usual file-system size: what writing it can take.
uint64_t RoundedToBlocks(const ByteRange& r)
{
    constexpr uint64_t kBlock = 4096;
    // Example: start 5000 and end 9000 give 12288 minus 4096, so 8192 bytes, or two blocks.
    return (r.end + kBlock - 1) / kBlock * kBlock - r.start / kBlock * kBlock;
}

} // namespace

FileDataSource::FileDataSource() = default;

FileDataSource::FileDataSource(const wxString& path, bool readOnly)
{
    // Linux has no share modes, so the share-write setting has nothing to change here.
    m_bWriteAccess = !readOnly;
    SetPath(path);
    int error = 0;
    FileKind kind = FileKind::Regular;
    // A write open is tried first. If the path is not a regular file, the source stays unopened;
    // any other failure falls back to a read-only open.
    if (m_bWriteAccess) {
        m_fd = OpenRegularFile(path, true, error, kind);
        if (m_fd < 0 && kind != FileKind::Regular) {
            ShowNotRegular(path, kind);
            return;
        }
        if (m_fd < 0)
            m_bWriteAccess = false; // silently read-only, as a file in use would be
    }
    if (!m_bWriteAccess) {
        m_fd = OpenRegularFile(path, false, error, kind);
        if (m_fd < 0) {
            if (kind != FileKind::Regular)
                ShowNotRegular(path, kind);
            else
                Prompts().ShowMessage(
                    wxString::Format("Couldn't open \"%s\".\nCode %d.", path, error), "Message");
            return;
        }
    }
    // Only a file opened for writing may change length.
    m_bResizable = m_bWriteAccess;
    if (!GetFileLength(m_fd, m_nLengthAtOpen)) {
        Prompts().ShowMessage(wxString::Format("GetFileSize() failed.  Code %d", errno),
                              "Message");
        return;
    }
    // The region list shows the access got, which a refused write open narrowed.
    AddDoc(0, m_nLengthAtOpen, "File: " + path)
        ->SetProtection(m_bWriteAccess ? kPageReadWrite : kPageReadOnly);
    // Reached only when the open, the length query and AddDoc have all run.
    m_bOpened = true;
}

FileDataSource::~FileDataSource()
{
    CloseFile(m_fd);
}

void FileDataSource::SetPath(const wxString& path)
{
    wxFileName name(path);
    m_title = DisplayFileName(name.GetFullName());
    // Absolute, so a later change of the working folder cannot change what it names.
    name.MakeAbsolute();
    m_path = name.GetFullPath();
}

bool FileDataSource::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    return m_fd >= 0 && Checked(ReadAt(m_fd, offset, buffer, size));
}

bool FileDataSource::ReadScattered(uint64_t offset, const ReadPart* parts, size_t count)
{
    return m_fd >= 0 && Checked(ReadScatteredAt(m_fd, offset, parts, count));
}

bool FileDataSource::ReadConcurrently(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Unlike Read, a failure here does not go through Checked, so it neither probes the length nor
    // prompts.
    return m_fd >= 0 && ReadAt(m_fd, offset, buffer, size);
}

bool FileDataSource::Checked(bool read)
{
    // A failed read triggers a length check, which reports a file shorter than it was at open.
    // errno is restored so the caller still sees the read's own error.
    if (read)
        return true;
    int error = errno; // the read's, for whoever reports it
    CheckLength();
    errno = error;
    return false;
}

bool FileDataSource::CheckLength()
{
    uint64_t length = 0;
    // Once a shrink has been reported, later failures report nothing more until AdoptFile or
    // TakeWrittenContent clears the flag.
    if (m_bChangedUnderUs)
        return false;
    // A longer file still holds every byte the documents show.
    if (m_fd < 0 || !GetFileLength(m_fd, length) || length >= m_nLengthAtOpen)
        return true;
    m_bChangedUnderUs = true;
    Prompts().ShowMessage(wxString::Format("\"%s\" is now %s long; it was %s when opened.",
                                           m_path, FormatByteSize(length),
                                           FormatByteSize(m_nLengthAtOpen)),
                          "Message");
    return false;
}

bool FileDataSource::Write(uint64_t offset, uint32_t size, const uint8_t* data)
{
    if (m_fd < 0 || !m_bWriteAccess || m_bReplaced) {
        errno = EBADF;
        return false;
    }
    return WriteAt(m_fd, offset, data, size);
}

bool FileDataSource::Flush()
{
    return m_fd >= 0 && SyncFile(m_fd);
}

bool FileDataSource::SetSize(uint64_t size)
{
    uint64_t length = 0;
    if (m_fd < 0 || !GetFileLength(m_fd, length))
        return false;
    // Asking for the current length succeeds even without write access; any real change needs a
    // writable, unreplaced file.
    if (length != size && (!m_bWriteAccess || m_bReplaced || !SetFileLength(m_fd, size)))
        return false;
    // The new length becomes the baseline, so a deliberate shrink is not later taken for another
    // program's.
    m_nLengthAtOpen = size;
    return true;
}

bool FileDataSource::Reserve(uint64_t size)
{
    if (m_fd < 0 || !m_bWriteAccess || m_bReplaced) {
        errno = EBADF;
        return false;
    }
    if (!AllocateFileSpace(m_fd, size))
        return false;
    // Reserving can only grow the file, so the baseline never drops here.
    m_nLengthAtOpen = std::max(m_nLengthAtOpen, size);
    return true;
}

bool FileDataSource::ReserveOverwrites(const std::vector<ByteRange>& ranges)
{
    if (m_fd < 0 || !m_bWriteAccess || m_bReplaced) {
        errno = EBADF;
        return false;
    }
    // Holes take room when written anywhere; on a copy-on-write file system every overwrite
    // does. Room that cannot be taken ahead must at least be free now.
    const bool copiesOnWrite = CopiesOnWrite(m_fd);
    uint64_t unreserved = 0;
    for (const ByteRange& r : ranges) {
        const uint64_t length = r.end - r.start;
        // On a copy-on-write file system even reserved room is rewritten elsewhere, so those
        // blocks still count as needed.
        if (AllocateRange(m_fd, r.start, length)) {
            if (copiesOnWrite)
                unreserved += RoundedToBlocks(r);
            continue;
        }
        // Only lack of support falls back to estimating; any other allocation error fails the
        // whole call.
        if (errno != EOPNOTSUPP)
            return false;
        uint64_t holes = 0;
        // When every overwrite copies, or holes cannot be counted, the whole block span is assumed
        // to need room.
        if (copiesOnWrite || !CountHoleBytes(m_fd, r.start, length, holes))
            unreserved += RoundedToBlocks(r);
        else
            unreserved += holes;
    }
    if (unreserved == 0)
        return true;
    uint64_t free = 0;
    int error = 0;
    if (!GetFreeSpace(m_fd, free, error)) {
        errno = error;
        return false;
    }
    // Free space is compared only with the room that could not be reserved; ENOSPC tells the
    // caller there is too little.
    if (free < unreserved) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

void FileDataSource::ShowProperties()
{
    Prompts().ShowFileProperties(m_path);
}

bool FileDataSource::IsWritable() const
{
    // Looked at afresh, so a file that someone else cut short refuses an in-place save even
    // before a failed read has noticed it.
    uint64_t length = 0;
    return m_bWriteAccess && !m_bReplaced && !m_bChangedUnderUs && GetLength(length) &&
           length >= m_nLengthAtOpen;
}

bool FileDataSource::GetLength(uint64_t& length) const
{
    return m_fd >= 0 && GetFileLength(m_fd, length);
}

bool FileDataSource::GetFileIdentity(FileIdentity& identity) const
{
    if (m_fd < 0)
        return false;
    identity = IdentifyFile(m_fd);
    // A descriptor whose file identifies as missing yields false.
    return identity.kind != FileKind::Missing;
}

bool FileDataSource::StillNamesItsFile() const
{
    return m_fd >= 0 && PathNamesOpenFile(m_path, m_fd);
}

FileDataSource* FileDataSource::KeepOldFile() const
{
    int fd = DuplicateDescriptor(m_fd);
    if (fd < 0)
        return nullptr;
    auto* old = new FileDataSource;
    old->m_fd = fd;
    old->m_path = m_path;
    old->m_title = m_title;
    old->m_nLengthAtOpen = m_nLengthAtOpen;
    // The copy is marked replaced, so Write, Reserve, ReserveOverwrites and any length change on
    // it refuse.
    old->m_bReplaced = true;
    old->m_bSuperseded = true;
    old->m_bOpened = true;
    return old;
}

void FileDataSource::AdoptFile(int fd)
{
    // The previous descriptor is closed first. The adopted file's length becomes the new baseline,
    // or zero if it cannot be read.
    CloseFile(m_fd);
    m_fd = fd;
    m_bReplaced = false;
    m_bChangedUnderUs = false;
    if (!GetFileLength(m_fd, m_nLengthAtOpen))
        m_nLengthAtOpen = 0;
}

bool FileDataSource::TakeWrittenContent(uint64_t length)
{
    uint64_t actual = 0;
    // Accepted only when the file has exactly the expected length; otherwise the flags and the
    // baseline stay as they were.
    if (m_fd < 0 || !GetFileLength(m_fd, actual) || actual != length)
        return false;
    m_nLengthAtOpen = length;
    m_bReplaced = false;
    m_bChangedUnderUs = false;
    return true;
}

ProcessFileDataSource::ProcessFileDataSource(int pid, int fd)
{
    int error = 0;
    bool processMissing = false;
    // On failure, processMissing picks a message saying whether the process itself or only its
    // descriptor could not be reached.
    m_fd = DuplicateForeignDescriptor(pid, fd, error, processMissing);
    if (m_fd < 0) {
        Prompts().ShowMessage(
            wxString::Format(processMissing ? "OpenProcess() failed.  Code %d"
                                            : "DuplicateHandle() failed.  Code %d",
                             error),
            "Message");
        return;
    }
    wxString path = GetFileNameFromHandle(m_fd);
    FileIdentity identity = IdentifyFile(m_fd);
    if (identity.kind != FileKind::Regular) {
        // A pipe or socket would be drained, not read; devices belong to the disk source.
        ShowNotRegular(path.empty() ? wxString::Format("/proc/%d/fd/%d", pid, fd) : path,
                       identity.kind);
        return;
    }
    if (!GetFileLength(m_fd, m_nLengthAtOpen)) {
        Prompts().ShowMessage(wxString::Format("GetFileSize() failed.  Code %d", errno),
                              "Message");
        return;
    }
    SetPath(path);
    // The whole file is one read-only region, titled with the name SetPath derived.
    AddDoc(0, m_nLengthAtOpen, m_title)->SetProtection(kPageReadOnly);
    m_bOpened = true;
}
