/*
 * Tests a pipe pump that starts a command, writes a document's bytes (all of them or a selection)
 * to its standard input, copies what the command prints to a console sink, and reports a
 * PipeOutcome. Each test goes through the fixture's Run, which builds a MemoryDoc of scrambled
 * bytes and a PipeJob for it. ScriptedPrompts records the progress, question and message prompts
 * and can script their answers, and RecordingConsole keeps the full console transcript for
 * searching. TearDown checks after each test that no child process is left unreaped, so every
 * path, including cancel and document close, must reap its command.
 */
#include "tools/pipepump.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "document/hexdoc.h"
#include "platform/startup.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "util/numformat.h"

namespace {

using Words = std::vector<wxString>;

// Appends each write to text, so tests can search the whole transcript, including output that came
// in several pieces.
class RecordingConsole : public ConsoleSink {
public:
    void Write(const char* data, size_t size) override { text.append(data, size); }
    std::string text;
};

// More than a pipe's buffer of 64 KiB.
const size_t kLarge = 1 << 20;

class PipePumpTest : public ::testing::Test {
protected:
    // As the program starts: a write to a pipe without reader fails instead of ending it.
    static void SetUpTestSuite() { PrepareProcessStart(); }

    // waitpid(-1, WNOHANG) returns -1 with ECHILD only when the process has no children at all; a
    // running child gives 0 and a finished, unreaped one gives its pid. errno is zeroed first so
    // that a stale ECHILD cannot pass the check.
    void TearDown() override
    {
        // Every command was reaped: no child of ours is left, running or not.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    // A length other than UINT64_MAX makes the job a selection of offset and length; otherwise the
    // whole document of size bytes is sent. Each call replaces doc, so Bytes and doc->source
    // always refer to the latest run.
    PipeOutcome Run(const Words& command, size_t size = kLarge, uint64_t offset = 0,
                    uint64_t length = UINT64_MAX, const wxString& directory = wxString())
    {
        doc = std::make_unique<MemoryDoc>(ScrambledBytes(size));
        PipeJob job;
        job.command = command;
        job.directory = directory;
        job.doc = doc->doc;
        job.selectionOnly = length != UINT64_MAX;
        job.offset = offset;
        job.length = job.selectionOnly ? length : size;
        return pump.Run(job);
    }

    // Copies bytes [from, from + count) of the latest document; from + count must not pass its
    // size.
    std::vector<uint8_t> Bytes(size_t from, size_t count) const
    {
        const std::vector<uint8_t>& all = doc->source->bytes;
        return std::vector<uint8_t>(all.begin() + long(from), all.begin() + long(from + count));
    }

    TempFolder folder;
    ScriptedPrompts prompts;
    RecordingConsole console;
    // console is declared before pump, so it is constructed before pump and destroyed after it.
    PipePump pump{console};
    std::unique_ptr<MemoryDoc> doc;
};

TEST_F(PipePumpTest, CatGetsTheWholeDocumentIntact)
{
    const std::string out = folder.File("out.bin");
    // The path is passed as $1 after the placeholder $0 "sh", so it reaches cat's redirection as a
    // word and is never parsed inside the script.
    const PipeOutcome outcome = Run({"sh", "-c", "cat > \"$1\"", "sh", out});
    EXPECT_TRUE(outcome.found && outcome.started && !outcome.cancelled);
    EXPECT_EQ(outcome.sent, kLarge);
    EXPECT_EQ(ReadWholeFile(out), Bytes(0, kLarge));
    EXPECT_EQ(outcome.exit.kind, ChildExit::Kind::Exited);
    EXPECT_EQ(outcome.exit.value, 0);
    EXPECT_TRUE(prompts.Texts("message").empty());
    ASSERT_EQ(prompts.Texts("progress"), std::vector<std::string>{"Writing"});
    EXPECT_EQ(prompts.shown.back().caption, "Writing to pipe");
}

// 40000 bytes from 0x10 is 0x9C40 bytes, ending before 0x9C50. They go as 0x4000, 0x4000 and
// 0x9C40 - 0x8000 = 0x1C40 bytes, and offsets count from the selection's start. The log prints
// numbers in hex with no prefix.
TEST_F(PipePumpTest, ASelectionGoesInPiecesOfAtMost16KiBWithALineEach)
{
    const std::string out = folder.File("out.bin");
    const Words command{"sh", "-c", "cat > \"$1\"", "sh", out};
    Run(command, 50000, 0x10, 40000);
    EXPECT_EQ(ReadWholeFile(out), Bytes(0x10, 40000));
    wxString searchPath;
    wxGetEnv("PATH", &searchPath);
    // The script word is shown in double quotes, with its inner quotes and the dollar sign escaped
    // by backslashes; the directory line stays empty when the job gives none.
    const std::string expected = "\n*** Starting process ***\n"
                                 "  Source: " +
                                 doc->doc->GetTitle().ToStdString() +
                                 ", bytes 10 - 9C50\n"
                                 "  Size: 9C40 bytes\n"
                                 "  File: " +
                                 FindCommand("sh", searchPath, "").ToStdString() +
                                 "\n"
                                 "  Command line: sh -c \"cat > \\\"\\$1\\\"\" sh " +
                                 out +
                                 "\n"
                                 "  Directory: \n"
                                 "Writing 4000 bytes at offset 0... OK.\n"
                                 "Writing 4000 bytes at offset 4000... OK.\n"
                                 "Writing 1C40 bytes at offset 8000... OK.\n"
                                 "The child process exited with code 0 (0x0)\n";
    EXPECT_EQ(console.text, expected);
}

// head takes 100 bytes and the shell exits with 3, leaving the pipe with no reader. Because
// SIGPIPE is ignored, the pump's next write fails instead of ending the test process, and 1 MiB is
// far more than the pipe can absorb.
TEST_F(PipePumpTest, ACommandThatStopsReadingEndsTheWritesAndTheShortfallIsSaid)
{
    const PipeOutcome outcome = Run({"sh", "-c", "head -c 100 > /dev/null; exit 3"});
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_LT(outcome.sent, kLarge);
    EXPECT_EQ(outcome.exit.kind, ChildExit::Kind::Exited);
    EXPECT_EQ(outcome.exit.value, 3);
    EXPECT_NE(console.text.find("Failed.\nChild process didn't want input (writing 0x"),
              std::string::npos)
        << console.text;
    // No write after the refused one.
    EXPECT_EQ(console.text.find("Writing", console.text.find("didn't want input")),
              std::string::npos);
    EXPECT_NE(console.text.find("The child process exited with code 3 (0x3)\n"), std::string::npos);
    ASSERT_EQ(prompts.shown.back().kind, "message");
    EXPECT_EQ(prompts.shown.back().text, "Only " + FormatByteSize(outcome.sent).ToStdString() +
                                             " of " + FormatByteSize(kLarge).ToStdString() +
                                             " reached the command.");
    EXPECT_EQ(prompts.shown.back().caption, "Message");
}

// Each case must still send all of kLarge, and whatever the command prints must appear after the
// last OK and before the exit line.
TEST_F(PipePumpTest, OutputCopiedWhileSendingAndAfterTheInputEnded)
{
    struct Case {
        const char* script;
        const char* output;
    };
    // The first case writes a million zero bytes before it reads, far beyond the pipe buffer; the
    // pump must drain output while it is still writing input, or both sides would wait forever. A
    // null output means counting the zero bytes in the console instead.
    const Case cases[] = {
        // Fills its output pipe before it reads anything.
        {"head -c 1000000 /dev/zero; cat > /dev/null", nullptr},
        // Answers a while after its input ended.
        {"cat > /dev/null; sleep 0.3; echo done", "done\n"},
        {"cat > /dev/null; echo out; echo err >&2", "out\nerr\n"},
        // Without a line feed at the end, the console gets one.
        {"cat > /dev/null; printf tail", "tail\n"},
    };
    for (const Case& c : cases) {
        console.text.clear();
        const PipeOutcome outcome = Run({"sh", "-c", c.script});
        EXPECT_EQ(outcome.sent, kLarge) << c.script;
        EXPECT_EQ(outcome.exit.kind, ChildExit::Kind::Exited) << c.script;
        const std::string exitLine = "The child process exited with code 0 (0x0)\n";
        if (c.output)
            EXPECT_NE(console.text.find(std::string("OK.\n") + c.output + exitLine),
                      std::string::npos)
                << c.script;
        else
            EXPECT_EQ(std::count(console.text.begin(), console.text.end(), '\0'), 1000000);
    }
    EXPECT_TRUE(prompts.Texts("message").empty());
}

// Run comes first because it creates the document whose bytes are then written to the file. The
// reference digest is the first 64 characters of sha256sum's output, and the pump's copy must show
// the same digest followed by two spaces and a dash for standard input.
TEST_F(PipePumpTest, TheChecksumOfTheDocumentIsTheChecksumOfItsFile)
{
    const std::string file = folder.File("doc.bin");
    Run({"sha256sum"});
    WriteWholeFile(file, doc->source->bytes);
    std::string expected(64, '\0');
    FILE* tool = popen(("sha256sum < '" + file + "'").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(fread(&expected[0], 1, expected.size(), tool), expected.size());
    pclose(tool);
    EXPECT_NE(console.text.find("OK.\n" + expected + "  -\n"), std::string::npos) << console.text;
}

TEST_F(PipePumpTest, CancelLeavesTheCommandRunningAndItIsReapedWhenItEnds)
{
    // While "ready" has not yet appeared, onProgress answers true; after that it answers false,
    // which the run treats as a cancel. The scripted yes then confirms the abort question.
    prompts.onProgress = [this] { return console.text.find("ready\n") == std::string::npos; };
    prompts.yesNoAnswers = {true};
    // It goes on after the run until the test lets it end, then leaves its pid.
    const std::string go = folder.File("go");
    const std::string pidFile = folder.File("pid");
    const PipeOutcome outcome =
        Run({"sh", "-c", "echo ready; while [ ! -e \"$1\" ]; do sleep 0.02; done; echo $$ > \"$2\"",
             "sh", go, pidFile},
            10);
    EXPECT_TRUE(outcome.cancelled);
    ASSERT_EQ(outcome.exit.kind, ChildExit::Kind::Running);
    EXPECT_NE(console.text.find("ready\nThe child process is still active.\n"), std::string::npos)
        << console.text;
    EXPECT_EQ(prompts.Texts("question"),
              std::vector<std::string>{"Are you sure you want to abort?"});
    EXPECT_TRUE(prompts.Texts("message").empty());
    EXPECT_FALSE(pump.IsRunning());

    // Creating go lets the script finish. The loop waits up to 30 s for a complete pid line whose
    // /proc entry has gone, and the test makes no further call on the pump, so the pump must reap
    // the command by itself.
    WriteWholeFile(go, {});
    std::string pid;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        const std::vector<uint8_t> text = ReadWholeFile(pidFile);
        pid.assign(text.begin(), text.end());
        // Gone from /proc once reaped; a zombie stays there.
        if (!pid.empty() && pid.back() == '\n' &&
            !std::filesystem::exists("/proc/" + pid.substr(0, pid.size() - 1)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(pid.empty()) << "the command did not run on";
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid.substr(0, pid.size() - 1)))
        << "the command was not reaped";
}

// With 16 MiB to send and a command that never reads, the writes block once the pipe is full. At
// the first progress after "ready", the test records the read count and closes the document; the
// run must then end within 10 s, read nothing more, and kill the command.
TEST_F(PipePumpTest, ARunEndsBeforeItsDocumentGoes)
{
    struct Case {
        const char* script;
        int signal;
    };
    const Case cases[] = {
        // It reads nothing until it finds a file that never comes.
        {"echo ready; while [ ! -e \"$2\" ]; do sleep 0.02; done; echo > \"$1\"", SIGTERM},
        // Ignores SIGTERM, and so does its child: SIGKILL follows.
        {"trap '' TERM; echo ready; while [ ! -e \"$2\" ]; do sleep 0.02; done; echo > \"$1\"",
         SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        console.text.clear();
        unsigned readsWhenClosed = 0;
        prompts.onProgress = [&] {
            if (readsWhenClosed == 0 && console.text.find("ready\n") != std::string::npos) {
                readsWhenClosed = doc->source->readCalls;
                pump.DocumentsClosing({doc->doc});
            }
            return true;
        };
        const std::string finished = folder.File("finished");
        const auto start = std::chrono::steady_clock::now();
        const PipeOutcome outcome =
            Run({"sh", "-c", c.script, "sh", finished, folder.File("never")}, 16 << 20);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(std::filesystem::exists(finished));
        EXPECT_GT(readsWhenClosed, 0u);
        EXPECT_EQ(doc->source->readCalls, readsWhenClosed);
        EXPECT_LT(outcome.sent, outcome.total);
        EXPECT_FALSE(pump.IsRunning());
        EXPECT_EQ(outcome.exit.kind, ChildExit::Kind::Signalled);
        EXPECT_EQ(outcome.exit.value, c.signal);
        EXPECT_NE(
            console.text.find(wxString::Format("The child process was ended by signal %d (%s).\n",
                                               c.signal, strsignal(c.signal))
                                  .ToStdString()),
            std::string::npos);
        EXPECT_TRUE(prompts.Texts("message").empty());
    }
}

TEST_F(PipePumpTest, TheCommandGetsItsWordsUnchangedAndNothingElseOfOurs)
{
    // Not close-on-exec: only the close of every other descriptor keeps it from the command.
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    // printf gets the words as they are, with no shell in between: spaces, quotes, $HOME and * are
    // not expanded, and the empty word is kept.
    Run({"printf", "[%s]\\n", "a b", "it's", "\"q\"", "$HOME", "*", ""}, 0);
    EXPECT_NE(console.text.find("[a b]\n[it's]\n[\"q\"]\n[$HOME]\n[*]\n[]\n"), std::string::npos)
        << console.text;
    console.text.clear();
    // $$ is the shell's own pid, so the listing shows the command's descriptors and not those that
    // ls opens; only 0, 1 and 2 may appear.
    Run({"sh", "-c", "ls /proc/$$/fd"}, 0);
    close(leaked);
    EXPECT_NE(console.text.find("Directory: \n0\n1\n2\nThe child"), std::string::npos)
        << console.text;
    // We ignore SIGPIPE; the command gets it at its default, and no signal blocked.
    console.text.clear();
    Run({"cat", "/proc/self/status"}, 0);
    // In /proc/self/status, SigBlk and SigIgn are 16 hex digits each; bit SIGPIPE - 1 of SigIgn is
    // the SIGPIPE bit.
    const size_t blocked = console.text.find("SigBlk:\t");
    const size_t ignored = console.text.find("SigIgn:\t");
    ASSERT_NE(blocked, std::string::npos);
    ASSERT_NE(ignored, std::string::npos);
    EXPECT_EQ(std::stoull(console.text.substr(blocked + 8, 16), nullptr, 16), 0u);
    EXPECT_EQ(
        std::stoull(console.text.substr(ignored + 8, 16), nullptr, 16) & (1u << (SIGPIPE - 1)), 0u);
}

TEST_F(PipePumpTest, ACommandNotFoundIsSaidAndAStartThatFailsIsPrinted)
{
    PipeOutcome outcome = Run({"no-such-command-here"});
    EXPECT_FALSE(outcome.found);
    EXPECT_TRUE(console.text.empty());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Couldn't find no-such-command-here");
    EXPECT_EQ(prompts.shown[0].caption, "Message");

    // /bin/sh is found as an absolute path, but the working directory does not exist, so the start
    // fails with errno 2 (ENOENT), no progress opens, and no message prompt appears.
    outcome = Run({"/bin/sh", "-c", "exit"}, 10, 0, UINT64_MAX, folder.File("missing"));
    EXPECT_TRUE(outcome.found);
    EXPECT_FALSE(outcome.started);
    EXPECT_NE(console.text.find("CreateProcess('/bin/sh', '/bin/sh -c exit', '" +
                                folder.File("missing") + "') failed.  Code 2\n"),
              std::string::npos)
        << console.text;
    EXPECT_TRUE(prompts.Texts("progress").empty());
}

TEST(ChildExitText, SaysTheCodeTheSignalOrThatItRuns)
{
    // A default ChildExit counts as still running. Exit codes are printed in decimal and in
    // uppercase hex, and a signal is printed with its number and its strsignal name.
    ChildExit exit;
    EXPECT_EQ(ChildExitText(exit), "The child process is still active.\n");
    exit = {ChildExit::Kind::Exited, 255};
    EXPECT_EQ(ChildExitText(exit), "The child process exited with code 255 (0xFF)\n");
    exit = {ChildExit::Kind::Signalled, SIGKILL};
    EXPECT_EQ(
        ChildExitText(exit),
        wxString::Format("The child process was ended by signal 9 (%s).\n", strsignal(SIGKILL)));
}

} // namespace
