// Writing into a named pipe (FIFO) without ever waiting for a program to read it.
#pragma once

#include <wx/string.h>

// Opens the FIFO at `path` for writing. It never waits: when no program has it open for
// reading it fails at once with `noReader` set. Writes through the descriptor it returns
// block as on any pipe. Returns -1 with `error` set to the errno value on failure (EINVAL
// when the path is no FIFO).
int OpenFifoForWriting(const wxString& path, int& error, bool& noReader);
