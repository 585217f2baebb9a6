// The reference-counted byte source behind every document, addressed by unsigned 64-bit
// offsets, and the list of the documents opened over it.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "document/selection.h"
#include "platform/fileio.h"
#include "platform/storage.h"

class HexDoc;

class DataSource {
public:
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    virtual std::vector<HexDoc*> GetDocs() const;
    // Creates a document over [start, start + size) of this source and files it after every
    // document whose start is equal or smaller. The caller sets its protection value.
    virtual HexDoc* AddDoc(uint64_t start, uint64_t size, const wxString& title);
    // Reads or writes exactly `size` bytes; anything less is a failure.
    virtual bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) = 0;
    // Whether ReadScattered can read a range into many places at once, which the base cannot.
    virtual bool ReadsScattered() const { return false; }
    // Reads exactly the bytes from `offset` on into `parts`, one after the other.
    virtual bool ReadScattered(uint64_t offset, const ReadPart* parts, size_t count);
    // Reads exactly `size` bytes as Read does, from any thread, while the source is otherwise
    // only read: it reports nothing and changes nothing. False where the source cannot (as the
    // base) or the read fails; the caller then reads through Read.
    virtual bool ReadConcurrently(uint64_t, uint32_t, uint8_t*) { return false; }
    virtual bool Write(uint64_t offset, uint32_t size, const uint8_t* data);
    // Makes what was written durable; false when that could not be confirmed.
    virtual bool Flush();
    virtual bool SetSize(uint64_t size);
    // Makes the source `size` long with the room for it taken, so that writes below `size`
    // cannot run out of space; false with errno set, EOPNOTSUPP where that cannot be promised.
    virtual bool Reserve(uint64_t size);
    // Takes the room that writing over `ranges` (offsets of the source, below its end) needs,
    // so those writes cannot run out of space; false with errno set (ENOSPC: no room). The
    // base has nothing to take: its writes never need new room.
    virtual bool ReserveOverwrites(const std::vector<ByteRange>& ranges);
    // The base shows "Nothing to show here."
    virtual void ShowProperties();
    virtual wxString GetFileName() const;
    virtual bool IsWritable() const;
    virtual bool IsFile() const;
    virtual bool IsProcessMemory() const;
    // A pointer to [offset, offset + size) when the source holds its bytes in memory.
    virtual const uint8_t* GetBasePointer(uint64_t offset, uint64_t size);
    virtual bool ToggleReadOnly();
    // The source's whole length, when it has one that can be asked for.
    virtual bool GetLength(uint64_t& length) const;
    // The file or device that the source reads, for same-file checks before output.
    virtual bool GetFileIdentity(FileIdentity& identity) const;
    // The storage under the source, so that sources over one file, or over a disk and its
    // partitions, are known to read the same bytes.
    virtual StoragePlace GetStoragePlace() const;
    // Bytes once in the source never change: it only grows at its end.
    virtual bool IsAppendOnly() const { return false; }
    // Another source wrote into this one's storage: drop any bytes kept from before.
    virtual void ForgetCachedBytes() {}
    // Another save renamed a new file over the one this source reads, so the source reads the
    // old, now nameless file; or it wrote a whole new content into the file under another of
    // its names, and this source's documents kept what they showed. Either way nothing may be
    // written into it any more.
    virtual void MarkReplaced() { m_bWriteAccess = false; }

    int AddRef();
    // Lets go of `count` references; deletes the source when the last one goes.
    int Release(int count = 1);
    int GetRefCount() const { return m_nRefs; }

    bool IsOpen() const { return m_bOpened; }
    const wxString& GetTitle() const { return m_title; }
    bool HasWriteAccess() const { return m_bWriteAccess; }
    bool IsResizable() const { return m_bResizable; }
    int GetSectorSize() const { return m_nSectorSize; }
    int GetCacheAlignment() const { return m_nCacheAlignment; }

    // The first document, in list order, whose range holds `offset`.
    HexDoc* FindDoc(uint64_t offset) const;

    // The identity slot of a segment blob's table of sources: a process-local id that is
    // never reused, so a blob naming a source that has gone fails to parse.
    uint32_t GetSerializedSize() const { return 4; }
    void Serialize(uint8_t* slot) const;
    uint32_t GetSourceId() const { return m_id; }

protected:
    DataSource();
    // Only Release deletes a source.
    virtual ~DataSource();

    int m_nSectorSize = 1;
    int m_nCacheAlignment = 4096;
    bool m_bWriteAccess = false;
    bool m_bResizable = false;
    bool m_bOpened = false;
    int m_nRefs = 1;
    wxString m_title;
    std::vector<HexDoc*> m_docs;

private:
    friend class HexDoc; // a document leaves the list when it is deleted
    void ForgetDoc(HexDoc* doc);

    uint32_t m_id;
};

// Helpers of the disk source.
uint32_t ReadBigEndian32(const uint8_t* bytes);
inline uint32_t RoundDown32(uint32_t a, uint32_t b) { return a - a % b; }
