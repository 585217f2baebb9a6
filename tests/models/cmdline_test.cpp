/*
 * Checks the parsing of the start line. This covers quoting items so that a rebuilt line splits
 * back into them, skipping the program path, and turning a line into a request to open files, show
 * help or report an error. It also covers wildcard expansion within a folder, probing a file
 * before it is opened, and the zero-terminated UTF-16 hand-over text. Tests that touch files work
 * in a TempFolder, several of them through InFolder so that relative names resolve there.
 */
#include "models/cmdline.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "support/doc_fixtures.h"

namespace {

// Runs the test inside a folder of its own and returns to the previous one.
class InFolder {
public:
    // The folder to return to is kept for the destructor, so an assertion that leaves the test
    // early still restores it.
    explicit InFolder(const std::string& path) : m_previous(wxGetCwd()) { wxSetWorkingDirectory(path); }
    ~InFolder() { wxSetWorkingDirectory(m_previous); }

private:
    wxString m_previous;
};

TEST(CommandLine, RebuiltLineSplitsBackIntoTheSameItems)
{
    const std::vector<std::vector<wxString>> cases = {
        {"/usr/bin/ohex"},
        {"/usr/bin/ohex", "a.bin", "b.bin"},
        {"/opt/my apps/ohex", "my file.bin"},
        {"ohex", ""},
        {"ohex", "", "x", ""},
        {"ohex", "tab\there"},
        {"ohex", "say \"hi\"", "it's"},
        {"ohex", "back\\slash", "end\\", "\\\"", "'"},
        {"o\"hex", "-p", "-5", "--exe=a b"},
        {"ohex", wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC")},
    };
    // Each list is rebuilt into one line, which must split back into the same items. Skipping its
    // program path must give the first item and a rest that splits into the others. The cases
    // include empty items, tabs, quotes, backslashes and non-ASCII text.
    for (const auto& items : cases) {
        wxArrayString argv;
        for (const wxString& item : items)
            argv.Add(item);
        const wxString line = RebuildCommandLine(argv);
        EXPECT_EQ(SplitCommandLine(line), argv) << line;
        wxString program;
        const wxString rest = SkipProgramPath(line, &program);
        EXPECT_EQ(program, items[0]) << line;
        wxArrayString tail(argv);
        tail.RemoveAt(0);
        EXPECT_EQ(SplitCommandLine(rest), tail) << line;
    }
}

// Quotes are added only where needed: a blank forces them and an empty item becomes two quotes,
// while a wildcard stays bare.
TEST(CommandLine, PlainItemsStayBare)
{
    EXPECT_EQ(QuoteCommandLineItem("/tmp/a.bin"), "/tmp/a.bin");
    EXPECT_EQ(QuoteCommandLineItem("*.bin"), "*.bin");
    EXPECT_EQ(QuoteCommandLineItem("a b"), "\"a b\"");
    EXPECT_EQ(QuoteCommandLineItem(""), "\"\"");
}

TEST(CommandLine, SkipsTheProgramPathAndTheBlanksAfterIt)
{
    EXPECT_EQ(SkipProgramPath("ohex   a b"), "a b");
    EXPECT_EQ(SkipProgramPath("\"/my dir/ohex\" x"), "x");
    // An opening quote with no closing one takes the whole rest as the program path, leaving
    // nothing.
    EXPECT_EQ(SkipProgramPath("\"/my dir/ohex"), "");
    EXPECT_EQ(SkipProgramPath("ohex"), "");
}

// One row of the interpretation table; pid is compared even when hasPid is false, so those rows
// expect 0.
struct RequestCase {
    const char* line;
    CommandLineRequest::Kind kind;
    bool hasPid;
    long pid;
    const char* exe; // null: no exe option
    std::vector<wxString> files;
};

TEST(CommandLine, InterpretsTheLine)
{
    TempFolder folder;
    InFolder inside(folder.Path());
    // The files present in the folder decide whether an unquoted rest counts as one path.
    std::ofstream("my file.bin") << "x";
    std::ofstream("one.bin") << "x";
    ASSERT_EQ(mkdir("a folder", 0700), 0);
    using K = CommandLineRequest::Kind;
    // An unquoted rest that names an existing file is one path, kept whole with its blank; quoting
    // it or naming two files gives Open with the items split. The -p and --pid options take a
    // number, negative ones too, and -e takes a program name. A lone -- ends the options, and -h
    // wins over everything else on the line.
    const std::vector<RequestCase> cases = {
        {"ohex", K::Open, false, 0, nullptr, {}},
        {"ohex my file.bin", K::OnePath, false, 0, nullptr, {"my file.bin"}},
        {"ohex \"my file.bin\"", K::Open, false, 0, nullptr, {"my file.bin"}},
        {"ohex one.bin", K::OnePath, false, 0, nullptr, {"one.bin"}},
        {"ohex one.bin two.bin", K::Open, false, 0, nullptr, {"one.bin", "two.bin"}},
        // A folder is never the one path; the parser hands it on as a file parameter.
        {"ohex a folder", K::Open, false, 0, nullptr, {"a", "folder"}},
        {"ohex -p 0", K::Open, true, 0, nullptr, {}},
        {"ohex -p -5", K::Open, true, -5, nullptr, {}},
        {"ohex --pid=42 x", K::Open, true, 42, nullptr, {"x"}},
        {"ohex -e \"my prog\" -p 7", K::Open, true, 7, "my prog", {}},
        {"ohex -- -x.bin", K::Open, false, 0, nullptr, {"-x.bin"}},
        {"ohex -h", K::Help, false, 0, nullptr, {}},
        {"ohex --help one.bin two", K::Help, false, 0, nullptr, {}},
        {"ohex -x", K::Error, false, 0, nullptr, {}},
        {"ohex -p abc", K::Error, false, 0, nullptr, {}},
        {"ohex -p 99999999999", K::Error, false, 0, nullptr, {}},
        {"ohex -p", K::Error, false, 0, nullptr, {}},
        // Long options without a name, which the toolkit's parser cannot take.
        {"ohex --=", K::Error, false, 0, nullptr, {}},
        {"ohex --=x", K::Error, false, 0, nullptr, {}},
        {"ohex --==", K::Error, false, 0, nullptr, {}},
        {"ohex one.bin --+", K::Error, false, 0, nullptr, {}},
        {"ohex -e --=", K::Open, false, 0, "--=", {}},
        {"ohex -- --=", K::Open, false, 0, nullptr, {"--="}},
        {"ohex -h --=", K::Help, false, 0, nullptr, {}},
    };
    // Help and error requests carry the usage text, which mentions --pid; an error's message also
    // names the option that failed.
    for (const RequestCase& c : cases) {
        CommandLineRequest r = InterpretCommandLine(c.line);
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.line;
        EXPECT_EQ(r.hasPid, c.hasPid) << c.line;
        EXPECT_EQ(r.pid, c.pid) << c.line;
        EXPECT_EQ(r.hasExe, c.exe != nullptr) << c.line;
        if (c.exe) {
            EXPECT_EQ(r.exe, c.exe) << c.line;
        }
        wxArrayString files;
        for (const wxString& f : c.files)
            files.Add(f);
        EXPECT_EQ(r.files, files) << c.line;
        if (c.kind == K::Help || c.kind == K::Error) {
            EXPECT_NE(r.message.find("--pid"), wxString::npos) << c.line;
        }
    }
    EXPECT_NE(InterpretCommandLine("ohex -x").message.find("Unknown option 'x'"), wxString::npos);
    EXPECT_NE(InterpretCommandLine("ohex --=x").message.find("Unknown long option '=x'"),
              wxString::npos);
}

// A start with the arguments "a" and "b" opens a and b, even when a file "a b" exists; one
// argument "a b" opens that file.
TEST(CommandLine, ALineRebuiltFromArgumentsKeepsThemApart)
{
    TempFolder folder;
    InFolder inside(folder.Path());
    for (const char* name : {"a b", "a", "b"})
        std::ofstream(name) << "x";
    const std::vector<std::vector<wxString>> cases = {
        {"a", "b"}, {"a b"}, {"a", "b", "a b"}, {"a b", "a"}, {"a"},
    };
    for (const auto& arguments : cases) {
        wxArrayString items(1, "ohex");
        for (const wxString& argument : arguments)
            items.Add(argument);
        // The rebuilt line quotes "a b" but not "a" or "b", so the files come back exactly as
        // given and are never merged into the existing "a b".
        const wxString line = RebuildCommandLine(items);
        const CommandLineRequest request = InterpretCommandLine(line);
        ASSERT_NE(int(request.kind), int(CommandLineRequest::Kind::Error)) << line;
        EXPECT_EQ(request.files, wxArrayString(arguments.size(), arguments.data())) << line;
    }
}

TEST(CommandLine, WildcardsMatchEntriesOfTheFolder)
{
    TempFolder folder;
    for (const char* name : {"b.bin", "a.bin", ".hidden.bin", "c.txt", "ab.bin"})
        std::ofstream(folder.File(name)) << "x";
    // This folder's own name matches *.bin, and it holds files for patterns in a deeper component.
    ASSERT_EQ(mkdir(folder.File("dir.bin").c_str(), 0700), 0);
    for (const char* name : {"a2.bin", "a1.bin", "b1.bin"})
        std::ofstream(folder.File("dir.bin/") + name) << "x";
    EXPECT_TRUE(HasWildcard("*.bin"));
    EXPECT_TRUE(HasWildcard("a?.bin"));
    EXPECT_FALSE(HasWildcard("a.bin"));

    // Matches are sorted and include hidden names and folders. They keep the pattern's folder
    // prefix as written, whether relative, with ./ or absolute. A missing folder or no match gives
    // an empty list.
    const std::string inside = folder.File("dir.bin/");
    const struct {
        std::string pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"*.bin", {".hidden.bin", "a.bin", "ab.bin", "b.bin", "dir.bin"}},
        {"?.bin", {"a.bin", "b.bin"}},
        {"dir.bin/a*.bin", {"dir.bin/a1.bin", "dir.bin/a2.bin"}},
        {"./dir.bin/b?.bin", {"./dir.bin/b1.bin"}},
        {inside + "*1.bin", {inside + "a1.bin", inside + "b1.bin"}},
        {"*.none", {}},
        {"dir.bin/*.none", {}},
        {"missing/*.bin", {}},
        {"d*/a1.bin", {}}, // only the last component is a pattern
    };
    InFolder in(folder.Path());
    for (const auto& c : cases) {
        wxArrayString expected;
        for (const std::string& name : c.expected)
            expected.Add(wxString::FromUTF8(name));
        EXPECT_EQ(ListWildcardMatches(wxString::FromUTF8(c.pattern), "."), expected) << c.pattern;
    }
}

TEST(CommandLine, ProbeCreatesFallsBackAndRefuses)
{
    TempFolder folder;
    const std::string missing = folder.File("new.bin");

    // Read-only, a missing file fails with error code 2 and is not created; read-write creates it.
    FileProbe ro = ProbeFileForOpen(missing, true);
    EXPECT_FALSE(ro.ok);
    EXPECT_EQ(ro.error, 2);
    EXPECT_EQ(DescribeProbeFailure("new.bin", ro), "Couldn't open new.bin.\nError code 2");
    EXPECT_FALSE(wxFileExists(missing));

    FileProbe created = ProbeFileForOpen(missing, false);
    EXPECT_TRUE(created.ok);
    EXPECT_FALSE(created.readOnly);
    EXPECT_TRUE(wxFileExists(missing));

    // A file that cannot be written opens read-only without a message.
    SetFileOpenHook([](const wxString&, bool readWrite) { return readWrite ? EACCES : 0; });
    // The hook answers each open attempt with an error number, 0 meaning success. Refusing only
    // read-write makes the probe fall back to read-only, while refusing both fails with that
    // number.
    FileProbe fallback = ProbeFileForOpen(missing, false);
    EXPECT_TRUE(fallback.ok);
    EXPECT_TRUE(fallback.readOnly);
    SetFileOpenHook([](const wxString&, bool) { return EACCES; });
    FileProbe refused = ProbeFileForOpen(missing, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, EACCES);
    SetFileOpenHook({});

    // Neither a folder nor a FIFO is opened (a FIFO would block until a writer came).
    const std::string fifo = folder.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (bool readOnly : {true, false}) {
        FileProbe pipe = ProbeFileForOpen(fifo, readOnly);
        EXPECT_FALSE(pipe.ok);
        EXPECT_EQ(pipe.kind, FileKind::Fifo);
        EXPECT_EQ(DescribeProbeFailure("pipe", pipe), "Couldn't open pipe.\nIt is a named pipe (FIFO).");
        FileProbe dir = ProbeFileForOpen(folder.Path(), readOnly);
        EXPECT_FALSE(dir.ok);
        EXPECT_EQ(dir.kind, FileKind::Directory);
    }
    // IsRestOnePath accepts an existing FIFO, but not a folder or a rest that starts with a quote.
    EXPECT_TRUE(IsRestOnePath(fifo));
    EXPECT_FALSE(IsRestOnePath(folder.Path()));
    EXPECT_FALSE(IsRestOnePath("\"" + fifo));
}

} // namespace

namespace {

// Encoded text is UTF-16 little-endian followed by a two-byte zero, so "ab" becomes a, 0, b, 0, 0,
// 0. Decoding reads at most size bytes, ignores an odd last byte, stops at the first zero unit and
// gives empty text for a null pointer.
TEST(HandOverText, RoundTripsAndNeverReadsPastTheSize)
{
    // The emoji needs a surrogate pair, so the round trip covers both kinds of unit.
    const wxString text = wxString::FromUTF8("/tmp/caf\xC3\xA9 \xF0\x9F\x98\x80.bin");
    std::string bytes = EncodeHandOverText(text);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
    EXPECT_EQ(DecodeHandOverText(bytes.data(), bytes.size()), text);
    EXPECT_EQ(EncodeHandOverText("ab"), std::string("a\0b\0\0\0", 6));

    // Without a terminating zero the size ends the text; an odd byte is no unit.
    const char unterminated[] = {'a', 0, 'b', 0, 'c'};
    EXPECT_EQ(DecodeHandOverText(unterminated, 4), "ab");
    EXPECT_EQ(DecodeHandOverText(unterminated, 5), "ab");
    EXPECT_EQ(DecodeHandOverText(unterminated, 1), "");
    EXPECT_EQ(DecodeHandOverText(nullptr, 8), "");
    // The text stops at the first zero unit.
    EXPECT_EQ(DecodeHandOverText("x\0\0\0y\0", 6), "x");
    // A lone surrogate is replaced.
    EXPECT_EQ(DecodeHandOverText("\x00\xD8", 2), wxString(wxUniChar(0xFFFD)));
}

} // namespace
