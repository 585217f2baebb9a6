// How many processors this process may run on.
#pragma once

// The processors in the calling thread's affinity mask (as `taskset` or a container's CPU set
// restrict it), which threads it starts inherit; at least 1. Where the mask cannot be read,
// the processors online.
unsigned UsableProcessorCount();
