/*
 * Measures how well a document range compresses by deflating it at level 1 into
 * oxNullOutputStream, a sink that only counts the bytes it gets. TestCompressibility fills a
 * CompressibilityResult, which SpaceSavings, CompressionRating and CompressibilityReport then
 * read. The report also needs the requested length, so that it can show how much was tested after
 * a stop.
 */
#include "tools/compressibility.h"

#include <algorithm>
#include <memory>

#include <wx/zstream.h>

#include "document/docstreams.h"
#include "document/hexdoc.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

// The progress shows the savings so far only once enough was fed for them to mean something.
constexpr uint64_t kSavingsShownAfter = 0x500000;

} // namespace

bool TestCompressibility(HexDoc& doc, uint64_t start, uint64_t length,
                         CompressibilityResult& result)
{
    result = CompressibilityResult();
    oxNullOutputStream sink;
    {
        // The inner scope makes Close and the stream's destruction happen before the count is
        // read, so the bytes the compressor still held are counted.
        wxZlibOutputStream zlib(sink, 1, wxZLIB_NO_HEADER);
        std::unique_ptr<ProgressSink> progress =
            Prompts().StartProgress(length, "Fast zlib compression...", "O. Hex", 1000);
        wxString text;
        while (result.tested < length) {
            const uint32_t piece =
                uint32_t(std::min<uint64_t>(length - result.tested, HexDoc::kMaxLoad));
            const uint8_t* p = doc.Load(start + result.tested, piece);
            if (!p)
                return false;
            zlib.Write(p, piece);
            result.tested += piece;
            // The sink's count covers only what deflate has passed on so far, so early figures
            // read higher savings than the final one; after 5 MiB the figure is shown.
            if (result.tested > kSavingsShownAfter)
                text =
                    wxString::Format(", %0.1f%% savings", 100.0 - 100.0 * double(sink.GetCount()) /
                                                                      double(result.tested));
            // The last piece gets no update. A refused update keeps the bytes fed so far, and the
            // stream is still closed and counted.
            if (result.tested < length && !progress->UpdateProgress(result.tested, true, text)) {
                result.stoppedEarly = true;
                break;
            }
        }
        zlib.Close();
    }
    result.compressed = sink.GetCount();
    // A zero length yields false here. A failed load has already returned false above.
    return result.tested > 0;
}

const char* CompressionRating(int savingsPercent)
{
    static const char* const kRatings[] = {
        "Abysmal", "Horrible", "Bad",       "Lousy",     "Disappointing", "Mediocre",
        "Decent",  "Good",     "Excellent", "Fantastic", "Fantastic",
    };
    // Each rating covers ten points: 45 gives index 4, "Disappointing", and 100 gives index 10,
    // the second "Fantastic". Negative values clamp to "Abysmal".
    return kRatings[std::clamp(savingsPercent / 10, 0, 10)];
}

int SpaceSavings(const CompressibilityResult& result)
{
    if (result.tested == 0 || result.compressed >= result.tested)
        return 0;
    // The result is truncated: 1000 bytes tested that compress to 337 give 663 * 100 / 1000 = 66.
    return int((result.tested - result.compressed) * 100 / result.tested);
}

wxString CompressibilityReport(const CompressibilityResult& result, uint64_t length)
{
    const double ratio =
        result.compressed ? double(result.tested) / double(result.compressed) : 0.0;
    const wxString extent =
        result.stoppedEarly && length
            ? wxString::Format(" (%.0f%% of input)", double(result.tested) * 100.0 / double(length))
            : wxString();
    const int savings = SpaceSavings(result);
    // The precision argument gives, for example, 1.052 for a ratio of 1.0523 and 2.50 for 2.5.
    return wxString::Format("Tested %s with fast zlib compression.%s\nCompressed size: %s.\n"
                            "Compression ratio: %0.*f.\nSpace savings:\n%d%% (%s)",
                            FormatByteSize(result.tested), extent,
                            FormatByteSize(result.compressed), ratio < 1.1 ? 3 : 2, ratio, savings,
                            CompressionRating(savings));
}
