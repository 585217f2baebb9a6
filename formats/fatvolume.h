// A FAT12, FAT16 or FAT32 file system inside a document: a volume opened as a device or an
// image file. From the boot sector it knows where the reserved sectors, the FATs, the root
// directory and the data clusters lie; it follows cluster chains forward through the FAT and
// backward through the reverse map "backward.fat", and reads directories with long names. It
// never writes to the volume. Every field of the file system is little-endian, whatever byte
// order the view reads numbers in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include <wx/string.h>

#include "platform/mappedfile.h"

class FatVolume;
class HexDoc;

// Where an offset lies (FatVolume::GetRegion).
enum FatRegion {
    kFatRegionNone = 0,
    kFatRegionBootSector = 1,
    kFatRegionReserved = 2,
    kFatRegionFirstFat = 3,
    kFatRegionSecondFat = 4,
    kFatRegionRootDirectory = 5, // FAT12 and FAT16
    kFatRegionData = 6,
};

// What a chain summary asks for (FatChainInfo::mask).
enum FatChainMask : uint32_t {
    kChainFirst = 1,     // walks backward
    kChainLast = 2,      // walks forward
    kChainPrevious = 4,
    kChainNext = 8,
    kChainBefore = 0x10, // walks backward
    kChainAfter = 0x20,  // walks forward
    kChainTotal = 0x40,  // walks both ways
    kChainAll = 0xFFFFFFFF,
};

// Where a cluster stands in its chain. The caller sets the mask; the walks fill the rest.
struct FatChainInfo {
    uint32_t mask = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t previous = 0;
    uint32_t next = 0;
    uint32_t before = 0;
    uint32_t after = 0;
    uint32_t total = 0;
    // The leading steps of each walk that went to the numerically neighbouring cluster.
    uint32_t contiguousBefore = 0;
    uint32_t contiguousAfter = 0;
    // 1 when a walk came back to a cluster the summary had already counted.
    uint32_t loops = 0;
};

// A date and time of a directory entry; cleared, every field is 0.
struct FatDateTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0; // never set
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;

    void SetDate(uint16_t date);
    // `hundredths` is the entry's count of 10 ms, carried into the seconds.
    void SetTime(uint16_t time, uint8_t hundredths);
    wxString FormatDate() const; // "%04d-%02d-%02d"
    wxString FormatTime() const; // "%02d:%02d:%02d"
};

// One 32-byte directory entry, decoded.
struct FatDirEntry {
    static constexpr size_t kSize = 32;
    static constexpr uint8_t kDeleted = 0xE5;
    static constexpr uint8_t kLongNameAttributes = 0x0F;

    wxString longName; // empty when the entry has none
    wxString name;     // the base name without trailing blanks
    wxString extension;
    wxString shortName; // name, and "." and the extension when there is one
    uint8_t attributes = 0;
    uint8_t caseFlags = 0; // bit 3: name in lower case, bit 4: extension
    FatDateTime created;
    FatDateTime modified;
    FatDateTime accessed; // a date only
    uint32_t firstCluster = 0;
    uint32_t size = 0;

    // Everything but the long name, which the directory walk assembles.
    void Decode(const uint8_t* raw, const FatVolume& volume);
    // The long name, or the short name when there is none.
    wxString GetName() const;
    // Modified date and time, size (grouped decimal) and first cluster (hexadecimal).
    wxString GetDetails() const;
    // "<details>  <name>" on the debug console; a missing long name becomes the short name.
    void Print();
    void Clear();
};

// The boot-sector fields and the places derived from them.
struct FatLayout {
    int type = 0; // 12, 16 or 32; 0 when not a FAT volume
    char oemName[9] = {};
    char typeText[9] = {};
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t fatCount = 0;
    uint32_t totalSectors = 0;
    uint32_t mediaByte = 0;
    uint32_t sectorsPerTrack = 0;
    uint32_t heads = 0;
    uint32_t hiddenSectors = 0;
    uint32_t sectorsPerFat = 0;
    uint32_t rootCluster = 0; // FAT32
    uint32_t rootEntries = 0; // FAT12 and FAT16
    // One more than the highest cluster number that counts: never more than the first FAT
    // holds inside the document, nor than an entry can name.
    uint32_t clusterCount = 0;
    uint32_t clusterBytes = 0;
    uint64_t fatStart = 0;
    uint64_t fatBytes = 0; // one FAT
    uint64_t rootStart = 0;
    uint64_t dataStart = 0;
};

// A bit per cluster of the volume.
class ClusterSet {
public:
    explicit ClusterSet(uint32_t clusterCount) : m_nCount(clusterCount) {}

    // Makes room for the bits; false when there is no memory for them.
    bool Reserve()
    {
        try {
            m_bits.assign((size_t(m_nCount) + 63) / 64, 0);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    bool IsReserved() const { return !m_bits.empty(); }
    // True when the cluster was not in the set yet. Only after Reserve.
    bool Add(uint64_t cluster)
    {
        if (cluster >= m_nCount)
            return false;
        uint64_t& word = m_bits[size_t(cluster / 64)];
        uint64_t bit = uint64_t(1) << (cluster % 64);
        if (word & bit)
            return false;
        word |= bit;
        return true;
    }

private:
    uint32_t m_nCount;
    std::vector<uint64_t> m_bits;
};

class FatVolume {
public:
    // The bytes of the boot sector that the layout comes from.
    static constexpr uint32_t kBootSectorBytes = 90;
    // The most entries a directory walk reads.
    static constexpr uint32_t kMaxDirectoryEntries = 65536;

    FatVolume() = default;
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    // Closes the reverse map and reads the layout of `doc` (not owned; none detaches). True
    // when the document holds a FAT volume.
    bool Attach(HexDoc* doc);
    HexDoc* GetDocument() const { return m_pDoc; }
    const FatLayout& GetLayout() const { return m_layout; }
    int GetType() const { return m_layout.type; }

    bool IsValid() const { return m_pDoc && m_layout.type != 0; }
    bool IsValidCluster(uint64_t cluster) const
    {
        return cluster > 1 && cluster < m_layout.clusterCount;
    }
    // Regions 3, 4 and 6, and 5 on FAT32.
    bool IsClusterRegion(int region) const;

    // The FatRegion of an offset; for regions 3 to 6 `index` gets the FAT entry, root entry or
    // cluster there, and is left alone otherwise.
    int GetRegion(uint64_t offset, uint64_t& index) const;
    // The offset of FAT entry `index` (regions 3 and 4), root entry (5) or cluster (6; 0 is the
    // root directory); FAT entries and clusters are clamped into 2 ... cluster count. 0 for
    // any other region or when not valid.
    uint64_t GetRegionOffset(int region, uint64_t index) const;

    // The first FAT's entry of a cluster, reserved values and failed reads giving 0.
    uint32_t ReadFatEntry(uint64_t cluster) const;
    // Following the chain, the FAT entry; otherwise the numerically next cluster. -1 unless
    // the volume and the cluster are valid.
    int64_t GetNextCluster(uint64_t cluster, bool followChain) const;
    // Following the chain, the reverse map's entry (opening it on first use); otherwise the
    // numerically previous cluster. -1 when not possible.
    int64_t GetPrevCluster(uint64_t cluster, bool followChain);
    // Fills what `info->mask` asks for; false unless the volume and the cluster are valid.
    // A free cluster's record comes back all zero, its mask too.
    bool GetChainInfo(uint64_t cluster, FatChainInfo* info);
    bool IsDirectoryCluster(uint64_t cluster) const;

    // The first cluster of the entry named `name` (long or short name, any case) in the
    // directory (0 for the root), or -1.
    int64_t FindInDirectory(uint64_t directoryCluster, const wxString& name) const;
    // The first cluster of a path from the root, split at "/" and "\", a leading "X:"
    // ignored; -1 unless every step finds a valid cluster.
    int64_t FindPath(const wxString& path) const;
    // Prints the directory to the debug console; the number of entries (deleted ones counted,
    // not printed), or -1 when not valid.
    int DumpDirectory(uint64_t directoryCluster) const;
    // The long name of the directory entry at `offset`: the long-name parts right before it,
    // back to the one marked last, through the directory's earlier cluster when they begin
    // there. Empty when none are there.
    wxString ReadLongName(uint64_t offset);

    // Asks, then writes "backward.fat" in the current folder.
    void BuildBackwardFat();
    bool IsMapOpen() const { return m_map.IsOpen(); }
    // Whether the reverse map was last found out of date (the FAT changed since it was built),
    // so that backward steps give nothing. It is looked at again once the document changes:
    // an edit undone makes it current again.
    bool IsMapStale() const { return m_bMapStale; }
    // Tells the user that a backward step cannot run because the map is out of date; false,
    // saying nothing, when it is not.
    bool SayIfMapStale() const;
    // Changes with every attach and every opening, failure or closing of the reverse map, and
    // when it becomes out of date or current again.
    uint64_t GetStateCount() const { return m_nStateCount; }

private:
    class DirectoryWalk;

    bool OpenMap();
    void CloseMap();
    // The first FAT's bytes as they are now, as a checksum; false when they cannot be read.
    bool FatChecksum(uint32_t& sum) const;
    // Whether the FAT is still what the reverse map was built from: the same change count of
    // the document, or failing that the same bytes.
    bool MapIsCurrent();
    void ReportMapFailure(MappedFile::Failure failure, int error);

    HexDoc* m_pDoc = nullptr;
    FatLayout m_layout;

    // The reverse map, read-only.
    MappedFile m_map;
    // Opening it failed: not tried again before the next attach or build.
    bool m_bMapFailed = false;
    // It was out of date at the document's change count `m_nStaleChangeCount`.
    bool m_bMapStale = false;
    uint32_t m_nStaleChangeCount = 0;
    // The FAT the map was built from (or, for a map from earlier, the one it was opened over).
    struct MapBasis {
        bool known = false;
        uint32_t changeCount = 0;
        uint32_t fatSum = 0;
    } m_mapBasis;
    uint64_t m_nStateCount = 0;
};
