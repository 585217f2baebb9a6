// Where the program keeps its configuration files, decided once for the whole run, and the
// configuration object over the settings file.
//
// The structure definitions live beside the executable when the file exists there or that
// folder is writable; the settings file only when it can be written there. Otherwise each is
// in $XDG_CONFIG_HOME/O_Hex (~/.config/O_Hex when the variable is unset or not an absolute
// path).
#pragma once

#include <memory>
#include <string>
#include <utility>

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

struct SettingsFileChoice {
    wxString path;
    // The file beside the executable that a settings file of the user folder starts from
    // while it has none of its own; empty when there is none.
    wxString seed;
};
// The settings file: beside the executable when it can be written there (the file opens for
// writing, or it is missing from a writable folder); otherwise in the user folder.
SettingsFileChoice ChooseSettingsFile(const ConfigFolders& folders);

// The paths of this run, decided on first use.
wxString GetSettingsFilePath();
wxString GetStructuresFilePath();
// Puts both files into `folder` instead (a test, or a run that must not touch the user's
// files). Call it before the first use of the paths.
void SetConfigFolderOverride(const wxString& folder);

// A configuration over a settings file, with values read verbatim (no environment variables
// expanded). Only the lines that the toolkit's reader takes as they are reach it: any other
// line is skipped with a note on standard output, and a group line that is skipped takes the
// entries under it along. Skipped lines are gone once the file is written.
class SettingsFile : public wxFileConfig {
public:
    // Reads `path`; while it is missing, the values of `seed` when that one is given.
    SettingsFile(const wxString& path, const wxString& seed);

    // Writes every line to the file: through a temporary file beside it when its folder
    // allows, else into the file itself. A failure is said in one message box; a file that
    // could not be read is never overwritten. Nothing is written without this call.
    bool Flush(bool currentOnly = false) override;

private:
    SettingsFile(const wxString& path, const std::pair<std::string, bool>& text);

    wxString m_path;
    bool m_readable;
};

// The settings file at `path`, its folder created (mode 0700) when missing so that saving can
// succeed. A missing file reads as empty, or, for this run's settings file, as its seed.
std::unique_ptr<SettingsFile> OpenSettingsFile(const wxString& path);
