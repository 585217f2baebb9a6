// ZIP recovery: the entries of an archive held in a document, found by their local headers,
// extracted into one folder. Nothing lands outside that folder, no symbolic link is followed,
// an existing file is replaced only when asked and only by a complete new file, and a file
// that an open document reads is never replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "formats/ziplocal.h"

class HexDoc;

// The folders and the file name of an entry below the target folder (only folders for a
// folder entry, whose name ends in a separator), in the file system's bytes. False, with
// `why`, for a name that holds a NUL, is absolute, names a drive, or holds an empty, "." or
// ".." component ("/" and "\" both separate).
bool SplitEntryName(const ZipLocalEntry& entry, std::vector<std::string>& components,
                    wxString& why);

struct ZipRecoveryResult {
    // Each extracted file: its name and the notes on it.
    std::vector<wxString> extracted;
    // Each entry that extracted nothing: its name and why.
    std::vector<wxString> skipped;
    // Why the walk ended before the archive's end; empty when it reached the end.
    wxString endNote;
    // Cancel was the answer to an overwrite question: nothing more is shown.
    bool cancelled = false;
};

// Walks the whole document and extracts every entry it can into `folder`, making the folders
// the entries name. Skipped entries, the reason the walk ended and what could not be written
// also go to the console. `maxInflateRatio` and `inflateFloor` bound the output of an entry
// whose size follows its data (see ZipLocalReader).
ZipRecoveryResult RecoverZipEntries(HexDoc& doc, const wxString& folder,
                                    uint64_t maxInflateRatio = ZipLocalReader::kMaxInflateRatio,
                                    uint64_t inflateFloor = ZipLocalReader::kInflateFloor);

// "These files were extracted:" with a line for each of the first `maxFiles` files and
// "and %d more (see the console)" for the rest, or "No files were extracted." for none; then
// the count of skipped entries with the first `maxReasons` of them and why, and the reason
// the walk ended early.
wxString RecoveryListText(const ZipRecoveryResult& result, size_t maxFiles, size_t maxReasons);
