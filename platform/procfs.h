// Reading the proc file system: the running processes, their executables and names, their
// memory maps and the files behind descriptors. The root is passed in so that tests can use a
// fixture folder or a missing one. Failures give false and the errno value in `error`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of /proc/PID/maps.
struct MapRecord {
    uint64_t start = 0;      // first address
    uint64_t end = 0;        // one past the last address
    std::string permissions; // "rwxp" form: r, w, x or "-", then p (private) or s (shared)
    uint64_t offset = 0;     // offset in the mapped file
    std::string device;      // "major:minor" in hex
    uint64_t inode = 0;
    std::string path;        // the file, a "[heap]"-style name, or empty for anonymous memory
};

// Parses one maps line; false for a malformed one.
bool ParseMapsLine(const std::string& line, MapRecord& record);

class ProcFs {
public:
    explicit ProcFs(std::string root = "/proc");

    const std::string& Root() const { return m_root; }

    // The ids of the running processes (thread groups), ascending.
    bool ListPids(std::vector<int>& pids, int* error = nullptr) const;
    // The executable's path (the "exe" link). Fails for other users' processes unless
    // privileged, and for kernel threads.
    bool ReadExe(int pid, std::string& path, int* error = nullptr) const;
    // The process's short name ("comm", at most 15 bytes).
    bool ReadComm(int pid, std::string& name, int* error = nullptr) const;
    // The process's memory map, in address order.
    bool ReadMaps(int pid, std::vector<MapRecord>& records, int* error = nullptr) const;
    // The target of the process's descriptor `fd` (the "fd/N" link).
    bool ReadFdLink(int pid, int fd, std::string& target, int* error = nullptr) const;

private:
    std::string PidPath(int pid, const char* entry) const;
    bool ReadLink(const std::string& path, std::string& target, int* error) const;

    std::string m_root;
};
