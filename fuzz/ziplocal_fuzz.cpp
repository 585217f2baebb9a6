// The ZIP local-header reader and its inflate on any bytes: ZIP recovery walks whatever file
// the user opened. Every entry is read whole (or stopped part way, as the progress display
// may, or with its output refused, as a full disk does), and checked: its output never passes
// its stated size, or what deflate can make of the input when only a descriptor states it;
// a descriptor found after data of unknown length holds that data's length (and a stored
// entry's CRC, or it is signed and a header follows it); the walk only moves forward; and
// every name that recovery would accept splits into components that stay inside the target
// folder.
#include <algorithm>
#include <string>
#include <vector>

#include <zlib.h>

#include "tools/ziprecovery.h"
#include "support.h"
#include "formats/ziplocal.h"

namespace {

class BytesInput : public ZipInput {
public:
    BytesInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    const uint8_t* Map(uint64_t offset, uint32_t length) override
    {
        FUZZ_CHECK(length <= kMaxPiece);
        if (offset > m_size || length > m_size - offset)
            return nullptr;
        return m_data + offset;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

bool IsSafeComponent(const std::string& part)
{
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* options, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is not the archive's: its bits 0-2 choose after how many progress calls a
    // read stops (0: never); bit 3 has the output refuse its second piece; bit 4 passes over
    // every entry without an output; bit 5 makes the inflate bounds small.
    const uint8_t* data = options + 1;
    --size;
    const unsigned stopAfter = options[0] % 8;
    const unsigned refuseAfter = options[0] & 0x08 ? 2 : 0;
    const bool passOver = options[0] & 0x10;
    const bool smallBounds = options[0] & 0x20;
    const uint64_t ratio = smallBounds ? 4 : ZipLocalReader::kMaxInflateRatio;
    const uint64_t floor = smallBounds ? 0x10000 : ZipLocalReader::kInflateFloor;
    BytesInput input(data, size);
    ZipLocalReader reader(input, ratio, floor);
    ZipLocalEntry entry;
    wxString note;
    uint64_t lastHeader = 0;
    bool first = true;
    while (reader.Next(entry, note) == ZipLocalReader::Step::Entry) {
        FUZZ_CHECK(first || entry.headerOffset > lastHeader);
        FUZZ_CHECK(entry.dataOffset <= size && entry.dataOffset >= entry.headerOffset + 30);
        first = false;
        lastHeader = entry.headerOffset;

        std::vector<std::string> components;
        wxString why;
        if (SplitEntryName(entry, components, why)) {
            FUZZ_CHECK(!components.empty());
            for (const std::string& part : components)
                FUZZ_CHECK(IsSafeComponent(part));
        }

        uint64_t written = 0;
        unsigned calls = 0, outputs = 0;
        bool refused = false;
        const ZipOutput output = [&](const uint8_t* bytes, size_t count) {
            FUZZ_CHECK(bytes && count > 0 && !refused);
            written += count;
            refused = refuseAfter != 0 && ++outputs >= refuseAfter;
            return !refused;
        };
        const ZipReadResult result = reader.ReadData(
            entry, passOver ? ZipOutput() : output, [&calls, stopAfter](uint64_t position) {
                (void)position;
                return stopAfter == 0 || ++calls < stopAfter;
            });
        FUZZ_CHECK(result.written == written);
        FUZZ_CHECK(result.outputFailed == refused);
        if (!entry.sizesInDescriptor)
            FUZZ_CHECK(written <= entry.size);
        else
            FUZZ_CHECK(written <= std::max(ratio * size, floor));
        if (result.stopped)
            break;
        const uint64_t next = reader.Position();
        FUZZ_CHECK(next <= size && next >= entry.dataOffset);
        // A stored entry whose descriptor was found gave every byte before it, and the
        // descriptor holds their CRC; or, for damaged bytes, it is signed and a header
        // follows it.
        if (entry.sizesInDescriptor && result.sizeKnown && entry.IsReadable() &&
            entry.method == 0 && !refused && !passOver) {
            const uint64_t length = next - entry.dataOffset - written;
            FUZZ_CHECK(length == 12 || length == 16 || length == 20 || length == 24);
            const uint8_t* end = data + entry.dataOffset + written;
            const auto get32 = [](const uint8_t* p) {
                return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
            };
            const uint32_t crc = uint32_t(crc32(0, data + entry.dataOffset, uInt(written)));
            const bool signed_ = get32(end) == 0x08074b50;
            if (result.crcMismatch) {
                FUZZ_CHECK(signed_ && result.damaged && size - next >= 4);
                const uint32_t header = get32(data + next);
                FUZZ_CHECK(header == 0x04034b50 || header == 0x02014b50);
            } else {
                FUZZ_CHECK(get32(end) == crc || (signed_ && get32(end + 4) == crc));
            }
        }
    }
    return 0;
}
