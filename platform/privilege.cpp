/*
 * Grants ptrace access when any one of three checks passes: the effective user id is root, the
 * effective capability mask in the status file under procRoot holds the ptrace bit, or the Yama
 * ptrace_scope setting is absent or 0.
 */
#include "platform/privilege.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

const int kCapSysPtrace = 19;

bool HasPtraceCapability(const std::string& procRoot)
{
    std::ifstream status(procRoot + "/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 7, "CapEff:") == 0) {
            // CapEff is a hexadecimal mask and bit 19 is tested, so a mask of 0x80000 on its own
            // grants access.
            uint64_t mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (mask >> kCapSysPtrace) & 1;
        }
    return false;
}

bool PtraceUnrestricted(const std::string& procRoot)
{
    std::ifstream scope(procRoot + "/sys/kernel/yama/ptrace_scope");
    if (!scope)
        return true; // no Yama: only the ordinary same-user rule applies
    int value = -1;
    scope >> value;
    // A value that cannot be read as a number leaves -1, which counts as restricted.
    return value == 0;
}

} // namespace

bool HasPtraceAccess(const std::string& procRoot)
{
    return geteuid() == 0 || HasPtraceCapability(procRoot) || PtraceUnrestricted(procRoot);
}
