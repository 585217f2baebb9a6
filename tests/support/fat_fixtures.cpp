/*
 * Builds FAT images for tests in two ways. FatImage lays out the boot sector, the FAT copies, the
 * root directory and the data area in a byte vector from a geometry, and writes cluster links into
 * every FAT copy. ShortEntry and LongNamePart build 32-byte directory entries for PutEntry.
 * ToolImage instead makes and edits an image file by running mkfs.fat, mmd, mcopy and mdel through
 * RunTool.
 */
#include "support/fat_fixtures.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/doc_fixtures.h"

extern char** environ;

DirEntryBytes ShortEntry(const std::string& name11, uint8_t attributes, uint32_t firstCluster,
                         uint32_t size, uint16_t date, uint16_t time)
{
    DirEntryBytes e{};
    // The 8.3 name is padded with spaces to 11 bytes; longer input is cut at 11.
    std::memset(e.data(), ' ', 11);
    std::memcpy(e.data(), name11.data(), std::min<size_t>(name11.size(), 11));
    e[11] = attributes;
    auto put16 = [&](size_t at, uint32_t v) {
        e[at] = uint8_t(v);
        e[at + 1] = uint8_t(v >> 8);
    };
    put16(14, time);
    put16(16, date);
    put16(18, date);
    // The first cluster is split in two: 0x00012345 puts 0x0001 at offset 20 and 0x2345 at offset
    // 26.
    put16(20, firstCluster >> 16);
    put16(22, time);
    put16(24, date);
    put16(26, firstCluster & 0xFFFF);
    put16(28, size & 0xFFFF);
    put16(30, size >> 16);
    return e;
}

DirEntryBytes LongNamePart(uint8_t sequence, const std::u16string& units)
{
    // The 13 UTF-16 units of a long-name part sit at these byte offsets, skipping bytes 11 to 13
    // and 26 to 27.
    static const uint8_t kUnitOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    DirEntryBytes e{};
    e[0] = sequence;
    e[11] = 0x0F;
    for (size_t i = 0; i < 13; ++i) {
        // Units past the text are one 0 terminator and then 0xFFFF padding: "abc" gives a, b, c, 0
        // and nine 0xFFFF.
        char16_t unit = i < units.size() ? units[i] : i == units.size() ? 0 : 0xFFFF;
        e[kUnitOffsets[i]] = uint8_t(unit);
        e[kUnitOffsets[i] + 1] = uint8_t(unit >> 8);
    }
    return e;
}

FatImage::FatImage(const FatGeometry& geometry) : m_geometry(geometry)
{
    const FatGeometry& g = m_geometry;
    // The image is exactly the reserved, FAT and root areas plus the data clusters.
    uint64_t size = DataStart() + uint64_t(g.dataClusters) * ClusterBytes();
    bytes.assign(size_t(size), 0);
    bytes[0] = 0xEB;
    bytes[1] = 0x3C;
    bytes[2] = 0x90;
    std::memcpy(bytes.data() + 3, "OXBOWTST", 8);
    Put16(11, uint16_t(g.bytesPerSector));
    bytes[13] = uint8_t(g.sectorsPerCluster);
    Put16(14, uint16_t(g.reservedSectors));
    bytes[16] = uint8_t(g.fatCount);
    // FAT32 keeps its root in a cluster, so its root entry count is 0.
    Put16(17, uint16_t(g.type == 32 ? 0 : g.rootEntries));
    uint64_t sectors = g.bytesPerSector ? size / g.bytesPerSector : 0;
    // The 16-bit total sector count at 19 is used when it fits; larger volumes use the 32-bit
    // field at 32.
    if (sectors <= 0xFFFF)
        Put16(19, uint16_t(sectors));
    else
        Put32(32, uint32_t(sectors));
    bytes[21] = 0xF8;
    if (g.type == 32) {
        Put32(36, g.sectorsPerFat);
        Put32(44, g.rootCluster);
        std::memcpy(bytes.data() + 82, "FAT32   ", 8);
    } else {
        Put16(22, uint16_t(g.sectorsPerFat));
        std::memcpy(bytes.data() + 54, g.type == 12 ? "FAT12   " : "FAT16   ", 8);
    }
    if (size >= 512) {
        bytes[510] = 0x55;
        bytes[511] = 0xAA;
    }
    uint32_t end = g.type == 12 ? 0xFFF : g.type == 16 ? 0xFFFF : 0x0FFFFFFF;
    // Entries 0 and 1 are reserved: for FAT12, 0xFFF with its low three bits cleared gives 0xFF8,
    // which carries the media byte 0xF8.
    SetEntry(0, end & ~uint32_t(7));
    SetEntry(1, end);
    // The FAT32 root cluster gets an end-of-chain mark only when it lies among clusters 2 to
    // dataClusters + 1.
    if (g.type == 32 && g.rootCluster > 1 && g.rootCluster < g.dataClusters + 2)
        SetEntry(g.rootCluster, end);
}

uint64_t FatImage::FatStart() const
{
    return uint64_t(m_geometry.reservedSectors) * m_geometry.bytesPerSector;
}

uint64_t FatImage::RootStart() const
{
    return FatStart() + uint64_t(m_geometry.fatCount) * m_geometry.sectorsPerFat *
                            m_geometry.bytesPerSector;
}

uint64_t FatImage::DataStart() const
{
    if (m_geometry.type == 32 || m_geometry.bytesPerSector == 0)
        return RootStart();
    uint64_t rootBytes = uint64_t(m_geometry.rootEntries) * 32;
    uint64_t sector = m_geometry.bytesPerSector;
    // The root directory is rounded up to whole sectors: 224 entries of 32 bytes are 7168 bytes,
    // which is 14 sectors of 512.
    return RootStart() + (rootBytes + sector - 1) / sector * sector;
}

uint32_t FatImage::ClusterBytes() const
{
    return m_geometry.sectorsPerCluster * m_geometry.bytesPerSector;
}

uint64_t FatImage::ClusterOffset(uint32_t cluster) const
{
    return DataStart() + uint64_t(cluster - 2) * ClusterBytes();
}

void FatImage::SetEntry(uint32_t cluster, uint32_t value)
{
    const FatGeometry& g = m_geometry;
    uint64_t fatBytes = uint64_t(g.sectorsPerFat) * g.bytesPerSector;
    for (uint32_t copy = 0; copy < g.fatCount; ++copy) {
        // Each entry takes `type` bits, so it starts at byte cluster * type / 8: FAT12 cluster 3
        // is at byte 4, and FAT32 cluster 3 at byte 12.
        uint64_t at = FatStart() + copy * fatBytes + uint64_t(cluster) * unsigned(g.type) / 8;
        if (at + (g.type == 32 ? 4 : 2) > bytes.size())
            continue;
        if (g.type == 32) {
            Put32(at, value);
        } else if (g.type == 16) {
            Put16(at, uint16_t(value));
        } else {
            uint16_t word = uint16_t(bytes[at] | bytes[at + 1] << 8);
            // A FAT12 entry shares a byte with its neighbour: an odd cluster takes the word's
            // upper 12 bits, and an even one its lower 12, keeping the other nibble.
            word = cluster & 1 ? uint16_t((word & 0x000F) | (value & 0xFFF) << 4)
                               : uint16_t((word & 0xF000) | (value & 0xFFF));
            Put16(at, word);
        }
    }
}

void FatImage::Chain(const std::vector<uint32_t>& clusters)
{
    uint32_t end = m_geometry.type == 12 ? 0xFFF : m_geometry.type == 16 ? 0xFFFF : 0x0FFFFFFF;
    // Each cluster points at the next, and the last gets end of chain: {5, 6, 9} links 5 to 6, 6
    // to 9 and 9 to the end.
    for (size_t i = 0; i < clusters.size(); ++i)
        SetEntry(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : end);
}

void FatImage::Put16(uint64_t offset, uint16_t value)
{
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

void FatImage::Put32(uint64_t offset, uint32_t value)
{
    Put16(offset, uint16_t(value));
    Put16(offset + 2, uint16_t(value >> 16));
}

void FatImage::PutEntry(uint64_t offset, const DirEntryBytes& entry)
{
    std::memcpy(bytes.data() + offset, entry.data(), entry.size());
}

namespace {

// The program of that name in one of the folders of `path` (colon-separated), or the name
// itself.
std::string FindProgram(const std::string& name, const std::string& path)
{
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find(':', start), path.size());
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return name;
}

} // namespace

int RunTool(const std::string& folder, const std::vector<std::string>& args)
{
    const char* inherited = std::getenv("PATH");
    // The sbin folders are added so that programs installed only there are found.
    std::string path = std::string(inherited ? inherited : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    std::vector<std::string> env = {"MTOOLS_SKIP_CHECK=1", "TZ=UTC", "PATH=" + path};
    // Inherited PATH, TZ and MTOOLS_ settings are dropped so they cannot override the fixed ones;
    // UTC keeps the tools' time stamps apart from the local zone.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PATH=", 5) != 0 && std::strncmp(*e, "TZ=", 3) != 0 &&
            std::strncmp(*e, "MTOOLS_", 7) != 0)
            env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Relative names such as fat.img resolve in the image's folder; with stdin on /dev/null, a
    // tool that asks reads end of file instead of waiting.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    std::string program = FindProgram(args[0], path);
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolImage::ToolImage(const std::string& folder, int type)
    : m_folder(folder), m_path(folder + "/fat.img"), m_type(type)
{
    std::vector<std::string> args = {"mkfs.fat", "--invariant", "-C", "-F", std::to_string(type)};
    if (type != 12)
        args.insert(args.end(), {"-s", "1"});
    args.insert(args.end(), {"fat.img", type == 12 ? "1440" : type == 16 ? "8192" : "33792"});
    m_bOk = RunTool(folder, args) == 0;
}

bool ToolImage::MakeFolder(const std::string& path)
{
    return RunTool(m_folder, {"mmd", "-i", "fat.img", "::" + path}) == 0;
}

bool ToolImage::Copy(const std::string& path, const std::vector<uint8_t>& bytes, int64_t mtime)
{
    std::string local = "copy" + std::to_string(m_nCopies++);
    WriteWholeFile(m_folder + "/" + local, bytes);
    // Access and modification times are both set to mtime; mcopy -m then keeps the modification
    // time in the image.
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    if (utimensat(AT_FDCWD, (m_folder + "/" + local).c_str(), times, 0) != 0)
        return false;
    // The FSInfo hint is cleared before each copy, so that the allocation is not steered by a
    // stored hint.
    ForgetNextFree();
    return RunTool(m_folder, {"mcopy", "-i", "fat.img", "-m", local, "::" + path}) == 0;
}

bool ToolImage::Delete(const std::string& path)
{
    return RunTool(m_folder, {"mdel", "-i", "fat.img", "::" + path}) == 0;
}

void ToolImage::ForgetNextFree()
{
    if (m_type != 32)
        return;
    int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    uint8_t boot[64];
    if (fd >= 0 && pread(fd, boot, sizeof boot, 0) == ssize_t(sizeof boot)) {
        // Bytes per sector at 11 and the FSInfo sector number at 48 locate the next-free field at
        // 0x1EC in FSInfo; all ones there mean unknown.
        uint32_t sector = uint32_t(boot[11] | boot[12] << 8);
        uint32_t infoSector = uint32_t(boot[48] | boot[49] << 8);
        const uint8_t unknown[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        (void)!pwrite(fd, unknown, sizeof unknown, off_t(infoSector) * sector + 0x1EC);
    }
    if (fd >= 0)
        close(fd);
}
