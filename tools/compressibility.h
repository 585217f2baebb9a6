// The compressibility test: a range of a document deflated at level 1 into a sink that only
// counts, and the text that rates the savings.
#pragma once

#include <cstdint>

#include <wx/string.h>

class HexDoc;

struct CompressibilityResult {
    uint64_t tested = 0;     // bytes fed to the compressor
    uint64_t compressed = 0; // bytes it gave for them
    bool stoppedEarly = false;
};

// Deflates `length` bytes at `start` under a progress display, in pieces of at most 1 MiB; a
// stop keeps what was done. False when there is nothing to show: nothing was fed, or a piece
// could not be read.
bool TestCompressibility(HexDoc& doc, uint64_t start, uint64_t length,
                         CompressibilityResult& result);

// "Abysmal" (savings below 10 %) to "Fantastic" (90 % and more).
const char* CompressionRating(int savingsPercent);
// The percentage saved, in whole numbers: 0 when the output is not smaller.
int SpaceSavings(const CompressibilityResult& result);
// "Tested ... with fast zlib compression.", the part of the input when stopped early, the
// compressed size, the ratio (three decimals below 1.1, else two) and the rated savings.
wxString CompressibilityReport(const CompressibilityResult& result, uint64_t length);
