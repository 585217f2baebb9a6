// Options a long-running test takes after the test program's own, as --name=N.
#pragma once

#include <cstdint>

// The value of --`name`=N on the command line, or `fallback` when it is not given.
uint64_t OptionValue(const char* name, uint64_t fallback);
