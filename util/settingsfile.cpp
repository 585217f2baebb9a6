/*
 * Decides the paths of the settings and structures files once per run and opens the settings file
 * as a wxFileConfig. A folder override, set before the first path is asked for, wins over the
 * search. Otherwise FindConfigFolders gathers the executable's folder and the user folder, and
 * ChooseConfigFile applies the rule between them.
 */
#include "util/settingsfile.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "util/settingkeys.h"

const char kSettingsFileName[] = "O_Hex.ini";
const char kStructuresFileName[] = "structures.ini";

namespace {

wxString& FolderOverride()
{
    // A function-local static is built on its first call, so the override exists whenever it is
    // first set or read.
    static wxString folder;
    return folder;
}

wxString DecidedPath(const wxString& fileName)
{
    if (!FolderOverride().empty())
        return wxFileName(FolderOverride(), fileName).GetFullPath();
    return ChooseConfigFile(fileName, FindConfigFolders());
}

}  // namespace

ConfigFolders FindConfigFolders()
{
    ConfigFolders folders;
    folders.executableFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    folders.executableFolderWritable =
        !folders.executableFolder.empty() && wxFileName::IsDirWritable(folders.executableFolder);
    wxString configHome;
    // An unset or relative XDG_CONFIG_HOME falls back to ~/.config in the home folder.
    if (!wxGetEnv("XDG_CONFIG_HOME", &configHome) || !wxFileName(configHome).IsAbsolute())
        configHome = wxFileName(wxGetHomeDir(), ".config").GetFullPath();
    folders.userFolder = wxFileName(configHome, "O_Hex").GetFullPath();
    return folders;
}

wxString ChooseConfigFile(const wxString& fileName, const ConfigFolders& folders)
{
    if (!folders.executableFolder.empty()) {
        const wxString beside = wxFileName(folders.executableFolder, fileName).GetFullPath();
        if (wxFileName::FileExists(beside) || folders.executableFolderWritable)
            return beside;
    }
    return wxFileName(folders.userFolder, fileName).GetFullPath();
}

wxString GetSettingsFilePath()
{
    // Computed on the first call only; a later override does not change it.
    static const wxString path = DecidedPath(kSettingsFileName);
    return path;
}

wxString GetStructuresFilePath()
{
    static const wxString path = DecidedPath(kStructuresFileName);
    return path;
}

void SetConfigFolderOverride(const wxString& folder)
{
    FolderOverride() = folder;
}

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    // The whole folder chain is created so that a later save can write the file.
    if (!folder.empty() && !wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    auto config = std::make_unique<wxFileConfig>(wxString(), wxString(), path, wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE);
    ReadVerbatim(*config);
    return config;
}
