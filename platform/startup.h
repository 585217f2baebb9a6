// Start-up hygiene, called first thing in main.
#pragma once

// Opens /dev/null on any of the descriptors 0 to 2 that is closed, so that no file the program
// opens later becomes its standard input, output or error by accident. Ignores SIGPIPE, so
// that a write to a closed pipe fails with EPIPE instead of ending the program. Returns false
// when a descriptor could not be opened.
bool PrepareProcessStart();
