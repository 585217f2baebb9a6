/*
 * Tests where the settings file is placed and how it is read and written. ChooseConfigFile and
 * ChooseSettingsFile pick between the executable's folder and the user folder according to which
 * files exist and what may be written. OpenSettingsFile and SettingsFile skip lines the toolkit
 * cannot read, noting them on standard output, and Flush reports a failed save in a single message
 * through the prompts. FailOnLog and RefuseWriting take over the log target and the file-open hook
 * for their lifetime and hand them back in their destructors.
 */
#include "settings/settingsfile.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "platform/fileio.h"
#include "settings/appsettings.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// The executable's folder "bin" (made) and the user folder "config/O_Hex" (not yet made).
ConfigFolders TestFolders(const TempFolder& folder)
{
    ConfigFolders folders;
    folders.executableFolder = folder.File("bin");
    folders.userFolder = folder.File("config/O_Hex");
    // Only the executable's folder exists, so a choice of the user folder never depends on it
    // already being there.
    EXPECT_TRUE(wxFileName::Mkdir(folders.executableFolder));
    return folders;
}

TEST(SettingsFile, BesideTheExecutableOrInTheUserFolder)
{
    TempFolder folder;
    ConfigFolders folders = TestFolders(folder);
    // Only structures.ini exists beside the executable; O_Hex.ini does not exist yet.
    std::ofstream(folder.File("bin/structures.ini")) << "\n";

    const wxString beside = folder.File("bin/O_Hex.ini");
    const wxString inUserFolder = folder.File("config/O_Hex/O_Hex.ini");
    // With no settings file present, the folder's writability alone decides: writable keeps it
    // beside the executable, otherwise it goes to the user folder.
    folders.executableFolderWritable = true;
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), beside);
    folders.executableFolderWritable = false;
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), inUserFolder);
    // A file that is already there is used even in a folder we cannot write.
    EXPECT_EQ(ChooseConfigFile(kStructuresFileName, folders), folder.File("bin/structures.ini"));
    // Once the settings file exists beside the executable, it is chosen even though the folder is
    // still flagged unwritable.
    std::ofstream(beside.ToStdString()) << "\n";
    EXPECT_EQ(ChooseConfigFile(kSettingsFileName, folders), beside);
}

TEST(SettingsFile, UserFolderFollowsXdgConfigHome)
{
    wxString saved;
    // The variable is saved and restored at the end, because FindConfigFolders reads it and other
    // tests in the process run after this one.
    const bool had = wxGetEnv("XDG_CONFIG_HOME", &saved);
    wxSetEnv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(FindConfigFolders().userFolder, "/somewhere/config/O_Hex");
    // A relative XDG_CONFIG_HOME is ignored and the default under the home directory is used
    // instead.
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
    // Quotes, a dollar sign, a tab and a trailing backslash all need escaping in an ini line, so
    // this round trip checks the escaping both ways.
    settings.asSpawnCmd.push_back("echo \"$HOME\"\tdone\\");
    settings.bToolBar = true;
    {
        // The inner scope destroys the first config before the file is opened again to read it
        // back.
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

// Reads the whole file as raw text for comparison with the expected written form.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Anything the toolkit logs fails the test: in the program it would be a message box.
class FailOnLog : public wxLog {
public:
    // The constructor installs this object as the active target and keeps the previous one for the
    // destructor, so nested instances must end in reverse order.
    FailOnLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~FailOnLog() override { wxLog::SetActiveTarget(m_previous); }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override
    {
        // This is a non-fatal failure, so the test goes on and every logged message is reported.
        ADD_FAILURE() << "the toolkit logged: " << text.utf8_str();
    }

private:
    wxLog* m_previous;
};

// Refuses opening `path` for writing, as for a user who may only read it.
class RefuseWriting {
public:
    explicit RefuseWriting(const std::string& path)
    {
        // The hook returns an errno value to refuse an open, or 0 to allow it. Only opens for
        // writing of exactly this path are refused, so the file can still be read.
        SetFileOpenHook([path](const wxString& opened, bool readWrite) {
            return readWrite && opened == wxString::FromUTF8(path) ? EACCES : 0;
        });
    }
    // Clears the hook entirely rather than restoring any earlier hook.
    ~RefuseWriting() { SetFileOpenHook(nullptr); }
};

TEST(SettingsFile, SkipsLinesTheToolkitCannotReadAndDropsThemOnWriting)
{
    struct Case {
        std::string text;
        const char* kept;     // the file once written back
        const char* skipped;  // in the note on standard output
    };
    // The zero-character case passes the length 12 explicitly so the string keeps the embedded
    // zero byte and the text after it.
    const std::vector<Case> cases = {
        {"a=1\n=x\nb=2\n", "a=1\nb=2\n", "line 2 skipped (no key): =x"},
        {"k=\"a\"b\nj=\"q\"\n", "j=\"q\"\n", "line 1 skipped (a double quote"},
        {"end=back\\\n", "", "line 1 skipped (a backslash at its end)"},
        {"no equals\n; note\n", "; note\n", "line 1 skipped (no \"=\")"},
        {"a=1\nA=2\n", "a=1\n", "line 2 skipped (a repeated key): A=2"},
        {"!a=1\n", "", "a leading \"!\""},
        {std::string("nul=a\0b\nz=1\n", 12), "z=1\n", "line 1 skipped (a zero character)"},
        // A skipped group line takes its entries along: they would land in another group.
        {"[g]\na=1\n[h]\nb=2\n[G]\nc=3\n[i]\nd=4\n", "[g]\na=1\n[h]\nb=2\n[i]\nd=4\n",
         "line 6 skipped (an entry of a skipped group line): c=3"},
        {"[g/]\nx=1\n", "", "line 1 skipped (a group path"},
        {"[]\nx=1\n", "", "line 1 skipped (an empty group name)"},
        {"[g\nx=1\n", "", "line 1 skipped (a group line without \"]\")"},
        {"[g] x\n", "", "line 1 skipped (text after a group line)"},
        {"a=1\r\nb=2\rc=3", "a=1\nb=2\nc=3\n", nullptr},
        // One line in another encoding reads as Latin-1 alone; the others stay UTF-8.
        {"a=caf\xC3\xA9\nb=\xFF\nc=\xE2\x82\xAC\n", "a=caf\xC3\xA9\nb=\xC3\xBF\nc=\xE2\x82\xAC\n",
         "line 2 is not UTF-8 and was read as Latin-1: b=\xC3\xBF"},
        {"\xEF\xBB\xBF" "a=\xC3\xA9\n", "a=\xC3\xA9\n", nullptr},
    };
    // FailOnLog is created once for all cases: a skipped line must only be noted on standard
    // output, never logged by the toolkit.
    FailOnLog failOnLog;
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.File("O_Hex.ini");
        // Binary mode writes the carriage returns and non-UTF-8 bytes exactly as given.
        std::ofstream(path, std::ios::binary) << c.text;
        // The note is printed while the file is read, so capturing stdout must surround
        // OpenSettingsFile.
        testing::internal::CaptureStdout();
        auto config = OpenSettingsFile(path);
        const std::string note = testing::internal::GetCapturedStdout();
        if (c.skipped) {
            EXPECT_NE(note.find(c.skipped), std::string::npos) << c.text << "\n" << note;
        } else {
            EXPECT_EQ(note, "") << c.text;
        }
        // Flush writes back only the kept lines. Carriage returns become newlines, a final newline
        // is added, the byte order mark is dropped and a Latin-1 line is written as UTF-8.
        ASSERT_TRUE(config->Flush()) << c.text;
        EXPECT_EQ(FileText(path), c.kept) << c.text;
    }
}

TEST(SettingsFile, KeptLinesReadAsBefore)
{
    TempFolder folder;
    const std::string path = folder.File("O_Hex.ini");
    // Skipped lines do not disturb the valid keys around them.
    std::ofstream(path) << "=x\nbToolBar=1\nk=\"a\"b\nasFindText=\" padded \"\n";
    testing::internal::CaptureStdout();
    auto config = OpenSettingsFile(path);
    // The skip note is discarded; only the values read matter here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(config->Read("bToolBar", 0L), 1);
    // The surrounding quotes are removed and the spaces inside them are kept.
    EXPECT_EQ(config->Read("asFindText", ""), " padded ");
    EXPECT_FALSE(config->HasEntry("k"));
}

TEST(SettingsFile, AFileBesideTheProgramThatCannotBeWrittenSeedsTheUserFolder)
{
    TempFolder folder;
    ConfigFolders folders = TestFolders(folder);
    const std::string beside = folder.File("bin/O_Hex.ini");
    const wxString inUserFolder = folder.File("config/O_Hex/O_Hex.ini");

    folders.executableFolderWritable = false;
    EXPECT_EQ(ChooseSettingsFile(folders).path, inUserFolder);
    // An empty seed means there is no file to copy settings from.
    EXPECT_EQ(ChooseSettingsFile(folders).seed, "");
    folders.executableFolderWritable = true;
    EXPECT_EQ(ChooseSettingsFile(folders).path, beside);

    // From here a settings file exists beside the executable.
    std::ofstream(beside) << "bToolBar=1\nnRecentChoices=7\n";
    folders.executableFolderWritable = false;
    // Writable itself, the file is used where it is.
    EXPECT_EQ(ChooseSettingsFile(folders).path, beside);

    // From here the file beside the executable cannot be opened for writing. Whatever the folder's
    // state, the user folder is chosen, seeded from that file.
    RefuseWriting refused(beside);
    for (bool folderWritable : {false, true}) {
        folders.executableFolderWritable = folderWritable;
        const SettingsFileChoice choice = ChooseSettingsFile(folders);
        EXPECT_EQ(choice.path, inUserFolder);
        EXPECT_EQ(choice.seed, beside);
    }
    {
        // The user folder is created here, before the settings file is written into it.
        wxFileName::Mkdir(folders.userFolder, 0700, wxPATH_MKDIR_FULL);
        // While the user's file does not exist, values are read from the seed; writes go to the
        // user's file.
        SettingsFile config(inUserFolder, beside);
        EXPECT_EQ(config.Read("nRecentChoices", 0L), 7);
        config.Write("bToolBar", 0L);
        ASSERT_TRUE(config.Flush());
    }
    // The seed file is unchanged, so the write went only to the user's file.
    EXPECT_EQ(FileText(beside), "bToolBar=1\nnRecentChoices=7\n");
    // Once the user's own file exists, it alone counts.
    SettingsFile config(inUserFolder, beside);
    EXPECT_EQ(config.Read("bToolBar", 1L), 0);
    // The seeded value is still read from the user's file alone, so the flush above wrote the
    // seeded entries together with the change.
    EXPECT_EQ(config.Read("nRecentChoices", 0L), 7);
}

TEST(SettingsFile, AFailedWriteSaysSoInOneMessageOfOurOwn)
{
    ScriptedPrompts prompts;
    FailOnLog failOnLog;
    TempFolder folder;
    // A file where the settings file's folder should be: neither a temporary file beside it
    // nor the file itself can be made, even for root.
    std::ofstream(folder.File("blocker")) << "x";
    // The parent of this path is a regular file, so creating the settings file must fail.
    const wxString path = folder.File("blocker/O_Hex.ini");
    auto config = OpenSettingsFile(path);
    config->Write("bToolBar", 1L);
    EXPECT_FALSE(config->Flush());
    // Exactly one message prompt, and FailOnLog ensures the toolkit added no message of its own.
    const std::vector<std::string> messages = prompts.Texts("message");
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 returns 0 only when the message starts with this text.
    EXPECT_EQ(messages[0].rfind("Couldn't save the settings to " + path.ToStdString(), 0), 0u)
        << messages[0];
}

TEST(SettingsFile, AFileThatCouldNotBeReadIsNeverOverwritten)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    const std::string path = folder.File("O_Hex.ini");
    std::ofstream(path) << "bToolBar=1\n";
    // Every open is refused, including the one for reading, so the existing file cannot be read.
    SetFileOpenHook([](const wxString&, bool) { return EACCES; });
    testing::internal::CaptureStdout();
    auto config = OpenSettingsFile(path);
    const std::string note = testing::internal::GetCapturedStdout();
    // The hook is cleared before writing, yet Flush still fails: a file that could not be read is
    // not written over.
    SetFileOpenHook(nullptr);
    EXPECT_NE(note.find("Couldn't read the settings file " + path), std::string::npos) << note;
    config->Write("bToolBar", 0L);
    EXPECT_FALSE(config->Flush());
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    // The original contents survive the failed save.
    EXPECT_EQ(FileText(path), "bToolBar=1\n");
}

}  // namespace
