// One document: a contiguous range of a data source seen through a doubly linked list of
// segments. Edits split, shorten, link and join segments; the bytes typed or inserted go to
// the document's append-only modification buffer. The source itself is never copied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "document/segmentblob.h"
#include "document/selection.h"
#include "platform/fileio.h"

class DataSource;
class DocView;
class FileDataSource;
class ModifyBuffer;
class RollbackCopy;
class Segment;
class SourceRemap;
class UndoAction;
class UndoList;

// How a save or a write to a file ended. Only Saved means every byte was written (and, for a
// regular file or a block device, synced).
enum class SaveResult { Saved, Cancelled, Failed };

class HexDoc {
public:
    // The largest document size: the largest signed 64-bit value.
    static constexpr uint64_t kMaxSize = 0x7FFFFFFFFFFFFFFFull;

    // Made by DataSource::AddDoc; takes a reference to the source.
    HexDoc(DataSource* source, uint64_t startInSource, uint64_t size, int32_t protection);
    ~HexDoc();
    HexDoc(const HexDoc&) = delete;
    HexDoc& operator=(const HexDoc&) = delete;

    uint64_t GetSize() const { return m_nSize; }
    bool IsWritable() const { return m_bWritable; }
    bool IsReadOnly() const { return !m_bWritable; }
    bool IsResizable() const { return m_bResizable; }
    void SetWritable(bool writable) { m_bWritable = writable; }
    void SetResizable(bool resizable) { m_bResizable = resizable; }
    uint32_t GetChangeCount() const { return m_nChangeCount; }
    const wxString& GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }
    // The page protection of the bytes (platform/pageprotection.h).
    int32_t GetProtection() const { return m_nProtection; }
    void SetProtection(int32_t protection) { m_nProtection = protection; }
    uint64_t GetStartInSource() const { return m_nStartInSource; }
    DataSource* GetSource() const { return m_pSource; }
    ModifyBuffer* GetModifyBuffer() const { return m_pModifyBuffer; }
    // The view that shows the document; none while no view does. Notices gathered for the
    // view before are dropped: a view shown anew draws the document whole.
    void SetView(DocView* view);
    DocView* GetView() const { return m_pView; }

    // While one lives, the view hears of the edits of a long run together: once when the
    // outermost batch ends, and meanwhile at most every kBatchNoticeMs, so that the view
    // neither repaints after each edit nor falls behind for long.
    class ChangeBatch {
    public:
        explicit ChangeBatch(HexDoc& doc);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        HexDoc& m_doc;
    };
    static constexpr uint64_t kBatchNoticeMs = 100;

    // Makes the segment holding `offset` current and returns it with its document start;
    // none at or past the end.
    Segment* GetSegmentAt(uint64_t offset, uint64_t& segmentStart);
    // The list for walking: the head sentinel's successor is the first segment, the tail
    // sentinel ends the list.
    const Segment* GetHead() const { return m_head; }
    const Segment* GetTail() const { return m_tail; }
    const Segment* GetCurrentSegment() const { return m_current; }
    uint64_t GetCurrentStart() const { return m_nCurrentStart; }

    // ---- Editing ----
    // Whether `oldLength` bytes at `offset` may be replaced by `newLength` bytes.
    bool CanReplace(uint64_t offset, uint64_t oldLength, uint64_t newLength) const;
    // Replaces `oldLength` bytes at `offset` by `count` copies of `data`, as one step.
    bool ReplaceAt(uint64_t offset, uint64_t oldLength, const uint8_t* data, uint32_t dataLength,
                   uint64_t count = 1);
    bool DeleteRange(uint64_t offset, uint64_t length);
    bool PutByte(uint64_t offset, uint8_t value);
    // Replaces `oldLength` bytes at `offset` by the pieces a segment blob names; a paste records
    // a step, undo and redo do not.
    bool ReplaceSegments(uint64_t offset, uint64_t oldLength, const std::string& blob,
                         bool noUndoStep);

    // ---- Segment blobs ----
    uint64_t GetSerializedSize(uint64_t offset, uint64_t length);
    // The blob of [offset, offset + length); empty for length 0 or a range past the end.
    std::string SerializeRange(uint64_t offset, uint64_t length);
    // The same range kept as the pieces it names.
    void StoreRange(uint64_t offset, uint64_t length, StoredBlob& into);

    // ---- Undo ----
    // While one lives, the edits make one undo step, which one Undo takes back whole: a
    // command that writes a long range in pieces (Add32, the byte-order swaps) is undone as
    // the user gave it, also when it stopped half-way. The step spans from the lowest start
    // of its edits to the highest end; it names the pieces there, never copies of the bytes.
    class UndoGroup {
    public:
        explicit UndoGroup(HexDoc& doc);
        ~UndoGroup();
        UndoGroup(const UndoGroup&) = delete;
        UndoGroup& operator=(const UndoGroup&) = delete;

    private:
        HexDoc& m_doc;
    };
    bool Undo();
    bool Redo();
    UndoList* GetUndoList() const { return m_pUndo; }
    // True exactly when the document differs from what was last saved or opened.
    bool IsModified() const;

    // Searches the pattern between start and end (backward when start > end); `reserved` must
    // be 0. Results and the meaning of start, end and `errorText` as SearchRange's.
    int Find(const uint8_t* pattern, uint32_t length, uint32_t reserved, bool matchCase,
             uint64_t& start, uint64_t& end, wxString* errorText = nullptr);

    // ---- Saving and writing out ----
    // In place when only changed runs need writing and nothing moved, by rewriting a small
    // source whole, or else to a file named in "Save File".
    SaveResult Save();
    bool CanSaveInPlace() const;
    // Writes the range to a new file at `path`. A file that an open document reads is replaced
    // through a temporary file, never truncated; a device or FIFO that one reads is refused. A
    // file with other names takes the complete new content into itself, once the old bytes
    // that others name are kept.
    SaveResult WriteRange(const wxString& path, uint64_t offset, uint64_t length);
    // The same for the ranges one after the other, as one file.
    SaveResult WriteRanges(const wxString& path, const std::vector<ByteRange>& ranges);
    // Writes the range to an open descriptor under a progress display.
    SaveResult WriteRangeToHandle(int fd, uint64_t offset, uint64_t length, const wxString& message);
    SaveResult WriteRangesToHandle(int fd, const std::vector<ByteRange>& ranges,
                                   const wxString& message);
    // The zlib Adler-32 of the range, folded from 0.
    bool ComputeAdler32(uint64_t offset, uint64_t length, uint32_t& checksum);

    // Points the segments that name moved bytes at their copies (see copyout.h).
    void RepointSource(const SourceRemap& remap);
    // The same with the remap, if any, that applies to the segment at a document offset.
    using RemapChooser = std::function<const SourceRemap*(const Segment&, uint64_t position)>;
    void RepointSource(const RemapChooser& remapFor);

    // ---- List operations (no undo step, no notification) ----
    bool InsertPattern(uint64_t offset, const uint8_t* data, uint32_t dataLength, uint64_t count);
    bool RemoveAt(uint64_t offset, uint64_t length);
    // Takes ownership of `segment`, also when it fails.
    bool InsertSegment(uint64_t offset, Segment* segment);
    bool MergeCurrent();
    bool MoveToSegment(uint64_t offset);

    // ---- Cache and reads ----
    // The longest range that Load hands out a pointer to, and that reads take through the
    // cache; longer reads go straight to the segments.
    static constexpr uint32_t kMaxLoad = 0x100000;
    // Reads of a file of at least this many bytes go straight to the caller's buffer.
    static constexpr uint32_t kDirectRead = 0x40000;

    bool IsCached(uint64_t offset, uint64_t length) const;
    void ClearCache() { m_nCacheStart = m_nCacheSize = 0; }
    bool FillCache(uint64_t offset, uint64_t length);
    // A pointer to `length` (at most kMaxLoad) cached bytes at `offset`, valid until the next
    // read or edit of this document; `available` gets the cached bytes from there on.
    const uint8_t* Load(uint64_t offset, uint32_t length, uint32_t* available = nullptr);
    // Copies the bytes; `flags`, when given, gets 1 for each byte that does not come from the
    // document's own source. A failed read leaves 0xCD bytes and fails.
    bool Read(uint64_t offset, uint32_t length, uint8_t* buffer, uint8_t* flags = nullptr);
    // Pieces of one source at rising offsets with small gaps between them (as an edited file
    // is, with typed bytes between its pieces) are read with one read of the span they lie
    // in; the pieces of other sources between them on their own.
    bool ReadFromSegments(uint64_t offset, uint32_t length, uint8_t* buffer);
    // ReadFromSegments for the pieces of a long copy; when it fails, `failedAt` is the first
    // offset of the piece that does not read, for the message.
    bool ReadCopyPiece(uint64_t offset, uint32_t length, uint8_t* buffer, uint64_t& failedAt);
    // Where [offset, offset + length) lies in the document's own source, when one plain piece
    // of it holds the whole range.
    bool FindSourceSpan(uint64_t offset, uint64_t length, uint64_t& sourceOffset);
    uint8_t GetAt(uint64_t offset);
    // The byte order numbers are read in, 0 little-endian, 1 big-endian: the view's, which
    // sets it (HexWnd::SetByteOrder).
    void SetByteOrder(int order) { m_nByteOrder = order; }
    int GetByteOrder() const { return m_nByteOrder; }
    // Reads n bytes, reversed when the byte order is big-endian.
    bool ReadOrdered(uint64_t offset, uint32_t n, void* out);
    uint16_t ReadU16(uint64_t offset);
    uint32_t ReadU32(uint64_t offset);
    uint64_t ReadU64(uint64_t offset);
    float ReadFloat(uint64_t offset);
    double ReadDouble(uint64_t offset);
    // n from 1 to 8; byte order -1 means the view's.
    bool ReadInt(uint64_t offset, int n, uint64_t& value, int byteOrder = -1);
    // The bytes as code page 0 text; every 0 byte can be shown as a blank.
    wxString ReadAnsiString(uint64_t offset, uint32_t n, bool nulAsBlank);
    // n little-endian UTF-16 units.
    wxString ReadUnicodeString(uint64_t offset, uint32_t n, bool nulAsBlank);
    // Prints the cache's state and its first 80 bytes to the debug console.
    void DumpCache() const;

    // The ranges the view reports as edited, sorted, with every overlapping or touching pair
    // merged. Offsets are not moved by later edits.
    void AddChangedRange(const ByteRange& range);
    const std::vector<ByteRange>& GetChangedRanges() const { return m_changedRanges; }

private:
    friend class DataSource;

    // Links `g` as current at `gStart` and joins it with each neighbour that it continues or
    // that continues it.
    void JoinAround(Segment* g, uint64_t gStart);
    // After a list change that could not be completed: nothing cached or recorded may
    // describe the old list any more.
    void RecoverFromFailedEdit(uint64_t sizeBefore);
    void AdjustCache(uint64_t offset, uint64_t removedLength, uint64_t insertedLength);
    void Notify(uint64_t offset, uint64_t oldLength, uint64_t newLength);
    // Adds an edit to the notice a batch gathers; TellGathered hands that notice to the view.
    void Gather(uint64_t offset, uint64_t oldLength, uint64_t newLength);
    void TellGathered();
    void DeleteSegments();
    // Fills m_pieces with the pieces of the range; false (and none) for length 0 or a range
    // past the end.
    bool CollectPieces(uint64_t offset, uint64_t length);
    // The view's selection and a new undo step holding the blob of the range about to go;
    // in an undo group, the group's step, grown over that range.
    UndoAction* BeginStep(uint64_t offset, uint64_t oldLength);
    // After the edit `step` records: the blob of what it inserted (of the group's whole range
    // for the group's step).
    void EndStep(UndoAction* step, uint64_t offset, uint64_t oldLength, uint64_t newLength);
    // Grows the open group's step so that it also removes [offset, offset + oldLength); false
    // when the group has no step that may grow (none yet, or the history moved on from it).
    bool ExtendGroupStep(uint64_t offset, uint64_t oldLength);
    void TellViewAfterUndo(const Selection& selection);

    bool CoversWholeSource() const;
    SaveResult SaveInPlace();
    // Writes the runs (document offsets) into the source, then sets its size and syncs it.
    // A failure puts the old bytes back.
    SaveResult WriteRunsInPlace(const std::vector<ByteRange>& runs);
    // Writes the document's bytes of `range` into its source where they lie; `reached` is
    // the end of the last piece tried (document offsets).
    bool WriteInPlace(const ByteRange& range, uint64_t& reached);
    // An in-place save stopped before writing a byte: room taken past the old end goes
    // again and the reason is shown.
    SaveResult NothingWritten(const wxString& what, int error);
    // An in-place save failed after it wrote: the old bytes of what it tried below `reached`
    // (a document offset) go back, the source its old length, and one message says how it
    // ended.
    SaveResult PutBackAfterFailure(const RollbackCopy& rollback, const wxString& what,
                                   uint64_t reached, int error);
    // "the file is as it was", or the same of the source by its title.
    wxString AsItWas() const;
    // Before a whole-file save renames a new file over `file`, the document's own: keeps
    // what undo steps and copies name of the old file readable, in `kept` (a source over it,
    // for the caller to point them at) or copied out. False, with a message, when neither
    // could be done.
    bool KeepSupersededFile(FileDataSource& file, FileDataSource*& kept);
    SaveResult RewriteWhole();
    SaveResult SaveToNewFile();
    // The last step of WriteRange onto a file with other names: the new content, complete in
    // the temporary file, is copied into the file itself, which keeps its inode and names.
    SaveResult CopyIntoLinkedFile(ReplacementFile& replacement, const wxString& path,
                                  uint64_t length, bool wholeDocument,
                                  const std::vector<DataSource*>& readers);
    // After the source took the document's bytes: one segment over it again.
    void RebuildOverSource();
    // After a failed whole rewrite: the document reads from its copy in memory.
    void RebuildOverMemory(const uint8_t* bytes, uint32_t size);
    void ReplaceSegmentsWith(Segment* segment);

    uint64_t m_nSize;
    wxString m_title;
    Segment* m_current;
    uint64_t m_nCurrentStart = 0;
    Segment* m_head;
    Segment* m_tail;
    ModifyBuffer* m_pModifyBuffer;
    bool m_bWritable = false;
    bool m_bResizable = false;
    DataSource* m_pSource;
    int32_t m_nProtection;
    uint64_t m_nStartInSource;
    std::vector<ByteRange> m_changedRanges;
    DocView* m_pView = nullptr;
    // What the edits of the open batches changed since the view last heard: from `start` on,
    // up to `end` while every edit kept its length, otherwise to the end of the document
    // (`sizeBefore` long when the first of them came).
    struct GatheredChange {
        bool any = false;
        bool resized = false;
        uint64_t start = 0;
        uint64_t end = 0;
        uint64_t sizeBefore = 0;
    };
    GatheredChange m_gathered;
    int m_nBatchDepth = 0;
    uint64_t m_nLastNoticeTick = 0;
    uint32_t m_nChangeCount = 0;
    int m_nByteOrder = 0;
    UndoList* m_pUndo;
    // The open undo groups, the step their edits make, that step's range's length now and the
    // history's change count when the step last changed.
    int m_nUndoGroupDepth = 0;
    UndoAction* m_pGroupStep = nullptr;
    uint64_t m_nGroupLength = 0;
    uint64_t m_nGroupChangeCount = 0;
    // The length of the source range that the document mirrored when last saved or opened.
    uint64_t m_nSavedSize;

    uint64_t m_nCacheStart = 0;
    uint64_t m_nCacheSize = 0;
    uint64_t m_nCacheCapacity = 0;
    uint8_t* m_pCacheBuffer = nullptr; // grown with realloc, never shrunk
    // Where ReadFromSegments reads a span of the source that several pieces lie in, or the
    // gaps between them when the source reads straight into the pieces' places.
    std::vector<uint8_t> m_spanBuffer;
    std::vector<ReadPart> m_readParts;
    std::vector<StoredPiece> m_pieces;
    const uint8_t* m_pCacheData = nullptr;
};
