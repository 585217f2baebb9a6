// A named pipe or a character device read into a document of its own: what it gives until its
// end, or until the user stops the reading.
#pragma once

#include <wx/string.h>

class DataSource;

// Reads `path` under a progress display until the pipe's writers are gone or the user stops
// it (what was read is kept either way), into a read-only source titled with the file's name
// with one document over everything read. Memory stays bounded: a large capture goes to a
// temporary file, and a source that never ends is stopped, with a message, before that file
// would leave less than a safe reserve free on its file system (SpillBuffer::KeepsReserve).
// nullptr, with a message shown, when the path cannot be opened.
DataSource* CaptureStream(const wxString& path);
