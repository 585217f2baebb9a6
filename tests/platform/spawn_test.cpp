/*
 * Tests command lookup and child processes: FindCommand searches a colon-separated path and then a
 * working directory for an executable, SpawnPiped must report a failed start without leaking
 * descriptors, and ReapChild must tell a normal exit from a death by signal.
 */
#include "platform/spawn.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/doc_fixtures.h"

namespace {

void MakeFile(const std::string& path, mode_t mode)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The content is a one-line shell script; the tests change only the mode to make a file
    // executable or not.
    WriteWholeFile(path, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

size_t OpenDescriptors()
{
    // The iterator holds its own descriptor while counting, but every call counts it the same way,
    // so two counts can still be compared.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                std::filesystem::directory_iterator()));
}

TEST(FindCommand, TakesNamesWithASlashAsGivenAndSearchesThePathThenTheDirectory)
{
    TempFolder folder;
    MakeFile(folder.File("bin/tool"), 0755);
    MakeFile(folder.File("bin/plain"), 0644);
    MakeFile(folder.File("bin/local"), 0644);
    MakeFile(folder.File("work/local"), 0755);
    MakeFile(folder.File("work/sub/deep"), 0755);
    // A folder named tool comes first on the search path; the expected results show it is passed
    // over, not taken as the command.
    std::filesystem::create_directories(folder.File("dirs/tool"));
    // An empty entry stands for no folder, not for the current one.
    const wxString searchPath = "::" + folder.File("dirs") + "::" + folder.File("bin") + ":";
    const wxString work = folder.File("work");

    struct Case {
        std::string name;
        wxString directory;
        wxString found;
    };
    // Files of mode 0644 are skipped, so local falls through to the executable copy in work. A
    // name with a slash is checked against the directory but returned as written, and subfolders
    // are never searched for a bare name.
    const Case cases[] = {
        {folder.File("bin/tool"), "", folder.File("bin/tool")},
        {"tool", "", folder.File("bin/tool")},
        {"tool", work, folder.File("bin/tool")},
        {"plain", work, ""},
        {folder.File("bin/plain"), "", ""},
        {"local", work, folder.File("work/local")},
        {"sub/deep", work, "sub/deep"},
        {"sub/deep", "", ""},
        {"deep", work, ""},
        {"missing", work, ""},
        {"", work, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCommand(c.name, searchPath, c.directory), c.found)
            << c.name << " in " << c.directory;
}

// A zero byte ends no name: what comes before it is another file, which is never taken.
TEST(FindCommand, ANameOrFolderHoldingAZeroByteMatchesNothing)
{
    TempFolder folder;
    MakeFile(folder.File("bin/tool"), 0755);
    // A one-character string holding NUL; added to a name, a path or a folder, it must make each
    // lookup fail.
    const wxString zero(wxUniChar(0));
    const wxString tool = folder.File("bin/tool");
    EXPECT_EQ(FindCommand(tool + zero + "x", "", ""), "");
    EXPECT_EQ(FindCommand("tool" + zero, folder.File("bin"), ""), "");
    EXPECT_EQ(FindCommand("missing", tool + zero, ""), "");
    EXPECT_EQ(FindCommand("tool", "", folder.File("bin") + zero), "");
    EXPECT_EQ(FindCommand("tool", folder.File("bin"), ""), tool);
}

TEST(FindCommand, AnEmptyDirectoryIsTheCurrentFolder)
{
    TempFolder folder;
    MakeFile(folder.File("here"), 0755);
    // The working folder belongs to the whole test process, so it is put back at the end.
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    EXPECT_EQ(FindCommand("here", "", ""), wxString(folder.File("here")));
    EXPECT_EQ(FindCommand("./here", "", ""), "./here");
    std::filesystem::current_path(previous);
}

TEST(SpawnPiped, ReportsAStartThatFailsAndLeavesNothingOpen)
{
    const size_t open = OpenDescriptors();
    PipedChild child;
    int error = 0;
    // The working folder does not exist, so the child cannot start; pid and input must be left at
    // -1.
    EXPECT_EQ(SpawnPiped("/bin/true", {"true"}, "/no/such/folder", child, error),
              SpawnFailure::Start);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(child.pid, -1);
    EXPECT_EQ(child.input, -1);
    EXPECT_EQ(OpenDescriptors(), open);
}

TEST(ReapChild, TellsAnExitCodeFromASignal)
{
    struct Case {
        std::vector<wxString> argv;
        ChildExit::Kind kind;
        int value;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 3"}, ChildExit::Kind::Exited, 3},
        {{"sh", "-c", "kill -KILL $$"}, ChildExit::Kind::Signalled, SIGKILL},
    };
    for (const Case& c : cases) {
        PipedChild child;
        int error = 0;
        ASSERT_EQ(SpawnPiped("/bin/sh", c.argv, "", child, error), SpawnFailure::None);
        // Both pipe ends are closed before reaping, so neither the child nor the test waits on a
        // pipe.
        close(child.input);
        close(child.output);
        const ChildExit exit = ReapChild(child.pid, 10000);
        EXPECT_EQ(exit.kind, c.kind) << c.argv[2];
        EXPECT_EQ(exit.value, c.value) << c.argv[2];
    }
}

} // namespace
