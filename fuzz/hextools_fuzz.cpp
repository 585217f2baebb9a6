// The hex view's tool engines over outside data: the input is a document. The FAT auto-save
// range is planned at cursors all over it, MPEG-1 frames are walked, differences searched both
// ways, a palette read and words added; every result must lie inside the document.
#include <memory>
#include <vector>

#include "document/hexdoc.h"
#include "support.h"
#include "formats/fatvolume.h"
#include "tools/hextools.h"

// Copies the input into a byte source with one document over all of it, then runs each tool engine
// on that document and checks its results against the document's size. A FAT volume is attached
// only within its own block for the save plans, so it is gone before the MPEG walk, difference
// search, palette read and word adding. The document is deleted before its source is released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BytesSource* source = new BytesSource(std::vector<uint8_t>(data, data + size));
    HexDoc* doc = source->AddDoc(0, size, "input");
    {
        FatVolume volume;
        volume.Attach(doc);
        // Cursors go 64 bytes past the end in steps of 32, so places outside the document are
        // planned too; with size 100 they run 0, 32, …, 160.
        for (uint64_t cursor = 0; cursor < size + 64; cursor += 32) {
            FatSavePlan plan;
            if (PlanFatSave(volume, cursor, plan) == FatSaveStatus::Ready) {
                uint64_t total = 0;
                for (const ByteRange& r : plan.ranges) {
                    FUZZ_CHECK(r.start < r.end && r.end <= size);
                    total += r.end - r.start;
                }
                // The ranges are checked one by one above; here their lengths together must give
                // the plan's length.
                FUZZ_CHECK(plan.length > 0 && total == plan.length &&
                           plan.offset == plan.ranges.front().start);
                FUZZ_CHECK(plan.name != "." && plan.name != ".." && !plan.name.Contains("/"));
            }
        }
    }
    for (uint64_t from : {uint64_t(0), uint64_t(size / 2)}) {
        MpegWalkResult walk = WalkMpegFrames(*doc, from);
        if (walk.status == MpegStatus::Gap)
            FUZZ_CHECK(walk.gapStart <= walk.gapEnd && walk.anchor < walk.cursor &&
                       walk.cursor + 4 <= size);
        if (walk.status == MpegStatus::BadHeader)
            FUZZ_CHECK(walk.cursor <= size);
    }
    for (uint64_t period : {0, 1, 3, 16}) {
        const uint64_t start = size / 3;
        // A period that would reach past the end is skipped: with size 2, start is 0 and period 16
        // is never searched.
        if (start + period > size)
            continue;
        for (bool backward : {false, true}) {
            DiffResult r = backward ? FindPrevDifference(*doc, start, start + period)
                                    : FindNextDifference(*doc, start, start + period);
            if (r.status == DiffStatus::Found)
                FUZZ_CHECK(std::max(r.anchor, r.cursor) <= size && r.anchor != r.cursor);
        }
    }
    std::vector<uint32_t> colours;
    if (ReadPaletteColours(*doc, 0, size < 768 ? size : 768, colours))
        FUZZ_CHECK(!colours.empty() && colours.size() <= 256);
    // Adding words rewrites the bytes in place, so the size must stay the same.
    AddToWords(*doc, 1, size, -0xBD);
    FUZZ_CHECK(doc->GetSize() == size);
    delete doc;
    source->Release();
    return 0;
}
