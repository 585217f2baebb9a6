/*
 * Tests where the settings and structure files are placed, how the user folder is derived from
 * XDG_CONFIG_HOME, and that settings saved through OpenSettingsFile load back unchanged.
 * ChooseConfigFile is driven by a ConfigFolders value whose folders and writability flag the tests
 * set by hand inside a TempFolder, so each placement rule is checked without touching real
 * folders.
 */
#include "util/settingsfile.h"

#include <fstream>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "support/doc_fixtures.h"
#include "util/appsettings.h"

namespace {

TEST(SettingsFile, BesideTheExecutableOrInTheUserFolder)
{
    TempFolder folder;
    ConfigFolders folders;
    folders.executableFolder = folder.File("bin");
    folders.userFolder = folder.File("config/O_Hex");
    ASSERT_TRUE(wxFileName::Mkdir(folders.executableFolder));
    // Creating structures.ini beside the executable before any lookup lets the structures lookup
    // below find a file that already exists.
    std::ofstream(folder.File("bin/structures.ini")) << "\n";

    const wxString beside = folder.File("bin/O_Hex.ini");
    const wxString inUserFolder = folder.File("config/O_Hex/O_Hex.ini");
    // A missing settings file goes beside the executable when that folder is writable, and into
    // the user folder when it is not.
    folders.executableFolderWritable = true;
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), beside);
    folders.executableFolderWritable = false;
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), inUserFolder);
    // A file that is already there is used even in a folder we cannot write.
    EXPECT_EQ(ChooseConfigFile(kStructuresFileName, folders), folder.File("bin/structures.ini"));
    // Once the settings file exists beside the executable, it is chosen even though the folder is
    // still marked unwritable.
    std::ofstream(beside.ToStdString()) << "\n";
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), beside);
}

TEST(SettingsFile, UserFolderFollowsXdgConfigHome)
{
    wxString saved;
    // The old value is kept so it can be restored or removed at the end; otherwise later tests
    // would run with the changed environment.
    const bool had = wxGetEnv("XDG_CONFIG_HOME", &saved);
    wxSetEnv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(FindConfigFolders().userFolder, "/somewhere/config/O_Hex");
    // A relative value is ignored, and the folder falls back to .config under the home folder.
    wxSetEnv("XDG_CONFIG_HOME", "relative");
    EXPECT_EQ(FindConfigFolders().userFolder, wxGetHomeDir() + "/.config/O_Hex");
    if (had)
        wxSetEnv("XDG_CONFIG_HOME", saved);
    else
        wxUnsetEnv("XDG_CONFIG_HOME");
}

TEST(SettingsFile, WritesAndReadsBackThroughAFile)
{
    TempFolder folder;
    const wxString path = folder.File("new/O_Hex.ini");
    AppSettings settings;
    // The command holds a quote, a tab, a backslash and a dollar sign, so the round trip shows
    // these survive writing and reading unchanged.
    settings.asSpawnCmd.push_back("echo \"$HOME\"\tdone\\");
    settings.bToolBar = true;
    {
        // The inner scope flushes and destroys this config before the file is opened again for
        // reading.
        auto config = OpenSettingsFile(path);
        settings.Save(*config);
        ASSERT_TRUE(config->Flush());
    }
    AppSettings loaded;
    auto config = OpenSettingsFile(path);
    loaded.Load(*config);
    EXPECT_TRUE(loaded.bToolBar);
    ASSERT_EQ(loaded.asSpawnCmd.size(), 1u);
    EXPECT_EQ(loaded.asSpawnCmd[0], settings.asSpawnCmd[0]);
}

}  // namespace
