// Access to other processes' memory. There is no privilege to switch on: what a process may do
// to others is fixed by its capabilities and the system's ptrace policy.
#pragma once

#include <string>

// True when this process may attach to other processes of its user: it runs as root, holds the
// ptrace capability, or the Yama ptrace policy is absent or 0 ("classic"). `procRoot` is where
// proc is mounted.
bool HasPtraceAccess(const std::string& procRoot = "/proc");
