// Tests that start the program itself. Each start gets its own run-time folder, home and
// settings file (the settings live beside the executable, so each runs a link to the program
// in a folder of its own), so tests in parallel never hand over to each other.
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/ipc.h"
#include "app/oxframe.h"
#include "app/waituntil.h"
#include "hexview/hexwnd.h"
#include "models/cmdline.h"
#include "platform/x11windows_gui.h"
#include "settings/settingsfile.h"
#include "support/doc_fixtures.h"
#include "support/guiutil_gui.h"
#include "support/scripted_prompts.h"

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

    // Starts the program linked into `folder`, in working folder `cwd`, with `runtime` as its
    // run-time folder and `folder` as its home.
    bool Start(const std::string& folder, const std::string& runtime, const std::string& cwd,
               const std::vector<std::string>& args, bool withDisplay = true)
    {
        const wxString program = ProgramLink(folder);
        wxExecuteEnv env;
        wxGetEnvMap(&env.env);
        if (!withDisplay) {
            env.env.erase("DISPLAY");
            env.env.erase("WAYLAND_DISPLAY");
        }
        env.env["XDG_RUNTIME_DIR"] = runtime;
        env.env["HOME"] = folder;
        env.env["XDG_CONFIG_HOME"] = folder + "/.config";
        env.cwd = cwd;
        wxArrayString items;
        items.Add(program);
        for (const std::string& arg : args)
            items.Add(wxString::FromUTF8(arg));
        m_pid = wxExecute(RebuildCommandLine(items), wxEXEC_ASYNC, &m_process, &env);
        return m_pid > 0;
    }

    // Keeps the program's standard output for Output(); call before Start.
    void CaptureOutput() { m_process.Redirect(); }
    bool WaitForEnd()
    {
        return WaitUntil([this] {
            ReadOutput();
            return m_process.ended;
        });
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
    auto marker = CreateInstanceMarker(runtimeFolder, running);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(running);
    std::ofstream(folder.File("first.bin")) << "first";
    auto* frame = new oxFrame(true, RebuildCommandLine(wxArrayString(1, "ohex")) + " " +
                                        QuoteCommandLineItem(folder.File("first.bin")),
                              GetIpcServiceName(runtimeFolder));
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
    EXPECT_EQ(frame->GetHexWnds()[2]->GetTitle(), "a");
    EXPECT_EQ(frame->GetHexWnds()[3]->GetTitle(), "b");

    frame->Destroy();
    PumpEvents();
    wxSetWorkingDirectory(savedCwd);
    if (hadRuntime)
        wxSetEnv("XDG_RUNTIME_DIR", savedRuntime);
    else
        wxUnsetEnv("XDG_RUNTIME_DIR");
}

} // namespace
