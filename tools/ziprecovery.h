// ZIP recovery: the entries of an archive held in a document, found by their local headers,
// extracted into one folder. Nothing lands outside that folder, no symbolic link is followed,
// an existing file is replaced only when asked and only by a complete new file, and a file
// that an open document reads is never replaced.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

class HexDoc;
struct ZipLocalEntry;

// The folders and the file name of an entry below the target folder, in the file system's
// bytes. False, with `why`, for a name that holds a NUL, is absolute, names a drive, holds an
// empty, "." or ".." component ("/" and "\" both separate), or names a folder.
bool SplitEntryName(const ZipLocalEntry& entry, std::vector<std::string>& components,
                    wxString& why);

struct ZipRecoveryResult {
    // Each extracted file: its name and the notes on it.
    std::vector<wxString> extracted;
    // Cancel was the answer to an overwrite question: nothing more is shown.
    bool cancelled = false;
};

// Walks the whole document and extracts every entry it can into `folder`. Skipped entries,
// the reason the walk ended and what could not be written go to the console.
ZipRecoveryResult RecoverZipEntries(HexDoc& doc, const wxString& folder);

// "These files were extracted:" with a line for each of the first `maxShown` files and
// "and %d more (see the console)" for the rest; "No files were extracted." for none.
wxString RecoveryListText(const std::vector<wxString>& extracted, size_t maxShown);
