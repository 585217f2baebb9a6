// What the partition and FAT view says about a cursor position: the partition table when the
// cursor's sector is a master boot record, otherwise where the cursor lies in a FAT volume,
// with the highlight and the link the view gives the hex view.
#pragma once

#include <cstdint>

#include <wx/string.h>

class FatVolume;
class HexDoc;

struct FatDescription {
    wxString text;
    // The run of FAT entries around the cursor's (FAT regions only).
    bool highlight = false;
    uint64_t highlightStart = 0;
    uint64_t highlightLength = 0;
    // From the directory entry at the cursor to its first cluster.
    bool link = false;
    uint64_t linkStart = 0;
    uint64_t linkLength = 0;
    uint64_t linkTarget = 0;
};

// The bytes of a master boot record and the sector size the table counts in.
constexpr uint32_t kMbrBytes = 512;

uint32_t ReadUInt32LE(const uint8_t* bytes);
// The name of a partition type byte; "Unknown" for one that has none.
wxString GetPartitionTypeName(uint8_t type);
// True and the partition-table text when the kMbrBytes bytes are a master boot record.
bool DescribeMbr(const uint8_t* sector, wxString& text);
// The text, highlight and link for the cursor of `doc` (none: nothing to say), through the
// volume attached to that document.
FatDescription DescribeCursor(FatVolume& volume, HexDoc* doc, uint64_t cursor);
