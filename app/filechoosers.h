// The file choosers of the file commands, behind a small interface so that tests can answer
// them: the program installs nothing and gets the toolkit's dialogs.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

class FileChoosers {
public:
    virtual ~FileChoosers() = default;

    // "Open File": one or more existing files, starting in `folder` when it is not empty.
    // `readOnly` is the read-only box's first state and, after OK, its last. False on Cancel.
    virtual bool ChooseFilesToOpen(wxWindow* parent, const wxString& folder, bool& readOnly,
                                   wxArrayString& paths) = 0;
    // "Save File", asking before an existing file is replaced. False on Cancel.
    virtual bool ChooseFileToSave(wxWindow* parent, wxString& path) = 0;
    // The same with a message and a wildcard of its own.
    // Choosers without it ask as above.
    virtual bool ChooseFileToSave(wxWindow* parent, const wxString& /*message*/,
                                  const wxString& /*wildcard*/, wxString& path)
    {
        return ChooseFileToSave(parent, path);
    }
};

// The installed choosers; the toolkit's dialogs until something else is installed.
FileChoosers& Choosers();
// Installs `choosers` (not owned; nullptr restores the toolkit's) and returns the previous.
FileChoosers* InstallChoosers(FileChoosers* choosers);
