#include "document/diskdatasource.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <wx/filename.h>

#include "document/hexdoc.h"
#include "platform/cdaudio.h"
#include "platform/pageprotection.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

const uint32_t kLargestWrite = 0x100000;
// A table of contents holds at most 99 tracks and the lead-out.
const int kMaxTocDescriptors = 100;

} // namespace

DiskDataSource::DiskDataSource(const wxString& devicePath, bool readOnly)
{
    m_bWriteAccess = !readOnly;
    m_title = wxFileName(devicePath).GetFullName();
    int error = 0;
    FileKind kind = FileKind::Regular;
    bool opened = false;
    if (m_bWriteAccess) {
        opened = m_device.Open(devicePath, true, error, kind);
        if (!opened)
            m_bWriteAccess = false; // silently read-only, as a device in use would be
    }
    if (!opened && kind == FileKind::Regular)
        opened = m_device.Open(devicePath, false, error, kind);
    if (!opened) {
        if (kind != FileKind::Regular)
            ShowMessage(wxString::Format(
                "Couldn't open \"%s\".\nIt is %s, not a disk, a volume or a disk image.",
                devicePath, DescribeFileKind(kind)));
        else
            ShowMessage(wxString::Format("Couldn't open \"%s\".\nCode %d.", devicePath, error));
        return;
    }
    m_identity = m_device.Identity();
    m_bResizable = false;

    uint64_t length = 0;
    if (!m_device.QueryLength(length, error)) {
        ShowMessage(wxString::Format("IOCTL_DISK_GET_LENGTH_INFO failed.  Code %d", error));
        return;
    }
    m_nLength = length;
    uint32_t sectorSize = 0;
    if (!m_device.QuerySectorSize(sectorSize, error)) {
        ShowMessage(wxString::Format("IOCTL_DISK_GET_DRIVE_GEOMETRY failed.  Code %d", error));
        return;
    }
    m_nSectorSize = int(sectorSize);
    m_sector.assign(sectorSize, 0);

    if (LoadSector(0, error)) {
        AddDoc(0, length, "Disk: " + devicePath)->SetProtection(kPageReadOnly);
        m_bOpened = true;
        return;
    }
    OpenCdAudio(devicePath);
}

DiskDataSource::~DiskDataSource() = default;

void DiskDataSource::OpenCdAudio(const wxString& devicePath)
{
    int error = 0;
    m_cd = OpenCdAudioDrive(devicePath, error);
    if (!m_cd) {
        ShowMessage(wxString::Format("Couldn't read \"%s\" as sectors or as an audio CD.",
                                     devicePath));
        return;
    }
    m_bCdAudio = true;
    m_device.Close();
    m_nSectorSize = int(kCdFrameSize);
    m_sector.assign(kCdFrameSize, 0);
    m_nLoadedSector = kNoSector;

    CdTableOfContents toc;
    if (!m_cd->ReadTableOfContents(toc, error)) {
        std::printf("Couldn't read the table of contents.  Code %d\n", error);
    } else {
        int descriptors = std::min<int>(int(toc.startBlocks.size()), kMaxTocDescriptors);
        // Track k's end is the next descriptor's start; the last track ends at the lead-out.
        for (int k = 0; k + 1 < descriptors && toc.firstTrack + k <= toc.lastTrack; ++k) {
            uint64_t start = toc.startBlocks[k];
            uint64_t end = toc.startBlocks[k + 1];
            // A damaged table can put a track's end before its start: such a track has no
            // bytes to show.
            if (end <= start)
                continue;
            AddDoc(start * kCdFrameSize, (end - start) * kCdFrameSize,
                   wxString::Format("Track %02d", toc.firstTrack + k))
                ->SetProtection(kPageReadOnly);
        }
    }
    m_bOpened = true;
}

uint32_t DiskDataSource::SectorBytes(uint64_t sectorStart) const
{
    if (sectorStart < m_nLength && m_nLength - sectorStart < uint64_t(m_nSectorSize))
        return uint32_t(m_nLength - sectorStart);
    return uint32_t(m_nSectorSize);
}

bool DiskDataSource::LoadSector(uint64_t offset, int& error)
{
    uint64_t sectorStart = offset - offset % uint64_t(m_nSectorSize);
    if (sectorStart == m_nLoadedSector)
        return true;
    m_nLoadedSector = kNoSector;
    if (m_bCdAudio) {
        if (!m_cd->ReadFrame(uint32_t(sectorStart / kCdFrameSize), m_sector.data(), error)) {
            std::printf("Error (%d:%d)\n", error, 0);
            return false;
        }
    } else if (!m_device.ReadAt(sectorStart, m_sector.data(), SectorBytes(sectorStart), error)) {
        return false;
    }
    m_nLoadedSector = sectorStart;
    return true;
}

bool DiskDataSource::LoadSectorFresh(uint64_t offset, int& error)
{
    m_nLoadedSector = kNoSector;
    if (!m_bCdAudio) {
        uint64_t sectorStart = offset - offset % uint64_t(m_nSectorSize);
        m_device.DropCachedPages(sectorStart, SectorBytes(sectorStart));
    }
    return LoadSector(offset, error);
}

void DiskDataSource::ForgetCachedBytes()
{
    m_nLoadedSector = kNoSector;
    if (!m_bCdAudio)
        m_device.DropCachedPages(0, m_nLength);
}

bool DiskDataSource::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    const uint32_t sectorSize = uint32_t(m_nSectorSize);
    // Past the end, a short last sector's buffer holds no bytes of the image.
    if (!m_bCdAudio && !IsSumWithin(offset, size, m_nLength))
        return false;
    int error = 0;
    while (size > 0) {
        // The whole sectors of the range (a short last sector of the image with them) go
        // straight into the buffer in one read; a sector that the range starts or ends inside
        // goes through the sector buffer, as does every frame of an audio CD.
        const uint32_t whole = offset + size == m_nLength ? size : size - size % sectorSize;
        if (!m_bCdAudio && offset % sectorSize == 0 && whole > 0) {
            if (!m_device.ReadAt(offset, buffer, whole, error)) {
                std::printf("ReadFile(%p, %X) failed.  Code %d\n", static_cast<void*>(buffer),
                            whole, error);
                // Bytes that did not arrive are never passed off as data: the read fails.
                std::memset(buffer, 0xFF, whole);
                return false;
            }
            offset += whole;
            buffer += whole;
            size -= whole;
            continue;
        }
        if (!LoadSector(offset, error))
            return false;
        uint32_t within = uint32_t(offset - m_nLoadedSector);
        uint32_t piece = std::min(size, sectorSize - within);
        std::memcpy(buffer, m_sector.data() + within, piece);
        offset += piece;
        buffer += piece;
        size -= piece;
    }
    return true;
}

void DiskDataSource::ReportWriteFailure(int line, int error)
{
    std::printf("DiskDataSource::Write() line %d, code %d\n", line, error);
}

bool DiskDataSource::WriteLoadedSector(uint64_t sectorStart, int line)
{
    int error = 0;
    if (m_device.WriteAt(sectorStart, m_sector.data(), SectorBytes(sectorStart), error))
        return true;
    // The buffer now holds bytes that never reached the device.
    m_nLoadedSector = kNoSector;
    ReportWriteFailure(line, error);
    return false;
}

bool DiskDataSource::Write(uint64_t offset, uint32_t size, const uint8_t* data)
{
    // Nothing is written past the end, which would make an image file longer.
    if (m_bCdAudio || !m_bWriteAccess || !m_device.IsOpen() ||
        !IsSumWithin(offset, size, m_nLength))
        return false;
    const uint32_t sectorSize = uint32_t(m_nSectorSize);
    int error = 0;

    // Head: patch the sector that holds the start. Without its old bytes nothing is written,
    // or stale bytes would replace the rest of the sector.
    if (size > 0 && (offset % sectorSize != 0 || size < sectorSize)) {
        if (!LoadSectorFresh(offset, error)) {
            ReportWriteFailure(__LINE__, error);
            return false;
        }
        uint32_t within = uint32_t(offset - m_nLoadedSector);
        uint32_t piece = std::min(size, sectorSize - within);
        std::memcpy(m_sector.data() + within, data, piece);
        if (!WriteLoadedSector(m_nLoadedSector, __LINE__))
            return false;
        offset += piece;
        data += piece;
        size -= piece;
    }

    // Middle: whole sectors straight from the caller's data, at most 1 MiB at a time.
    const uint32_t largestPiece = RoundDown32(kLargestWrite, sectorSize);
    while (size >= sectorSize) {
        uint32_t piece = std::min(RoundDown32(size, sectorSize), largestPiece);
        if (m_nLoadedSector != kNoSector && m_nLoadedSector >= offset &&
            m_nLoadedSector - offset < piece)
            m_nLoadedSector = kNoSector;
        if (!m_device.WriteAt(offset, data, piece, error)) {
            ReportWriteFailure(__LINE__, error);
            return false;
        }
        offset += piece;
        data += piece;
        size -= piece;
    }

    // Tail: patch the start of the last sector.
    if (size > 0) {
        if (!LoadSectorFresh(offset, error)) {
            ReportWriteFailure(__LINE__, error);
            return false;
        }
        std::memcpy(m_sector.data(), data, size);
        if (!WriteLoadedSector(m_nLoadedSector, __LINE__))
            return false;
    }
    return true;
}

bool DiskDataSource::Flush()
{
    if (m_bCdAudio || !m_device.IsOpen())
        return true;
    int error = 0;
    return m_device.Sync(error);
}

bool DiskDataSource::GetFileIdentity(FileIdentity& identity) const
{
    identity = m_identity;
    return identity.kind != FileKind::Missing;
}
