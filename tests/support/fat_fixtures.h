// FAT volumes for tests: small images laid out field by field in memory, so a test can damage
// any field, and images made by the system's tools (mkfs.fat and mtools) in a test's folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The boot-sector fields of a laid-out image.
struct FatGeometry {
    int type = 16;
    uint32_t bytesPerSector = 512;
    uint32_t sectorsPerCluster = 1;
    uint32_t reservedSectors = 1;
    uint32_t fatCount = 2;
    uint32_t rootEntries = 16; // written as 0 on FAT32
    uint32_t sectorsPerFat = 1;
    uint32_t rootCluster = 2; // FAT32
    uint32_t dataClusters = 16;
};

using DirEntryBytes = std::array<uint8_t, 32>;

// A directory entry: `name11` is the 8.3 name as stored, blank-padded.
DirEntryBytes ShortEntry(const std::string& name11, uint8_t attributes, uint32_t firstCluster,
                         uint32_t size, uint16_t date = 0, uint16_t time = 0);
// A long-name entry: `sequence` is its byte 0, `units` up to 13 characters of the name (a
// shorter part is ended with a zero and padded with 0xFFFF).
DirEntryBytes LongNamePart(uint8_t sequence, const std::u16string& units);

// An image with a boot sector, empty FATs (entries 0 and 1 set), the FAT12/16 root and
// `dataClusters` zeroed clusters. The total sector count covers the whole image.
class FatImage {
public:
    explicit FatImage(const FatGeometry& geometry = FatGeometry());

    const FatGeometry& Geometry() const { return m_geometry; }
    uint64_t FatStart() const;
    uint64_t RootStart() const;
    uint64_t DataStart() const;
    uint32_t ClusterBytes() const;
    uint64_t ClusterOffset(uint32_t cluster) const;

    // Writes a FAT entry into every FAT.
    void SetEntry(uint32_t cluster, uint32_t value);
    // Links the clusters in this order; the last one ends the chain.
    void Chain(const std::vector<uint32_t>& clusters);
    void Put16(uint64_t offset, uint16_t value);
    void Put32(uint64_t offset, uint32_t value);
    void PutEntry(uint64_t offset, const DirEntryBytes& entry);

    std::vector<uint8_t> bytes;

private:
    FatGeometry m_geometry;
};

// Runs a program of PATH (or /usr/sbin, /sbin) with an argument vector, no shell, in `folder`,
// with MTOOLS_SKIP_CHECK=1 and TZ=UTC. Its exit status, or -1.
int RunTool(const std::string& folder, const std::vector<std::string>& args);

// An image file made by mkfs.fat --invariant in `folder`: FAT12 of 1440 KiB, FAT16 of 8 MiB
// or FAT32 of 33 MiB, one sector a cluster. Paths inside it are absolute ("/A/B").
class ToolImage {
public:
    ToolImage(const std::string& folder, int type);

    bool IsOk() const { return m_bOk; }
    const std::string& Path() const { return m_path; }
    bool MakeFolder(const std::string& path);
    // Copies `bytes` in as `path`, modified at `mtime` (seconds since 1970, UTC).
    bool Copy(const std::string& path, const std::vector<uint8_t>& bytes, int64_t mtime);
    bool Delete(const std::string& path);

private:
    // FAT32 keeps a hint where to look for free clusters: made unknown, so a new file takes
    // the first free ones, as on FAT12 and FAT16.
    void ForgetNextFree();

    std::string m_folder;
    std::string m_path;
    int m_type;
    int m_nCopies = 0;
    bool m_bOk = false;
};
