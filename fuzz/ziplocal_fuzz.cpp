// The ZIP local-header reader and its inflate on any bytes: ZIP recovery walks whatever file
// the user opened. Every entry is read whole (or stopped part way, as the progress display
// may), and checked: its output never passes its stated size, or what deflate can make of
// the input when only a descriptor states it; the walk only moves forward; and every name
// that recovery would accept splits into components that stay inside the target folder.
#include <cstring>
#include <string>
#include <vector>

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses after how many progress calls a read stops (0: never).
    const unsigned stopAfter = size ? data[0] % 8 : 0;
    BytesInput input(data, size);
    ZipLocalReader reader(input);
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
        unsigned calls = 0;
        const ZipReadResult result = reader.ReadData(
            entry,
            [&written](const uint8_t* bytes, size_t count) {
                FUZZ_CHECK(bytes && count > 0);
                written += count;
                return true;
            },
            [&calls, stopAfter](uint64_t position) {
                (void)position;
                return stopAfter == 0 || ++calls < stopAfter;
            });
        FUZZ_CHECK(result.written == written);
        if (!entry.sizesInDescriptor)
            FUZZ_CHECK(written <= entry.size);
        else
            FUZZ_CHECK(written <= ZipLocalReader::kMaxInflateRatio * size + 0x10000);
        if (result.stopped)
            break;
    }
    return 0;
}
