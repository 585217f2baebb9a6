// The comparison of two document ranges: the difference blocks of two byte spans, the lines
// and the summary of the report "diffs.txt", the quick check of long ranges by their first
// MiB and their Adler-32 checksums, and the full comparison in blocks of 1 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "util/userprompts.h"

class HexDoc;

// One side: a range of a document and the title of its view.
struct CompareSide {
    HexDoc* doc = nullptr;
    uint64_t start = 0;
    uint64_t length = 0;
    wxString title;
};

// Calls `onBlock(position, length)` for each difference block of the n bytes of both spans,
// in order. A block starts at a differing byte whose pair (a, b) it remembers and ends at its
// last differing byte; an equal pair ends it only when both sides showed a byte other than a
// and b before that pair. Scanning goes on after the pair that ended a block.
void ScanDifferences(const uint8_t* left, const uint8_t* right, size_t n,
                     const std::function<void(size_t position, size_t length)>& onBlock);

// Up to four bytes of each side as hexadecimal digits: "41424344 => 41424345".
wxString DiffBytesText(const uint8_t* left, const uint8_t* right, size_t length);
// A report line: "0x<position>,  <length> byte  <bytes>\n" for one byte, else with "bytes";
// the position takes `addressWidth` digits, the length `countWidth` columns.
wxString DiffLine(int addressWidth, uint64_t position, int countWidth, uint64_t length,
                  const wxString& bytesText);

// What the summary ends with when the sides differ in length: the longer side's title,
// "\n (left side) is longer by " or "\n (right side) ...", and the difference; else empty.
wxString LengthDifferenceText(const CompareSide& left, const CompareSide& right);

enum class QuickCheck {
    NoResult, // a side could not be read, or a checksum was stopped or failed
    FirstMegabyteDiffers,
    ChecksumsMatch,
    Different,
};
// Compares the first MiB of the first n bytes of both sides, then their Adler-32 checksums.
QuickCheck RunQuickCheck(const CompareSide& left, const CompareSide& right, uint64_t n);
// The question after a quick check with a result: the result ("Differences found in first
// megabyte.\n", "Checksums match.\n" or "Files are different.\n"), the length difference and
// "\nDo full byte-by-byte comparison?".
wxString QuickCheckQuestion(QuickCheck result, const CompareSide& left, const CompareSide& right);

struct CompareResult {
    enum Outcome { Completed, Stopped, ReadFailed } outcome = Completed;
    uint64_t compared = 0;
    uint64_t blocks = 0;
    uint64_t differingBytes = 0;
    // Positions (relative to both starts) of the first and the last block.
    uint64_t firstDifference = 0;
    uint64_t lastDifference = 0;
    // Set when the comparison completed, without the closing ".".
    wxString summary;
};

// The summary of a completed comparison of `compared` bytes.
wxString CompareSummary(const CompareResult& result, const CompareSide& left,
                        const CompareSide& right);

// Compares the shorter side's length of both sides under a progress display, writing each
// block's line (the first 1000) to the console and appended to the report at `reportPath`,
// which is created when missing and never followed when it is a symbolic link. A report that
// cannot be written is said once on the console and in the summary; the comparison goes on.
// The two sides must be different documents. `addressWidth` is the digits of the positions.
CompareResult CompareRanges(const CompareSide& left, const CompareSide& right, int addressWidth,
                            const wxString& reportPath);
