// Memory taken from the system in whole pages, apart from the heap, and given back to it.
#pragma once

#include <cstddef>
#include <vector>

// `size` bytes of zeroed pages at an address that is a multiple of `size`, which is a power of
// two and a multiple of the page size; nullptr when the system has none to give. Small pages
// become resident one by one as they are first touched; with `hugePages` the system is asked
// for pages of 2 MiB, each made resident whole at its first touch, which take far fewer faults
// to fill and far fewer translations to reach at random.
void* MapAlignedPages(size_t size, bool hugePages);

struct PageRun {
    void* start;
    size_t size;
};
// Gives back pages that MapAlignedPages handed out, and then the heap's free pages, on a thread
// of its own: freeing a few hundred megabytes can take far longer than the work that let go
// of them. Done at once where no thread can be started.
void UnmapPagesLater(std::vector<PageRun> runs);
// Returns once every page handed to UnmapPagesLater has gone back.
void WaitForUnmappedPages();
