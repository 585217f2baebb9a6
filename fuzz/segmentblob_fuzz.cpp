// The segment blob parser on any bytes: a blob comes back from the clipboard, where another
// program may have put anything under the program's private format. The input is the blob;
// it names sources by id, and three live ones are made at start: a source of 256 counting
// bytes (id 1), the modification buffer of its document (id 2, holding "typed"), and a second
// source of 64 bytes (id 3). A valid blob is pasted into the document, read, undone and
// redone; every blob is parsed, read, described and stored.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "support.h"

namespace {

std::vector<uint8_t> Counting(size_t n, uint8_t first)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Made once, so that the ids stay the same for every input.
struct Sources {
    Sources()
    {
        main = new BytesSource(Counting(256, 0));
        doc = main->AddDoc(0, 256, "main");
        static const uint8_t typed[] = {'t', 'y', 'p', 'e', 'd'};
        FUZZ_CHECK(doc->ReplaceAt(0, 5, typed, sizeof typed));
        FUZZ_CHECK(doc->Undo());
        other = new BytesSource(Counting(64, 200));
        FUZZ_CHECK(main->GetSourceId() == 1 && other->GetSourceId() == 3);
        doc->Read(0, 256, original);
    }

    BytesSource* main;
    BytesSource* other;
    HexDoc* doc;
    uint8_t original[256];
};

Sources& TheSources()
{
    static Sources* sources = new Sources;
    return *sources;
}

// The first and the last bytes of the document: reading all of a huge one would take long.
void ReadEnds(HexDoc& doc)
{
    static uint8_t buffer[0x10000];
    const uint64_t size = doc.GetSize();
    const uint32_t head = uint32_t(std::min<uint64_t>(size, sizeof buffer));
    doc.Read(0, head, buffer);
    doc.Read(size - head, head, buffer);
}

constexpr uint64_t kPasteAt = 3;
constexpr uint64_t kReplaced = 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sources& sources = TheSources();
    const std::string blob(reinterpret_cast<const char*>(data), size);

    SegmentBlob parsed(blob);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < parsed.GetSegmentCount(); ++i) {
        BlobRecord record;
        FUZZ_CHECK(parsed.GetRecord(i, record));
        sum += record.length;
        Segment* segment = parsed.CreateSegment(i);
        FUZZ_CHECK(segment && segment->m_nLength == record.length);
        uint8_t first[16];
        segment->Read(0, uint32_t(std::min<uint64_t>(record.length, sizeof first)), first);
        delete segment;
    }
    FUZZ_CHECK(sum == parsed.GetTotalLength());
    FUZZ_CHECK(parsed.IsValid() || parsed.GetTotalLength() == 0);
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(parsed.GetTotalLength(), 0x10000)));
    parsed.ReadData(bytes.size(), bytes.data());
    DescribeSegmentBlob(blob);
    {
        StoredBlob stored(blob);
        FUZZ_CHECK(stored.IsValid() == parsed.IsValid());
        FUZZ_CHECK(stored.GetTotalLength() == parsed.GetTotalLength());
    }

    HexDoc& doc = *sources.doc;
    const uint64_t before = doc.GetSize();
    if (doc.ReplaceSegments(kPasteAt, kReplaced, blob, false)) {
        FUZZ_CHECK(parsed.IsValid());
        FUZZ_CHECK(doc.GetSize() == before - kReplaced + parsed.GetTotalLength());
        ReadEnds(doc);
        FUZZ_CHECK(doc.Undo());
        FUZZ_CHECK(doc.GetSize() == before);
        FUZZ_CHECK(doc.Redo());
        ReadEnds(doc);
        FUZZ_CHECK(doc.Undo());
    }
    uint8_t now[256];
    FUZZ_CHECK(doc.GetSize() == before && doc.Read(0, 256, now));
    FUZZ_CHECK(std::memcmp(now, sources.original, sizeof now) == 0);
    return 0;
}
