/*
 * Reads the kernel's view of block storage: disks and their partitions from sysfs, mounts from a
 * mountinfo file, and udev properties from udev's data folder. Each location comes from
 * SysBlockRoots, so another tree can stand in for the live system. Numbers are parsed strictly and
 * checked against overflow. A disk, partition or mount line that cannot be parsed is reported on
 * standard error and skipped, so the rest are still returned. The escape decoders undo the quoting
 * that mountinfo and similar kernel and udev text use for unusual bytes in names.
 */
#include "platform/sysblock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// sysfs gives sizes and offsets in 512-byte units whatever the device's sector size.
constexpr uint64_t kSysfsUnit = 512;

bool ReadSmallFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a hard read error fails the call; an empty file gives empty content.
    if (in.bad())
        return false;
    content = text.str();
    return true;
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    // A text made only of blanks trims to an empty string.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// The file's text without surrounding blanks; empty when it cannot be read.
std::string ReadTrimmed(const std::string& path)
{
    std::string content;
    return ReadSmallFile(path, content) ? Trimmed(content) : std::string();
}

bool ParseUnsigned(const std::string& text, uint64_t& value)
{
    // Twenty digits is the most a uint64_t can hold; an empty text, a sign or a blank is refused.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        unsigned digit = static_cast<unsigned>(c - '0');
        // The check keeps result * 10 + digit within range: "18446744073709551615" is accepted and
        // "18446744073709551616" is refused.
        if (result > (UINT64_MAX - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

bool ParseDeviceNumber(const std::string& text, DeviceNumber& device)
{
    // "8:1" gives major 8 and minor 1; in "8:1:2" the minor text is "1:2", which fails the digit
    // check.
    size_t colon = text.find(':');
    uint64_t major = 0;
    uint64_t minor = 0;
    if (colon == std::string::npos || !ParseUnsigned(text.substr(0, colon), major) ||
        !ParseUnsigned(text.substr(colon + 1), minor) || major > UINT32_MAX || minor > UINT32_MAX)
        return false;
    device.major = static_cast<uint32_t>(major);
    device.minor = static_cast<uint32_t>(minor);
    return true;
}

// Reads a count of 512-byte units as bytes; false when missing, malformed or too large.
bool ReadUnitsAsBytes(const std::string& path, uint64_t& bytes)
{
    std::string content;
    uint64_t units = 0;
    if (!ReadSmallFile(path, content) || !ParseUnsigned(Trimmed(content), units) ||
        units > UINT64_MAX / kSysfsUnit)
        return false;
    // For example, "2048" gives 1048576 bytes.
    bytes = units * kSysfsUnit;
    return true;
}

bool ReadDeviceNumberFile(const std::string& path, DeviceNumber& device)
{
    std::string content;
    return ReadSmallFile(path, content) && ParseDeviceNumber(Trimmed(content), device);
}

bool ListDirectory(const std::string& path, std::vector<std::string>& names)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    // Entries come in directory order, so callers sort the names themselves.
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

bool Exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string LinkTarget(const std::string& path)
{
    char buffer[PATH_MAX];
    ssize_t got = readlink(path.c_str(), buffer, sizeof buffer);
    // An error or an empty link gives an empty string.
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// "sda2" before "sda10": runs of digits compare as numbers.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t endA = i;
            size_t endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            std::string runA = a.substr(i, endA - i);
            std::string runB = b.substr(j, endB - j);
            // Leading zeros are stripped before comparing, so "sda01" and "sda1" compare equal; an
            // all-zero run becomes empty.
            runA.erase(0, std::min(runA.find_first_not_of('0'), runA.size()));
            runB.erase(0, std::min(runB.find_first_not_of('0'), runB.size()));
            // A longer digit run is the larger number, so "2" is less than "10" before any
            // character is compared.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // When one name is a prefix of the other, the one with less left over is less, so "sda" comes
    // before "sda1".
    return a.size() - i < b.size() - j;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Returns -1 for a character that is not a hex digit, which leaves the escape undecoded.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ReadPartition(const std::string& folder, const std::string& name, SysBlockPartition& partition)
{
    uint64_t number = 0;
    // The name is set even on failure, and the other fields may already be partly filled.
    partition.name = name;
    if (!ParseUnsigned(ReadTrimmed(folder + "/partition"), number) || number > UINT32_MAX ||
        !ReadDeviceNumberFile(folder + "/dev", partition.device) ||
        !ReadUnitsAsBytes(folder + "/start", partition.start) ||
        !ReadUnitsAsBytes(folder + "/size", partition.length))
        return false;
    partition.number = static_cast<uint32_t>(number);
    return true;
}

} // namespace

std::string DecodeOctalEscapes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const char* digits = text.c_str() + i + 1;
            // A first digit of 0 to 3 keeps the value within a byte: "\040" becomes a space (32),
            // while "\400" is copied as it stands.
            if (digits[0] >= '0' && digits[0] <= '3' && digits[1] >= '0' && digits[1] <= '7' &&
                digits[2] >= '0' && digits[2] <= '7') {
                result += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                            (digits[2] - '0'));
                // Skips the three digits; the loop's own increment passes the backslash.
                i += 3;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::string DecodeHexEscapes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "\x20" becomes a space; a backslash not followed by two hex digits is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            int high = HexDigit(text[i + 2]);
            int low = HexDigit(text[i + 3]);
            if (high >= 0 && low >= 0) {
                result += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

bool ParseMountInfoLine(const std::string& line, MountRecord& record)
{
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    // The search for the "-" separator starts after the six fixed fields, so a field among them
    // that happens to be "-" is not taken for it.
    auto separator = std::find(fields.begin() + std::min<size_t>(fields.size(), 6), fields.end(),
                               std::string("-"));
    // The separator must be followed by at least the filesystem type and the source.
    if (fields.size() < 6 || separator == fields.end() || fields.end() - separator < 3)
        return false;
    MountRecord parsed;
    if (!ParseDeviceNumber(fields[2], parsed.device))
        return false;
    parsed.mountPoint = DecodeOctalEscapes(fields[4]);
    parsed.fsType = DecodeOctalEscapes(separator[1]);
    parsed.source = DecodeOctalEscapes(separator[2]);
    // A record is written only once all its checks pass, so a rejected line leaves `record`
    // untouched.
    if (parsed.mountPoint.empty() || parsed.mountPoint[0] != '/')
        return false;
    record = parsed;
    return true;
}

SysBlock::SysBlock(SysBlockRoots roots) : m_roots(std::move(roots)) {}

std::vector<SysBlockDisk> SysBlock::ReadDisks() const
{
    std::vector<SysBlockDisk> disks;
    std::vector<std::string> names;
    const std::string blockFolder = m_roots.sys + "/block";
    if (!ListDirectory(blockFolder, names)) {
        std::fprintf(stderr, "Couldn't list %s: %s\n", blockFolder.c_str(), std::strerror(errno));
        return disks;
    }
    // Natural order puts "sdb" before "sdaa"? No: characters compare first, so "sda" comes before
    // "sdb", and "nvme0n2" before "nvme0n10".
    std::sort(names.begin(), names.end(), NaturalLess);
    for (const std::string& name : names) {
        SysBlockDisk disk;
        if (ReadDisk(name, disk))
            disks.push_back(std::move(disk));
        else
            std::fprintf(stderr, "Skipping block device %s: unreadable or malformed dev or size.\n",
                         name.c_str());
    }
    return disks;
}

bool SysBlock::ReadDisk(const std::string& name, SysBlockDisk& disk) const
{
    const std::string folder = m_roots.sys + "/block/" + name;
    disk.name = name;
    // Only the device number and size are required; every attribute read after this is left empty
    // when its file is missing.
    if (!ReadDeviceNumberFile(folder + "/dev", disk.device) ||
        !ReadUnitsAsBytes(folder + "/size", disk.size))
        return false;
    disk.linkTarget = LinkTarget(folder);
    disk.vendor = ReadTrimmed(folder + "/device/vendor");
    disk.model = ReadTrimmed(folder + "/device/model");
    disk.cardName = ReadTrimmed(folder + "/device/name");
    uint64_t scsiType = 0;
    // scsiType is set only for a readable number up to INT32_MAX; otherwise it keeps its default.
    if (ParseUnsigned(ReadTrimmed(folder + "/device/type"), scsiType) && scsiType <= INT32_MAX)
        disk.scsiType = static_cast<int>(scsiType);
    disk.backingFile = ReadTrimmed(folder + "/loop/backing_file");
    disk.mapperName = ReadTrimmed(folder + "/dm/name");
    disk.hidden = ReadTrimmed(folder + "/hidden") == "1";

    std::vector<std::string> entries;
    // A partition is a subfolder holding a "partition" file; all other entries, such as queue or
    // holders, are passed over.
    ListDirectory(folder, entries);
    for (const std::string& entry : entries) {
        const std::string partitionFolder = folder + "/" + entry;
        if (!Exists(partitionFolder + "/partition"))
            continue;
        SysBlockPartition partition;
        if (ReadPartition(partitionFolder, entry, partition))
            disk.partitions.push_back(partition);
        else
            std::fprintf(stderr, "Skipping partition %s: unreadable or malformed entry.\n",
                         partitionFolder.c_str());
    }
    std::sort(disk.partitions.begin(), disk.partitions.end(),
              [](const SysBlockPartition& a, const SysBlockPartition& b) {
                  // Partitions are ordered by number, and by natural name when two share a number.
                  return a.number != b.number ? a.number < b.number : NaturalLess(a.name, b.name);
              });
    return true;
}

std::vector<MountRecord> SysBlock::ReadMounts() const
{
    std::vector<MountRecord> mounts;
    std::string content;
    if (!ReadSmallFile(m_roots.mountInfo, content)) {
        std::fprintf(stderr, "Couldn't read %s: %s\n", m_roots.mountInfo.c_str(),
                     std::strerror(errno));
        return mounts;
    }
    std::istringstream lines(content);
    // Line numbers count from 1 for the messages, and blank lines are skipped without a message.
    size_t lineNumber = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        MountRecord record;
        if (ParseMountInfoLine(line, record))
            mounts.push_back(record);
        else if (!Trimmed(line).empty())
            std::fprintf(stderr, "Skipping malformed line %zu of %s.\n", lineNumber,
                         m_roots.mountInfo.c_str());
    }
    return mounts;
}

std::map<std::string, std::string> SysBlock::ReadUdevProperties(DeviceNumber device) const
{
    std::map<std::string, std::string> properties;
    std::string content;
    // Udev keeps a block device's data in a file named "b", then major:minor, such as "b8:1"; with
    // no such file the map comes back empty.
    const std::string path = m_roots.udevData + "/b" + std::to_string(device.major) + ":" +
                             std::to_string(device.minor);
    if (!ReadSmallFile(path, content))
        return properties;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        // Only property lines beginning with "E:" are kept, and a key seen twice keeps its last
        // value.
        if (line.compare(0, 2, "E:") == 0 && equals != std::string::npos)
            properties[line.substr(2, equals - 2)] = line.substr(equals + 1);
    }
    return properties;
}
