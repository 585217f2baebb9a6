/*
 * Reads the export table of a 32-bit PE image from a HexDoc. ReadPeExports builds an ImageReader,
 * whose Read walks the DOS header, the PE signature and file header, and the optional header's
 * export entry. It then reads the section table and copies the export directory with its function,
 * name and ordinal tables. Every read goes through ReadBytes, which refuses any range not wholly
 * within the document. Every address goes through PositionOf, which relies on the table
 * ReadSections fills, so ReadSections must run before any address is placed. A failure before the
 * directory is read returns a result with found false and no rows.
 */
#include "formats/peexports.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "document/hexdoc.h"

namespace {

// The optional header's magic for a 32-bit image; any other magic, a 64-bit one included, ends the
// read with nothing found.
constexpr uint32_t kPe32Magic = 0x10B;
// A section table entry and the fixed part of the export directory are each 40 bytes long.
constexpr uint32_t kSectionEntrySize = 40;
constexpr uint32_t kDirectoryHeaderSize = 40;

// Little-endian reads from raw bytes; LE32 joins two LE16 halves, and the caller has made sure the
// bytes are there.
uint32_t LE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t LE32(const uint8_t* p) { return LE16(p) | LE16(p + 2) << 16; }

// The three fields of a section table entry that placing an address needs, taken from offsets 12,
// 16 and 20 of the entry.
struct Section {
    uint32_t address;  // virtual address
    uint32_t rawSize;  // bytes in the file
    uint32_t rawStart; // position in the file
};

class ImageReader {
public:
    ImageReader(HexDoc& doc, bool loadedImage) : m_doc(doc), m_loaded(loadedImage) {}

    PeExports Read();

private:
    // The bytes at [position, position + length), all within the document, or false.
    bool ReadBytes(uint64_t position, uint64_t length, std::vector<uint8_t>& bytes)
    {
        // Two comparisons instead of position + length, so the test cannot overflow; the 32-bit
        // limit matches the length passed to Read.
        if (position > m_doc.GetSize() || length > m_doc.GetSize() - position ||
            length > UINT32_MAX)
            return false;
        bytes.resize(size_t(length));
        // A zero length succeeds without calling Read.
        return length == 0 || m_doc.Read(position, uint32_t(length), bytes.data());
    }
    bool ReadSections(uint64_t tablePosition, uint32_t count);
    // The document position of an address: its own in a loaded image; in a file, through the
    // section that holds it, and below every section the headers' own.
    std::optional<uint64_t> PositionOf(uint32_t address) const;
    void ReadName(const std::vector<uint8_t>& directory, PeExports& result, uint32_t nameAddress,
                  PeExportRow& row);
    // The entries of `entryBytes` from `position` to the document's end, at most
    // kMaxPeExportTable.
    uint64_t EntriesInside(uint64_t position, uint32_t entryBytes) const;

    HexDoc& m_doc;
    bool m_loaded;
    std::vector<Section> m_sections;
};

// The count comes from a 16-bit field, so at most 65535 * 40 bytes are asked for; a table that
// does not fit in the document leaves m_sections empty and ends the read.
bool ImageReader::ReadSections(uint64_t tablePosition, uint32_t count)
{
    std::vector<uint8_t> table;
    if (!ReadBytes(tablePosition, uint64_t(count) * kSectionEntrySize, table))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = table.data() + size_t(i) * kSectionEntrySize;
        m_sections.push_back({LE32(entry + 12), LE32(entry + 16), LE32(entry + 20)});
    }
    return true;
}

std::optional<uint64_t> ImageReader::PositionOf(uint32_t address) const
{
    if (m_loaded)
        return address;
    uint32_t lowest = UINT32_MAX;
    // Walked from the last entry back, so where sections overlap, the one listed last places the
    // address. Example: a section at 0x1000 with 0x200 raw bytes starting at 0x400 places 0x1010
    // at 0x410, while 0x1300 lies past its raw bytes.
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s) {
        lowest = std::min(lowest, s->address);
        if (address >= s->address && uint64_t(address) < uint64_t(s->address) + s->rawSize)
            return uint64_t(s->rawStart) + (address - s->address);
    }
    // Only reached after every section has been seen, so lowest is final; with no sections at all,
    // every address below UINT32_MAX maps to itself.
    if (address < lowest)
        return address;
    return std::nullopt;
}

// Example: a 1000-byte document, position 900 and 4-byte entries give 25 entries.
uint64_t ImageReader::EntriesInside(uint64_t position, uint32_t entryBytes) const
{
    const uint64_t size = m_doc.GetSize();
    return position < size ? std::min<uint64_t>((size - position) / entryBytes, kMaxPeExportTable)
                           : 0;
}

// `count`, or the entries inside when fewer: a count cut short is noted on the console.
uint32_t CutCount(const char* what, uint32_t count, uint64_t inside)
{
    if (count <= inside)
        return count;
    // The note goes to standard output and the read goes on with the shorter count.
    std::printf("Export directory: %u %s counted, only %" PRIu64 " read.\n", count, what, inside);
    return uint32_t(inside);
}

void ImageReader::ReadName(const std::vector<uint8_t>& directory, PeExports& result,
                           uint32_t nameAddress, PeExportRow& row)
{
    // Wraps around when the name lies below the directory; the first test of the condition below
    // rules that case out before the offset is used.
    const uint64_t inDirectory = uint64_t(nameAddress) - result.directoryAddress;
    std::vector<uint8_t> outside;
    const uint8_t* bytes = nullptr;
    uint64_t available = 0;
    // A name inside the directory's own copy is taken from it without a second read. The copy may
    // be shorter than the declared size when it was cut, and a name past it is then read from the
    // document.
    if (nameAddress >= result.directoryAddress && inDirectory < directory.size()) {
        bytes = directory.data() + inDirectory;
        available = directory.size() - inDirectory;
        row.namePosition = result.directoryPosition + inDirectory;
    } else if (const auto position = PositionOf(nameAddress)) {
        if (*position >= m_doc.GetSize())
            return;
        // At most kMaxPeExportName bytes, fewer near the document's end.
        available = std::min<uint64_t>(kMaxPeExportName, m_doc.GetSize() - *position);
        if (!ReadBytes(*position, available, outside))
            return;
        bytes = outside.data();
        row.namePosition = *position;
    } else {
        return;
    }
    // Also caps a name taken from the directory copy.
    available = std::min<uint64_t>(available, kMaxPeExportName);
    // Without a terminator among the available bytes, the whole run becomes the name, so a long
    // name is cut rather than dropped.
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, size_t(available)));
    row.name.assign(reinterpret_cast<const char*>(bytes),
                    end ? size_t(end - bytes) : size_t(available));
}

PeExports ImageReader::Read()
{
    PeExports result;
    std::vector<uint8_t> dos, header;
    // The DOS header's signature must be in its first two bytes, and the field at offset 60 holds
    // the position of the PE signature.
    if (!ReadBytes(0, 64, dos) || LE16(dos.data()) != 0x5A4D)
        return result;
    const uint64_t h = LE32(dos.data() + 60);
    // The signature and the file header.
    if (!ReadBytes(h, 24, header) || LE32(header.data()) != 0x4550)
        return result;
    // Offsets are relative to the file header, which follows the 4-byte signature: the section
    // count is at 2 and the optional header's size at 16.
    const uint32_t sectionCount = LE16(header.data() + 4 + 2);
    const uint32_t optionalSize = LE16(header.data() + 4 + 16);
    std::vector<uint8_t> optional;
    // 104 bytes reach through the export table's entry, the first data directory, whose address
    // and size lie at 96 and 100.
    if (optionalSize < 104 || !ReadBytes(h + 24, optionalSize, optional) ||
        LE16(optional.data()) != kPe32Magic)
        return result;
    const uint32_t address = LE32(optional.data() + 96);
    const uint32_t size = LE32(optional.data() + 100);
    // Address 0 means the image exports nothing; a size under 40 cannot hold the directory's fixed
    // fields.
    if (address == 0 || size < kDirectoryHeaderSize)
        return result;
    // The section table follows the optional header directly.
    if (!ReadSections(h + 24 + optionalSize, sectionCount))
        return result;

    uint64_t position = address;
    if (!m_loaded) {
        // The last section that holds the whole directory.
        const Section* holder = nullptr;
        // holder keeps being overwritten, so the last section that qualifies wins, as in
        // PositionOf.
        for (const Section& s : m_sections)
            if (s.address <= address &&
                uint64_t(s.address) + s.rawSize >= uint64_t(address) + size)
                holder = &s;
        if (!holder)
            return result;
        position = uint64_t(holder->rawStart) + (address - holder->address);
    }
    // Rules out a position past the end before the subtraction below.
    if (position >= m_doc.GetSize())
        return result;
    std::vector<uint8_t> directory;
    // Example: a directory of 0x300 bytes at position 0x1F00 in a 0x2000-byte document reads 0x100
    // bytes, enough for the 40-byte header. The tables it points to are read from the document,
    // not from this copy.
    const uint64_t readable = std::min<uint64_t>(
        {size, kMaxPeExportDirectory, m_doc.GetSize() - position});
    if (readable < kDirectoryHeaderSize || !ReadBytes(position, readable, directory))
        return result;
    // From here on the result counts as found, even when the tables below cannot be read and it
    // gets no rows.
    result.found = true;
    result.directoryAddress = address;
    result.directorySize = size;
    result.directoryPosition = position;

    // Directory fields: the ordinal base is at 16, the function count at 20 and the name count at
    // 24. The addresses of the function, name and ordinal tables are at 28, 32 and 36.
    const uint32_t base = LE32(directory.data() + 16);
    const auto functionsAt = PositionOf(LE32(directory.data() + 28));
    if (!functionsAt)
        return result;
    // A count that runs past the document lists what lies inside.
    const uint32_t functionCount =
        CutCount("functions", LE32(directory.data() + 20), EntriesInside(*functionsAt, 4));
    std::vector<uint8_t> functions, names, ordinals;
    if (!ReadBytes(*functionsAt, uint64_t(functionCount) * 4, functions))
        return result;
    // Each function's entry in the name tables, the first that names it; none when unnamed
    // or when the name tables cannot be read.
    std::vector<uint32_t> nameIndex(functionCount, UINT32_MAX);
    const auto namesAt = PositionOf(LE32(directory.data() + 32));
    const auto ordinalsAt = PositionOf(LE32(directory.data() + 36));
    // The name and ordinal tables are read in step, so the smaller of what fits of each bounds the
    // count; if either address is unplaced, no names are read.
    const uint32_t nameCount =
        namesAt && ordinalsAt
            ? CutCount("names", LE32(directory.data() + 24),
                       std::min(EntriesInside(*namesAt, 4), EntriesInside(*ordinalsAt, 2)))
            : 0;
    if (nameCount > 0 && ReadBytes(*namesAt, uint64_t(nameCount) * 4, names) &&
        ReadBytes(*ordinalsAt, uint64_t(nameCount) * 2, ordinals)) {
        // Walked backward so that, when several names give the same function, the lowest index is
        // written last and wins; an ordinal entry at or above the function count is skipped.
        for (uint32_t i = nameCount; i-- > 0;) {
            const uint32_t function = LE16(ordinals.data() + size_t(i) * 2);
            if (function < functionCount)
                nameIndex[function] = i;
        }
    }

    result.rows.reserve(functionCount);
    for (uint32_t j = 0; j < functionCount; ++j) {
        PeExportRow row;
        row.functionIndex = j;
        // Example: base 1 with j 0 gives ordinal 1; base 0xFFFFFFFF with j 1 gives 0x100000000.
        row.ordinal = uint64_t(base) + j;
        row.rva = LE32(functions.data() + size_t(j) * 4);
        // Address 0 is an ordinal left empty.
        if (row.rva != 0)
            row.position = PositionOf(row.rva);
        if (nameIndex[j] != UINT32_MAX)
            ReadName(directory, result, LE32(names.data() + size_t(nameIndex[j]) * 4), row);
        result.rows.push_back(std::move(row));
    }
    return result;
}

} // namespace

PeExports ReadPeExports(HexDoc& doc, bool loadedImage)
{
    return ImageReader(doc, loadedImage).Read();
}
