// Saving a document, writing ranges out, the checksum.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "document/copyout.h"
#include "document/datasource.h"
#include "document/docview.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/modifybuffer.h"
#include "document/rollbackcopy.h"
#include "document/segment.h"
#include "document/sourceregistry.h"
#include "document/undo.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

// Saving, file output and the checksum read their bytes in pieces of at most this size,
// straight from the segments: a long copy through the cache would push out what the view shows,
// and report every piece on the console.
constexpr uint32_t kCopyPiece = HexDoc::kMaxLoad;
// Superseded files kept open for what undo steps and copies name of them, at most.
constexpr size_t kHeldSupersededFiles = 4;
// Documents below this size whose source can be rewritten are rewritten whole.
constexpr uint64_t kRewriteLimit = 0x100000;

void ShowOutputFailure(int error)
{
    ShowMessage("Couldn't write the output.\n" + wxString(SystemErrorText(error)));
}

// The live sources that read the same file, or, for a device, the same storage: the device
// through any node, the disk it is a partition of, the file it is a loop device over.
std::vector<DataSource*> SourcesReading(const FileIdentity& target)
{
    const bool device = target.kind == FileKind::BlockDeviceNode;
    const StoragePlace storage = device ? PlaceOfIdentity(target) : StoragePlace();
    std::vector<DataSource*> found;
    for (DataSource* s : SourceRegistry::LiveSources()) {
        FileIdentity id;
        if ((s->GetFileIdentity(id) && id.SameFile(target)) ||
            (device && s->GetStoragePlace().SameStorage(storage)))
            found.push_back(s);
    }
    return found;
}

// How a segment relates to the storage that an in-place save of its document writes.
enum class SegmentPlace {
    Own,     // reads the storage right where the document lies: nothing to write
    Foreign, // reads bytes the save leaves alone
    Moved,   // reads bytes of the storage that the save may write over
};

// The sources on a document's storage, so that a second source over the same file, or a disk
// under its partition, counts as the document's own source.
class OwnStorage {
public:
    OwnStorage(const HexDoc& doc, uint64_t writtenLength) : m_doc(doc)
    {
        for (DataSource* s : SourcesSharingStorage(doc.GetSource()))
            m_sources.push_back({s, s->GetStoragePlace()});
        const StoragePlace& own = m_sources.front().place;
        m_start = SaturatingAdd64(own.base, doc.GetStartInSource());
        m_end = SaturatingAdd64(m_start, writtenLength);
    }

    SegmentPlace Classify(const Segment& s, uint64_t position) const
    {
        const StoragePlace* place = PlaceOf(s.m_pSource);
        if (!place)
            return SegmentPlace::Foreign;
        if (ReadsOwnPlace(m_doc, m_sources.front().place, s, *place, position))
            return SegmentPlace::Own;
        uint64_t start = SaturatingAdd64(place->base, s.m_nSourceOffset);
        uint64_t end = SaturatingAdd64(start, s.m_bRepeat ? 1 : s.m_nLength);
        return start < m_end && m_start < end ? SegmentPlace::Moved : SegmentPlace::Foreign;
    }

private:
    struct Entry {
        DataSource* source;
        StoragePlace place;
    };

    const StoragePlace* PlaceOf(const DataSource* source) const
    {
        for (const Entry& e : m_sources)
            if (e.source == source)
                return &e.place;
        return nullptr;
    }

    const HexDoc& m_doc;
    std::vector<Entry> m_sources; // the document's own source first
    uint64_t m_start = 0;
    uint64_t m_end = 0;
};

} // namespace

bool HexDoc::CoversWholeSource() const
{
    uint64_t length = 0;
    return m_nStartInSource == 0 && m_pSource->GetLength(length) && length == m_nSavedSize;
}

bool HexDoc::CanSaveInPlace() const
{
    if (!m_pSource->IsWritable())
        return false;
    // A size change is written in place only where the source grows or shrinks with it.
    if (m_nSize != m_nSavedSize && !(m_pSource->IsResizable() && CoversWholeSource()))
        return false;
    OwnStorage storage(*this, std::max(m_nSize, m_nSavedSize));
    uint64_t d = 0;
    for (const Segment* s = m_head->m_pNext; s != m_tail; s = s->m_pNext) {
        if (storage.Classify(*s, d) == SegmentPlace::Moved)
            return false;
        d += s->m_nLength;
    }
    return true;
}

SaveResult HexDoc::Save()
{
    ClearCache();
    auto* file = dynamic_cast<FileDataSource*>(m_pSource);
    if (file && file->IsReplaced()) {
        ShowMessage(wxString::Format(
            "\"%s\" was replaced by another save; this document still shows the old file, "
            "so it cannot be saved in place any more.",
            file->GetFileName()));
    } else if (file && file->HasWriteAccess() && !file->StillNamesItsFile()) {
        ShowMessage(wxString::Format("\"%s\" was deleted or replaced since it was opened.",
                                     file->GetFileName()));
        return SaveToNewFile();
    } else if (file && file->HasWriteAccess() && !file->CheckLength()) {
        return SaveToNewFile();
    }
    if (CanSaveInPlace())
        return SaveInPlace();
    if (m_nSize >= kRewriteLimit || !m_pSource->IsWritable() || !m_pSource->IsResizable() ||
        !CoversWholeSource())
        return SaveToNewFile();
    // A file is rewritten as a new file renamed over it, so a failure leaves it as it was.
    if (file)
        return WriteRange(file->GetFileName(), 0, m_nSize);
    return RewriteWhole();
}

SaveResult HexDoc::SaveInPlace()
{
    // Runs of bytes not already in place, taking in own pieces no longer than a sector.
    OwnStorage storage(*this, std::max(m_nSize, m_nSavedSize));
    std::vector<ByteRange> runs;
    uint64_t d = 0;
    uint64_t sector = m_pSource->GetSectorSize() > 0 ? uint64_t(m_pSource->GetSectorSize()) : 1;
    for (const Segment* s = m_head->m_pNext; s != m_tail;) {
        if (storage.Classify(*s, d) == SegmentPlace::Own) {
            d += s->m_nLength;
            s = s->m_pNext;
            continue;
        }
        uint64_t start = d;
        while (s != m_tail &&
               !(s->m_nLength > sector && storage.Classify(*s, d) == SegmentPlace::Own)) {
            d += s->m_nLength;
            s = s->m_pNext;
        }
        runs.push_back({start, d});
    }
    StorageChange change;
    for (const ByteRange& r : runs)
        change.rewritten.push_back({m_nStartInSource + r.start, m_nStartInSource + r.end});
    if (m_nSize < m_nSavedSize)
        change.replaced.push_back({m_nStartInSource + m_nSize, m_nStartInSource + m_nSavedSize});
    if (!PreserveSourceBytes(m_pSource, change, this))
        return SaveResult::Failed;
    SaveResult result = WriteRunsInPlace(runs);
    // Whatever was written, documents reading this storage must not show what was there.
    ForgetCachedStorage(m_pSource, this);
    if (result != SaveResult::Saved)
        return result;
    RebuildOverSource();
    m_pUndo->MarkSaved();
    return SaveResult::Saved;
}

SaveResult HexDoc::WriteRunsInPlace(const std::vector<ByteRange>& runs)
{
    // A growing file gets its room first, and so do the runs below its old end, which need
    // new blocks where they fill a hole or where the file system copies on write: on a full
    // disk the save then fails before it changed a byte. Where room for the growth cannot be
    // reserved ahead, the new tail is written first, past the old end, for the same reason.
    const uint64_t oldEnd = m_nSavedSize;
    const uint64_t base = m_nStartInSource;
    bool tailFirst = false;
    if (m_nSize > oldEnd && !m_pSource->Reserve(base + m_nSize)) {
        if (errno != EOPNOTSUPP)
            return NothingWritten(wxString::Format("Couldn't make \"%s\" %s bytes long.",
                                                   m_pSource->GetTitle(),
                                                   FormatDecimalGrouped(m_nSize)),
                                  errno);
        tailFirst = true;
    }
    std::vector<ByteRange> overwritten; // offsets of the source
    for (const ByteRange& r : runs)
        if (r.start < oldEnd)
            overwritten.push_back({base + r.start, base + std::min(r.end, oldEnd)});
    if (!m_pSource->ReserveOverwrites(overwritten))
        return NothingWritten(wxString::Format("There is no room for the changes to \"%s\".",
                                               m_pSource->GetTitle()),
                              errno);
    // What is left to fail is the medium itself: the old bytes are kept, so that a failure
    // partway puts them back.
    RollbackCopy rollback;
    int error = 0;
    if (!rollback.Keep(m_pSource, overwritten, error))
        return NothingWritten(wxString::Format("Couldn't keep the old bytes of \"%s\" that a "
                                               "failed save would put back.",
                                               m_pSource->GetTitle()),
                              error);
    uint64_t reached = 0;
    if (tailFirst) {
        for (const ByteRange& r : runs) {
            if (r.end > oldEnd && !WriteInPlace({std::max(r.start, oldEnd), r.end}, reached))
                return NothingWritten(wxString::Format("Couldn't make \"%s\" %s bytes long.",
                                                       m_pSource->GetTitle(),
                                                       FormatDecimalGrouped(m_nSize)),
                                      errno);
        }
    }
    for (const ByteRange& r : runs) {
        ByteRange part{r.start, tailFirst ? std::min(r.end, oldEnd) : r.end};
        if (part.start < part.end && !WriteInPlace(part, reached))
            return PutBackAfterFailure(rollback, "writing it", reached, errno);
    }
    if (m_nSize > oldEnd && !m_pSource->SetSize(base + m_nSize))
        return PutBackAfterFailure(rollback, "setting its length", m_nSize, errno);
    if (!m_pSource->Flush())
        return PutBackAfterFailure(rollback, "syncing it", m_nSize, errno);
    if (m_nSize < oldEnd) {
        // Cut only once the runs are safe: a failed cut leaves the old tail, and the runs
        // go back.
        if (!m_pSource->SetSize(base + m_nSize))
            return PutBackAfterFailure(rollback, "cutting it short", m_nSize, errno);
        if (!m_pSource->Flush()) {
            const int flushError = errno;
            std::printf("Save(): Flush() after SetSize(0x%" PRIX64 ") failed, code %d.\n",
                        base + m_nSize, flushError);
            ShowMessage(wxString::Format("\"%s\" holds the changes, but that it was cut to %s "
                                         "bytes could not be made sure.\n%s",
                                         m_pSource->GetTitle(), FormatDecimalGrouped(m_nSize),
                                         wxString(SystemErrorText(flushError))));
            RebuildOverSource();
            m_nSavedSize = 0; // the source's length is unknown now: never resize it in place
            return SaveResult::Failed;
        }
    }
    return SaveResult::Saved;
}

bool HexDoc::WriteInPlace(const ByteRange& range, uint64_t& reached)
{
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(range.end - range.start, kCopyPiece)));
    for (uint64_t at = range.start; at < range.end;) {
        uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(range.end - at, kCopyPiece));
        reached = at + piece; // a failed write may have written any part of the piece
        uint64_t failedAt = 0;
        if (!ReadCopyPiece(at, piece, buffer.data(), failedAt)) {
            std::printf("Save(): reading at 0x%" PRIX64 " failed.\n", failedAt);
            errno = EIO;
            return false;
        }
        if (!m_pSource->Write(m_nStartInSource + at, piece, buffer.data())) {
            const int error = errno; // the caller shows the reason
            std::printf("Save() Error code %d from Write()\n", error);
            errno = error;
            return false;
        }
        at += piece;
    }
    return true;
}

SaveResult HexDoc::NothingWritten(const wxString& what, int error)
{
    // Only the room past the old end was touched: cutting it off leaves the file as it was.
    bool restored = m_nSize <= m_nSavedSize || m_pSource->SetSize(m_nStartInSource + m_nSavedSize);
    std::printf("Save(): nothing written, code %d.\n", error);
    ShowMessage(what + "\n" + wxString(SystemErrorText(error)) + "\n" +
                (restored ? wxString("Nothing was written; ") + AsItWas() + "."
                          : wxString("Its old length could not be restored.")));
    return SaveResult::Failed;
}

SaveResult HexDoc::PutBackAfterFailure(const RollbackCopy& rollback, const wxString& what,
                                       uint64_t reached, int error)
{
    std::printf("Save(): %s failed, code %d; putting the old bytes back.\n",
                static_cast<const char*>(what.utf8_str()), error);
    const uint64_t base = m_nStartInSource;
    std::vector<ByteRange> unrestored;
    bool putBack = rollback.PutBack(m_pSource, base + reached, unrestored);
    if (m_nSize > m_nSavedSize && !m_pSource->SetSize(base + m_nSavedSize)) {
        unrestored.push_back({base + m_nSavedSize, base + m_nSize});
        m_nSavedSize = 0; // its length is unknown now: never resize it in place again
    }
    putBack = putBack && unrestored.empty() && m_pSource->Flush();
    wxString text = wxString::Format("Saving \"%s\" failed while %s.\n%s\n",
                                     m_pSource->GetTitle(), what,
                                     wxString(SystemErrorText(error)));
    if (putBack) {
        ShowMessage(text + "The old bytes were put back: " + AsItWas() + ".");
        return SaveResult::Failed;
    }
    wxString ranges;
    const size_t shown = std::min<size_t>(unrestored.size(), 8);
    for (size_t i = 0; i < shown; ++i)
        ranges += wxString::Format("%s0x%" PRIX64 "-0x%" PRIX64, i ? ", " : "",
                                   unrestored[i].start, unrestored[i].end);
    if (unrestored.size() > shown)
        ranges += wxString::Format(" and %zu more", unrestored.size() - shown);
    if (ranges.empty())
        ranges = "where it was written, as it could not be synced";
    ShowMessage(text + "Putting the old bytes back failed too, so new bytes may lie at " +
                ranges + ".\nThe document still holds every edit: save it again, or under "
                         "another name.");
    return SaveResult::Failed;
}

wxString HexDoc::AsItWas() const
{
    return m_pSource->IsFile() ? "the file is as it was"
                               : "\"" + m_pSource->GetTitle() + "\" is as it was";
}

SaveResult HexDoc::RewriteWhole()
{
    uint32_t size = static_cast<uint32_t>(m_nSize);
    std::vector<uint8_t> bytes(size);
    if (!ReadFromSegments(0, size, bytes.data())) {
        std::printf("Save(): ReadFromSegments(0x%" PRIX64 ", 0x%" PRIX64 ") failed.\n",
                    uint64_t(0), m_nSize);
        return SaveResult::Failed;
    }
    // Bytes moved: other documents keep what they showed of the old content.
    StorageChange change;
    change.replaced.push_back(
        {m_nStartInSource, m_nStartInSource + std::max(m_nSize, m_nSavedSize)});
    if (!PreserveSourceBytes(m_pSource, change, this))
        return SaveResult::Failed;
    bool written = size == 0 || m_pSource->Write(m_nStartInSource, size, bytes.data());
    ForgetCachedStorage(m_pSource, this);
    if (!written) {
        std::printf("Save() Error code %d from Write()\n", errno);
        RebuildOverMemory(bytes.data(), size);
        ShowMessage(wxString::Format(
            "Writing \"%s\" failed, so the file may be damaged.\nThe document now reads its "
            "bytes from memory: save it under another name to keep them.",
            m_pSource->GetTitle()));
        return SaveResult::Failed;
    }
    // The source now holds the document's bytes, whatever follows.
    RebuildOverSource();
    if (!m_pSource->SetSize(m_nStartInSource + m_nSize) || !m_pSource->Flush()) {
        std::printf("Save(): SetSize() or Flush() failed, code %d.\n", errno);
        m_nSavedSize = 0; // the source's length is unknown now: never resize it in place
        return SaveResult::Failed;
    }
    m_pUndo->MarkSaved();
    return SaveResult::Saved;
}

SaveResult HexDoc::SaveToNewFile()
{
    wxString path;
    if (!Prompts().AskSaveFileName("Save File", wxString(), path))
        return SaveResult::Cancelled;
    return WriteRange(path, 0, m_nSize);
}

void HexDoc::ReplaceSegmentsWith(Segment* segment)
{
    DeleteSegments();
    if (segment)
        m_head->LinkAfter(segment);
    m_current = m_head->m_pNext;
    m_nCurrentStart = 0;
    ClearCache();
    if (m_pView)
        m_pView->OnDataChanged(0, m_nSize, m_nSize);
}

void HexDoc::RebuildOverSource()
{
    m_nSavedSize = m_nSize;
    ReplaceSegmentsWith(m_nSize ? new Segment(m_nSize, m_nStartInSource, m_pSource, 1) : nullptr);
}

void HexDoc::RebuildOverMemory(const uint8_t* bytes, uint32_t size)
{
    ModifyBuffer* memory = new ModifyBuffer(0x10000);
    memory->Append(bytes, size);
    ReplaceSegmentsWith(size ? new Segment(size, 0, memory, 1) : nullptr);
    memory->Release();
}

namespace {

// The bytes of `ranges`, or false when one of them is no range of a document of `size` bytes.
bool TotalOfRanges(const std::vector<ByteRange>& ranges, uint64_t size, uint64_t& total)
{
    total = 0;
    for (const ByteRange& r : ranges) {
        if (r.start > r.end || r.end > size)
            return false;
        total += r.end - r.start;
    }
    return true;
}

} // namespace

SaveResult HexDoc::WriteRange(const wxString& path, uint64_t offset, uint64_t length)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return SaveResult::Failed;
    return WriteRanges(path, {{offset, offset + length}});
}

SaveResult HexDoc::WriteRanges(const wxString& path, const std::vector<ByteRange>& ranges)
{
    uint64_t length = 0;
    if (!TotalOfRanges(ranges, m_nSize, length))
        return SaveResult::Failed;
    const bool wholeDocument =
        ranges.size() == 1 && ranges[0].start == 0 && ranges[0].end == m_nSize;
    wxString message = "Saving " + FormatDecimalGrouped(length) + " bytes to \n" + path;
    FileIdentity target = IdentifyPath(path);
    std::vector<DataSource*> readers = SourcesReading(target);
    bool special = target.kind != FileKind::Missing && target.kind != FileKind::Regular;
    if (special && (!readers.empty() || target.kind == FileKind::Directory ||
                    target.kind == FileKind::Fifo || target.kind == FileKind::Socket)) {
        ShowMessage(wxString::Format(readers.empty()
                                         ? "Couldn't open file for output.\n\"%s\" is %s."
                                         : "\"%s\" is %s that an open document reads; it is not "
                                           "written as output.",
                                     path, DescribeFileKind(target.kind)));
        return SaveResult::Failed;
    }
    if (special) {
        // A device takes the bytes where it is; there is no folder to put a new file in.
        int error = 0;
        int fd = CreateOutputFile(path, error);
        if (fd < 0) {
            ShowMessage("Couldn't open file for output.");
            return SaveResult::Failed;
        }
        SaveResult result = WriteRangesToHandle(fd, ranges, message);
        CloseFile(fd);
        return result;
    }

    // A new file beside the target takes its name only once it is complete and synced, so a
    // cancel, a failure or a crash never leaves a partial file under the name. Documents that
    // read the old file keep reading it until they let go of it.
    ReplacementFile replacement(path);
    int error = 0;
    int fd = replacement.Create(error);
    if (fd < 0) {
        ShowMessage("Couldn't open file for output.");
        return SaveResult::Failed;
    }
    SaveResult result = WriteRangesToHandle(fd, ranges, message);
    if (result != SaveResult::Saved)
        return result; // the temporary file goes, the old file stays as it was
    // A rename would leave the file's other names with the old content.
    if (target.kind == FileKind::Regular && target.links > 1)
        return CopyIntoLinkedFile(replacement, path, length, wholeDocument, readers);
    // The document takes the new file as its source, and what undo steps and copies name of
    // the old one stays readable: through a descriptor kept open on it, or, where that
    // cannot be had, copied out. Without either the old file is not replaced.
    auto* ownFile = dynamic_cast<FileDataSource*>(m_pSource);
    const bool adoptsNewFile = ownFile && wholeDocument && m_nStartInSource == 0 &&
                               std::find(readers.begin(), readers.end(), m_pSource) != readers.end();
    FileDataSource* oldFile = nullptr;
    if (adoptsNewFile && !KeepSupersededFile(*ownFile, oldFile))
        return SaveResult::Failed;
    if (!replacement.Commit(error)) {
        if (oldFile)
            oldFile->Release();
        std::printf("WriteRange(): rename failed, code %d.\n", error);
        ShowMessage(wxString::Format("Couldn't put the new file in place of \"%s\".\n%s", path,
                                     wxString(SystemErrorText(error))));
        return SaveResult::Failed;
    }
    for (DataSource* s : readers) {
        auto* file = dynamic_cast<FileDataSource*>(s);
        // Under another name of the same file (a hard link) the source still reads a file
        // the save did not touch: it keeps it, and whatever it had not saved stays unsaved.
        if (file && file->StillNamesItsFile())
            continue;
        if (!adoptsNewFile || file != m_pSource) {
            s->MarkReplaced();
            continue;
        }
        // Undo steps and copies go on reading the old file; the document reads the new one.
        if (oldFile) {
            RetargetSource(file, oldFile, this);
            oldFile->Release();
            oldFile = nullptr;
        }
        file->AdoptFile(replacement.TakeDescriptor());
        RebuildOverSource();
        m_pUndo->MarkSaved();
    }
    if (oldFile)
        oldFile->Release();
    return SaveResult::Saved;
}

bool HexDoc::KeepSupersededFile(FileDataSource& file, FileDataSource*& kept)
{
    // Each old file kept open holds a descriptor and its disk space: beyond a few, the oldest
    // give up what undo steps and copies name of them, and close.
    std::vector<FileDataSource*> held;
    for (DataSource* s : SourceRegistry::LiveSources()) {
        auto* superseded = dynamic_cast<FileDataSource*>(s);
        if (superseded && superseded->IsSuperseded())
            held.push_back(superseded);
    }
    std::sort(held.begin(), held.end(), [](const FileDataSource* a, const FileDataSource* b) {
        return a->GetSourceId() < b->GetSourceId();
    });
    int error = 0;
    for (size_t i = 0; i + kHeldSupersededFiles <= held.size(); ++i) {
        if (!CopyOutNamedBytes(held[i], nullptr, error))
            std::printf("WriteRange(): couldn't let go of an old file, code %d.\n", error);
    }
    kept = file.KeepOldFile();
    if (kept)
        return true;
    std::printf("WriteRange(): couldn't keep the old file open, code %d.\n", errno);
    if (CopyOutNamedBytes(&file, this, error))
        return true;
    ShowMessage(wxString::Format("Couldn't keep the old bytes of \"%s\" that undo steps and "
                                 "copies still need, so it was not replaced.\n%s",
                                 file.GetFileName(), wxString(SystemErrorText(error))));
    return false;
}

SaveResult HexDoc::CopyIntoLinkedFile(ReplacementFile& replacement, const wxString& path,
                                      uint64_t length, bool wholeDocument,
                                      const std::vector<DataSource*>& readers)
{
    // The file itself takes a whole new content, so whatever names its old bytes keeps a copy
    // of them first, other documents reading the file at their own place too: they go on
    // showing the file they opened. The saving document's own segments are kept as well:
    // should the copy fail half way, the document still shows its bytes. Only where it saves
    // itself whole onto its own file does what it reads at its place stay as it is.
    const bool ownFile = wholeDocument && m_nStartInSource == 0 &&
                         std::find(readers.begin(), readers.end(), m_pSource) != readers.end();
    DataSource* storage = readers.empty() ? nullptr : readers.front();
    if (storage) {
        uint64_t oldLength = kMaxSize; // everything past the new end, when it cannot be told
        storage->GetLength(oldLength);
        StorageChange change;
        change.replaced.push_back({0, std::max(length, oldLength)});
        change.writer = ownFile ? this : nullptr;
        if (!PreserveSourceBytes(storage, change, nullptr))
            return SaveResult::Failed;
    }
    int error = 0;
    bool copied = replacement.CopyIntoTarget(error);
    wxString kept = replacement.GetKeptPath();
    if (storage && (copied || !kept.empty())) {
        // The file no longer holds what the other sources' documents show.
        for (DataSource* s : SourcesSharingStorage(storage))
            if (!ownFile || s != m_pSource)
                s->MarkReplaced();
    }
    // Whatever was written, documents reading this file must not show what was there.
    if (storage)
        ForgetCachedStorage(storage, ownFile ? this : nullptr);
    if (!copied) {
        std::printf("WriteRange(): copy into the linked file failed, code %d.\n", error);
        ShowMessage(kept.empty()
                        ? wxString::Format("Couldn't put the new file in place of \"%s\".\n%s",
                                           path, wxString(SystemErrorText(error)))
                        : wxString::Format("Couldn't copy the new content into \"%s\", so it may "
                                           "be damaged.\n%s\nThe whole new content is kept in "
                                           "\"%s\".",
                                           path, wxString(SystemErrorText(error)), kept));
        return SaveResult::Failed;
    }
    if (ownFile) {
        // The source reads the file as its own again, at its new length, as after an
        // in-place save.
        auto* file = dynamic_cast<FileDataSource*>(m_pSource);
        if (!(file ? file->TakeWrittenContent(length) : m_pSource->SetSize(length)))
            std::printf("WriteRange(): SetSize(0x%" PRIX64 ") failed.\n", length);
        RebuildOverSource();
        m_pUndo->MarkSaved();
    }
    return SaveResult::Saved;
}

SaveResult HexDoc::WriteRangeToHandle(int fd, uint64_t offset, uint64_t length,
                                      const wxString& message)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return SaveResult::Failed;
    return WriteRangesToHandle(fd, {{offset, offset + length}}, message);
}

SaveResult HexDoc::WriteRangesToHandle(int fd, const std::vector<ByteRange>& ranges,
                                       const wxString& message)
{
    uint64_t length = 0;
    if (!TotalOfRanges(ranges, m_nSize, length))
        return SaveResult::Failed;
    FileIdentity target = IdentifyFile(fd);
    if (!SourcesReading(target).empty()) {
        ShowMessage(wxString::Format("The output is %s that an open document reads; it is not "
                                     "written as output.",
                                     DescribeFileKind(target.kind)));
        return SaveResult::Failed;
    }
    std::unique_ptr<ProgressSink> progress = Prompts().StartProgress(length, message, "O. Hex", 1000);
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(length, kCopyPiece)));
    // Into a file written from its end (a new one), zero blocks become holes: a sparse image
    // stays sparse.
    SequentialWriter output(fd, true);
    bool cancelled = false;
    uint64_t written = 0;
    for (size_t i = 0; i < ranges.size() && !cancelled; ++i) {
        for (uint64_t at = ranges[i].start; at < ranges[i].end;) {
            uint32_t piece =
                static_cast<uint32_t>(std::min<uint64_t>(ranges[i].end - at, kCopyPiece));
            uint64_t failedAt = 0;
            if (!ReadCopyPiece(at, piece, buffer.data(), failedAt)) {
                std::printf("WriteRangeToHandle(): read at 0x%" PRIX64 " failed.\n", failedAt);
                ShowMessage(
                    wxString::Format("Couldn't read the document at 0x%" PRIX64 ".", failedAt));
                return SaveResult::Failed;
            }
            if (!output.Write(buffer.data(), piece)) {
                const int error = errno;
                std::printf("WriteRangeToHandle(): write failed, code %d.\n", error);
                ShowOutputFailure(error);
                return SaveResult::Failed;
            }
            at += piece;
            written += piece;
            if (!progress->UpdateProgress(written, true) && AskAbort()) {
                cancelled = true; // what was written so far stays
                break;
            }
        }
    }
    if (!output.Finish()) {
        const int error = errno;
        std::printf("WriteRangeToHandle(): setting the length failed, code %d.\n", error);
        ShowOutputFailure(error);
        return SaveResult::Failed;
    }
    if (cancelled)
        return SaveResult::Cancelled;
    bool durable = target.kind == FileKind::Regular || target.kind == FileKind::BlockDeviceNode;
    if (durable && !SyncFile(fd)) {
        const int error = errno;
        std::printf("WriteRangeToHandle(): fsync failed, code %d.\n", error);
        ShowOutputFailure(error);
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

bool HexDoc::ComputeAdler32(uint64_t offset, uint64_t length, uint32_t& checksum)
{
    if (!IsSumWithin(offset, length, m_nSize))
        return false;
    std::unique_ptr<ProgressSink> progress =
        Prompts().StartProgress(length, "Computing Adler32 for\n" + m_title, "O. Hex", 1000);
    std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(length, kCopyPiece)));
    uLong sum = 0;
    for (uint64_t pos = 0; pos < length;) {
        if (!progress->UpdateProgress(pos, true))
            return false;
        uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(length - pos, kCopyPiece));
        uint64_t failedAt = 0;
        if (!ReadCopyPiece(offset + pos, piece, buffer.data(), failedAt)) {
            std::printf("Couldn't read from doc at 0x%" PRIX64 "\n", failedAt);
            return false;
        }
        sum = adler32(sum, buffer.data(), piece);
        pos += piece;
    }
    checksum = static_cast<uint32_t>(sum);
    return true;
}
