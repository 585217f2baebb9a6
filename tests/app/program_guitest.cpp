// Tests that start the program itself. Each start gets its own run-time folder, home and
// settings file (the settings live beside the executable, so each runs a link to the program
// in a folder of its own), so tests in parallel never hand over to each other.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/ipc.h"
#include "app/oxframe.h"
#include "app/waituntil.h"
#include "hexview/hexwnd.h"
#include "models/cmdline.h"
#include "platform/userruntime.h"
#include "settings/settingsfile.h"
#include "settings/viewsettings.h"
#include "support/doc_fixtures.h"
#include "support/guiutil_gui.h"
#include "support/scripted_prompts.h"
#include "toolkit/displayname_gui.h"
#include "toolkit/x11windows_gui.h"
#include "util/processlist.h"
#include "widgets/processlist_gui.h"

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

class ProgramProcess : public wxProcess {
public:
    void OnTerminate(int, int status) override
    {
        ended = true;
        exitCode = status;
    }
    bool ended = false;
    int exitCode = -1;
};

// One start of the program, killed if it outlives the test.
class ProgramRun {
public:
    ~ProgramRun()
    {
        if (m_pid > 0 && !m_process.ended) {
            wxKill(m_pid, wxSIGKILL);
            WaitUntil([this] { return m_process.ended; });
        }
    }

    // Sets a variable of the program's environment, or with an empty value removes it; call
    // before Start.
    void SetEnv(const std::string& name, const std::string& value) { m_env[name] = value; }

    // Starts the program linked into `folder`, in working folder `cwd`, with `runtime` as its
    // run-time folder (none when empty) and `folder` as its home.
    bool Start(const std::string& folder, const std::string& runtime, const std::string& cwd,
               const std::vector<std::string>& args, bool withDisplay = true)
    {
        wxArrayString items;
        items.Add(ProgramLink(folder));
        for (const std::string& arg : args)
            items.Add(wxString::FromUTF8(arg));
        return StartCommand(folder, runtime, cwd, items, withDisplay);
    }

    // Runs a shell script in which "$0" names the program; arguments written there in the
    // shell's words carry bytes that no text carries: "$(printf '\\351')" is the byte 0xE9.
    bool StartScript(const std::string& folder, const std::string& runtime,
                     const std::string& cwd, const std::string& script)
    {
        wxArrayString items;
        items.Add("/bin/sh");
        items.Add("-c");
        items.Add(wxString::FromUTF8(script));
        items.Add(ProgramLink(folder));
        return StartCommand(folder, runtime, cwd, items, true);
    }

    // Keeps the program's standard output for Output(); call before Start.
    void CaptureOutput() { m_process.Redirect(); }
    bool WaitForEnd(int limitSeconds = 30)
    {
        return WaitUntil(
            [this] {
                ReadOutput();
                return m_process.ended;
            },
            limitSeconds);
    }
    const std::string& Output()
    {
        ReadOutput();
        return m_output;
    }
    const std::string& ErrorOutput()
    {
        ReadOutput();
        return m_errorOutput;
    }
    long Pid() const { return m_pid; }
    int ExitCode() const { return m_process.exitCode; }

private:
    bool StartCommand(const std::string& folder, const std::string& runtime,
                      const std::string& cwd, const wxArrayString& items, bool withDisplay)
    {
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        if (!withDisplay) {
            env.env.erase("DISPLAY");
            env.env.erase("WAYLAND_DISPLAY");
        }
        if (runtime.empty())
            env.env.erase("XDG_RUNTIME_DIR");
        else
            env.env["XDG_RUNTIME_DIR"] = runtime;
        for (const auto& [name, value] : m_env) {
            if (value.empty())
                env.env.erase(name);
            else
                env.env[name] = value;
        }
        env.env["HOME"] = folder;
        env.env["XDG_CONFIG_HOME"] = folder + "/.config";
        env.cwd = cwd;
        std::vector<const wchar_t*> argv;
        for (const wxString& item : items)
            argv.push_back(item.wc_str());
        argv.push_back(nullptr);
        m_pid = wxExecute(argv.data(), wxEXEC_ASYNC, &m_process, &env);
        return m_pid > 0;
    }

    static wxString ProgramLink(const std::string& folder)
    {
        wxFileName built(wxStandardPaths::Get().GetExecutablePath());
        built.RemoveLastDir();
        built.SetFullName("ohex");
        const std::string link = folder + "/ohex";
        if (::link(built.GetFullPath().fn_str(), link.c_str()) != 0) {
            wxCopyFile(built.GetFullPath(), link);
            chmod(link.c_str(), 0755);
        }
        return link;
    }

    void ReadOutput()
    {
        ReadStream(m_process.GetInputStream(), m_output);
        ReadStream(m_process.GetErrorStream(), m_errorOutput);
    }

    static void ReadStream(wxInputStream* in, std::string& text)
    {
        char buffer[4096];
        while (in && in->CanRead()) {
            in->Read(buffer, sizeof buffer);
            if (in->LastRead() == 0)
                break;
            text.append(buffer, in->LastRead());
        }
    }

    ProgramProcess m_process;
    std::map<std::string, std::string> m_env;
    long m_pid = 0;
    std::string m_output;
    std::string m_errorOutput;
};

// Whether the display shows a window of the run with that title.
bool HasWindow(const ProgramRun& run, const std::string& title)
{
    for (const DisplayWindowTitle& window : ListDisplayWindowTitles())
        if (long(window.pid) == run.Pid() && window.title == title)
            return true;
    return false;
}

// Whether a window manager owns the screen of the test's display.
bool WindowManagerRuns()
{
    Display* x = gdk_x11_get_default_xdisplay();
    return XGetSelectionOwner(x, XInternAtom(x, "WM_S0", False)) != None;
}

// A process of the test's own (a window manager, a second X server), ended with the test.
class Helper {
public:
    ~Helper()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Starts `argv`; with `outputFd`, what it writes to descriptor 3 can be read from there.
    bool Start(std::vector<std::string> argv, int* outputFd = nullptr)
    {
        std::vector<char*> items;
        for (std::string& arg : argv)
            items.push_back(arg.data());
        items.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (outputFd) {
            if (pipe2(fds, O_CLOEXEC) != 0)
                return false;
            posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        }
        const bool started =
            posix_spawnp(&m_pid, items[0], &actions, nullptr, items.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (outputFd) {
            close(fds[1]);
            *outputFd = fds[0];
        }
        if (!started)
            m_pid = 0;
        return started;
    }

private:
    pid_t m_pid = 0;
};

// A second X server beside the test's own display.
class SecondDisplay {
public:
    // Its name, as ":N"; empty when no server could be started.
    std::string Start()
    {
        int fd = -1;
        if (!m_server.Start({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"},
                            &fd))
            return std::string();
        std::string number;
        char c = 0;
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, 30000) == 1 && read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        close(fd);
        return number.empty() ? std::string() : ":" + number;
    }

private:
    Helper m_server;
};

// Whether `folder` holds a local socket: a server listens there.
bool HoldsASocket(const std::string& folder)
{
    for (const std::string& name : FolderEntries(folder)) {
        struct stat status;
        if (lstat((folder + "/" + name).c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
            return true;
    }
    return false;
}

std::string PrivateFolder(const TempFolder& folder, const std::string& name)
{
    const std::string path = folder.File(name);
    mkdir(path.c_str(), 0700);
    return path;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { delete wxLog::SetActiveTarget(new wxLogStderr); }

    TempFolder folder;
};

TEST_F(ProgramTest, ShowsTheFileInARealWindow)
{
    std::ofstream(folder.File("shown.bin")) << "some bytes";
    ProgramRun run;
    ASSERT_TRUE(run.Start(folder.Path(), PrivateFolder(folder, "run"), folder.Path(), {"shown.bin"}));
    EXPECT_TRUE(WaitUntil([&run] { return HasWindow(run, "shown.bin - Oxbow Hex"); }));
}

// Standard output is a pipe here, as from a desktop: the program opens its own console
// window beside the main one, and what it prints still reaches the pipe.
TEST_F(ProgramTest, WithoutATerminalTheConsoleIsAWindowOfItsOwn)
{
    std::ofstream(folder.File("shown.bin")) << "some bytes";
    ProgramRun run;
    run.CaptureOutput();
    ASSERT_TRUE(
        run.Start(folder.Path(), PrivateFolder(folder, "run"), folder.Path(), {"shown.bin"}));
    EXPECT_TRUE(WaitUntil([&run] {
        return HasWindow(run, "OX Console") && HasWindow(run, "shown.bin - Oxbow Hex");
    }));
    EXPECT_TRUE(WaitUntil([&] { return run.Output().find("OX Console\n") != std::string::npos; }))
        << run.Output();

    // The process picker names the program by its main window, not the console opened first.
    ProcessWindowTitles* previous = InstallProcessWindowTitles(&DisplayProcessWindowTitles());
    ProcessList processes;
    InstallProcessWindowTitles(previous);
    wxString title;
    for (size_t i = 0; i < processes.GetCount(); ++i)
        if (long(processes.GetPid(i)) == run.Pid())
            title = processes.GetWindowTitle(i);
    EXPECT_EQ(title, "shown.bin - Oxbow Hex");
}

TEST_F(ProgramTest, HelpOnAFirstStartPrintsTheUsageAndOpensNoWindow)
{
    ProgramRun run;
    run.CaptureOutput();
    ASSERT_TRUE(run.Start(folder.Path(), PrivateFolder(folder, "run"), folder.Path(), {"-h"}));
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_NE(run.Output().find("--pid"), std::string::npos) << run.Output();
}

TEST_F(ProgramTest, WithoutADisplayHelpAndABadOptionAreAnsweredOnTheConsole)
{
    struct Case {
        const char* arg;
        int exitCode;
        bool onStandardOutput;
        const char* text;
    };
    for (const Case& c : {Case{"-h", 0, true, "--pid"}, Case{"--help", 0, true, "--pid"},
                          Case{"-x", 2, false, "Unknown option 'x'"},
                          Case{"--=", 2, false, "Unknown long option"}}) {
        TempFolder home;
        ProgramRun run;
        run.CaptureOutput();
        ASSERT_TRUE(run.Start(home.Path(), PrivateFolder(home, "run"), home.Path(), {c.arg}, false));
        ASSERT_TRUE(run.WaitForEnd());
        EXPECT_EQ(run.ExitCode(), c.exitCode) << c.arg << "\n" << run.ErrorOutput();
        const std::string& shown = c.onStandardOutput ? run.Output() : run.ErrorOutput();
        EXPECT_NE(shown.find(c.text), std::string::npos) << c.arg << "\n" << shown;
        EXPECT_NE(shown.find("--pid"), std::string::npos) << c.arg << "\n" << shown;
        EXPECT_EQ((c.onStandardOutput ? run.ErrorOutput() : run.Output()), "") << c.arg;
        // Nothing was opened: no settings file was written beside the program.
        EXPECT_FALSE(wxFileExists(home.File("O_Hex.ini"))) << c.arg;
    }
}

// With a display but a terminal for standard error, the answer is on the terminal too: no box,
// no window, no editor started after it.
TEST_F(ProgramTest, FromATerminalHelpAndABadOptionAreAnsweredThere)
{
    for (const char* arg : {"--help", "--bogus"}) {
        TempFolder home;
        ProgramRun run;
        run.CaptureOutput();
        ASSERT_TRUE(run.StartScript(home.Path(), PrivateFolder(home, "run"), home.Path(),
                                    std::string("exec script -qec \"'$0' ") + arg +
                                        "\" /dev/null </dev/null"));
        ASSERT_TRUE(run.WaitForEnd()) << arg << ": the program did not end";
        const bool help = std::string(arg) == "--help";
        EXPECT_EQ(run.ExitCode(), help ? 0 : 2) << arg;
        EXPECT_NE(run.Output().find(help ? "Usage: " : "Unknown long option 'bogus'"),
                  std::string::npos)
            << arg << "\n" << run.Output();
        EXPECT_FALSE(wxFileExists(home.File("O_Hex.ini"))) << arg;
    }
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    ScriptedPrompts prompts;
    const std::string runtime = PrivateFolder(folder, "run");
    wxString savedRuntime;
    const bool hadRuntime = wxGetEnv("XDG_RUNTIME_DIR", &savedRuntime);
    wxSetEnv("XDG_RUNTIME_DIR", runtime);
    const wxString savedCwd = wxGetCwd();
    SetConfigFolderOverride(folder.Path());

    // This test program is the first instance.
    const wxString runtimeFolder = GetRuntimeFolder();
    ASSERT_EQ(runtimeFolder, runtime);
    bool running = true;
    auto marker = CreateInstanceMarker(runtimeFolder, CurrentDisplayName(), running);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(running);
    std::ofstream(folder.File("first.bin")) << "first";
    auto* frame = new oxFrame(true, RebuildCommandLine(wxArrayString(1, "ohex")) + " " +
                                        QuoteCommandLineItem(folder.File("first.bin")),
                              GetIpcServiceName(runtimeFolder, CurrentDisplayName()));
    frame->Show();
    PumpEvents();
    ASSERT_EQ(frame->GetHexWnds().size(), 1u);

    // The second start names its file relative to its own folder.
    const std::string elsewhere = PrivateFolder(folder, "elsewhere");
    std::ofstream(elsewhere + "/second.bin") << "second";
    {
        ProgramRun second;
        ASSERT_TRUE(second.Start(PrivateFolder(folder, "home2"), runtime, elsewhere, {"second.bin"}));
        EXPECT_TRUE(WaitUntil([&] { return frame->GetHexWnds().size() == 2; }));
        ASSERT_TRUE(second.WaitForEnd());
        EXPECT_EQ(second.ExitCode(), 0);
    }
    EXPECT_TRUE(frame->GetNotebook()->IsShown());
    EXPECT_EQ(frame->GetTitle(), "second.bin - Oxbow Hex");
    EXPECT_EQ(wxGetCwd(), wxString(elsewhere));
    EXPECT_TRUE(prompts.shown.empty());

    // A help request from a second start is answered by this instance.
    {
        ProgramRun third;
        ASSERT_TRUE(third.Start(PrivateFolder(folder, "home3"), runtime, elsewhere, {"--help"}));
        EXPECT_TRUE(WaitUntil([&] { return !prompts.shown.empty(); }));
        ASSERT_TRUE(third.WaitForEnd());
        EXPECT_EQ(third.ExitCode(), 0);
    }
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("--pid"), std::string::npos);
    EXPECT_EQ(frame->GetHexWnds().size(), 2u);

    // From a terminal, help and a bad option are answered there and never handed over (the
    // opening of the files below shows that nothing handed over earlier was still on its way).
    struct TerminalCase {
        const char* arg;
        int exitCode;
        const char* text;
    };
    for (const TerminalCase& c : {TerminalCase{"-h", 0, "Usage: "},
                                  TerminalCase{"--bogus", 2, "Unknown long option 'bogus'"}}) {
        ProgramRun fromTerminal;
        fromTerminal.CaptureOutput();
        ASSERT_TRUE(fromTerminal.StartScript(
            PrivateFolder(folder, std::string("home-tty") + c.arg), runtime, elsewhere,
            std::string("exec script -qec \"'$0' ") + c.arg + "\" /dev/null </dev/null"));
        ASSERT_TRUE(fromTerminal.WaitForEnd());
        EXPECT_EQ(fromTerminal.ExitCode(), c.exitCode) << c.arg;
        EXPECT_NE(fromTerminal.Output().find(c.text), std::string::npos)
            << c.arg << "\n" << fromTerminal.Output();
        EXPECT_NE(fromTerminal.Output().find("--pid"), std::string::npos) << c.arg;
    }

    // The arguments a and b stay two files, though a file "a b" is there too.
    for (const char* name : {"a", "b", "a b"})
        std::ofstream(elsewhere + "/" + name) << name;
    {
        ProgramRun fourth;
        ASSERT_TRUE(fourth.Start(PrivateFolder(folder, "home4"), runtime, elsewhere, {"a", "b"}));
        EXPECT_TRUE(WaitUntil([&] { return frame->GetHexWnds().size() == 4; }));
        ASSERT_TRUE(fourth.WaitForEnd());
    }
    ASSERT_EQ(frame->GetHexWnds().size(), 4u);
    EXPECT_EQ(prompts.Texts("message").size(), 1u) << "a terminal's start was handed over";
    EXPECT_EQ(frame->GetHexWnds()[2]->GetTitle(), "a");
    EXPECT_EQ(frame->GetHexWnds()[3]->GetTitle(), "b");

    // A name whose bytes are not UTF-8 arrives whole.
    const std::string latin1 = elsewhere + "/\xE9.bin";
    std::ofstream(latin1) << "latin-1 name";
    {
        ProgramRun fifth;
        ASSERT_TRUE(fifth.StartScript(PrivateFolder(folder, "home5"), runtime, elsewhere,
                                      "exec \"$0\" \"$(printf '\\351.bin')\""));
        EXPECT_TRUE(WaitUntil([&] { return frame->GetHexWnds().size() == 5; }));
        ASSERT_TRUE(fifth.WaitForEnd());
    }
    ASSERT_EQ(frame->GetHexWnds().size(), 5u);
    ASSERT_TRUE(frame->GetHexWnds()[4]->State().GetSource());
    EXPECT_EQ(std::string(frame->GetHexWnds()[4]->State().GetSource()->GetFileName().fn_str()),
              latin1);
    EXPECT_EQ(frame->GetTitle(), "\uFFFD.bin - Oxbow Hex");

    frame->Destroy();
    PumpEvents();
    wxSetWorkingDirectory(savedCwd);
    if (hadRuntime)
        wxSetEnv("XDG_RUNTIME_DIR", savedRuntime);
    else
        wxUnsetEnv("XDG_RUNTIME_DIR");
}

// The running instance is stopped: it still accepts the connection (the kernel queues it) but
// never answers. The second start gives up after its bound, says so and runs on its own.
TEST_F(ProgramTest, AStoppedInstanceIsGivenUpOnAndTheStartRunsNormally)
{
    Helper wm;
    if (!wm.Start({"openbox"}))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it): "
                        "no window manager to give the message its focus";
    ASSERT_TRUE(WaitUntil(WindowManagerRuns)) << "openbox did not start";
    const std::string runtime = PrivateFolder(folder, "run");
    std::ofstream(folder.File("first.bin")) << "first";
    std::ofstream(folder.File("second.bin")) << "second";
    ProgramRun first;
    ASSERT_TRUE(first.Start(PrivateFolder(folder, "home1"), runtime, folder.Path(), {"first.bin"}));
    ASSERT_TRUE(WaitUntil([&] { return HasWindow(first, "first.bin - Oxbow Hex"); }));
    ASSERT_EQ(kill(pid_t(first.Pid()), SIGSTOP), 0);

    ProgramRun second;
    second.CaptureOutput();
    ASSERT_TRUE(second.Start(PrivateFolder(folder, "home2"), runtime, folder.Path(), {"second.bin"}));
    ASSERT_TRUE(WaitUntil([&] {
        return second.Output().find("did not answer") != std::string::npos;
    })) << "the second start still waits for the stopped instance";
    // Its message is answered by a key, as a user would (pressed again should the window
    // manager not have given it the focus yet).
    wxUIActionSimulator sim;
    EXPECT_TRUE(WaitUntil([&] {
        if (HasWindow(second, "second.bin - Oxbow Hex"))
            return true;
        sim.Char(WXK_RETURN);
        return WaitUntil([&] { return HasWindow(second, "second.bin - Oxbow Hex"); }, 2);
    }));
    kill(pid_t(first.Pid()), SIGCONT);
}

// Without XDG_RUNTIME_DIR, all displays of the user share the run-time folder; a start on one
// display never hands over to an instance on another.
TEST_F(ProgramTest, EachDisplayHasAnInstanceOfItsOwn)
{
    SecondDisplay other;
    const std::string otherDisplay = other.Start();
    if (otherDisplay.empty())
        GTEST_SKIP() << "no second X server (Xvfb) could be started";
    const std::string temp = PrivateFolder(folder, "tmp");
    const std::string shared = temp + wxString::Format("/O_Hex-%u", CurrentUserId()).ToStdString();
    std::ofstream(folder.File("first.bin")) << "first";
    std::ofstream(folder.File("second.bin")) << "second";

    ProgramRun first;
    first.SetEnv("TMPDIR", temp);
    first.SetEnv("DISPLAY", otherDisplay);
    ASSERT_TRUE(first.Start(PrivateFolder(folder, "home1"), "", folder.Path(), {"first.bin"}));
    ASSERT_TRUE(WaitUntil([&] { return HoldsASocket(shared); }))
        << "the instance on the other display serves no hand-over";

    ProgramRun second;
    second.SetEnv("TMPDIR", temp);
    ASSERT_TRUE(second.Start(PrivateFolder(folder, "home2"), "", folder.Path(), {"second.bin"}));
    EXPECT_TRUE(WaitUntil([&] { return HasWindow(second, "second.bin - Oxbow Hex"); }))
        << "the start on this display handed over to the other display";
    EXPECT_FALSE(first.WaitForEnd(0));
}

// A killed instance leaves its marker behind, also while its parent has not yet reaped it. The
// next start takes the marker over without a word, and later starts hand over to it.
TEST_F(ProgramTest, AKilledInstanceIsTakenOverSilently)
{
    for (const bool reaped : {true, false}) {
        TempFolder run;
        const std::string runtime = PrivateFolder(run, "run");
        for (const char* name : {"first.bin", "second.bin", "third.bin"})
            std::ofstream(run.File(name)) << name;

        // Started by a shell that then becomes a process that never reaps it.
        ProgramRun parent;
        const std::string pidFile = run.File("first.pid");
        ASSERT_TRUE(parent.StartScript(PrivateFolder(run, "home1"), runtime, run.Path(),
                                       "\"$0\" first.bin & echo $! >first.pid; " +
                                           std::string(reaped ? "wait" : "exec sleep 600")));
        long first = 0;
        ASSERT_TRUE(WaitUntil([&] { return (std::ifstream(pidFile) >> first) && first > 0; }));
        ASSERT_TRUE(WaitUntil([&] {
            for (const DisplayWindowTitle& window : ListDisplayWindowTitles())
                if (long(window.pid) == first && window.title == "first.bin - Oxbow Hex")
                    return true;
            return false;
        }));
        ASSERT_EQ(kill(pid_t(first), SIGKILL), 0);
        if (reaped) {
            ASSERT_TRUE(parent.WaitForEnd());
        }

        ProgramRun second;
        ASSERT_TRUE(second.Start(PrivateFolder(run, "home2"), runtime, run.Path(), {"second.bin"}));
        // A message would come before the window, and nobody answers it here.
        EXPECT_TRUE(WaitUntil([&] { return HasWindow(second, "second.bin - Oxbow Hex"); }))
            << (reaped ? "reaped" : "not reaped");

        ProgramRun third;
        ASSERT_TRUE(third.Start(PrivateFolder(run, "home3"), runtime, run.Path(), {"third.bin"}));
        EXPECT_TRUE(third.WaitForEnd()) << (reaped ? "reaped" : "not reaped");
        EXPECT_TRUE(WaitUntil([&] { return HasWindow(second, "third.bin - Oxbow Hex"); }))
            << (reaped ? "reaped" : "not reaped");
        for (const DisplayWindowTitle& window : ListDisplayWindowTitles()) {
            if (long(window.pid) == second.Pid()) {
                EXPECT_TRUE(window.title == "third.bin - Oxbow Hex" || window.title == "OX Console")
                    << window.title;
            }
        }
    }
}

// The window of the run whose title ends in `suffix`; 0 while there is none.
unsigned long WindowOf(const ProgramRun& run, const std::string& suffix)
{
    for (const DisplayWindowTitle& window : ListDisplayWindowTitles())
        if (long(window.pid) == run.Pid() && window.title.size() >= suffix.size() &&
            window.title.compare(window.title.size() - suffix.size(), suffix.size(), suffix) == 0)
            return window.window;
    return 0;
}

// A client window's size with the window manager's frame around it.
wxSize FramedSize(unsigned long id)
{
    Display* x = gdk_x11_get_default_xdisplay();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, Window(id), &attributes))
        return wxSize();
    wxSize size(attributes.width, attributes.height);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, Window(id), XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const auto* extents = reinterpret_cast<const long*>(data);
        size += wxSize(int(extents[0] + extents[1]), int(extents[2] + extents[3]));
    }
    if (data)
        XFree(data);
    return size;
}

// The width the program last reported for its hex view ("Resizing HexWnd to (W x H)."); -1
// before the first.
int LastHexViewWidth(const std::string& output)
{
    const char kReport[] = "Resizing HexWnd to (";
    const size_t at = output.rfind(kReport);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + sizeof kReport - 1);
}

// Standard error's lines from GTK, GLib or Pango that warn or are critical.
std::vector<std::string> ToolkitMessages(const std::string& errors)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos)
            end = errors.size();
        const std::string line = errors.substr(start, end - start);
        start = end + 1;
        const bool fromToolkit = line.find("Gtk-") != std::string::npos ||
                                 line.find("GLib-") != std::string::npos ||
                                 line.find("Pango-") != std::string::npos;
        if (fromToolkit && (line.find("CRITICAL") != std::string::npos ||
                            line.find("WARNING") != std::string::npos))
            found.push_back(line);
    }
    return found;
}

// A first start (no settings yet) under a window manager, from a desktop: the frame opens at
// no less than 600 x 500 and wide enough for the hex view's 16 bytes a line with every pane,
// keeps that while the user resizes it, and GTK and GLib have nothing to complain about.
TEST_F(ProgramTest, AFirstStartOpensWideEnoughAndResizesWithoutAToolkitMessage)
{
    Helper wm;
    if (!wm.Start({"openbox"}))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it): "
                        "no window manager to frame the window";
    ASSERT_TRUE(WaitUntil(WindowManagerRuns)) << "openbox did not start";
    // What a 16-byte line of the default settings needs, the view's scroll bar included.
    LastUsedViewSettings() = ViewSettings();
    int needed = 0;
    {
        wxFrame parent(nullptr, wxID_ANY, wxString());
        auto* view = new HexWnd(&parent, nullptr);
        ASSERT_EQ(view->State().GetSettings().iLineBytes, 16);
        needed = view->State().GetLineWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, view);
    }

    ProgramRun run;
    run.CaptureOutput();
    ASSERT_TRUE(
        run.Start(PrivateFolder(folder, "home"), PrivateFolder(folder, "run"), folder.Path(), {}));
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = WindowOf(run, " - Oxbow Hex")) != 0; }));
    // Its size settles once the window manager has framed it and the hex view is laid out.
    wxSize size;
    ASSERT_TRUE(WaitUntil([&] {
        size = FramedSize(window);
        return size.x >= 600 && size.y >= 500 && LastHexViewWidth(run.Output()) >= needed;
    })) << size.x
        << " x " << size.y << ", hex view " << LastHexViewWidth(run.Output()) << " of " << needed
        << "\n"
        << run.Output();

    Display* x = gdk_x11_get_default_xdisplay();
    for (const wxSize& asked : {wxSize(1600, 1000), wxSize(800, 600), wxSize(1024, 768),
                                wxSize(600, 500), wxSize(1280, 900)}) {
        SCOPED_TRACE(std::to_string(asked.x) + "x" + std::to_string(asked.y));
        const size_t before = run.Output().size();
        XResizeWindow(x, Window(window), unsigned(asked.x), unsigned(asked.y));
        XFlush(x);
        // The hex view is laid out again for the new size (never narrower than its lines).
        EXPECT_TRUE(WaitUntil([&] {
            return run.Output().find("Resizing HexWnd to (", before) != std::string::npos &&
                   LastHexViewWidth(run.Output()) >= needed;
        })) << "hex view "
            << LastHexViewWidth(run.Output()) << " of " << needed;
    }
    EXPECT_EQ(ToolkitMessages(run.ErrorOutput()), std::vector<std::string>()) << run.ErrorOutput();
}

// A name whose bytes are not UTF-8, as old media have them, opens from the command line.
TEST_F(ProgramTest, ANameThatIsNotUtf8OpensFromTheCommandLine)
{
    const std::string name = "\xE9t\xE9.bin";
    std::ofstream(folder.File(name)) << "latin-1 name";
    ProgramRun run;
    ASSERT_TRUE(run.StartScript(PrivateFolder(folder, "home"), PrivateFolder(folder, "run"),
                                folder.Path(), "exec \"$0\" \"$(printf '\\351t\\351.bin')\""));
    EXPECT_TRUE(WaitUntil([&] { return HasWindow(run, "\uFFFDt\uFFFD.bin - Oxbow Hex"); }));
    // The very file: no other one was made under a name of other bytes.
    EXPECT_EQ(FolderEntries(folder.Path()),
              (std::vector<std::string>{"home", "run", name}));
}

} // namespace
