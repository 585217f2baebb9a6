// The command line as the program reads it: one text, program path first, rebuilt from the
// arguments it was started with (a second start hands exactly this text to the first), and
// the rules that turn such a text into what to open. Display-free.
#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "platform/fileio.h"

// The item in the form the splitter below gives back unchanged: bare when it holds nothing
// special, otherwise in double quotes with backslashes and double quotes escaped.
wxString QuoteCommandLineItem(const wxString& item);
// The items, each quoted as needed, joined by single blanks; of two arguments or more the
// first is always quoted, so that the line reads back as the same arguments.
wxString RebuildCommandLine(const wxArrayString& items);
// The toolkit's Unix-style splitter (quotes and backslash escapes).
wxArrayString SplitCommandLine(const wxString& line);

// The text after the first item and the blanks that follow it; `program` receives the first
// item as the splitter reads it.
wxString SkipProgramPath(const wxString& line, wxString* program = nullptr);
// Whether the rest of a line is one path to open as it stands (so that a path with blanks
// needs no quotes): not empty, not beginning with a double quote, naming an existing entry
// that is not a folder.
bool IsRestOnePath(const wxString& rest);

// What a command line asks for.
struct CommandLineRequest {
    enum class Kind { OnePath, Open, Help, Error };
    Kind kind = Kind::Open;
    // The usage text for Help, the parser's error and the usage for Error.
    wxString message;
    bool hasPid = false;
    long pid = 0;
    bool hasExe = false;
    wxString exe;
    // The one path, or the file parameters in order.
    wxArrayString files;
};

// Reads a whole line (program path first). Relative names are checked against the current
// folder.
CommandLineRequest InterpretCommandLine(const wxString& line);

// ---- Opening one name ----

bool HasWildcard(const wxString& path);
// The entries (files, folders and hidden entries) that match `pattern`, sorted. Only the
// pattern's last component holds wildcards; a folder part before it is taken from `folder`
// unless it is absolute, and each match keeps it.
wxArrayString ListWildcardMatches(const wxString& pattern, const wxString& folder);

// The outcome of trying a file before a view opens it.
struct FileProbe {
    bool ok = false;
    bool readOnly = false;  // the file has to be opened read-only
    int error = 0;          // errno value when not ok
    FileKind kind = FileKind::Missing;
};

// Tries the file the way a view will open it, and closes it again at once. Writable wanted:
// opens it for reading and writing, creating it empty when missing, else falls back to
// read-only. Read-only wanted: it must exist. Anything but a regular file (a folder, a FIFO,
// a socket, a character device) is refused without being opened; `kind` tells what it is.
FileProbe ProbeFileForOpen(const wxString& path, bool readOnly);
// The message for a failed probe: "Couldn't open %s.\nError code %d", or for an entry that
// is no file, what it is.
wxString DescribeProbeFailure(const wxString& path, const FileProbe& probe);

// ---- The hand-over ----

// A text as a second start pokes it: UTF-16LE units with a terminating zero unit.
std::string EncodeHandOverText(const wxString& text);
// The poked text: the units up to the first zero unit, never reading past `size` bytes (an
// odd last byte is no unit); a lone surrogate gives the replacement character.
wxString DecodeHandOverText(const void* data, size_t size);
