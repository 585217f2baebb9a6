/*
 * ProcFs builds paths under its root and reads link targets and whole files from them. ReadMaps
 * splits the maps file into lines and keeps the ones ParseMapsLine accepts, silently skipping
 * malformed lines. Every failure reports its errno through Fail, which allows a null error
 * pointer.
 */
#include "platform/procfs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returning false lets callers write return Fail(...) in a single step.
bool Fail(int* error, int code)
{
    if (error)
        *error = code;
    return false;
}

// Reads a whole small proc file; proc files report size 0, so read until the end.
bool ReadWholeFile(const std::string& path, std::string& content, int* error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, errno);
    content.clear();
    // The maps file of a large process is longer than one 64 KiB buffer, so the reads are appended
    // until read returns 0.
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported.
            if (errno == EINTR)
                continue;
            int code = errno;
            close(fd);
            return Fail(error, code);
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

// Parses a hexadecimal field ending at `stop`; advances `p` past it.
bool HexField(const char*& p, char stop, uint64_t& value)
{
    char* end = nullptr;
    // strtoull skips leading blanks and accepts a sign, so the first character itself must be a
    // hex digit.
    if (!std::isxdigit(static_cast<unsigned char>(*p)))
        return false;
    value = std::strtoull(p, &end, 16);
    // For "1000-2000 ..." the first field must stop at '-', which leaves p at "2000".
    if (*end != stop)
        return false;
    p = end + 1;
    return true;
}

bool WordField(const char*& p, std::string& word)
{
    const char* start = p;
    while (*p && *p != ' ')
        ++p;
    // An empty word is rejected, and so is a word that ends the string with no blank after it.
    if (p == start || *p != ' ')
        return false;
    word.assign(start, p);
    ++p;
    return true;
}

} // namespace

bool ParseMapsLine(const std::string& line, MapRecord& record)
{
    const char* p = line.c_str();
    MapRecord parsed;
    // For example, "1000-2000 rw-p 00000000 00:00 0" gives start 0x1000, end 0x2000, permissions
    // "rw-p", offset 0, device "00:00", inode 0 and an empty path.
    if (!HexField(p, '-', parsed.start) || !HexField(p, ' ', parsed.end) ||
        !WordField(p, parsed.permissions) || parsed.permissions.size() != 4 ||
        !HexField(p, ' ', parsed.offset) || !WordField(p, parsed.device))
        return false;
    char* end = nullptr;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    parsed.inode = std::strtoull(p, &end, 10);
    // The inode may end the line, as it does for anonymous memory that has no path.
    if (*end != ' ' && *end != '\0')
        return false;
    p = end;
    while (*p == ' ')
        ++p;
    // After the run of blanks, the path takes the rest of the line, including any blanks inside
    // it.
    parsed.path = p; // may hold blanks
    if (parsed.end < parsed.start)
        return false;
    // The caller's record is assigned only when every field has parsed, so a rejected line leaves
    // it unchanged.
    record = parsed;
    return true;
}

ProcFs::ProcFs(std::string root) : m_root(std::move(root)) {}

std::string ProcFs::PidPath(int pid, const char* entry) const
{
    return m_root + "/" + std::to_string(pid) + "/" + entry;
}

bool ProcFs::ReadLink(const std::string& path, std::string& target, int* error) const
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither terminates nor reports truncation. A result that fills the whole buffer
        // may be cut short, so the buffer doubles (4096, then 8192) and the call is retried.
        ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return Fail(error, errno);
        if (static_cast<size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool ProcFs::ListPids(std::vector<int>& pids, int* error) const
{
    DIR* dir = opendir(m_root.c_str());
    if (!dir)
        return Fail(error, errno);
    pids.clear();
    int code = 0;
    while (true) {
        // Only readdir's own failure counts; a name too long for strtol is no process.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            code = errno;
            break;
        }
        const char* name = entry->d_name;
        // This skips ".", ".." and every other name that is not all digits.
        if (!*name || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        long pid = std::strtol(name, nullptr, 10);
        // The upper bound keeps the cast to int exact; any value outside int range is dropped.
        if (pid > 0 && pid <= 0x7FFFFFFF)
            pids.push_back(static_cast<int>(pid));
    }
    closedir(dir);
    if (code != 0)
        return Fail(error, code);
    // Directory order is not numeric order, hence the sort.
    std::sort(pids.begin(), pids.end());
    return true;
}

bool ProcFs::ReadExe(int pid, std::string& path, int* error) const
{
    return ReadLink(PidPath(pid, "exe"), path, error);
}

bool ProcFs::ReadComm(int pid, std::string& name, int* error) const
{
    if (!ReadWholeFile(PidPath(pid, "comm"), name, error))
        return false;
    // comm ends with a newline, which is removed here.
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return true;
}

bool ProcFs::ReadMaps(int pid, std::vector<MapRecord>& records, int* error) const
{
    std::string content;
    if (!ReadWholeFile(PidPath(pid, "maps"), content, error))
        return false;
    records.clear();
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        MapRecord record;
        // When the content ends with a newline, start moves past the end and the loop stops, so no
        // empty final line is parsed.
        if (ParseMapsLine(content.substr(start, end - start), record))
            records.push_back(std::move(record));
        start = end + 1;
    }
    return true;
}

bool ProcFs::ReadFdLink(int pid, int fd, std::string& target, int* error) const
{
    return ReadLink(PidPath(pid, "fd/") + std::to_string(fd), target, error);
}
