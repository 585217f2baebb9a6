// Link files: a freedesktop ".desktop" entry of Type=Link names another file by its URL. The
// open-file command offers that target instead of the link file's own bytes. (A symbolic link
// needs nothing of this: opening it opens what it names.)
#pragma once

#include <string>

#include <wx/string.h>

#include "platform/fileio.h"

// The local file that a desktop entry text of Type=Link names: a "file:" URL (host empty or
// "localhost", percent escapes decoded) or an absolute path. False, with `error` set, for a
// text that is no such link.
bool ParseDesktopLink(const std::string& text, wxString& target, wxString& error);

class CLnkFile {
public:
    // Reads `path` at once when its name ends in ".desktop"; any other file is no link.
    explicit CLnkFile(const wxString& path);
    virtual ~CLnkFile() = default;

    // True when a target was read.
    bool IsOk() const { return m_bOk; }
    const wxString& GetTarget() const { return m_target; }
    // Why no target was read; never shown to the user.
    const wxString& GetErrorText() const { return m_errorText; }
    // What the target was when the link was read (Missing when it did not exist).
    FileKind GetTargetKind() const { return m_targetKind; }

private:
    wxString m_target;
    wxString m_errorText;
    bool m_bOk = false;
    FileKind m_targetKind = FileKind::Missing;
};
