/*
 * Reads a FAT12, FAT16 or FAT32 volume held in a HexDoc. Attach parses the boot sector into a
 * FatLayout, through which GetRegion and GetRegionOffset convert between byte offsets and a region
 * with an index. Chains are followed forward through the first FAT, entry by entry or a cached
 * block at a time, and backward through backward.fat, a mapped file of each cluster's predecessor
 * that BuildBackwardFat writes and OpenMap checks against an Adler-32 of the FAT. DirectoryWalk
 * feeds directory listing, lookup and path search, while ReadLongName reads backwards from a short
 * entry.
 */
#include "formats/fatvolume.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <endian.h>
#include <zlib.h>
#include <wx/tokenzr.h>
#include <wx/wxcrt.h>

#include "document/hexdoc.h"
#include "platform/codepage.h"
#include "util/numformat.h"
#include "util/userprompts.h"
#include "util/visibletext.h"

namespace {

// Named with no directory, for both OpenMap and BuildBackwardFat.
const char kMapName[] = "backward.fat";
// The most bytes of the FAT taken from the document at once.
constexpr uint32_t kFatBlock = 0x20000;
// The most clusters an entry of each type can name.
constexpr uint32_t kMaxFat12Clusters = 1u << 12;
constexpr uint32_t kMaxFat16Clusters = 1u << 16;
constexpr uint32_t kMaxFat32Clusters = 1u << 28;

// Little-endian reads; Le32 joins two Le16 halves, so bytes 01 02 03 04 give 0x04030201.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(Le16(p)) | uint32_t(Le16(p + 2)) << 16; }

// A raw FAT entry as the chain sees it: FAT12's 12 bits of the 16 read, reserved values 0.
uint32_t FilterEntry(int type, uint64_t cluster, uint32_t raw)
{
    switch (type) {
    case 32: return raw >= 0x0FFFFFF0 && raw <= 0x0FFFFFF6 ? 0 : raw;
    case 16: return raw >= 0xFFF0 && raw <= 0xFFF5 ? 0 : raw;
    default: {
        uint32_t value = (cluster & 1 ? raw >> 4 : raw) & 0xFFF;
        return value >= 0xFF0 && value <= 0xFF6 ? 0 : value;
    }
    }
}

// The bytes an entry is read from: 4 on FAT32, 2 (holding FAT12's 12 bits) otherwise.
uint32_t EntryReadBytes(int type) { return type == 32 ? 4 : 2; }

// Reads entries of the first FAT out of blocks of the document's cache, so a walk does not
// go through a document read for each entry. No other read of the document may come between
// two entries.
class FatEntryReader {
public:
    // The readable end of the FAT is clipped to the document, so a FAT the boot sector makes
    // longer than the image is read only as far as the image goes.
    FatEntryReader(HexDoc& doc, const FatLayout& layout) : m_doc(doc), m_layout(layout)
    {
        uint64_t docSize = doc.GetSize();
        uint64_t available = layout.fatStart < docSize ? docSize - layout.fatStart : 0;
        m_nFatEnd = layout.fatStart + std::min(layout.fatBytes, available);
    }

    // The cluster's entry; 0 for one that cannot be read.
    uint32_t Read(uint64_t cluster)
    {
        // Entries past clusterCount, and any entry Fill cannot load, read as 0 and so end a walk.
        if (cluster >= m_layout.clusterCount)
            return 0;
        // Cluster 3 of a FAT16 lies at fatStart + 6; of a FAT12, at fatStart + 4, since 36 / 8
        // rounds down.
        uint64_t offset = m_layout.fatStart + cluster * unsigned(m_layout.type) / 8;
        uint32_t n = EntryReadBytes(m_layout.type);
        // Another block is loaded only when the entry is not wholly in the current one, so
        // consecutive entries cost no document access.
        if ((offset < m_nStart || offset + n > m_nStart + m_nLength) && !Fill(offset, n))
            return 0;
        const uint8_t* p = m_pData + (offset - m_nStart);
        return FilterEntry(m_layout.type, cluster, n == 4 ? Le32(p) : Le16(p));
    }

    // Hands `fn` the cluster number and entry of `first` and of the clusters after it whose
    // entries lie in the same block, up to `end`; the first cluster not handed on.
    template <class Fn>
    uint64_t ReadBlock(uint64_t first, uint64_t end, const Fn& fn)
    {
        // The first entry goes through Read, which loads the block holding it; the rest are taken
        // straight from that block with no range checks.
        fn(first, Read(first));
        // After a failed load, or with no block yet because the first cluster was past
        // clusterCount, only that one entry is handed on.
        if (m_bFailed || m_nLength == 0)
            return first + 1;
        // Entry c lies wholly in the block while c * type / 8 + n <= available.
        const unsigned type = unsigned(m_layout.type);
        const uint64_t available = m_nStart + m_nLength - m_layout.fatStart;
        // For FAT16 with 0x20000 bytes available and n = 2, last is (0x1FFFF * 8 + 15) / 16 =
        // 0x10000, so entry 0xFFFF, ending at byte 0x20000, is the block's last; `end` can lower
        // it.
        const uint64_t last = std::min<uint64_t>(
            end, ((available - EntryReadBytes(type) + 1) * 8 + type - 1) / type);
        // Where the block starts within the FAT.
        const uint64_t skip = m_nStart - m_layout.fatStart;
        uint64_t c = first + 1;
        // One loop per type keeps the type test out of the per-entry work; FAT12's c * 3 / 2
        // equals c * 12 / 8.
        switch (type) {
        case 32:
            for (; c < last; ++c)
                fn(c, FilterEntry(32, c, Le32(m_pData + (c * 4 - skip))));
            break;
        case 16:
            for (; c < last; ++c)
                fn(c, FilterEntry(16, c, Le16(m_pData + (c * 2 - skip))));
            break;
        default:
            for (; c < last; ++c)
                fn(c, FilterEntry(12, c, Le16(m_pData + (c * 3 / 2 - skip))));
            break;
        }
        return c;
    }

    bool Failed() const { return m_bFailed; }
    // The block that could not be read: its length and its offset within the FAT.
    uint32_t FailedLength() const { return m_nFailedLength; }
    uint64_t FailedOffset() const { return m_nFailedOffset; }

private:
    // Loads the block holding the `n`-byte entry at `offset`. It returns false past the clipped
    // FAT end, or when the document gives no data; in that second case it records the block for
    // the caller's message.
    bool Fill(uint64_t offset, uint32_t n)
    {
        if (offset + n > m_nFatEnd)
            return false;
        // Blocks start at multiples of the block size within the FAT, unless the entry would
        // straddle the block's end.
        uint64_t start = m_layout.fatStart + (offset - m_layout.fatStart) / kFatBlock * kFatBlock;
        if (offset + n > start + kFatBlock)
            start = offset;
        // A block is shorter than kFatBlock only at the end of the readable FAT.
        uint32_t length = uint32_t(std::min<uint64_t>(kFatBlock, m_nFatEnd - start));
        uint32_t available = 0;
        m_pData = m_doc.Load(start, length, &available);
        if (!m_pData) {
            m_bFailed = true;
            m_nFailedLength = length;
            m_nFailedOffset = start - m_layout.fatStart;
            m_nLength = 0;
            return false;
        }
        m_nStart = start;
        // The document may give fewer bytes than asked for; the block counts only those, and only
        // within the FAT.
        m_nLength = std::min<uint64_t>(available, m_nFatEnd - start);
        return true;
    }

    HexDoc& m_doc;
    const FatLayout& m_layout;
    // Absolute offset where the readable FAT ends.
    uint64_t m_nFatEnd = 0;
    const uint8_t* m_pData = nullptr;
    // The current block's absolute start and usable length; length 0 means no block is held.
    uint64_t m_nStart = 0;
    uint64_t m_nLength = 0;
    bool m_bFailed = false;
    uint32_t m_nFailedLength = 0;
    uint64_t m_nFailedOffset = 0;
};

// The parts of a long name, put together from long-name entries in any order.
class LongNameParts {
public:
    // Each part goes to units (sequence - 1) * 13 onward, so sequence 2 fills units 13 to 25.
    // Parts may therefore arrive in any order, and a repeated sequence number overwrites the
    // earlier part. Sequence 0 is logged and dropped.
    void Add(const uint8_t* raw, uint64_t offset)
    {
        unsigned sequence = raw[0] & 0x1F;
        if (sequence == 0) {
            std::printf("Invalid LFN skipped at 0x%" PRIX64 ".\n", offset);
            return;
        }
        static const uint8_t kUnitOffsets[kUnitsPerEntry] = {1,  3,  5,  7,  9,  14, 16,
                                                             18, 20, 22, 24, 28, 30};
        char16_t* units = m_units + (sequence - 1) * kUnitsPerEntry;
        for (unsigned i = 0; i < kUnitsPerEntry; ++i)
            units[i] = char16_t(Le16(raw + kUnitOffsets[i]));
    }
    // The name up to its first zero unit; the parts are cleared.
    wxString Take()
    {
        // Parts never added stay zero, so if parts 1 and 3 arrived without 2, the name ends after
        // part 1's 13 units.
        size_t length = std::find(m_units, m_units + kMaxUnits, char16_t(0)) - m_units;
        wxString name = FromUtf16(m_units, length);
        // Cleared so that the next short entry starts with no parts.
        std::fill(m_units, m_units + kMaxUnits, char16_t(0));
        return name;
    }

    // Five bits of sequence number allow 31 entries.
    static constexpr unsigned kMaxParts = 31;

private:
    // 31 parts of 13 units leave room for 403 UTF-16 units.
    static constexpr unsigned kUnitsPerEntry = 13;
    static constexpr unsigned kMaxUnits = kMaxParts * kUnitsPerEntry;
    char16_t m_units[kMaxUnits] = {};
};

// Removes trailing spaces only; text made only of spaces becomes empty.
wxString TrimBlanks(const wxString& text)
{
    wxString trimmed = text;
    size_t end = trimmed.find_last_not_of(' ');
    trimmed.erase(end == wxString::npos ? 0 : end + 1);
    return trimmed;
}

} // namespace

// ---- Dates and entries ----

void FatDateTime::SetDate(uint16_t date)
{
    // Day in bits 0 to 4, month in bits 5 to 8, years since 1980 in bits 9 to 15; neither day nor
    // month is checked for range.
    day = date & 0x1F;
    month = (date >> 5) & 0xF;
    year = uint16_t(1980 + (date >> 9));
}

void FatDateTime::SetTime(uint16_t time, uint8_t hundredths)
{
    // The time field counts seconds in twos, and hundredths add up to 1.99 s more: seconds field
    // 10 with hundredths 150 gives second 21 and millisecond 500.
    hour = time >> 11;
    minute = (time >> 5) & 0x3F;
    unsigned milliseconds = hundredths * 10u;
    second = uint16_t((time & 0x1F) * 2 + milliseconds / 1000);
    millisecond = uint16_t(milliseconds % 1000);
}

wxString FatDateTime::FormatDate() const
{
    return wxString::Format("%04d-%02d-%02d", year, month, day);
}

wxString FatDateTime::FormatTime() const
{
    return wxString::Format("%02d:%02d:%02d", hour, minute, second);
}

void FatDirEntry::Decode(const uint8_t* raw, const FatVolume& volume)
{
    // Name and extension come from 8 and 3 blank-padded bytes, and a deleted entry's first byte
    // shows as '?'. Flag 0x08 lowers the name and 0x10 the extension; shortName adds a dot only
    // when there is an extension.
    name = TrimBlanks(DecodeBytes(0, raw, 8));
    if (raw[0] == kDeleted)
        name[0] = '?';
    extension = TrimBlanks(DecodeBytes(0, raw + 8, 3));
    attributes = raw[11];
    caseFlags = raw[12];
    if (caseFlags & 0x08)
        name.MakeLower();
    if (caseFlags & 0x10)
        extension.MakeLower();
    shortName = extension.empty() ? name : name + "." + extension;
    // Reset first, so values the entry does not store, such as the access time and the modified
    // time's hundredths, are zero.
    created = modified = accessed = FatDateTime();
    created.SetTime(Le16(raw + 14), raw[13]);
    created.SetDate(Le16(raw + 16));
    accessed.SetDate(Le16(raw + 18));
    modified.SetTime(Le16(raw + 22), 0);
    modified.SetDate(Le16(raw + 24));
    firstCluster = Le16(raw + 26);
    // The high 16 bits of the first cluster are used only on FAT32.
    if (volume.GetType() == 32)
        firstCluster |= uint32_t(Le16(raw + 20)) << 16;
    size = Le32(raw + 28);
}

wxString FatDirEntry::GetName() const { return longName.empty() ? shortName : longName; }

wxString FatDirEntry::GetDetails() const
{
    // Size right-aligned in 13 columns, first cluster in 8 hex digits.
    return modified.FormatDate() + "  " + modified.FormatTime() + "  " +
           wxString::Format("%13s  %8X", FormatDecimalGrouped(size), firstCluster);
}

// With no long name, the short name is printed and kept as longName as well.
void FatDirEntry::Print()
{
    if (longName.empty())
        longName = shortName;
    std::printf("%s  %s\n", GetDetails().utf8_str().data(),
                VisibleText(GetName()).utf8_str().data());
}

// longName is never set by Decode, so it must be cleared here or it would carry over to the next
// entry.
void FatDirEntry::Clear()
{
    longName.clear();
    name.clear();
    extension.clear();
    created = modified = accessed = FatDateTime();
}

// ---- The layout ----

bool FatVolume::Attach(HexDoc* doc)
{
    // Map state from any earlier document is dropped before the new one is read; any early return
    // leaves the default layout.
    CloseMap();
    m_bMapFailed = m_bMapStale = false;
    m_mapBasis = MapBasis();
    ++m_nStateCount;
    m_pDoc = doc;
    m_layout = FatLayout();
    uint8_t boot[kBootSectorBytes];
    if (!doc || doc->GetSize() < kBootSectorBytes || !doc->Read(0, kBootSectorBytes, boot))
        return false;

    FatLayout& l = m_layout;
    std::memcpy(l.oemName, boot + 3, 8);
    std::memcpy(l.typeText, boot + 54, 8);
    int type = 0;
    // FAT12 and FAT16 name their type at byte 54; failing that, byte 82 is tried for FAT32, and
    // any other text leaves type 0, which is rejected below.
    if (std::strncmp(l.typeText, "FAT12", 5) == 0) {
        type = 12;
    } else if (std::strncmp(l.typeText, "FAT16", 5) == 0) {
        type = 16;
    } else {
        std::memset(l.typeText, 0, sizeof l.typeText);
        std::memcpy(l.typeText, boot + 82, 6);
        if (std::strncmp(l.typeText, "FAT32", 5) == 0)
            type = 32;
    }
    l.bytesPerSector = Le16(boot + 11);
    l.sectorsPerCluster = boot[13];
    l.reservedSectors = Le16(boot + 14);
    l.fatCount = boot[16];
    l.rootEntries = Le16(boot + 17);
    l.totalSectors = Le16(boot + 19);
    // A 16-bit total of 0 means the total is in the 32-bit field at byte 32.
    if (l.totalSectors == 0)
        l.totalSectors = Le32(boot + 32);
    l.mediaByte = boot[21];
    l.sectorsPerFat = Le16(boot + 22);
    l.sectorsPerTrack = Le16(boot + 24);
    l.heads = Le16(boot + 26);
    l.hiddenSectors = Le32(boot + 28);
    // FAT32 keeps a 32-bit FAT size and the root directory's first cluster.
    if (type == 32) {
        l.sectorsPerFat = Le32(boot + 36);
        l.rootCluster = Le32(boot + 44);
    }
    // Any of these being zero would make a division or region size below meaningless, so the
    // attach fails.
    if (type == 0 || l.bytesPerSector == 0 || l.sectorsPerCluster == 0 || l.fatCount == 0 ||
        l.sectorsPerFat == 0)
        return false;

    l.fatBytes = uint64_t(l.sectorsPerFat) * l.bytesPerSector;
    l.fatStart = uint64_t(l.reservedSectors) * l.bytesPerSector;
    l.clusterBytes = l.sectorsPerCluster * l.bytesPerSector;
    // The count covers every sector of the volume, not only the data region, as the boot
    // sector gives it; but it never passes the entries that the first FAT holds inside the
    // document, nor what an entry can name, so a damaged boot sector cannot make a walk or a
    // map larger than the image.
    uint64_t docSize = doc->GetSize();
    uint64_t fatInDoc = l.fatStart < docSize ? std::min(l.fatBytes, docSize - l.fatStart) : 0;
    // A FAT16 volume of 131072 sectors at 4 per cluster, with a FAT of 0x20000 bytes, gives
    // min(32768, 65536) = 32768; if the image holds only 0x8000 bytes of that FAT, the count drops
    // to 16384.
    uint64_t count = std::min<uint64_t>(l.totalSectors / l.sectorsPerCluster,
                                        l.fatBytes * 8 / unsigned(type));
    count = std::min(count, fatInDoc * 8 / unsigned(type));
    count = std::min<uint64_t>(count, type == 12   ? kMaxFat12Clusters
                                      : type == 16 ? kMaxFat16Clusters
                                                   : kMaxFat32Clusters);
    l.clusterCount = uint32_t(count);

    // The FAT copies lie back to back after the reserved sectors.
    uint64_t fatsEnd = l.fatStart + l.fatCount * l.fatBytes;
    l.type = type;
    if (type == 32) {
        l.dataStart = fatsEnd;
        // FAT32's root is a cluster chain in the data region, located with GetRegionOffset, which
        // needs type and dataStart set first.
        l.rootStart = l.rootCluster == 0 ? l.dataStart : GetRegionOffset(kFatRegionData, l.rootCluster);
    } else {
        l.rootStart = fatsEnd;
        uint64_t rootBytes = uint64_t(l.rootEntries) * FatDirEntry::kSize;
        // The FAT12 and FAT16 root has a fixed size, and data follows it on a whole sector: 512
        // entries of 32 bytes are 16384 bytes, 32 sectors of 512.
        l.dataStart = l.rootStart + DivRoundUp64(rootBytes, l.bytesPerSector) * l.bytesPerSector;
    }
    return true;
}

bool FatVolume::IsClusterRegion(int region) const
{
    // The root directory counts as a cluster region only on FAT32, where it is a chain.
    return region == kFatRegionFirstFat || region == kFatRegionSecondFat ||
           region == kFatRegionData || (region == kFatRegionRootDirectory && m_layout.type == 32);
}

// Regions in order: boot sector, reserved sectors, FAT 1, FAT 2, later FAT copies (no region), the
// FAT12 or FAT16 root, then data. `index` is set only for the FATs, the root and data. On FAT32,
// dataStart is the FATs' end, so data follows them directly.
int FatVolume::GetRegion(uint64_t offset, uint64_t& index) const
{
    if (!IsValid())
        return kFatRegionNone;
    const FatLayout& l = m_layout;
    if (offset < l.bytesPerSector)
        return kFatRegionBootSector;
    if (offset < l.fatStart)
        return kFatRegionReserved;
    // Entry c starts at byte c * type / 8 of its FAT; a byte belongs to the last entry that
    // starts at or before it, which for FAT12's byte b is (2b + 1) / 3.
    const auto entryAt = [&l](uint64_t inFat) {
        // FAT12: byte 3 gives 7 / 3 = 2, byte 5 gives 11 / 3 = 3 and byte 6 gives 13 / 3 = 4,
        // matching entries 2, 3 and 4, which start at bytes 3, 4.5 and 6.
        return l.type == 12 ? (2 * inFat + 1) / 3 : inFat * 8 / unsigned(l.type);
    };
    uint64_t inFats = offset - l.fatStart;
    if (inFats < l.fatBytes) {
        index = entryAt(inFats);
        return kFatRegionFirstFat;
    }
    // inFats is at least fatBytes here, so the subtraction cannot wrap.
    if (l.fatCount >= 2 && inFats - l.fatBytes < l.fatBytes) {
        index = entryAt(inFats - l.fatBytes);
        return kFatRegionSecondFat;
    }
    // The third and later copies have no region of their own.
    if (inFats / l.fatBytes < l.fatCount)
        return kFatRegionNone;
    if (offset >= l.dataStart) {
        // Data clusters are numbered from 2, so an offset three clusters past dataStart is cluster
        // 5.
        index = (offset - l.dataStart) / l.clusterBytes + 2;
        return kFatRegionData;
    }
    // Offsets between the FATs' end and dataStart are the root, indexed in 32-byte entries.
    index = (offset - l.rootStart) / FatDirEntry::kSize;
    return kFatRegionRootDirectory;
}

// The inverse of GetRegion. FAT and nonzero data indexes are clamped to 2 through clusterCount, so
// index 1 maps to cluster 2. Data index 0 stands for the root directory's start, which is how ".."
// to the root is followed.
uint64_t FatVolume::GetRegionOffset(int region, uint64_t index) const
{
    if (!IsValid())
        return 0;
    const FatLayout& l = m_layout;
    if (region == kFatRegionFirstFat || region == kFatRegionSecondFat ||
        (region == kFatRegionData && index != 0))
        index = std::max<uint64_t>(2, std::min<uint64_t>(index, l.clusterCount));
    switch (region) {
    case kFatRegionFirstFat: return l.fatStart + index * unsigned(l.type) / 8;
    case kFatRegionSecondFat: return l.fatStart + l.fatBytes + index * unsigned(l.type) / 8;
    case kFatRegionRootDirectory:
        // Keeps rootStart + index * 32 from wrapping; an index too large for that gives
        // UINT64_MAX.
        return index > (UINT64_MAX - l.rootStart) / FatDirEntry::kSize
                   ? UINT64_MAX
                   : l.rootStart + index * FatDirEntry::kSize;
    case kFatRegionData:
        return index == 0 ? l.rootStart : l.dataStart + (index - 2) * l.clusterBytes;
    default: return 0;
    }
}

// ---- Chains ----

uint32_t FatVolume::ReadFatEntry(uint64_t cluster) const
{
    // Reads one entry directly through the document rather than a cached block, so other reads may
    // come between calls. It returns 0 when not attached, past clusterCount or when the read
    // fails.
    if (!IsValid() || cluster >= m_layout.clusterCount)
        return 0;
    uint64_t value = 0;
    uint64_t offset = m_layout.fatStart + cluster * unsigned(m_layout.type) / 8;
    if (!m_pDoc->ReadInt(offset, int(EntryReadBytes(m_layout.type)), value, 0))
        return 0;
    return FilterEntry(m_layout.type, cluster, uint32_t(value));
}

int64_t FatVolume::GetNextCluster(uint64_t cluster, bool followChain) const
{
    if (!IsValid() || !IsValidCluster(cluster))
        return -1;
    if (followChain)
        return ReadFatEntry(cluster);
    // Without following the chain, the next cluster is simply the next number, capped by
    // AddClamped.
    return int64_t(AddClamped(cluster, 1, 0x0FFFFFEF));
}

// Following the chain backwards needs backward.fat, which gives the recorded predecessor; without
// following, the previous number is returned.
int64_t FatVolume::GetPrevCluster(uint64_t cluster, bool followChain)
{
    if (!IsValid())
        return -1;
    if (!followChain)
        return int64_t(SubtractClamped(cluster, 1));
    if (!OpenMap() || !IsValidCluster(cluster))
        return -1;
    // The map holds one 32-bit little-endian slot per cluster, indexed by cluster number; OpenMap
    // checked its size.
    return le32toh(static_cast<const uint32_t*>(m_map.Data())[cluster]);
}

// Adler-32 of as much of the FAT as the document holds, loaded in pieces of at most kMaxLoad
// bytes; false when any piece fails to load.
bool FatVolume::FatChecksum(uint32_t& sum) const
{
    uLong adler = adler32(0, nullptr, 0);
    // Only what the document holds of it: the entries past its end read as free anyway.
    const uint64_t docSize = m_pDoc->GetSize();
    const uint64_t available = m_layout.fatStart < docSize ? docSize - m_layout.fatStart : 0;
    const uint64_t end = m_layout.fatStart + std::min(m_layout.fatBytes, available);
    for (uint64_t at = m_layout.fatStart; at < end;) {
        const uint32_t piece = uint32_t(std::min<uint64_t>(end - at, HexDoc::kMaxLoad));
        const uint8_t* p = m_pDoc->Load(at, piece);
        if (!p)
            return false;
        adler = adler32(adler, p, piece);
        at += piece;
    }
    sum = uint32_t(adler);
    return true;
}

// The first check records the FAT's checksum and the document's change count. Later, an unchanged
// count passes at once; otherwise the FAT is checksummed again, and an equal sum adopts the new
// count so the next checks are quick again.
bool FatVolume::MapIsCurrent()
{
    const uint32_t now = m_pDoc->GetChangeCount();
    uint32_t sum = 0;
    if (!m_mapBasis.known) {
        m_mapBasis = {FatChecksum(sum), now, sum};
        return m_mapBasis.known;
    }
    if (now == m_mapBasis.changeCount)
        return true;
    if (!FatChecksum(sum) || sum != m_mapBasis.fatSum)
        return false;
    m_mapBasis.changeCount = now; // edits elsewhere, or undone
    return true;
}

bool FatVolume::OpenMap()
{
    // A failed open stays failed until Attach or BuildBackwardFat clears the flag, so its message
    // is printed once.
    if (m_bMapFailed)
        return false;
    // Out of date, and the FAT cannot have changed since.
    if (m_bMapStale && m_pDoc->GetChangeCount() == m_nStaleChangeCount)
        return false;
    // Opened once and kept open; the file must hold 4 bytes for each cluster of the attached
    // volume.
    if (!m_map.IsOpen()) {
        ++m_nStateCount;
        int error = 0;
        const MappedFile::Failure failure =
            m_map.OpenForReading(kMapName, uint64_t(m_layout.clusterCount) * 4, error);
        if (failure != MappedFile::Failure::None) {
            ReportMapFailure(failure, error);
            m_bMapFailed = true;
            return false;
        }
    }
    // Run on every open, so an edit to the FAT made while the map is open is caught before the map
    // is used again.
    if (MapIsCurrent()) {
        if (m_bMapStale) {
            m_bMapStale = false;
            ++m_nStateCount;
        }
        return true;
    }
    // Chains told from a map of another FAT would be wrong.
    CloseMap();
    m_nStaleChangeCount = m_pDoc->GetChangeCount();
    // The state count and the message change only when the map first becomes stale.
    if (!m_bMapStale) {
        m_bMapStale = true;
        ++m_nStateCount;
        std::printf("backward.fat is out of date: the FAT changed since it was built.\n");
    }
    return false;
}

bool FatVolume::SayIfMapStale() const
{
    if (!m_bMapStale)
        return false;
    ShowMessage("The FAT changed since backward.fat was built, so it is out of date and is not "
                "used.\nUndo the change to the FAT, or build it again with F6.");
    return true;
}

void FatVolume::ReportMapFailure(MappedFile::Failure failure, int error)
{
    switch (failure) {
    case MappedFile::Failure::None: break;
    case MappedFile::Failure::WrongSize:
        std::printf("backward.fat does not match this volume.\n");
        break;
    case MappedFile::Failure::Map: std::printf("Couldn't map view of file.  Code %d\n", error); break;
    default: std::printf("Couldn't open backward.fat.  Code %d\n", error); break;
    }
}

// Only closing a map that is open counts as a change of state.
void FatVolume::CloseMap()
{
    if (m_map.IsOpen())
        ++m_nStateCount;
    m_map.Close();
}

// Fills the fields that `info->mask` asks for. It returns false when not attached, for a null
// `info`, for a cluster IsValidCluster rejects, or when the counted set cannot be reserved.
bool FatVolume::GetChainInfo(uint64_t cluster, FatChainInfo* info)
{
    if (!IsValid() || !info || !IsValidCluster(cluster))
        return false;
    // Before the reader holds its block: seeing whether the map is current may read the FAT.
    if (info->mask & (kChainPrevious | kChainFirst | kChainBefore | kChainTotal))
        OpenMap();
    FatEntryReader fat(*m_pDoc, m_layout);
    uint32_t entry = fat.Read(cluster);
    // An entry of 0 or 1 leads nowhere: the cluster counts as unused, and the whole info, mask
    // included, is reset.
    if (entry == 0 || entry == 1) {
        *info = FatChainInfo();
        return true;
    }
    const uint32_t mask = info->mask;
    if (mask & kChainPrevious)
        info->previous = uint32_t(GetPrevCluster(cluster, true));
    if (mask & kChainNext)
        info->next = entry;

    // A damaged FAT can link a chain into a loop: each walk stops before a cluster that the
    // summary has counted, so the counts are of distinct clusters.
    ClusterSet counted(m_layout.clusterCount);
    if (!counted.Reserve())
        return false;
    counted.Add(cluster);
    bool loops = false;
    const uint64_t count = m_layout.clusterCount;
    if (mask & (kChainFirst | kChainBefore | kChainTotal)) {
        uint64_t c = cluster;
        uint32_t steps = 0, contiguous = 0;
        if (OpenMap()) {
            const uint32_t* map = static_cast<const uint32_t*>(m_map.Data());
            // Predecessors are followed while they lie above 1 and below clusterCount. For chain
            // 5, 6, 7 with the cursor at 7: map[7] is 6, map[6] is 5 and map[5] is 0, so first is
            // 5, before is 2 and contiguousBefore is 2.
            for (uint64_t p; (p = le32toh(map[c])) > 1 && p < count; c = p) {
                if (!counted.Add(p)) {
                    loops = true;
                    break;
                }
                // contiguous grows only while it equals steps, so it counts just the unbroken run
                // of consecutive numbers next to the cursor; the first gap freezes it.
                if (p + 1 == c && contiguous == steps)
                    ++contiguous;
                ++steps;
            }
        }
        // Without the map, first stays the cursor's cluster and before is 0.
        info->first = uint32_t(c);
        info->before = steps;
        info->contiguousBefore = contiguous;
    }
    if (mask & (kChainLast | kChainAfter | kChainTotal)) {
        uint64_t c = cluster;
        uint32_t steps = 0, contiguous = 0;
        // Walks forward from the cursor's own entry; a value of 0 or 1, or one not below
        // clusterCount, ends the chain.
        for (uint64_t n = entry; n > 1 && n < count; n = fat.Read(c)) {
            if (!counted.Add(n)) {
                loops = true;
                break;
            }
            if (n == c + 1 && contiguous == steps)
                ++contiguous;
            ++steps;
            c = n;
        }
        info->last = uint32_t(c);
        info->after = steps;
        info->contiguousAfter = contiguous;
        // before comes from the backward walk, which kChainTotal also requests: chain 5, 6, 7, 8
        // with the cursor at 6 gives 1 + 2 + 1 = 4.
        info->total = info->before + steps + 1;
    }
    info->loops = loops;
    return true;
}

// The boot sector's root cluster is a directory in its own right; any other cluster is one when
// its first entry is "." with attribute bit 0x10 set and bits 0x08 and 0x40 clear.
bool FatVolume::IsDirectoryCluster(uint64_t cluster) const
{
    if (!IsValid() || !IsValidCluster(cluster))
        return false;
    if (cluster == m_layout.rootCluster)
        return true;
    uint8_t raw[FatDirEntry::kSize];
    if (!m_pDoc->Read(GetRegionOffset(kFatRegionData, cluster), sizeof raw, raw))
        return false;
    return std::memcmp(raw, ".          ", 11) == 0 && (raw[11] & 0x58) == 0x10;
}

// ---- Directories ----

// The 32-byte entries of a directory in order, until an entry that begins with 0, a read
// that fails, the end of the directory or kMaxDirectoryEntries. The FAT12 and FAT16 root
// ends after its entries; any other directory follows its chain, and at a free entry (as in a
// deleted directory) goes on to the numerically next cluster. A cluster is never read twice.
class FatVolume::DirectoryWalk {
public:
    // Cluster 0 on FAT12 or FAT16 is the fixed root of rootEntries entries; on FAT32 it means the
    // root cluster.
    DirectoryWalk(const FatVolume& volume, uint64_t directoryCluster)
        : m_volume(volume), m_visited(volume.m_layout.clusterCount)
    {
        const FatLayout& l = volume.m_layout;
        if (!volume.IsValid()) {
            m_bDone = true;
        } else if (directoryCluster == 0 && l.type != 32) {
            m_bFixed = true;
            m_nOffset = l.rootStart;
            m_nEnd = l.rootStart + uint64_t(l.rootEntries) * FatDirEntry::kSize;
        } else {
            m_nCluster = directoryCluster == 0 ? l.rootCluster : directoryCluster;
            // A cluster smaller than an entry holds none.
            m_bDone = !volume.IsValidCluster(m_nCluster) || l.clusterBytes < FatDirEntry::kSize;
        }
    }

    // Gives the next entry's offset and bytes. In a chain, m_nInCluster counts the bytes used of
    // the current cluster, and StepCluster moves on once another entry would not fit, so a
    // 512-byte cluster yields 16 entries.
    bool Next(uint64_t& offset, uint8_t* raw)
    {
        if (m_bDone || m_nEntries >= kMaxDirectoryEntries)
            return false;
        if (m_bFixed) {
            m_bDone = m_nOffset + FatDirEntry::kSize > m_nEnd;
        } else {
            if (m_nInCluster + FatDirEntry::kSize > m_volume.m_layout.clusterBytes)
                m_bDone = !StepCluster();
            m_nOffset = m_volume.GetRegionOffset(kFatRegionData, m_nCluster) + m_nInCluster;
        }
        // An entry whose first byte is 0 ends the directory; it is neither returned nor counted.
        if (m_bDone || !m_volume.m_pDoc->Read(m_nOffset, FatDirEntry::kSize, raw) || raw[0] == 0) {
            m_bDone = true;
            return false;
        }
        offset = m_nOffset;
        if (m_bFixed)
            m_nOffset += FatDirEntry::kSize;
        else
            m_nInCluster += FatDirEntry::kSize;
        ++m_nEntries;
        return true;
    }

private:
    // Moves on along the chain, or to the numerically next cluster when the FAT entry is 0. It
    // fails when IsValidCluster rejects that cluster, when it was already visited, or when the
    // visited set cannot be reserved.
    bool StepCluster()
    {
        uint32_t entry = m_volume.ReadFatEntry(m_nCluster);
        uint64_t next = entry == 0 ? m_nCluster + 1 : entry;
        // The set is reserved on the first step only, so a one-cluster directory reserves nothing;
        // the starting cluster is added then.
        if (!m_visited.IsReserved()) {
            if (!m_visited.Reserve())
                return false;
            m_visited.Add(m_nCluster);
        }
        if (!m_volume.IsValidCluster(next) || !m_visited.Add(next))
            return false;
        m_nCluster = next;
        m_nInCluster = 0;
        return true;
    }

    const FatVolume& m_volume;
    ClusterSet m_visited;
    bool m_bDone = false;
    // True for the FAT12 and FAT16 root, which is read by offset up to m_nEnd rather than by
    // cluster.
    bool m_bFixed = false;
    uint64_t m_nOffset = 0;
    uint64_t m_nEnd = 0;
    uint64_t m_nCluster = 0;
    uint32_t m_nInCluster = 0;
    // Entries returned so far, capped at kMaxDirectoryEntries.
    uint32_t m_nEntries = 0;
};

// Returns the number of short entries, deleted ones included though they are not printed; -1 when
// not attached, or for a nonzero cluster IsValidCluster rejects.
int FatVolume::DumpDirectory(uint64_t directoryCluster) const
{
    if (!IsValid() || (directoryCluster != 0 && !IsValidCluster(directoryCluster)))
        return -1;
    DirectoryWalk walk(*this, directoryCluster);
    LongNameParts longName;
    FatDirEntry entry;
    int count = 0;
    uint64_t offset = 0;
    uint8_t raw[FatDirEntry::kSize];
    while (walk.Next(offset, raw)) {
        if (raw[11] == FatDirEntry::kLongNameAttributes) {
            longName.Add(raw, offset);
            continue;
        }
        entry.Decode(raw, *this);
        // Long-name parts read since the last short entry belong to this one; Take also clears
        // them.
        entry.longName = longName.Take();
        ++count;
        if (raw[0] != FatDirEntry::kDeleted)
            entry.Print();
        entry.Clear();
    }
    return count;
}

// Returns the first cluster of the first living entry whose long or short name matches `name`
// ignoring case, or -1. Deleted entries are skipped before the long-name test, so a deleted part
// never joins a name.
int64_t FatVolume::FindInDirectory(uint64_t directoryCluster, const wxString& name) const
{
    DirectoryWalk walk(*this, directoryCluster);
    LongNameParts longName;
    FatDirEntry entry;
    uint64_t offset = 0;
    uint8_t raw[FatDirEntry::kSize];
    while (walk.Next(offset, raw)) {
        if (raw[0] == FatDirEntry::kDeleted)
            continue;
        if (raw[11] == FatDirEntry::kLongNameAttributes) {
            longName.Add(raw, offset);
            continue;
        }
        entry.Decode(raw, *this);
        entry.longName = longName.Take();
        if ((!entry.longName.empty() && name.CmpNoCase(entry.longName) == 0) ||
            name.CmpNoCase(entry.shortName) == 0)
            return entry.firstCluster;
    }
    return -1;
}

// Collects long-name parts backwards from the entry before the short one at `offset`, at most 31
// of them. floor is where reading must stop: the root's start, or the start of the data cluster
// holding the entry.
wxString FatVolume::ReadLongName(uint64_t offset)
{
    uint64_t cluster = 0;
    const int region = GetRegion(offset, cluster);
    const uint32_t clusterBytes = m_layout.clusterBytes;
    uint64_t floor = 0;
    if (region == kFatRegionRootDirectory)
        floor = m_layout.rootStart;
    else if (region == kFatRegionData && IsValidCluster(cluster) &&
             clusterBytes >= FatDirEntry::kSize)
        floor = GetRegionOffset(kFatRegionData, cluster);
    else
        return wxString();
    LongNameParts parts;
    uint8_t raw[FatDirEntry::kSize];
    for (unsigned taken = 0; taken < LongNameParts::kMaxParts; ++taken) {
        // At the floor, a data directory goes on at the end of the previous cluster of its chain;
        // the root has nothing before it.
        if (offset < floor + FatDirEntry::kSize) {
            // The parts may begin at the end of the directory's cluster before this one.
            if (region != kFatRegionData)
                break;
            int64_t previous = -1;
            // Consecutive clusters are found through the FAT alone; backward.fat is consulted only
            // when they do not link.
            if (IsValidCluster(cluster - 1) && ReadFatEntry(cluster - 1) == cluster)
                previous = int64_t(cluster - 1);
            else
                previous = GetPrevCluster(cluster, true);
            if (previous < 0 || !IsValidCluster(uint64_t(previous)))
                break;
            cluster = uint64_t(previous);
            floor = GetRegionOffset(kFatRegionData, cluster);
            // Placed past the cluster's last whole entry, because the step below backs up one
            // entry first: for 512-byte clusters, offset becomes floor + 512 and the next read is
            // at floor + 480.
            offset = floor + clusterBytes / FatDirEntry::kSize * FatDirEntry::kSize;
        }
        offset -= FatDirEntry::kSize;
        // A deleted part, or one without a sequence number, belongs to no living entry.
        if (!m_pDoc->Read(offset, FatDirEntry::kSize, raw) ||
            raw[11] != FatDirEntry::kLongNameAttributes || raw[0] == FatDirEntry::kDeleted ||
            (raw[0] & 0x1F) == 0)
            break;
        parts.Add(raw, offset);
        // Bit 0x40 marks a name's last part, stored furthest from the short entry, so nothing
        // before it belongs to this name.
        if (raw[0] & 0x40) // the name's last part, stored first
            break;
    }
    return parts.Take();
}

// Resolves a path from the root and returns the first cluster of its final part, or -1 when a part
// is missing or names a cluster IsValidCluster rejects.
int64_t FatVolume::FindPath(const wxString& path) const
{
    if (!IsValid())
        return -1;
    wxString rest = path;
    // "C:\DIR\FILE.TXT" loses its drive letter and splits into "DIR" and "FILE.TXT";
    // wxTOKEN_STRTOK drops empty tokens, so doubled separators add no part.
    if (rest.length() >= 2 && rest[1] == ':' && wxIsalpha(rest[0]))
        rest.erase(0, 2);
    wxArrayString parts = wxStringTokenize(rest, "/\\", wxTOKEN_STRTOK);
    if (parts.empty())
        return -1;
    // Cluster 0 makes FindInDirectory read the root, through rootCluster on FAT32.
    uint64_t cluster = 0;
    for (const wxString& part : parts) {
        int64_t found = FindInDirectory(cluster, part);
        if (found < 0 || !IsValidCluster(uint64_t(found)))
            return -1;
        cluster = uint64_t(found);
    }
    return int64_t(cluster);
}

// ---- The reverse map ----

void FatVolume::BuildBackwardFat()
{
    // For every cluster from 2 whose entry names a next cluster above 1 and below clusterCount,
    // the map slot of that next cluster receives this cluster's number.
    if (!IsValid() || !Prompts().AskYesNo("Build backward FAT32?", "O.Hex"))
        return;
    // The old map is closed and its state cleared before the file is created again.
    CloseMap();
    m_bMapFailed = m_bMapStale = false;
    m_mapBasis = MapBasis();
    ++m_nStateCount;
    const uint32_t count = m_layout.clusterCount;
    MappedFile map;
    int error = 0;
    if (map.Create(kMapName, uint64_t(count) * 4, error) != MappedFile::Failure::None) {
        ShowMessage(wxString::Format("Couldn't create backward.fat.  Code %d", error));
        return;
    }
    uint32_t* entries = static_cast<uint32_t*>(map.Data());
    std::unique_ptr<ProgressSink> progress =
        Prompts().StartProgress(count, "Building backward.fat", "O. Hex", 1000);
    FatEntryReader fat(*m_pDoc, m_layout);
    for (uint64_t c = 2; c < count;) {
        // Progress is updated once per block; when UpdateProgress returns false and AskAbort
        // agrees, the unfinished file is discarded.
        if (!progress->UpdateProgress(c) && AskAbort()) {
            map.Discard();
            return;
        }
        // ReadBlock returns the first cluster it did not hand on, so each cluster is visited once.
        c = fat.ReadBlock(c, count, [&](uint64_t cluster, uint32_t next) {
            // Clusters ascend, so when two entries name the same next cluster, the higher-numbered
            // one is the slot's final value.
            if (next > 1 && next < count)
                entries[next] = htole32(uint32_t(cluster));
        });
        // A failed FAT read ends the build with the block's length and offset within the FAT; no
        // basis is recorded for it.
        if (fat.Failed()) {
            wxString text = wxString::Format("Couldn't read %u bytes from doc at 0x%" PRIX64,
                                             fat.FailedLength(), fat.FailedOffset());
            std::printf("%s\n", text.utf8_str().data());
            ShowMessage(text);
            return;
        }
    }
    uint32_t sum = 0;
    // Recording the checksum and change count now lets the next OpenMap accept the map without
    // checksumming the FAT again.
    if (FatChecksum(sum))
        m_mapBasis = {true, m_pDoc->GetChangeCount(), sum};
}
