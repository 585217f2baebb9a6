// Reading and writing another process's memory (or this process's own) by address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pageprotection.h"

// The protection of a memory-map line's "rwxp" permissions. Private writable file mappings
// count as read-write: writing to them changes only the process's own copy.
int32_t PageProtectionOf(const std::string& permissions);

int CurrentProcessId();

class ProcessMemory {
public:
    ProcessMemory() = default;
    ~ProcessMemory();
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    // Opens the memory of process `pid`. The system checks here whether this process may
    // trace that one; false with `error` set (ENOENT or ESRCH: no such process; EACCES or
    // EPERM: refused).
    bool Open(int pid, bool readWrite, int& error);
    // Exactly `size` bytes at `address`; memory that is not mapped, or not readable, fails
    // the whole transfer.
    bool Read(uint64_t address, void* buffer, uint32_t size, int& error) const;
    bool Write(uint64_t address, const void* data, uint32_t size, int& error) const;

private:
    int m_fd = -1;
};

// Tests make opening a process's memory fail: the hook sees each process id and access and
// returns an errno value to inject, or 0 to let the open go ahead. Pass an empty function to
// remove it.
using ProcessOpenHook = std::function<int(int pid, bool readWrite)>;
void SetProcessOpenHook(ProcessOpenHook hook);
