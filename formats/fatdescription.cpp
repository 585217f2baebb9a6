/*
 * Turns a cursor position into the text, highlight and link of the partition and FAT view.
 * DescribeCursor loads the whole 512-byte sector holding the cursor; when DescribeMbr accepts it
 * as a master boot record, the partition table is all that is shown. Otherwise DescribeFatPosition
 * asks the FatVolume for the cursor's region and index, adds a summary of the cluster chain from
 * GetChainInfo, and, inside a directory, lets DescribeEntry add the entry under the cursor and a
 * link to its first cluster. In either FAT copy, the run of adjacent entries around the cursor's
 * becomes the highlight.
 */
#include "formats/fatdescription.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "formats/fatvolume.h"
#include "util/numformat.h"
#include "util/sysutil.h"
#include "util/visibletext.h"

namespace {

struct PartitionType {
    uint8_t type;
    const char* name;
};

// Searched front to back by GetPartitionTypeName, so the order does not matter; several bytes
// share a name, and a byte missing here can still be named from kFileSystemKinds.
const PartitionType kPartitionTypes[] = {
    {0x00, "Empty"},           {0x01, "FAT12"},           {0x02, "XENIX root"},
    {0x03, "XENIX usr"},       {0x04, "Small FAT16"},     {0x05, "Extended"},
    {0x06, "FAT16"},           {0x07, "HPFS/NTFS"},       {0x08, "AIX"},
    {0x09, "AIX bootable"},    {0x0A, "OS/2 boot mgr"},   {0x0B, "FAT32"},
    {0x0C, "FAT32 LBA"},       {0x0E, "FAT16 LBA"},       {0x0F, "Extended LBA"},
    {0x10, "OPUS"},            {0x11, "Hidden FAT12"},    {0x12, "Compaq diag"},
    {0x14, "Hidd Sm FAT16"},   {0x16, "Hidd FAT16"},      {0x17, "Hidd HPFS/NTFS"},
    {0x18, "AST SmartSleep"},  {0x1B, "Hidd FAT32"},      {0x1C, "Hidd FAT32 LBA"},
    {0x1E, "Hidd FAT16 LBA"},  {0x24, "NEC DOS"},         {0x39, "Plan 9"},
    {0x3C, "PMagic recovery"}, {0x40, "Venix 80286"},     {0x41, "PPC PReP Boot"},
    {0x42, "SFS"},             {0x4D, "QNX4.x"},          {0x4E, "QNX4.x 2nd part"},
    {0x4F, "QNX4.x 3rd part"}, {0x50, "OnTrack DM"},      {0x51, "OnTrackDM6 Aux1"},
    {0x52, "CP/M"},            {0x53, "OnTrackDM6 Aux3"}, {0x54, "OnTrack DM6"},
    {0x55, "EZ Drive"},        {0x56, "Golden Bow"},      {0x5C, "Priam Edisk"},
    {0x61, "SpeedStor"},       {0x63, "GNU HURD/SysV"},   {0x64, "Netware 286"},
    {0x65, "Netware 386"},     {0x70, "DiskSec MltBoot"}, {0x75, "PC/IX"},
    {0x80, "Minix <1.4a"},     {0x81, "Minix >1.4b"},     {0x82, "Linux swap"},
    {0x83, "Linux"},           {0x84, "OS/2 hidden C:"},  {0x85, "Linux extended"},
    {0x86, "NTFS volume set"}, {0x87, "NTFS volume set"}, {0x88, "Linux plaintext"},
    {0x8E, "Linux LVM"},       {0x93, "Amoeba"},          {0x94, "Amoeba BBT"},
    {0x9F, "BSD/OS"},          {0xA0, "Thinkpad hib"},    {0xA5, "FreeBSD"},
    {0xA6, "OpenBSD"},         {0xA7, "NeXTSTEP"},        {0xA8, "Darwin UFS"},
    {0xA9, "NetBSD"},          {0xAB, "Darwin boot"},     {0xB7, "BSDI fs"},
    {0xB8, "BSDI swap"},       {0xBB, "Boot Wizard Hid"}, {0xBE, "Solaris boot"},
    {0xBF, "Solaris"},         {0xC1, "DRDOS/2 FAT12"},   {0xC4, "DRDOS/2 smFAT16"},
    {0xC6, "DRDOS/2 FAT16"},   {0xC7, "Syrinx"},          {0xDA, "Non-FS data"},
    {0xDB, "CP/M / CTOS"},     {0xDE, "Dell Utility"},    {0xDF, "BootIt"},
    {0xE1, "DOS access"},      {0xE3, "DOS R/O"},         {0xE4, "SpeedStor"},
    {0xEB, "BeOS fs"},         {0xEE, "EFI GPT"},         {0xEF, "EFI FAT"},
    {0xF0, "Lnx/PA-RISC bt"},  {0xF1, "SpeedStor"},       {0xF2, "DOS secondary"},
    {0xF4, "SpeedStor"},       {0xFD, "Lnx RAID auto"},   {0xFE, "LANstep"},
    {0xFF, "XENIX BBT"},
};

// File-system kinds 0 to 16, named after a type byte of the same value.
const char* const kFileSystemKinds[] = {
    "Unused", "Swap",     "Version 6", "Version 7", "System V", "4.1BSD",
    "Eight Edition", "4.2BSD", "MS-DOS", "4.4LFS", "Unknown", "HPFS",
    "ISO-9660", "Boot",   "ADOS",      "HFS",       "AdvFS",
};

// A partition table is four 16-byte records from byte 446 of the sector; bytes 8 and 12 of a
// record hold its first sector and its sector count.
constexpr unsigned kRecordBytes = 16;
constexpr unsigned kRecordsAt = 446;
constexpr unsigned kRecordCount = 4;

// The number text of the first line: "1,234 (0x4D2)".
wxString NumberText(uint64_t index)
{
    return FormatDecimalGrouped(index) + " (0x" + ToHexString(index) + ")";
}

// A region without a case here is shown by its number, so region 7 at index 2 reads "7  2 (0x2)".
wxString FirstLine(int region, uint64_t index)
{
    switch (region) {
    case kFatRegionFirstFat: return "FAT 1  Cluster " + NumberText(index);
    case kFatRegionSecondFat: return "FAT 2  Cluster " + NumberText(index);
    case kFatRegionData: return "Data   Cluster " + NumberText(index);
    case kFatRegionBootSector: return "Boot sector";
    case kFatRegionReserved: return "Reserved " + NumberText(index);
    case kFatRegionRootDirectory: return "Root directory " + NumberText(index);
    default: return wxString::Format("%d  ", region) + NumberText(index);
    }
}

// The directory entry at the cursor, when its bytes are there: its lines and its link.
void DescribeEntry(FatVolume& volume, HexDoc& doc, uint64_t cursor, FatDescription& d)
{
    // Rounds the cursor down to its 32-byte entry: 0x1005 % 32 is 5, so the entry starts at
    // 0x1000.
    uint64_t start = cursor - cursor % FatDirEntry::kSize;
    uint32_t available = 0;
    const uint8_t* cached = doc.Load(start, FatDirEntry::kSize, &available);
    // Nothing is added when fewer than 32 bytes load, or when the entry is a long-name part, which
    // does not decode as a short entry.
    if (!cached || available < FatDirEntry::kSize ||
        cached[11] == FatDirEntry::kLongNameAttributes)
        return;
    // Reading the long name reuses the cache.
    uint8_t raw[FatDirEntry::kSize];
    // The entry is decoded from this copy, which stays valid across the document reads
    // ReadLongName makes below.
    std::copy_n(cached, FatDirEntry::kSize, raw);
    FatDirEntry entry;
    entry.Decode(raw, volume);
    entry.longName = volume.ReadLongName(start);
    d.text += "\n\n " + VisibleText(entry.GetName()) + "\n " + entry.GetDetails();
    // Tested on the raw first byte, since Decode replaces that character of the name with '?'.
    if (raw[0] == FatDirEntry::kDeleted)
        d.text += "\n Deleted.";
    // ".." of a directory in the root names the root by cluster 0.
    bool toRoot = entry.firstCluster == 0 && entry.shortName == "..";
    // For ".." with cluster 0, GetRegionOffset of data cluster 0 gives the root directory's start,
    // so the link still leads somewhere.
    if (volume.IsValidCluster(entry.firstCluster) || toRoot) {
        d.link = true;
        d.linkStart = start;
        d.linkLength = FatDirEntry::kSize;
        d.linkTarget = volume.GetRegionOffset(kFatRegionData, entry.firstCluster);
    }
}

FatDescription DescribeFatPosition(FatVolume& volume, HexDoc& doc, uint64_t cursor)
{
    FatDescription d;
    uint64_t index = 0;
    int region = volume.GetRegion(cursor, index);
    d.text = FirstLine(region, index);

    FatChainInfo info;
    // Every chain field is asked for, so both walks run and contiguousBefore and contiguousAfter
    // are ready for the highlight.
    info.mask = kChainAll;
    // The FAT12 and FAT16 root is always a directory and has no chain; cluster regions decide
    // below, from the first cluster of their chain.
    bool directory = region == kFatRegionRootDirectory;
    if (volume.IsClusterRegion(region) && region != kFatRegionRootDirectory) {
        uint64_t first = index;
        // In a FAT region the index is the number of the entry under the cursor, which is also the
        // cluster it describes, so one call serves FAT and data regions alike.
        if (volume.GetChainInfo(index, &info) && volume.IsValidCluster(info.first)) {
            first = info.first;
            // A stale map was refused by OpenMap, so info.first is only the cursor's own cluster
            // and no start is claimed.
            if (volume.IsMapStale()) {
                d.text += "\n backward.fat is out of date: where this object starts is not known.";
            } else {
                d.text += "\n This object starts at cluster 0x" + ToHexString(info.first);
                // before counts the clusters ahead of the cursor's, so the first cluster of a
                // five-cluster chain reads "0 of 5".
                d.text += "\n  Now at cluster " + FormatDecimalGrouped(info.before) + " of " +
                          FormatDecimalGrouped(info.total);
            }
            if (info.loops)
                d.text += "\n The chain loops.";
        } else {
            d.text += "\n FAT reports this cluster is unused.";
        }
        // Only a directory's first cluster begins with its "." entry, so the test is made there
        // rather than at the cursor's cluster.
        directory = volume.IsDirectoryCluster(first);
    }
    if (directory) {
        d.text += "\n It is a directory.";
        if (region == kFatRegionRootDirectory || region == kFatRegionData)
            DescribeEntry(volume, doc, cursor, d);
    }
    if (region == kFatRegionFirstFat || region == kFatRegionSecondFat) {
        // Cursor at FAT16 entry 10, with 2 adjacent entries before and 3 after: start is the
        // offset of entry 8, end that of entry 14, so 12 bytes are highlighted. GetRegionOffset
        // also clamps both indexes to the FAT's clusters.
        uint64_t start = volume.GetRegionOffset(region, SubtractClamped(index, info.contiguousBefore));
        uint64_t end = volume.GetRegionOffset(
            region, SaturatingAdd64(index, uint64_t(info.contiguousAfter) + 1));
        d.highlight = true;
        d.highlightStart = start;
        d.highlightLength = end > start ? end - start : 0;
    }
    return d;
}

} // namespace

uint32_t ReadUInt32LE(const uint8_t* bytes)
{
    // Bytes 01 02 03 04 give 0x04030201.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

wxString GetPartitionTypeName(uint8_t type)
{
    wxString name;
    for (const PartitionType& row : kPartitionTypes)
        if (row.type == type) {
            name = row.name;
            break;
        }
    // Types 1 to 16 also get the kind of the same number: 0x0B gives "FAT32, HPFS" and 0x0D,
    // absent from the table, gives "Boot". Type 0 stays "Empty" alone, and a type with no name
    // anywhere, such as 0x20, gives "Unknown".
    if (type != 0 && type < sizeof kFileSystemKinds / sizeof kFileSystemKinds[0])
        name += (name.empty() ? "" : ", ") + wxString(kFileSystemKinds[type]);
    return name.empty() ? wxString("Unknown") : name;
}

bool DescribeMbr(const uint8_t* sector, wxString& text)
{
    text.clear();
    // The sector must end in the boot signature, and each record's first byte may have only its
    // top bit (the active flag) set.
    if (sector[510] != 0x55 || sector[511] != 0xAA)
        return false;
    const uint8_t* records = sector + kRecordsAt;
    for (unsigned j = 0; j < kRecordCount; ++j)
        if (records[j * kRecordBytes] & 0x7F)
            return false;
    // Sector numbers times the sector size: a partition of 0xFFFFFFFF sectors passes 32 bits.
    uint64_t starts[kRecordCount], sizes[kRecordCount];
    int startWidth = 0, sizeWidth = 0;
    for (unsigned j = 0; j < kRecordCount; ++j) {
        // Starts and sizes are counted in 512-byte sectors and shown in bytes; the widths line the
        // hexadecimal columns up across all four records.
        starts[j] = uint64_t(ReadUInt32LE(records + j * kRecordBytes + 8)) * kMbrBytes;
        sizes[j] = uint64_t(ReadUInt32LE(records + j * kRecordBytes + 12)) * kMbrBytes;
        startWidth = std::max(startWidth, CountDigits(starts[j], 16));
        sizeWidth = std::max(sizeWidth, CountDigits(sizes[j], 16));
    }
    wxString lines;
    int count = 0;
    for (unsigned j = 0; j < kRecordCount; ++j) {
        const uint8_t* record = records + j * kRecordBytes;
        const uint8_t* end = records + kRecordCount * kRecordBytes;
        // Listing stops at the first record that is zero, along with every record after it.
        if (std::all_of(record, end, [](uint8_t b) { return b == 0; }))
            break;
        lines += "start=" + FormatGroupedNumber(starts[j], 16, startWidth) +
                 ", size=" + FormatGroupedNumber(sizes[j], 16, sizeWidth) +
                 wxString::Format(", type=0x%02X (", record[4]) + GetPartitionTypeName(record[4]) +
                 "), active=" + (record[0] & 0x80 ? "Y" : "n");
        if (j + 1 < kRecordCount)
            lines += "\n";
        ++count;
    }
    // A valid signature with no listed record is not treated as a partition table.
    if (count == 0)
        return false;
    text = wxString::Format("Partition table with %d record", count) + Plural(count) + ":\n" +
           lines;
    return true;
}

FatDescription DescribeCursor(FatVolume& volume, HexDoc* doc, uint64_t cursor)
{
    FatDescription d;
    if (!doc)
        return d;
    uint32_t available = 0;
    // Any sector that passes DescribeMbr, not only sector 0, is shown as a partition table instead
    // of its FAT position.
    const uint8_t* sector = doc->Load(cursor - cursor % kMbrBytes, kMbrBytes, &available);
    if (sector && available >= kMbrBytes && DescribeMbr(sector, d.text))
        return d;
    return DescribeFatPosition(volume, *doc, cursor);
}
