/*
 * Counts the processors in the affinity mask. It retries with a doubled mask size, up to 65536
 * processors, while the kernel answers EINVAL, and otherwise falls back to the count of processors
 * online.
 */
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

unsigned UsableProcessorCount()
{
    // A mask too small for the kernel's processor count fails with EINVAL: grow it.
    for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
        // The extra element makes the buffer at least CPU_ALLOC_SIZE bytes, even when that size is
        // not a multiple of sizeof(cpu_set_t).
        std::vector<cpu_set_t> mask(CPU_ALLOC_SIZE(processors) / sizeof(cpu_set_t) + 1);
        const size_t size = mask.size() * sizeof(cpu_set_t);
        if (sched_getaffinity(0, size, mask.data()) == 0) {
            const int count = CPU_COUNT_S(size, mask.data());
            return count > 0 ? unsigned(count) : 1;
        }
        if (errno != EINVAL)
            break;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1;
}
