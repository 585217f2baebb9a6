// Test doubles for the document model: an in-memory source that counts and records what it
// is asked, a view that records the document's calls, and a check of a document's list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/datasource.h"
#include "document/docview.h"

class HexDoc;

// A source over a byte vector. It counts the bytes read, records each write, and can be made
// to refuse reads, writes or resizing.
class MemorySource : public DataSource {
public:
    struct WriteCall {
        uint64_t offset;
        uint32_t size;
    };

    // Made with write access and resizable unless told otherwise; adds one document over the
    // whole buffer.
    static MemorySource* Create(std::vector<uint8_t> bytes, bool writable = true,
                                bool resizable = true);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override;
    bool SetSize(uint64_t size) override;
    bool GetLength(uint64_t& length) const override;
    bool GetFileIdentity(FileIdentity& id) const override;

    HexDoc* Doc() const { return m_docs.empty() ? nullptr : m_docs.front(); }

    std::vector<uint8_t> bytes;
    uint64_t bytesRead = 0;
    unsigned readCalls = 0;
    std::vector<WriteCall> writes;
    bool failReads = false;
    // A read touching [unreadableStart, unreadableEnd) fails, as a page that cannot be read.
    uint64_t unreadableStart = 0, unreadableEnd = 0;
    // Writes fail once this many bytes have been written in all (negative: never).
    int64_t failWritesAfter = -1;
    // The write call of this index (counted in `writes`, from 0) fails; negative: none.
    int64_t failedWriteCall = -1;
    uint64_t bytesWritten = 0;
    unsigned flushes = 0;
    // The file this source pretends to read, for same-file checks.
    FileIdentity identity;

    bool Flush() override
    {
        ++flushes;
        return true;
    }

private:
    MemorySource(std::vector<uint8_t> data, bool writable, bool resizable);
    ~MemorySource() override = default;
};

class RecordingView : public DocView {
public:
    struct Change {
        uint64_t offset, oldLength, newLength;
    };

    Selection GetSelection() const override { return selection; }
    void OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength) override
    {
        changes.push_back({offset, oldLength, newLength});
    }
    void RestoreSelection(const Selection& s) override
    {
        selection = s;
        restored.push_back(s);
    }
    void ScrollToCursor() override { ++scrolls; }
    void ScrollToRange(uint64_t start, uint64_t, int, int) override { scrolledTo.push_back(start); }
    void SetModified(bool modified) override { modifiedCalls.push_back(modified); }

    Selection selection;
    std::vector<Change> changes;
    std::vector<Selection> restored;
    int scrolls = 0;
    std::vector<uint64_t> scrolledTo;
    std::vector<bool> modifiedCalls;
};

// Empty when the list is sound: head, segments, tail linked both ways; no empty segment;
// lengths add up to the size; the current start agrees with the current segment; no two plain
// neighbours continue each other; the offset index holds the list in order with right subtree
// lengths and priorities.
std::string CheckSegmentList(const HexDoc& doc);

// 0, 1, 2, ... (from `first`, wrapping at 256).
std::vector<uint8_t> CountingBytes(size_t n, uint8_t first = 0);
// Bytes whose pattern does not repeat at any power of two, so shifted ranges never compare equal.
std::vector<uint8_t> ScrambledBytes(size_t n, uint8_t first = 0);

// Deletes a source's documents and lets go of the creator's reference, as the view does.
void Dispose(DataSource* source);

// A document over a memory source with a recording view; deletes both.
struct MemoryDoc {
    explicit MemoryDoc(std::vector<uint8_t> bytes, bool writable = true, bool resizable = true);
    ~MemoryDoc();
    MemoryDoc(const MemoryDoc&) = delete;
    MemoryDoc& operator=(const MemoryDoc&) = delete;

    MemorySource* source;
    HexDoc* doc;
    RecordingView view;
};

// The references on `source` that the document's segments and undo steps account for.
int CountReferencesIn(const HexDoc& doc, const DataSource* source);

// The whole document read segment by segment (bypassing any cache).
std::vector<uint8_t> ReadAllSegments(const HexDoc& doc);

// A unique, empty folder for one test; removed by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// The names in a folder but "." and "..", sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// The same without the hidden names FUSE keeps a file under when it is removed while open, until
// the close reaches the file system, which it may not have yet when a save has just ended.
std::vector<std::string> FolderEntriesButFuseHidden(const std::string& folder);
