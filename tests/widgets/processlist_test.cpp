#include "util/processlist.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scripted_prompts.h"

namespace fs = std::filesystem;

namespace {

std::string OwnName()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string exe(path, length > 0 ? length : 0);
    return exe.substr(exe.rfind('/') + 1);
}

// A small proc tree: a process with an executable, one whose executable cannot be read (as a
// kernel thread or another user's process), one that vanished, one whose executable was
// replaced, and entries that are no processes.
class FakeProc {
public:
    FakeProc()
        : m_root(testing::TempDir() + "/processlist_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        Process(300, "Editor", "/opt/tools/Hex-Editor");
        Process(100, "kworker/0:1", "");
        fs::create_directories(m_root + "/250"); // exited while being listed
        fs::create_directories(m_root + "/self");
        std::ofstream(m_root + "/uptime") << "1.0 1.0\n";
        Process(200, "hex-editor", "/usr/bin/hex-editor");
        Process(400, "updated", "/usr/bin/updated (deleted)");
    }
    ~FakeProc()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string& Root() const { return m_root; }

private:
    void Process(int pid, const std::string& comm, const std::string& exe)
    {
        std::string dir = m_root + "/" + std::to_string(pid);
        fs::create_directories(dir);
        std::ofstream(dir + "/comm") << comm << "\n";
        if (!exe.empty())
            fs::create_symlink(exe, dir + "/exe");
    }

    std::string m_root;
};

// Process 300 is like this program started from a desktop: its console comes first, and a
// dialog larger than the main window is open.
class FixedTitles : public ProcessWindowTitles {
public:
    std::vector<ProcessWindow> ListWindowTitles() override
    {
        return {{300, "OX Console", false, 400 * 300},
                {999, "Not listed", false, 100},
                {300, "Main window", false, 880 * 475},
                {300, "Big dialog", true, 1200 * 900},
                {200, "Tool window", true, 200 * 100},
                {400, "First of equals", false, 500},
                {400, "Second of equals", false, 500}};
    }
};

TEST(ProcessList, FindsItsOwnProcess)
{
    ProcessList list;
    ASSERT_GT(list.GetCount(), 0u);
    const wxString name = wxString::FromUTF8(OwnName().c_str());
    EXPECT_EQ(list.GetNameByPid(getpid()), name);
    bool found = false;
    for (size_t i = 0; i < list.GetCount(); ++i)
        if (list.GetPid(i) == static_cast<uint32_t>(getpid())) {
            found = true;
            EXPECT_EQ(list.GetName(i), name);
            EXPECT_TRUE(list.GetPath(i).EndsWith("/" + name));
            EXPECT_EQ(list.GetIconIndex(i), -1);
            EXPECT_EQ(list.GetDescription(i), "");
        }
    EXPECT_TRUE(found);
    // Other copies of this test program may be running: any of them will do.
    uint32_t pid = list.FindPid(name.Upper());
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(list.GetNameByPid(pid), name);
}

TEST(ProcessList, SnapshotOfAProcTree)
{
    FakeProc proc;
    ProcessList list(proc.Root());
    ASSERT_EQ(list.GetCount(), 4u);
    struct Row {
        uint32_t pid;
        const char* name;
        const char* path;
    } rows[] = {
        {100, "kworker/0:1", ""}, // no executable: the short name, no path
        {200, "hex-editor", "/usr/bin/hex-editor"},
        {300, "Hex-Editor", "/opt/tools/Hex-Editor"},
        {400, "updated", "/usr/bin/updated (deleted)"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.GetPid(i), rows[i].pid);
        EXPECT_EQ(list.GetName(i), rows[i].name);
        EXPECT_EQ(list.GetPath(i), rows[i].path);
        EXPECT_EQ(list.GetWindowTitle(i), "");
        EXPECT_EQ(list.GetIconIndex(i), -1);
    }
    EXPECT_EQ(list.FindPid("HEX-EDITOR"), 200u); // the first match, ignoring case
    EXPECT_EQ(list.FindPid("KWorker/0:1"), 100u);
    EXPECT_EQ(list.FindPid("missing"), 0u);
    EXPECT_EQ(list.GetNameByPid(300), "Hex-Editor");
    EXPECT_EQ(list.GetNameByPid(250), "");
}

TEST(ProcessList, TheMainWindowGivesTheTitle)
{
    FakeProc proc;
    FixedTitles titles;
    ProcessWindowTitles* previous = InstallProcessWindowTitles(&titles);
    ProcessList list(proc.Root());
    InstallProcessWindowTitles(previous);
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetWindowTitle(0), "");
    EXPECT_EQ(list.GetWindowTitle(1), "Tool window"); // only a window that belongs to another
    EXPECT_EQ(list.GetWindowTitle(2), "Main window");
    EXPECT_EQ(list.GetWindowTitle(3), "First of equals");
}

TEST(ProcessList, FailedSnapshotIsReportedAndEmpty)
{
    ScriptedPrompts prompts;
    ProcessList list("/no/such/proc");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.FindPid("anything"), 0u);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(prompts.Texts("message")[0],
              "Cannot list the running processes (/no/such/proc):\n"
              "Code 2: No such file or directory\n");
}

} // namespace
