// Start-up hygiene, called first thing in main.
#pragma once

#include <string>
#include <vector>

// Opens /dev/null on any of the descriptors 0 to 2 that is closed, so that no file the program
// opens later becomes its standard input, output or error by accident. Ignores SIGPIPE, so
// that a write to a closed pipe fails with EPIPE instead of ending the program. Returns false
// when a descriptor could not be opened.
bool PrepareProcessStart();

// The program's arguments as the toolkit can take them, for a process whose locale is set. In
// a UTF-8 locale the toolkit drops an argument that is not valid UTF-8, yet such names are
// legal on Linux: one is given instead as the UTF-8 of what the file-name conversion reads
// from its bytes (private-use characters for the bytes that are not UTF-8), which that
// conversion turns back into the very same bytes.
std::vector<std::string> ArgumentsForToolkit(int argc, char** argv);
