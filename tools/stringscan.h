// The string collector's scan: runs of accepted 8-bit and UTF-16 characters in a document
// range, read block by block, with the records of the strings found and their statistics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class HexDoc;

// One string found: bits 0-30 of lengthAndKind hold its length in characters, bit 31 is set
// for a 16-bit string.
struct T_StringInfo {
    uint64_t offset = 0;
    uint32_t lengthAndKind = 0;

    bool IsUnicode() const { return (lengthAndKind & 0x80000000u) != 0; }
    uint32_t GetLength() const { return lengthAndKind & 0x7FFFFFFFu; }
    uint64_t GetByteLength() const { return uint64_t(GetLength()) << (IsUnicode() ? 1 : 0); }
};

// The strings found, in blocks of 1024 records. Past a budget of blocks in memory, later full
// blocks go to an unnamed temporary file and are read back through a few cached blocks, so
// the memory stays bounded for any number of strings.
class StringInfoList {
public:
    static constexpr uint32_t kBlockRecords = 1024;
    static constexpr uint32_t kMemoryBlocks = 4096; // 64 MiB

    explicit StringInfoList(uint32_t memoryBlocks = kMemoryBlocks);
    ~StringInfoList();
    StringInfoList(const StringInfoList&) = delete;
    StringInfoList& operator=(const StringInfoList&) = delete;

    // False when a full block could not be written out; `Error` then says why.
    bool Add(const T_StringInfo& info);
    // Record i, i below the count; an all-zero record when it cannot be read back.
    T_StringInfo Get(uint32_t i) const;
    void Clear();
    uint32_t GetCount() const { return m_count; }
    const wxString& Error() const { return m_error; }

private:
    using Block = std::vector<T_StringInfo>;
    bool Spill();

    uint32_t m_memoryBlocks;
    uint32_t m_count = 0;
    std::vector<std::unique_ptr<Block>> m_blocks; // the blocks kept in memory
    std::unique_ptr<Block> m_tail;                // the block being filled once past the budget
    uint32_t m_spilledBlocks = 0;
    int m_fd = -1;
    wxString m_error;
    struct Cached {
        uint32_t block = UINT32_MAX;
        uint64_t used = 0;
        Block records;
    };
    mutable Cached m_cache[4];
    mutable uint64_t m_uses = 0;
};

// A set of bits numbered from 0.
class CharBitSet {
public:
    explicit CharBitSet(uint32_t bits) : m_words((bits + 31) / 32) {}
    void Set(uint32_t bit) { m_words[bit / 32] |= 1u << (bit % 32); }
    bool Test(uint32_t bit) const { return (m_words[bit / 32] >> (bit % 32)) & 1; }

private:
    std::vector<uint32_t> m_words;
};

// The default character set, as the "&Character set" box shows it (escaped).
wxString DefaultStringCharSet();

struct StringScanOptions {
    bool ansi = true;
    bool unicode = false;
    bool zeroTerminator = false;
    bool weirdnessFilter = false;
    uint32_t minSize = 5;
    uint32_t maxSize = 260;
    uint32_t limit = 10000; // 0: none
    uint32_t minLetters = 3;
    bool ansiSet[256] = {};
    CharBitSet wideSet{65536};
    bool letters[256] = {};

    StringScanOptions();
    // Takes the set from the box's escaped text; without case sensitivity the set holds the
    // upper- and lower-case forms of each character. The 8-bit set holds the code page 0 byte
    // of each character that has one.
    void SetCharacters(const wxString& escapedSet, bool caseSensitive);
};

struct StringScanStats {
    uint32_t count = 0;
    uint32_t ansiCount = 0, wideCount = 0;
    uint64_t ansiChars = 0, wideChars = 0;
    uint32_t longestAnsi = 0, longestAnsiIndex = 0;
    uint32_t longestWide = 0, longestWideIndex = 0;
    bool complete = false;       // the whole range was scanned
    bool limitReached = false;   // the string limit (or the most the list holds) ended it
    uint64_t endBlockStart = 0;  // the start of the block in which the scan ended, from the range start
    uint64_t rangeLength = 0;
    wxString failure;            // why the list could not take a record
};

// Scans `length` bytes at `start` in blocks of `blockSize` (even) under a progress display.
// Returns false when the scan did not reach the range end.
bool ScanStrings(HexDoc& doc, uint64_t start, uint64_t length, const StringScanOptions& options,
                 StringInfoList& list, StringScanStats& stats,
                 uint32_t blockSize = 0x100000);

// The "Debug" page's text for a scan that took `seconds`.
wxString StringScanReport(const StringScanStats& stats, double seconds);

// A string's offset as the list shows it.
wxString FormatStringOffset(uint64_t offset, uint64_t startInSource, bool hex, bool relative);
// The first min(length, most) characters of the string, a NUL as a blank, escaped.
wxString StringText(HexDoc& doc, const T_StringInfo& info, uint32_t most);

// Writes the list as text: a header, then a line per string with its shown offset, its length
// and its first `maxSize` characters. False with the errno text in `error` on failure.
bool WriteStringList(const wxString& path, HexDoc& doc, const StringInfoList& list,
                     bool hex, bool relative, uint32_t maxSize, wxString& error);
