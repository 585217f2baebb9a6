// Where the program keeps its configuration files, decided once for the whole run, and the
// configuration object over the settings file.
//
// A file lives beside the executable when it exists there or that folder is writable;
// otherwise in $XDG_CONFIG_HOME/O_Hex (~/.config/O_Hex when the variable is unset or not an
// absolute path).
#pragma once

#include <memory>

#include <wx/fileconf.h>
#include <wx/string.h>

extern const char kSettingsFileName[];    // "O_Hex.ini"
extern const char kStructuresFileName[];  // "structures.ini"

struct ConfigFolders {
    wxString executableFolder;
    bool executableFolderWritable = false;
    wxString userFolder;  // $XDG_CONFIG_HOME/O_Hex
};

// The folders of this run.
ConfigFolders FindConfigFolders();
// The path of `fileName` by the rule above.
wxString ChooseConfigFile(const wxString& fileName, const ConfigFolders& folders);

// The paths of this run, decided on first use.
wxString GetSettingsFilePath();
wxString GetStructuresFilePath();
// Puts both files into `folder` instead (a test, or a run that must not touch the user's
// files). Call it before the first use of the paths.
void SetConfigFolderOverride(const wxString& folder);

// A configuration over `path` with every key at the root and values read verbatim (no
// environment variables expanded). The file's folder is created (mode 0700) when missing, so
// that saving can succeed; a missing file reads as empty.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& path);
