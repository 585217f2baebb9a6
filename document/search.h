// Byte search of a document: a pattern between two offsets, forward or backward, with or
// without folding ASCII letters, block by block under a progress display that the user can
// stop.
#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

#include "document/searchkernel.h"

class HexDoc;

// The bits of the find command's flags word.
namespace SearchFlags {
constexpr uint32_t kBackward = 0x01;    // from the cursor toward the document's start
constexpr uint32_t kIgnoreCase = 0x02;  // ASCII A to Z match a to z
constexpr uint32_t kAllRegions = 0x04;  // go on through the other documents of the source
constexpr uint32_t kInSelection = 0x08; // search only within the selection
constexpr uint32_t kSkipCurrent = 0x10; // start after the current match or the cursor
constexpr uint32_t kNoWrap = 0x20;      // do not continue from the other end
} // namespace SearchFlags

// The search reads and searches the range in blocks of this size, overlapping by the
// pattern's length less one so that no match across a boundary is missed. A pattern longer
// than half a block is searched in blocks of twice its length.
constexpr uint64_t kSearchBlockSize = 0x100000;

// What SearchRange returns.
enum SearchResult : int {
    kSearchFound = 1,
    kSearchNotFound = 0,
    kSearchAborted = -1,
    // A block could not be read (or the search could not get its buffers): the rest of the
    // range was never searched, so this is not "not found".
    kSearchFailed = -2,
};

// Maps A to Z to a to z and every other byte to itself; no other letters are folded.
class CaseFoldTable {
public:
    CaseFoldTable();
    uint8_t operator[](uint8_t byte) const { return m_table[byte]; }
    // Maps each byte through the table in place.
    void Fold(uint8_t* bytes, size_t count) const;

private:
    uint8_t m_table[256];
};

// The first match of the pattern in the block (forward) or the last one (backward), as an
// offset from the block's start. False when there is none, or the pattern or the block is
// empty.
bool FindInBlock(bool forward, const uint8_t* pattern, uint32_t length, const uint8_t* block,
                 uint64_t blockLength, uint64_t& position);

// Searches [start, end) forward when start <= end; otherwise backward from start down to
// end, for the match nearest start. Offsets past the document's end are not searched.
// Returns kSearchFound with the match in start and end: forward start is its first offset and
// end the offset after it; backward the two are the other way round (the match's end comes
// first, so the caller puts the cursor at its start). On any other result they are unchanged.
// A range longer than one block shows a progress display; when the user stops it and confirms,
// the result is kSearchAborted. On kSearchFailed, `errorText` (when given) gets the message
// for the user, such as "Couldn't read the document at 0x1F00000."; the caller shows it.
int SearchRange(HexDoc& doc, const uint8_t* pattern, uint32_t length, uint64_t& start,
                uint64_t& end, bool matchCase, wxString* errorText = nullptr);

// For tests and benchmarks: the block scan later searches use (by default the widest this
// processor runs), and how many threads search blocks beside the one that reads them (by
// default one fewer than the processors the calling thread may run on, at most three; 0
// searches on the calling thread alone; -1 the default).
void SetSearchKernel(SearchKernel kernel);
void SetSearchThreads(int threads);
// The threads a search started now on this thread would take beside it.
unsigned SearchHelperThreads();
